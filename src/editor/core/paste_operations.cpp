/*
 * Builds the transactions that put pasted blocks into the document at the caret. Both paste calls
 * first delete a ranged selection in a transaction of its own, then look up the caret's block in
 * the changed document and build a second transaction against it. The pasted nodes are still
 * outside the document at that point, so text, children and attributes are merged into them
 * directly, while changes to the live document go through the transaction. insertNodeAtCaret skips
 * the deletion: it needs a collapsed selection and merges no text.
 */
#include "editor/core/paste_operations.h"

#include "editor/core/block_types.h"

namespace ltt::editor {

namespace {

bool isEmptyParagraph(const Node& node)
{
    // Children do not count: a paragraph without text but with nested blocks is still empty here,
    // which is why both paste calls carry the children over. hasText() goes first because delta()
    // is dereferenced after it.
    return node.type() == blocks::kParagraph && node.hasText() && node.delta()->isEmpty();
}

std::vector<NodePtr> copiesOfChildren(const Node& node)
{
    // The block is const and part of the live document, so its children are cloned; the originals
    // go when the block is deleted.
    std::vector<NodePtr> copies;
    for (const NodePtr& child : node.children())
        copies.push_back(child->clone());
    return copies;
}

std::vector<NodePtr> takeChildren(Node& node)
{
    std::vector<NodePtr> children;
    // Taking index 0 each time keeps the order, as the next child moves up to 0.
    while (node.childCount() > 0)
        children.push_back(node.takeChild(0));
    return children;
}

} // namespace

std::optional<Selection> deleteSelectionIfNeeded(EditorState& state)
{
    const std::optional<Selection> selection = state.selection();
    if (!selection || selection->isCollapsed())
        return selection;
    Transaction transaction = state.transaction();
    transaction.deleteSelection(*selection);
    state.apply(std::move(transaction));
    // Read again after the apply, so that callers get the caret in the document as it is now and
    // not the old range.
    return state.selection();
}

ApplyResult pasteSingleNode(EditorState& state, NodePtr node, HistoryGrouping grouping)
{
    if (!node)
        return ApplyResult::failure(QStringLiteral("nothing to paste"));
    const std::optional<Selection> selection = deleteSelectionIfNeeded(state);
    if (!selection)
        return ApplyResult::failure(QStringLiteral("no selection to paste at"));
    // Looked up only after the deletion, which may have removed or shifted blocks.
    const Node* block = state.document().nodeAtPath(selection->end.path);
    if (!block || !block->hasText())
        return ApplyResult::failure(QStringLiteral("the caret's block holds no text"));

    Transaction transaction = state.transaction();
    transaction.setHistoryGrouping(grouping);
    const Path path = block->path();
    // The new node goes in at the paragraph's own path and pushes the paragraph down by one;
    // deleting the paragraph then leaves the new node at that path, where the caret is set.
    if (isEmptyParagraph(*block)) {
        for (NodePtr& child : copiesOfChildren(*block))
            node->appendChild(std::move(child));
        // Measured before the node is moved into the transaction on the next line.
        const int length = node->textLength();
        transaction.insertNode(path, std::move(node));
        transaction.deleteNode(*block);
        transaction.setSelectionAfter(Selection::collapsed(path, length));
    } else if (node->hasText()) {
        insertDeltaAtOffset(transaction, *block, selection->end.offset, *node->delta());
        // The text insertion leaves the item's path as it was, so child(0) still means the front
        // of its children.
        if (isListType(block->type()) && node->childCount() > 0)
            transaction.insertNodes(path.child(0), takeChildren(*node));
    } else {
        // A block without text (an image) cannot go into the text: it follows the block.
        transaction.insertNode(path.next(), std::move(node));
        transaction.setSelectionAfter(Selection::collapsed(path.next(), 0));
    }
    return state.apply(std::move(transaction));
}

ApplyResult pasteNodes(EditorState& state, std::vector<NodePtr> nodes, HistoryGrouping grouping)
{
    // Nulls go first, because the count below picks the route and front() and back() are
    // dereferenced later.
    std::erase_if(nodes, [](const NodePtr& node) { return !node; });
    if (nodes.empty())
        return ApplyResult::failure(QStringLiteral("nothing to paste"));
    if (nodes.size() == 1)
        return pasteSingleNode(state, std::move(nodes.front()), grouping);
    const std::optional<Selection> selection = deleteSelectionIfNeeded(state);
    if (!selection)
        return ApplyResult::failure(QStringLiteral("no selection to paste at"));
    const Node* block = state.document().nodeAtPath(selection->end.path);
    if (!block || !block->hasText())
        return ApplyResult::failure(QStringLiteral("the caret's block holds no text"));

    Transaction transaction = state.transaction();
    transaction.setHistoryGrouping(grouping);
    const Path path = block->path();
    // Only the first block decides: if it has no text, even later blocks with text are inserted as
    // they are, and no caret is set here.
    if (!nodes.front()->hasText()) {
        transaction.insertNodes(path.next(), std::move(nodes));
        return state.apply(std::move(transaction));
    }

    // Path and offset are taken before the merges below, so the caret ends up between the pasted
    // text and the text that followed it. Pasting "A" and "B" into "Hello world" at offset 6 gives
    // "Hello A" and "Bworld" with the caret at offset 1, not 6.
    const Path caretPath = pathAfterPastedNodes(selection->start.path, nodes);
    const int caretOffset = lastLeafTextLength(nodes);
    // Two or more nodes are left here, so these are different blocks, and both references are used
    // only before the vector is moved away.
    Node& first = *nodes.front();
    Node& last = *nodes.back();
    if (!block->delta()->isEmpty()) {
        const Delta& text = *block->delta();
        mergeDeltaIntoNode(first, text.slice(0, selection->start.offset), false);
        mergeDeltaIntoNode(last, text.slice(selection->end.offset), true);
    } else if (block->type() != blocks::kParagraph) {
        // The block's attributes are the base and the pasted ones win on a shared key: {a: 1, b:
        // 2} with a pasted {b: 3} gives {a: 1, b: 3}.
        Json attributes = block->attributes();
        for (auto it = first.attributes().begin(); it != first.attributes().end(); ++it)
            attributes[it.key()] = it.value();
        first.setType(block->type());
        first.updateAttributes(attributes);
    }
    for (NodePtr& child : copiesOfChildren(*block))
        last.appendChild(std::move(child));
    transaction.insertNodes(path, std::move(nodes));
    transaction.deleteNode(*block);
    transaction.setSelectionAfter(Selection::collapsed(caretPath, caretOffset));
    return state.apply(std::move(transaction));
}

ApplyResult insertNodeAtCaret(EditorState& state, NodePtr node, HistoryGrouping grouping)
{
    const std::optional<Selection> selection = state.selection();
    if (!node || !selection || !selection->isCollapsed())
        return ApplyResult::failure(QStringLiteral("no caret to insert at"));
    const Node* block = state.document().nodeAtPath(selection->end.path);
    // The root has no parent and so no sibling position to insert at.
    if (!block || !block->parent())
        return ApplyResult::failure(QStringLiteral("the caret's block is gone"));
    const Path path = block->path();
    Transaction transaction = state.transaction();
    transaction.setHistoryGrouping(grouping);
    if (isEmptyParagraph(*block)) {
        transaction.insertNode(path, std::move(node));
        transaction.deleteNode(*block);
    } else {
        transaction.insertNode(path.next(), std::move(node));
    }
    // With the caret's block at [2], the caret goes to [3] either way: that is the inserted node
    // when it follows the block, and the block after it when it took an empty paragraph's place.
    transaction.setSelectionAfter(Selection::collapsed(path.next(), 0));
    return state.apply(std::move(transaction));
}

namespace {

// A template so that one body serves both the pasted vector and a node's own child list, on which
// it recurses.
template<typename Nodes>
Path pathAfterNodes(const Path& start, const Nodes& nodes)
{
    if (nodes.empty() || start.isEmpty())
        return start;
    // Three nodes from [2] fill [2] to [4], so the last is [2 + 3] stepped back to [4]. If that
    // one has two children, the recursion from [0] yields [1] and the result is [4, 1].
    Path path = start.withLast(start.last() + int(nodes.size())).previous();
    const Node& last = *nodes.back();
    if (last.childCount() > 0)
        path = Path([&] {
            std::vector<int> indexes = path.indexes();
            const Path inner = pathAfterNodes(Path({0}), last.children());
            indexes.insert(indexes.end(), inner.indexes().begin(), inner.indexes().end());
            return indexes;
        }());
    return path;
}

} // namespace

Path pathAfterPastedNodes(const Path& start, const std::vector<NodePtr>& nodes)
{
    return pathAfterNodes(start, nodes);
}

int lastLeafTextLength(const std::vector<NodePtr>& nodes)
{
    if (nodes.empty())
        return 0;
    return nodes.back()->deepestLastDescendant()->textLength();
}

void mergeDeltaIntoNode(Node& node, const Delta& delta, bool atEnd)
{
    if (const Delta* text = node.delta())
        node.setDelta(atEnd ? text->concat(delta) : delta.concat(*text));
    else
        node.setDelta(delta);
}

void insertDeltaAtOffset(Transaction& transaction, const Node& node, int offset, const Delta& delta)
{
    // Without text nothing is added to the transaction, not even the caret.
    if (!node.hasText())
        return;
    transaction.insertDelta(node, offset, delta);
    transaction.setSelectionAfter(Selection::collapsed(node.path(), offset + delta.length()));
}

} // namespace ltt::editor
