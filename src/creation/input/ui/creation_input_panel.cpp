/*
 * Builds the topic input card: text field, avatar, chips for memory, web search and images, the
 * points estimate and the send button. The owner's values arrive through setInputs(), while user
 * actions change the panel's own copies, redraw through refreshChips() and then report by
 * callback. The topic assistant follows the notifier instead: taps ask it to open or close, and
 * followNotifier() adds or removes the widgets when it signals a change. The hint bubble and the
 * image dialog live outside the panel's own widget tree, so the destructor takes care of them.
 */
#include "creation/input/ui/creation_input_panel.h"

#include "creation/input/ui/image_generation_settings_dialog.h"
#include "creation/input/ui/memory_fragment_picker.h"
#include "creation/input/ui/option_view_parts.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/topics.h"
#include "creation/topics/ui/topic_assistant_header.h"
#include "creation/topics/ui/topic_recommendation_panel.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_chip.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/lottie_view.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "virtual_humans/memory_bloc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::creation {

namespace {

struct InputPanelMetrics {
    static constexpr int kPadding = 14;
    static constexpr double kRadius = 16;
    static constexpr int kAvatar = 44;
    static constexpr int kListHeight = 580;
    static constexpr int kTallWindow = 888;
    static constexpr int kLineHeight = 22;
};

const QString kNoVirtualHumanHint = QStringLiteral("请输入创作主题");

std::optional<QString> humanId(const virtual_humans::VirtualHumanPtr& human)
{
    return human ? std::optional<QString>(human->id) : std::nullopt;
}

// The speech bubble above the avatar, pointing down at it.
class TopicHintBubble : public QWidget {
public:
    explicit TopicHintBubble(QWidget* parent) : QWidget(parent)
    {
        // Clicks pass through to whatever the bubble covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 16);
        column->setSpacing(4);
        column->addWidget(topics::topicText(QStringLiteral("试试点我获取推荐话题"), [] { return QColor(Qt::white); }, 13, 600, this));
        auto* tag = new QHBoxLayout;
        tag->setSpacing(4);
        tag->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/domain.svg"), 12, QColor(Qt::white), IconBlendMode::srcIn, this));
        tag->addWidget(topics::topicText(QStringLiteral("基于当前领域"), [] { return QColor(255, 255, 255, 220); }, 11, 400, this));
        tag->addStretch(1);
        column->addLayout(tag);
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bubble leaves its lowest 8 pixels to the tail. The tip at x 22 lands close to the
        // middle of the avatar's circle, x 24, since placeHint() aligns both left edges.
        const QRectF body = QRectF(rect()).adjusted(0, 0, 0, -8);
        QPainterPath path;
        path.addRoundedRect(body, 10, 10);
        QPolygonF tail;
        tail << QPointF(18, body.bottom()) << QPointF(26, body.bottom()) << QPointF(22, height());
        path.addPolygon(tail);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors().primary);
        painter.drawPath(path.simplified());
    }
};

} // namespace

// The virtual human's animation in a circle; a tap opens or closes the topic assistant.
class TopicAvatar : public TapTile {
public:
    TopicAvatar(QString animation, std::function<void()> onTap, QWidget* parent) : TapTile(std::move(onTap), parent)
    {
        using M = InputPanelMetrics;
        setFixedSize(M::kAvatar + 4, M::kAvatar + 4);
        m_lottie = new LottieView(std::move(animation), this);
        m_lottie->setGeometry(4, 4, M::kAvatar - 4, M::kAvatar - 4);
        m_lottie->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_lottie->setPlaying(true);
        m_badgeIcon = new SvgIcon(QStringLiteral("assets/icons/topics/assistant.svg"), 10, QColor(Qt::white), IconBlendMode::srcIn, this);
        // Icon and spinner share one spot, 34 to 46 on both axes, centred in the badge disc that
        // paintEvent() draws from 32 to 48; setLoading() shows one of the two.
        m_badgeIcon->setGeometry(M::kAvatar - 10, M::kAvatar - 10, 12, 12);
        m_badgeSpinner = new Spinner(12, 1.5, QColor(Qt::white), this);
        m_badgeSpinner->setGeometry(M::kAvatar - 10, M::kAvatar - 10, 12, 12);
        m_badgeSpinner->hide();
    }
    void setAnimation(const QString& animation) { m_lottie->setAsset(animation); }
    void setLoading(bool loading)
    {
        m_badgeIcon->setVisible(!loading);
        m_badgeSpinner->setVisible(loading);
    }
    // isVisibleTo() looks at the spinner relative to the avatar, so the answer holds even while
    // the avatar or the window is hidden.
    bool showsProgress() const { return m_badgeSpinner->isVisibleTo(const_cast<TopicAvatar*>(this)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using M = InputPanelMetrics;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double border = isHovered() ? 3 : 1.5;
        painter.setPen(QPen(appColors().primary, border));
        painter.setBrush(appColors().card);
        painter.drawEllipse(QRectF(2, 2, M::kAvatar, M::kAvatar));
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors().primary);
        painter.drawEllipse(QRectF(M::kAvatar - 12, M::kAvatar - 12, 16, 16));
    }

private:
    LottieView* m_lottie;
    SvgIcon* m_badgeIcon;
    Spinner* m_badgeSpinner;
};

// Badge text for the image chip: none when images are off or the mode is unknown, 主图 when no mode
// is set, and for the custom mode the count, so 3 gives 3张 and an unset count 1张.
std::optional<QString> imagePlacementLabel(bool enabled, const ImageSettingsValues& values)
{
    if (!enabled)
        return std::nullopt;
    const QString mode = values.mode.value_or(kMainImageMode);
    if (mode == kMainImageMode)
        return QStringLiteral("主图");
    if (mode == kPerParagraphMode)
        return QStringLiteral("每段");
    if (mode == kCustomCountMode)
        return QString::number(values.count.value_or(1)) + QStringLiteral("张");
    return std::nullopt;
}

// Full height in windows taller than 888; below that the list gives up each missing pixel, so 800
// gives 580 - 88 = 492.
int topicAssistantListHeight(int windowHeight)
{
    using M = InputPanelMetrics;
    return windowHeight > M::kTallWindow ? M::kListHeight : M::kListHeight - (M::kTallWindow - windowHeight);
}

// Returns a reference, so callers can change the duration; showHintOnce() reads it when it starts
// the timer, and a later change does not affect a running hint.
int& topicHintDurationMs()
{
    static int duration = 5000;
    return duration;
}

CreationInputPanel::CreationInputPanel(CreationInputPanelInputs inputs, CreationInputPanelCallbacks callbacks,
                                       std::shared_ptr<topics::TopicRecommendationNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_callbacks(std::move(callbacks)), m_notifier(std::move(notifier))
{
    using M = InputPanelMetrics;
    if (!m_notifier) {
        topics::ensureTopicNotifierRegistered();
        m_notifier = topics::topicNotifier();
    }
    m_webSearchEnabled = m_inputs.webSearchEnabled;
    m_imageEnabled = m_inputs.imageGenerationEnabled;
    m_image = m_inputs.image;
    // Stored settings are consulted only when mode, count or super resolution is unset, and a
    // found record replaces m_image as a whole. A missing resolution or engine alone does not
    // trigger the load.
    if (!m_image.mode || !m_image.count || !m_image.useSuperResolution)
        if (const std::optional<ImageSettingsValues> stored = loadImageGenerationSettings(m_image))
            m_image = *stored;

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(M::kPadding, M::kPadding, M::kPadding, M::kPadding);
    m_column->setSpacing(10);

    auto* topicRow = new QHBoxLayout;
    topicRow->setSpacing(10);
    m_avatar = new TopicAvatar(QString(), [this] {
        topics::ensureTopicNotifierRegistered();
        m_notifier->toggleTopicPanel();
    }, this);
    topicRow->addWidget(m_avatar, 0, Qt::AlignTop);
    m_field = new QPlainTextEdit(this);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setTabChangesFocus(true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_field->installEventFilter(this);
    topicRow->addWidget(m_field, 1);
    m_column->addLayout(topicRow);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_field->toPlainText();
        // setPlainText() emits textChanged again with the shortened text, and that inner run fits
        // the height and refreshes the chips, so the outer one returns. The cursor is put at the
        // end because setPlainText() resets it.
        if (text.size() > kTopicMaxLength) {
            QTextCursor cursor = m_field->textCursor();
            m_field->setPlainText(text.left(kTopicMaxLength));
            cursor.movePosition(QTextCursor::End);
            m_field->setTextCursor(cursor);
            return;
        }
        fitFieldHeight();
        refreshChips();
    });

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    m_memoryChip = new AppChip(QStringLiteral("启用记忆"), {}, this);
    m_memoryChip->setIcon(QStringLiteral("assets/icons/creation/memory.svg"));
    m_webChip = new AppChip(QStringLiteral("联网搜索"), [this] {
        m_webSearchEnabled = !m_webSearchEnabled;
        refreshChips();
        if (m_callbacks.onWebSearchToggled)
            m_callbacks.onWebSearchToggled(topicText(), m_webSearchEnabled);
    }, this);
    m_webChip->setIcon(QStringLiteral("assets/icons/creation/web_search.svg"));
    m_imageChip = new AppChip(QStringLiteral("图片生成"), [this] { openImageSettingsOverlay(); }, this);
    m_imageChip->setIcon(QStringLiteral("assets/icons/creation/image.svg"));
    toolbar->addWidget(m_memoryChip);
    toolbar->addWidget(m_webChip);
    toolbar->addWidget(m_imageChip);
    OutlinedBoxLook pill;
    pill.pill = true;
    pill.fill = [] { return QColor(0xFF, 0x98, 0x00, 0x26); };
    m_points = new OutlinedBox(pill, this);
    auto* pointsRow = new QHBoxLayout(m_points);
    pointsRow->setContentsMargins(10, 4, 10, 4);
    pointsRow->setSpacing(4);
    const QColor orange(0xF5, 0x7C, 0x00);
    pointsRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/points.svg"), 14, orange, IconBlendMode::srcIn, m_points));
    pointsRow->addWidget(topics::topicText(QStringLiteral("预估"), [orange] { return orange; }, 12, 400, m_points));
    m_pointsValue = topics::topicText(QString(), [orange] { return orange; }, 13, 700, m_points);
    pointsRow->addWidget(m_pointsValue);
    pointsRow->addWidget(topics::topicText(QStringLiteral("积分"), [orange] { return orange; }, 12, 400, m_points));
    toolbar->addWidget(m_points);
    toolbar->addStretch(1);
    m_send = new AppIconButton(34, QStringLiteral("assets/icons/creation/send.svg"), [this] {
        if (m_callbacks.onSubmit)
            m_callbacks.onSubmit();
    }, {}, this);
    toolbar->addWidget(m_send);
    m_column->addLayout(toolbar);

    // Created without a parent: placeHint() moves it into the top-level window once that is known,
    // so that it can rise above the panel's upper edge.
    m_hint = new TopicHintBubble(nullptr);
    m_hint->hide();
    m_hintTimer = new QTimer(this);
    m_hintTimer->setObjectName(QStringLiteral("topicHintTimer"));
    m_hintTimer->setSingleShot(true);
    connect(m_hintTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            m_hint->hide();
    });

    connect(m_notifier.get(), &topics::TopicRecommendationNotifier::changed, this, [this] { followNotifier(); });
    topics::followTheme(this, [this] { update(); });
    // The first fill comes last: these calls use the chips, the hint and the avatar created above.
    refreshTopicRow();
    refreshChips();
    followNotifier();
    fitFieldHeight();
}

// The dialog sits in the overlay and the hint has no parent or the top-level window, so neither
// goes with the panel's children. The bloc is closed because this panel created it.
CreationInputPanel::~CreationInputPanel()
{
    if (m_imageDialog) {
        if (Overlay* overlay = Overlay::of(this))
            overlay->remove(m_imageDialog);
        delete m_imageDialog;
    }
    if (m_memoryBloc)
        m_memoryBloc->close();
    delete m_hint;
}

QString CreationInputPanel::topicText() const
{
    return m_field->toPlainText();
}

QString CreationInputPanel::topicHint() const
{
    return m_field->placeholderText();
}

// Compares with the previous inputs, not with the panel's own state. If the user turned web search
// on and the owner passes the same false as before, it stays on; only a value that differs from
// the last input overrides it.
void CreationInputPanel::setInputs(CreationInputPanelInputs inputs)
{
    const CreationInputPanelInputs previous = std::move(m_inputs);
    m_inputs = std::move(inputs);
    if (m_inputs.webSearchEnabled != previous.webSearchEnabled)
        m_webSearchEnabled = m_inputs.webSearchEnabled;
    if (m_inputs.imageGenerationEnabled != previous.imageGenerationEnabled)
        m_imageEnabled = m_inputs.imageGenerationEnabled;
    if (!(m_inputs.image == previous.image)) {
        const ImageSettingsValues& next = m_inputs.image;
        // Set values override and unset ones leave the panel's own choice, except for the engine,
        // which is copied without a check.
        if (next.mode)
            m_image.mode = next.mode;
        if (next.count)
            m_image.count = next.count;
        if (next.useSuperResolution)
            m_image.useSuperResolution = next.useSuperResolution;
        if (next.resolution)
            m_image.resolution = next.resolution;
        m_image.engine = next.engine;
    }
    // The memory selection belongs to one virtual human, so a change of id starts a new bloc and
    // empties the selection, and the owner hears of the empty one. The first virtual human, given
    // to the constructor, does not pass here.
    if (humanId(m_inputs.virtualHuman) != humanId(previous.virtualHuman)) {
        recreateMemoryBloc();
        m_selection = {};
        if (m_callbacks.onMemorySelectionChanged)
            m_callbacks.onMemorySelectionChanged(m_selection);
    }
    refreshTopicRow();
    refreshChips();
}

void CreationInputPanel::recreateMemoryBloc()
{
    if (m_memoryBloc)
        m_memoryBloc->close();
    m_memoryBloc.reset();
    const virtual_humans::VirtualHumanPtr& human = m_inputs.virtualHuman;
    if (human && human->memory) {
        m_memoryBloc = std::make_shared<virtual_humans::MemoryBloc>(human->id);
        m_memoryBloc->add(virtual_humans::memory_event::InitialLoad {human->id});
    }
}

void CreationInputPanel::openMemoryPicker()
{
    const virtual_humans::VirtualHumanPtr& human = m_inputs.virtualHuman;
    if (!human || !human->memory)
        return;
    // The constructor makes no bloc, so for the first virtual human it is made here, at the first
    // opening.
    if (!m_memoryBloc)
        recreateMemoryBloc();
    // The picker may outlive the panel, so its callback checks a guarded pointer instead of using
    // a bare this.
    QPointer<CreationInputPanel> self(this);
    auto* picker = new MemoryFragmentPicker(m_memoryBloc, m_selection, [self](const GroupedSelection& selection) {
        if (!self)
            return;
        self->m_selection = selection;
        // Memory counts as enabled exactly when something is selected; confirming an empty
        // selection turns it off. The toggle is reported before the selection.
        self->m_memoryEnabled = !selection.selectedIds.empty();
        self->refreshChips();
        if (self->m_callbacks.onMemoryToggled)
            self->m_callbacks.onMemoryToggled(self->topicText(), self->m_memoryEnabled);
        if (self->m_callbacks.onMemorySelectionChanged)
            self->m_callbacks.onMemorySelectionChanged(selection);
    });
    openModalPanel(picker, this);
}

void CreationInputPanel::openImageSettingsOverlay()
{
    Overlay* overlay = Overlay::of(this);
    // A dialog still open is taken down first, so one is held at a time. hide() removes it from
    // view at once, since deleteLater() waits for the event loop.
    if (m_imageDialog) {
        overlay->remove(m_imageDialog);
        m_imageDialog->hide();
        m_imageDialog->deleteLater();
        m_imageDialog = nullptr;
    }
    QPointer<CreationInputPanel> self(this);
    auto* dialog = new ImageGenerationSettingsDialog(
        {m_imageEnabled, m_image},
        [self] {
            if (!self || !self->m_imageDialog)
                return;
            // This runs from the dialog's own callback, so the dialog must not be deleted on the
            // spot; clearing the pointer makes a second close do nothing.
            Overlay::of(self)->remove(self->m_imageDialog);
            self->m_imageDialog->hide();
            self->m_imageDialog->deleteLater();
            self->m_imageDialog = nullptr;
        },
        [self](const ImageGenerationSettings& settings) {
            if (self)
                self->applyImageSettings(settings);
        });
    m_imageDialog = dialog;
    overlay->insert(dialog, true);
}

void CreationInputPanel::applyImageSettings(const ImageGenerationSettings& settings)
{
    m_imageEnabled = settings.enabled;
    // Filled by position: the order of the five values matters.
    m_image = {settings.mode, settings.count, settings.useSuperResolution, settings.engine, settings.preset.id};
    refreshChips();
    const Json map = settings.toSettingsMap();
    saveImageGenerationSettings(map);
    if (m_callbacks.onImageSettingsChanged)
        m_callbacks.onImageSettingsChanged(settings.enabled, map);
}

void CreationInputPanel::closeRecommendationPanel()
{
    m_notifier->closeTopicPanel();
}

// Brings the panel in line with the notifier. m_header doubles as the mark that the assistant is
// open: header and list are created and removed together, so repeated signals with the same
// visibility build nothing new.
void CreationInputPanel::followNotifier()
{
    const bool visible = m_notifier->topicPanelVisible();
    if (visible && !m_header) {
        m_header = new topics::TopicAssistantHeader(m_notifier, [this] { closeRecommendationPanel(); }, this);
        m_column->insertWidget(0, m_header);
        const int windowHeight = window() ? window()->height() : 0;
        m_assistant = new topics::TopicRecommendationPanel(m_notifier, topicAssistantListHeight(windowHeight), this);
        m_column->addWidget(m_assistant);
    } else if (!visible && m_header) {
        // The close request can come from the header's own callback, so both widgets are hidden
        // now and deleted later.
        m_header->hide();
        m_header->deleteLater();
        m_header = nullptr;
        m_assistant->hide();
        m_assistant->deleteLater();
        m_assistant = nullptr;
    }
    if (m_assistant && window())
        m_assistant->setMaximumPanelHeight(topicAssistantListHeight(window()->height()));
    m_avatar->setLoading(m_notifier->isTopicLoading());
    // The header shifts the avatar down, and the hint must follow it.
    placeHintLater();
}

void CreationInputPanel::refreshTopicRow()
{
    const virtual_humans::VirtualHumanPtr& human = m_inputs.virtualHuman;
    m_avatar->setVisible(bool(human));
    if (human)
        m_avatar->setAnimation(human->animation);
    m_field->setPlaceholderText(human ? human->hintText : kNoVirtualHumanHint);
    if (!human)
        m_hint->hide();
}

void CreationInputPanel::refreshChips()
{
    const virtual_humans::VirtualHumanPtr& human = m_inputs.virtualHuman;
    // Hidden for system virtual humans. Without any virtual human the chip shows but has no tap
    // handler, as with one that has no memory.
    m_memoryChip->setVisible(!human || !human->isSystem());
    m_memoryChip->setSelected(m_memoryEnabled);
    m_memoryChip->setOnTap(human && human->memory ? std::function<void()>([this] { openMemoryPicker(); }) : std::function<void()> {});
    m_memoryChip->setBadge(m_selection.selectedIds.empty()
                               ? std::nullopt
                               : std::optional<QString>(QString::number(m_selection.countSelectedSegments()) + QStringLiteral("段")));
    m_webChip->setSelected(m_webSearchEnabled);
    m_imageChip->setSelected(m_imageEnabled);
    m_imageChip->setBadge(imagePlacementLabel(m_imageEnabled, m_image));
    // Rounded to a whole number, halves away from zero: 12.5 shows 13.
    m_pointsValue->setText(QString::number(std::llround(m_inputs.estimatedPoints)));
    m_points->setVisible(m_inputs.estimatedPoints > 0 && m_inputs.hasTopicText);
    // Any character enables sending, a lone space included.
    m_send->setEnabled(!m_field->toPlainText().isEmpty());
}

QString CreationInputPanel::pointsText() const
{
    return QStringLiteral("预估") + m_pointsValue->text() + QStringLiteral("积分");
}

QWidget* CreationInputPanel::avatar() const
{
    return m_avatar;
}

bool CreationInputPanel::hintVisible() const
{
    return m_hint->isVisible();
}

// QPlainTextEdit's document measures its height in lines, not pixels, wrapped lines included.
// Three lines give 3 * 22 + 8 = 74 pixels; an empty field keeps one line, 30, and beyond
// kTopicMaxLines the field scrolls.
void CreationInputPanel::fitFieldHeight()
{
    using M = InputPanelMetrics;
    const int lines = std::clamp(int(m_field->document()->size().height()), 1, kTopicMaxLines);
    m_field->setFixedHeight(lines * M::kLineHeight + 8);
}

// The hint waits for the next turn of the event loop so that layouts can place the avatar first;
// by then the panel may be hidden again, which is checked before showing.
void CreationInputPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_hintShown)
        return;
    QPointer<CreationInputPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->showHintOnce();
    });
}

void CreationInputPanel::showHintOnce()
{
    if (m_hintShown)
        return;
    // Set even when there is no virtual human, so the hint does not appear for one chosen later.
    m_hintShown = true;
    if (m_inputs.virtualHuman) {
        // Placed before show(), because placeHint() gives it its parent and setParent() hides a
        // widget; placed again afterwards, once pending layouts are done.
        placeHint();
        m_hint->show();
        m_hint->raise();
        placeHintLater();
    }
    m_hintTimer->start(topicHintDurationMs());
}

// Deferred by one event loop turn, since a resize or new widgets reach the avatar's position only
// after the layout has run.
void CreationInputPanel::placeHintLater()
{
    if (!m_hint->isVisible())
        return;
    QPointer<CreationInputPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->placeHint();
    });
}

void CreationInputPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHintLater();
}

void CreationInputPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeHintLater();
}

void CreationInputPanel::placeHint()
{
    QWidget* top = window();
    if (!top || top == this)
        return;
    // Reparenting hides the hint, so it is done only when the window changes.
    if (m_hint->parentWidget() != top)
        m_hint->setParent(top);
    m_hint->adjustSize();
    const QPoint avatarTop = m_avatar->mapTo(top, QPoint(0, 0));
    // Two pixels above the avatar, clamped to the window's top: avatar at 100 and hint 60 high
    // gives 38, avatar at 40 gives 0 instead of -22.
    m_hint->move(avatarTop.x(), std::max(0, avatarTop.y() - m_hint->height() - 2));
}

bool CreationInputPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        // The panel paints the border but its look depends on the field's focus, so a focus change
        // repaints the panel.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & Qt::ControlModifier)) {
                if (m_callbacks.onSubmit)
                    m_callbacks.onSubmit();
                // Consumed, so the field does not insert a line break.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CreationInputPanel::paintEvent(QPaintEvent*)
{
    using M = InputPanelMetrics;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    painter.setPen(QPen(focused ? appColors().primary : appColors().border, focused ? 1.5 : 1));
    painter.setBrush(appColors().card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), M::kRadius, M::kRadius);
}

} // namespace ltt::creation

#include "moc_creation_input_panel.cpp"
