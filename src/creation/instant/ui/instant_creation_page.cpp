/*
 * Builds the instant creation page out of one shared page state and keeps its widgets in step with
 * it. User actions and agent states go into InstantCreationPageState, its changed signal asks for
 * a rebuild, and one deferred pass then compares the state with what is on screen. That pass
 * settles the history column, then the body (input panel, error card or output), then the side
 * column. Widgets are kept as long as their kind or their text key stays the same, so streamed
 * results do not tear down what the user is looking at. Callbacks that may outlive the page or its
 * state hold a QPointer and do nothing once the target is gone.
 */
#include "creation/instant/ui/instant_creation_page.h"

#include "core/logging.h"
#include "core/user_bloc.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/creation_actions.h"
#include "creation/instant/creation_run.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/ai_detection_view.h"
#include "creation/instant/ui/charts_panel.h"
#include "creation/instant/ui/creation_action_button.h"
#include "creation/instant/ui/creation_content_view.h"
#include "creation/instant/ui/creation_history_list.h"
#include "creation/instant/ui/creation_parameters_view.h"
#include "creation/instant/ui/creation_sources_strip.h"
#include "creation/instant/ui/creation_topic_header.h"
#include "creation/instant/ui/creation_view_parts.h"
#include "creation/instant/ui/media_actions.h"
#include "creation/instant/ui/media_result_panels.h"
#include "creation/instant/ui/network_image_view.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "kit/wrap_layout.h"
#include "shell/appearance_settings.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QCheckBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::creation {

const QString InstantCreationPage::kAttachmentsHelp = QStringLiteral(
    "被引用的图片会随着创建新爆文插入文末 \n(注意：在使用来自网络图片时请注意版权风险\n来自 pixabay 的图片可以放心使用，无版权风险)");

namespace {

CreationPanelFactory& panelFactory()
{
    // Made on first use and empty until setCreationPanelFactory fills it; rebuildBody takes an
    // empty factory as the sign to build PlainCreationPanel instead.
    static CreationPanelFactory factory;
    return factory;
}

const QString kChartsTooltip = QStringLiteral("AI 分析文本数据并尽可能生成可视化图表 \n   （自动生成图表将消耗一定的积分）");
const QString kScoreTooltip = QStringLiteral("AI 分析文章并且从多个维度进行打分\n （自动生成图表将消耗一定的积分）");
const QString kDetectionTooltip = QStringLiteral("访问 GPTZero 对当前的内容是否由 AI 创作进行打分");

// The input panel while no other is installed: the topic, web search and the send button.
class PlainCreationPanel : public QWidget {
public:
    // Copies submitCreation out of the arguments, because args is a local of rebuildBody and is
    // gone by the time the button is pressed.
    PlainCreationPanel(const CreationPanelArgs& args, QWidget* parent) : QWidget(parent), m_submit(args.submitCreation)
    {
        setObjectName(QStringLiteral("PlainCreationPanel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(48, 48, 48, 48);
        column->setSpacing(16);
        column->addStretch(1);
        column->addWidget(new AppText(QStringLiteral("即时创作"), AppTextOptions {TextOverflow::clip, 28.0, 700}, this));
        m_topic = new QPlainTextEdit(args.initialTopic, this);
        m_topic->setObjectName(QStringLiteral("creationTopic"));
        m_topic->setPlaceholderText(QStringLiteral("输入创作话题"));
        m_topic->setFixedHeight(120);
        m_topic->setFont(uiFont(16));
        column->addWidget(m_topic);
        auto* row = new QHBoxLayout;
        m_webSearch = new QCheckBox(QStringLiteral("联网搜索"), this);
        // A missing task and a setting that was never given both leave the box unchecked.
        m_webSearch->setChecked(args.task && args.task->webSearchEnabled.value_or(false));
        row->addWidget(m_webSearch);
        row->addStretch(1);
        auto* sendButton = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("开始创作"), [this] { sendTopic(); }, this);
        sendButton->setObjectName(QStringLiteral("creationSend"));
        row->addWidget(sendButton);
        column->addLayout(row);
        column->addStretch(2);
    }

private:
    void sendTopic()
    {
        const QString topic = m_topic->toPlainText();
        // Trimming serves the test alone: three spaces are dropped without a message, while "  AI
        // " is submitted with its spaces kept. An empty submit function also ends here, since
        // calling it would throw.
        if (topic.trimmed().isEmpty() || !m_submit)
            return;
        CreationRequest request;
        // The check box travels as the creation mode: checked gives "pro", unchecked gives
        // "normal". The rest of the request keeps its defaults.
        request.creationMode = m_webSearch->isChecked() ? QStringLiteral("pro") : QStringLiteral("normal");
        m_submit(topic, request);
    }

    std::function<void(const QString&, const CreationRequest&)> m_submit;
    QPlainTextEdit* m_topic;
    QCheckBox* m_webSearch;
};

// The card of a failed run: the icon, the error text in large bold red and "返回创作".
QWidget* makeErrorView(const QString& text, std::function<void()> onBack, QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("creationErrorView"));
    auto* outer = new QVBoxLayout(host);
    // One part of stretch here and two below the card share the spare height, so with 300 spare
    // pixels the card sits 100 from the top and 200 from the bottom.
    outer->addStretch(1);
    auto* card = new QWidget(host);
    card->setObjectName(QStringLiteral("creationErrorCard"));
    // A plain child widget does not paint its own background by default; with this on, it fills
    // itself with the Window colour set just below.
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, appColors().card);
    card->setPalette(palette);
    card->setMaximumWidth(640);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/creation/error.svg"), 48, std::nullopt, IconBlendMode::none, card);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* message = new AppText(text, AppTextOptions {TextOverflow::ellipsis, double(InstantCreationPageMetrics::kErrorTextSize), 700,
                                                      Qt::AlignCenter, 6, QColor(QStringLiteral("#F44336"))},
                                card);
    message->setObjectName(QStringLiteral("creationErrorText"));
    column->addWidget(message);
    auto* back = new AppButton(ButtonSize::medium, ButtonType::primary, InstantCreationPage::kBackToCreation, std::move(onBack), card);
    back->setObjectName(QStringLiteral("creationErrorBack"));
    column->addWidget(back, 0, Qt::AlignHCenter);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    return host;
}

// One attached picture with its remove control at the top right.
class AttachmentTile : public QWidget {
public:
    AttachmentTile(const QdwIMAiRagCreationAttachment& attachment, std::shared_ptr<workspace::ImageCacheManager> cache,
                   std::function<void()> onRemove, QWidget* parent)
        : QWidget(parent)
    {
        const int size = InstantCreationPageMetrics::kAttachmentSize;
        setFixedSize(size, size);
        auto* picture = new NetworkImageView(attachment.resourceURL, std::move(cache), {}, this);
        // The fixed size set above has already resized the tile, so rect() is the full 144 by 144
        // square here. The picture is placed by hand because the remove control has to overlap it,
        // which a box layout would not do.
        picture->setGeometry(rect());
        const int remove = InstantCreationPageMetrics::kRemoveSize;
        AppIconButtonOptions look;
        look.color = QColor(0, 0, 0, 140);
        look.hoverColor = QColor(0, 0, 0, 200);
        look.iconColor = QColor(Qt::white);
        look.iconSize = 14;
        look.tooltip = QStringLiteral("删除");
        m_remove = new AppIconButton(remove, QStringLiteral("assets/icons/creation/attachment_remove.svg"), std::move(onRemove), look, this);
        m_remove->setObjectName(QStringLiteral("attachmentRemove"));
        // Leaves a margin of 4 at the top and right: 144 - 24 - 4 puts the left edge at 116. The
        // button is created after the picture and therefore lies above it.
        m_remove->move(size - remove - 4, 4);
    }

private:
    AppIconButton* m_remove;
};

} // namespace

void setCreationPanelFactory(CreationPanelFactory factory)
{
    // Takes effect the next time rebuildBody makes a panel; one already on screen stays as it is.
    panelFactory() = std::move(factory);
}

InstantCreationPage::InstantCreationPage(InstantCreationPageArgs args, QWidget* parent)
    : QWidget(parent), m_args(std::move(args)), m_detection(std::make_unique<DetectionWebView>())
{
    setObjectName(QStringLiteral("InstantCreationPage"));
    setFocusPolicy(Qt::StrongFocus);

    // The holders are registered before any child widget exists, so that children can find them
    // from the page. The agent is requested right below and so exists from construction on, while
    // the other two wait for their first request.
    HolderProvider* provider = HolderProvider::on(this);
    provider->provideLazy<AIAgentBloc>([] { return std::make_shared<AIAgentBloc>(); });
    provider->provideLazy<virtual_humans::AIVirtualHumanBloc>([] { return virtual_humans::AIVirtualHumanBloc::create(); });
    provider->provideLazy<templates::AIArticleTemplateBloc>([] { return std::make_shared<templates::AIArticleTemplateBloc>(); });
    m_agent = provider->get<AIAgentBloc>();

    // The state works on a plain pointer to the agent. m_agent keeps the agent alive for as long
    // as the page has its state.
    m_state = new InstantCreationPageState(m_agent.get(), this);
    // Either callback alone is enough to put the state into embedded mode, and the other may be
    // empty. This is separate from isEmbedded, which decides about the columns.
    if (m_args.onSuccess || m_args.onError)
        m_state->setEmbedded({m_args.onSuccess, m_args.onError});
    // Set before changed is connected, so it asks for no rebuild; the first rebuild at the end of
    // the constructor reads the title from here.
    m_state->update([&](InstantCreationPageData& d) { d.initialTopic = m_args.title; });

    connect(m_state, &InstantCreationPageState::changed, this, &InstantCreationPage::scheduleRebuild);
    connect(m_state, &InstantCreationPageState::errorToast, this, [this](const QString& message) { showErrorToast(this, message); });
    connect(m_state, &InstantCreationPageState::successToast, this, [this](const QString& message) { showSuccessToast(this, message); });
    connect(m_state, &InstantCreationPageState::scrollOutputToEnd, this, &InstantCreationPage::scrollOutputToEnd);
    m_agent->subscribe(this, [this](const AIAgentState& state) {
        // The destructor sets m_state to null, and an agent state that arrives after that is
        // dropped here.
        if (m_state)
            onAgentStateChanged(*m_state, state);
    });

    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), this);
    // Works while the focus is on the page or on a widget inside it, which is why the page accepts
    // focus and takes it when shown.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { m_agent->add(ai_agent_event::ClearOpenRagCreation {}); });

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_bodyHost = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_bodyHost);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    // The body is the stretching item and takes the width the two fixed-width columns leave. The
    // history is later inserted before it and the side column appended after it.
    m_row->addWidget(m_bodyHost, 1);
    // Colours are read when widgets are made. The side column has the theme in its key and is made
    // anew by this rebuild.
    onThemeChanged(this, [this] { scheduleRebuild(); });

    // Preparing the detection view may finish after the page is gone, hence the guarded pointer.
    QPointer<InstantCreationPage> self(this);
    m_detection->prepare([self] {
        if (self)
            self->scheduleRebuild();
    });
    // Runs directly and not through the timer, so the page has its body before it is first shown.
    rebuild();
}

InstantCreationPage::~InstantCreationPage()
{
    closeSourcesDrawer();
    // The state goes first: the run it ends must not find the holders gone.
    delete m_state;
    m_state = nullptr;
}

QWidget* InstantCreationPage::sideWidget(SideColumnEntry entry) const
{
    // The two vectors run in parallel: the widget at index i belongs to the entry at index i. The
    // second bound matters while rebuildSideColumn is filling the widgets, when the entries are
    // already complete. An entry that is not shown gives null.
    for (std::size_t i = 0; i < m_sideEntries.size() && i < m_sideWidgets.size(); ++i)
        if (m_sideEntries[i] == entry)
            return m_sideWidgets[i];
    return nullptr;
}

void InstantCreationPage::showEvent(QShowEvent* event)
{
    // Both lookups search the window, which a page under construction need not belong to yet. A
    // holder that is not found is looked for again on the next show; one that was found is not
    // looked up twice.
    watchAppearance();
    if (!m_state->userBloc())
        if (const std::shared_ptr<UserBloc> points = findHolderInWindow<UserBloc>(this))
            m_state->setUserBloc(points.get());
    setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void InstantCreationPage::resizeEvent(QResizeEvent* event)
{
    // The limit follows the window and not the page: in a window 1000 wide the text takes at most
    // 900, whichever columns are open. m_content is null unless the output is shown.
    if (m_content)
        m_content->setMaximumWidth(int(window()->width() * 0.9));
    // The drawer and its barrier lie over the page outside any layout, so nothing else moves them
    // when the size changes.
    if (m_drawer && m_drawerBarrier) {
        m_drawerBarrier->setGeometry(rect());
        m_drawer->setGeometry(width() - AllResourcesDrawer::kWidth, 0, AllResourcesDrawer::kWidth, height());
    }
    QWidget::resizeEvent(event);
}

void InstantCreationPage::watchAppearance()
{
    // The flag is set only once the cubit has been found, so repeated shows neither subscribe
    // twice nor give up after an early miss.
    if (m_watchingAppearance)
        return;
    const std::shared_ptr<AppearanceSettingsCubit> appearance = findHolderInWindow<AppearanceSettingsCubit>(this);
    if (!appearance)
        return;
    m_watchingAppearance = true;
    auto follow = [this](const AppearanceSettingsState& state) {
        // Other appearance settings arrive through the same subscription; without this test each
        // of them would cause a rebuild.
        if (m_leftExpanded == state.isRagLeftPanelExpanded && m_rightExpanded == state.isRagRightPanelExpanded)
            return;
        m_leftExpanded = state.isRagLeftPanelExpanded;
        m_rightExpanded = state.isRagRightPanelExpanded;
        scheduleRebuild();
    };
    // Applies the current state by hand, so the page starts from the stored settings and not from
    // its two defaults of true, whether or not subscribing reports the current state.
    follow(appearance->state());
    appearance->subscribe(this, follow);
}

bool InstantCreationPage::leftColumnShown() const
{
    return m_leftExpanded && !m_args.isEmbedded;
}

bool InstantCreationPage::rightColumnShown() const
{
    return m_rightExpanded && !m_args.isEmbedded;
}

void InstantCreationPage::scheduleRebuild()
{
    // Joins requests: ten changes in one turn of the event loop find the flag set after the first
    // and lead to one rebuild. The timer is bound to the page and does not fire after the page is
    // destroyed.
    if (std::exchange(m_rebuildScheduled, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a change raised during the rebuild schedules another one and
        // is not lost.
        m_rebuildScheduled = false;
        rebuild();
    });
}

void InstantCreationPage::rebuild()
{
    m_rebuildScheduled = false;
    // The history column is made when it becomes visible and destroyed when it is hidden, so a
    // collapsed column costs nothing. With neither branch taken, the present one is kept.
    if (leftColumnShown() && !m_history) {
        m_history = new CreationHistoryList(m_agent.get(), InstantCreationPageMetrics::kHistoryWidth, this);
        m_history->setFixedWidth(InstantCreationPageMetrics::kHistoryWidth);
        m_historyDivider = dividerRule(this, Qt::Vertical);
        // Index 0 and then 1 gives the order history, divider, body. Appending would put both to
        // the right of the body.
        m_row->insertWidget(0, m_history);
        m_row->insertWidget(1, m_historyDivider);
    } else if (!leftColumnShown() && m_history) {
        // The member is null before the destructor runs, so nothing called during destruction can
        // reach a half-destroyed column through it.
        delete std::exchange(m_history, nullptr);
        delete std::exchange(m_historyDivider, nullptr);
    }
    rebuildBody();
    rebuildSideColumn();
}

void InstantCreationPage::rebuildBody()
{
    const InstantCreationPageData& d = m_state->data();
    // The order of the tests decides: without a running or open creation the panel is shown even
    // if an error text is left over, and an error wins over output that has already been streamed.
    const BodyShows shows = !d.isCreating ? BodyShows::panel : !d.errorText.isEmpty() ? BodyShows::error : BodyShows::output;
    // Comparing the kind is not enough. m_bodyShows starts as panel, so on the first call the
    // kinds match while m_panel is still null, and the null test is what gets the panel built.
    // When the body stays the same, text typed into the panel survives state changes.
    const bool sameBody = shows == m_bodyShows && ((shows == BodyShows::panel && m_panel) || (shows == BodyShows::error && m_errorView)
                                                   || (shows == BodyShows::output && m_output));
    if (!sameBody) {
        // Hidden at once and deleted when the event loop next runs, so the old body does not share
        // the layout with the new one for a moment.
        for (QPointer<QWidget>* part : {&m_panel, &m_errorView, &m_output})
            if (*part) {
                (*part)->hide();
                (*part)->deleteLater();
                *part = nullptr;
            }
        // These are plain pointers into the output that is about to be deleted and would dangle.
        // The empty key also forces a new header when the output comes back.
        m_content = nullptr;
        m_outputScroll = nullptr;
        m_outputColumn = nullptr;
        m_header = nullptr;
        m_headerKey.clear();
        m_attachmentTiles.clear();
        m_attachmentsHelp = nullptr;
        m_bodyShows = shows;
        if (shows == BodyShows::panel) {
            CreationPanelArgs panelArgs;
            panelArgs.initialTopic = d.initialTopic;
            panelArgs.isPlannedTask = m_args.isPlannedTask;
            // Points at the page's own arguments without copying them, so a panel may read it only
            // while the page lives.
            panelArgs.task = &m_args;
            QPointer<InstantCreationPage> self(this);
            panelArgs.submitCreation = [self](const QString& topic, const CreationRequest& request) {
                if (self)
                    self->submit(topic, request);
            };
            // Left empty for an ordinary page, so a panel must test it before calling. For a
            // planned task it is set even without onError and then does nothing.
            if (m_args.isPlannedTask) {
                // By value: the reason of a panel that went with this page still reaches the run.
                panelArgs.failPlannedRun = [onError = m_args.onError](const QString& reason) {
                    if (onError)
                        onError(reason);
                };
            }
            m_panel = panelFactory() ? panelFactory()(panelArgs, m_bodyHost) : new PlainCreationPanel(panelArgs, m_bodyHost);
            m_bodyLayout->addWidget(m_panel);
        } else if (shows == BodyShows::error) {
            m_errorView = makeErrorView(d.errorText, [this] {
                m_state->clearCreationError();
                // As for "再次创作": a creation the history still held open would come back over
                // the panel with its next state, taking the view from the next run.
                m_agent->add(ai_agent_event::ClearOpenRagCreation {});
            }, m_bodyHost);
            m_bodyLayout->addWidget(m_errorView);
        } else {
            m_outputScroll = new QScrollArea(m_bodyHost);
            m_outputScroll->setObjectName(QStringLiteral("creationOutputScroll"));
            m_outputScroll->setFrameShape(QFrame::NoFrame);
            m_outputScroll->setWidgetResizable(true);
            m_outputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Made without a parent because setWidget below hands it to the scroll area, which
            // then owns it.
            m_outputColumn = new QWidget;
            m_outputColumn->setObjectName(QStringLiteral("creationOutputColumn"));
            auto* column = new QVBoxLayout(m_outputColumn);
            const int pad = InstantCreationPageMetrics::kOutputPadding;
            column->setContentsMargins(pad, pad, pad, pad);
            column->setSpacing(InstantCreationPageMetrics::kSectionGap);
            // The header gets a layout of its own so that rebuildOutputHeader can replace it while
            // the content view below keeps its place and its state.
            m_headerLayout = new QVBoxLayout;
            m_headerLayout->setContentsMargins(0, 0, 0, 0);
            column->addLayout(m_headerLayout);
            m_content = new CreationContentView(*m_state, m_outputColumn);
            // The same limit as in resizeEvent, needed here because no resize has to follow the
            // creation of the view.
            m_content->setMaximumWidth(int(window()->width() * 0.9));
            column->addWidget(m_content);
            column->addStretch(1);
            m_outputScroll->setWidget(m_outputColumn);
            m_output = m_outputScroll;
            m_bodyLayout->addWidget(m_output);
        }
    }
    // Runs on kept bodies too, since sources, attachments and the finished state can arrive long
    // after the output was first shown.
    if (m_bodyShows == BodyShows::output)
        rebuildOutputHeader();
}

CreationParameterNames InstantCreationPage::parameterNames() const
{
    CreationParameterNames names;
    names.fields = rememberedCreationConfigFields();
    // Weak pointers keep these lookups from prolonging the life of the holders. The lists are
    // searched when a name is asked for, so entries loaded later are found, and an unknown id or a
    // vanished holder gives an empty string.
    const std::weak_ptr<virtual_humans::AIVirtualHumanBloc> humans = findHolder<virtual_humans::AIVirtualHumanBloc>(this);
    names.virtualHumanName = [humans](const QString& id) {
        if (const auto bloc = humans.lock())
            for (const virtual_humans::VirtualHumanPtr& human : bloc->state().virtualHumans)
                if (human && human->id == id)
                    return human->name;
        return QString();
    };
    const std::weak_ptr<templates::AIArticleTemplateBloc> articleTemplates = findHolder<templates::AIArticleTemplateBloc>(this);
    names.templateName = [articleTemplates](const QString& id) {
        // System templates are searched first, so with the same id in both lists the system name
        // is returned.
        if (const auto bloc = articleTemplates.lock())
            for (const templates::ArticleTemplateList* list : {&bloc->state().systemTemplates, &bloc->state().userTemplates})
                for (const templates::ArticleTemplatePtr& entry : *list)
                    if (entry && entry->id == id)
                        return entry->name;
        return QString();
    };
    return names;
}

void InstantCreationPage::rebuildOutputHeader()
{
    const InstantCreationPageData& d = m_state->data();
    const std::vector<QdwIMAiRagCreationAttachment> attachments
        = d.openCreation && d.openCreation->attachments ? *d.openCreation->attachments : std::vector<QdwIMAiRagCreationAttachment> {};
    // The key holds what the header is built from, with control characters between the parts so
    // that neighbours cannot run together. Topic "AI" with two sources, unfinished and without a
    // record, gives AI, 2, 0 and an empty id, followed by the two addresses. The streamed text is
    // left out on purpose: new text alone must not rebuild the header. Anything new that the
    // header shows has to be added here.
    QString key = d.topic + QLatin1Char('\x1f') + QString::number(d.searchContexts.size()) + QLatin1Char('\x1f')
                  + QString::number(int(d.isFinished)) + QLatin1Char('\x1f') + (d.callRecord ? d.callRecord->id : QString());
    for (const SearchContext& context : d.searchContexts)
        key += QLatin1Char('\x1e') + context.url;
    for (const QdwIMAiRagCreationAttachment& attachment : attachments)
        key += QLatin1Char('\x1d') + attachment.id + attachment.resourceURL;
    if (m_header && key == m_headerKey)
        return;
    m_headerKey = key;
    if (m_header) {
        // A hidden widget takes no room in a layout, so the old header leaves no gap while it
        // waits for deletion.
        m_header->hide();
        m_header->deleteLater();
    }
    // The tiles and the help icon are children of the old header; their pointers must go before
    // the new ones are stored.
    m_attachmentTiles.clear();
    m_attachmentsHelp = nullptr;
    m_header = new QWidget(m_outputColumn);
    m_header->setObjectName(QStringLiteral("creationOutputHeader"));
    auto* column = new QVBoxLayout(m_header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InstantCreationPageMetrics::kSectionGap);
    column->addWidget(new CreationTopicHeader(d.topic, [this] { createAgain(); }, m_header));
    if (!d.searchContexts.empty())
        column->addWidget(new CreationSourcesStrip(d.searchContexts, [this] { openSourcesDrawer(); }, m_header));
    // Parameters wait for the end of the run, and the finished flag in the key is what triggers
    // the rebuild that adds them.
    if (d.isFinished)
        column->addWidget(new CreationParametersView(d.callRecord, parameterNames(), m_header));
    if (!attachments.empty()) {
        auto* heading = new QWidget(m_header);
        auto* headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, 0, 0, 0);
        headingRow->setSpacing(CreationViewPartsMetrics::kGap);
        headingRow->addWidget(new CreationSectionHeader(QStringLiteral("assets/icons/creation/web_images.svg"), kAttachmentsTitle, heading));
        auto* help = new SvgIcon(QStringLiteral("assets/icons/creation/attachment_help.svg"), 18, std::nullopt, IconBlendMode::none, heading);
        help->setObjectName(QStringLiteral("attachmentsHelp"));
        help->setToolTip(kAttachmentsHelp);
        m_attachmentsHelp = help;
        headingRow->addWidget(help);
        headingRow->addStretch(1);
        column->addWidget(heading);
        auto* row = new QWidget(m_header);
        auto* wrap = new WrapLayout(InstantCreationPageMetrics::kAttachmentGap, InstantCreationPageMetrics::kAttachmentGap, row);
        wrap->setContentsMargins(0, 0, 0, 0);
        const std::shared_ptr<workspace::ImageCacheManager> cache = mediaImageCache();
        for (const QdwIMAiRagCreationAttachment& attachment : attachments) {
            // The tile keeps its own copy of the attachment, because the local list is gone by the
            // time the user clicks.
            QPointer<InstantCreationPageState> state(m_state);
            auto* tile = new AttachmentTile(attachment, cache, [state, attachment] {
                if (state)
                    deleteCreationAttachment(state, attachment);
            }, row);
            wrap->addWidget(tile);
            m_attachmentTiles.push_back(tile);
        }
        column->addWidget(row);
    }
    m_headerLayout->addWidget(m_header);
}

void InstantCreationPage::rebuildSideColumn()
{
    const InstantCreationPageData& d = m_state->data();
    // A hidden or embedded column is treated like one without entries, so both cases end in the
    // same clean-up below.
    const std::vector<SideColumnEntry> entries = rightColumnShown() ? sideColumnEntries(d, m_args.isEmbedded) : std::vector<SideColumnEntry> {};
    // Holds what is fixed when the side widgets are made: theme and score set the score item's
    // colour and text, and the topic is passed to the panels. In the dark theme with score 87 and
    // topic "AI" it starts with "1:87:AI", and each entry adds a comma and its number. Pictures,
    // videos and charts are not part of it, because refreshSidePanels gives them to the existing
    // panels.
    QString key = QString::number(int(isDarkTheme())) + QLatin1Char(':') + QString::number(openCreationAIScore(d)) + QLatin1Char(':') + d.topic;
    for (SideColumnEntry entry : entries)
        key += QLatin1Char(',') + QString::number(int(entry));
    if (entries.empty()) {
        if (m_side) {
            m_side->hide();
            m_side->deleteLater();
            m_side = nullptr;
            m_sideHost = nullptr;
        }
        // The widgets go with the scroll area, so no index or pointer to them may remain. The
        // empty key makes the next column fill itself.
        m_sideEntries.clear();
        m_sideWidgets.clear();
        m_sideKey.clear();
        return;
    }
    if (!m_side) {
        m_side = new QScrollArea(this);
        m_side->setObjectName(QStringLiteral("creationSideColumn"));
        m_side->setFrameShape(QFrame::NoFrame);
        m_side->setWidgetResizable(true);
        m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_side->setFixedWidth(InstantCreationPageMetrics::kSideColumnWidth);
        m_row->addWidget(m_side);
        m_sideHost = m_side;
        m_sideKey.clear();
    }
    if (key != m_sideKey) {
        m_sideKey = key;
        // Must be replaced before the loop, since makeSideWidget uses m_sideContent as the parent
        // of what it makes.
        m_sideContent = new QWidget;
        m_sideLayout = new QVBoxLayout(m_sideContent);
        m_sideLayout->setContentsMargins(0, 8, 0, 8);
        m_sideLayout->setSpacing(8);
        m_sideEntries = entries;
        m_sideWidgets.clear();
        for (SideColumnEntry entry : entries) {
            QWidget* widget = makeSideWidget(entry);
            m_sideWidgets.push_back(widget);
            m_sideLayout->addWidget(widget, 0, Qt::AlignHCenter);
        }
        m_sideLayout->addStretch(1);
        // The old column goes with the scroll area's widget.
        m_side->setWidget(m_sideContent);
    }
    // Runs with an unchanged key as well, which is how new results reach panels that were kept.
    refreshSidePanels();
}

QWidget* InstantCreationPage::makeSideWidget(SideColumnEntry entry)
{
    const QString topic = m_state->data().topic;
    QPointer<InstantCreationPageState> state(m_state);
    // The guarded state makes quoting a picture end without effect when the page has gone.
    ImageQuoteCallback quote = [state](ReferenceImage picture) -> QCoro::Task<> {
        if (state)
            co_await addCreationAttachment(state, std::move(picture));
    };
    // Wraps a function that takes the page state into an action for a button. The state is tested
    // at the moment of the click, not when the button is made.
    auto action = [state](QCoro::Task<> (*run)(InstantCreationPageState*)) -> CreationActionButton::Action {
        return [state, run]() -> QCoro::Task<> {
            if (state)
                co_await run(state);
        };
    };
    auto item = [this](CreationActionButton::Options options, const QString& tooltip) {
        auto* button = new CreationActionButton(std::move(options), m_sideContent);
        if (!tooltip.isEmpty())
            button->setToolTip(tooltip);
        return button;
    };
    switch (entry) {
    case SideColumnEntry::webPictures:
        return new ImageResultPanel(ImageResultPanel::webPictures(topic, quote), m_sideContent);
    case SideColumnEntry::pixabayPictures:
        return new ImageResultPanel(ImageResultPanel::pixabayPictures(topic, quote), m_sideContent);
    case SideColumnEntry::pixabayVideos:
        return new VideoResultPanel(topic, QStringLiteral("assets/icons/creation/empty_media.svg"), m_sideContent);
    case SideColumnEntry::charts:
        return new ChartsPanel(topic, ChartsPanel::kContentTitle, ChartsPanel::kEmptyText, m_sideContent);
    case SideColumnEntry::scoreCharts:
        return new ChartsPanel(topic, ChartsPanel::kScoreTitle, ChartsPanel::kEmptyText, m_sideContent);
    case SideColumnEntry::searchPictures:
        return item({QStringLiteral("BETA"), QStringLiteral("搜索图片"), action(&searchPixabayImages), false,
                     IconAsset(QStringLiteral("assets/icons/creation/pixabay_images.svg")), std::nullopt},
                    {});
    case SideColumnEntry::searchVideos:
        return item({QStringLiteral("BETA"), QStringLiteral("搜索视频"), action(&searchPixabayVideos), false,
                     IconAsset(QStringLiteral("assets/icons/creation/pixabay_videos.svg")), std::nullopt},
                    {});
    case SideColumnEntry::createCharts:
        return item({{}, QStringLiteral("AI 图表"), action(&createCharts), true, IconAsset(QStringLiteral("assets/icons/creation/ai_chart.svg")),
                     std::nullopt},
                    kChartsTooltip);
    case SideColumnEntry::createScoreCharts:
        return item({{}, QStringLiteral("AI 文章评分"), action(&createScoreCharts), true,
                     IconAsset(QStringLiteral("assets/icons/creation/ai_score.svg")), std::nullopt},
                    kScoreTooltip);
    // Shows a value and has an empty action. Text and colour are fixed here, for example 87 gives
    // "AI 可能性 87%", so a new score reaches the item through a changed key.
    case SideColumnEntry::aiScore: {
        const qint64 score = openCreationAIScore(m_state->data());
        const QColor colour = aiScoreColour(score, isDarkTheme());
        return item({{}, QStringLiteral("AI 可能性 ") + QString::number(score) + QLatin1Char('%'), {}, false,
                     IconAsset(QStringLiteral("assets/icons/creation/ai_probability.svg")), colour},
                    {});
    }
    case SideColumnEntry::gptZeroDetection: {
        QPointer<InstantCreationPage> self(this);
        CreationActionButton::Action detect = [self]() -> QCoro::Task<> {
            if (self)
                self->startGptZeroDetection();
            // The detection starts synchronously; this statement is what makes the lambda a
            // coroutine that can return a Task.
            co_return;
        };
        return item({{}, QStringLiteral("GPTZero 检测"), detect, false, IconAsset(QStringLiteral("assets/icons/creation/ai_detection.svg")),
                     std::nullopt},
                    kDetectionTooltip);
    }
    }
    // A value outside the cases still gets a widget, so the caller can add it to the layout and
    // the two vectors stay the same length.
    return new QWidget(m_sideContent);
}

void InstantCreationPage::refreshSidePanels()
{
    const InstantCreationPageData& d = m_state->data();
    for (std::size_t i = 0; i < m_sideEntries.size(); ++i) {
        QWidget* widget = m_sideWidgets[i];
        switch (m_sideEntries[i]) {
        case SideColumnEntry::webPictures:
        case SideColumnEntry::pixabayPictures: {
            // The casts here are unchecked and rest on makeSideWidget having made this very type
            // for the entry. A case changed in one switch must be changed in the other. Buttons
            // fall to the default, as they take no results.
            auto* panel = static_cast<ImageResultPanel*>(widget);
            panel->setImages(m_sideEntries[i] == SideColumnEntry::webPictures ? d.referenceImages : d.pixabayImages);
            panel->setFinished(d.isFinished);
            break;
        }
        case SideColumnEntry::pixabayVideos: {
            auto* panel = static_cast<VideoResultPanel*>(widget);
            panel->setVideos(d.pixabayVideos);
            panel->setFinished(d.isFinished);
            break;
        }
        case SideColumnEntry::charts:
        case SideColumnEntry::scoreCharts: {
            auto* panel = static_cast<ChartsPanel*>(widget);
            panel->setCharts(m_sideEntries[i] == SideColumnEntry::charts ? d.charts : d.scoreCharts);
            panel->setFinished(d.isFinished);
            break;
        }
        default:
            break;
        }
    }
}

void InstantCreationPage::submit(const QString& topic, const CreationRequest& request)
{
    // Does not touch the widgets itself: the body leaves the panel when isCreating is set in the
    // state and the following rebuild sees it.
    submitCreation(m_state, topic, request);
}

void InstantCreationPage::createAgain()
{
    const QString topic = m_state->data().topic;
    // rebuildBody hands initialTopic to the new panel, so the topic on screen has to be stored
    // there. Rebuilds are deferred, so the steps below are all done before the panel is made.
    m_state->update([&](InstantCreationPageData& d) { d.initialTopic = topic; });
    m_state->clearCreationError();
    m_state->clearOpenCreationView();
    // The history holder lets the creation go too: while it kept it open, choosing it again in
    // the history would not reopen it, and its next state would bring it back over the panel.
    m_agent->add(ai_agent_event::ClearOpenRagCreation {});
}

void InstantCreationPage::startGptZeroDetection()
{
    if (!checkOpenCreation(*m_state))
        return;
    // Nothing thrown here leaves the method: a missing creation, or a failure while preparing the
    // script or opening the view, ends in the log and the page stays usable.
    try {
        const InstantCreationPageData& d = m_state->data();
        if (!d.openCreation)
            throw std::runtime_error("no creation is open on the page");
        const QString script = detectionScript(detectionText(d.textChunks));
        // The score can come back much later, so the callback guards the state, the one object it
        // needs.
        QPointer<InstantCreationPageState> state(m_state);
        openDetectionView(this, script, m_detection->controller(), d.openCreation->id, [state](qint64 score) {
            if (state)
                applyDetectedScore(*state, score);
        });
    } catch (const std::exception& error) {
        logError(QStringLiteral("打开 AI 检测失败"), error);
    }
}

void InstantCreationPage::openSourcesDrawer()
{
    // Keeps at most one drawer open; a second call replaces the first.
    closeSourcesDrawer();
    auto* barrier = new TapArea([this] { closeSourcesDrawer(); }, this);
    barrier->setObjectName(QStringLiteral("sourcesDrawerBarrier"));
    barrier->setGeometry(rect());
    barrier->show();
    auto* drawer = new AllResourcesDrawer(m_state->data().searchContexts, this);
    drawer->setGeometry(width() - AllResourcesDrawer::kWidth, 0, AllResourcesDrawer::kWidth, height());
    connect(drawer, &AllResourcesDrawer::closeRequested, this, &InstantCreationPage::closeSourcesDrawer);
    drawer->show();
    // The barrier covers the whole page and the drawer lies above it, so a click beside the drawer
    // lands on the barrier and closes both.
    drawer->raise();
    m_drawerBarrier = barrier;
    m_drawer = drawer;
}

void InstantCreationPage::closeSourcesDrawer()
{
    // Deletion has to wait, because this also runs from the barrier's own tap and from the
    // drawer's own signal; deleting at once would destroy the sender inside its handler. With
    // nothing open the call does nothing, so the destructor can use it freely.
    for (QPointer<QWidget>* part : {&m_drawer, &m_drawerBarrier})
        if (*part) {
            (*part)->hide();
            (*part)->deleteLater();
            *part = nullptr;
        }
}

void InstantCreationPage::scrollOutputToEnd()
{
    // Outside the output view there is no scroll area, and before the first piece of text there is
    // nothing to follow.
    if (!m_outputScroll || m_state->data().textChunks.empty())
        return;
    QScrollBar* bar = m_outputScroll->verticalScrollBar();
    // No start value is set, so the movement begins wherever the bar stands. The bar is the
    // parent, so the animation ends with it if the body is replaced midway; otherwise it deletes
    // itself when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(InstantCreationPageMetrics::kScrollToEndMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The target is the maximum at this moment; text that arrives during the 200 ms lies beyond it
    // until the next call.
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* makeInstantCreationPage(const QString& title)
{
    // The defaults stand for the rest: both columns allowed, no task settings and no callbacks.
    // The page has no parent, so the caller takes ownership.
    InstantCreationPageArgs args;
    args.title = title;
    return new InstantCreationPage(std::move(args));
}

} // namespace ltt::creation

#include "moc_instant_creation_page.cpp"
