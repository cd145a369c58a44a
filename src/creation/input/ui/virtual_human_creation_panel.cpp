/*
 * Runs the page on which a user picks a virtual human, a domain path, a template and options and
 * submits a topic, or on which a planned task does so unattended. Handlers change the member
 * state, store what should last and ask for a redraw; the requests are gathered into one rebuild
 * that hands the state to the input panel, the columns and the preview. The constructor builds the
 * widgets before it restores any setting, as the start code writes into them. The list of virtual
 * humans may arrive later; its arrival triggers the choice of one.
 */
#include "creation/input/ui/virtual_human_creation_panel.h"

#include "core/api_client.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/user_bloc.h"
#include "creation/input/creation_option_defaults.h"
#include "creation/input/creation_parameter_text.h"
#include "creation/input/creation_panel_keys.h"
#include "creation/input/image_generation_settings.h"
#include "creation/input/ui/creation_config_form.h"
#include "creation/input/ui/creation_domain_picker.h"
#include "creation/input/ui/creation_input_panel.h"
#include "creation/input/ui/creation_preview.h"
#include "creation/input/ui/option_view_parts.h"
#include "creation/instant/creation_stream.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "creation/templates/ui/template_picker_dialog.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/topics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/lottie_view.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::creation {

namespace {

using virtual_humans::CreationDomain;
using virtual_humans::CreationSubDomain;
using virtual_humans::CreationTrack;
using virtual_humans::VirtualHumanPtr;

struct CreationPanelMetrics {
    static constexpr int kTitleSize = 36;
    static constexpr int kAvatar = 48;
    // In the collapsed column the animation is clipped to 40 inside the avatar of 48, so (48 - 40)
    // / 2 = 4 stays free on each side and the ring of 2 is not covered.
    static constexpr int kCollapsedClip = 40;
    static constexpr int kRing = 2;
    static constexpr int kFrameMinHeight = 620;
    static constexpr int kBackToTopSize = 32;
    static constexpr int kBackToTopBottom = 16;
    static constexpr int kBackToTopRight = 24;
    static constexpr int kBackToTopMs = 500;
    static constexpr double kFrameRadius = 16;
};

// Log prefix for the time before a virtual human is chosen; once there is one, logPrefix() puts
// its id in this place.
const QString kUninitialisedPrefix = QStringLiteral("【计划任务创作:未初始化】");

QString plannedPrefixOf(const QString& id)
{
    return QStringLiteral("【计划任务创作:") + id + QStringLiteral("】");
}

// This spelling is also the storage format of the toggles: they are read back by comparing with
// exactly "true", and any other text counts as off.
QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The pointer leads into the given vector, so it holds only as long as that vector lives
// unchanged. Null means that no entry has the id; callers decide whether that ends the path or
// falls back to another entry.
template <typename Level>
const Level* levelWithId(const std::vector<Level>& levels, const QString& id)
{
    const auto it = std::find_if(levels.begin(), levels.end(), [&](const Level& l) { return l.id == id; });
    return it == levels.end() ? nullptr : &*it;
}

// The stored id's entry of a level, else its first entry; none for an empty level.
template <typename Level>
std::optional<Level> restoredLevel(const std::vector<Level>& levels, const QString& storedId)
{
    if (levels.empty())
        return std::nullopt;
    const Level* found = levelWithId(levels, storedId);
    return found ? *found : levels.front();
}

// Takes optionals as well as smart pointers, since both can be tested and offer the arrow; an
// unset level or a null pointer becomes nullopt.
std::optional<QString> levelId(const auto& level)
{
    return level ? std::optional<QString>(level->id) : std::nullopt;
}

std::optional<QString> levelName(const auto& level)
{
    return level ? std::optional<QString>(level->name) : std::nullopt;
}

// The two template lists as one, system templates first.
templates::ArticleTemplateList allTemplatesOf(const templates::AIArticleTemplateState& state)
{
    templates::ArticleTemplateList all = state.systemTemplates;
    all.insert(all.end(), state.userTemplates.begin(), state.userTemplates.end());
    return all;
}

templates::ArticleTemplatePtr templateWithId(const templates::ArticleTemplateList& all, const QString& id)
{
    // Null entries are passed over, so the comparison never reads through an empty pointer.
    const auto it = std::find_if(all.begin(), all.end(), [&](const templates::ArticleTemplatePtr& t) { return t && t->id == id; });
    return it == all.end() ? nullptr : *it;
}

QString shortenedTopic(const QString& topic)
{
    // Used for a log line only. A topic of 20 characters stays whole; one of 21 is cut to its
    // first 20 and gets the dots.
    constexpr qsizetype kShown = 20;
    return topic.size() > kShown ? topic.left(kShown) + QStringLiteral("...") : topic;
}

// The animation of a virtual human in a circle: playing only while its entry is chosen or
// under the pointer.
class CreationHumanAnimation : public QWidget {
public:
    CreationHumanAnimation(const QString& animation, int clip, QWidget* parent) : QWidget(parent)
    {
        using M = CreationPanelMetrics;
        setFixedSize(M::kAvatar, M::kAvatar);
        // The pointer goes through to the entry that holds the avatar, which is the one that
        // handles taps and hovering.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_lottie = new LottieView(animation, this);
        const int inset = (M::kAvatar - clip) / 2;
        m_lottie->setGeometry(inset, inset, clip, clip);
        // The mask is in the child's own coordinates, so it starts at 0, 0 although the child
        // itself sits at the inset.
        m_lottie->setMask(QRegion(0, 0, clip, clip, QRegion::Ellipse));
    }
    void setPlaying(bool playing) { m_lottie->setPlaying(playing); }
    bool isPlaying() const { return m_lottie->isPlaying(); }
    void setRing(bool ring)
    {
        m_ring = ring;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using M = CreationPanelMetrics;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors().card);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (m_ring) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(appColors().primary, M::kRing));
            // A pen of 2 paints half its width on either side of the path. Pulling the ellipse in
            // by 2 / 2 = 1 keeps the whole stroke inside the widget.
            painter.drawEllipse(QRectF(rect()).adjusted(M::kRing / 2.0, M::kRing / 2.0, -M::kRing / 2.0, -M::kRing / 2.0));
        }
    }

private:
    LottieView* m_lottie;
    bool m_ring = false;
};

// One virtual human of the column: a row with name and title when the column is expanded, the
// avatar alone when it is collapsed.
class CreationHumanEntry : public PressableWidget {
public:
    // Needs a human that is not null, as its animation and name are read at once. Expanded and
    // selected are fixed for the life of the entry, which is why the panel replaces its entries
    // when either changes instead of updating them.
    CreationHumanEntry(VirtualHumanPtr human, bool expanded, bool selected, std::function<void()> onTap,
                       std::function<void(bool)> onHover, QWidget* parent)
        : PressableWidget(parent), m_human(std::move(human)), m_expanded(expanded), m_selected(selected),
          m_onTap(std::move(onTap)), m_onHover(std::move(onHover))
    {
        using M = CreationPanelMetrics;
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        m_avatar = new CreationHumanAnimation(m_human->animation, expanded ? M::kAvatar : M::kCollapsedClip, this);
        // An expanded row marks the choice by its name colour, its fill and the check icon; the
        // bare avatar has only the ring to show it.
        m_avatar->setRing(!expanded && selected);
        if (!expanded) {
            row->setContentsMargins(5, 4, 5, 4);
            row->addWidget(m_avatar, 0, Qt::AlignCenter);
            setToolTip(m_human->name);
        } else {
            row->setContentsMargins(10, 8, 10, 8);
            row->setSpacing(10);
            row->addWidget(m_avatar, 0, Qt::AlignVCenter);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            AppTextOptions nameLook;
            nameLook.fontWeight = 700;
            nameLook.fontSize = 14;
            nameLook.maxLines = 2;
            nameLook.overflow = TextOverflow::ellipsis;
            if (selected)
                nameLook.color = appColors().primary;
            texts->addWidget(new AppText(m_human->name, nameLook, this));
            if (!m_human->title.isEmpty()) {
                AppTextOptions titleLook;
                titleLook.fontSize = 12;
                titleLook.maxLines = 2;
                titleLook.overflow = TextOverflow::ellipsis;
                titleLook.color = appColors().secondaryText;
                texts->addWidget(new AppText(m_human->title, titleLook, this));
            }
            row->addLayout(texts, 1);
            if (selected)
                row->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/check.svg"), 16, appColors().primary,
                                           IconBlendMode::srcIn, this));
        }
        // A selected entry plays without ever being hovered, so the state is applied once here and
        // not left to the first hover change.
        followPlaying();
    }

    const VirtualHumanPtr& human() const { return m_human; }
    bool isPlaying() const { return m_avatar->isPlaying(); }

protected:
    void onTap() override
    {
        if (m_onTap)
            m_onTap();
    }
    // The entry handles its own look first, the animation and the fill, and then tells the panel,
    // which merely records the state by id.
    void hoverChanged() override
    {
        followPlaying();
        update();
        if (m_onHover)
            m_onHover(isHovered());
    }
    void paintEvent(QPaintEvent*) override
    {
        // A collapsed entry has no row to fill; its selection is drawn by the avatar.
        if (!m_expanded)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = Qt::transparent;
        if (m_selected) {
            fill = appColors().primary;
            fill.setAlphaF(0.12);
        } else if (isHovered()) {
            fill = appColors().hover;
        }
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 10, 10);
    }

private:
    void followPlaying() { m_avatar->setPlaying(m_selected || isHovered()); }

    VirtualHumanPtr m_human;
    bool m_expanded;
    bool m_selected;
    std::function<void()> m_onTap;
    std::function<void(bool)> m_onHover;
    CreationHumanAnimation* m_avatar;
};

// The framed box of the three columns.
class CreationColumnsFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        using M = CreationPanelMetrics;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors().border, 1));
        painter.setBrush(appColors().surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), M::kFrameRadius, M::kFrameRadius);
    }
};

// A one-pixel rule between two columns.
QWidget* columnRule(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setFixedWidth(1);
    rule->setAutoFillBackground(true);
    // The palette stores a finished colour and not a role of the theme, so it has to be written
    // again whenever the theme changes.
    topics::followTheme(rule, [rule] {
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, appColors().divider);
        rule->setPalette(palette);
    });
    return rule;
}

} // namespace

// One instance for the whole process, made on first use. It is handed out by reference and can be
// changed: the waits are read when a timer is started, so a new value counts for timers started
// later and not for those already running.
PlannedRunTimings& plannedRunTimings()
{
    static PlannedRunTimings timings;
    return timings;
}

// Services that were not passed in are fetched or made here, so the rest of the code uses them
// without a check. The virtual humans are the exception: without that service
// followVirtualHumans() returns at once, the list stays empty and the stack keeps showing the
// spinner.
VirtualHumanCreationPanel::VirtualHumanCreationPanel(VirtualHumanCreationPanelInputs inputs,
                                                     VirtualHumanCreationPanelServices services, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_services(std::move(services))
{
    using M = CreationPanelMetrics;
    if (!m_services.notifier) {
        topics::ensureTopicNotifierRegistered();
        m_services.notifier = topics::topicNotifier();
    }
    m_storage = m_services.storage ? m_services.storage : imageSettingsStorage();
    if (!m_services.templates)
        m_services.templates = std::make_shared<templates::AIArticleTemplateBloc>();
    if (!m_services.points)
        m_services.points = std::make_shared<UserBloc>();

    // The spinner becomes page 0 and the content page 1. rebuildNow() switches by these numbers,
    // so the order of the two addWidget calls matters.
    m_stack = new QStackedLayout(this);
    m_progress = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(m_progress);
    progressLayout->addWidget(new Spinner(32, 3, std::nullopt, m_progress), 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    m_stack->addWidget(scroll);
    // The content starts fully transparent and is faded in by the start code. The widget owns the
    // effect, which is disabled but not deleted after the fade, so opacity() can still ask it.
    m_fade = new QGraphicsOpacityEffect(scroll);
    m_fade->setOpacity(0.0);
    scroll->setGraphicsEffect(m_fade);

    auto* page = new QVBoxLayout(m_content);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(16);
    AppTextOptions titleLook;
    titleLook.fontSize = M::kTitleSize;
    titleLook.fontWeight = 700;
    titleLook.textAlign = Qt::AlignCenter;
    m_title = new AppText(QStringLiteral("创作的起点"), titleLook, m_content);
    page->addWidget(m_title);

    CreationInputPanelCallbacks callbacks;
    // Turns null when the panel is destroyed. The callbacks handed to child widgets test it first,
    // so one that comes late does nothing instead of reaching a deleted panel.
    QPointer<VirtualHumanCreationPanel> self(this);
    // Trimmed here because submitVirtualHumanCreation() turns away only a text that is really
    // empty: a topic of three spaces becomes empty and is dropped.
    callbacks.onSubmit = [self] {
        if (self)
            self->submitVirtualHumanCreation(self->m_input->topicText().trimmed());
    };
    callbacks.onWebSearchToggled = [self](const QString&, bool on) {
        if (self)
            self->onWebSearchToggled(on);
    };
    callbacks.onImageSettingsChanged = [self](bool on, const Json& map) {
        if (self)
            self->onImageSettingsChanged(on, map);
    };
    callbacks.onMemoryToggled = [self](const QString&, bool on) {
        if (self)
            self->onMemoryToggled(on);
    };
    callbacks.onMemorySelectionChanged = [self](const GroupedSelection& selection) {
        if (self)
            self->onMemorySelectionChanged(selection);
    };
    // Starts with empty inputs. The real ones follow with the first rebuildNow(), which the start
    // code requests; the preview below is filled in the same way.
    m_input = new CreationInputPanel({}, std::move(callbacks), m_services.notifier, m_content);
    page->addWidget(m_input);

    auto* frame = new CreationColumnsFrame(m_content);
    frame->setMinimumHeight(M::kFrameMinHeight);
    auto* columns = new QHBoxLayout(frame);
    // One pixel on each side keeps the columns off the border that the frame paints along its
    // edge.
    columns->setContentsMargins(1, 1, 1, 1);
    columns->setSpacing(0);

    m_humanColumn = new QWidget(frame);
    m_humanColumn->setFixedWidth(kExpandedListWidth);
    auto* humanColumn = new QVBoxLayout(m_humanColumn);
    humanColumn->setContentsMargins(4, 12, 4, 12);
    humanColumn->setSpacing(6);
    m_humanHeader = new QWidget(m_humanColumn);
    auto* header = new QHBoxLayout(m_humanHeader);
    header->setContentsMargins(10, 0, 4, 0);
    AppTextOptions headingLook;
    headingLook.fontWeight = 700;
    headingLook.fontSize = 15;
    m_humanHeading = new AppText(QStringLiteral("选择虚拟人"), headingLook, m_humanHeader);
    header->addWidget(m_humanHeading, 1);
    m_toggle = new AppIconButton(28, QStringLiteral("assets/icons/kit/chevron_left.svg"), [self] {
        if (self)
            self->toggleVirtualHumanList();
    }, {}, m_humanHeader);
    header->addWidget(m_toggle, 0, Qt::AlignRight);
    humanColumn->addWidget(m_humanHeader);
    auto* humanScroll = new QScrollArea(m_humanColumn);
    humanScroll->setWidgetResizable(true);
    humanScroll->setFrameShape(QFrame::NoFrame);
    humanScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    humanScroll->viewport()->setAutoFillBackground(false);
    auto* humanBody = new QWidget;
    m_humanList = new QVBoxLayout(humanBody);
    m_humanList->setContentsMargins(0, 0, 0, 0);
    m_humanList->setSpacing(4);
    // The stretch has to stay the last item: rebuildVirtualHumanColumn() inserts each entry before
    // it, which keeps their order and holds a short list at the top.
    m_humanList->addStretch(1);
    humanScroll->setWidget(humanBody);
    // setWidget fills the body with the window colour; the columns sit on the frame's surface.
    humanBody->setAutoFillBackground(false);
    humanColumn->addWidget(humanScroll, 1);
    columns->addWidget(m_humanColumn);
    columns->addWidget(columnRule(frame));

    m_middle = new QScrollArea(frame);
    m_middle->setWidgetResizable(true);
    m_middle->setFrameShape(QFrame::NoFrame);
    m_middle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_middle->viewport()->setAutoFillBackground(false);
    m_middle->setMinimumWidth(120);
    auto* middleBody = new QWidget;
    m_middleColumn = new QVBoxLayout(middleBody);
    m_middleColumn->setContentsMargins(16, 16, 16, 16);
    m_middleColumn->setSpacing(16);
    m_form = new CreationConfigForm(m_fields, m_options, m_categories,
                                    [self](const Json& map) {
                                        if (self)
                                            self->onOptionsChanged(map);
                                    },
                                    [self](const Json& map) {
                                        if (self)
                                            self->onCategoriesChanged(map);
                                    },
                                    std::nullopt, middleBody);
    // The form was built from these values a moment ago, so they are noted as shown.
    // rebuildMiddleColumn() then calls setValues() only once something differs.
    m_formOptions = m_options;
    m_formCategories = m_categories;
    // The form keeps place 0 and the stretch the end. rebuildMiddleColumn() inserts the domain
    // picker and the template part between them by index, so a widget added here would shift those
    // places.
    m_middleColumn->addWidget(m_form);
    m_middleColumn->addStretch(1);
    m_middle->setWidget(middleBody);
    middleBody->setAutoFillBackground(false);
    // Resizes of this column reach eventFilter(), which decides about the automatic collapse of
    // the list and moves the button that floats over the column.
    m_middle->installEventFilter(this);
    columns->addWidget(m_middle, 1);
    connect(m_middle->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { handleCreationPanelScroll(); });
    // The range counts as well as the value: content that grows or shrinks moves the end of the
    // column without moving the bar, and the button depends on the distance to that end.
    connect(m_middle->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { handleCreationPanelScroll(); });
    AppIconButtonOptions backLook;
    backLook.iconSize = M::kBackToTopSize;
    backLook.iconColor = appColors().primary;
    // A child of the scroll area and not of its body, so it floats over the content and does not
    // scroll away. No layout looks after it; placeBackToTop() sets its position.
    m_backToTop = new AppIconButton(M::kBackToTopSize, QStringLiteral("assets/icons/creation/back_to_top.svg"),
                                    [self] {
                                        if (self)
                                            self->scrollMiddleColumnToTop();
                                    },
                                    backLook, m_middle);
    m_backToTop->setCursor(Qt::PointingHandCursor);
    m_backToTop->hide();

    columns->addWidget(columnRule(frame));
    CreationPreviewInputs previewInputs;
    m_preview = new CreationPreview(previewInputs, frame);
    m_preview->setFixedWidth(kPreviewWidth);
    columns->addWidget(m_preview);
    page->addWidget(frame, 1);

    m_input->topicField()->installEventFilter(this);
    topics::followTheme(this, [this] { paintTitle(); });

    startVirtualHumanCreationPanel();
}

VirtualHumanCreationPanel::~VirtualHumanCreationPanel() = default;

QString VirtualHumanCreationPanel::logPrefix() const
{
    return m_selected ? plannedPrefixOf(m_selected->id) : kUninitialisedPrefix;
}

// A planned task writes nothing, so an unattended run leaves the choices the user stored on the
// page as they were. On the page a failed write is logged and otherwise ignored: the state in
// memory stays valid, but the choice will be missing next time.
void VirtualHumanCreationPanel::storeSetting(const QString& key, const QString& value)
{
    if (m_inputs.isPlannedTask)
        return;
    if (const Status written = m_storage->set(key, value); !written.ok())
        logError(QStringLiteral("保存设置失败: ") + key, written.error().message);
}

void VirtualHumanCreationPanel::removeSetting(const QString& key)
{
    if (m_inputs.isPlannedTask)
        return;
    if (const Status removed = m_storage->remove(key); !removed.ok())
        logError(QStringLiteral("删除设置失败: ") + key, removed.error().message);
}

// Folds a failed read and an empty text into nullopt. applyCreationTemplate() relies on this,
// since it stores an empty string when a template is taken off. Reading, unlike writing, is open
// to planned tasks too.
std::optional<QString> VirtualHumanCreationPanel::storedText(const QString& key) const
{
    const Result<QString> stored = m_storage->get(key);
    if (!stored.ok() || stored.value().isEmpty())
        return std::nullopt;
    return stored.value();
}

// ---- start ---------------------------------------------------------------------------------

void VirtualHumanCreationPanel::startVirtualHumanCreationPanel()
{
    QPointer<VirtualHumanCreationPanel> self(this);
    // Each edit can turn the topic from empty to filled or back, and rebuildNow() passes that on
    // to the input panel.
    connect(m_input->topicField(), &QPlainTextEdit::textChanged, this, [this] { redraw(); });
    // Left to the event loop, so the fade does not begin before the constructor has finished and
    // the panel can be shown.
    QTimer::singleShot(0, this, [this] {
        auto* fadeIn = new QPropertyAnimation(m_fade, "opacity", this);
        fadeIn->setDuration(kFadeInMs);
        fadeIn->setEndValue(1.0);
        // The effect renders the whole tree off screen; once faded in it is no longer needed.
        connect(fadeIn, &QPropertyAnimation::finished, this, [this] { m_fade->setEnabled(false); });
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    });
    restoreVirtualHumanListCollapsed();
    m_services.notifier->attachTopicInput(m_input->topicField());
    // The two modes take their state from different places. A planned task uses only the presets
    // in its inputs and loads neither the stored toggles nor the option configuration. The page
    // restores what the user last stored and then asks the server for the fields. A planned task
    // without a topic fails right here.
    if (m_inputs.isPlannedTask) {
        applyPlannedCreationPresets();
        if (m_inputs.initialTopic.isEmpty())
            failPlannedRun(kPlannedNoTopic);
    } else {
        // Not awaited. A QCoro task runs at once up to its first suspension, so the topic, the
        // search flag and the stored selections are in place before the next line, while the
        // request for the configuration goes on by itself.
        startCreationPanelPageMode();
        restoreCreationToggles();
    }
    followVirtualHumans();
    redraw();
}

void VirtualHumanCreationPanel::restoreVirtualHumanListCollapsed()
{
    // The setting says collapsed and the member says expanded, hence the inequality: "true" gives
    // false. Without a stored value the member keeps its default.
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kVirtualHumanListCollapsedKey)))
        m_listExpanded = *stored != QLatin1String("true");
}

void VirtualHumanCreationPanel::applyPlannedCreationPresets()
{
    if (!m_inputs.initialTopic.isEmpty())
        m_input->topicField()->setPlainText(m_inputs.initialTopic);
    if (m_inputs.creationConfigs) {
        // Presets that are not an object are replaced by an empty one, because the options are
        // later searched and merged by key.
        m_options = m_inputs.creationConfigs->is_object() ? *m_inputs.creationConfigs : Json::object();
        logDebug(kUninitialisedPrefix + QStringLiteral("应用预设配置"));
    }
    if (m_inputs.webSearchEnabled) {
        // The mode follows the search flag: with search on the request says "pro", with search off
        // "normal".
        m_webSearch = m_proMode = *m_inputs.webSearchEnabled;
        logDebug(kUninitialisedPrefix + QStringLiteral("网络搜索状态: ") + flagText(m_webSearch));
    }
    if (m_inputs.imageGenerationEnabled) {
        m_imageEnabled = *m_inputs.imageGenerationEnabled;
        logDebug(kUninitialisedPrefix + QStringLiteral("图片生成状态: ") + flagText(m_imageEnabled));
    }
    if (m_inputs.imageGenerationSettings) {
        m_imageSettings = *m_inputs.imageGenerationSettings;
        logDebug(kUninitialisedPrefix + QStringLiteral("应用图片生成设置"));
    }
    logDebug(kUninitialisedPrefix + QStringLiteral("初始化预设值完成"));
}

QCoro::Task<> VirtualHumanCreationPanel::startCreationPanelPageMode()
{
    if (!m_inputs.initialTopic.isEmpty())
        m_input->topicField()->setPlainText(m_inputs.initialTopic);
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kWebSearchEnabledKey))) {
        m_proMode = m_webSearch = *stored == QLatin1String("true");
        redraw();
    }
    QCoro::Task<> loading = loadCreationConfig();
    co_await std::move(loading);
}

// Each toggle is restored on its own: where storedText() gives nothing, the member keeps the value
// it had. Image settings that cannot be parsed, or that are not an object, are logged and left
// out, so rebuildNow() and the submit can read them by key.
void VirtualHumanCreationPanel::restoreCreationToggles()
{
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kWebSearchEnabledKey)))
        m_webSearch = *stored == QLatin1String("true");
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kImageGenerationEnabledKey)))
        m_imageEnabled = *stored == QLatin1String("true");
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kImageGenerationSettingsKey))) {
        const std::optional<Json> decoded = parseJson(*stored);
        if (decoded && decoded->is_object())
            m_imageSettings = *decoded;
        else
            logError(QStringLiteral("读取图片生成设置失败: ") + *stored);
    }
    redraw();
}

void VirtualHumanCreationPanel::followVirtualHumans()
{
    if (!m_services.virtualHumans)
        return;
    // Takes the list over once. It acts only while m_humans is empty, so later states of the store
    // redraw the panel but do not choose a virtual human again. m_initScheduled keeps several
    // states that arrive before the timer fires from queueing several initialisations.
    const auto check = [this] {
        if (m_initScheduled || !m_humans.empty() || m_services.virtualHumans->state().virtualHumans.empty())
            return;
        m_initScheduled = true;
        // After the frame that first shows the list: the choice then meets a built screen.
        QTimer::singleShot(0, this, [this] {
            m_initScheduled = false;
            if (m_humans.empty())
                initCreationVirtualHumans(m_services.virtualHumans->state().virtualHumans);
        });
    };
    m_services.virtualHumans->subscribe(this, [check](const virtual_humans::AIVirtualHumanState&) {
        check();
    });
    // Needed beside the subscription above, because rebuildNow() also looks at the store's own
    // list to decide between the spinner and the content.
    connect(m_services.virtualHumans.get(), &StateHolderBase::stateChanged, this, [this] { redraw(); });
    if (m_inputs.isPlannedTask) {
        // Without a persona the run would wait for one for good.
        const auto checkLoaded = [this] {
            const virtual_humans::AIVirtualHumanState& state = m_services.virtualHumans->state();
            // While the store loads there is nothing to report yet, and once the panel has its
            // list a later failed load no longer matters to the run.
            if (state.isLoading || !m_humans.empty())
                return;
            if (state.hasError)
                failPlannedRun(kPlannedVirtualHumansFailed + state.errorMessage.value_or(QStringLiteral("未知错误")));
            else if (state.virtualHumans.empty())
                failPlannedRun(kPlannedNoVirtualHuman);
        };
        connect(m_services.virtualHumans.get(), &virtual_humans::AIVirtualHumanBloc::loadFinished, this, checkLoaded);
        // A load that failed before this panel connected will not announce its end again, so its
        // error is picked up here. The timer lets the constructor finish first.
        if (m_services.virtualHumans->state().hasError)
            QTimer::singleShot(0, this, checkLoaded);
    }
    // The list may have been loaded before the panel was made. No change of state would then come
    // to start the choice, so the present state is checked once by hand.
    check();
}

// ---- configuration -------------------------------------------------------------------------

void VirtualHumanCreationPanel::restoreCreationSelections()
{
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kSelectedOptionsKey))) {
        const std::optional<Json> decoded = parseJson(*stored);
        if (decoded && decoded->is_object())
            m_options = *decoded;
    }
    if (const std::optional<QString> stored = storedText(QString::fromLatin1(kSelectedCategoriesKey))) {
        const std::optional<Json> decoded = parseJson(*stored);
        if (decoded && decoded->is_object())
            m_categories = *decoded;
    }
}

QCoro::Task<> VirtualHumanCreationPanel::loadCreationConfig()
{
    // Comes before the request, so the stored choices are already shown while it runs and remain
    // when there is no signed-in user or the request fails.
    restoreCreationSelections();
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logError(QStringLiteral("获取配置失败: ") + QStringLiteral("没有已登录的用户"));
        co_return;
    }
    QPointer<VirtualHumanCreationPanel> self(this);
    QCoro::Task<Result<ApiResponse>> request =
        client->get(QString::fromLatin1(kCreationConfigPath),
                   {{QStringLiteral("card_id"), QString::fromLatin1(kCreationCardId)}});
    const Result<ApiResponse> response = co_await std::move(request);
    // The panel can be destroyed while the request is on its way. This test has to come before any
    // use of a member after the await.
    if (!self)
        co_return;
    if (!response.ok()) {
        logError(QStringLiteral("获取配置失败: ") + textForm(response.error()));
        co_return;
    }
    // An unreadable answer is a failed one: the restored choices stay, neither pruned nor stored.
    Result<CreationCardConfig> config = creationCardConfigFromJson(response->data);
    if (!config.ok()) {
        logError(QStringLiteral("获取配置失败: ") + textForm(config.error()));
        co_return;
    }
    // The order matters from here on. The fields come first, as the options are pruned against
    // them and then given their defaults. The fee rules have to be in place before the save, which
    // works out the estimate from them. The platform goes to the notifier last, taken from the
    // finished options.
    m_fields = std::move(config.value().fields);
    rememberCreationConfigFields(m_fields);
    m_feeRules = std::move(config.value().feeRules);
    m_options = pruneCreationOptions(m_fields, m_options);
    redraw();
    applyCreationOptionDefaults(m_fields, m_options, m_categories);
    saveCreationOptionSelections();
    applyCreationPlatformOption();
}

// This is where the estimate is renewed, besides the storing. A change of the options or of the
// mode therefore has to come through here, or the points shown by the input panel stay those of
// the earlier choice. In a planned task the two writes do nothing, but the estimate is still
// computed.
void VirtualHumanCreationPanel::saveCreationOptionSelections()
{
    m_estimate = estimateCreationPoints(m_feeRules, m_options, m_proMode);
    storeSetting(QString::fromLatin1(kSelectedOptionsKey), jsonText(m_options));
    storeSetting(QString::fromLatin1(kSelectedCategoriesKey), jsonText(m_categories));
    redraw();
}

// A platform that is missing or not a string is passed on as nullopt and not skipped, so the
// notifier also hears that there is none now.
void VirtualHumanCreationPanel::applyCreationPlatformOption()
{
    const auto it = m_options.find("platform");
    std::optional<QString> platform;
    if (it != m_options.end() && it->is_string())
        platform = toQString(it->get<std::string>());
    m_services.notifier->setTopicPlatform(platform);
}

// ---- reactions -----------------------------------------------------------------------------

void VirtualHumanCreationPanel::onWebSearchToggled(bool enabled)
{
    m_webSearch = m_proMode = enabled;
    redraw();
    storeSetting(QString::fromLatin1(kWebSearchEnabledKey), flagText(enabled));
    storeSetting(QString::fromLatin1(kCreationModeKey), enabled ? QStringLiteral("pro") : QStringLiteral("normal"));
    // No option has changed, but the mode is one of the inputs of the estimate, so the points have
    // to be worked out again.
    saveCreationOptionSelections();
}

void VirtualHumanCreationPanel::onImageSettingsChanged(bool enabled, const Json& settingsMap)
{
    m_imageEnabled = enabled;
    m_imageSettings = settingsMap;
    redraw();
    storeSetting(QString::fromLatin1(kImageGenerationEnabledKey), flagText(enabled));
}

void VirtualHumanCreationPanel::onMemoryToggled(bool memoryOn)
{
    m_memoriesChosen = memoryOn;
    redraw();
}

void VirtualHumanCreationPanel::onMemorySelectionChanged(const GroupedSelection& selection)
{
    // No redraw is needed: rebuildNow() does not show the selection, and it is read only when a
    // request is put together.
    m_memorySelection = selection;
}

void VirtualHumanCreationPanel::onOptionsChanged(const Json& options)
{
    // Anything but an object becomes an empty one, which keeps the later searches by key valid.
    m_options = options.is_object() ? options : Json::object();
    redraw();
    saveCreationOptionSelections();
    // The platform is itself one of the options, so each change of the options may have changed
    // it.
    applyCreationPlatformOption();
}

void VirtualHumanCreationPanel::onCategoriesChanged(const Json& categories)
{
    m_categories = categories.is_object() ? categories : Json::object();
    redraw();
    saveCreationOptionSelections();
}

// ---- choices -------------------------------------------------------------------------------

void VirtualHumanCreationPanel::initCreationVirtualHumans(const virtual_humans::VirtualHumanList& list)
{
    logDebug(kUninitialisedPrefix + QStringLiteral("初始化虚拟人数据: ") + QString::number(list.size()) + QStringLiteral("个"));
    m_humans = list;
    for (const VirtualHumanPtr& human : m_humans)
        m_hover[human->id] = false;
    redraw();
    // An unknown id gives the first entry, so null can come only from an empty list. With the
    // entries a and c, the id "b" gives a.
    const auto withId = [this](const QString& id) -> VirtualHumanPtr {
        const auto it = std::find_if(m_humans.begin(), m_humans.end(), [&](const VirtualHumanPtr& h) { return h->id == id; });
        if (it != m_humans.end())
            return *it;
        return m_humans.empty() ? nullptr : m_humans.front();
    };
    if (!m_inputs.isPlannedTask) {
        logDebug(kUninitialisedPrefix + QStringLiteral("正常模式"));
        // The id in the inputs goes before the one last used, and that goes before the first of
        // the list. Since withId() falls back by itself, an outdated id also ends at the first
        // entry.
        VirtualHumanPtr chosen;
        if (hasText(m_inputs.virtualHumanId))
            chosen = withId(*m_inputs.virtualHumanId);
        else if (const std::optional<QString> stored = storedText(QString::fromLatin1(kLastVirtualHumanKey)))
            chosen = withId(*stored);
        else if (!m_humans.empty())
            chosen = m_humans.front();
        if (chosen)
            selectCreationVirtualHuman(chosen, false);
        return;
    }

    logDebug(kUninitialisedPrefix + QStringLiteral("自动执行模式"));
    QPointer<VirtualHumanCreationPanel> self(this);
    // The branches of the planned mode all end here, also those that found no virtual human:
    // startPlannedAutoSubmit() notices the gap and reports it as the failure of the run. Going
    // through the event loop lets the choice and its calls return before the submit is prepared.
    const auto afterChoice = [self] {
        if (!self)
            return;
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->startPlannedAutoSubmit();
        });
    };
    if (hasText(m_inputs.virtualHumanId)) {
        const VirtualHumanPtr chosen = withId(*m_inputs.virtualHumanId);
        if (!chosen) {
            logDebug(kUninitialisedPrefix + QStringLiteral("错误: 无可用虚拟人"));
            afterChoice();
            return;
        }
        // withId() does not tell whether it fell back to the first entry, so the ids are compared
        // to log which of the two happened.
        const bool matched = chosen->id == *m_inputs.virtualHumanId;
        logDebug(kUninitialisedPrefix + (matched ? QStringLiteral("找到匹配") : QStringLiteral("使用默认"))
                 + QStringLiteral("虚拟人: ") + chosen->name + QLatin1Char('(') + chosen->id + QLatin1Char(')'));
        selectCreationVirtualHuman(chosen, true, afterChoice);
    } else if (m_humans.empty()) {
        logDebug(kUninitialisedPrefix + QStringLiteral("错误: 无可用虚拟人"));
        afterChoice();
    } else {
        logDebug(kUninitialisedPrefix + QStringLiteral("未指定虚拟人，使用第一个: ") + m_humans.front()->name);
        selectCreationVirtualHuman(m_humans.front(), true, afterChoice);
    }
}

// Starts over for the given virtual human: the levels and the template are cleared and then filled
// again, from the stored choices on the page or from the inputs in a planned task. The
// continuation runs once that is done, which in a planned task can be after the wait for a
// template. A null human changes nothing, and the continuation is then not called.
void VirtualHumanCreationPanel::selectCreationVirtualHuman(const VirtualHumanPtr& human, bool planned,
                                                           std::function<void()> then)
{
    if (!human)
        return;
    logDebug(plannedPrefixOf(human->id) + QStringLiteral("选择虚拟人: ") + human->name);
    // Has to come before the change: a restore still waiting for templates belongs to the virtual
    // human chosen before and would put that one's template on the new one.
    abandonTemplateRestore();
    m_selected = human;
    m_domain.reset();
    m_subDomain.reset();
    m_track.reset();
    m_template.reset();
    m_backToTopShown = false;
    redraw();
    // The notifier hears of the virtual human before the levels below it, which the restore or the
    // planned path reports after this.
    m_services.notifier->setTopicVirtualHuman(human->id, human->name);

    QPointer<VirtualHumanCreationPanel> self(this);
    // The position of the scroll bar is looked at one turn later, so that work already queued,
    // such as the rebuild requested above, is not forgotten. The continuation does not wait for
    // that.
    auto finish = [self, then = std::move(then)] {
        if (!self)
            return;
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->handleCreationPanelScroll();
        });
        if (then)
            then();
    };
    if (planned) {
        // The prefix of this line has no closing bracket in the product's own logs.
        logDebug(QStringLiteral("【计划任务创作:") + human->id + QStringLiteral(" 通过计划创作方式初始化"));
        applyPlannedDomainPath(human, std::move(finish));
        return;
    }
    logDebug(QStringLiteral("【计划任务创作:") + human->id + QStringLiteral(" 通过页面选择初始化"));
    storeSetting(QString::fromLatin1(kLastVirtualHumanKey), human->id);
    restoreLastCreationChoices(human);
    finish();
}

void VirtualHumanCreationPanel::restoreLastCreationChoices(const VirtualHumanPtr& human)
{
    if (!human || m_inputs.isPlannedTask)
        return;
    // The levels go from top to bottom, because each apply call clears those below it. A level
    // without a stored id stays unset and so do the ones under it. A stored id that no longer
    // exists gives the first entry: with the domains a and b, a stored "x" restores a, and the sub
    // domain is then looked up in a.
    if (const std::optional<QString> domainId = storedText(lastDomainPrefKey(human->id)))
        if (const std::optional<CreationDomain> domain = restoredLevel(human->domains, *domainId))
            applyCreationDomain(domain);
    if (m_domain)
        if (const std::optional<QString> subId = storedText(lastSubDomainPrefKey(human->id)))
            if (const std::optional<CreationSubDomain> sub = restoredLevel(m_domain->subDomains, *subId))
                applyCreationSubDomain(sub);
    if (m_subDomain)
        if (const std::optional<QString> trackId = storedText(lastTrackPrefKey(human->id)))
            if (const std::optional<CreationTrack> track = restoredLevel(m_subDomain->tracks, *trackId))
                applyCreationTrack(track);
    if (!m_domain)
        return;
    const std::optional<QString> templateId = storedText(lastTemplatePrefKey(human->id));
    if (!templateId || !m_services.templates)
        return;
    // Waits for the lists the template picker loads for the restored path, however long.
    m_templateRestore = m_services.templates->subscribe(this, [this, id = *templateId](const templates::AIArticleTemplateState& state) {
        // Two empty lists count as not ready, like a running load, so a state from before the load
        // does not end the wait without a template.
        if (state.isLoadingSystem || state.isLoadingUser || (state.systemTemplates.empty() && state.userTemplates.empty()))
            return;
        const templates::ArticleTemplateList all = allTemplatesOf(state);
        const templates::ArticleTemplatePtr found = templateWithId(all, id);
        // When the stored template is gone, the first one stands in, a system template if there is
        // one. The member is set directly and not through applyCreationTemplate(), so the stored
        // id stays as it was.
        m_template = found ? found : all.front();
        // The restore happens once. Without the disconnect, later states of the store would bring
        // the old template back over whatever was chosen since.
        abandonTemplateRestore();
        redraw();
    });
}

// May be called at any time: with no restore pending, the connection is empty and disconnecting it
// has no effect. It is cleared afterwards so that it does not refer to a finished subscription.
void VirtualHumanCreationPanel::abandonTemplateRestore()
{
    QObject::disconnect(m_templateRestore);
    m_templateRestore = {};
}

// A sub domain and a track belong to one domain, so a new domain clears both, and the template
// with them, in the members as well as in the notifier. The restore uses this method too and
// thereby stores the id it has just read, or that of the entry standing in for it. Nullopt takes
// the domain off and removes the stored choices from this level down.
void VirtualHumanCreationPanel::applyCreationDomain(const std::optional<CreationDomain>& domain)
{
    if (!m_selected)
        return;
    m_domain = domain;
    m_subDomain.reset();
    m_track.reset();
    m_template.reset();
    redraw();
    m_services.notifier->setTopicDomain(levelId(domain), levelName(domain));
    m_services.notifier->setTopicSubDomain(std::nullopt, std::nullopt);
    m_services.notifier->setTopicTrack(std::nullopt, std::nullopt);
    if (domain)
        storeSetting(lastDomainPrefKey(m_selected->id), domain->id);
    else
        forgetLastChoicesFrom(ChoiceLevel::domain);
}

// Works like applyCreationDomain() one level further down: the domain stays, while the track and
// the template are cleared.
void VirtualHumanCreationPanel::applyCreationSubDomain(const std::optional<CreationSubDomain>& subDomain)
{
    if (!m_selected)
        return;
    m_subDomain = subDomain;
    m_track.reset();
    m_template.reset();
    redraw();
    m_services.notifier->setTopicSubDomain(levelId(subDomain), levelName(subDomain));
    m_services.notifier->setTopicTrack(std::nullopt, std::nullopt);
    if (subDomain)
        storeSetting(lastSubDomainPrefKey(m_selected->id), subDomain->id);
    else
        forgetLastChoicesFrom(ChoiceLevel::subDomain);
}

// The lowest level of the path, so only the template depends on it.
void VirtualHumanCreationPanel::applyCreationTrack(const std::optional<CreationTrack>& track)
{
    if (!m_selected)
        return;
    m_track = track;
    m_template.reset();
    redraw();
    m_services.notifier->setTopicTrack(levelId(track), levelName(track));
    if (track)
        storeSetting(lastTrackPrefKey(m_selected->id), track->id);
    else
        forgetLastChoicesFrom(ChoiceLevel::track);
}

// Needs a selected virtual human, whose id is part of the keys; the callers test for it. The
// number of the level is the index of the first key to remove, so the list has to keep the order
// of ChoiceLevel. Starting at index 1 removes sub domain, track and template and leaves the
// domain.
void VirtualHumanCreationPanel::forgetLastChoicesFrom(ChoiceLevel level)
{
    const QString id = m_selected->id;
    const QString keys[] = {lastDomainPrefKey(id), lastSubDomainPrefKey(id), lastTrackPrefKey(id), lastTemplatePrefKey(id)};
    for (int i = int(level); i < int(std::size(keys)); ++i)
        removeSetting(keys[i]);
}

void VirtualHumanCreationPanel::applyCreationTemplate(const templates::ArticleTemplatePtr& chosen)
{
    if (!m_selected || !chosen)
        return;
    // Choosing the template that is already set takes it off again. The empty string stored for
    // this is read back by storedText() as no choice.
    if (m_template && m_template->id == chosen->id) {
        m_template.reset();
        redraw();
        storeSetting(lastTemplatePrefKey(m_selected->id), QString());
        return;
    }
    m_services.templates->add(templates::template_event::SelectTemplate {chosen});
    m_template = chosen;
    redraw();
    storeSetting(lastTemplatePrefKey(m_selected->id), chosen->id);
}

// ---- planned run ---------------------------------------------------------------------------

void VirtualHumanCreationPanel::applyPlannedDomainPath(const VirtualHumanPtr& human, std::function<void()> then)
{
    // Differs from the restore on the page: an unknown id is not replaced by the first entry, the
    // path simply ends one level higher. A domain a with an unknown sub domain leaves just a, and
    // the track is not looked at. Without a valid domain no template is loaded either. The
    // continuation is called on each way out, since the planned run would stop here otherwise.
    const QString p = plannedPrefixOf(human->id);
    logDebug(p + QStringLiteral("应用领域设置开始"));
    if (!hasText(m_inputs.domainId)) {
        logDebug(p + QStringLiteral("未提供领域ID"));
        then();
        return;
    }
    const CreationDomain* domain = levelWithId(human->domains, *m_inputs.domainId);
    if (!domain) {
        logDebug(p + QStringLiteral("未找到领域ID: ") + *m_inputs.domainId);
        then();
        return;
    }
    logDebug(p + QStringLiteral("设置领域: ") + domain->name);
    m_domain = *domain;
    redraw();
    m_services.notifier->setTopicDomain(domain->id, domain->name);
    if (hasText(m_inputs.subDomainId)) {
        if (const CreationSubDomain* sub = levelWithId(domain->subDomains, *m_inputs.subDomainId)) {
            logDebug(p + QStringLiteral("设置子领域: ") + sub->name);
            m_subDomain = *sub;
            redraw();
            m_services.notifier->setTopicSubDomain(sub->id, sub->name);
            if (hasText(m_inputs.trackId)) {
                if (const CreationTrack* track = levelWithId(sub->tracks, *m_inputs.trackId)) {
                    logDebug(p + QStringLiteral("设置赛道: ") + track->name);
                    m_track = *track;
                    redraw();
                    m_services.notifier->setTopicTrack(track->id, track->name);
                } else {
                    logDebug(p + QStringLiteral("未找到赛道ID: ") + *m_inputs.trackId);
                }
            }
        } else {
            logDebug(p + QStringLiteral("未找到子领域ID: ") + *m_inputs.subDomainId);
        }
    }
    auto done = [p, then = std::move(then)] {
        logDebug(p + QStringLiteral("领域设置完成"));
        then();
    };
    if (hasText(m_inputs.templateId)) {
        logDebug(p + QStringLiteral("加载模板: ") + *m_inputs.templateId);
        loadPlannedTemplate(*m_inputs.templateId, std::move(done));
        return;
    }
    logDebug(p + QStringLiteral("未提供模板ID"));
    done();
}

void VirtualHumanCreationPanel::loadPlannedTemplate(const QString& templateId, std::function<void()> then)
{
    const QString p = logPrefix();
    logDebug(p + QStringLiteral("加载模板开始"));
    logDebug(p + QStringLiteral("模板ID: ") + templateId);

    // The time-out and the store's states race; whichever ends the wait first stops the other.
    struct Wait {
        bool ended = false;
        QMetaObject::Connection states;
        QPointer<QTimer> timer;
        std::function<void()> then;
    };
    // Shared by the two lambdas below and by the end of the wait, so it outlives this method for
    // as long as one of them is still connected.
    auto wait = std::make_shared<Wait>();
    wait->then = [p, then = std::move(then)] {
        logDebug(p + QStringLiteral("模板加载完成"));
        then();
    };
    // Marks the wait as over before anything else, then stops both sources and only then runs the
    // continuation. The continuation leads on to the submit, so neither a late state nor the timer
    // may start it a second time.
    const auto end = [wait] {
        wait->ended = true;
        QObject::disconnect(wait->states);
        if (wait->timer) {
            wait->timer->stop();
            wait->timer->deleteLater();
        }
        std::function<void()> next = std::move(wait->then);
        if (next)
            next();
    };
    // Started before the loads are requested, so a store that never finishes cannot hold up the
    // run. After the time-out the run goes on without a template and is not reported as failed.
    wait->timer = new QTimer(this);
    wait->timer->setSingleShot(true);
    connect(wait->timer, &QTimer::timeout, this, [wait, end, p] {
        if (wait->ended)
            return;
        logDebug(p + QStringLiteral("模板加载超时，跳过等待"));
        end();
    });
    wait->timer->start(plannedRunTimings().templateWaitMs);

    const std::optional<QString> domainId = m_inputs.domainId;
    // An empty id counts as not given and is passed to the loads as nullopt.
    const std::optional<QString> subId = hasText(m_inputs.subDomainId) ? m_inputs.subDomainId : std::nullopt;
    const std::optional<QString> trackId = hasText(m_inputs.trackId) ? m_inputs.trackId : std::nullopt;
    // Subscribed before the two loads are added, so their states cannot slip by unseen.
    wait->states = m_services.templates->subscribe(this, [this, wait, end, p, templateId](const templates::AIArticleTemplateState& state) {
        if (wait->ended)
            return;
        const auto phase = [](bool loading) { return loading ? QStringLiteral("加载中") : QStringLiteral("完成"); };
        logDebug(p + QStringLiteral("模板状态: 系统=") + phase(state.isLoadingSystem) + QStringLiteral(", 用户=")
                 + phase(state.isLoadingUser));
        if (state.isLoadingSystem || state.isLoadingUser)
            return;
        const templates::ArticleTemplateList all = allTemplatesOf(state);
        if (!all.empty()) {
            logDebug(p + QStringLiteral("获取到") + QString::number(all.size()) + QStringLiteral("个模板"));
            // An unknown id gives the first template of the joined list, system ones before user
            // ones. When both lists are empty, no template is set, and the wait still ends so that
            // the run can go on.
            const templates::ArticleTemplatePtr found = templateWithId(all, templateId);
            const templates::ArticleTemplatePtr chosen = found ? found : all.front();
            logDebug(p + QStringLiteral("设置模板: ") + chosen->name
                     + (found ? QString() : QStringLiteral("(未找到指定模板，使用第一个)")));
            m_template = chosen;
            redraw();
        } else {
            logDebug(p + QStringLiteral("未找到任何模板"));
        }
        end();
    });
    m_services.templates->add(templates::template_event::LoadUserTemplates {domainId, subId, trackId, std::nullopt, true});
    m_services.templates->add(templates::template_event::LoadSystemTemplates {domainId, subId, trackId});
}

void VirtualHumanCreationPanel::startPlannedAutoSubmit()
{
    const QString p = logPrefix();
    logDebug(p + QStringLiteral(" 准备自动执行"));
    // The topic is taken from the inputs and not from the field, and it is kept by value for the
    // delayed submit: what is typed into the field in the meantime is not sent.
    const QString topic = m_inputs.initialTopic;
    // Tested here because the choice leads to this method also when it found no virtual human. If
    // both are missing, the topic is the reason that is reported.
    if (topic.isEmpty() || !m_selected) {
        logDebug(p + QStringLiteral(" 自动执行条件不满足: 文本=") + flagText(!topic.isEmpty()) + QStringLiteral(", 虚拟人=")
                 + flagText(bool(m_selected)));
        failPlannedRun(topic.isEmpty() ? kPlannedNoTopic : kPlannedNoVirtualHuman);
        return;
    }
    logDebug(p + QStringLiteral(" 延迟2秒后提交"));
    QPointer<VirtualHumanCreationPanel> self(this);
    // Taken now, by value: a panel gone during the delay can no longer be asked for it, and the
    // run would otherwise wait for the watchdog without a reason. The callback reaches the run
    // only while it is still the running one (a user's stop has ended it already).
    const std::function<void(const QString&)> failed = m_inputs.isPlannedTask ? m_inputs.plannedRunFailed : nullptr;
    // Not bound to the panel: a page closed during the delay still says why nothing was sent.
    QTimer::singleShot(plannedRunTimings().submitDelayMs, qApp, [self, p, topic, failed] {
        logDebug(p + QStringLiteral(" 准备提交: ") + shortenedTopic(topic));
        if (!self) {
            logDebug(p + QStringLiteral(" 组件已卸载，取消提交"));
            if (failed) {
                logWarn(p + QStringLiteral(" 自动执行失败: ") + kPlannedPanelGone);
                failed(kPlannedPanelGone);
            }
            return;
        }
        self->submitVirtualHumanCreation(topic);
    });
}

// Only the first reason counts. An empty topic, for example, is noticed at the start of the panel
// and again before the submit; the flag drops the second report. On the page the method does
// nothing.
void VirtualHumanCreationPanel::failPlannedRun(const QString& reason)
{
    if (!m_inputs.isPlannedTask || m_plannedRunEnded)
        return;
    m_plannedRunEnded = true;
    logWarn(logPrefix() + QStringLiteral(" 自动执行失败: ") + reason);
    // Reported after the current event: the run's end takes this panel's page away.
    QPointer<VirtualHumanCreationPanel> self(this);
    QTimer::singleShot(0, this, [self, reason] {
        if (self && self->m_inputs.plannedRunFailed)
            self->m_inputs.plannedRunFailed(reason);
    });
}

// ---- submit --------------------------------------------------------------------------------

void VirtualHumanCreationPanel::submitVirtualHumanCreation(const QString& text)
{
    if (text.isEmpty())
        return;
    const QString p = logPrefix();
    logDebug(p + QStringLiteral(" 提交创作开始: ") + QString::number(text.size()) + QStringLiteral("字"));
    // Works on a copy, so m_options does not take up the image settings. Where both have a key,
    // the image settings win: options {a: 1, b: 2} with settings {b: 3} are sent as {a: 1, b: 3}.
    Json options = m_options.is_object() ? m_options : Json::object();
    if (m_imageSettings && m_imageSettings->is_object()) {
        for (auto it = m_imageSettings->begin(); it != m_imageSettings->end(); ++it)
            options[it.key()] = it.value();
        logDebug(p + QStringLiteral(" 已合并图片设置"));
    }
    std::optional<QString> path;
    // Missing lower levels keep their place empty, so the position of a name tells its level: the
    // domain A alone gives "A--", and A with the sub domain B gives "A-B-". Without a domain there
    // is no path at all.
    if (m_domain) {
        path = m_domain->name + QLatin1Char('-') + (m_subDomain ? m_subDomain->name : QString()) + QLatin1Char('-')
               + (m_track ? m_track->name : QString());
        logDebug(p + QStringLiteral(" 领域路径: ") + *path);
    }
    const QString mode = m_proMode ? QStringLiteral("pro") : QStringLiteral("normal");
    logDebug(p + (m_inputs.isPlannedTask ? QStringLiteral(" 自动执行提交(") : QStringLiteral(" 正常提交(")) + mode
             + QStringLiteral("): 模板=") + (m_template ? m_template->id : QStringLiteral("无")) + QStringLiteral(", 图片=")
             + flagText(m_imageEnabled));

    CreationRequest request;
    request.creationMode = mode;
    request.enableImageGeneration = m_imageEnabled;
    request.options = std::move(options);
    request.roleId = levelId(m_selected);
    // The input panel reports an empty selection whenever the virtual human changes: that is no
    // selection either.
    if (m_memorySelection && !m_memorySelection->selectedIds.empty())
        request.memories = m_memorySelection->selectedTexts.join(QLatin1Char('\n'));
    request.domainAndSubDomainAndTrack = path;
    // Levels that were not chosen, and a missing template, go into the request as nullopt.
    request.templateId = levelId(m_template);
    request.domainId = levelId(m_domain);
    request.subDomainId = levelId(m_subDomain);
    request.trackId = levelId(m_track);
    if (m_inputs.submitCreation)
        m_inputs.submitCreation(text, request);
    logDebug(p + QStringLiteral(" 提交完成"));
}

// ---- column, scrolling ---------------------------------------------------------------------

void VirtualHumanCreationPanel::toggleVirtualHumanList()
{
    // Only a choice made by hand is stored. handleMiddleColumnWidth() changes the same flag when
    // the space gets tight, but it leaves the setting alone.
    m_listExpanded = !m_listExpanded;
    m_autoCollapsed = false;
    redraw();
    storeSetting(QString::fromLatin1(kVirtualHumanListCollapsedKey), flagText(!m_listExpanded));
}

// Collapsing and expanding have separate limits, because collapsing the list itself widens this
// column; with a single limit that gain could expand the list again at once. The list is expanded
// here only after it was collapsed here, so a list the user collapsed by hand stays so.
void VirtualHumanCreationPanel::handleMiddleColumnWidth(int width)
{
    const bool collapse = width < kAutoCollapseBelow && !m_autoCollapsed;
    const bool expand = width >= kAutoExpandFrom && m_autoCollapsed;
    if (!collapse && !expand)
        return;
    // Deferred because the call comes from a resize event of the very column whose size this
    // changes. Several resizes can queue the same change before the first one runs; the test
    // inside drops the repeats.
    QTimer::singleShot(0, this, [this, collapse] {
        if (collapse == m_autoCollapsed)
            return;
        m_listExpanded = !collapse;
        m_autoCollapsed = collapse;
        redraw();
    });
}

void VirtualHumanCreationPanel::handleCreationPanelScroll()
{
    const QScrollBar* bar = m_middle->verticalScrollBar();
    // Without this test the button would show on a column with nothing to scroll: value and
    // maximum are both 0 then, and the comparison below would hold. For a longer column only the
    // end counts: with a maximum of 1000 and a distance of, say, 100 the button appears from 900
    // on.
    const bool longer = bar->maximum() > 0;
    const bool shown = longer && bar->value() >= bar->maximum() - kBackToTopDistance;
    if (shown == m_backToTopShown)
        return;
    m_backToTopShown = shown;
    placeBackToTop();
}

void VirtualHumanCreationPanel::scrollMiddleColumnToTop()
{
    auto* animation = new QPropertyAnimation(m_middle->verticalScrollBar(), "value", this);
    animation->setDuration(CreationPanelMetrics::kBackToTopMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // No start value is set, so the movement begins wherever the bar stands at that moment.
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The button is in no layout, so its place is worked out from the size of the column, again after
// each resize and each rebuild. In a column of 600 by 500 a button of 32 by 32 goes to x = 600 -
// 24 - 32 = 544 and y = 500 - 16 - 32 = 452.
void VirtualHumanCreationPanel::placeBackToTop()
{
    using M = CreationPanelMetrics;
    m_backToTop->setVisible(m_backToTopShown);
    if (!m_backToTopShown)
        return;
    m_backToTop->move(m_middle->width() - M::kBackToTopRight - m_backToTop->width(),
                      m_middle->height() - M::kBackToTopBottom - m_backToTop->height());
    m_backToTop->raise();
}

void VirtualHumanCreationPanel::setHovered(const QString& virtualHumanId, bool hovered)
{
    m_hover[virtualHumanId] = hovered;
}

bool VirtualHumanCreationPanel::isHovered(const QString& virtualHumanId) const
{
    // Looked up with find, so that asking does not add an entry; an unknown id counts as not
    // hovered.
    const auto it = m_hover.find(virtualHumanId);
    return it != m_hover.end() && it->second;
}

QList<QWidget*> VirtualHumanCreationPanel::virtualHumanEntries() const
{
    return m_humanEntries;
}

double VirtualHumanCreationPanel::opacity() const
{
    // After the fade the effect is disabled and no longer touches the drawing, so the content is
    // fully opaque whatever value the effect still holds.
    return m_fade->isEnabled() ? m_fade->opacity() : 1.0;
}

// Serves two watched objects, told apart by their pointers: the middle column for its resizes and
// the topic field for its focus. It only looks on; the answer of the base class lets the events go
// on to their target.
bool VirtualHumanCreationPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_middle && event->type() == QEvent::Resize) {
        handleMiddleColumnWidth(m_middle->width());
        placeBackToTop();
    } else if (watched == m_input->topicField() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_inputHasFocus = event->type() == QEvent::FocusIn;
        paintTitle();
    }
    return QWidget::eventFilter(watched, event);
}

void VirtualHumanCreationPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The toggle of the list depends on the width of the whole panel, which
    // rebuildVirtualHumanColumn() reads anew.
    redraw();
}

// ---- redraw --------------------------------------------------------------------------------

void VirtualHumanCreationPanel::redraw()
{
    // However many changes come in one turn of the event loop, they cost one rebuild: the first
    // call starts the timer and the others return here. The rebuild reads the members only when
    // the timer fires, so a caller may ask for it before it has finished changing them. Code that
    // needs the widgets up to date at once cannot rely on this call.
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, [this] { rebuildNow(); });
}

// The colour depends on both the focus of the topic field and the theme, so a change of either one
// calls this.
void VirtualHumanCreationPanel::paintTitle()
{
    m_title->setColor(m_inputHasFocus ? appColors().primary : (isDarkTheme() ? QColor(Qt::white) : QColor(Qt::black)));
}

void VirtualHumanCreationPanel::rebuildNow()
{
    // Cleared first, so a change made during the rebuild asks for another one and is not lost.
    m_redrawPending = false;
    // Either list is enough for the content. The store's list fills a little before the panel
    // takes it over, and the panel's own list keeps the content visible if the store becomes empty
    // later.
    const bool hasHumans = m_services.virtualHumans && !m_services.virtualHumans->state().virtualHumans.empty();
    m_stack->setCurrentIndex(hasHumans || !m_humans.empty() ? 1 : 0);

    CreationInputPanelInputs input;
    input.virtualHuman = m_selected;
    input.estimatedPoints = m_estimate;
    input.hasTopicText = !m_input->topicText().isEmpty();
    input.webSearchEnabled = m_webSearch;
    input.imageGenerationEnabled = m_imageEnabled;
    if (m_imageSettings) {
        input.image = readImageGenerationSettingsMap(*m_imageSettings);
        // The engine is read separately from the rest of the settings. A missing key or a value
        // that is not a string goes to the parser as an empty text, since reading another type as
        // a string would throw.
        const auto engine = m_imageSettings->find("image_generation_engine");
        input.image.engine = parseImageEngine(engine != m_imageSettings->end() && engine->is_string()
                                                  ? toQString(engine->get<std::string>())
                                                  : QString());
    }
    m_input->setInputs(std::move(input));

    rebuildVirtualHumanColumn();
    rebuildMiddleColumn();

    CreationPreviewInputs preview;
    preview.virtualHuman = m_selected;
    preview.domain = m_domain;
    preview.subDomain = m_subDomain;
    preview.track = m_track;
    preview.articleTemplate = m_template;
    preview.configValues = m_options;
    preview.memoryEnabled = m_memoriesChosen;
    preview.webSearchEnabled = m_webSearch;
    preview.imageGenerationEnabled = m_imageEnabled;
    preview.configFields = m_fields;
    m_preview->setInputs(std::move(preview));
    placeBackToTop();
}

void VirtualHumanCreationPanel::rebuildVirtualHumanColumn()
{
    m_humanColumn->setFixedWidth(m_listExpanded ? kExpandedListWidth : kCollapsedListWidth);
    m_humanHeading->setVisible(m_listExpanded);
    // Hidden on a narrow panel and while the list is collapsed automatically: in those cases the
    // width decides and not the user.
    m_toggle->setVisible(width() >= kToggleMinPanelWidth && !m_autoCollapsed);
    m_toggle->setIcon(m_listExpanded ? QStringLiteral("assets/icons/kit/chevron_left.svg")
                                     : QStringLiteral("assets/icons/kit/chevron_right.svg"));

    QStringList ids;
    for (const VirtualHumanPtr& human : m_humans)
        ids << human->id;
    const QString selection = m_selected ? m_selected->id : QString();
    // This runs with each redraw, even for a keystroke in the topic field. The entries stay as
    // long as the ids, the selection and the expanded state are the same, because new ones would
    // start their animations and their hover state over.
    if (ids == m_shownHumans && selection == m_shownSelection && m_listExpanded == m_shownExpanded && !m_humanEntries.isEmpty())
        return;
    m_shownHumans = ids;
    m_shownSelection = selection;
    m_shownExpanded = m_listExpanded;
    for (QWidget* entry : m_humanEntries) {
        // deleteLater() leaves the widget in place until the event loop runs again; without hiding
        // it, old and new entries would show together for that time.
        entry->hide();
        entry->deleteLater();
    }
    m_humanEntries.clear();
    QPointer<VirtualHumanCreationPanel> self(this);
    for (const VirtualHumanPtr& human : m_humans) {
        auto* entry = new CreationHumanEntry(
            human, m_listExpanded, m_selected && m_selected->id == human->id,
            [self, human] {
                if (self)
                    self->selectCreationVirtualHuman(human, false);
            },
            [self, id = human->id](bool hovered) {
                if (self)
                    self->setHovered(id, hovered);
            },
            m_humanList->parentWidget());
        m_humanList->insertWidget(m_humanList->count() - 1, entry);
        m_humanEntries << entry;
    }
}

void VirtualHumanCreationPanel::rebuildMiddleColumn()
{
    // Redraws come for many reasons, so the form is given its values only when they differ from
    // the last ones it got. The copies are updated together with it and have to match what it
    // shows.
    if (m_fields != m_formFields || m_options != m_formOptions || m_categories != m_formCategories) {
        m_formFields = m_fields;
        m_formOptions = m_options;
        m_formCategories = m_categories;
        m_form->setValues(m_fields, m_options, m_categories);
    }

    QWidget* body = m_middle->widget();
    const bool showsDomains = m_selected && !m_selected->domains.empty();
    const auto idOf = [](const auto& level) { return level ? level->id : QString(); };
    // A virtual human without domains has no picker, nor has the panel before the first choice.
    if (!showsDomains && m_domainPicker) {
        m_domainPicker->hide();
        m_domainPicker->deleteLater();
        m_domainPicker = nullptr;
    } else if (showsDomains) {
        const CreationDomainSelection& shown = m_domainPicker ? m_domainPicker->selection() : CreationDomainSelection {};
        // Compared by id, with an unset level counting as an empty one. A choice made in the
        // picker reaches the members through the callbacks below, so both sides then agree and the
        // picker stays.
        const bool differs = !m_domainPicker || idOf(shown.domain) != idOf(m_domain) || idOf(shown.subDomain) != idOf(m_subDomain)
                             || idOf(shown.track) != idOf(m_track);
        if (differs) {
            // The picker keeps its own choice for the same virtual human: a restored or cleared
            // path reaches it only as a new picker.
            if (m_domainPicker) {
                m_domainPicker->hide();
                m_domainPicker->deleteLater();
            }
            QPointer<VirtualHumanCreationPanel> self(this);
            CreationDomainPickerCallbacks callbacks;
            callbacks.onDomainChanged = [self](const std::optional<CreationDomain>& d) {
                if (self)
                    self->applyCreationDomain(d);
            };
            callbacks.onSubDomainChanged = [self](const std::optional<CreationSubDomain>& s) {
                if (self)
                    self->applyCreationSubDomain(s);
            };
            callbacks.onTrackChanged = [self](const std::optional<CreationTrack>& t) {
                if (self)
                    self->applyCreationTrack(t);
            };
            m_domainPicker = new CreationDomainPicker(m_selected, std::move(callbacks), {m_domain, m_subDomain, m_track},
                                                      std::nullopt, body);
            m_middleColumn->insertWidget(1, m_domainPicker);
        }
    }

    // The form has place 0 and the domain picker, if there is one, place 1, so the template part
    // goes to 2 or 1.
    const int templateSlot = m_domainPicker ? 2 : 1;
    // One of two widgets fills this place: the template picker once a domain is chosen, otherwise
    // the hint to choose one first. Each branch removes the other's widget and resets its pointer,
    // so the next rebuild does not use a widget that is about to be deleted.
    if (m_domain) {
        if (m_templatePlaceholder) {
            m_templatePlaceholder->hide();
            m_templatePlaceholder->deleteLater();
            m_templatePlaceholder = nullptr;
        }
        templates::TemplatePickerParams params;
        params.domainId = m_domain->id;
        params.subDomain = m_subDomain;
        params.track = m_track;
        params.selectedTemplate = m_template;
        QPointer<VirtualHumanCreationPanel> self(this);
        params.onTemplateSelected = [self](const templates::ArticleTemplatePtr& chosen) {
            if (self)
                self->applyCreationTemplate(chosen);
        };
        if (!m_templatePicker) {
            m_templatePicker = new templates::TemplatePickerDialog(std::move(params), m_services.templates, m_services.points, body);
            m_middleColumn->insertWidget(templateSlot, m_templatePicker);
        } else {
            const templates::TemplatePickerParams& shown = m_templatePicker->params();
            // An existing picker gets new parameters only when the path or the chosen template has
            // another id, so redraws for other reasons leave it alone.
            const bool changed = shown.domainId != params.domainId || idOf(shown.subDomain) != idOf(params.subDomain)
                                 || idOf(shown.track) != idOf(params.track)
                                 || idOf(shown.selectedTemplate) != idOf(params.selectedTemplate);
            if (changed)
                m_templatePicker->setParams(std::move(params));
        }
    } else {
        if (m_templatePicker) {
            m_templatePicker->hide();
            m_templatePicker->deleteLater();
            m_templatePicker = nullptr;
        }
        if (!m_templatePlaceholder) {
            m_templatePlaceholder = topics::topicText(QStringLiteral("请先选择创作领域"), [] { return appColors().hint; }, 14, 400, body);
            m_templatePlaceholder->setContentsMargins(4, 8, 4, 8);
            m_middleColumn->insertWidget(templateSlot, m_templatePlaceholder);
        }
    }
}

} // namespace ltt::creation

#include "moc_virtual_human_creation_panel.cpp"
