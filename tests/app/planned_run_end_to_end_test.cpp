// A planned task due now, taken by the runner while its sheet is hidden, goes all the way through
// the application's own pieces: the virtual-human creation panel the application installs chooses
// the task's persona and starts the creation on the local back end, the streamed text becomes a new
// article in the workspace, and that article goes out to the bound Toutiao account on the creator
// sites' stand-in. The user's own article stays the selected one throughout.

#include "tasks/ui/run_fixture.h"

#include "app/instant_creation_page_install.h"
#include "core/user_session.h"
#include "creation/input/ui/virtual_human_creation_panel.h"
#include "desktop/browser_fingerprint.h"
#include "local-backend/creator_site_stand_in.h"
#include "local-backend/pending_post_routes.h"
#include "local-backend/publish_job_routes.h"
#include "local-backend/stand_in_signatures.h"
#include "local-backend/workspace_routes.h"
#include "platforms/cookie_cipher.h"
#include "platforms/platform_bloc.h"
#include "platforms/publishers/publishers.h"
#include "platforms/request_signer.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/publish_validation.h"
#include "shell/route_table.h"
#include "support/temp_data_dir.h"
#include "support/udp_collector.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"

#include <gtest/gtest.h>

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

        auto registry = demoUserDatabases(m_dir.path());
        // The publishing pushes the user's unsent documents first, through the application's registry.
        ServiceRegistry::instance().registerSingleton<workspace::UserDatabaseRegistry>(registry);
        m_views = demoViewList(registry);
    }
    void TearDown() override
    {
        m_view.reset();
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
    std::shared_ptr<workspace::ViewListBloc> m_views;
    backend::CreatorSiteStandIn m_sites;
    ltt::test::UdpCollector m_log;
};

TEST_F(PlannedRunEndToEndTest, aDueTaskIsCreatedByTheRealPanelSavedAsANewArticleAndPublishedToItsAccountWhileTheSheetIsHidden)
{
    const workspace::ViewEntity own = ownArticle();
    ASSERT_EQ(m_views->state().selectedView()->id, own.id);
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
}

TEST_F(PlannedRunEndToEndTest, aDraftTheSiteRefusesFailsTheTaskWithTheSitesMessageAndMarksNothingPublished)
{
    // The process publishes a view id once: this run's article must not take the id an earlier
    // case's article had on its own back end.
    (void)ownArticle();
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
    ASSERT_EQ(bodiesTo("/api/v1/create-workspace-view").size(), 3u) << "the run's article stays in the workspace";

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
    auto release = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("POST", backend::CreationRoutes::kStreamPath, [release](const backend::Call&) {
        const auto block = [](const std::string& text) {
            return "data: " + backend::Json {{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", text}}}}.dump() + "\n\n";
        };
        backend::Reply reply = backend::Reply::stream({block("开头"), block("不会再到的文字")});
        reply.holdAt = 1;
        reply.releaseWhen = [release] { return release->load(); };
        return reply;
    });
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

} // namespace
} // namespace ltt::tasks::test
