#pragma once

#include "editor/core/transaction.h"

#include <functional>
#include <optional>
#include <vector>

namespace ltt::editor {

// A table is a "table" node with "rowsLen" and "colsLen" whose children are "table/cell" nodes;
// each cell knows its place ("rowPosition", "colPosition"), its column's "width" and the
// backgrounds of its row and column, and holds blocks (at least one paragraph). The order of
// the cells among the table's children is row by row for tables made here; tables read from
// documents may keep another order, which the operations below respect.

enum class TableDirection { row, column };

namespace tableattrs {
inline constexpr char kRowsLen[] = "rowsLen";
inline constexpr char kColsLen[] = "colsLen";
inline constexpr char kColDefaultWidth[] = "colDefaultWidth";
inline constexpr char kRowDefaultHeight[] = "rowDefaultHeight";
inline constexpr char kColMinimumWidth[] = "colMinimumWidth";
inline constexpr char kRowPosition[] = "rowPosition";
inline constexpr char kColPosition[] = "colPosition";
inline constexpr char kWidth[] = "width";
inline constexpr char kRowBackgroundColor[] = "rowBackgroundColor";
inline constexpr char kColBackgroundColor[] = "colBackgroundColor";
} // namespace tableattrs

// A table size or cell position read as a whole number: an integer, or a real with nothing after
// the point (some older documents store 2.0); none for anything else. Every reader of a stored
// table takes its sizes through this, so that a table is the same table to all of them.
[[nodiscard]] std::optional<qint64> tableWholeNumber(const Json& value);

// The colour id that stands for a cell's default background in colour menus.
inline constexpr char kTableCellDefaultColorId[] = "table_cell_default_color";
inline constexpr int kTableDefaultColumnWidth = 160;

// A table of `columns` × `rows` cells; each cell gets the blocks `content` makes for it (an
// empty paragraph when no maker is given or it makes nothing).
[[nodiscard]] NodePtr makeTable(int columns, int rows,
                                const std::function<std::vector<NodePtr>(int row, int column)>& content = {});

[[nodiscard]] int tableRowCount(const Node& table);
[[nodiscard]] int tableColumnCount(const Node& table);
// The first cell at that place among the table's children, or nullptr.
[[nodiscard]] const Node* tableCell(const Node& table, int row, int column);
[[nodiscard]] const Node* firstCellOfRow(const Node& table, int row);
[[nodiscard]] const Node* firstCellOfColumn(const Node& table, int column);
[[nodiscard]] const Node* firstCellOf(const Node& table, TableDirection direction, int index);
// The (row, column) of a cell, none for a node that is not a well-formed cell.
[[nodiscard]] std::optional<std::pair<int, int>> cellPosition(const Node& cell);

// Each adds the changes to the transaction and answers false (adding nothing) for an index
// that does not fit. Use a transaction of their own, made for the current document.
bool addTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index);
// Deleting the only row or column deletes the table.
bool deleteTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index);
bool duplicateTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index);
// Every cell of the line keeps one empty paragraph.
bool clearTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index);
// Writes "rowBackgroundColor" or "colBackgroundColor" on every cell of the line ("" clears).
bool setTableLineBackground(Transaction& transaction, const Node& table, TableDirection direction, int index,
                            const QString& color);
bool setTableColumnWidth(Transaction& transaction, const Node& table, int column, double width);

} // namespace ltt::editor
