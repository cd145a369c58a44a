#pragma once

#include "editor/core/document.h"
#include "editor/core/editor_state.h"

#include <QString>

#include <optional>
#include <string_view>

namespace ltt::editor {

// The editing the keyboard does, as transactions on an editor state. Each answers whether it
// changed anything; all of them leave a non-editable state alone.
namespace editing {

// The inline attributes typed text takes over at `offset`: those of the character before it,
// cut to the carried-over list (a link does not run on past its end).
[[nodiscard]] Json carriedAttributes(const Node& node, int offset);

// Types `text` over the selection; `attributes` null takes the carried-over ones.
bool insertText(EditorState& state, const QString& text, const Json& attributes = Json());
// Backspace: the selection, else the character (or word) before the caret; at the start of a
// block it turns a list item, quote or heading into a paragraph, lifts a nested block out of its
// parent, then merges with the block before.
bool deleteBackward(EditorState& state, bool byWord = false);
// Delete: the selection, else the character (or word) after the caret; at the end of a block the
// next block's text joins this one.
bool deleteForward(EditorState& state, bool byWord = false);
bool deleteSelection(EditorState& state);
// Enter: splits the caret's block (an empty list item or quote becomes a paragraph, or leaves
// its parent list).
bool splitBlock(EditorState& state);
// A line break inside the block's text.
bool insertLineBreak(EditorState& state);
// Tab: the caret's block becomes the last child of the block before it.
bool indent(EditorState& state);
// Shift+Tab: the caret's block leaves its parent and takes the siblings after it along.
bool outdent(EditorState& state);
bool toggleAttribute(EditorState& state, const QString& key);
// Sets the inline attributes of `format` over the selection (a null value removes one).
bool formatSelection(EditorState& state, const Json& format);
// Selects from the first position of the document to its last.
bool selectAll(EditorState& state);
// Turns the caret's block into another type, its text and children kept (a slash item).
bool turnInto(EditorState& state, const QString& type, const Json& attributes = Json::object());

// The text value of inline attribute `key` that every run of a non-empty selection carries (the
// last run's where they differ); none when the selection is collapsed or a run lacks it.
std::optional<QString> selectionAttributeText(const EditorState& state, std::string_view key);

// The first and last positions of the document (none without blocks).
[[nodiscard]] std::optional<Position> documentStart(const Document& document);
[[nodiscard]] std::optional<Position> documentEnd(const Document& document);
// The end offset of a node: its text length, or 1 for a block without text.
[[nodiscard]] int endOffset(const Node& node);

// The selected blocks as a document of their own (what copy puts on the clipboard): copies whose
// first and last texts are cut to the selection.
[[nodiscard]] Document copySelection(const Document& document, const Selection& selection);
// The selected text of every block that has text, one line per block.
[[nodiscard]] QString selectedPlainText(const Document& document, const Selection& selection);

} // namespace editing
} // namespace ltt::editor
