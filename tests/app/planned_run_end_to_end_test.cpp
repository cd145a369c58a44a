// A planned task due now, taken by the runner while its sheet is hidden, goes all the way through
// the application's own pieces: the virtual-human creation panel the application installs chooses
// the task's persona and starts the creation on the local back end, the streamed text becomes a new
// article in the workspace, and that article goes out to the bound Toutiao account on the creator
// sites' stand-in. The user's own article stays the selected one, and open in their editor,
// throughout. The runner is the one the application's start-up step makes, with the signed-in
// user's journal, so that a quit and a new start go through the same steps as the application's.

#include "tasks/ui/run_fixture.h"

#include "app/instant_creation_page_install.h"
#include "core/startup_task.h"
#include "core/user_session.h"
#include "creation/input/ui/virtual_human_creation_panel.h"
#include "desktop/browser_fingerprint.h"
#include "editor/core/editor_state.h"
#include "editor/view_editor_page.h"
#include "local-backend/creator_site_stand_in.h"
#include "local-backend/pending_post_routes.h"
#include "local-backend/publish_job_routes.h"
#include "local-backend/stand_in_signatures.h"
#include "local-backend/workspace_routes.h"
#include "platforms/cookie_cipher.h"
#include "platforms/platform_bloc.h"
#include "platforms/request_signer.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/publish_validation.h"
#include "publishers/publishers.h"
#include "shell/route_table.h"
#include "support/temp_data_dir.h"
#include "support/udp_collector.h"
#include "tasks/run_journal.h"
#include "tasks/task_runner_init_task.h"
#include "workspace/document_service.h"
#include "workspace/editor_document_json.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

namespace ltt::tasks::test {
namespace {

// Signs Toutiao's requests as the stand-in recomputes them, without the signing script.
class StandInSigner : public platforms::RequestSigner {
public:
    QCoro::Task<Json> sign(platforms::SigningScript, QList<Json> arguments) override
    {
        const auto text = [&](qsizetype i) { return arguments.value(i).is_string() ? arguments.value(i).get<std::string>() : std::string(); };
        co_return Json(backend::standInToutiaoSignature(text(0), text(1), text(2)));
    }
};

// Where Toutiao's draft and publish requests go, on the site's host.
constexpr const char* kArticlePath = "/mp/agw/article/publish";

class PlannedRunEndToEndTest : public RunViewsTest {
protected:
    void SetUp() override
    {
        RunViewsTest::SetUp();
        // The application's panel instead of the fixture's stand-in, without its waits.
        installInstantCreationPage();
        creation::plannedRunTimings() = {10'000, 20};

        // The cookie key is the user's uuid and the key piece: 19 + 13 bytes, an AES-256 key.
        UserProfile user;
        user.uuid = QStringLiteral("1234567890123456789");
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        ASSERT_TRUE(storeUser(user).ok());
        ASSERT_GT(m_sites.start(), 0);
        AppConfig::instance().set(QStringLiteral("CREATOR_SITES_URL"), QString::fromStdString(m_sites.origin()));
        AppConfig::instance().set(QStringLiteral("COOKIE_KEY_PIECE"), QStringLiteral("0123456789abc"));
        desktop::setBrowserFingerprint(Json {{"userAgent", "LttTest/1.0 AppleWebKit/537.36"}});
        publishers::resetDefaultHeaderMaps();
        publishers::installPlatformPublishers();
        platforms::setRequestSigner(std::make_shared<StandInSigner>());
        publish::setPlatformLoginCheck([](platforms::PlatformEntity account) { return platforms::checkPlatformLogin(std::move(account)); });

        // A view id is published once per process: each case's views take ids of their own.
        static int cases = 0;
        m_backend.withState([](backend::Json& state) { state["workspace_views"]["next_id"] = 1000 + 100 * ++cases; });

        m_databases = demoUserDatabases(m_dir.path());
        // The publishing pushes the user's unsent documents first, through the application's registry.
        ServiceRegistry::instance().registerSingleton<workspace::UserDatabaseRegistry>(m_databases);
        m_views = demoViewList(m_databases);

        // The fixture's runner goes; the application's start makes the one the cases use.
        m_controller->destroyTaskRunnerController();
        m_controller.reset();
        m_service->dispose();
        startApplication();
    }
    void TearDown() override
    {
        m_view.reset();
        m_editor.reset();
        m_sites.setStalled(kArticlePath, false);
        if (m_creationHeld)
            m_creationHeld->store(true);
        m_views->close();
        publish::setPlatformLoginCheck({});
        publish::clearPublisherFactories();
        platforms::setRequestSigner(nullptr);
        routePages().instantCreation = {};
        creation::plannedRunTimings() = {};
        RunViewsTest::TearDown();
        m_sites.stop();
        publishers::resetDefaultHeaderMaps();
        desktop::resetBrowserFingerprint();
        AppConfig::instance().clear();
    }

    // A Toutiao account of the demo user whose stored cookies carry the login cookie.
    std::string toutiaoAccount(const char* name)
    {
        platforms::BrowserCookie login;
        login.name = QStringLiteral("toutiao_sso_user");
        login.value = QStringLiteral("sso-%1").arg(QString::fromLatin1(name));
        const QString cookie = platforms::encryptCookieList({login}).value();
        return backend::PendingPostRoutes::addAccount(m_backend, backend::LocalBackend::kDemoUserId,
                                                      Json {{"platform", "toutiao"},
                                                            {"platform_username", name},
                                                            {"cookie", toStd(cookie)},
                                                            {"extra", R"({"id_str": "1700000000000001"})"}})["id"]
            .get<std::string>();
    }
    // The user's own article, made and selected before the run.
    workspace::ViewEntity ownArticle()
    {
        const std::optional<workspace::ViewEntity> own = userMakesArticle(*m_views, QStringLiteral("我的文章"));
        if (!own)
            throw std::runtime_error("the user's article was not made");
        return *own;
    }
    // The user's editor, as the window shows it: it opens the selected article.
    void openEditor(const workspace::ViewEntity& view)
    {
        editor::ViewEditorPageOptions options;
        options.views = m_views;
        options.documents = std::make_shared<workspace::DocumentService>(m_databases);
        const QString folder = m_dir.path();
        options.editor.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        m_editor = std::make_unique<editor::ViewEditorPage>(options);
        m_editor->resize(900, 700);
        m_editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
        ASSERT_TRUE(spinUntil([&] { return m_editor->openViewId() == view.id && m_editor->editorPage(); }));
    }
    // The open editor's document, as it would be stored.
    QString editorText() const
    {
        if (!m_editor || !m_editor->editorPage())
            return {};
        return workspace::EditorDocumentJson::encode(m_editor->editorPage()->state().document());
    }

    // The application's start: its runner step makes the service from the registry, which gives
    // it the signed-in user's journal and starts its first reload.
    void startApplication()
    {
        const std::shared_ptr<FakeRunnerClock> clock = m_clock;
        ServiceRegistry::instance().registerLazySingleton<TaskRunnerService>([clock] { return TaskRunnerService::create(clock); });
        m_runnerStep = std::make_unique<TaskRunnerInitTask>();
        StartupContext context {ServiceRegistry::instance()};
        awaitDone(m_runnerStep->run(context));
        m_service = ServiceRegistry::instance().get<TaskRunnerService>();
        m_controller = sharedTaskRunnerController();
    }
    // The application's end as it quits: the window goes with the runner's view, then the
    // runner's step ends the controller and the service.
    void quitApplication()
    {
        m_view.reset();
        awaitDone(m_runnerStep->dispose());
        m_runnerStep.reset();
        m_controller.reset();
        m_service.reset();
    }

    // The creation streams its first words and then only keeps its line alive, until the flag
    // this answers is set: a creation under way for as long as the case needs.
    std::shared_ptr<std::atomic<bool>> holdCreation()
    {
        auto released = std::make_shared<std::atomic<bool>>(false);
        m_creationHeld = released;
        m_backend.route("POST", backend::CreationRoutes::kStreamPath, [released](const backend::Call&) {
            backend::Reply reply = backend::Reply::stream({}, 20);
            auto started = std::make_shared<bool>(false);
            reply.nextChunk = [released, started]() -> std::optional<std::string> {
                if (released->load())
                    return std::nullopt;
                const backend::Json event = *started
                    ? backend::Json {{"event", "ping"}}
                    : backend::Json {{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", "开头"}}}};
                *started = true;
                return "data: " + event.dump() + "\n\n";
            };
            return reply;
        });
        return released;
    }
    // Plans "城市夜跑" for now, to publish to `account`, and lets the hidden runner start it.
    void planAndStart(const std::string& account)
    {
        backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                     {{"title", "城市夜跑"}, {"scheduledTime", toStd(taskWireTime(at(10)))}, {"status", "scheduled"},
                                      {"virtualHumanId", "vh-own-1"}, {"shouldPublish", true}, {"targetAccountIds", {account}}});
        m_view = std::make_unique<RunningTaskView>(*m_controller);
        m_view->setViewList(m_views);
        startDueTask();
    }
    // The same, and the run taken to its end.
    void planAndRunToItsEnd(const std::string& account)
    {
        planAndStart(account);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(spinUntil([&] { return reports().size() >= 2; }, 60'000)) << "the run ends on its own\n" << publishLog();
    }
    std::vector<backend::Json> bodiesTo(const std::string& path) const
    {
        std::vector<backend::Json> out;
        for (const auto& request : m_backend.requests(path))
            out.push_back(request.json());
        return out;
    }

    // The publishing lines of the log, to say where a run that went wrong stopped.
    std::string publishLog()
    {
        std::string out;
        for (const QByteArray& line : m_log.datagrams(0))
            if (line.contains("发布") || line.contains("账号"))
                out += line.toStdString() + "\n";
        for (const auto& request : m_backend.requests())
            out += request.method + " " + request.path + " " + request.body.substr(0, 200) + "\n";
        return out;
    }

    ltt::test::TempDataDir m_dir;
    std::shared_ptr<workspace::UserDatabaseRegistry> m_databases;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    std::unique_ptr<editor::ViewEditorPage> m_editor;
    std::unique_ptr<TaskRunnerInitTask> m_runnerStep;
    std::shared_ptr<std::atomic<bool>> m_creationHeld;
    backend::CreatorSiteStandIn m_sites;
    ltt::test::UdpCollector m_log;
};

TEST_F(PlannedRunEndToEndTest, aDueTaskIsCreatedByTheRealPanelSavedAsANewArticleAndPublishedToItsAccountWhileTheSheetIsHidden)
{
    const workspace::ViewEntity own = ownArticle();
    ASSERT_EQ(m_views->state().selectedView()->id, own.id);
    openEditor(own);
    if (HasFatalFailure())
        return;
    const QPointer<editor::EditorPage> openPage = m_editor->editorPage();
    const QString openText = editorText();
    QSignalSpy reopened(m_editor.get(), &editor::ViewEditorPage::viewOpened);
    const std::string account = toutiaoAccount("甲");
    planAndRunToItsEnd(account);
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 completed"})) << publishLog();
    const backend::Json result = lastResult();
    ASSERT_TRUE(result.contains("result")) << result.dump();
    const std::string created = result["result"].value("content", "");
    EXPECT_EQ(result["result"].value("published", false), true) << result.dump();
    EXPECT_EQ(result["result"].value("success", false), true) << result.dump();
    EXPECT_EQ(result["result"].value("platforms", backend::Json()), backend::Json({"发布完成"})) << result.dump();
    EXPECT_TRUE(spinUntil([&] { return serverStatus("1") == "completed"; })) << serverStatus("1");

    const auto streams = bodiesTo(backend::CreationRoutes::kStreamPath);
    ASSERT_EQ(streams.size(), 1u) << "one creation, streamed on the back end";
    EXPECT_NE(streams[0].dump().find("城市夜跑"), std::string::npos) << streams[0].dump();
    ASSERT_FALSE(created.empty());

    const auto views = bodiesTo("/api/v1/create-workspace-view");
    ASSERT_EQ(views.size(), 2u) << "the user's article and the run's";
    EXPECT_EQ(views[1].value("title", ""), "城市夜跑");

    const std::vector<backend::Json> jobs = backend::PublishJobRoutes::jobs(m_backend);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front()["status"], "complete");
    const backend::Json progress = backend::Json::parse(jobs.front()["publish_data"].get<std::string>());
    ASSERT_EQ(progress.size(), 1u) << progress.dump();
    EXPECT_EQ(progress[account]["status"], "success") << progress.dump();
    const std::string viewId = jobs.front().value("view_id", "");
    EXPECT_TRUE(spinUntil([&] { return backend::WorkspaceRoutes::view(m_backend, viewId)->value("status", "") == "published"; }));
    ASSERT_TRUE(backend::WorkspaceRoutes::view(m_backend, own.id.toStdString()));
    EXPECT_NE(backend::WorkspaceRoutes::view(m_backend, own.id.toStdString())->value("status", ""), "published");
    // The published article is no longer offered among the works; the user's own stays.
    const auto listed = [&](const std::string& id) {
        const auto& listedViews = m_views->state().views;
        return std::any_of(listedViews.begin(), listedViews.end(), [&](const workspace::ViewEntity& v) { return v.id.toStdString() == id; });
    };
    EXPECT_FALSE(listed(viewId));
    EXPECT_TRUE(listed(own.id.toStdString()));
    // The end of the run says where it published.
    EXPECT_EQ(result["result"].value("published_to", backend::Json()), backend::Json({"今日头条 甲"})) << result.dump();

    const auto articles = m_sites.toutiao().articles();
    ASSERT_EQ(articles.size(), 1u) << "exactly the run's article went out";
    EXPECT_EQ(articles[0].value("title", ""), "城市夜跑");
    // Every paragraph of the created text reached the site.
    const std::string sent = articles[0].value("content", "");
    int paragraphs = 0;
    for (const QString& line : QString::fromStdString(created).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('-')))
            continue;
        ++paragraphs;
        EXPECT_NE(sent.find(toStd(line)), std::string::npos) << line.toStdString() << "\n" << sent;
    }
    EXPECT_GT(paragraphs, 0);

    ASSERT_TRUE(m_views->state().selectedView());
    EXPECT_EQ(m_views->state().selectedView()->id, own.id);
    EXPECT_FALSE(m_view->isVisible());
    // The editor the user had open still shows their article, the same page over the same text.
    EXPECT_EQ(m_editor->openViewId(), own.id);
    EXPECT_EQ(m_editor->editorPage(), openPage.data());
    EXPECT_FALSE(openPage.isNull());
    EXPECT_EQ(editorText(), openText);
    EXPECT_EQ(reopened.count(), 0);
}

TEST_F(PlannedRunEndToEndTest, aDraftTheSiteRefusesFailsTheTaskWithTheSitesMessageAndMarksNothingPublished)
{
    const workspace::ViewEntity own = ownArticle();
    ASSERT_EQ(m_views->state().selectedView()->id, own.id);
    const std::string account = toutiaoAccount("甲");
    m_sites.toutiao().setDraftAnswer(backend::Json {{"err_no", 1}, {"message", "标题重复"}, {"data", backend::Json::object()}});
    planAndRunToItsEnd(account);

    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 failed"})) << publishLog();
    EXPECT_TRUE(spinUntil([&] { return serverStatus("1") == "failed"; })) << serverStatus("1");
    const std::string failure = lastResult().value("错误信息", "");
    EXPECT_NE(failure.find("标题重复"), std::string::npos) << failure;
    EXPECT_EQ(bodiesTo(backend::CreationRoutes::kStreamPath).size(), 1u);
    ASSERT_EQ(bodiesTo("/api/v1/create-workspace-view").size(), 2u) << "the run's article stays in the workspace";

    EXPECT_TRUE(m_sites.toutiao().articles().empty());
    const std::vector<backend::Json> jobs = backend::PublishJobRoutes::jobs(m_backend);
    ASSERT_EQ(jobs.size(), 1u);
    const std::string viewId = jobs.front().value("view_id", "");
    ASSERT_TRUE(backend::WorkspaceRoutes::view(m_backend, viewId));
    EXPECT_NE(backend::WorkspaceRoutes::view(m_backend, viewId)->value("status", ""), "published");
    EXPECT_NE(backend::WorkspaceRoutes::view(m_backend, own.id.toStdString())->value("status", ""), "published");
    ASSERT_TRUE(m_views->state().selectedView());
    EXPECT_EQ(m_views->state().selectedView()->id, own.id);
}

TEST_F(PlannedRunEndToEndTest, aStopWhileTheCreationStreamsCancelsTheTaskAndMakesNoArticleNorPublish)
{
    const std::string account = toutiaoAccount("甲");
    const auto release = holdCreation();
    planAndStart(account);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(spinUntil([&] { return !m_backend.requests(backend::CreationRoutes::kStreamPath).empty(); }));

    bool stopped = false;
    auto stop = [&]() -> QCoro::Task<> { stopped = co_await m_controller->stopRunningTask(); };
    awaitDone(stop());
    release->store(true);
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 cancelled"}));
    EXPECT_TRUE(spinUntil([&] { return !m_service->state().isRunning; }));
    EXPECT_TRUE(m_backend.requests("/api/v1/create-workspace-view").empty());
    EXPECT_TRUE(backend::PublishJobRoutes::jobs(m_backend).empty());
    EXPECT_TRUE(m_sites.toutiao().articles().empty());
    EXPECT_EQ(reports().size(), 2u) << "nothing reports after the stop";
}

TEST_F(PlannedRunEndToEndTest, aStopAfterTheJobWentOutWaitsForThePublishersAndTheReportSaysWhatWasPublished)
{
    const workspace::ViewEntity own = ownArticle();
    const std::string account = toutiaoAccount("甲");
    m_sites.setStalled(kArticlePath, true);
    planAndStart(account);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(spinUntil([&] { return m_sites.heldRequests() == 1; }, 60'000)) << "the draft is on its way\n" << publishLog();
    ASSERT_EQ(backend::PublishJobRoutes::jobs(m_backend).size(), 1u) << "the job was sent";

    bool stopped = true;
    auto stop = [&]() -> QCoro::Task<> { stopped = co_await m_controller->stopRunningTask(); };
    awaitDone(stop());
    EXPECT_FALSE(stopped) << "what is on its way to the site cannot be called back";
    EXPECT_TRUE(m_service->isWaitingForPublishers());
    EXPECT_TRUE(m_service->state().isRunning);
    EXPECT_EQ(m_service->state().statusMessage, TaskRunnerService::kStopWaitsForPublishers);
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress"})) << "no end is reported while the publishers send";

    m_sites.setStalled(kArticlePath, false);
    ASSERT_TRUE(spinUntil([&] { return reports().size() >= 2; }, 60'000)) << publishLog();
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 completed"})) << publishLog();
    EXPECT_TRUE(spinUntil([&] { return serverStatus("1") == "completed"; })) << serverStatus("1");
    const backend::Json result = lastResult();
    EXPECT_EQ(result.value("interruptedBy", ""), "cancelled") << result.dump();
    ASSERT_TRUE(result.contains("result")) << result.dump();
    EXPECT_EQ(result["result"].value("published", false), true) << result.dump();
    EXPECT_EQ(result["result"].value("platforms", backend::Json()), backend::Json({"发布完成"})) << result.dump();
    EXPECT_TRUE(spinUntil([&] { return !m_service->state().isRunning; }));
    EXPECT_FALSE(m_service->isWaitingForPublishers());

    const auto articles = m_sites.toutiao().articles();
    ASSERT_EQ(articles.size(), 1u);
    EXPECT_EQ(articles[0].value("title", ""), "城市夜跑");
    const std::vector<backend::Json> jobs = backend::PublishJobRoutes::jobs(m_backend);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front()["status"], "complete");
    const std::string viewId = jobs.front().value("view_id", "");
    EXPECT_TRUE(spinUntil([&] { return backend::WorkspaceRoutes::view(m_backend, viewId)->value("status", "") == "published"; }));
    EXPECT_NE(backend::WorkspaceRoutes::view(m_backend, own.id.toStdString())->value("status", ""), "published");
    ASSERT_TRUE(m_views->state().selectedView());
    EXPECT_EQ(m_views->state().selectedView()->id, own.id);
}

TEST_F(PlannedRunEndToEndTest, aQuitDuringTheRunIsReportedFailedAtTheNextStartAndTheTaskRunsAgain)
{
    const workspace::ViewEntity own = ownArticle();
    const std::string account = toutiaoAccount("甲");
    const auto release = holdCreation();
    planAndStart(account);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(spinUntil([&] { return !m_backend.requests(backend::CreationRoutes::kStreamPath).empty(); }));
    const std::optional<QString> journal = RunJournal::pathForSignedInUser();
    ASSERT_TRUE(journal);
    ASSERT_TRUE(RunJournal(*journal).read().run) << "the run under way is in the journal";

    quitApplication();
    release->store(true);
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress"}));
    EXPECT_EQ(serverStatus("1"), "inProgress") << "the server still thinks it runs";
    ASSERT_TRUE(RunJournal(*journal).read().run) << "the quit leaves the journal for the next start";

    // The next start, over the same data folder, with the usual answers of the back end.
    backend::CreationRoutes::install(m_backend);
    startApplication();
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 failed"}));
    EXPECT_EQ(lastResult().value("错误信息", ""), toStd(TaskRunnerService::kQuitDuringRun)) << lastResult().dump();
    EXPECT_TRUE(spinUntil([&] { return serverStatus("1") == "failed"; })) << serverStatus("1");
    EXPECT_TRUE(spinUntil([&] { return RunJournal(*journal).read().empty(); })) << "the report went out";
    EXPECT_FALSE(m_service->state().isRunning);
    EXPECT_TRUE(m_sites.toutiao().articles().empty());
    EXPECT_TRUE(backend::PublishJobRoutes::jobs(m_backend).empty());

    // The user runs the failed task again from the panel, and this time it goes all the way.
    ASSERT_TRUE(spinUntil([&] {
        const auto& tasks = m_service->state().tasks;
        return tasks.size() == 1 && tasks.front().status == TaskStatus::failed;
    }));
    m_view = std::make_unique<RunningTaskView>(*m_controller);
    m_view->setViewList(m_views);
    bool started = false;
    auto again = [&]() -> QCoro::Task<> { started = co_await m_controller->executeTaskNow(QStringLiteral("1")); };
    awaitDone(again());
    ASSERT_TRUE(started);
    ASSERT_TRUE(spinUntil([&] { return reports().size() >= 4; }, 60'000)) << publishLog();
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 failed", "1 inProgress", "1 completed"})) << publishLog();
    EXPECT_TRUE(spinUntil([&] { return serverStatus("1") == "completed"; })) << serverStatus("1");
    ASSERT_EQ(m_sites.toutiao().articles().size(), 1u);
    EXPECT_EQ(m_sites.toutiao().articles()[0].value("title", ""), "城市夜跑");
    EXPECT_EQ(m_views->state().selectedView()->id, own.id);
}

} // namespace
} // namespace ltt::tasks::test
