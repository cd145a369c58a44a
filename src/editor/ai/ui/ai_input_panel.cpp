/*
 * Builds the prompt row and the collapsible scene menus, and turns taps, typing and key presses
 * into calls on the AIInputPanelActions callbacks. The constructor lays out the row and an empty
 * box for the menus; the first refresh fills that box from sceneGroups and later ones update the
 * chip and the hint. A tapped SceneItem reports its operation through choose, while Enter in the
 * field and the send button both go through submit. Expanding or collapsing a group changes what
 * bodyHeight returns, so the group's toggled signal is forwarded as heightChanged.
 */
#include "editor/ai/ui/ai_input_panel.h"

#include "editor/ai/ui/ai_block_palette.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::editor::ai {

namespace {

const QString kSendIcon = QStringLiteral("assets/icons/ai/send.svg");
const QString kCollapseIcon = QStringLiteral("assets/icons/16x/drop_menu_hide.svg");
const QString kSubmenuIcon = QStringLiteral("assets/icons/kit/chevron_right.svg");
constexpr int kPromptRowHeight = 44;
constexpr int kGroupHeaderHeight = 30;

// These two operations get a chevron at the right edge of their scene item. The test affects
// painting only: a tap goes through the same choose callback for all operations.
bool opensSubmenu(AIOperationType operation)
{
    return operation == AIOperationType::translate || operation == AIOperationType::switchStyle;
}

// A scene item: the operation's icon in its colour, its label, a mark for a submenu.
class SceneItem : public PressableWidget {
public:
    // The callback receives the tapped item itself, so its owner can use the widget as an anchor.
    // The object name is built from the operation's name, for instance "aiScene_" followed by that
    // name, which makes items findable and shows up as the key in the submenu's log.
    SceneItem(AIOperationType operation, std::function<void(SceneItem*)> onTap, QWidget* parent)
        : PressableWidget(parent), m_operation(operation), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("aiScene_") + aiOperation(operation).name);
        setFixedHeight(AIBlockMetrics::kMenuRowHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void onTap() override
    {
        if (m_onTap)
            m_onTap(this);
    }
    void paintEvent(QPaintEvent*) override
    {
        // The palette is read on each paint instead of being stored, so a change of theme shows at
        // the next repaint.
        const AIBlockPalette palette = AIBlockPalette::current();
        const AIOperationInfo& info = aiOperation(m_operation);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered() || isPressed()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isPressed() ? palette.pressed : palette.hover);
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
        }
        const int mid = height() / 2;
        // The 16 px icon is centred by hand: in a row of 32 px mid is 16, so it covers y 8 to 24.
        // Passing the device pixel ratio lets it be rendered sharply on scaled screens.
        painter.drawPixmap(QPoint(14, mid - 8), renderSvgIcon(info.icon, QSize(16, 16), info.color, IconBlendMode::srcIn,
                                                              devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(14);
        painter.setFont(f);
        painter.setPen(palette.text);
        // The label starts at x 40 and gives up 72 px of width, which leaves 32 px free on the
        // right. In an item 300 px wide it ends at 268, and the chevron drawn at 272 never touches
        // it.
        painter.drawText(QRect(40, 0, width() - 72, height()), Qt::AlignLeft | Qt::AlignVCenter, info.label);
        if (opensSubmenu(m_operation))
            painter.drawPixmap(QPoint(width() - 28, mid - 7), renderSvgIcon(kSubmenuIcon, QSize(14, 14),
                                                                            palette.secondaryText, IconBlendMode::srcIn,
                                                                            devicePixelRatioF()));
    }

private:
    AIOperationType m_operation;
    std::function<void(SceneItem*)> m_onTap;
};

// The clickable title line of a group. It keeps no expanded state of its own but asks the group
// for it on each tap and paint, so the two cannot disagree; setExpanded in turn repaints this
// header.
class GroupHeader : public PressableWidget {
public:
    GroupHeader(AISceneGroupView* group, QWidget* parent) : PressableWidget(parent), m_group(group)
    {
        setFixedHeight(kGroupHeaderHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void onTap() override { m_group->setExpanded(!m_group->isExpanded()); }
    void paintEvent(QPaintEvent*) override
    {
        const AIBlockPalette palette = AIBlockPalette::current();
        QPainter painter(this);
        QFont f = font();
        f.setPixelSize(12);
        painter.setFont(f);
        painter.setPen(isHovered() ? palette.text : palette.secondaryText);
        // The arrow follows the measured title, not the right edge. A title 50 px wide puts it at
        // 14 + 50 + 4 = 68, and the text box gets 2 px of slack so that rounding does not clip the
        // last glyph.
        const int textWidth = painter.fontMetrics().horizontalAdvance(m_group->title());
        painter.drawText(QRect(14, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_group->title());
        painter.drawPixmap(QPoint(14 + textWidth + 4, height() / 2 - 6),
                           renderSvgIcon(m_group->isExpanded() ? kCollapseIcon : kAIDropDownIcon, QSize(12, 12),
                                         palette.secondaryText, IconBlendMode::srcIn, devicePixelRatioF()));
    }

private:
    AISceneGroupView* m_group;
};

// The round send button on the default gradient.
class SendButton : public PressableWidget {
public:
    SendButton(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("aiSendButton"));
        setFixedSize(AIBlockMetrics::kSendButton, AIBlockMetrics::kSendButton);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void onTap() override
    {
        if (m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(operationBrush(QStringLiteral("default"), rect()));
        // Opacity is set before both drawing calls, so the disc and its icon fade together while
        // the button is held.
        painter.setOpacity(isPressed() ? 0.8 : 1.0);
        painter.drawEllipse(QRectF(rect()));
        // A 14 px icon in a 28 px button leaves 7 px on each side; changing kSendButton means
        // changing this offset too.
        painter.drawPixmap(QPoint(7, 7), renderSvgIcon(kSendIcon, QSize(14, 14), Qt::white, IconBlendMode::srcIn,
                                                       devicePixelRatioF()));
    }

private:
    std::function<void()> m_onTap;
};

// The chosen scene's chip: its label in white on the operation's gradient.
class PromptChip : public QLabel {
public:
    explicit PromptChip(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("aiPromptChip"));
        // The chip's text comes from the node's data, so it is measured as plain text and markup
        // in it is not interpreted, matching the plain drawText call in paintEvent.
        setTextFormat(Qt::PlainText);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        setContentsMargins(8, 2, 8, 2);
        setFixedHeight(24);
    }
    void setOperation(const QString& name)
    {
        m_operation = name;
        update();
    }

protected:
    // Replaces QLabel's painting altogether, so the text has to be drawn here. The label still
    // supplies the size hint, the font and the content margins that keep the text off the rounded
    // edges.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(operationBrush(m_operation, rect()));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }

private:
    QString m_operation = QStringLiteral("default");
};

} // namespace

// The lists are function-local statics, built on the first call and then shared, so the returned
// reference stays valid for the program's run. Within one scenario no operation appears twice,
// which buildGroups relies on when it indexes the items by operation.
const std::vector<AISceneGroup>& sceneGroups(AINodeScenario scenario)
{
    using T = AIOperationType;
    static const std::vector<AISceneGroup> withoutSelection {
        {QStringLiteral("按页面内容写作"), {T::continueWriting, T::summarize, T::translate, T::explain}, true},
        {QStringLiteral("编辑页面内容"),
         {T::contentPolish, T::grammarCheck, T::reduceContent, T::expandContent, T::switchStyle}, true},
        {QStringLiteral("AI写作场景"),
         {T::brainStorm, T::writeArticle, T::writeOutline, T::writeRedBook, T::writeSpeech, T::writeNotice,
          T::writeMeeting, T::writeTodoList, T::writeEssay, T::writePoetry, T::writeStory, T::writeEmoji, T::writeLeave},
         false},
    };
    static const std::vector<AISceneGroup> selected {
        {QStringLiteral("编辑所选内容"), {T::continueWriting, T::summarize, T::translate, T::explain}, true},
        {QStringLiteral("按所选内容写作"),
         {T::contentPolish, T::grammarCheck, T::reduceContent, T::expandContent, T::switchStyle}, true},
    };
    static const std::vector<AISceneGroup> empty {
        {QStringLiteral("常用写作"), {T::brainStorm, T::writeArticle, T::writeOutline, T::writeRedBook}, true},
        {QStringLiteral("办公写作"), {T::writeSpeech, T::writeNotice, T::writeMeeting, T::writeTodoList}, false},
        {QStringLiteral("更多场景"), {T::writeEssay, T::writePoetry, T::writeStory, T::writeEmoji, T::writeLeave}, false},
    };
    switch (scenario) {
    case AINodeScenario::documentWithoutSelection: return withoutSelection;
    case AINodeScenario::selectedText: return selected;
    case AINodeScenario::emptyDocument: return empty;
    }
    // Reached only by a value that matches none of the cases above; it gets the menus of the empty
    // document.
    return empty;
}

QString promptHint(const AIAssistantNodeData& data)
{
    std::optional<AIOperationType> current;
    if (data.operationType)
        current = aiOperationByName(*data.operationType);
    // A node without an operation, or with a name that resolves to none, is tested as
    // continueWriting. An operation that is not immediate wins over the scenario and gets the
    // general writing hint.
    if (!isImmediateOperation(current.value_or(AIOperationType::continueWriting)))
        return QStringLiteral("AI帮我写什么");
    switch (data.nodeScenario) {
    case AINodeScenario::documentWithoutSelection: return QStringLiteral("基于全文告诉AI如何处理");
    case AINodeScenario::selectedText: return QStringLiteral("选择下列场景或告诉AI如何编辑");
    case AINodeScenario::emptyDocument: return QStringLiteral("AI帮我写什么");
    }
    return QStringLiteral("AI帮我写什么");
}

// --- group -----------------------------------------------------------------------------------

AISceneGroupView::AISceneGroupView(const AISceneGroup& group, QWidget* parent)
    : QWidget(parent), m_title(group.title), m_expanded(group.expanded)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new GroupHeader(this, this);
    column->addWidget(m_header);
    m_items = new QWidget(this);
    auto* items = new QVBoxLayout(m_items);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    column->addWidget(m_items);
    // The initial state is applied directly, without going through setExpanded, so building a
    // group emits no toggled signal.
    m_items->setVisible(m_expanded);
}

// Takes the item over from its earlier parent. It must sit inside m_items, because hiding that one
// container is how the whole group collapses.
void AISceneGroupView::addItem(QWidget* item)
{
    item->setParent(m_items);
    m_items->layout()->addWidget(item);
}

// Setting the current state again does nothing and emits nothing. Otherwise the signal goes out
// last, after the items were shown or hidden, so a listener that then asks for the height measures
// the new state.
void AISceneGroupView::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_items->setVisible(expanded);
    m_header->update();
    Q_EMIT toggled();
}

// --- panel -----------------------------------------------------------------------------------

AIAssistantInputPanel::AIAssistantInputPanel(AIInputPanelActions actions, QWidget* parent)
    : AIAssistantBody(parent), m_actions(std::move(actions))
{
    const AIBlockPalette palette = AIBlockPalette::current();
    setObjectName(QStringLiteral("aiInputPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(2);

    m_promptRow = new QWidget(this);
    m_promptRow->setFixedHeight(kPromptRowHeight);
    // The filter is installed before m_prompt exists, so events of the row can reach eventFilter
    // while the field is still null; that is why eventFilter tests m_prompt first.
    m_promptRow->installEventFilter(this);
    auto* row = new QHBoxLayout(m_promptRow);
    row->setContentsMargins(AIBlockMetrics::kInnerPadding, 0, AIBlockMetrics::kInnerPadding - 4, 0);
    row->setSpacing(8);
    m_chip = new PromptChip(m_promptRow);
    m_chip->hide();
    row->addWidget(m_chip);

    KitTextField::Options options;
    options.decoration.border = InputBorder::none;
    options.decoration.contentPadding = QMargins(0, 4, 0, 4);
    TextStyle text;
    text.color = palette.text;
    text.fontSize = 14;
    options.decoration.hintStyle = text.withColor(palette.hint);
    options.style = text;
    options.onSubmit = [this] {
        if (m_actions.submit)
            m_actions.submit(m_prompt->text());
    };
    m_prompt = new KitTextField(options, m_promptRow);
    m_prompt->setObjectName(QStringLiteral("aiPromptField"));
    m_prompt->lineEdit()->setMaxLength(AIBlockMetrics::kPromptMaxLength);
    m_prompt->lineEdit()->installEventFilter(this);
    row->addWidget(m_prompt, 1);
    // The handler writes to m_counter, which is created a few lines below, so the field's text
    // must not change before then. The size is counted in UTF-16 units: an emoji outside the basic
    // plane adds 2.
    connect(m_prompt, &KitTextField::textChanged, this, [this](const QString& text) {
        m_counter->setText(QString::number(text.size()) + QStringLiteral("/") +
                           QString::number(AIBlockMetrics::kPromptMaxLength));
    });
    connect(m_prompt, &KitTextField::focusChanged, this, [this](bool focused) {
        if (focused && m_actions.promptFocused)
            m_actions.promptFocused();
    });

    m_counter = new QLabel(QStringLiteral("0/%1").arg(AIBlockMetrics::kPromptMaxLength), m_promptRow);
    QFont small = m_counter->font();
    small.setPixelSize(12);
    m_counter->setFont(small);
    // HexArgb keeps the colour's alpha in the style sheet; the default name format would drop it
    // and draw the hint colour opaque.
    m_counter->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(palette.hint.name(QColor::HexArgb)));
    row->addWidget(m_counter);
    m_send = new SendButton([this] {
        if (m_actions.submit)
            m_actions.submit(m_prompt->text());
    }, m_promptRow);
    row->addWidget(m_send);
    column->addWidget(m_promptRow);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette.divider.name(QColor::HexArgb)));
    column->addWidget(divider);

    m_groupsBox = new QWidget(this);
    auto* groups = new QVBoxLayout(m_groupsBox);
    groups->setContentsMargins(0, 4, 0, 0);
    groups->setSpacing(0);
    column->addWidget(m_groupsBox);
}

// Appends to the box and to m_groups without clearing either, so a second call would duplicate the
// menus; m_groupsBuilt in refresh prevents that. Each item starts as a child of its view and is
// moved into the view's item container by addItem.
void AIAssistantInputPanel::buildGroups(AINodeScenario scenario)
{
    for (const AISceneGroup& group : sceneGroups(scenario)) {
        auto* view = new AISceneGroupView(group, m_groupsBox);
        for (AIOperationType operation : group.items) {
            auto* item = new SceneItem(operation, [this, operation](SceneItem* tapped) {
                if (m_actions.choose)
                    m_actions.choose(operation, tapped);
            }, view);
            view->addItem(item);
            m_items.insert(operation, item);
        }
        connect(view, &AISceneGroupView::toggled, this, &AIAssistantBody::heightChanged);
        m_groupsBox->layout()->addWidget(view);
        m_groups.push_back(view);
    }
}

// The width is ignored because the rows have fixed heights. Layouts skip hidden widgets, so the
// items of a collapsed group do not count towards the sum.
int AIAssistantInputPanel::bodyHeight(int) const
{
    return layout()->totalSizeHint().height();
}

void AIAssistantInputPanel::refresh(const AIAssistantNodeData& data, bool)
{
    m_data = data;
    // The menus are built from the scenario of the first refresh and then kept, along with their
    // expanded states and the item pointers handed out by itemFor. A different scenario in later
    // data changes only the hint.
    if (!m_groupsBuilt) {
        buildGroups(data.nodeScenario);
        m_groupsBuilt = true;
    }
    const bool chip = data.promptPrefix && !data.promptPrefix->isEmpty();
    m_chip->setVisible(chip);
    m_chip->setText(data.promptPrefix.value_or(QString()));
    // The cast holds because the constructor creates m_chip as a PromptChip; the header can only
    // name QLabel, since the class is local to this source. Without an operation the chip uses the
    // default gradient.
    static_cast<PromptChip*>(m_chip)->setOperation(data.operationType.value_or(QStringLiteral("default")));
    m_prompt->setHintText(promptHint(data));
    Q_EMIT heightChanged();
}

QString AIAssistantInputPanel::hintText() const
{
    return m_prompt->lineEdit()->placeholderText();
}

QString AIAssistantInputPanel::counterText() const
{
    return m_counter->text();
}

QString AIAssistantInputPanel::chipText() const
{
    // Visibility is asked relative to the panel, so the chip's text is reported even while the
    // panel itself is not on screen. A hidden chip yields an empty string.
    return m_chip->isVisibleTo(this) ? m_chip->text() : QString();
}

void AIAssistantInputPanel::clearPrompt()
{
    m_prompt->setText(QString());
}

void AIAssistantInputPanel::focusPrompt()
{
    m_prompt->lineEdit()->setFocus(Qt::OtherFocusReason);
}

bool AIAssistantInputPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_prompt && watched == m_prompt->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // In an empty field there is nothing to delete, so the key asks for a reset and is
        // consumed here. With text present the event passes on and the line edit deletes as usual.
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) && m_prompt->text().isEmpty()) {
            if (m_actions.reset)
                m_actions.reset();
            return true;
        }
    }
    // A press on the row beside the field also focuses it. The callback is called here as well
    // because focusChanged stays silent when the field already has the focus; if the focus does
    // move, it can run twice for one press and must tolerate that. The press itself is not
    // consumed.
    if (m_prompt && watched == m_promptRow && event->type() == QEvent::MouseButtonPress) {
        focusPrompt();
        if (m_actions.promptFocused)
            m_actions.promptFocused();
    }
    return AIAssistantBody::eventFilter(watched, event);
}

int AIAssistantInputPanel::promptBandHeight() const
{
    // QRect's bottom is the last row inside the rectangle, hence the + 1. A row at y 4 with a
    // height of 44 has its bottom at 47, which gives a band of 48 including the margin above.
    return m_promptRow ? m_promptRow->geometry().bottom() + 1 : kPromptRowHeight;
}

} // namespace ltt::editor::ai

#include "moc_ai_input_panel.cpp"
