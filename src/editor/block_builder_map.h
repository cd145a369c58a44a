#pragma once

// The block builders of the two editor pages: a copy of the component's standard builders,
// configured with the application's insets, placeholders and hover actions, and the own block
// types' builders that their parts registered (editor_extensions.h). Types without a builder are
// drawn by the component's fallback view.

#include "editor/editor_extensions.h"
#include "editor/view/block_builder.h"

#include <functional>
#include <vector>

namespace ltt::editor {

class EditorWidget;
class Node;

struct BlockMapInputs {
    // The document font size the heading sizes derive from, read each time a heading is laid out.
    std::function<qreal()> baseFontSize;
    // Opens the page's slash menu for a block (the action list's add entry).
    std::function<void(EditorWidget& editor)> openSlashMenu;
};

// The article editor's map: the standard map with its 14 entries put in (own types only once
// registered); every type but "page" has hover actions outside table cells.
[[nodiscard]] BlockBuilderRegistry buildBlockBuilderMap(const BlockMapInputs& inputs);
// The video content editor's map: exactly page, paragraph, to-do, lists, quote, heading, table,
// table cell and the registered image, callout and code; no hover actions anywhere.
[[nodiscard]] BlockBuilderRegistry buildVideoBlockBuilderMap(const BlockMapInputs& inputs);

// The slash hint, only for an empty paragraph that is alone among its siblings, never in a
// table cell.
[[nodiscard]] QString paragraphPlaceholder(const Node& node);
// The video hint "creation.videoContentHintText" for a lone paragraph, table cells included.
[[nodiscard]] QString videoParagraphPlaceholder(const Node& node);
// False inside table cells.
[[nodiscard]] bool blockShowsActions(const Node& node);
// Delete and duplicate; then divider and color for the text types, divider and align for images.
[[nodiscard]] std::vector<OptionAction> optionActionsFor(const QString& type);

} // namespace ltt::editor
