/*
 * Checks how pasted and inserted blocks join a document. Each editing test builds a state from a
 * few blocks, sets a selection, calls one of the paste operations and then compares the flattened
 * texts, and in places the caret or single nodes. Steps within a test build on each other, so
 * later paths count from the document the earlier paste left behind. The selection has to be set
 * before a paste, since without one the operations refuse and leave the document alone.
 */
#include "editor/core/block_types.h"
#include "editor/core/paste_operations.h"

#include "printers.h"

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

std::unique_ptr<EditorState> stateWith(std::vector<NodePtr> blocks)
{
    return std::make_unique<EditorState>(Document(Node::create(blocks::kPage, Json::object(), std::move(blocks))));
}

std::vector<NodePtr> lines(std::initializer_list<const char*> texts)
{
    std::vector<NodePtr> nodes;
    for (const char* text : texts)
        nodes.push_back(paragraphNode(QString::fromUtf8(text)));
    return nodes;
}

// Lists parents before their children without showing depth, so a nested block looks like a
// sibling here. Where nesting matters, the tests also look up a path.
QStringList texts(const EditorState& state)
{
    QStringList list;
    state.document().forEachNode([&](const Node& node) { list << node.type() + QLatin1Char(':') + node.plainText(); });
    return list;
}

TEST(PasteTest, severalLinesSplitTheBlockAroundTheCaret)
{
    std::vector<NodePtr> blocks;
    blocks.push_back(headingNode(1, Delta(QStringLiteral("t"))));
    // The caret at offset 1 parts "xy": "x" goes in front of the first pasted line and "y" behind
    // the last. The child follows the last line, from {1, 0} to {3, 0}.
    blocks.push_back(paragraphNode(Delta(QStringLiteral("xy")), lines({"child"})));
    auto state = stateWith(std::move(blocks));
    const std::string before = state->document().toJson().dump();
    state->updateSelection(Selection::collapsed({1}, 1));
    ASSERT_TRUE(pasteNodes(*state, lines({"a", "b", "c"})));
    EXPECT_EQ(texts(*state), QStringList({"heading:t", "paragraph:xa", "paragraph:b", "paragraph:cy", "paragraph:child"}));
    EXPECT_EQ(state->document().nodeAtPath({3, 0})->plainText(), QStringLiteral("child"));
    // The caret stays after the last pasted line, in front of the text that followed it.
    EXPECT_EQ(state->selection(), Selection::collapsed({3}, 1));
    // One undo has to take back the split, the new blocks and the moved child together.
    state->undo();
    EXPECT_EQ(state->document().toJson().dump(), before);
}

TEST(PasteTest, pastedBlocksReplaceASelectionAndAnEmptyListItemLendsItsType)
{
    std::vector<NodePtr> blocks;
    blocks.push_back(paragraphNode(QStringLiteral("hello world")));
    blocks.push_back(todoListNode(true));
    auto state = stateWith(std::move(blocks));
    // Offsets 5 to 11 cover " world", so "!" joins "hello" and "?" becomes a block of its own.
    state->updateSelection(Selection{{{0}, 5}, {{0}, 11}});
    ASSERT_TRUE(pasteNodes(*state, lines({"!", "?"})));
    EXPECT_EQ(texts(*state), QStringList({"paragraph:hello!", "paragraph:?", "todo_list:"}));

    state->updateSelection(Selection::collapsed({2}, 0));
    ASSERT_TRUE(pasteNodes(*state, lines({"p", "q"})));
    EXPECT_EQ(texts(*state), QStringList({"paragraph:hello!", "paragraph:?", "todo_list:p", "paragraph:q"}));
    // The item took the text "p" and kept its tick; only the first pasted line gets the item's
    // type, "q" stays a paragraph.
    EXPECT_EQ(state->document().nodeAtPath({2})->attribute("checked"), Json(true));
}

TEST(PasteTest, oneBlockReplacesAnEmptyParagraphOrGoesIntoTheText)
{
    std::vector<NodePtr> blocks;
    blocks.push_back(paragraphNode(Delta(), lines({"kept"})));
    blocks.push_back(bulletedListNode(Delta(QStringLiteral("ab"))));
    auto state = stateWith(std::move(blocks));
    state->updateSelection(Selection::collapsed({0}, 0));
    ASSERT_TRUE(pasteSingleNode(*state, todoListNode(true, Delta(QStringLiteral("task")), lines({"own"}))));
    // The pasted block's own children come first, then those of the paragraph it replaced.
    EXPECT_EQ(texts(*state), QStringList({"todo_list:task", "paragraph:own", "paragraph:kept", "bulleted_list:ab"}));
    EXPECT_EQ(state->selection(), Selection::collapsed({0}, 4));

    // Index 1 is still the bulleted item, because "own" and "kept" are nested under block 0.
    state->updateSelection(Selection::collapsed({1}, 1));
    ASSERT_TRUE(pasteSingleNode(*state, bulletedListNode(Delta(QStringLiteral("XY")), lines({"sub"}))));
    EXPECT_EQ(state->document().nodeAtPath({1})->plainText(), QStringLiteral("aXYb"));
    EXPECT_EQ(state->document().nodeAtPath({1, 0})->plainText(), QStringLiteral("sub"));
    // The caret was at 1 and two characters went in, so it stands at 3, before "b".
    EXPECT_EQ(state->selection(), Selection::collapsed({1}, 3));

    // A block without text does not vanish: it follows the caret's block.
    ASSERT_TRUE(pasteSingleNode(*state, imageNode(QStringLiteral("https://i.test/a.png"))));
    EXPECT_EQ(state->document().nodeAtPath({2})->type(), blocks::kImage);
}

TEST(PasteTest, nodesInsertAtTheCaretReplacingAnEmptyParagraph)
{
    std::vector<NodePtr> blocks;
    blocks.push_back(paragraphNode(QStringLiteral("text")));
    blocks.push_back(paragraphNode());
    blocks.push_back(paragraphNode(QStringLiteral("end")));
    auto state = stateWith(std::move(blocks));
    state->updateSelection(Selection::collapsed({1}, 0));
    ASSERT_TRUE(insertNodeAtCaret(*state, imageNode(QStringLiteral("u1"))));
    EXPECT_EQ(texts(*state), QStringList({"paragraph:text", "image:", "paragraph:end"}));
    // The image took index 1 from the empty paragraph, so the caret goes to the start of "end" at
    // {2}.
    EXPECT_EQ(state->selection(), Selection::collapsed({2}, 0));

    state->updateSelection(Selection::collapsed({0}, 2));
    ASSERT_TRUE(insertNodeAtCaret(*state, dividerNode()));
    // With the caret inside "text" the paragraph is not split; the divider goes in after it.
    EXPECT_EQ(texts(*state), QStringList({"paragraph:text", "divider:", "image:", "paragraph:end"}));

    state->updateSelection(Selection{{{0}, 0}, {{0}, 2}});
    // A selection that spans text is refused: this insertion works at a caret only.
    EXPECT_FALSE(insertNodeAtCaret(*state, dividerNode()));
}

TEST(PasteTest, caretPlacesAfterPastedNodes)
{
    std::vector<NodePtr> nodes = lines({"a", "b"});
    nodes.back()->appendChild(paragraphNode(QStringLiteral("c")));
    nodes.back()->child(0)->appendChild(paragraphNode(QStringLiteral("deep")));
    // Two nodes pasted at {3} lie at {3} and {4}; following the last child down from "b" through
    // "c" to "deep" gives {4, 0, 0}.
    EXPECT_EQ(pathAfterPastedNodes({3}, nodes), Path({4, 0, 0}));
    EXPECT_EQ(lastLeafTextLength(nodes), 4);
    EXPECT_EQ(pathAfterPastedNodes({2, 1}, lines({"x"})), Path({2, 1}));

    NodePtr node = paragraphNode(QStringLiteral("mid"));
    // The flag chooses the side: false puts the text in front, true behind.
    mergeDeltaIntoNode(*node, Delta(QStringLiteral("<")), false);
    mergeDeltaIntoNode(*node, Delta(QStringLiteral(">")), true);
    EXPECT_EQ(node->plainText(), QStringLiteral("<mid>"));
}

TEST(PasteTest, withoutASelectionNothingIsPasted)
{
    auto state = stateWith(lines({"a"}));
    EXPECT_FALSE(pasteNodes(*state, lines({"x", "y"})));
    EXPECT_EQ(texts(*state), QStringList({"paragraph:a"}));
    EXPECT_FALSE(deleteSelectionIfNeeded(*state));
}

} // namespace
} // namespace ltt::editor
