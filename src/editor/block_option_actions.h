#pragma once

// What the block option menus change in the document: the add button's new paragraph, delete and
// duplicate, the whole-block selection of an open menu, the block's alignment and background and
// a table row's or column's actions and background. The menus (block_action_menus.h) call these.

#include "editor/core/table_editing.h"
#include "kit/choice_controls.h"
#include "models/enums.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::editor {

class EditorState;
class Node;

enum class OptionAlignType { left, center, right };
[[nodiscard]] QString alignTypeName(OptionAlignType type);
[[nodiscard]] QString alignTypeIcon(OptionAlignType type);
// The translation of "document.plugins.optionAction.left" / "center" / "right".
[[nodiscard]] QString alignTypeLabel(OptionAlignType type);
[[nodiscard]] QString plainOptionIcon(OptionAction action);
[[nodiscard]] QString tableOptionIcon(TableOptionAction action);

// The add button: an empty paragraph is reused, else a new empty paragraph goes after the block
// (before it with Alt held); the caret goes to it. Answers the paragraph's path.
Path addBlockFromButton(EditorState& state, const Node& node, bool altHeld);
bool deleteBlock(EditorState& state, const Node& node);
// A copy of the node with all its children right after it.
bool duplicateBlock(EditorState& state, const Node& node);
// Whole-block selection from the block's start to the end of its deepest last descendant.
void selectWholeBlock(EditorState& state, const Node& node);
// Back to a normal selection type and no selection, as after a block menu closed.
void clearBlockMenuSelection(EditorState& state);

// The block at the selection's start, or none.
[[nodiscard]] const Node* nodeAtSelectionStart(const EditorState& state);
// The "align" of that block; centre for no selection, no block or any other value.
[[nodiscard]] OptionAlignType selectedNodeAlign(const EditorState& state);
// Sets "align" on that block when it differs; answers whether it changed the document.
bool applyBlockAlign(EditorState& state, OptionAlignType type);
// Sets "bgColor" of that block to the option's id.
bool applyBlockColor(EditorState& state, const ColorOption& option);

// The default option ("theme_default_color": the callout colour for a callout, else transparent)
// and the nine tints.
[[nodiscard]] std::vector<ColorOption> blockColorOptions(const Node& node);
// The table's default option (the cell default colour and id) and the nine tints.
[[nodiscard]] std::vector<ColorOption> tableColorOptions();
// The colour a stored value stands for as a colour text; ids are no colours, so none.
[[nodiscard]] std::optional<QColor> storedColor(const QString& value);
// The row's or column's stored background, read from its first cell.
[[nodiscard]] std::optional<QColor> tableLineColor(const Node& table, TableDirection direction, int index);
// Writes the option's id on every cell of the line, or "" when the option's colour is the
// line's stored colour (which clears it).
bool applyTableCellColor(EditorState& state, const Node& table, TableDirection direction, int index,
                         const ColorOption& option);
// Add after, add before, delete, duplicate or clear the line; bgColor is a sub-menu and does nothing.
bool runTableAction(EditorState& state, const Node& table, TableDirection direction, int index,
                    TableOptionAction action);

} // namespace ltt::editor
