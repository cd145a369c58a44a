/*
 * Shows one task's artifacts and lets the user reload, export, open and compare them. A cubit
 * holds the state, and whatever it emits reaches showState, which rebuilds the body only if
 * something visible has changed. The body is a stacked layout with one view in it, replaced as a
 * whole and never updated in place. Button handlers read the cubit's state when clicked, not when
 * built. Navigation goes through services the caller can replace. The cubit must be subscribed to
 * before it is told to load.
 */
#include "studio/knowledge/ui/task_knowledge_page.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "models/errors.h"
#include "studio/knowledge/artifact_detail_text.h"
#include "studio/knowledge/knowledge_markdown.h"
#include "studio/knowledge/knowledge_payloads.h"
#include "studio/knowledge/knowledge_summary.h"
#include "studio/knowledge/task_knowledge_cubit.h"
#include "studio/knowledge/ui/artifact_dialog.h"
#include "studio/knowledge/ui/knowledge_artifact_list.h"
#include "studio/knowledge/ui/knowledge_overview_panel.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

using PM = KnowledgePageMetrics;

enum BodyView { loadingView, errorView, emptyView, contentView };

// The order decides. Existing artifacts win over loading and errors, so a refresh leaves the list
// on screen. Loading wins over an error, so a retry shows the spinner even while the old message
// is still set.
BodyView viewOf(const TaskKnowledgeState& s)
{
    if (!s.artifacts.empty())
        return contentView;
    if (s.isLoading)
        return loadingView;
    if (s.errorMessage)
        return errorView;
    return emptyView;
}

// A centred column: a 64 px icon and texts, for the page's empty and error views.
QWidget* stateColumn(const QString& icon, const QColor& iconColour, const QString& objectName)
{
    // The view's layout is a QVBoxLayout, on which callers rely when they cast it to add their
    // texts below the icon.
    auto* view = new QWidget;
    view->setObjectName(objectName);
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);
    column->addWidget(new SvgIcon(icon, PM::kStateIconSize, iconColour, IconBlendMode::srcIn), 0, Qt::AlignHCenter);
    return view;
}

AppText* centred(AppText* text)
{
    text->setAlignment(Qt::AlignCenter);
    return text;
}

// With an empty list: the tinted icon box, "暂无内容" and what will show here.
QWidget* noContentView(const KnowledgePalette& palette)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("knowledgeNoContent"));
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    auto* box = new KnowledgeBox({withAlpha(palette.accentBlue, 0.08), withAlpha(palette.accentBlue, 0.2), 20, 20});
    box->add(new SvgIcon(QStringLiteral("assets/icons/knowledge/empty.svg"), PM::kStateIconSize, palette.accentBlue,
                         IconBlendMode::srcIn));
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addWidget(centred(knowledgeText(QStringLiteral("暂无内容"), palette.primaryText, {20, 700})));
    column->addWidget(centred(knowledgeText(QStringLiteral("执行任务后，将在此展示所有产出内容"), palette.secondaryText, {14})));
    return view;
}

} // namespace

// The maker is empty until the install function sets it. Being a local static, it exists from the
// first call on, whatever the order of start-up.
ArtifactDialogMaker& artifactDialogMaker()
{
    static ArtifactDialogMaker maker;
    return maker;
}

// The cubit takes its api from m_services, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so m_services has to be declared
// before m_cubit.
TaskKnowledgePage::TaskKnowledgePage(TaskKnowledgeArgs args, TaskKnowledgePageServices services, QWidget* parent)
    : QWidget(parent), m_args(std::move(args)), m_services(std::move(services)),
      m_cubit(new TaskKnowledgeCubit(m_services.api, this))
{
    setObjectName(QStringLiteral("taskKnowledgePage"));
    if (!m_services.go) {
        // The router is looked up at the moment of the click and not stored; with no current
        // router the click does nothing.
        m_services.go = [](const QString& path, const QVariant& extra) {
            if (Router* router = Router::current())
                router->go(path, extra);
        };
    }
    if (!m_services.navigate)
        m_services.navigate = &navigateWithHistory;

    auto* column = bareColumn(this, 0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("knowledgeTopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    const auto iconButton = [this](const char* icon, const QString& tooltip, std::function<void()> onTap,
                                   const QString& name) {
        AppIconButtonOptions options;
        options.iconSize = 20;
        options.tooltip = tooltip;
        options.hoverColor = withAlpha(QColor(0x80, 0x80, 0x80), 0.15);
        auto* button = new AppIconButton(36, QString::fromLatin1(icon), std::move(onTap), options, this);
        button->setObjectName(name);
        return button;
    };
    row->addWidget(iconButton("assets/icons/knowledge/back.svg", QString(), [this] { leaveKnowledgePage(); },
                              QStringLiteral("knowledgeBack")));
    AppTextOptions titleStyle;
    titleStyle.overflow = TextOverflow::ellipsis;
    titleStyle.fontSize = 16;
    titleStyle.fontWeight = 600;
    auto* title = new AppText(titleText(), titleStyle);
    title->setObjectName(QStringLiteral("knowledgeTitle"));
    row->addWidget(title, 1);
    // The outcome is dropped on purpose, because the export's own toasts have already told the
    // user.
    row->addWidget(iconButton("assets/icons/knowledge/download.svg", QStringLiteral("下载知识库数据"),
                              [this] { (void)downloadKnowledgeData(); }, QStringLiteral("knowledgeDownload")));
    row->addWidget(iconButton("assets/icons/knowledge/refresh.svg", QString(), [this] { (void)m_cubit->refresh(); },
                              QStringLiteral("knowledgeRefresh")));
    column->addWidget(bar);
    auto* bodyHost = new QWidget;
    m_body = new QStackedLayout(bodyHost);
    column->addWidget(bodyHost, 1);

    // Subscribed before load, so that a state emitted while load is still running is not missed.
    m_cubit->subscribe(this, [this](const TaskKnowledgeState& state) { showState(state); });
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        // Colours are fixed when a view is built, so a switch between dark and light needs a
        // rebuild although the state is the same. Other theme changes leave the body alone.
        if (isDarkTheme() != m_shownDark)
            rebuildContent(m_cubit->state());
    });
    (void)m_cubit->load(m_args.taskId);
    // If no state has arrived by now, the body is built from the current one, so the page does not
    // open blank.
    if (!m_shown)
        showState(m_cubit->state());
}

TaskKnowledgePage::~TaskKnowledgePage()
{
    // The cubit is a child and is deleted by the base class, after the page's own members are
    // gone. Closing it here happens while they still exist.
    m_cubit->close();
}

QString TaskKnowledgePage::titleText() const
{
    // The fallback is for a missing title only; an empty one is shown as it is.
    return m_args.taskTitle.value_or(QStringLiteral("知识库详情"));
}

void TaskKnowledgePage::showState(const TaskKnowledgeState& state)
{
    if (!state.errorMessage) {
        // A state without an error arms the toast again. Several states in a row with an error
        // give one toast; after a success the next failure is reported anew.
        m_errorToasted = false;
    } else if (!state.artifacts.empty() && !m_errorToasted) {
        // The list stays on screen, so the failed refresh would otherwise pass for done.
        m_errorToasted = true;
        showErrorToast(this, *state.errorMessage);
    }
    const int view = viewOf(state);
    // A rebuild loses the scroll position, so equal content is left alone: a refresh that only
    // flips the loading flag changes nothing on screen. The message is dereferenced only for
    // errorView, which viewOf returns solely when it is set, and is compared with the property
    // that buildBody stored on the view.
    const bool changed = view != m_shownView || (view == contentView && state.artifacts != m_shownArtifacts)
                      || (view == errorView && m_shown && m_shown->property("message") != *state.errorMessage);
    if (changed)
        rebuildContent(state);
}

void TaskKnowledgePage::rebuildContent(const TaskKnowledgeState& state)
{
    // The new view is complete and current before the old one is taken out, so the stack is never
    // left without a view.
    QWidget* next = buildBody(state);
    m_body->addWidget(next);
    m_body->setCurrentWidget(next);
    if (m_shown) {
        // Later: the control that asked for this state (the retry button) may sit in it.
        m_body->removeWidget(m_shown);
        m_shown->hide();
        // Old and new view can carry the same object names. Detached from the page, the old one is
        // no longer found by name while it waits for deletion.
        m_shown->setParent(nullptr);
        m_shown->deleteLater();
    }
    m_shown = next;
    // Remembered for the comparisons in showState and in the theme handler. They have to be set
    // together with the view, or a later change could be missed.
    m_shownView = viewOf(state);
    m_shownArtifacts = state.artifacts;
    m_shownDark = isDarkTheme();
}

QWidget* TaskKnowledgePage::buildBody(const TaskKnowledgeState& state)
{
    const KnowledgePalette palette = KnowledgePalette::current();
    switch (viewOf(state)) {
    case loadingView: {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("knowledgeLoading"));
        auto* column = new QVBoxLayout(view);
        column->addWidget(new Spinner(32, 3, palette.accentBlue), 0, Qt::AlignCenter);
        return view;
    }
    case errorView: {
        QWidget* view = stateColumn(QStringLiteral("assets/icons/knowledge/error.svg"), knowledge_colors::red,
                                    QStringLiteral("knowledgeError"));
        // Kept on the view so that showState can tell a new message from the one already shown.
        view->setProperty("message", *state.errorMessage);
        auto* column = static_cast<QVBoxLayout*>(view->layout());
        auto* message = centred(knowledgeText(*state.errorMessage, palette.primaryText, {14, 400, 4}));
        message->setMaximumWidth(560);
        column->addWidget(message, 0, Qt::AlignHCenter);
        auto* retry = SizedPrimaryButton(QStringLiteral("重试"), [this] { (void)m_cubit->refresh(); });
        retry->setObjectName(QStringLiteral("knowledgeRetry"));
        column->addWidget(retry, 0, Qt::AlignHCenter);
        return view;
    }
    case emptyView: {
        QWidget* view = stateColumn(QStringLiteral("assets/icons/knowledge/empty.svg"), palette.secondaryText,
                                    QStringLiteral("knowledgeEmpty"));
        static_cast<QVBoxLayout*>(view->layout())
            ->addWidget(centred(knowledgeText(QStringLiteral("此任务暂无任何产出"), palette.secondaryText, {16})));
        return view;
    }
    case contentView: break;
    }
    return buildContentView(state.artifacts);
}

QWidget* TaskKnowledgePage::buildContentView(const std::vector<KnowledgeArtifact>& artifacts)
{
    const KnowledgePalette palette = KnowledgePalette::current();
    if (artifacts.empty())
        return noContentView(palette);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("knowledgeContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PM::kContentPaddingX, PM::kContentPaddingY, PM::kContentPaddingX, PM::kContentPaddingY);
    column->setSpacing(0);
    // The handlers capture the page and not the artifacts, whose reference need not outlive this
    // call.
    column->addWidget(new KnowledgeOverviewPanel(artifacts, palette, [this] { openLatestDraft(); },
                                                 [this] { compareAllDrafts(); }));
    column->addSpacing(PM::kPanelGap);
    column->addWidget(new KnowledgeArtifactList(artifacts, palette,
                                                [this](const KnowledgeArtifact& a) { openArtifactDialog(a); }));
    column->addStretch();
    auto* frame = new ScrollFrame(content);
    frame->setObjectName(QStringLiteral("knowledgeScroll"));
    // Copied into the closure by value, because the frame outlives the local palette.
    const QColor fill = palette.pageFill;
    fillScrollFrameBackground(frame, [fill] { return fill; });
    return frame;
}

void TaskKnowledgePage::leaveKnowledgePage()
{
    // Going back to the studio needs its id as well as the source. If either does not fit, the
    // page leaves to the task segment of the studio home.
    if (m_args.returnSource == TaskDetailReturnSource::studioDetail && m_args.studioId) {
        m_services.go(QStringLiteral("/ai_studio_detail"),
                      QVariantMap {{QStringLiteral("studioId"), *m_args.studioId}, {QStringLiteral("showTasks"), true}});
        return;
    }
    m_services.go(QStringLiteral("/ai_studio_v2"), QVariantMap {{QStringLiteral("activeSegment"), QStringLiteral("tasks")}});
}

KnowledgeExportOutcome TaskKnowledgePage::downloadKnowledgeData()
{
    // The page is both the parent of the dialog and the place for the toasts. An empty list is
    // handled by the export itself, and the services are passed as a copy, so they serve the next
    // export too.
    return exportKnowledgeMarkdown(this, m_args.taskTitle, m_cubit->state().artifacts, m_services.exports);
}

void TaskKnowledgePage::openLatestDraft()
{
    // The latest draft is taken to be the first one articleDraftsOf returns, so this depends on
    // its order. Without a draft nothing opens.
    const auto drafts = articleDraftsOf(m_cubit->state().artifacts);
    if (!drafts.empty())
        openArtifactDialog(drafts.front());
}

QVariantList TaskKnowledgePage::draftFiles(const std::vector<KnowledgeArtifact>& artifacts)
{
    QVariantList files;
    for (const KnowledgeArtifact& draft : articleDraftsOf(artifacts))
        files.append(draftDiffFile(draft));
    return files;
}

void TaskKnowledgePage::compareAllDrafts()
{
    const QVariantList files = draftFiles(m_cubit->state().artifacts);
    // Drafts are counted afresh at the click, as the list may differ from the one the button was
    // built for. A page that is not visible does not navigate.
    if (files.size() < 2 || !isVisible())
        return;
    // All drafts go along, and the ends of the list are preselected: of three files, the first
    // opens left and the third right.
    m_services.navigate(this, QStringLiteral("/diff_comparison"),
                        QVariantMap {{QStringLiteral("files"), files},
                                     {QStringLiteral("initialLeftFile"), files.first()},
                                     {QStringLiteral("initialRightFile"), files.last()},
                                     {QStringLiteral("title"), QStringLiteral("文本对比")}});
}

void TaskKnowledgePage::openArtifactDialog(const KnowledgeArtifact& artifact)
{
    const KnowledgePalette palette = KnowledgePalette::current();
    const auto& maker = artifactDialogMaker();
    // The installed maker is preferred, with artifactDialogFor as the fallback when none is set.
    // The artifact may come from a local list, as in openLatestDraft, so the reference is good for
    // this call only.
    QWidget* content = maker ? maker(m_cubit->state().artifacts, artifact, this, palette)
                             : artifactDialogFor(m_cubit->state().artifacts, artifact, this, palette);
    openModalPanel(content, this);
    // Sent after openModalPanel has returned, with the dialog's content as its argument.
    Q_EMIT artifactDialogOpened(content);
}

} // namespace ltt::studio

#include "moc_task_knowledge_page.cpp"
