#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace ltt::editor {

class Node;

// A colour written as text in a document: "0x" or "#" with 6 (opaque) or 8 (alpha first) hex
// digits, "rgb(r, g, b)" with 0–255 parts, or "rgba(r, g, b, a)" with an opacity from 0 to 1. The
// whole text must be the colour; anything else gives none.
[[nodiscard]] std::optional<QColor> parseColorText(const QString& text);
// "0x" and eight lower-case hex digits, alpha first: how inline colours are stored.
[[nodiscard]] QString colorToArgbText(const QColor& color);

// Asked first for every colour id a standard block draws ("bgColor", a table cell's row and column
// backgrounds): the application maps its theme ids (and the table-cell default id of the model,
// kTableCellDefaultColorId) to colours and answers none for anything else.
using BlockColorHook = std::function<std::optional<QColor>(const Node& node, const QString& colorId)>;
void setBlockColorHook(BlockColorHook hook);

// The hook's answer, else the text read as a colour; none for an empty or unreadable text.
[[nodiscard]] std::optional<QColor> resolveBlockColor(const Node& node, const QString& colorId);

} // namespace ltt::editor
