/*
 * Node data comes in through refresh(), which stores a copy, splits the text into visible part and
 * reasoning, fills the labels, hides sections with nothing to show and then emits heightChanged(),
 * so that a listener can ask bodyHeight() again. User input goes out through callbacks: the
 * running view calls its cancel function for the stop button or Escape, and the result view hands
 * its actions to a bar that calls them. The free functions in between hold the rules for titles,
 * counts, offered actions and passed-on text, without touching a widget. Scrolling to the end is
 * put off to the event loop, after the layout has had its turn.
 */
#include "editor/ai/ui/ai_assistant_views.h"

#include "editor/ai/ai_operations.h"
#include "editor/ai/ai_service.h"
#include "editor/ai/ai_task_poller.h"
#include "editor/ai/ui/ai_block_palette.h"
#include "editor/ai/ui/ai_option_submenu.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::editor::ai {

namespace {

const QString kReasoningIcon = QStringLiteral("assets/icons/ai/reasoning.svg");
const QString kAssistantIcon = QStringLiteral("assets/icons/ai/assistant.svg");
const QString kStopIcon = QStringLiteral("assets/icons/ai/stop.svg");
const QString kInfoIcon = QStringLiteral("assets/icons/ai/info.svg");
const QString kPointsIcon = QStringLiteral("assets/icons/24x/ai_icon.svg");
const QString kErrorIcon = QStringLiteral("assets/icons/24x/danger-circle.svg");
// These three heights serve twice: as fixed heights of the widgets and as terms in the
// bodyHeight() sums. A widget given another height without changing its constant would leave its
// body too tall or too short.
constexpr int kHeaderHeight = 40;
constexpr int kFooterHeight = 36;
constexpr int kActionBarHeight = 44;

// HexArgb keeps the alpha, written first, as Qt style sheets read it: opaque white gives
// "#ffffffff". The default name() would drop the alpha and turn translucent colours opaque.
QString colorCss(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

// Plain text format matters here because the labels show prompts and generated text: with QLabel's
// automatic detection, a result holding "<b>" could be rendered as rich text instead of being
// shown as written.
QLabel* plainLabel(const QString& text, int pixelSize, const QColor& color, QWidget* parent, bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setWordWrap(wrap);
    return label;
}

QWidget* iconWidget(const QString& icon, int size, const QColor& color, QWidget* parent)
{
    auto* widget = new SvgIcon(icon, size, color, IconBlendMode::srcIn, parent);
    widget->setFixedSize(size, size);
    return widget;
}

// A block of text set off by a thin bar on its left, optionally tinted.
class BarredBox : public QWidget {
public:
    // The left margin of 10 covers the 3 pixel bar drawn in paintEvent() and leaves 7 pixels
    // between it and the text. The layout is made here, so callers add to layout() and must not
    // install another one.
    BarredBox(QColor bar, QColor tint, QWidget* parent) : QWidget(parent), m_bar(bar), m_tint(tint)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 6, 8, 6);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A fully transparent tint, as the reasoning sections pass, means no fill, so only the bar
        // is drawn.
        if (m_tint.alpha() > 0)
            painter.fillRect(rect(), m_tint);
        painter.fillRect(QRect(0, 0, 3, height()), m_bar);
    }

private:
    QColor m_bar;
    QColor m_tint;
};

// Installs the layout on the widget, so the widget must not have one yet; Qt refuses a second
// layout.
QVBoxLayout* columnOf(QWidget* widget, const QMargins& margins, int spacing)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

QWidget* sectionTitle(const QString& icon, const QString& text, const QColor& color, QWidget* parent);

// A titled section whose text is set off by a bar in the title's colour (the reasoning, the error).
struct TextSection {
    // The box holds title, bar and text, so hiding it hides the whole section; the label is where
    // the text is set. Both belong to their Qt parents, and the struct only passes the pointers
    // on.
    QWidget* box;
    QLabel* text;
};
// Nests the label in the bar and the bar in the box, under the title. The label starts empty and
// is filled by the views' refresh(). Further rows can be added through the box's layout and land
// below the bar, as the result view does with its hint.
TextSection textSection(const QString& icon, const QString& title, const QColor& accent, const QColor& tint,
                        const QColor& textColor, bool selectable, QWidget* parent)
{
    auto* box = new QWidget(parent);
    QVBoxLayout* column = columnOf(box, {}, 4);
    column->addWidget(sectionTitle(icon, title, accent, box));
    auto* bar = new BarredBox(accent, tint, box);
    QLabel* text = plainLabel(QString(), 13, textColor, bar, true);
    if (selectable)
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->layout()->addWidget(text);
    column->addWidget(bar);
    return {box, text};
}

QWidget* sectionTitle(const QString& icon, const QString& text, const QColor& color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(iconWidget(icon, 14, color, row));
    layout->addWidget(plainLabel(text, 12, color, row));
    layout->addStretch();
    return row;
}

// Glides from the present position to the maximum as it stands at the call. Text that arrives
// during the animation moves the maximum but not this end value, so growing text needs a call
// after each change.
void animateScrollToEnd(QScrollArea* scroll)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    // A maximum of 0 means the content fits the viewport and there is nothing to scroll.
    if (!bar || bar->maximum() <= 0)
        return;
    // The bar owns the animation, so it cannot outlive the scroll area; DeleteWhenStopped frees it
    // earlier, once it has run.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(AIBlockMetrics::kScrollMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // One cubic segment from (0,0) to (1,1): it starts quickly and slows down towards the end.
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes ownership of the content, whose layout must already be installed when setWidget() is
// called. With a resizable widget and no horizontal bar, the content follows the viewport's width
// and its labels wrap to it.
QScrollArea* contentScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // QScrollArea::setWidget() turns the content's autoFillBackground on, so it has to be turned
    // off after that call. With either fill left on, the area would paint over the block's own
    // background.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

// Wrapped labels grow taller as the width shrinks, so the layout is asked for its height at the
// given width; only a layout without such items falls back to its size hint. The content must have
// a layout, since the pointer is not checked.
int contentHeightFor(const QWidget* content, int width)
{
    QLayout* layout = content->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

} // namespace

// --- rules -----------------------------------------------------------------------------------

QString aiAssistantTitle(const AIAssistantNodeData& data)
{
    std::optional<AIOperationType> operation;
    if (data.operationType)
        operation = aiOperationByName(*data.operationType);
    // An operation name that matches no known operation falls back to the stored title, just as a
    // missing name does. An empty prompt leaves out the dash too.
    const QString base = operation ? aiOperation(*operation).label : data.title;
    return data.inputText.isEmpty() ? base : base + QStringLiteral(" - ") + data.inputText;
}

QString generatedCharsText(qint64 chars)
{
    return chars > 0 ? QString::number(chars) + QStringLiteral("字") : QString();
}

QString deductedPointsText(double points)
{
    // Adding 0.5 and taking the floor sends ties upwards for negative values as well: 2.4 becomes
    // floor(2.9) = 2, and -2.5 becomes floor(-2.0) = -2, where std::round would give -3.
    return QString::number(qint64(std::floor(points + 0.5))) + QStringLiteral("积分");
}

// The text is split in either case, so the visible part comes from the split even when
// thinkingText replaces the reasoning. A present but empty thinkingText therefore suppresses
// reasoning found in the stream, and hasReasoning() then hides the section.
ThinkingSplit runningTexts(const AIAssistantNodeData& data)
{
    ThinkingSplit split = splitStreamingThinkingText(data.resultText);
    if (data.thinkingText)
        split.reasoning = data.thinkingText;
    return split;
}

// With a non-empty thinkingText the result text is taken whole, without looking for reasoning
// inside it. Unlike in runningTexts(), an empty thinkingText counts as absent here and the text is
// split.
ThinkingSplit resultTexts(const AIAssistantNodeData& data)
{
    if (data.thinkingText && !data.thinkingText->isEmpty())
        return {data.resultText, data.thinkingText};
    return splitThinkingText(data.resultText);
}

bool hasReasoning(const ThinkingSplit& texts)
{
    return texts.reasoning && !texts.reasoning->isEmpty();
}

// The label is more than display text: AIResultButton also builds its object name from it and
// measures its width by it, so a changed wording changes how the button is found by name.
QString resultActionLabel(AIResultAction action)
{
    switch (action) {
    case AIResultAction::retry: return QStringLiteral("重试");
    case AIResultAction::append: return QStringLiteral("追加");
    case AIResultAction::replace: return QStringLiteral("替换");
    case AIResultAction::copy: return QStringLiteral("复制");
    case AIResultAction::discard: return QStringLiteral("丢弃");
    }
    return {};
}

QString resultActionTooltip(AIResultAction action)
{
    switch (action) {
    case AIResultAction::retry: return QStringLiteral("重试");
    case AIResultAction::append: return QStringLiteral("追加到当前位置");
    case AIResultAction::replace: return QStringLiteral("替换选中节点");
    case AIResultAction::copy: return QStringLiteral("复制内容");
    case AIResultAction::discard: return QStringLiteral("丢弃");
    }
    return {};
}

namespace {

QString resultActionIcon(AIResultAction action)
{
    switch (action) {
    case AIResultAction::retry: return QStringLiteral("assets/icons/16x/reload.svg");
    case AIResultAction::append: return QStringLiteral("assets/icons/ai/append.svg");
    case AIResultAction::replace: return QStringLiteral("assets/icons/ai/replace.svg");
    case AIResultAction::copy: return QStringLiteral("assets/icons/16x/copy.svg");
    case AIResultAction::discard: return QStringLiteral("assets/icons/16x/delete.svg");
    }
    return {};
}

} // namespace

// Retry, append and replace wait for the run to end, while copy needs only some text and discard
// is offered in every case. A finished result for selected text gives retry, append, replace,
// copy, discard; the same text while processing gives copy, discard; a finished run without text
// gives retry, discard.
std::vector<AIResultAction> resultActionsFor(const ThinkingSplit& texts, bool isProcessing, AINodeScenario scenario)
{
    const bool hasResult = !texts.visible.isEmpty();
    std::vector<AIResultAction> actions;
    if (!isProcessing)
        actions.push_back(AIResultAction::retry);
    if (hasResult && !isProcessing) {
        actions.push_back(AIResultAction::append);
        if (scenario == AINodeScenario::selectedText)
            actions.push_back(AIResultAction::replace);
    }
    if (hasResult)
        actions.push_back(AIResultAction::copy);
    actions.push_back(AIResultAction::discard);
    return actions;
}

std::vector<AIOption> contentMenuOptions(AIResultAction action, bool withReasoning)
{
    std::vector<AIOption> options {{QStringLiteral("仅内容"), QStringLiteral("content"), resultActionIcon(action)}};
    // AIResultActionBar::trigger() recognises this option by its label, so the wording here and
    // the one compared there must stay the same.
    if (withReasoning)
        options.push_back({QStringLiteral("包含推理"), QStringLiteral("reasoning"), kReasoningIcon});
    return options;
}

// Asking for reasoning where there is none gives the text alone, with no leading blank line. With
// reasoning "R" and text "V" the result is "R\n\nV".
QString chosenContent(const ThinkingSplit& texts, bool includeReasoning)
{
    if (includeReasoning && hasReasoning(texts))
        return *texts.reasoning + QStringLiteral("\n\n") + texts.visible;
    return texts.visible;
}

// --- header ----------------------------------------------------------------------------------

class AIOperationBadge : public QWidget {
public:
    AIOperationBadge(bool resultStyle, QWidget* parent) : QWidget(parent), m_resultStyle(resultStyle)
    {
        setFixedSize(AIBlockMetrics::kBadge, AIBlockMetrics::kBadge);
    }
    void setOperation(std::optional<AIOperationType> operation)
    {
        m_operation = operation;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The palette is read at each paint, so a repaint picks up changed colours; the labels of
        // the header get theirs once, in its constructor.
        const AIBlockPalette palette = AIBlockPalette::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The operation's own colour wins. Without a known operation the badge takes the secondary
        // text colour in the result view and the accent in the running view.
        const QColor fill = m_operation ? aiOperation(*m_operation).color
                                        : (m_resultStyle ? palette.secondaryText : palette.accent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        const QString icon = m_operation ? aiOperation(*m_operation).icon : kAssistantIcon;
        // Rendering at the device pixel ratio keeps the icon sharp on scaled screens, while the
        // size and the centring below stay in logical pixels.
        const QPixmap pixmap = renderSvgIcon(icon, QSize(14, 14), Qt::white, IconBlendMode::srcIn, devicePixelRatioF());
        painter.drawPixmap(QPoint((width() - 14) / 2, (height() - 14) / 2), pixmap);
    }

private:
    bool m_resultStyle;
    std::optional<AIOperationType> m_operation;
};

AIAssistantHeader::AIAssistantHeader(bool resultStyle, QWidget* parent) : QWidget(parent), m_resultStyle(resultStyle)
{
    const AIBlockPalette palette = AIBlockPalette::current();
    setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AIBlockMetrics::kInnerPadding, 0, AIBlockMetrics::kInnerPadding, 0);
    row->setSpacing(8);
    m_badge = new AIOperationBadge(resultStyle, this);
    row->addWidget(m_badge);
    AppText::Options titleStyle;
    titleStyle.overflow = TextOverflow::ellipsis;
    titleStyle.fontSize = 14;
    titleStyle.fontWeight = 600;
    titleStyle.color = palette.text;
    m_title = new AppText(QString(), titleStyle, this);
    // The Ignored policy stops a long title from demanding its full width: it takes what the
    // counts or the spinner leave over and is cut with an ellipsis. setData() puts the full title
    // in the tooltip.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);

    m_counts = new QWidget(this);
    auto* counts = new QHBoxLayout(m_counts);
    counts->setContentsMargins(0, 0, 0, 0);
    counts->setSpacing(4);
    QWidget* info = iconWidget(kInfoIcon, 14, palette.secondaryText, m_counts);
    info->setToolTip(kCharRulesTooltip);
    counts->addWidget(info);
    m_chars = plainLabel(QString(), 12, palette.secondaryText, m_counts);
    m_chars->setToolTip(kCharRulesTooltip);
    counts->addWidget(m_chars);
    counts->addSpacing(6);
    counts->addWidget(new SvgIcon(kPointsIcon, 14, std::nullopt, IconBlendMode::none, m_counts));
    m_points = plainLabel(QString(), 12, palette.secondaryText, m_counts);
    counts->addWidget(m_points);
    row->addWidget(m_counts);

    m_processing = new QWidget(this);
    auto* processing = new QHBoxLayout(m_processing);
    processing->setContentsMargins(0, 0, 0, 0);
    processing->setSpacing(6);
    processing->addWidget(new Spinner(12, 1.5, palette.accent, m_processing));
    processing->addWidget(plainLabel(QStringLiteral("处理中..."), 12, palette.secondaryText, m_processing));
    row->addWidget(m_processing);
    // Both right-hand groups start hidden; setData() decides which one appears, if either.
    m_counts->hide();
    m_processing->hide();
}

void AIAssistantHeader::setData(const AIAssistantNodeData& data)
{
    std::optional<AIOperationType> operation;
    if (data.operationType)
        operation = aiOperationByName(*data.operationType);
    m_badge->setOperation(operation);
    const QString title = aiAssistantTitle(data);
    m_title->setText(title);
    m_title->setToolTip(title);
    m_chars->setText(generatedCharsText(data.validGenerateChars));
    m_points->setText(deductedPointsText(data.finalDeductionPower));
    // The two groups exclude each other through isProcessing, and a header without result style
    // shows neither. A finished result with 0 counted characters shows no counts, so its points
    // stay hidden too.
    m_counts->setVisible(m_resultStyle && !data.isProcessing && data.validGenerateChars > 0);
    m_processing->setVisible(m_resultStyle && data.isProcessing);
}

QString AIAssistantHeader::titleText() const
{
    return m_title->text();
}

QString AIAssistantHeader::charsText() const
{
    // isVisibleTo() asks whether the group would show if this header did, so the answer is right
    // even while the window is not on screen, where isVisible() would be false.
    return m_counts->isVisibleTo(this) ? m_chars->text() : QString();
}

QString AIAssistantHeader::pointsText() const
{
    return m_counts->isVisibleTo(this) ? m_points->text() : QString();
}

// --- running view ----------------------------------------------------------------------------

AIAssistantRunningView::AIAssistantRunningView(QPointer<EditorState> state, NodeId node,
                                               std::shared_ptr<AIService> service, std::function<void()> cancel,
                                               QWidget* parent)
    : AIAssistantBody(parent), m_state(std::move(state)), m_node(node), m_service(std::move(service)),
      m_cancel(std::move(cancel)), m_poller(new AIAssistantPoller(this))
{
    const AIBlockPalette palette = AIBlockPalette::current();
    setObjectName(QStringLiteral("aiRunningView"));
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* column = columnOf(this, {}, 0);
    m_header = new AIAssistantHeader(false, this);
    column->addWidget(m_header);

    // Created without a parent because contentScroll() hands it to the scroll area, which then
    // owns it.
    auto* content = new QWidget;
    QVBoxLayout* contentColumn =
        columnOf(content, QMargins(AIBlockMetrics::kInnerPadding, 0, AIBlockMetrics::kInnerPadding, 4), 6);
    const TextSection reasoning = textSection(kReasoningIcon, QStringLiteral("思考:"), palette.reasoning, Qt::transparent,
                                              palette.secondaryText, false, content);
    m_reasoningBox = reasoning.box;
    m_reasoning = reasoning.text;
    contentColumn->addWidget(m_reasoningBox);
    m_visible = plainLabel(QString(), 14, palette.text, content, true);
    contentColumn->addWidget(m_visible);
    // The stretch takes up spare height, so short text stays at the top of the viewport.
    contentColumn->addStretch();
    m_scroll = contentScroll(content, this);
    column->addWidget(m_scroll, 1);

    m_footer = new QWidget(this);
    m_footer->setFixedHeight(kFooterHeight);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(AIBlockMetrics::kInnerPadding, 0, AIBlockMetrics::kInnerPadding - 4, 0);
    footer->setSpacing(6);
    footer->addWidget(new Spinner(14, 1.5, palette.accent, m_footer));
    footer->addWidget(plainLabel(QStringLiteral("AI正在写作..."), 12, palette.secondaryText, m_footer));
    footer->addStretch();
    QLabel* esc = plainLabel(QStringLiteral("ESC"), 11, palette.secondaryText, m_footer);
    esc->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 4px; padding: 0 4px; }")
                           .arg(colorCss(palette.secondaryText), colorCss(palette.divider)));
    esc->setFixedHeight(18);
    esc->setAlignment(Qt::AlignCenter);
    footer->addWidget(esc, 0, Qt::AlignVCenter);
    AppIconButton::Options stopOptions;
    stopOptions.hoverColor = palette.hover;
    stopOptions.iconColor = palette.error;
    stopOptions.hoverIconColor = palette.error;
    stopOptions.iconSize = 18;
    stopOptions.tooltip = QStringLiteral("停止生成 (ESC)");
    auto* stop = new AppIconButton(28, kStopIcon, [this] { stopGeneration(); }, stopOptions, m_footer);
    stop->setObjectName(QStringLiteral("aiStopButton"));
    footer->addWidget(stop);
    column->addWidget(m_footer);

    // The first data come straight from the node's attributes. If the editor state or the node is
    // gone, m_data keeps its defaults and the view is built from those.
    if (m_state)
        if (const Node* target = m_state->document().nodeById(m_node))
            m_data = AIAssistantNodeData::read(target->attributes());
    // This has to come after all widgets are made, since refresh() writes to them. Passing false
    // skips the scroll and the focus step, which are meant for changes the service announces.
    refresh(m_data, false);
    // A run under way when the block was built again (the document opened anew): no stream
    // feeds it, so its task record is polled.
    if (m_data.isProcessing && m_data.taskId)
        m_poller->startAIAssistantPolling(m_state, m_node, m_service.get());
    // The view is usually not on screen while its constructor runs, so focus is asked for once the
    // event loop is back. With this as context, the call is dropped if the view is deleted first.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

// The poller is a child object, deleted only in the base class destructor, after m_service has
// given up its reference. It was handed the service as a raw pointer, so its timer is cancelled
// here, while the service is still held.
AIAssistantRunningView::~AIAssistantRunningView()
{
    m_poller->cancelPollTimer();
}

// Escape only reaches the view through keyboard focus, so focus is taken each time the view
// appears.
void AIAssistantRunningView::showEvent(QShowEvent* event)
{
    AIAssistantBody::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

QString AIAssistantRunningView::visibleText() const
{
    return m_visible->isVisibleTo(this) ? m_visible->text() : QString();
}

QString AIAssistantRunningView::reasoningText() const
{
    return m_reasoningBox->isVisibleTo(this) ? m_reasoning->text() : QString();
}

int AIAssistantRunningView::bodyHeight(int width) const
{
    const int content = contentHeightFor(m_scroll->widget(), width);
    // The footer counts only while processing, matching its visibility in refresh(). A content
    // height of 100 asks for 40 + 100 + 36 = 176 during a run and 140 after it, before the limits
    // are applied.
    const int footer = m_data.isProcessing ? kFooterHeight : 0;
    return std::clamp(kHeaderHeight + content + footer, AIBlockMetrics::kRunningMinHeight,
                      AIBlockMetrics::kRunningMaxHeight);
}

// Also called by the constructor with m_data itself, so data may be the very object assigned to.
// The signal comes after the labels and visibilities are set, because a listener calling
// bodyHeight() measures them.
void AIAssistantRunningView::refresh(const AIAssistantNodeData& data, bool announced)
{
    m_data = data;
    m_header->setData(data);
    const ThinkingSplit texts = runningTexts(data);
    m_reasoningBox->setVisible(hasReasoning(texts));
    m_reasoning->setText(texts.reasoning.value_or(QString()));
    m_visible->setVisible(!texts.visible.isEmpty());
    m_visible->setText(texts.visible);
    m_footer->setVisible(data.isProcessing);
    Q_EMIT heightChanged();
    if (!announced)
        return;
    QPointer<AIAssistantRunningView> self(this);
    // The new text changes the scroll range only once the layout has been redone; scrolling at
    // once would aim at the old end.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->scrollToEnd();
    });
    // Escape keeps reaching the view while text streams in, unless the user has gone on typing
    // somewhere else: their keys must not land here.
    QWidget* focused = QApplication::focusWidget();
    // A widget with input methods enabled is taken as one the user types in, and it keeps the
    // focus unless it lies inside this view. With no focus widget, or one that takes no text such
    // as a button, the view claims the focus.
    if (!focused || focused == this || isAncestorOf(focused) || !focused->testAttribute(Qt::WA_InputMethodEnabled))
        setFocus(Qt::OtherFocusReason);
}

void AIAssistantRunningView::scrollToEnd()
{
    animateScrollToEnd(m_scroll);
}

// Only asks for the stop: m_data and the footer stay as they are until a refresh() brings the
// changed node data. Without a task id there is no run to cancel and the call ends after logging.
void AIAssistantRunningView::stopGeneration()
{
    aiConsole(QStringLiteral("停止生成, 任务ID: ") + m_data.taskId.value_or(QStringLiteral("null")));
    if (!m_data.taskId)
        return;
    aiConsole(QStringLiteral("调用 onCancel, 任务ID: ") + *m_data.taskId + QStringLiteral(", 回调: stopAIGeneration"));
    if (m_cancel)
        m_cancel();
}

void AIAssistantRunningView::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat events are skipped, so holding Escape down asks for one stop, not a stream of
    // them.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        aiConsole(QStringLiteral("ESC key pressed"));
        if (m_data.isProcessing) {
            aiConsole(QStringLiteral("ESC key pressed - 停止生成"));
            stopGeneration();
        }
    }
    // Every key, Escape included, is passed on to the parent widget, since the view does not claim
    // any for itself.
    event->ignore();
}

// --- result view -----------------------------------------------------------------------------

AIAssistantResultView::AIAssistantResultView(AIAssistantViewActions actions, QWidget* parent)
    : AIAssistantBody(parent), m_viewActions(std::move(actions))
{
    const AIBlockPalette palette = AIBlockPalette::current();
    setObjectName(QStringLiteral("aiResultView"));
    QVBoxLayout* column = columnOf(this, {}, 0);
    m_header = new AIAssistantHeader(true, this);
    column->addWidget(m_header);

    auto* content = new QWidget;
    QVBoxLayout* contentColumn =
        columnOf(content, QMargins(AIBlockMetrics::kInnerPadding, 0, AIBlockMetrics::kInnerPadding, 8), 8);

    const TextSection error = textSection(kErrorIcon, QStringLiteral("抱歉，遇到了点问题"), palette.error,
                                          withAlpha(palette.error, 0.08), palette.error, true, content);
    m_errorBox = error.box;
    m_errorMessage = error.text;
    QLabel* hint = plainLabel(QStringLiteral("您可以尝试重试或调整提示内容"), 12, palette.secondaryText, m_errorBox);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    // Added to the section's own box, so the hint appears and disappears together with the error
    // message.
    m_errorBox->layout()->addWidget(hint);
    contentColumn->addWidget(m_errorBox);

    const TextSection reasoning = textSection(kReasoningIcon, QStringLiteral("推理思考:"), palette.reasoning,
                                              Qt::transparent, palette.secondaryText, true, content);
    m_reasoningBox = reasoning.box;
    m_reasoning = reasoning.text;
    contentColumn->addWidget(m_reasoningBox);

    m_contentBox = new QWidget(content);
    QVBoxLayout* textColumn = columnOf(m_contentBox, {}, 4);
    textColumn->addWidget(plainLabel(QStringLiteral("生成内容"), 11, palette.secondaryText, m_contentBox));
    m_content = plainLabel(QString(), 14, palette.text, m_contentBox, true);
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textColumn->addWidget(m_content);
    contentColumn->addWidget(m_contentBox);
    contentColumn->addStretch();
    m_scroll = contentScroll(content, this);
    column->addWidget(m_scroll, 1);

    m_actions = new AIResultActionBar(m_viewActions, this);
    column->addWidget(m_actions);
}

int AIAssistantResultView::bodyHeight(int width) const
{
    const int content = contentHeightFor(m_scroll->widget(), width);
    return std::clamp(kHeaderHeight + content + kActionBarHeight, AIBlockMetrics::kResultMinHeight,
                      AIBlockMetrics::kResultMaxHeight);
}

// The split texts are made on the first call and again on announced ones. An unannounced second
// call thus keeps the old texts, reasoning and content, while header, error and processing state
// already follow the new data.
void AIAssistantResultView::refresh(const AIAssistantNodeData& data, bool announced)
{
    m_data = data;
    // The texts follow the service's announcements; an editor rebuild alone keeps them.
    if (!m_textsMade || announced)
        m_texts = resultTexts(data);
    m_textsMade = true;
    m_header->setData(data);
    m_errorBox->setVisible(data.hasError);
    m_errorMessage->setText(data.errorMessage.value_or(QString()));
    m_reasoningBox->setVisible(hasReasoning(m_texts));
    m_reasoning->setText(m_texts.reasoning.value_or(QString()));
    // The trimming is for display, and text of nothing but whitespace hides the section. The bar
    // below receives m_texts untrimmed, so copied or applied text keeps its outer whitespace.
    const QString shown = m_texts.visible.trimmed();
    m_contentBox->setVisible(!shown.isEmpty());
    m_content->setText(shown);
    m_actions->setState(m_texts, data.isProcessing, data.nodeScenario);
    Q_EMIT heightChanged();
    QPointer<AIAssistantResultView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->scrollToEnd();
    });
}

QString AIAssistantResultView::shownContent() const
{
    return m_contentBox->isVisibleTo(this) ? m_content->text() : QString();
}

bool AIAssistantResultView::showsError() const
{
    return m_errorBox->isVisibleTo(this);
}

void AIAssistantResultView::scrollToEnd()
{
    animateScrollToEnd(m_scroll);
}

// --- action bar ------------------------------------------------------------------------------

class AIResultButton : public PressableWidget {
public:
    AIResultButton(AIResultAction action, bool arrow, std::function<void(AIResultButton*)> onTap, QWidget* parent)
        : PressableWidget(parent), m_action(action), m_arrow(arrow), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("aiAction_") + resultActionLabel(action));
        setToolTip(resultActionTooltip(action));
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setFixedHeight(28);
        // sizeHint() measures with the widget's font, so the width is fixed only after the 13
        // pixel font is set.
        setFixedWidth(sizeHint().width());
    }
    [[nodiscard]] AIResultAction action() const { return m_action; }
    QSize sizeHint() const override
    {
        const int text = fontMetrics().horizontalAdvance(resultActionLabel(m_action));
        // Left to right: margin 10, icon 16, gap 6, the label, then gap 4 and arrow 12 if there is
        // one, and margin 10. A label 26 wide gives 68, or 84 with the arrow. The offsets in
        // paintEvent() repeat these numbers and must change with them.
        return QSize(10 + 16 + 6 + text + (m_arrow ? 4 + 12 : 0) + 10, 28);
    }

protected:
    void onTap() override
    {
        if (m_onTap)
            m_onTap(this);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AIBlockPalette palette = AIBlockPalette::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isPressed() ? palette.pressed : isHovered() ? palette.hover : palette.actionBackground);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        const QColor ink = m_action == AIResultAction::discard && isHovered() ? palette.error : palette.text;
        painter.drawPixmap(QPoint(10, 6), renderSvgIcon(resultActionIcon(m_action), QSize(16, 16), ink,
                                                        IconBlendMode::srcIn, devicePixelRatioF()));
        painter.setPen(ink);
        const int textWidth = fontMetrics().horizontalAdvance(resultActionLabel(m_action));
        // The text starts at 32, that is 10 + 16 + 6 from sizeHint(). The extra 2 pixels of width
        // guard the last glyph against clipping.
        painter.drawText(QRect(32, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         resultActionLabel(m_action));
        if (m_arrow)
            painter.drawPixmap(QPoint(32 + textWidth + 4, 8), renderSvgIcon(kAIDropDownIcon, QSize(12, 12), palette.secondaryText,
                                                                            IconBlendMode::srcIn, devicePixelRatioF()));
    }

private:
    AIResultAction m_action;
    bool m_arrow;
    std::function<void(AIResultButton*)> m_onTap;
};

AIResultActionBar::AIResultActionBar(AIAssistantViewActions actions, QWidget* parent)
    : QWidget(parent), m_viewActions(std::move(actions))
{
    setFixedHeight(kActionBarHeight);
    QVBoxLayout* column = columnOf(this, {}, 0);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(colorCss(AIBlockPalette::current().divider)));
    column->addWidget(line);
    m_row = new QWidget;
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(AIBlockMetrics::kInnerPadding, 0, AIBlockMetrics::kInnerPadding, 0);
    row->setSpacing(8);
    // The stretch stays the last item of the row: setState() inserts buttons in front of it, which
    // keeps them to the left.
    row->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(m_row);
    scroll->viewport()->setAutoFillBackground(false);
    // As in contentScroll(), this must follow setWidget(), which turns the fill on.
    m_row->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

void AIResultActionBar::setState(const ThinkingSplit& texts, bool isProcessing, AINodeScenario scenario)
{
    // Stored before the early return below: the same set of buttons can stand for a changed text,
    // and copy, append and replace read m_texts when they are used.
    m_texts = texts;
    const std::vector<AIResultAction> offered = resultActionsFor(texts, isProcessing, scenario);
    const bool arrows = hasReasoning(texts);
    // Keeping the buttons when nothing about them changed preserves hover and press state, and an
    // open menu's anchor, across frequent refreshes. The check for no buttons makes sure that the
    // first call builds them.
    if (offered == m_offered && arrows == m_arrows && !m_buttons.empty())
        return;
    m_offered = offered;
    m_arrows = arrows;
    auto* row = static_cast<QHBoxLayout*>(m_row->layout());
    // A button's tap can lead back here through an action callback, so the old buttons are hidden
    // at once but deleted only from the event loop, after their handler has returned.
    for (AIResultButton* old : m_buttons) {
        old->hide();
        old->deleteLater();
    }
    m_buttons.clear();
    int at = 0;
    for (AIResultAction action : m_offered) {
        const bool arrow = arrows && (action == AIResultAction::append || action == AIResultAction::replace);
        QPointer<AIResultActionBar> self(this);
        auto* button = new AIResultButton(action, arrow, [self, action](AIResultButton* pressed) {
            if (self)
                self->trigger(action, pressed);
        }, m_row);
        // New buttons go in from index 0, ahead of the hidden old ones still in the row. Offering
        // copy and discard gives copy, discard, old buttons, stretch, so the order is right before
        // the old ones are gone.
        row->insertWidget(at++, button);
        m_buttons.push_back(button);
    }
}

QWidget* AIResultActionBar::button(AIResultAction action) const
{
    for (AIResultButton* candidate : m_buttons)
        if (candidate->action() == action && candidate->isVisibleTo(this))
            return candidate;
    return nullptr;
}

void AIResultActionBar::trigger(AIResultAction action, QWidget* anchor)
{
    switch (action) {
    case AIResultAction::retry:
        if (m_viewActions.retry)
            m_viewActions.retry();
        return;
    case AIResultAction::copy:
        // Copy takes the visible text alone; reasoning can be included only through the menu of
        // append and replace.
        if (m_viewActions.copy)
            m_viewActions.copy(m_texts.visible);
        return;
    case AIResultAction::discard:
        if (m_viewActions.discard)
            m_viewActions.discard();
        return;
    case AIResultAction::append:
    case AIResultAction::replace: {
        // The choice comes back later, when the bar may already be deleted, hence the guarded
        // pointer.
        QPointer<AIResultActionBar> self(this);
        AIOptionSubmenu::openBelow(this, [self, action](const QString& label) {
            // Compared with the label set in contentMenuOptions(); any other label counts as
            // content only.
            if (self)
                self->choose(action, label == u"包含推理");
        }, contentMenuOptions(action, hasReasoning(m_texts)), anchor);
        return;
    }
    }
}

// Uses the texts held at the moment of choosing, not those from when the menu opened. If the
// reasoning has gone by then, chosenContent() passes on the text alone.
void AIResultActionBar::choose(AIResultAction action, bool includeReasoning)
{
    if (m_viewActions.apply)
        m_viewActions.apply(action == AIResultAction::replace ? QStringLiteral("replace") : QStringLiteral("append"),
                            chosenContent(m_texts, includeReasoning));
}

} // namespace ltt::editor::ai

#include "moc_ai_assistant_views.cpp"
