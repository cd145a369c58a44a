/*
 * Checks routing from the bare router up to the root view. TestRoutes supplies a table of label
 * pages and logs the builds; the router turns a path and its extra into a page, and
 * NavigationHistory keeps a back and a forward stack on top of it. Moves through the history
 * change both the stacks and the router, while routerGo changes the router alone. The last test
 * puts the same parts under a RootApp and reaches them from a widget deep inside it.
 */
#include "shell/navigation_history.h"
#include "shell/root_app.h"
#include "shell/route_extra_receiver.h"
#include "shell/router.h"

#include "core/key_value_storage.h"
#include "shell/appearance_settings.h"
#include "shell/document_appearance.h"
#include "shell/notification_settings.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// Records which pages were built, with which extra.
struct TestRoutes {
    std::vector<std::pair<QString, QVariant>> built;

    // The route's name is the path without its slash, so "/a" is named "a". The builder keeps a
    // pointer to this object, so a TestRoutes has to outlive the router that uses its table.
    RouteDefinition route(const QString& path, RoutePlacement placement = RoutePlacement::shell)
    {
        return {path, path.mid(1), placement, [this, path](const RouteExtra& extra) -> QWidget* {
                    built.emplace_back(path, extra);
                    return new QLabel(path);
                }};
    }
    std::vector<RouteDefinition> table()
    {
        std::vector<RouteDefinition> routes;
        for (const char* p : {"/my", "/a", "/b", "/c", "/history"})
            routes.push_back(route(QString::fromLatin1(p)));
        routes.push_back(route(QStringLiteral("/diff_comparison"), RoutePlacement::outside));
        // Gives /p0 to /p109, enough different paths to overflow a history of a hundred entries.
        for (int i = 0; i < 110; ++i)
            routes.push_back(route(QStringLiteral("/p%1").arg(i)));
        return routes;
    }
};

// Leaves the extras out, so a stack can be compared with a plain list of paths.
std::vector<QString> paths(const std::vector<HistoryEntry>& entries)
{
    std::vector<QString> out;
    for (const auto& e : entries)
        out.push_back(e.path);
    return out;
}

using Paths = std::vector<QString>;

// The history starts with /my. Opening /b a second time replaces the top entry and keeps the newer
// extra, v = 2, instead of adding one. Going back moves /b to the forward stack and hands /a its
// old extra again; a new navigation from there drops what lay ahead.
TEST(NavigationHistory, RecordsReplacesRepeatsAndGoesBackWithTheExtra)
{
    TestRoutes routes;
    Router router(routes.table());
    NavigationHistory history(&router);
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my"}));
    EXPECT_TRUE(history.forwardStack().empty());

    const QVariantMap extraA {{QStringLiteral("id"), 1}};
    history.navigate(QStringLiteral("/a"), extraA);
    history.navigate(QStringLiteral("/b"), QVariantMap {{QStringLiteral("v"), 1}});
    history.navigate(QStringLiteral("/b"), QVariantMap {{QStringLiteral("v"), 2}});
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my", "/a", "/b"}));
    EXPECT_EQ(history.backStack().back().extra, QVariant(QVariantMap {{QStringLiteral("v"), 2}}));

    history.back();
    EXPECT_EQ(router.currentPath(), QStringLiteral("/a"));
    EXPECT_EQ(router.currentExtra(), QVariant(extraA));
    EXPECT_EQ(paths(history.forwardStack()), (Paths {"/b"}));

    history.navigate(QStringLiteral("/c"));
    EXPECT_TRUE(history.forwardStack().empty());
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my", "/a", "/c"}));
}

// With the first /my there are 1 + 105 = 106 entries, so the six oldest go: /my and /p0 to /p4.
// That leaves /p5 to /p104, exactly 100.
TEST(NavigationHistory, KeepsAtMostAHundredEntriesDroppingTheOldest)
{
    TestRoutes routes;
    Router router(routes.table());
    NavigationHistory history(&router);
    for (int i = 0; i < 105; ++i)
        history.navigate(QStringLiteral("/p%1").arg(i));
    ASSERT_EQ(history.backStack().size(), 100u);
    EXPECT_EQ(history.backStack().front().path, QStringLiteral("/p5"));
    EXPECT_EQ(history.backStack().back().path, QStringLiteral("/p104"));
}

TEST(NavigationHistory, BackWithOneEntryDoesNothingAndForwardReturns)
{
    TestRoutes routes;
    Router router(routes.table());
    NavigationHistory history(&router);
    history.back();
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my"}));
    // The path is still empty: the history lists /my from the start without opening it, and a back
    // with nowhere to go does not reach the router.
    EXPECT_TRUE(router.currentPath().isEmpty());

    history.navigate(QStringLiteral("/a"));
    history.back();
    history.forward();
    EXPECT_EQ(router.currentPath(), QStringLiteral("/a"));
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my", "/a"}));
    history.forward();
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my", "/a"}));
}

// After this the page shown and the top of the back stack differ on purpose: the router is at
// /history while the stack still ends in /a.
TEST(RouterGo, ChangesTheRouteWithoutTouchingTheStacks)
{
    TestRoutes routes;
    Router router(routes.table());
    NavigationHistory history(&router);
    history.navigate(QStringLiteral("/a"));
    routerGo(nullptr, QStringLiteral("/history"), QVariantMap {{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(router.currentPath(), QStringLiteral("/history"));
    EXPECT_EQ(currentRoutePath(), QStringLiteral("/history"));
    EXPECT_EQ(paths(history.backStack()), (Paths {"/my", "/a"}));
    EXPECT_TRUE(history.forwardStack().empty());
}

// Extras are compared by value: 1 after 1 builds nothing, 2 after 1 builds the page anew. A path
// that is not in the table leaves the shown page as it is.
TEST(Router, RebuildsAShownPageOnlyForANewExtraAndIgnoresUnknownPaths)
{
    TestRoutes routes;
    Router router(routes.table());
    router.go(QStringLiteral("/a"), 1);
    router.go(QStringLiteral("/a"), 1);
    EXPECT_EQ(routes.built.size(), 1u);
    router.go(QStringLiteral("/a"), 2);
    EXPECT_EQ(routes.built.size(), 2u);
    router.go(QStringLiteral("/nowhere"));
    EXPECT_EQ(router.currentPath(), QStringLiteral("/a"));
}

// A page that counts how often its own route was opened again.
class ReenteredPage : public QLabel, public RouteReentryReceiver {
public:
    void routeReentered() override { ++reentered; }
    int reentered = 0;
};

// Three calls give one build and two notices, because the first call builds the page and does not
// count as a return to it.
TEST(Router, OpeningTheShownRouteAgainTellsAPageThatListensAndBuildsNothing)
{
    std::vector<ReenteredPage*> built;
    Router router({RouteDefinition {QStringLiteral("/creationII"), QStringLiteral("creationII"), RoutePlacement::shell,
                                    [&](const RouteExtra&) -> QWidget* {
                                        built.push_back(new ReenteredPage);
                                        return built.back();
                                    }}});
    router.go(QStringLiteral("/creationII"));
    router.go(QStringLiteral("/creationII"));
    router.go(QStringLiteral("/creationII"));
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built.front()->reentered, 2);
    // This router has no outlet, so the page was never put under a parent that would delete it.
    delete built.front();
}

// The top window stacks the shell host and the outside pages side by side, and the shell's own
// area lies inside the host. An outside page therefore covers the whole shell, and the next shell
// page has to bring the host to the front again as well as change the inner area.
TEST(Router, ShellPagesGoInTheShellsAreaAndOutsidePagesInTheTopWindow)
{
    TestRoutes routes;
    Router router(routes.table());
    QStackedWidget top;
    auto* shellHost = new QWidget();
    top.addWidget(shellHost);
    auto* pageArea = new QStackedWidget(shellHost);
    router.setTopOutlet(&top, shellHost);

    router.go(QStringLiteral("/a"));
    router.setShellOutlet(pageArea); // the shell's area appears after the first page was built
    EXPECT_EQ(router.currentPage()->parentWidget(), pageArea);
    EXPECT_EQ(top.currentWidget(), shellHost);

    router.go(QStringLiteral("/diff_comparison"));
    EXPECT_EQ(router.currentPage()->parentWidget(), &top);
    EXPECT_EQ(top.currentWidget(), router.currentPage());

    router.go(QStringLiteral("/b"));
    EXPECT_EQ(top.currentWidget(), shellHost);
    EXPECT_EQ(pageArea->currentWidget(), router.currentPage());
}

// A type of the test's own, so that a lookup by type can find nothing but what this test provided.
struct IndexBlocStandIn {
    int created = 0;
};

TEST(RootApp, BuildsTheRouteTableOnceAndProvidesTheWindowWideHolders)
{
    QTemporaryDir dir;
    int lazyCreations = 0;
    // Provisions are registered on the class, not on an object, so this has to come before the
    // root view is constructed.
    RootApp::addProvision([&](HolderProvider& holders) {
        holders.provideLazy<IndexBlocStandIn>([&] {
            ++lazyCreations;
            return std::make_shared<IndexBlocStandIn>();
        });
    });
    TestRoutes routes;
    int configs = 0;
    RootApp root(RootApp::Options {.routerConfig = [&] {
                                       ++configs;
                                       return routes.table();
                                   },
                                   .store = std::make_shared<KeyValueStorage>(dir.filePath(QStringLiteral("s.ini"))),
                                   .animateTheme = false});
    root.resize(800, 600);
    root.show();
    // Resizing, showing and repainting must not ask for the configuration again; a second router
    // would lose the current page.
    root.update();
    QApplication::processEvents();
    EXPECT_EQ(configs, 1);
    EXPECT_EQ(root.routerBuilds(), 1);
    EXPECT_EQ(root.router()->currentPath(), QStringLiteral("/my"));

    // Holders are found from a widget through the root view it sits under, so any depth will do.
    // The parentless widget further down finds none.
    auto* deep = new QWidget(root.shellHost());
    EXPECT_EQ(findHolder<NavigationHistory>(deep).get(), root.history());
    EXPECT_NE(findHolder<AppearanceSettingsCubit>(deep), nullptr);
    EXPECT_NE(findHolder<NotificationSettingsCubit>(deep), nullptr);
    EXPECT_NE(findHolder<DocumentAppearanceCubit>(deep), nullptr);
    // Looking up other holders does not create the lazy one. Its first lookup does, and the second
    // gets the same object, so the count stays at 1.
    EXPECT_EQ(lazyCreations, 0);
    auto index = findHolder<IndexBlocStandIn>(deep);
    EXPECT_NE(index, nullptr);
    EXPECT_EQ(findHolder<IndexBlocStandIn>(deep), index);
    EXPECT_EQ(lazyCreations, 1);

    QWidget outside;
    EXPECT_EQ(findHolder<AppearanceSettingsCubit>(&outside), nullptr);

    // The helpers take just a widget and find the history from it, so back returns to /my, where
    // the root view started.
    navigateWithHistory(deep, QStringLiteral("/a"));
    EXPECT_EQ(currentRoutePath(deep), QStringLiteral("/a"));
    navigateBack(deep);
    EXPECT_EQ(currentRoutePath(deep), QStringLiteral("/my"));
}

} // namespace
} // namespace ltt
