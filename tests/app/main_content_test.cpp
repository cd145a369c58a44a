// The signed-in main window as the application-view step starts it: the root view with the
// frame against the local back end, and the update feed the launch reads from the same back end.

#include "main_content_fixture.h"

#include "app/application_view_task.h"
#include "app/main_content.h"
#include "core/key_value_storage.h"
#include "core/relaunch.h"
#include "core/user_bloc.h"
#include "desktop/app_updater.h"
#include "kit/theme.h"
#include "local-backend/appcast_routes.h"
#include "local-backend/workspace_routes.h"
#include "shell/header_bar.h"
#include "shell/home_shell_screen.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "shell/placeholder_page.h"
#include "shell/points_badge.h"
#include "shell/provided_holders.h"
#include "shell/root_app.h"
#include "shell/router.h"
#include "shell/shell_sidebar.h"
#include "shell/shell_title_bar.h"
#include "shell/view_list_port.h"
#include "support/backend_test.h"
#include "workspace/view_list_bloc.h"

#include "desktop/run_to_end.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using MainContentTest = test::MainContentFixture;

TEST_F(MainContentTest, theMainWindowShowsSidebarHeaderWithPointsAndTheHomePageAndNewArticlesReachTheBackEnd)
{
    signInDemoUser();
    m_backend.setPower(backend::LocalBackend::kDemoUserId, 1280.5);
    backend::WorkspaceRoutes::addView(m_backend, {{"name", "第一篇"}});
    startStep(WindowMode::main);

    auto* root = qobject_cast<RootApp*>(m_window->centralWidget());
    ASSERT_NE(root, nullptr);
    auto* shell = qobject_cast<HomeShellScreen*>(root->shellHost());
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return shell->phase() == HomeShellScreen::Phase::shell; }));

    auto* sidebar = shell->findChild<ShellSidebar*>();
    ASSERT_NE(sidebar, nullptr);
    // Widgets that join a shown window are shown on the next turn of the event loop.
    EXPECT_TRUE(test::spinUntil([&] { return sidebar->isVisible(); }));
    EXPECT_NE(sidebar->entry(QStringLiteral("/my")), nullptr);

    auto* titleBar = shell->findChild<ShellTitleBar*>();
    ASSERT_NE(titleBar, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return titleBar->header()->counter()->lastPoints() == 1280.5; }));
    EXPECT_TRUE(test::spinUntil([&] { return titleBar->header()->pointsBadge()->isVisible(); }));

    EXPECT_EQ(root->router()->currentPath(), QStringLiteral("/my"));
    // The home page has no feature page yet: its placeholder names the route.
    const auto homePage = [&]() -> PlaceholderPage* {
        QWidget* current = shell->pageArea()->currentWidget();
        if (!current)
            return nullptr;
        if (auto* page = qobject_cast<PlaceholderPage*>(current))
            return page;
        return current->findChild<PlaceholderPage*>();
    };
    ASSERT_TRUE(test::spinUntil([&] { return homePage() != nullptr; }));
    EXPECT_EQ(homePage()->path(), QStringLiteral("/my"));
    EXPECT_TRUE(test::spinUntil([&] { return homePage()->isVisible(); }));

    test::spinFor(800);
    EXPECT_TRUE(m_window->grab().save(ltt::test::galleryFile(QStringLiteral("ltt-main-window.png"))));

    // The view list of the user's workspace is loaded, provided to the pages and behind the
    // frame's view commands.
    auto bloc = findHolder<workspace::ViewListBloc>(shell->pageArea());
    ASSERT_NE(bloc, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return !bloc->state().views.empty(); }));
    const std::shared_ptr<ViewListPort> port = mainFrameHolders(*shell).views;
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->views().size(), bloc->state().views.size());

    // The new-article command reaches the back end through the workspace's holder.
    const std::size_t before = bloc->state().views.size();
    sidebar->createView(QStringLiteral("article"));
    ASSERT_TRUE(test::spinUntil([&] { return bloc->state().views.size() == before + 1; }));
    EXPECT_EQ(backend::WorkspaceRoutes::viewCount(m_backend), before + 1);
    EXPECT_EQ(root->router()->currentPath(), QStringLiteral("/creationII"));
}

TEST_F(MainContentTest, aRelaunchThatKeptAPageOpensOnItOnceAndOnlyOnAShellPage)
{
    signInDemoUser();
    const auto startedAt = [&] {
        auto* root = qobject_cast<RootApp*>(m_window->centralWidget());
        return root ? root->router()->currentPath() : QString();
    };

    keepRouteAcrossRelaunch(QStringLiteral("/history"));
    startStep(WindowMode::main);
    EXPECT_EQ(startedAt(), QStringLiteral("/history"));
    delete m_window.data();

    // The kept page is forgotten once a start has read it.
    startStep(WindowMode::main);
    EXPECT_EQ(startedAt(), QStringLiteral("/my"));
    delete m_window.data();

    // A page outside the shell is never where a signed-in window opens.
    keepRouteAcrossRelaunch(QStringLiteral("/SignInScreen"));
    startStep(WindowMode::main);
    EXPECT_EQ(startedAt(), QStringLiteral("/my"));
}

TEST_F(MainContentTest, theSignInWindowKeepsItsOwnContent)
{
    startStep(WindowMode::signIn);
    EXPECT_EQ(qobject_cast<RootApp*>(m_window->centralWidget()), nullptr);
}

TEST_F(MainContentTest, theLocalUpdateFeedAnnouncesTheRunningVersionUnlessANewerOneIsSet)
{
    desktop::AppUpdater updater;
    updater.setFeedUrl(QUrl(baseUrl() + QString::fromLatin1(backend::AppcastRoutes::kPath)));
    const struct {
        const char* latest;
        std::optional<QString> newer;
    } rows[] = {{"", std::nullopt}, {"99.1.0", QStringLiteral("99.1.0")}};
    for (const auto& row : rows) {
        m_backend.withState([&](backend::Json& state) { state["version"]["latest_version"] = row.latest; });
        const desktop::UpdateCheckOutcome outcome = test::awaitTask(updater.checkForUpdates(true));
        EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.newer ? std::optional(outcome.newer->version) : std::nullopt, row.newer) << row.latest;
    }
    const auto feed = desktop::parseAppcast(QByteArray::fromStdString(backend::AppcastRoutes::feed("1.2.3", "http://127.0.0.1/a?b&c")));
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed.front().version, QStringLiteral("1.2.3"));
    EXPECT_EQ(feed.front().downloadUrl, QUrl(QStringLiteral("http://127.0.0.1/a?b&c")));
}

} // namespace
} // namespace ltt
