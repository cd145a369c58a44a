#pragma once

#include "editor/core/editor_state.h"

#include <optional>
#include <vector>

namespace ltt::editor {

// Deletes a selection that is not collapsed (the caret goes to its start) and answers the
// selection as it then is; none when the editor has no selection.
std::optional<Selection> deleteSelectionIfNeeded(EditorState& state);

// The grouping of the paste's own transaction lets a caller that deleted the selection itself
// make deletion and paste one undo step.

// Pastes one block at the caret, after deleting the selection. Into an empty paragraph the
// block takes the paragraph's place and keeps the paragraph's children after its own; the
// caret goes to the end of its text. Elsewhere its text goes in at the caret (and, in a list
// item, its children become the item's first children); a block without text goes after the
// caret's block. Refused when there is no selection or the caret's block holds no text.
ApplyResult pasteSingleNode(EditorState& state, NodePtr node, HistoryGrouping grouping = HistoryGrouping::automatic);

// Pastes blocks at the caret, after deleting the selection: the text before the caret joins
// the first block, the text after it the last one, the caret block's children move under the
// last block and the pasted blocks take the caret block's place; an empty block that is not a
// paragraph lends the first pasted block its type and attributes. Blocks whose first one has
// no text go after the caret's block unchanged.
ApplyResult pasteNodes(EditorState& state, std::vector<NodePtr> nodes,
                       HistoryGrouping grouping = HistoryGrouping::automatic);

// Puts a block at a caret: in the place of an empty paragraph, else after the caret's block;
// the caret goes to the start of the block after the caret's block. Refused without a caret.
ApplyResult insertNodeAtCaret(EditorState& state, NodePtr node, HistoryGrouping grouping = HistoryGrouping::automatic);

// Where the caret goes after pasting `nodes` from `start`: the deepest last descendant of the
// last pasted block.
[[nodiscard]] Path pathAfterPastedNodes(const Path& start, const std::vector<NodePtr>& nodes);
// The text length of the deepest last descendant of the last block (0 without text).
[[nodiscard]] int lastLeafTextLength(const std::vector<NodePtr>& nodes);
// Writes a node that is in no live document: its text becomes its text followed by `delta`
// (at end) or `delta` followed by its text; a node without text takes `delta`.
void mergeDeltaIntoNode(Node& node, const Delta& delta, bool atEnd);
// Adds the insertion of `delta` at `offset` of the node's text and puts the caret after it.
void insertDeltaAtOffset(Transaction& transaction, const Node& node, int offset, const Delta& delta);

} // namespace ltt::editor
