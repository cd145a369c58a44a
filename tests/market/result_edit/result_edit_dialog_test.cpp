// The result edit dialog over the real block editor: change tracking, undo and redo, save and
// restore against the local back end, and the output card that hosts it.

#include "result_views_fixture.h"

#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "kit/modal_panel.h"
#include "market/result_edit/result_edit_dialog.h"
#include "market/result_edit/result_output_card.h"
#include "workspace/editor_document_json.h"

#include <QAbstractScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace ltt::market::test {
namespace {

// Runs the edit dialog and its host card against the local back end. A dialog loads its document
// asynchronously, so it is usable only once editorState() is set; edits then go in as
// transactions, and the change mark follows the difference from the saved text. Saving and
// restoring use the same request, a restore sending empty text, and both lead to a fresh copy of
// the creation. ResultOutputCard holds either the output or the dialog, and switches between them
// on a double click, a cancel or a new creation.
class ResultEditDialogTest : public ResultViewsTest {
protected:
    // The base set-up comes first because m_backend is used right after it. The stored creation
    // has the same id and text as creation(), so saves and detail requests for 77 find a match.
    void SetUp() override
    {
        ResultViewsTest::SetUp();
        Json stored = {{"id", "77"}, {"output_text", "# 标题\n\n第一段"}, {"re_editor_text", ""}};
        CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, stored);
    }
    // An empty reEdit stands for a creation that was never edited, so the dialog starts from
    // outputText.
    static creation::QdwIMAiRagCreation creation(const QString& reEdit = {})
    {
        creation::QdwIMAiRagCreation c;
        c.id = QStringLiteral("77");
        c.outputText = QString::fromUtf8("# 标题\n\n第一段");
        c.reEditorText = reEdit;
        return c;
    }
    // Returns only after loading has ended, so tests can use editorState() at once. The chunk
    // provides some text even when c holds no creation.
    ResultEditDialog* dialog(std::optional<creation::QdwIMAiRagCreation> c)
    {
        ResultViewServices services;
        services.agent = m_agent.get();
        editor::ai::TextChunkEvent chunk;
        chunk.text = QString::fromUtf8("流式正文");
        auto* d = place(new ResultEditDialog({{chunk}, record(), std::move(c)}, services, [this] { ++m_closes; }));
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer, so a failed wait is only recorded here.
        EXPECT_TRUE(ltt::test::spinUntil([&] { return d->editorState() != nullptr && !d->isLoading(); }));
        return d;
    }
    // Inserts at the very start of the first top-level node. It goes through a transaction, as
    // undo, redo and change tracking depend on that. A failed ASSERT leaves only this helper, not
    // the calling test.
    static void type(editor::EditorState& state, const QString& text)
    {
        const editor::Node* first = state.document().nodeAtPath({0});
        ASSERT_NE(first, nullptr);
        editor::Transaction t = state.transaction();
        t.insertText(*first, 0, text);
        state.apply(t);
    }
    // A badge that was never created and one that is hidden both count as not shown.
    static bool badgeShown(ResultEditDialog* d)
    {
        auto* badge = d->findChild<QWidget*>(QStringLiteral("resultEditChanged"));
        return badge && badge->isVisible();
    }
    int m_closes = 0;
};

TEST_F(ResultEditDialogTest, anEditShowsItAndUndoingItClearsItWhileRedoFollowsOnlyAnUndo)
{
    ResultEditDialog* d = dialog(creation());
    EXPECT_FALSE(d->isChanged());
    EXPECT_FALSE(d->canUndo());
    type(*d->editorState(), QStringLiteral("新"));
    EXPECT_TRUE(d->isChanged());
    EXPECT_TRUE(badgeShown(d));
    EXPECT_TRUE(d->canUndo());
    EXPECT_FALSE(d->canRedo());

    d->undo();
    // Undo brings the document back to its starting state, and the mark goes with it: it is not a
    // flag that stays set after the first edit.
    EXPECT_FALSE(d->isChanged());
    EXPECT_FALSE(badgeShown(d));
    EXPECT_FALSE(d->canUndo());
    EXPECT_TRUE(d->canRedo());
    d->redo();
    EXPECT_TRUE(d->isChanged());
    EXPECT_TRUE(d->canUndo());
    // Redo used up the single undone step, so there is nothing further to redo.
    EXPECT_FALSE(d->canRedo());
    EXPECT_GE(d->editorHeight(), 300);
}

TEST_F(ResultEditDialogTest, theEditorReachesDownTheWindowAndIsMeasuredAgainWhenTheWindowHeightChanges)
{
    ResultEditDialog* d = dialog(creation());
    const int before = d->editorHeight();
    EXPECT_GE(before, 300);
    m_window.resize(m_window.width(), m_window.height() + 400);
    // Everything around the editor keeps its height, so 400 more pixels of window become exactly
    // 400 more of editor.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return d->editorHeight() == before + 400; }));
    // A window 200 high leaves less room than the editor's minimum, so the height stops at 300
    // instead of shrinking further.
    m_window.resize(m_window.width(), 200);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return d->editorHeight() == 300; }));
}

TEST_F(ResultEditDialogTest, aNewArticleOfTheEditedDocumentWaitsForTheViewAndOpensThePublishingPage)
{
    ResultEditDialog* d = dialog(creation());
    // The edit makes the live document differ from the stored result, so the comparison below
    // proves which of the two is sent.
    type(*d->editorState(), QStringLiteral("改"));
    auto* actions = d->findChild<EditedResultActions*>();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(ltt::test::awaitTask(actions->createArticleFromDocument()));
    const auto creates = requestsTo("/api/v1/create-workspace-view");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(QString::fromStdString(creates.front().json()["content"].get<std::string>()),
              workspace::EditorDocumentJson::encode(d->editorState()->document()));
    EXPECT_EQ(creates.front().json()["title"], "春日踏青");
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/creationII"));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);

    m_backend.route("POST", "/api/v1/create-workspace-view",
                    [](const backend::Call&) { return backend::Reply::fail(1, "refused"); });
    // The first creation left the router on the publishing page. Moving to /my first makes it
    // visible that a refused one does not navigate.
    m_router->go(QStringLiteral("/my"));
    EXPECT_FALSE(ltt::test::awaitTask(actions->createArticleFromDocument()));
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/my"));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    EXPECT_TRUE(toastsOf(ToastKind::error).contains(QString::fromUtf8("创建新爆文失败，请稍后重试！")));
}

TEST_F(ResultEditDialogTest, ctrlSSavesTheCompactDocumentAndDoesNothingWithoutAChange)
{
    ResultEditDialog* d = dialog(creation());
    // The shortcut without a change must send nothing; the short wait gives a request time to show
    // up.
    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
    ltt::test::spinFor(50);
    EXPECT_TRUE(requestsTo(CreationRoutes::kReEditorPath).empty());
    // Calling the save directly with no change is answered by an info toast, again without a
    // request.
    ltt::test::awaitTask([](ResultEditDialog* dialog) -> QCoro::Task<bool> {
        co_await dialog->saveResultEdit();
        co_return true;
    }(d));
    EXPECT_TRUE(toastsOf(ToastKind::info).contains(QString::fromUtf8("内容未变更，无需保存")));
    EXPECT_TRUE(requestsTo(CreationRoutes::kReEditorPath).empty());

    type(*d->editorState(), QStringLiteral("改"));
    // The spy is attached before the key press so that the end of the save cannot be missed.
    // Waiting for it ensures that the saved text and the toast are settled.
    QSignalSpy finished(d, &ResultEditDialog::operationFinished);
    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.count() == 1; }));
    const auto saves = requestsTo(CreationRoutes::kReEditorPath);
    ASSERT_EQ(saves.size(), 1u);
    const Json body = saves.front().json();
    EXPECT_EQ(body["id"], "77");
    const QString sent = QString::fromStdString(body["re_editor_text"].get<std::string>());
    EXPECT_EQ(sent, workspace::EditorDocumentJson::encode(d->editorState()->document()));
    // A line break inside the text would be escaped in JSON, so a raw one could only come from
    // indented output.
    EXPECT_FALSE(sent.contains(QLatin1Char('\n')));
    // The text just sent becomes the new baseline for the change mark.
    EXPECT_FALSE(d->isChanged());
    EXPECT_EQ(d->savedText(), sent);
    EXPECT_TRUE(toastsOf(ToastKind::success).contains(QString::fromUtf8("内容已保存")));
    // A successful save also asks for the creation's detail again, so the copy held by the agent
    // can follow.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !requestsTo(CreationRoutes::kDetailPath).empty(); }));
}

TEST_F(ResultEditDialogTest, withoutACreationRecordTheSaveSendsANullIdAndARefusalSaysSaveFailed)
{
    ResultEditDialog* d = dialog(std::nullopt);
    type(*d->editorState(), QStringLiteral("改"));
    ltt::test::awaitTask([](ResultEditDialog* dialog) -> QCoro::Task<bool> {
        co_await dialog->saveResultEdit();
        co_return true;
    }(d));
    const auto saves = requestsTo(CreationRoutes::kReEditorPath);
    ASSERT_EQ(saves.size(), 1u);
    // The id is sent as an explicit null. The back end refuses it, and the document stays marked
    // as changed, so the edit is not taken for saved.
    EXPECT_TRUE(saves.front().json()["id"].is_null());
    EXPECT_TRUE(toastsOf(ToastKind::error).contains(QString::fromUtf8("保存失败")));
    EXPECT_TRUE(d->isChanged());
}

TEST_F(ResultEditDialogTest, aReEditedCreationOpensInTheEditorAndRestoringShowsTheOutputAfterTheReload)
{
    // Decoding and encoding again gives the text the exact form the encoder writes, so savedText()
    // can be compared with it as a string.
    const QString reEdit = workspace::EditorDocumentJson::encode(*workspace::EditorDocumentJson::decode(
        QStringLiteral(R"({"document":{"type":"page","children":[{"type":"paragraph","data":{"delta":[{"insert":"改过的"}]}}]}})")));
    Json stored = {{"id", "77"}, {"output_text", "# 标题\n\n第一段"}, {"re_editor_text", toStd(reEdit)}};
    CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, stored);
    ResultViewServices services;
    services.agent = m_agent.get();
    auto* card = place(new ResultOutputCard({{}, record(), creation(reEdit)}, services));
    // A creation with re-edited text makes the card start with the dialog, without a double click.
    ResultEditDialog* d = card->editDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return d->editorState() != nullptr; }));
    EXPECT_EQ(d->savedText(), reEdit);
    ASSERT_NE(d->findChild<QWidget*>(QStringLiteral("resultEditRestore")), nullptr);
    // Hands each open creation the agent publishes to the card. The final switch to the output
    // relies on this, since it is the reloaded creation that no longer holds an edited text.
    m_agent->subscribe(card, [card](const creation::AIAgentState& state) {
        if (state.openRagCreation)
            card->setCreation(state.openRagCreation);
    });

    // Serves as a wait condition: it yields false until a confirmation is open, then clicks its
    // button once. Returning straight after the click also stops the loop before it goes on
    // through panels the click may have closed.
    auto confirmTapped = [&] {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (auto* ok = panel->findChild<QWidget*>(QStringLiteral("dangerConfirmOk"))) {
                QTest::mouseClick(ok, Qt::LeftButton);
                return true;
            }
        return false;
    };
    // The task is kept and not awaited, because it stops at a confirmation that this same test has
    // to click. Waiting for its end here would never finish.
    QCoro::Task<void> restoring = d->revertResultEdit();
    ASSERT_TRUE(ltt::test::spinUntil(confirmTapped));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !requestsTo(CreationRoutes::kReEditorPath).empty(); }));
    // Restoring is a save of empty text, after which the original output is what remains.
    EXPECT_EQ(requestsTo(CreationRoutes::kReEditorPath).front().json()["re_editor_text"], "");
    ASSERT_TRUE(ltt::test::spinUntil([&] { return card->output() != nullptr; }));
    // The card no longer holds a dialog, so d must not be used from here on.
    EXPECT_EQ(card->editDialog(), nullptr);
    EXPECT_TRUE(toastsOf(ToastKind::success).contains(QString::fromUtf8("已恢复原始内容")));
}

TEST_F(ResultEditDialogTest, aRevisionThatCannotBeReadOpensTheOriginalResultInsteadOfLoadingForEver)
{
    // The JSON breaks off inside the second level, so it cannot be decoded as a document.
    const QString broken = QStringLiteral(R"({"document":{"type":"page","children":[{"type":)");
    ResultViewServices services;
    services.agent = m_agent.get();
    auto* card = place(new ResultOutputCard({{}, record(), creation(broken)}, services));
    ResultEditDialog* d = card->editDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return d->editorState() != nullptr && !d->isLoading(); }));
    // The first node is the heading of outputText, "# 标题" without its mark, which shows that the
    // dialog fell back to the original result.
    EXPECT_EQ(d->editorState()->document().nodeAtPath({0})->plainText(), QString::fromUtf8("标题"));
    EXPECT_TRUE(toastsOf(ToastKind::error).contains(QString::fromUtf8(ResultEditDialog::kUnreadableRevisionText)));
    // The revision can still be removed, or replaced by a save.
    EXPECT_NE(d->findChild<QWidget*>(QStringLiteral("resultEditRestore")), nullptr);
    // The fallback document counts as unchanged until something is typed; the edit then gives a
    // save something to send.
    type(*d->editorState(), QStringLiteral("新"));
    EXPECT_TRUE(d->isChanged());
}

TEST_F(ResultEditDialogTest, aDoubleClickEditsInPlaceAndCancelGoesBackToTheOutput)
{
    // No agent is supplied: opening the editor and cancelling it need no request.
    ResultViewServices services;
    auto* card = place(new ResultOutputCard({{}, record(), creation()}, services));
    ASSERT_NE(card->output(), nullptr);
    auto* text = card->output()->findChild<QWidget*>(QStringLiteral("markdownResultText"));
    ASSERT_NE(text, nullptr);
    // The widget is looked up by name as a plain QWidget; the cast holds because the Markdown view
    // is a scroll area. The double click goes to the viewport, where such an area receives its
    // mouse events.
    QTest::mouseDClick(static_cast<QAbstractScrollArea*>(text)->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return card->editDialog() != nullptr; }));
    ResultEditDialog* d = card->editDialog();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return d->editorState() != nullptr; }));
    auto* cancel = d->findChild<QWidget*>(QStringLiteral("resultEditCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The output is built anew after the cancel, so the pointers taken from the first one are not
    // used again.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return card->output() != nullptr; }));
    EXPECT_FALSE(card->isEditing());
}

} // namespace
} // namespace ltt::market::test
