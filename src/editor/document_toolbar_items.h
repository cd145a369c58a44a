#pragma once

// The floating toolbar of the article editor: its item list, and the three text-direction items
// that follow the window's layout direction.

#include "editor/view/floating_toolbar.h"

namespace ltt::editor {

// The two AI items (once their part has landed), headings 1–3 (single text block), underline,
// bold, italic and strikethrough (any text-type block; set on the shared definitions, so every
// editor of the run follows), bulleted and numbered list, text and highlight colour, link, quote.
// No inline-code item.
[[nodiscard]] ToolbarItems documentFloatingToolbarItems();

// Drops the three text-direction items and, for a right-to-left layout, appends them again
// (auto, left-to-right, right-to-left), so they appear once however often this runs.
void setTextDirectionToolbarItems(ToolbarItems& items, bool rightToLeft);

} // namespace ltt::editor
