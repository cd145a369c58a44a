// An article of 10 000 blocks, held by the back end and in the local database, opened from the
// window's view list as a user selects it: read, decoded into the editor's model and shown in the
// article editor under its toolbar. The editor's first paint is timed apart; the flow then clicks into the article and goes to
// its end (Ctrl+End), ending when the last block is painted in sight.

#include "stall_table.h"

#include "flow_inputs.h"
#include "backend_fixture.h"
#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "editor/view_editor_page.h"
#include "kit/theme.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace ltt::bench {
namespace {

namespace ve = workspace::views_event;

class OpenArticleFlow : public workspace::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ThemeController::instance().setBrightness(Brightness::light, false);
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_bloc = std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
    }
    void TearDown() override
    {
        m_page.reset();
        m_bloc->close();
        BackendTest::TearDown();
    }

    void handle(const workspace::ViewsEvent& event)
    {
        QSignalSpy handled(m_bloc.get(), &workspace::ViewListBloc::eventHandled);
        m_bloc->add(event);
        ASSERT_TRUE(test::spinUntil([&] { return handled.count() >= 1; }, 60'000));
    }

    QTemporaryDir m_shortcuts;
    std::shared_ptr<workspace::ViewListBloc> m_bloc;
    std::unique_ptr<editor::ViewEditorPage> m_page;
};

TEST_F(OpenArticleFlow, openATenThousandBlockArticle)
{
    const QString seededId = seedTenThousandBlockArticle(m_backend, [this](const workspace::DocumentEntity& row) { putRow(row); });
    handle(ve::Initial {});
    const auto views = m_bloc->state().views;
    const auto target = std::find_if(views.begin(), views.end(),
                                     [&](const workspace::ViewEntity& view) { return view.id == seededId; });
    ASSERT_NE(target, views.end());

    editor::ViewEditorPageOptions options;
    options.views = m_bloc;
    options.documents = std::make_shared<workspace::DocumentService>(m_registry);
    const QString folder = m_shortcuts.path();
    options.editor.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
    m_page = std::make_unique<editor::ViewEditorPage>(options);
    m_page->resize(1200, 800);
    m_page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    test::spinFor(200);

    StallProbe probe([](const QWidget* w) { return qobject_cast<const editor::DocumentEditor*>(w) != nullptr; });
    FlowRecord record(Flow::openArticle, probe);
    probe.start();
    m_bloc->add(ve::UpdateView {*target, {{QStringLiteral("isSelected"), true}}});
    ASSERT_TRUE(test::spinUntil([&] { return m_page->openViewId() == target->id && m_page->editorPage(); }, 120'000))
        << "the article never opened";
    editor::EditorWidget* editor = m_page->editorPage()->editor();
    ASSERT_TRUE(test::spinUntil([&] { return probe.firstPaintMs().has_value(); }, 60'000)) << "the editor never painted";
    ASSERT_EQ(editor->state().document().root().children().size(), 10'000u);

    // A click on the first heading puts the caret into the article; Ctrl+End then takes it to the end.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_TRUE(test::spinUntil([&] { return editor->state().selection().has_value(); }, 60'000)) << "the click put no caret";
    QTest::keyClick(editor->viewport(), Qt::Key_End, Qt::ControlModifier);
    editor::DocumentLayout& layout = editor->documentLayout();
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const QRectF sight = editor->visibleDocumentRect();
            const qreal lastTop = layout.blockTop(layout.blockCount() - 1);
            return lastTop >= sight.top() && lastTop < sight.bottom();
        },
        120'000))
        << "the article's end never came into sight";
    PaintCounter paints(editor->viewport());
    editor->viewport()->update();
    ASSERT_TRUE(test::spinUntil([&] { return paints.paints() > 0; }, 60'000)) << "the article's end never painted";
    record.note("then Ctrl+End to the last block");
}

} // namespace
} // namespace ltt::bench
