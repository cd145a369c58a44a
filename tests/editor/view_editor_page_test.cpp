// The publishing route's editor host against the local back end: the selected view opens in the
// editor for its type, each edit is stored as a new local version and handed to the view list,
// the push sends it on, and the view opens again with the text after a restart.

#include "backend_fixture.h"

#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "editor/editor_toolbar.h"
#include "editor/video_content_editor.h"
#include "editor/view/editor_widget.h"
#include "editor/view_editor_page.h"
#include "kit/theme.h"
#include "workspace/document_push.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace ltt::editor {
namespace {

using workspace::test::BackendTest;
using workspace::test::await;
using workspace::test::spinUntil;
namespace ve = workspace::views_event;

// Builds the view list in SetUp but the page only in openPage(), so a test can create views before
// or after the page exists. The page is given the same list object the test sends events to, which
// is how a selection made here reaches it.
class ViewEditorPageTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_bloc = makeBloc();
    }
    void TearDown() override
    {
        // The page goes before the view list it was given, and both go before the base fixture
        // takes down what they run on.
        m_page.reset();
        m_bloc->close();
        BackendTest::TearDown();
    }

    // Gives a fresh list on each call over the same m_registry, so a second one finds the rows
    // stored through the first.
    std::shared_ptr<workspace::ViewListBloc> makeBloc()
    {
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        return std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
    }

    void openPage()
    {
        ViewEditorPageOptions options;
        options.views = m_bloc;
        options.documents = std::make_shared<workspace::DocumentService>(m_registry);
        const QString folder = m_shortcuts.path();
        options.editor.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        m_page = std::make_unique<ViewEditorPage>(options);
        m_page->resize(900, 700);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // The spy is set up before add(), so an event handled at once is still counted. It counts
    // handled events of any kind, so call this with no other event in progress.
    void handle(const workspace::ViewsEvent& event)
    {
        QSignalSpy handled(m_bloc.get(), &workspace::ViewListBloc::eventHandled);
        m_bloc->add(event);
        ASSERT_TRUE(spinUntil([&] { return handled.count() >= 1; }));
    }

    // Relies on the new view becoming the selected one and returns that view's id, or an empty
    // string when nothing is selected.
    QString createView(const QString& type)
    {
        handle(ve::CreateView {type, std::nullopt, QStringLiteral("新作品")});
        const workspace::ViewEntity* selected = m_bloc->state().selectedView();
        return selected ? selected->id : QString();
    }

    // Waits for both the id and the editor page: the id keeps the previous view's editor from
    // being returned during a switch, and the page is dereferenced right after. Returns null when
    // the wait runs out.
    EditorWidget* openedEditor(const QString& id)
    {
        if (!spinUntil([&] { return m_page->openViewId() == id && m_page->editorPage(); }))
            return nullptr;
        return m_page->editorPage()->editor();
    }

    // Declared first and so destroyed last: the folder outlives the page whose editor was pointed
    // at it.
    QTemporaryDir m_shortcuts;
    std::shared_ptr<workspace::ViewListBloc> m_bloc;
    std::unique_ptr<ViewEditorPage> m_page;
};

TEST_F(ViewEditorPageTest, typedTextIsStoredLocallyPushedAndOpensAgainAfterARestart)
{
    openPage();
    EXPECT_FALSE(m_page->hintText().isEmpty()) << "nothing selected yet";
    const QString id = createView(QStringLiteral("article"));
    ASSERT_FALSE(id.isEmpty());
    EditorWidget* editor = openedEditor(id);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(qobject_cast<DocumentEditor*>(m_page->editorPage()), nullptr);
    EXPECT_NE(m_page->findChild<EditorToolbar*>(), nullptr) << "an article is edited under its toolbar";
    ASSERT_TRUE(spinUntil([&] { return editor->hasFocus(); })) << "a new view opens with the caret in it";

    QSignalSpy saved(m_page.get(), &ViewEditorPage::saved);
    QTest::keyClicks(editor->viewport(), QStringLiteral("hello"));
    ASSERT_TRUE(spinUntil([&] {
        const auto row = localRow(id);
        return row && row->doc.contains(QStringLiteral("hello")) && row->syncRemote == 1;
    }));
    ASSERT_TRUE(spinUntil([&] { return !saved.isEmpty() && saved.last().at(1).toBool(); }));
    ASSERT_TRUE(spinUntil([&] { return m_bloc->state().selectedView()->content.value_or(QString()).contains(QStringLiteral("hello")); }))
        << "the new row reaches the view list";

    ASSERT_TRUE(await(workspace::DocumentPush::instance().pushOnce(m_registry)).ok());
    EXPECT_TRUE(spinUntil([&] {
        const auto pushes = requestsTo("/api/v1/update-workspace-view");
        return std::any_of(pushes.begin(), pushes.end(),
                           [](const auto& push) { return push.body.find("hello") != std::string::npos; });
    })) << "the push sends the text on";

    // A restart: a new view list and page over the same local database.
    m_page.reset();
    m_bloc->close();
    m_bloc = makeBloc();
    // The search below reads the state this event leaves, so it has to be handled first.
    handle(ve::Initial {});
    const auto restored = std::find_if(m_bloc->state().views.begin(), m_bloc->state().views.end(),
                                       [&](const workspace::ViewEntity& view) { return view.id == id; });
    ASSERT_NE(restored, m_bloc->state().views.end());
    // Selected before the page is built, so this opening starts from an existing selection, where
    // the first one started from none.
    handle(ve::UpdateView {*restored, {{QStringLiteral("isSelected"), true}}});
    openPage();
    EditorWidget* reopened = openedEditor(id);
    ASSERT_NE(reopened, nullptr);
    // The whole text of the first top-level node is compared, so a letter stored twice would fail
    // as well as a lost one.
    EXPECT_EQ(reopened->state().document().nodeAtPath(Path{0})->plainText(), QStringLiteral("hello"));
}

TEST_F(ViewEditorPageTest, switchingToAnotherViewKeepsTheLastEditsOfTheFirst)
{
    // The view created last is the selected one, so the page opens on first although second was
    // made before it.
    const QString second = createView(QStringLiteral("article"));
    const QString first = createView(QStringLiteral("article"));
    openPage();
    EditorWidget* editor = openedEditor(first);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(spinUntil([&] { return editor->hasFocus(); }));
    QTest::keyClicks(editor->viewport(), QStringLiteral("abc"));
    // Selected at once, while the first save is still on its way.
    const auto target = std::find_if(m_bloc->state().views.begin(), m_bloc->state().views.end(),
                                     [&](const workspace::ViewEntity& view) { return view.id == second; });
    ASSERT_NE(target, m_bloc->state().views.end());
    // add() and not handle(): waiting for the event would give the save time to finish before the
    // switch.
    m_bloc->add(ve::UpdateView {*target, {{QStringLiteral("isSelected"), true}}});
    ASSERT_NE(openedEditor(second), nullptr);
    // Looked up by the first view's id after the second has opened, so text lost in the switch or
    // stored under the other view fails.
    EXPECT_TRUE(spinUntil([&] {
        const auto row = localRow(first);
        return row && row->doc.contains(QStringLiteral("abc"));
    }));
}

TEST_F(ViewEditorPageTest, aVideoViewOpensInTheVideoEditor)
{
    openPage();
    const QString id = createView(QStringLiteral("video"));
    EditorWidget* editor = openedEditor(id);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(qobject_cast<VideoContentEditor*>(m_page->editorPage()), nullptr);
    EXPECT_EQ(m_page->findChild<EditorToolbar*>(), nullptr);
    EXPECT_EQ(editor->editorStyle().padding, QMarginsF(4, 0, 4, 0));
}

} // namespace
} // namespace ltt::editor
