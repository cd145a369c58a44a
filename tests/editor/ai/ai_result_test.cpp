// Taking an AI result into the document: in place of the block's selection or after the block,
// as one undo step, and never over text that changed since the block was made.

#include "ai_run_fixture.h"

#include "editor/ai/ai_result_document.h"
#include "editor/core/block_types.h"

namespace ltt::editor::ai {
namespace {

// Gives one entry per top-level block, with "[ai]" for the assistant block, so one list comparison
// shows both the text and whether the block is still there.
QStringList topLevelTexts(const EditorState& state)
{
    QStringList texts;
    for (const NodePtr& block : state.document().topLevelBlocks())
        texts << (block->type() == blocks::kAiAssistant ? QStringLiteral("[ai]") : block->plainText());
    return texts;
}

// Adds the two actions these tests combine: an undoable edit of the document, and applying a
// result to the block in m_node.
class AIResultTest : public AIRunTest {
protected:
    // Returns once the service's task has ended, so the document and the toasts can be checked
    // right after the call.
    void apply(const char* mode, const QString& text)
    {
        finish(m_service.applyAIResult(m_state.get(), m_node, QString::fromLatin1(mode), text, m_window.get()));
    }
    // A recorded edit, as the user's typing is.
    void edit(const std::function<void(Transaction&)>& change)
    {
        Transaction transaction = m_state->transaction();
        change(transaction);
        // Starts a new undo step, so the edit does not merge with a step before it and the depth
        // read afterwards counts it separately.
        transaction.setHistoryGrouping(HistoryGrouping::startNew);
        ASSERT_TRUE(m_state->apply(std::move(transaction)).isApplied());
    }
};

// The block was made for the selection "abc" at path 0. An edit above moves that text to path 1
// and replace must still find it; an edit inside it, or its deletion, must leave the document as
// it is and show the toast that points to append.
TEST_F(AIResultTest, replaceFollowsTheSelectionThroughEditsAboveItAndRefusesAfterAnEditInsideIt)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        QStringList after;
    };
    const std::vector<Case> cases {
        {"edit above",
         [this] { edit([](Transaction& tr) { tr.insertNode(Path {0}, paragraphNode(QStringLiteral("above"))); }); },
         {QStringLiteral("above"), QStringLiteral("new text")}},
        {"edit inside",
         [this] {
             // Offset 1 lies strictly inside the selected range 0 to 3, so "abc" becomes "aXbc"
             // and no longer matches the text the result was made from.
             const Node& abc = *m_state->document().nodeAtPath(Path {0});
             edit([&](Transaction& tr) { tr.insertText(abc, 1, QStringLiteral("X")); });
         },
         {QStringLiteral("aXbc"), QStringLiteral("[ai]")}},
        {"selected text deleted",
         [this] {
             edit([&](Transaction& tr) { tr.deleteNode(*m_state->document().nodeAtPath(Path {0})); });
         },
         {QStringLiteral("[ai]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every case a fresh document, block and window; with the new window the toasts of
        // the case before are gone as well.
        openDocument();
        c.edit();
        // Read after the edit, so the undo below has to bring back the edited document and not the
        // one from before the edit.
        const QStringList before = topLevelTexts(*m_state);
        const int depth = m_state->undoDepth();
        // The result is read as Markdown: the asterisks become formatting and the plain text is
        // "new text".
        apply("replace", QStringLiteral("new **text**"));
        EXPECT_EQ(topLevelTexts(*m_state), c.after);
        // A block still present afterwards marks a refused case, since a successful replace
        // removes it.
        const bool refused = c.after.contains(QStringLiteral("[ai]"));
        EXPECT_EQ(toasts().contains(QStringLiteral("历史选中内容已丢失，请使用追加")), refused);
        if (refused)
            continue;
        // The paste and the removal of the block are one step.
        EXPECT_EQ(m_state->undoDepth(), depth + 1);
        ASSERT_TRUE(m_state->undo().isApplied());
        EXPECT_EQ(topLevelTexts(*m_state), before);
    }
}

// Saving and loading leaves nothing but what the node's attributes hold, so replace must work from
// the stored range. In the changed case "z" was put in front before saving, the paragraph reads
// "zabc", and the replace is refused.
TEST_F(AIResultTest, afterAReloadReplaceReadsTheStoredRangeAndStillChecksItsText)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        openDocument();
        if (changed)
            edit([&](Transaction& tr) { tr.insertText(*m_state->document().nodeAtPath(Path {0}), 0, QStringLiteral("z")); });
        QString error;
        auto reloaded = Document::fromJsonText(QString::fromUtf8(m_state->document().toJsonText()), &error);
        ASSERT_TRUE(reloaded) << error.toStdString();
        m_state = std::make_unique<EditorState>(std::move(*reloaded));
        // The id belongs to the old state, so the block is looked up again by its place after the
        // paragraph.
        m_node = m_state->document().nodeAtPath(Path {1})->id();
        apply("replace", QStringLiteral("new"));
        EXPECT_EQ(topLevelTexts(*m_state), changed ? (QStringList {QStringLiteral("zabc"), QStringLiteral("[ai]")})
                                                   : QStringList {QStringLiteral("new")});
    }
}

// The blank line in the result splits it into two paragraphs. Inserting them and removing the
// block raise the undo depth by one, and a single undo takes both back.
TEST_F(AIResultTest, appendPutsTheResultAfterTheBlockAndRemovesItInOneStep)
{
    const int depth = m_state->undoDepth();
    apply("append", QStringLiteral("first\n\nsecond"));
    EXPECT_EQ(topLevelTexts(*m_state), (QStringList {QStringLiteral("abc"), QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(m_state->undoDepth(), depth + 1);
    ASSERT_TRUE(m_state->undo().isApplied());
    EXPECT_EQ(topLevelTexts(*m_state), (QStringList {QStringLiteral("abc"), QStringLiteral("[ai]")}));
}

// Covers two refusals: an empty result, and replace on a block that was made without a selection
// and so has no text to put the result in place of.
TEST_F(AIResultTest, anEmptyResultOrABlockWithoutSelectionChangesNothing)
{
    apply("append", QString());
    EXPECT_EQ(toasts(), QStringList {QStringLiteral("提供的文本为空，无法应用")});
    // With no selection the new block goes to the front of the document. m_node is pointed at it,
    // while the fixture's own block stays last.
    m_state->updateSelection(std::nullopt);
    ASSERT_TRUE(insertAIAssistantBlock(*m_state));
    m_node = m_state->document().nodeAtPath(Path {0})->id();
    apply("replace", QStringLiteral("x"));
    EXPECT_EQ(topLevelTexts(*m_state), (QStringList {QStringLiteral("[ai]"), QStringLiteral("abc"), QStringLiteral("[ai]")}));
    // Uses contains instead of comparing the list, because the toast of the first refusal may
    // still be in this window.
    EXPECT_TRUE(toasts().contains(QStringLiteral("历史选中内容已丢失，请使用追加")));
}

// Picture x succeeded and becomes an image paragraph; y failed, so its marker disappears. The four
// line breaks between the two markers shrink to one paragraph gap and the trailing space goes.
TEST(AIResultDocumentTest, pictureMarkersBecomeTheCreationsSuccessfulPicturesOrVanish)
{
    AIResultPictures record;
    record.images = {{QStringLiteral("x"), QStringLiteral("success"), QStringLiteral("k/x.png")},
                     {QStringLiteral("y"), QStringLiteral("failed"), QStringLiteral("k/y.png")}};
    const QString text = QStringLiteral("A[type:image,id:x,prompt:p]\n\n\n\nB[type:image,id:y,prompt:q] ");
    EXPECT_EQ(test::awaitTask(embedAttachmentImages(text, record, true)), QStringLiteral("A\n\n![](k/x.png)\n\nB"));
    // With the last argument false even the successful picture is dropped, leaving the text around
    // the markers.
    EXPECT_EQ(test::awaitTask(embedAttachmentImages(text, record, false)), QStringLiteral("A\n\nB"));

    // Without pictures the conversion is plain Markdown: a heading block followed by a paragraph.
    const Document document = test::awaitTask(aiResultToDocument(QStringLiteral("# T\n\nbody"), std::nullopt));
    ASSERT_EQ(document.topLevelBlocks().size(), 2u);
    EXPECT_EQ(document.topLevelBlocks()[0]->type(), blocks::kHeading);
    EXPECT_EQ(document.topLevelBlocks()[1]->plainText(), QStringLiteral("body"));
}

} // namespace
} // namespace ltt::editor::ai
