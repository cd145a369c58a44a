/*
 * Places the caret when a page opens or when its start or end is asked for. computeInitialFocus()
 * only inspects the document and returns a proposal; the two focus functions change the editor
 * state, inserting a paragraph where there is no block to use.
 */
#include "editor/document_focus.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"

namespace ltt::editor {

namespace {

bool hasEmptyText(const Node& node)
{
    return node.hasText() && node.plainText().isEmpty();
}

} // namespace

InitialFocus computeInitialFocus(const Document& document)
{
    const auto& blocks = document.topLevelBlocks();
    if (blocks.empty() || (blocks.size() == 1 && hasEmptyText(*blocks[0])))
        return {true, Selection::collapsed(Path{0}, 0)};
    const Node* firstText = nullptr;
    for (const NodePtr& block : blocks) {
        if (!block->hasText())
            continue;
        // One block with text settles it: the default result means no focus and no selection.
        if (!hasEmptyText(*block))
            return {};
        if (!firstText)
            firstText = block.get();
    }
    if (!firstText)
        return {};
    // For a picture followed by two empty paragraphs this gives [1]:0.
    return {true, Selection::collapsed(firstText->path(), 0)};
}

void focusDocumentEnd(EditorState& state)
{
    const auto& blocks = state.document().topLevelBlocks();
    Transaction transaction = state.transaction();
    if (!blocks.empty() && blocks.back()->type() == blocks::kParagraph && hasEmptyText(*blocks.back())) {
        transaction.setSelectionAfter(Selection::collapsed(blocks.back()->path(), 0));
    } else {
        // The block count is the index just past the last block: with three blocks the new
        // paragraph becomes [3].
        const Path end{int(blocks.size())};
        transaction.insertNode(end, paragraphNode());
        transaction.setSelectionAfter(Selection::collapsed(end, 0));
    }
    state.apply(std::move(transaction));
}

void focusDocumentStart(EditorState& state)
{
    const Path start{0};
    if (!state.document().topLevelBlocks().empty()) {
        // The document stays unchanged here, so a selection update is enough and no transaction is
        // made.
        state.updateSelection(Selection::collapsed(start, 0));
        return;
    }
    Transaction transaction = state.transaction();
    transaction.insertNode(start, paragraphNode());
    transaction.setSelectionAfter(Selection::collapsed(start, 0));
    state.apply(std::move(transaction));
}

} // namespace ltt::editor
