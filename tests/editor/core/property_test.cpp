/*
 * Runs seeded random transactions on random documents and checks what must hold whatever the edits
 * were. After changes, the tree's links and id index must agree, undo and redo must lead back to
 * the same JSON, and saved documents must read back unchanged. Documents are compared by their
 * dumped JSON, so a difference in any saved attribute counts. The seeds are fixed, so a failing
 * round and step can be repeated.
 */
#include "random_documents.h"

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

// Parents, indexes and the id index agree with the tree.
void expectWholeTree(const Document& document)
{
    // Starts at 1 for the page, which the walk does not visit; that is also why every visited node
    // must have a parent.
    int count = 1;
    document.forEachNode([&](const Node& node) {
        ++count;
        ASSERT_NE(node.parent(), nullptr);
        EXPECT_EQ(node.parent()->child(node.index()), &node);
        EXPECT_EQ(document.nodeById(node.id()), &node);
        if (node.hasText()) {
            EXPECT_EQ(node.delta()->plainText().size(), node.textLength());
        }
    });
    EXPECT_EQ(count, document.nodeCount());
}

TEST(PropertyTest, randomTransactionsAreUndoneExactlyAndUndoingAllRestoresTheDocument)
{
    testing::RandomEditing random(20240611);
    int applied = 0;
    for (int round = 0; round < 200; ++round) {
        EditorState state(random.document());
        qint64 clock = 0;
        // The test moves the clock itself, so the grouping of undo steps does not depend on how
        // fast the machine runs.
        state.setHistoryClock([&] { return clock; });
        const std::string original = state.document().toJson().dump();
        for (int i = 0; i < 50; ++i) {
            clock += random.number(0, 900);
            Transaction t = state.transaction();
            // The generator may find nothing to do for this document, and the state may refuse a
            // transaction. Neither counts as applied.
            if (!random.fill(t))
                continue;
            if (!state.apply(std::move(t)))
                continue;
            ++applied;
            const std::string after = state.document().toJson().dump();
            expectWholeTree(state.document());
            // Applying and then undoing never changes the tree.
            if (state.canUndo() && random.chance(30)) {
                // The depth is compared as well, because a redo that merged or split history steps
                // could still leave the right document.
                const int depth = state.undoDepth();
                state.undo();
                state.redo();
                ASSERT_EQ(state.undoDepth(), depth);
                ASSERT_EQ(state.document().toJson().dump(), after) << "round " << round << " step " << i;
            }
            // What was saved reads back to the same document.
            auto reread = Document::fromJson(Json::parse(after));
            ASSERT_TRUE(reread);
            ASSERT_EQ(reread->toJson().dump(), after);
        }
        // Undoes everything to reach the original, then redoes everything to reach this last
        // state, so both directions are checked over the whole history.
        const std::string last = state.document().toJson().dump();
        while (state.canUndo())
            ASSERT_TRUE(state.undo());
        ASSERT_EQ(state.document().toJson().dump(), original) << "round " << round;
        expectWholeTree(state.document());
        while (state.canRedo())
            ASSERT_TRUE(state.redo());
        ASSERT_EQ(state.document().toJson().dump(), last) << "round " << round;
    }
    // About nine in ten of the 10 000 tries make a change the state takes (8967 with this seed).
    EXPECT_GT(applied, 8500);
}

TEST(PropertyTest, eachTransactionUndoneAloneGivesBackTheDocumentBefore)
{
    testing::RandomEditing random(7);
    for (int round = 0; round < 100; ++round) {
        EditorState state(random.document());
        // No grouping, so each recorded transaction is a history step of its own and one undo
        // takes back just that one.
        state.setHistoryGroupingInterval(0);
        for (int i = 0; i < 20; ++i) {
            Transaction t = state.transaction();
            if (!random.fill(t))
                continue;
            const std::string before = state.document().toJson().dump();
            const auto selection = state.selection();
            const int depth = state.undoDepth();
            // Skips transactions that were refused or did not add exactly one step, since undo
            // would then not lead back to the text saved above.
            if (!state.apply(std::move(t)) || state.undoDepth() != depth + 1)
                continue;
            state.undo();
            ASSERT_EQ(state.document().toJson().dump(), before) << "round " << round << " step " << i;
            // The selection from before is passed through validSelection() for the comparison, so
            // it is expected in the form that fits the restored document.
            EXPECT_EQ(state.selection(), selection ? state.document().validSelection(*selection) : std::nullopt);
            // Puts the change back, so the next step starts from an edited document and not from
            // the first one again.
            state.redo();
        }
    }
}

} // namespace
} // namespace ltt::editor

namespace ltt::editor {
namespace {

TEST(PropertyTest, changesOutsideTheHistoryNeverBreakTheTreeOnUndoAndRedo)
{
    testing::RandomEditing random(99);
    for (int round = 0; round < 100; ++round) {
        EditorState state(random.document());
        for (int i = 0; i < 30; ++i) {
            Transaction t = state.transaction();
            if (!random.fill(t))
                continue;
            // Some changes stay out of the history, so undo meets a document other than the one it
            // recorded. The original text can then not be expected back; only a sound tree and a
            // document that saves and reads back the same are checked.
            t.setRecordInHistory(!random.chance(30));
            state.apply(std::move(t));
            if (random.chance(20))
                state.undo();
            if (random.chance(10))
                state.redo();
            expectWholeTree(state.document());
        }
        // Ends with every remaining step undone, across the changes that the history does not
        // know.
        while (state.canUndo())
            state.undo();
        expectWholeTree(state.document());
        auto reread = Document::fromJson(state.document().toJson());
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->toJson().dump(), state.document().toJson().dump());
    }
}

} // namespace
} // namespace ltt::editor
