// The sidebar's new-article command in the signed-in main window: the new view opens in the
// article editor on the publishing route, and what is typed there is stored and pushed to the
// local back end.

#include "main_content_fixture.h"

#include "app/application_view_task.h"
#include "app/main_content.h"
#include "core/key_value_storage.h"
#include "editor/editor.h"
#include "editor/view/editor_widget.h"
#include "kit/theme.h"
#include "local-backend/workspace_routes.h"
#include "shell/home_shell_screen.h"
#include "shell/main_window.h"
#include "shell/provided_holders.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_sidebar.h"
#include "support/backend_test.h"
#include "workspace/document_push.h"
#include "workspace/view_list_bloc.h"

#include "desktop/run_to_end.h"

#include <QApplication>

#include <algorithm>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// Adds the editor to the signed-in window of the base fixture. The base is set up first and torn
// down last.
class EditorRouteTest : public test::MainContentFixture {
protected:
    void SetUp() override
    {
        MainContentFixture::SetUp();
        editor::installEditor();
    }
    void TearDown() override
    {
        // The route table's page slots outlive the test, so the slot is emptied for whatever runs
        // next in this process.
        routePages().publishing = {};
        MainContentFixture::TearDown();
    }
};

TEST_F(EditorRouteTest, theNewArticleCommandOpensTheNewViewInTheEditorAndTypingReachesTheBackEnd)
{
    signInDemoUser();
    // Seeded before the window starts, so that the wait for a non-empty view list below can end.
    backend::WorkspaceRoutes::addView(m_backend, {{"name", "第一篇"}});
    startStep(WindowMode::main, QSize(1280, 800));

    auto* root = qobject_cast<RootApp*>(m_window->centralWidget());
    ASSERT_NE(root, nullptr);
    auto* shell = qobject_cast<HomeShellScreen*>(root->shellHost());
    // The null check comes first, so a failed cast ends the test before the lambda uses shell.
    ASSERT_TRUE(shell && test::spinUntil([&] { return shell->phase() == HomeShellScreen::Phase::shell; }));
    auto bloc = findHolder<workspace::ViewListBloc>(shell->pageArea());
    ASSERT_NE(bloc, nullptr);
    auto* sidebar = shell->findChild<ShellSidebar*>();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return !bloc->state().views.empty(); })) << "the first page of views is in";

    // Counted only after the first page has arrived. Counted earlier, that page coming in could
    // pass for the new view.
    const std::size_t before = bloc->state().views.size();
    sidebar->createView(QStringLiteral("article"));
    // Waits for the row and its selection together, because the next line reads the id through the
    // selected view.
    ASSERT_TRUE(test::spinUntil([&] { return bloc->state().views.size() == before + 1 && bloc->state().selectedView(); }));
    const QString id = bloc->state().selectedView()->id;
    EXPECT_EQ(root->router()->currentPath(), QStringLiteral("/creationII"));

    // Looked up again on each call, since the page area can change its current widget; the cast
    // gives null while another kind of page is shown.
    const auto page = [&]() -> editor::ViewEditorPage* {
        return qobject_cast<editor::ViewEditorPage*>(shell->pageArea()->currentWidget());
    };
    // The three parts are tested left to right, so the page is not used before it exists, and an
    // editor still open on another view does not count.
    ASSERT_TRUE(test::spinUntil([&] { return page() && page()->openViewId() == id && page()->editorPage(); }));
    auto* article = qobject_cast<editor::DocumentEditor*>(page()->editorPage());
    ASSERT_NE(article, nullptr);
    editor::EditorWidget* editor = article->editor();
    // Focus is awaited and not set by the test, which shows that a new article can be typed into
    // without a click.
    ASSERT_TRUE(test::spinUntil([&] { return editor->hasFocus(); }));

    QSignalSpy saved(page(), &editor::ViewEditorPage::saved);
    QTest::keyClicks(editor->viewport(), QStringLiteral("hello"));
    // A row without content yet reads as empty text and keeps the wait going.
    ASSERT_TRUE(test::spinUntil([&] {
        return bloc->state().selectedView()->content.value_or(QString()).contains(QStringLiteral("hello"));
    })) << "the stored row reaches the view list";
    EXPECT_TRUE(saved.last().at(1).toBool());
    // The push is asked for directly, so the test does not depend on when one would start by
    // itself.
    ASSERT_TRUE(test::awaitTask(workspace::DocumentPush::instance().pushOnce()).ok());
    EXPECT_TRUE(test::spinUntil([&] {
        // Typing may lead to more than one push, so it is enough that one request body holds the
        // text.
        const auto pushes = m_backend.requests("/api/v1/update-workspace-view");
        return std::any_of(pushes.begin(), pushes.end(),
                           [](const auto& push) { return push.body.find("hello") != std::string::npos; });
    }));
}

} // namespace
} // namespace ltt
