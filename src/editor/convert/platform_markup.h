#pragma once

// Pieces the converters share inside this folder.

#include "editor/convert/platform_content_converter.h"

#include <QString>

#include <functional>
#include <vector>

namespace ltt::convert {

// The block's text as the sites get it: the texts of its text inserts joined. An embed (a mention,
// a formula) has no text there; the editor's U+FFFC stand-in for it never goes out.
[[nodiscard]] QString publishedText(const editor::Node& node);

// The link target as an escaped attribute value, or "" when the block has no link or one whose
// scheme is not http, https or mailto (that one is logged; the text is kept without a link).
[[nodiscard]] QString publishableLink(const BlockMarks& marks);

// The R × C texts of a table, every cell's text at its row and column, "" where no cell stands.
// `cellText` gets each cell and its first child block. Throws ConversionError for a malformed
// table; `eachCell` (may be empty) sees every cell with its row and column while filling.
struct TableGrid {
    int rows = 0;
    int columns = 0;
    std::vector<std::vector<QString>> texts;
};
[[nodiscard]] TableGrid fillTableGrid(const editor::Node& table,
                                      const std::function<QString(const editor::Node& firstChild)>& cellText,
                                      const std::function<void(const editor::Node& cell, int row, int column)>& eachCell = {});

// The cell's "width", which must be a number.
[[nodiscard]] double tableCellWidth(const editor::Node& cell);

} // namespace ltt::convert
