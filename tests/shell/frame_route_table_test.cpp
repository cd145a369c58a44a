/*
 * Covers the path from a route and its untyped extras to a page on screen. The first tests check
 * the route table and the parsers that turn a QVariant map into typed arguments, a default or an
 * error naming the extra. The next group replaces entries in the shared page builders and looks at
 * what buildRoutePage returns or calls. The last groups run against a local backend and a real
 * router, to follow the start page's login check and the page transitions. Builders are global
 * state, so the fixtures that replace them put the old set back after each test.
 */
#include "shell/placeholder_page.h"
#include "shell/page_transition.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/start_redirect_page.h"

#include "support/backend_test.h"

#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ltt {
namespace {

// Returns the map wrapped in a QVariant, the form in which the parsers receive a route's extras.
QVariant extras(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(key, value);
    return map;
}

TEST(RouteTable, transitionsFadeEverywhereButTheStartAndTheHomePages)
{
    for (const RouteInfo& route : routeTable()) {
        // The trailing slash matters: a path such as /myth would start with /my without being a
        // home page, and it has to fade.
        const bool home = route.path == "/my" || route.path.startsWith("/my/");
        const PageTransition expected = route.path == "/" ? PageTransition::standard
                                        : home            ? PageTransition::immediate
                                                          : PageTransition::fade;
        EXPECT_EQ(route.transition, expected) << route.path.toStdString();
    }
    EXPECT_EQ(transitionTiming(PageTransition::fade), (TransitionTiming {700, 300}));
    EXPECT_EQ(transitionTiming(PageTransition::immediate), (TransitionTiming {0, 300}));
}

TEST(RouteTable, namesAndChildRoutes)
{
    EXPECT_EQ(findRouteByName("ai_studio")->path, "/ai_studio_v2");
    EXPECT_EQ(findRouteByName("ai_studio_task_knowledge_detail")->path, "/ai_studio_v2/task_knowledge_detail");
    EXPECT_EQ(findRoute("/my/paginated_list")->parentPath, "/my");
    EXPECT_EQ(findRoute("/my/hot_detail")->name, "my_hot_detail");
    EXPECT_TRUE(findRoute("/SignInScreen")->name.isEmpty());
    EXPECT_FALSE(findRoute("/WorkspaceErrorScreen")->inShell);
    EXPECT_TRUE(findRoute("/files")->inShell);
    // An unknown path gives a null pointer, so code that looks up a path it can't be sure of must
    // test the result before using it.
    EXPECT_EQ(findRoute("/nowhere"), nullptr);
}

TEST(RouteTable, agentTitleIsTextOrEmpty)
{
    EXPECT_EQ(agentTitleFromExtras({}), "");
    EXPECT_EQ(agentTitleFromExtras(QStringLiteral("not a map")), "");
    // A number is not turned into text: QVariant could convert 42 to "42", but the title stays
    // empty.
    EXPECT_EQ(agentTitleFromExtras(extras({{"title", 42}})), "");
    EXPECT_EQ(agentTitleFromExtras(extras({{"title", QStringLiteral("春天")}})), "春天");
}

TEST(RouteTable, studioDetailPanelFromValueNameOrShowTasks)
{
    struct Case {
        QVariant extra;
        std::optional<WorkspacePanel> panel;
    };
    // A usable initialPanel wins over showTasks. An unknown name still counts as given and leads
    // to overview, even with showTasks set. A value of another type, like the 3 here, is passed
    // over, so showTasks decides. With neither, no panel is chosen and the optional stays empty.
    const std::vector<Case> cases = {
        {extras({{"studioId", QStringLiteral("s1")}, {"initialPanel", QStringLiteral("members")}}), WorkspacePanel::members},
        {extras({{"studioId", QStringLiteral("s1")}, {"initialPanel", QVariant::fromValue(WorkspacePanel::settings)}}),
         WorkspacePanel::settings},
        {extras({{"studioId", QStringLiteral("s1")}, {"showTasks", true}}), WorkspacePanel::tasks},
        {extras({{"studioId", QStringLiteral("s1")}, {"initialPanel", QStringLiteral("nothing")}, {"showTasks", true}}),
         WorkspacePanel::overview},
        {extras({{"studioId", QStringLiteral("s1")}, {"initialPanel", 3}, {"showTasks", true}}), WorkspacePanel::tasks},
        {extras({{"studioId", QStringLiteral("s1")}}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto args = studioDetailArgsFromExtras(c.extra);
        ASSERT_TRUE(std::holds_alternative<StudioDetailArgs>(args));
        EXPECT_EQ(std::get<StudioDetailArgs>(args).studioId, "s1");
        EXPECT_EQ(std::get<StudioDetailArgs>(args).initialPanel, c.panel);
    }
    // A studioId of the wrong type is reported just like a missing one, and the error carries the
    // name of the extra.
    for (const QVariant& missing : {QVariant(), extras({{"studioId", 5}})}) {
        const auto args = studioDetailArgsFromExtras(missing);
        ASSERT_TRUE(std::holds_alternative<RouteExtrasError>(args));
        EXPECT_EQ(std::get<RouteExtrasError>(args).extra, "studioId");
    }
}

TEST(RouteTable, taskKnowledgeReturnSource)
{
    const auto byName = taskKnowledgeArgsFromExtras(
        extras({{"taskId", QStringLiteral("t")}, {"returnSource", QStringLiteral("studioDetail")}, {"studioId", QStringLiteral("s")}}));
    ASSERT_TRUE(std::holds_alternative<TaskKnowledgeArgs>(byName));
    EXPECT_EQ(std::get<TaskKnowledgeArgs>(byName).returnSource, TaskDetailReturnSource::studioDetail);
    EXPECT_EQ(std::get<TaskKnowledgeArgs>(byName).studioId, QStringLiteral("s"));
    EXPECT_EQ(std::get<TaskKnowledgeArgs>(byName).taskTitle, std::nullopt);

    // An unknown source name is no error: it falls back to globalTaskManager, whereas extras
    // without a taskId are refused further down.
    const auto unknown = taskKnowledgeArgsFromExtras(extras({{"taskId", QStringLiteral("t")}, {"returnSource", QStringLiteral("x")}}));
    EXPECT_EQ(std::get<TaskKnowledgeArgs>(unknown).returnSource, TaskDetailReturnSource::globalTaskManager);
    // The source may also come as the enum value itself, wrapped in a QVariant, not only as its
    // name.
    const auto value = taskKnowledgeArgsFromExtras(
        extras({{"taskId", QStringLiteral("t")}, {"returnSource", QVariant::fromValue(TaskDetailReturnSource::studioDetail)}}));
    EXPECT_EQ(std::get<TaskKnowledgeArgs>(value).returnSource, TaskDetailReturnSource::studioDetail);
    EXPECT_TRUE(std::holds_alternative<RouteExtrasError>(taskKnowledgeArgsFromExtras({})));
}

TEST(RouteTable, diffComparisonDefaults)
{
    // Nothing is required here: without extras there is still a title, both switches are on, and
    // the optional files, theme and callback are unset.
    const DiffComparisonArgs none = diffComparisonArgsFromExtras({});
    EXPECT_TRUE(none.files.isEmpty());
    EXPECT_EQ(none.title, "文件对比");
    EXPECT_TRUE(none.enableKeyboardShortcuts);
    EXPECT_TRUE(none.showOriginalTextToggle);
    EXPECT_FALSE(none.initialLeftFile);
    EXPECT_FALSE(none.theme);
    EXPECT_FALSE(none.onThemeToggle);

    int toggled = 0;
    // The switches are given as false because their default is true, so a parser that ignored them
    // would be noticed. The right file is left out to show that the left one can be set alone.
    const DiffComparisonArgs given = diffComparisonArgsFromExtras(extras({
        {"files", QVariantList {QStringLiteral("a"), QStringLiteral("b")}},
        {"initialLeftFile", QStringLiteral("a")},
        {"title", QStringLiteral("两稿对比")},
        {"enableKeyboardShortcuts", false},
        {"showOriginalTextToggle", false},
        {"onThemeToggle", QVariant::fromValue(ThemeToggleAction([&] { ++toggled; }))},
    }));
    EXPECT_EQ(given.files.size(), 2);
    EXPECT_EQ(given.initialLeftFile, QVariant(QStringLiteral("a")));
    EXPECT_FALSE(given.initialRightFile);
    EXPECT_EQ(given.title, "两稿对比");
    EXPECT_FALSE(given.enableKeyboardShortcuts);
    EXPECT_FALSE(given.showOriginalTextToggle);
    ASSERT_TRUE(given.onThemeToggle);
    // Calling the action proves that the function survived its trip through the QVariant, not
    // merely that something was set.
    given.onThemeToggle();
    EXPECT_EQ(toggled, 1);
}

TEST(RouteTable, plannedCreationTakesOnlyAMap)
{
    // Anything but a map, including no extras at all, yields an empty result instead of an empty
    // map, so callers can tell the two apart.
    EXPECT_FALSE(plannedCreationExtras({}));
    EXPECT_FALSE(plannedCreationExtras(QStringLiteral("x")));
    const auto map = plannedCreationExtras(extras({{"autoOpenTaskEditor", true}}));
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->value("autoOpenTaskEditor").toBool());
}

TEST(RouteTable, workspaceErrorNeedsBothExtras)
{
    const ApiError error(ErrorCode::InvalidEncryptSecret, QStringLiteral("坏了"));
    const UserFolder folder {QStringLiteral("u"), QStringLiteral("1")};
    const auto ok = workspaceErrorArgsFromExtras(
        extras({{"error", QVariant::fromValue(error)}, {"userFolder", QVariant::fromValue(folder)}}));
    ASSERT_TRUE(std::holds_alternative<WorkspaceErrorArgs>(ok));
    EXPECT_EQ(std::get<WorkspaceErrorArgs>(ok).error, error);
    EXPECT_EQ(std::get<WorkspaceErrorArgs>(ok).userFolder, folder);
    // The error extra alone is not enough, and the result names the one that is absent.
    const auto missing = workspaceErrorArgsFromExtras(extras({{"error", QVariant::fromValue(error)}}));
    ASSERT_TRUE(std::holds_alternative<RouteExtrasError>(missing));
    EXPECT_EQ(std::get<RouteExtrasError>(missing).extra, "userFolder");
}

// routePages() hands out a reference to one shared set of builders. Tests store lambdas in it that
// capture their own locals by reference, so the set must be restored before another test could
// call them.
class RoutePagesTest : public ::testing::Test {
protected:
    void SetUp() override { saved = routePages(); }
    void TearDown() override { routePages() = saved; }
    RoutePages saved;
};

TEST_F(RoutePagesTest, routeWithoutFeaturePageShowsAPlaceholderNamingIt)
{
    // An empty builder stands for a feature without a page. Clearing it here makes the result
    // independent of what was registered before.
    routePages().market = {};
    std::unique_ptr<QWidget> page(buildRoutePage("/ai_market", {}));
    auto* placeholder = qobject_cast<PlaceholderPage*>(page.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->path(), "/ai_market");
    EXPECT_FALSE(placeholder->isError());
}

TEST_F(RoutePagesTest, missingRequiredExtraShowsAnErrorPage)
{
    bool built = false;
    // The builder must not run at all when the required extra is missing, which the flag shows.
    routePages().studioDetail = [&](const StudioDetailArgs&) {
        built = true;
        return new QWidget;
    };
    std::unique_ptr<QWidget> page(buildRoutePage("/ai_studio_detail", {}));
    auto* placeholder = qobject_cast<PlaceholderPage*>(page.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isError());
    EXPECT_TRUE(placeholder->detailText().contains("studioId"));
    EXPECT_FALSE(built);
}

TEST_F(RoutePagesTest, hotListPageAsksForItsFirstPageBeforeItIsBuilt)
{
    // Both callbacks append to one list, so its order proves that the fetch starts before the page
    // is built.
    QStringList calls;
    routePages().fetchHotListFirstPage = [&](const QVariant& data) { calls << "fetch " + data.toString(); };
    routePages().hotListPage = [&](const QVariant& data) {
        calls << "build " + data.toString();
        return new QWidget;
    };
    std::unique_ptr<QWidget> page(buildRoutePage("/my/paginated_list", extras({{"hotData", QStringLiteral("weibo")}})));
    EXPECT_EQ(calls, QStringList({"fetch weibo", "build weibo"}));
}

TEST_F(RoutePagesTest, featurePagesGetTheirParsedExtras)
{
    // Starts with a text the parser would not return, so an empty title afterwards proves that the
    // builder was called with one.
    QString title = "unset";
    routePages().instantCreation = [&](const QString& t) {
        title = t;
        return new QWidget;
    };
    std::unique_ptr<QWidget> page(buildRoutePage("/ai_agent", {}));
    EXPECT_EQ(title, "");
    DiffComparisonArgs diff;
    routePages().diffComparison = [&](const DiffComparisonArgs& a) {
        diff = a;
        return new QWidget;
    };
    // Cleared so that the title checked below can only come from the arguments passed to the
    // builder.
    diff.title.clear();
    page.reset(buildRoutePage("/diff_comparison", {}));
    EXPECT_EQ(diff.title, "文件对比");
}

class StartRedirectTest : public test::BackendTest {};

TEST_F(StartRedirectTest, signedInUserGoesToHome)
{
    signInDemoUser();
    EXPECT_EQ(test::awaitTask(startPathRedirect()), QStringLiteral("/my"));
}

TEST_F(StartRedirectTest, expiredLoginStaysOnTheSplashScreen)
{
    // Stores the demo user with a token the backend does not accept: a login exists locally, but
    // the server check fails.
    auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
    profile->token = QStringLiteral("expired-token");
    ASSERT_TRUE(storeUser(*profile).ok());
    // An empty optional means no redirect, so the start page stays where it is.
    EXPECT_EQ(test::awaitTask(startPathRedirect()), std::nullopt);
    // Exactly one request shows that the stored login was checked with the backend and that the
    // failure was not retried.
    EXPECT_EQ(m_backend.requests("/api/v1/get-user").size(), 1u);
}

// Puts the app's real route configuration into a visible window with a top and a shell outlet. The
// window is a member, so it and its pages outlive TearDown and go only with the fixture.
class StartPageTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        saved = routePages();
        std::vector<RouteDefinition> routes = appRouterConfig();
        router = new Router(std::move(routes), &window);
        outlet = new QStackedWidget(&window);
        router->setTopOutlet(outlet, new QWidget);
        auto* shellArea = new QStackedWidget(&window);
        // The window has no layout, so the shell area needs its size set by hand to cover the
        // window.
        shellArea->setGeometry(0, 0, 400, 300);
        router->setShellOutlet(shellArea);
        window.resize(400, 300);
        // isVisible() is true only when the ancestors are shown too, and the transition tests wait
        // for it.
        window.show();
    }
    void TearDown() override
    {
        routePages() = saved;
        BackendTest::TearDown();
    }
    RoutePages saved;
    QWidget window;
    Router* router = nullptr;
    QStackedWidget* outlet = nullptr;
};

TEST_F(StartPageTest, signedInUserLandsOnHomeWithoutTheSplash)
{
    signInDemoUser();
    bool splashBuilt = false;
    routePages().splash = [&] {
        splashBuilt = true;
        return new QWidget;
    };
    router->go(QStringLiteral("/"));
    // The login check runs asynchronously, so the event loop has to turn until the redirect has
    // happened.
    ASSERT_TRUE(test::spinUntil([&] { return router->currentPath() == "/my"; }));
    EXPECT_FALSE(splashBuilt);
}

TEST_F(StartPageTest, expiredLoginShowsTheSplashScreen)
{
    auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
    profile->token = QStringLiteral("expired-token");
    ASSERT_TRUE(storeUser(*profile).ok());
    QWidget* splash = nullptr;
    routePages().splash = [&] { return splash = new QWidget; };
    router->go(QStringLiteral("/"));
    auto* start = qobject_cast<StartRedirectPage*>(router->currentPage());
    ASSERT_NE(start, nullptr);
    // The path is "/" from the beginning, so checking it before the redirect decision is finished
    // would prove nothing.
    ASSERT_TRUE(test::spinUntil([&] { return start->redirectDone(); }));
    EXPECT_EQ(router->currentPath(), "/");
    EXPECT_EQ(start->splash(), splash);
    // Both pointers would also be equal if no splash had been built, so null is ruled out
    // separately.
    EXPECT_NE(splash, nullptr);
}

TEST_F(StartPageTest, theStartPageComesInWithoutTheFade)
{
    routePages().splash = [] { return new QWidget; };
    router->go(QStringLiteral("/"));
    QWidget* start = router->currentPage();
    ASSERT_NE(start, nullptr);
    // Checked as soon as the page is visible, because a finished fade also ends at opacity 1.0
    // with no graphics effect.
    ASSERT_TRUE(test::spinUntil([&] { return start->isVisible(); }));
    EXPECT_EQ(pageTransitionOpacity(start), 1.0);
    EXPECT_EQ(start->graphicsEffect(), nullptr);
}

TEST_F(StartPageTest, fadePagesFadeInAndHomePagesShowAtOnce)
{
    router->go(QStringLiteral("/files"));
    QWidget* files = router->currentPage();
    ASSERT_TRUE(test::spinUntil([&] { return files->isVisible(); }));
    // Has to follow directly on the page becoming visible, while the fade is still running.
    EXPECT_LT(pageTransitionOpacity(files), 1.0);
    ASSERT_TRUE(test::spinUntil([&] { return pageTransitionOpacity(files) == 1.0; }));
    // The effect must be gone once the fade is over, not just left at full opacity.
    EXPECT_EQ(files->graphicsEffect(), nullptr);
    router->go(QStringLiteral("/my"));
    EXPECT_EQ(pageTransitionOpacity(router->currentPage()), 1.0);
    EXPECT_EQ(router->currentPage()->graphicsEffect(), nullptr);
    // The page that left fades out as a picture over the new one, then goes.
    QWidget* area = router->currentPage()->parentWidget();
    // Counts only labels directly inside the page area, where the pictures of leaving pages lie.
    // Labels within a page itself are not counted.
    auto snapshots = [&] { return area->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(); };
    EXPECT_EQ(snapshots(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return snapshots() == 0; }));
}

} // namespace
} // namespace ltt
