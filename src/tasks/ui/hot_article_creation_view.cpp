/*
 * Carries one planned task's generated article into the workspace and on to publishing. The work
 * starts from the event loop once the view exists: createHotArticle() checks the inputs, waits for
 * the new article, attaches pictures and then starts the publish run. rebuild() swaps the body
 * from the processing page to the publishing page as the member fields change. The outcome goes to
 * the runner by task id through free functions, because publishing can outlast this widget. The
 * coroutines hold a QPointer to their object and test it after a wait before touching members.
 */
#include "tasks/ui/hot_article_creation_view.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "desktop/signal_waiter.h"
#include "editor/markdown_reading.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "publish/page/publish_content_panel.h"
#include "publish/publish_progress_panel.h"
#include "publish/state/auto_publish.h"
#include "publish/state/publish_bloc.h"
#include "shell/appearance_settings.h"
#include "shell/provided_holders.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"
#include "tasks/ui/run_view_style.h"
#include "tasks/ui/tinted_box.h"
#include "workspace/view_list_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using M = RunViewMetrics;

const QString kErrorIcon = QStringLiteral("assets/icons/runner/error.svg");
const QString kCreatedIcon = QStringLiteral("assets/icons/runner/success.svg");
const QString kPublishedIcon = QStringLiteral("assets/icons/runner/published.svg");
const QString kTag = QStringLiteral("[HotArticleCreationView] ");

// A plain bar: its value of 1 over a track, in one colour.
class ValueBar : public QWidget {
public:
    ValueBar(double value, QColor color, QWidget* parent) : QWidget(parent), m_value(value), m_color(std::move(color))
    {
        setObjectName(QStringLiteral("importProgress"));
        setFixedHeight(M::kBarHeight);
    }
    double value() const { return m_value; }

protected:
    // The clamp keeps the fill inside the track: 0.4 paints two fifths of the width, and anything
    // above 1 paints a full bar.
    void paintEvent(QPaintEvent*) override { paintRunBar(this, width() * std::clamp(m_value, 0.0, 1.0), m_color); }

private:
    double m_value;
    QColor m_color;
};

} // namespace

// Whichever comes first ends the wait: the answer to this very creation, or the time. The
// view the answer names is the one the run goes on with; another view the list gains meanwhile
// under the same title (the user's own, say) is never taken for it.
class ArticleWait : public QObject {
    Q_OBJECT
public:
    // The answer may arrive while the constructor is still running, before anyone can connect to
    // done(). Whoever makes this object must look at `ended` before waiting for the signal.
    ArticleWait(std::shared_ptr<workspace::ViewListBloc> views, workspace::views_event::CreateView event, int timeoutMs)
    {
        QTimer::singleShot(timeoutMs, this, [this] { end(std::nullopt); });
        create(std::move(views), std::move(event));
    }
    std::optional<workspace::ViewEntity> found;
    bool ended = false;

Q_SIGNALS:
    void done();

private:
    // Both parameters are taken by value, so the coroutine owns them and the list stays alive
    // until the answer is in, even if this object is deleted meanwhile.
    QCoro::Task<> create(std::shared_ptr<workspace::ViewListBloc> views, workspace::views_event::CreateView event)
    {
        QPointer<ArticleWait> self(this);
        auto creating = views->createViewAndWait(std::move(event));
        std::optional<workspace::ViewEntity> made = co_await std::move(creating);
        // The pointer lives in the coroutine's own frame and can be read after the object is gone;
        // the answer is then dropped.
        if (self)
            self->end(std::move(made));
    }
    void end(std::optional<workspace::ViewEntity> view)
    {
        // The first caller settles the result. If the time runs out first, `found` stays empty and
        // a later answer changes nothing, so done() is emitted at most once.
        if (ended)
            return;
        ended = true;
        found = std::move(view);
        Q_EMIT done();
    }
};

// One shared, changeable set of timings for the process. A wait reads it when it starts, so a
// change affects later waits and not one already running.
HotArticleTimings& hotArticleTimings()
{
    static HotArticleTimings timings;
    return timings;
}

HotArticleCreationView::HotArticleCreationView(TaskRunnerController& controller, const PlannedTask& task, HotArticleCreationInputs inputs,
                                               QWidget* parent)
    : QWidget(parent), m_controller(controller), m_task(task), m_inputs(std::move(inputs)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("HotArticleCreationView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Started after the constructor so that a failure reported at once never reaches the running
    // view while it is still placing this one.
    QTimer::singleShot(0, this, [this] { createHotArticle(); });
}

HotArticleCreationView::~HotArticleCreationView() = default;

// The editor stores articles as document JSON, so the Markdown is converted before the view is
// created.
QString HotArticleCreationView::articleContent(const QString& markdown)
{
    const editor::Document document = editor::applicationMarkdownToDocument(markdown);
    return QString::fromUtf8(document.toJsonText());
}

// Removes a leading heading that merely repeats the title, which the article carries separately.
// With the title "Spring", the text "# Spring", a blank line and "Text" comes back as "Text". When
// the heading does not match, the Markdown is returned untouched, leading blank lines included.
QString HotArticleCreationView::articleBody(const QString& markdown, const QString& title)
{
    QStringList lines = markdown.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size())
        return markdown;
    const QString head = lines[first].trimmed();
    qsizetype level = 0;
    while (level < head.size() && head[level] == QLatin1Char('#'))
        ++level;
    // A heading needs one to six # signs followed by a space, so "#Spring" and seven signs are
    // body text. The size test also protects the index after it when the line consists of # signs
    // alone.
    if (level == 0 || level > 6 || level == head.size() || !head[level].isSpace())
        return markdown;
    if (head.mid(level).trimmed() != title.trimmed())
        return markdown;
    // Blank lines below the removed heading go too. If nothing follows, the body is empty.
    qsizetype rest = first + 1;
    while (rest < lines.size() && lines[rest].trimmed().isEmpty())
        ++rest;
    return lines.mid(rest).join(QLatin1Char('\n'));
}

// Runs the steps in order, and a failed check ends the run through failImport(). `self` is tested
// after each wait, because the widget can be deleted while the coroutine is suspended.
QCoro::Task<> HotArticleCreationView::createHotArticle()
{
    QPointer<HotArticleCreationView> self(this);
    if (!m_inputs.content || m_inputs.content->isEmpty()) {
        failImport(kEmptyContent);
        co_return;
    }
    // A list handed in wins; otherwise the window is searched now, when the widget has been
    // placed. The find is kept in m_inputs because the publishing page needs the same list later.
    if (!m_inputs.views)
        m_inputs.views = findHolderInWindow<workspace::ViewListBloc>(this);
    if (!m_inputs.views) {
        failImport(kImportErrorLead + QStringLiteral("no workspace view list"));
        co_return;
    }
    m_statusText = kImporting;
    rebuild();

    // Without a title of its own the article takes the task's, and the same title decides which
    // heading articleBody() drops.
    const QString title = m_inputs.title.value_or(m_task.title);
    const QString content = articleContent(articleBody(*m_inputs.content, title));
    // Made without the user: their selection and open editor stay where they are.
    workspace::views_event::CreateView event {QStringLiteral("article"), content, title, false};
    auto waiting = waitForArticle(std::move(event));
    const std::optional<workspace::ViewEntity> created = co_await std::move(waiting);
    if (!self)
        co_return;
    m_createdView = created;
    // Covers both a wait that ran out and an answer without a view; both end the run with the same
    // message.
    if (!created) {
        failImport(kArticleTimeout);
        co_return;
    }
    // Pictures are finished before publishing starts, so the publishers do not overtake them.
    // attachImages() returns nothing, and its failure does not stop the run.
    if (m_inputs.images && !m_inputs.images->isEmpty()) {
        co_await attachImages(*created, *m_inputs.images);
        if (!self)
            co_return;
    }
    m_isProcessing = false;
    m_showPublish = true;
    // Has to come before startPublishing(), which passes on the m_publish that rebuild() creates.
    rebuild();
    startPublishing();
}

QCoro::Task<std::optional<workspace::ViewEntity>> HotArticleCreationView::waitForArticle(workspace::views_event::CreateView event)
{
    QPointer<HotArticleCreationView> self(this);
    auto* wait = new ArticleWait(m_inputs.views, std::move(event), hotArticleTimings().articleWaitMs);
    // As a child the wait is destroyed together with this view, so `wait` may be used below only
    // after `self` has been tested.
    wait->setParent(this);
    // An answer that came during construction has already emitted done(), and waiting for it now
    // would only run into the timeout. The extra second lets the wait's own timer fire first, so
    // this limit is just a backstop.
    if (!wait->ended)
        (void)co_await waitForSignal(wait, &ArticleWait::done, std::chrono::milliseconds(hotArticleTimings().articleWaitMs + 1'000));
    if (!self)
        co_return std::nullopt;
    std::optional<workspace::ViewEntity> found = wait->found;
    wait->deleteLater();
    co_return found;
}

// Built outside the coroutine: GCC 12 cannot keep a braced JSON initialiser in a coroutine frame.
Json addMediaBody(const workspace::ViewEntity& view, const QStringList& images)
{
    Json urls = Json::array();
    for (const QString& url : images)
        urls.push_back(url.toStdString());
    return Json {{"view_id", view.id.toStdString()},
                 {"user_workspace_id", view.userWorkspaceID.toStdString()},
                 {"media_url", urls},
                 {"sort_order", 0}};
}

Json coverTypeBody(const workspace::ViewEntity& view, int coverType)
{
    return Json {{"view_id", view.id.toStdString()}, {"cover_type", coverType}};
}

// The arguments are copies because the caller's objects need not outlive the two requests. The
// cover type is sent only after the pictures were accepted, as it depends on their number.
QCoro::Task<> HotArticleCreationView::attachImages(workspace::ViewEntity view, QStringList images)
{
    const Json media = addMediaBody(view, images);
    auto adding = apiClient().post(QStringLiteral("/api/v1/user-workspace-view-add-media"), media);
    const Result<ApiResponse> added = co_await std::move(adding);
    // Two things can go wrong: the request itself, or a reply that reports no success. The log
    // line takes its reason from whichever applies.
    if (!added.ok() || !added.value().success) {
        // The article goes on to publishing with the cover it was created with.
        logWarn(kTag + QStringLiteral("the pictures of 文章:%1 were not added: %2")
                           .arg(view.name, added.ok() ? added.value().msg.value_or(QString()) : added.error().message));
        co_return;
    }
    writeConsoleLine(QStringLiteral("文章:") + view.name + QStringLiteral(" 添加图片 ") + QString::number(images.size())
                     + QStringLiteral(" 张成功"));
    // One or two pictures give cover type 1, three or more give 3.
    const int coverType = images.size() < 3 ? 1 : 3;
    auto updating = apiClient().post(QStringLiteral("/api/v1/update-workspace-view"), coverTypeBody(view, coverType));
    const Result<ApiResponse> cover = co_await std::move(updating);
    if (cover.ok() && cover.value().success)
        writeConsoleLine(QStringLiteral("更新爆文封面类型成功 cover_type: ") + QString::number(coverType) + QStringLiteral(" "));
    else
        logWarn(kTag + QStringLiteral("the cover type of 文章:%1 was not set").arg(view.name));
}

// The page is rebuilt with the error before the runner hears of it. A run that is no longer active
// is left alone, so an import that fails late does not fail it a second time.
void HotArticleCreationView::failImport(const QString& error)
{
    m_isProcessing = false;
    m_errors << error;
    logWarn(kTag + error);
    rebuild();
    // The run ends here with its reason instead of waiting for the watchdog.
    const TaskRunnerState& state = m_controller.state();
    if (state.isRunning && state.currentTask)
        (void)m_controller.failTask(error);
}

namespace {

// The execution result of a run that published, as the back end keeps it.
Json publishedRunResult(const QString& taskId, const std::optional<QString>& content, const std::optional<QString>& title,
                        bool published, const QStringList& messages, bool success, const QStringList& publishedTo = {})
{
    // Made as an array explicitly, so that a run without messages stores [] and not null.
    Json platforms = Json::array();
    for (const QString& message : messages)
        platforms.push_back(message.toStdString());
    Json result {{"content", content.value_or(QString()).toStdString()},
                 {"title", title ? Json(title->toStdString()) : Json(nullptr)},
                 {"published", published},
                 {"platforms", platforms},
                 {"success", success}};
    // The key is left out when no places are known, so a reader must not expect it in every
    // result.
    if (!publishedTo.isEmpty()) {
        Json places = Json::array();
        for (const QString& place : publishedTo)
            places.push_back(place.toStdString());
        result["published_to"] = std::move(places);
    }
    return Json {{"task_id", taskId.toStdString()}, {"result", std::move(result)}};
}

// The end of a run's publishing, reported to the runner whether or not the view that started it
// still stands: the run must not wait for a page.
void reportPublishOutcome(const QString& taskId, const std::optional<QString>& content, const std::optional<QString>& title,
                          bool success, const QStringList& messages, const QStringList& publishedTo = {})
{
    // The controller is looked up at the time of the report and not captured, since it may be gone
    // by then; in that case there is no one to tell.
    const std::shared_ptr<TaskRunnerController> controller = liveTaskRunnerController();
    if (!controller)
        return;
    const TaskRunnerState& state = controller->state();
    // The id test keeps a late report from ending a different task that has started since.
    if (!state.isRunning || !state.currentTask || state.currentTask->id != taskId) {
        // The run ended before this report, with what the publishers had said by then: a success
        // is told once more, so the task does not stay failed for an article that went out.
        if (success)
            (void)controller->service().reportLatePublishing(taskId, publishedRunResult(taskId, content, title, true, messages, true, publishedTo));
        return;
    }
    if (!success) {
        // A failed publish ends the run as failed; the article stays in the workspace.
        (void)controller->failTask(messages.join(QStringLiteral("；")));
        return;
    }
    (void)controller->completeTask(publishedRunResult(taskId, content, title, true, messages, true, publishedTo));
}

} // namespace

// Needs m_createdView and m_publish to be set. What the callbacks need is copied into locals
// first, because they can be called after this view is deleted.
void HotArticleCreationView::startPublishing()
{
    if (m_task.targetAccountIds.isEmpty()) {
        // No account to publish to: nothing would ever report.
        failImport(kNoAccount);
        return;
    }
    publish::AutoPublishRun::Options options;
    options.bloc = m_publish;
    options.view = *m_createdView;
    options.accountIds = m_task.targetAccountIds;
    QPointer<HotArticleCreationView> self(this);
    const QString taskId = m_task.id;
    const std::optional<QString> content = m_inputs.content;
    const std::optional<QString> title = m_inputs.title;
    // Held weakly so that the callback alone does not keep the bloc alive. If it is gone when the
    // run finishes, the places are simply empty.
    const std::weak_ptr<publish::PublishIIBloc> bloc = m_publish;
    // The page is updated only if it still stands, but the runner is told either way. Places are
    // read only after a success.
    options.onFinished = [self, taskId, content, title, bloc](bool success, const QStringList& messages) {
        if (self)
            self->showPublishReport(success, messages);
        const std::shared_ptr<publish::PublishIIBloc> held = bloc.lock();
        const QStringList places = held && success ? publish::publishedPlacesOfRun(held->state()) : QStringList();
        reportPublishOutcome(taskId, content, title, success, messages, places);
    };
    // The run does not wait for the panel to be shown: the sheet is mostly hidden.
    m_run = publish::AutoPublishRuns::instance().start(std::move(options));
    const std::weak_ptr<publish::AutoPublishRun> run = m_run;
    // Gives the result as it stands while publishers are still at work. If one of three accounts
    // has succeeded, "published" is true but "success" stays false, because the run is not
    // finished. A run that no longer exists reports the defaults.
    const auto soFar = [run, taskId, content, title] {
        const std::shared_ptr<publish::AutoPublishRun> live = run.lock();
        const publish::AutoPublishSoFar reported = live ? live->soFar() : publish::AutoPublishSoFar {};
        return TaskRunnerService::PublishingSoFar {
            reported.anySucceeded, publishedRunResult(taskId, content, title, reported.anySucceeded, reported.messages, false)};
    };
    // The service gets two callbacks for this task: one that tries to stop the publishing, and
    // soFar for the interim result. A run that is already gone answers true, the same as one whose
    // stopUnlessSent() does.
    m_controller.service().setRunPublishing(taskId, [run] {
        const std::shared_ptr<publish::AutoPublishRun> live = run.lock();
        return !live || live->stopUnlessSent();
    }, soFar);
}

// The fields are set before the signal because the connected page reads them in its handler.
void HotArticleCreationView::showPublishReport(bool success, const QStringList& messages)
{
    m_publishCompleted = true;
    m_publishSucceeded = success;
    m_publishMessages = messages;
    Q_EMIT publishReported();
}

// Takes the same two steps as the run's own callback but passes no places, so the stored result
// has no "published_to".
void HotArticleCreationView::onAutoPublishFinished(bool success, const QStringList& messages)
{
    showPublishReport(success, messages);
    reportPublishOutcome(m_task.id, m_inputs.content, m_inputs.title, success, messages);
}

// The processing page is a snapshot and is built anew on each call. The publishing page is built
// once and kept, since it updates itself from the bloc and from publishReported().
void HotArticleCreationView::rebuild()
{
    const bool publishing = showsPublish();
    if (m_body && publishing && m_bodyIsPublishing)
        return;
    if (publishing && !m_publish) {
        m_publish = std::make_shared<publish::PublishIIBloc>();
        // The run takes its article out of the window's works once its publishers start, as a
        // publish from the publishing page does: a published work is not offered for publishing
        // again (and goes back when no account published it).
        m_publish->setViewList(m_inputs.views);
        // The bloc is initialised before the created article is selected in it; both events are
        // queued before the page that reads its state is built.
        m_publish->add(publish::publish_event::Initial {});
        m_publish->add(publish::publish_event::SelectView {*m_createdView});
    }
    if (m_body) {
        // deleteLater() acts only when control returns to the event loop, so the old page is
        // hidden at once to keep the two from showing together.
        m_body->hide();
        m_body->deleteLater();
    }
    m_bodyIsPublishing = publishing;
    m_body = publishing ? buildPublishing() : buildProcessing();
    m_layout->addWidget(m_body);
}

// Reads the member fields once; a later change shows only after another rebuild(). The spinner
// belongs to a running import and the error parts to a failed one, and failImport() switches from
// the first to the second.
QWidget* HotArticleCreationView::buildProcessing()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("importProcessing"));
    QVBoxLayout* column = centredColumn(body);
    const bool failed = !m_errors.isEmpty();
    const QColor error = RunColors::failure();
    if (m_isProcessing)
        column->addWidget(new Spinner(40, 3, std::nullopt, body), 0, Qt::AlignHCenter);
    if (failed)
        column->addWidget(new SvgIcon(kErrorIcon, M::kLargeIcon, error, IconBlendMode::srcIn, body), 0, Qt::AlignHCenter);
    auto* status = new AppText(m_statusText, textStyle(TextOverflow::ellipsis, double(M::kTitleSize), 700, Qt::AlignCenter, 2), body);
    status->setObjectName(QStringLiteral("importStatus"));
    column->addWidget(status);
    column->addWidget(new AppText(m_isProcessing ? QStringLiteral("文章内容已生成，正在将内容导入到爆文编辑器中") : QStringLiteral("处理完成"),
                                  textStyle(TextOverflow::ellipsis, double(M::kBodySize), 400, Qt::AlignCenter, 2), body));
    if (m_inputs.title) {
        auto* box = new TintedBox(withAlpha(appColors().primary, 0.08), false, body);
        box->column()->addWidget(new AppText(QStringLiteral("标题: ") + *m_inputs.title,
                                             textStyle(TextOverflow::ellipsis, double(M::kBodySize), 700, Qt::AlignCenter, 2), box));
        column->addWidget(box);
    }
    if (failed) {
        auto* box = new TintedBox(withAlpha(error, 0.1), false, body);
        auto* lines = new QLabel(m_errors.join(QLatin1Char('\n')), box);
        // Error messages may contain angle brackets, which QLabel would otherwise be free to
        // interpret as rich text.
        lines->setTextFormat(Qt::PlainText);
        lines->setWordWrap(true);
        lines->setFont(uiFont(M::kBodySize));
        QPalette palette = lines->palette();
        palette.setColor(QPalette::WindowText, error);
        lines->setPalette(palette);
        lines->setObjectName(QStringLiteral("importErrors"));
        box->column()->addWidget(lines);
        column->addWidget(box);
    }
    // The runner counts in percent and the bar from 0 to 1, so a progress of 40 gives 0.4. Once
    // processing has ended, with or without an error, the bar is full.
    const double value = m_isProcessing ? m_controller.state().progress / 100.0 : 1.0;
    column->addWidget(new ValueBar(value, failed ? error : appColors().primary, body));
    column->addWidget(new AppText(failed ? QStringLiteral("处理过程中遇到错误，请检查上方提示") : QStringLiteral("请稍候，处理过程需要几秒钟..."),
                                  textStyle(TextOverflow::ellipsis, double(M::kCaptionSize), 400, Qt::AlignCenter, 2,
                                                  appColors().secondaryText),
                                  body));
    return body;
}

// Puts two widgets into one stack, the progress panel and the article column, of which follow()
// shows one at a time. Requires m_publish and m_createdView, which are dereferenced without a
// test.
QWidget* HotArticleCreationView::buildPublishing()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("importPublishing"));
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* progress = new publish::PublishProgressPanel(m_publish.get(), body);
    progress->setObjectName(QStringLiteral("publishProgress"));
    auto* column = new QWidget(body);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(M::kPadding, M::kPadding, M::kPadding, M::kPadding);
    layout->setSpacing(M::kGap);

    auto* card = new TintedBox(withAlpha(RunColors::success(), 0.1), false, column);
    auto* row = new QHBoxLayout;
    row->addWidget(new SvgIcon(kCreatedIcon, 24, RunColors::success(), IconBlendMode::srcIn, card));
    auto* created = new AppText(QStringLiteral("爆文创建成功: ") + m_createdView->name,
                                textStyle(TextOverflow::ellipsis, double(M::kBodySize), 700), card);
    created->setObjectName(QStringLiteral("articleCreated"));
    row->addWidget(created, 1);
    auto* chip = new QWidget(card);
    chip->setObjectName(QStringLiteral("publishedChip"));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(new SvgIcon(kPublishedIcon, 14, RunColors::success(), IconBlendMode::srcIn, chip));
    chipRow->addWidget(new AppText(QStringLiteral("已发布"), textStyle(TextOverflow::clip, double(M::kCaptionSize), 600, Qt::AlignLeft | Qt::AlignVCenter,
                                                                           1, RunColors::success()),
                                   chip));
    row->addWidget(chip);
    card->column()->addLayout(row);
    layout->addWidget(card);
    auto* messages = new TintedBox(std::nullopt, false, column);
    messages->setObjectName(QStringLiteral("publishMessages"));
    messages->column()->addWidget(new AppText(QStringLiteral("发布状态:"), textStyle(TextOverflow::clip, double(M::kBodySize), 700), messages));
    auto* lines = new AppText({}, textStyle(TextOverflow::visible, double(M::kBodySize), 400, Qt::AlignLeft | Qt::AlignTop, 20), messages);
    messages->column()->addWidget(lines);
    layout->addWidget(messages);

    publish::PublishContentPanelOptions options;
    options.views = m_inputs.views;
    options.appearance = findHolderInWindow<AppearanceSettingsCubit>(this);
    options.publish = m_publish;
    // Given the same accounts, the panel shows the run already started for the view.
    options.accountIds = m_task.targetAccountIds;
    options.viewId = m_createdView->id;
    layout->addWidget(new publish::PublishContentPanel(std::move(options), column), 1);
    stack->addWidget(progress);
    stack->addWidget(column, 1);

    // The captured widgets are all inside `body`, so this must not run after `body` is deleted;
    // that is why `body` is given as the context for both connections below.
    auto follow = [this, progress, column, chip, messages, lines](const publish::PublishIIState& state) {
        progress->setVisible(state.isPublishing);
        column->setVisible(!state.isPublishing);
        chip->setVisible(showsPublishedChip());
        messages->setVisible(!m_publishMessages.isEmpty());
        lines->setText(m_publishMessages.join(QLatin1Char('\n')));
    };
    // Called once by hand so that the widgets match the present state before the first change
    // arrives.
    follow(m_publish->state());
    m_publish->subscribe(body, follow);
    // The final report is stored in this view and not in the bloc's state, so the chip and the
    // messages need this second trigger to appear.
    connect(this, &HotArticleCreationView::publishReported, body, [this, follow] { follow(m_publish->state()); });
    return body;
}

} // namespace ltt::tasks

#include "hot_article_creation_view.moc"

#include "moc_hot_article_creation_view.cpp"
