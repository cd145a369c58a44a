#pragma once

// Where the caret goes when an editor page opens, and the tap below the last block of either page.

#include "editor/core/selection.h"

#include <optional>

namespace ltt::editor {

class Document;
class EditorState;

struct InitialFocus {
    bool autoFocus = false;
    std::optional<Selection> selection;
    friend bool operator==(const InitialFocus&, const InitialFocus&) = default;
};

// An empty document (no block, or one block whose text is empty) takes the caret at [0]:0; a document
// whose top-level text blocks are all empty takes it at the start of the first of them; any text
// or no text block at all (a lone picture) leaves the focus alone.
[[nodiscard]] InitialFocus computeInitialFocus(const Document& document);

// The caret to the end of the document: into the last top-level block when it is an empty
// paragraph, else into a new empty paragraph appended at the end. One transaction.
void focusDocumentEnd(EditorState& state);

// The caret to the start of the document's first block (a new empty paragraph when there is none).
void focusDocumentStart(EditorState& state);

} // namespace ltt::editor
