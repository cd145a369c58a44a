/*
 * Reads and edits tables stored as a node whose cell children carry their own row and column
 * numbers. Queries scan the children and match those numbers, so a cell's index among the children
 * is never taken for its place. The editing functions check the index first, snapshot the cells,
 * then record node updates, inserts and deletes on the caller's transaction. Adding and
 * duplicating a line share addLine, which renumbers the cells behind the gap, builds the new cells
 * and hands them to insertCells to fit the table's child order. A change in the number of lines
 * must update the cell positions and the table's stored length together.
 */
#include "editor/core/table_editing.h"

#include "editor/core/block_types.h"

#include <algorithm>
#include <cmath>

namespace ltt::editor {

namespace {

using namespace tableattrs;

// Accepts integers and finite reals, so a stored 2.0 reads as 2. Strings, null, NaN and infinity
// give no value, and the callers decide what that means: a size becomes 0, a cell counts as
// malformed.
std::optional<int> integerAttribute(const Node& node, const char* key)
{
    const Json& value = node.attribute(key);
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_number_float() && std::isfinite(value.get<double>()))
        return int(value.get<double>());
    return std::nullopt;
}

// A cell with its place as read when the list was built. The numbers are copies, so later
// renumbering does not change them, but the node pointer is borrowed from the table and must not
// outlive it.
struct Cell {
    const Node* node;
    int row;
    int column;
};

// Children without a readable place are left out and the rest keep child order. An index into this
// list is therefore not a child index; addLine builds a separate list where that matters.
std::vector<Cell> cellsOf(const Node& table)
{
    std::vector<Cell> cells;
    for (const NodePtr& child : table.children()) {
        if (auto at = cellPosition(*child))
            cells.push_back({child.get(), at->first, at->second});
    }
    return cells;
}

// The coordinate that picks the line: the cell at row 2, column 5 gives 2 for direction row and 5
// for direction column.
int lineOf(const Cell& cell, TableDirection direction)
{
    return direction == TableDirection::row ? cell.row : cell.column;
}

Json cellAttributes(int row, int column, const Json& width)
{
    // Every cell of every table gets these: built in one allocation, not grown key by key.
    Json attributes = Json::object();
    auto& members = attributes.get_ref<Json::object_t&>();
    members.reserve(3);
    // emplace_back appends without looking for an equal key, so each key may be added only once
    // here.
    members.emplace_back(kColPosition, column);
    members.emplace_back(kRowPosition, row);
    members.emplace_back(kWidth, width);
    return attributes;
}

NodePtr makeCell(int row, int column, const Json& width, std::vector<NodePtr> blocks)
{
    // Keeps the rule that a cell holds at least one block. Callers pass an empty list when they
    // want a blank cell.
    if (blocks.empty())
        blocks.push_back(paragraphNode());
    return Node::create(blocks::kTableCell, cellAttributes(row, column, width), std::move(blocks));
}

// Where new cells go among the children: keeping row-by-row (or column-by-column) order when
// the table has it, else at the end.
enum class CellOrder { byRow, byColumn, none };

// Tests for strictly rising places, so two equal places rule out both orders. (0,0), (0,1), (1,0)
// is byRow; (0,0), (1,0), (0,1) is byColumn. An empty or one-column table satisfies the first test
// and counts as byRow.
CellOrder orderOf(const std::vector<std::pair<int, int>>& places)
{
    auto sorted = [&](bool byRow) {
        for (size_t i = 1; i < places.size(); ++i) {
            // Swapping the pair to (column, row) lets the ordinary pair comparison sort by column
            // first.
            const auto a = byRow ? places[i - 1] : std::pair{places[i - 1].second, places[i - 1].first};
            const auto b = byRow ? places[i] : std::pair{places[i].second, places[i].first};
            if (!(a < b))
                return false;
        }
        return true;
    };
    if (sorted(true))
        return CellOrder::byRow;
    if (sorted(false))
        return CellOrder::byColumn;
    return CellOrder::none;
}

// Inserts `fresh` (each with its final place) among the table's current children, whose
// places after the change are `existing` (in child order).
void insertCells(Transaction& transaction, const Node& table, const std::vector<std::pair<int, int>>& existing,
                 std::vector<std::pair<std::pair<int, int>, NodePtr>> fresh)
{
    // `existing` needs one entry for each child, because positions in it are used as child indexes
    // below. It holds the places after renumbering, so the gap for the new line is already open
    // when the order is judged.
    const CellOrder order = orderOf(existing);
    auto key = [&](std::pair<int, int> place) {
        return order == CellOrder::byColumn ? std::pair{place.second, place.first} : place;
    };
    std::vector<std::pair<int, NodePtr>> placed;  // index among the current children
    for (auto& [place, node] : fresh) {
        // The end of the children is the answer when the cells follow neither order.
        int index = table.childCount();
        if (order != CellOrder::none) {
            index = 0;
            // Stops at the first child that belongs after the new cell; if there is none, the
            // index equals the number of children and the cell is appended.
            while (index < int(existing.size()) && key(existing[size_t(index)]) < key(place))
                ++index;
        }
        placed.emplace_back(index, std::move(node));
    }
    // Brings cells for the same index together so that they go in as one group. The sort must be
    // stable: a new row in a byRow table gives all its cells the same index, and they have to stay
    // in column order.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const Path tablePath = table.path();
    // The indexes were found before anything was inserted, so each later group moves on by the
    // number of nodes already put in. For a new column 1 in a 2 × 2 byRow table the indexes are 1
    // and 3; the second cell goes in at 3 + 1 = 4, giving (0,0), (0,1), (0,2), (1,0), (1,1),
    // (1,2).
    int shift = 0;
    for (size_t i = 0; i < placed.size();) {
        const int index = placed[i].first;
        std::vector<NodePtr> group;
        for (; i < placed.size() && placed[i].first == index; ++i)
            group.push_back(std::move(placed[i].second));
        // Counted before the group is moved into the transaction, as its size can't be relied on
        // afterwards.
        const int count = int(group.size());
        transaction.insertNodes(tablePath.child(index + shift), std::move(group));
        shift += count;
    }
}

// The first cell of the column, in child order, that has a width decides, and its value is passed
// on as stored. Otherwise the table's default counts if it is a number, and then the built-in 160.
Json widthOfColumn(const std::vector<Cell>& cells, int column, const Node& table)
{
    for (const Cell& cell : cells) {
        if (cell.column == column && cell.node->hasAttribute(kWidth))
            return cell.node->attribute(kWidth);
    }
    const Json& fallback = table.attribute(kColDefaultWidth);
    return fallback.is_number() ? fallback : Json(kTableDefaultColumnWidth);
}

// Computes where a cell ends up once `delta` lines open at `index`. With a row inserted at 1,
// (1,3) becomes (2,3) while (0,3) stays.
std::pair<int, int> placeAfter(const Cell& cell, TableDirection direction, int index, int delta)
{
    int row = cell.row;
    int column = cell.column;
    // A reference to whichever coordinate the direction moves, so the change below lands in the
    // returned pair.
    int& line = direction == TableDirection::row ? row : column;
    if (line >= index)
        line += delta;
    return {row, column};
}

// Opens a gap at `index`, fills it with one cell for each line of the other direction and raises
// the stored length. `contentFor` supplies a cell's blocks, and `extraFor` attributes laid over
// the standard ones; both get the column for a new row and the row for a new column.
bool addLine(Transaction& transaction, const Node& table, TableDirection direction, int index,
             const std::function<std::vector<NodePtr>(int other)>& contentFor,
             const std::function<Json(int other)>& extraFor)
{
    const int rows = tableRowCount(table);
    const int columns = tableColumnCount(table);
    const int lines = direction == TableDirection::row ? rows : columns;
    const int others = direction == TableDirection::row ? columns : rows;
    // index == lines is allowed and appends. The test comes before the first change, so a refusal
    // leaves the transaction as it was.
    if (index < 0 || index > lines || others <= 0)
        return false;
    const std::vector<Cell> cells = cellsOf(table);

    std::vector<std::pair<int, int>> existing;
    for (const NodePtr& child : table.children()) {
        auto at = cellPosition(*child);
        // A child that is not a well-formed cell still gets an entry, (-1,-1), to keep this list
        // in step with the child indexes.
        existing.push_back(at ? placeAfter({child.get(), at->first, at->second}, direction, index, 1) : std::pair{-1, -1});
    }
    for (const Cell& cell : cells) {
        // The same shift as in placeAfter, now recorded on the real cells. The two must agree, or
        // the new cells would be placed by positions the table does not have.
        if (lineOf(cell, direction) >= index) {
            const char* key = direction == TableDirection::row ? kRowPosition : kColPosition;
            transaction.updateNode(*cell.node, Json{{key, lineOf(cell, direction) + 1}});
        }
    }
    std::vector<std::pair<std::pair<int, int>, NodePtr>> fresh;
    for (int other = 0; other < others; ++other) {
        const int row = direction == TableDirection::row ? index : other;
        const int column = direction == TableDirection::row ? other : index;
        // A new row takes each column's own width. A new column takes that of its left neighbour,
        // or, at index 0, of the column that was first until now; `cells` still holds the old
        // numbering, so these lookups are right after the updates above.
        const int widthColumn = direction == TableDirection::row ? column : (index > 0 ? index - 1 : 0);
        NodePtr cell = makeCell(row, column, widthOfColumn(cells, widthColumn, table), contentFor(other));
        const Json extra = extraFor(other);
        // Anything but an object, such as the null from addTableLine, adds nothing. These values
        // are written last and so replace the width set by makeCell if they include one.
        if (extra.is_object()) {
            for (auto it = extra.begin(); it != extra.end(); ++it)
                cell->setAttribute(it.key(), it.value());
        }
        fresh.emplace_back(std::pair{row, column}, std::move(cell));
    }
    insertCells(transaction, table, existing, std::move(fresh));
    const char* lengthKey = direction == TableDirection::row ? kRowsLen : kColsLen;
    transaction.updateNode(table, Json{{lengthKey, lines + 1}});
    return true;
}

} // namespace

// Reals must be whole and below 1e9 in size: 2.0 gives 2, while 2.5, NaN and 1e9 give nothing.
// Stored integers skip that limit.
std::optional<qint64> tableWholeNumber(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number_float())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || number != std::floor(number) || std::abs(number) >= 1e9)
        return std::nullopt;
    return qint64(number);
}

NodePtr makeTable(int columns, int rows, const std::function<std::vector<NodePtr>(int row, int column)>& content)
{
    // Sizes below 1 are raised to 1, so the result has at least one cell.
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    Json attributes = Json::object();
    auto& members = attributes.get_ref<Json::object_t&>();
    members.reserve(5);
    members.emplace_back(kRowsLen, rows);
    members.emplace_back(kColsLen, columns);
    members.emplace_back(kColDefaultWidth, kTableDefaultColumnWidth);
    members.emplace_back(kRowDefaultHeight, 40);
    members.emplace_back(kColMinimumWidth, 40);
    std::vector<NodePtr> cells;
    // Widened before multiplying, so the product is not computed in int.
    cells.reserve(size_t(rows) * size_t(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            cells.push_back(makeCell(row, column, Json(kTableDefaultColumnWidth),
                                     content ? content(row, column) : std::vector<NodePtr>()));
    }
    return Node::create(blocks::kTable, std::move(attributes), std::move(cells));
}

// A size that can't be read or is negative counts as 0. Functions that act on an existing line
// then refuse every index.
int tableRowCount(const Node& table)
{
    return std::max(0, integerAttribute(table, kRowsLen).value_or(0));
}

int tableColumnCount(const Node& table)
{
    return std::max(0, integerAttribute(table, kColsLen).value_or(0));
}

// Checks the node type and that both numbers are readable, but not that they lie within the
// table's stored size.
std::optional<std::pair<int, int>> cellPosition(const Node& cell)
{
    if (cell.type() != blocks::kTableCell)
        return std::nullopt;
    auto row = integerAttribute(cell, kRowPosition);
    auto column = integerAttribute(cell, kColPosition);
    if (!row || !column)
        return std::nullopt;
    return std::pair{*row, *column};
}

const Node* tableCell(const Node& table, int row, int column)
{
    for (const NodePtr& child : table.children()) {
        // A malformed child yields an empty optional, which never equals a pair, so it is passed
        // over.
        if (cellPosition(*child) == std::pair{row, column})
            return child.get();
    }
    return nullptr;
}

// Means the cell in column 0, whatever its place among the children; nullptr if the table has none
// there, even when the row has other cells.
const Node* firstCellOfRow(const Node& table, int row)
{
    return tableCell(table, row, 0);
}

const Node* firstCellOfColumn(const Node& table, int column)
{
    return tableCell(table, 0, column);
}

const Node* firstCellOf(const Node& table, TableDirection direction, int index)
{
    return direction == TableDirection::row ? firstCellOfRow(table, index) : firstCellOfColumn(table, index);
}

// Only the new line's contents are decided here: blank cells plus an inherited background. Range
// checks and renumbering are left to addLine.
bool addTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index)
{
    const std::vector<Cell> cells = cellsOf(table);
    // A new row takes the backgrounds of its columns, a new column those of its rows.
    auto background = [&](int other) {
        const char* key = direction == TableDirection::row ? kColBackgroundColor : kRowBackgroundColor;
        for (const Cell& cell : cells) {
            const int line = direction == TableDirection::row ? cell.column : cell.row;
            // The first cell in child order that carries the colour speaks for its whole line.
            if (line == other && cell.node->hasAttribute(key))
                return Json{{key, cell.node->attribute(key)}};
        }
        return Json();
    };
    return addLine(transaction, table, direction, index, [](int) { return std::vector<NodePtr>(); }, background);
}

// Puts the copy directly behind the original, at index + 1. Unlike adding, this needs an existing
// line, so index == lines is refused.
bool duplicateTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index)
{
    const int lines = direction == TableDirection::row ? tableRowCount(table) : tableColumnCount(table);
    if (index < 0 || index >= lines)
        return false;
    const std::vector<Cell> cells = cellsOf(table);
    auto source = [&](int other) -> const Node* {
        for (const Cell& cell : cells) {
            const int otherLine = direction == TableDirection::row ? cell.column : cell.row;
            if (lineOf(cell, direction) == index && otherLine == other)
                return cell.node;
        }
        // A table may have no cell at this place. The copy then gets a blank cell with no extra
        // attributes.
        return nullptr;
    };
    auto content = [&](int other) {
        std::vector<NodePtr> blocks;
        if (const Node* cell = source(other)) {
            // Cloned because the original blocks stay in the source cell.
            for (const NodePtr& block : cell->children())
                blocks.push_back(block->clone());
        }
        return blocks;
    };
    auto extra = [&](int other) {
        Json attributes = Json::object();
        if (const Node* cell = source(other)) {
            for (auto it = cell->attributes().begin(); it != cell->attributes().end(); ++it) {
                // makeCell has already set the new place; copying these two would put the new cell
                // on its source's position.
                if (it.key() != kRowPosition && it.key() != kColPosition)
                    attributes[it.key()] = it.value();
            }
        }
        return attributes;
    };
    return addLine(transaction, table, direction, index + 1, content, extra);
}

bool deleteTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index)
{
    const int lines = direction == TableDirection::row ? tableRowCount(table) : tableColumnCount(table);
    if (index < 0 || index >= lines)
        return false;
    if (lines == 1) {
        transaction.deleteNode(table);
        return true;
    }
    const char* key = direction == TableDirection::row ? kRowPosition : kColPosition;
    // Deleting row 1 of 3 leaves row 0 alone, removes the cells of row 1, renumbers row 2 to 1 and
    // stores a length of 2.
    for (const Cell& cell : cellsOf(table)) {
        const int line = lineOf(cell, direction);
        if (line == index)
            transaction.deleteNode(*cell.node);
        else if (line > index)
            transaction.updateNode(*cell.node, Json{{key, line - 1}});
    }
    const char* lengthKey = direction == TableDirection::row ? kRowsLen : kColsLen;
    transaction.updateNode(table, Json{{lengthKey, lines - 1}});
    return true;
}

// Empties the cells but keeps them, with their width and backgrounds, so the table's size does not
// change.
bool clearTableLine(Transaction& transaction, const Node& table, TableDirection direction, int index)
{
    const int lines = direction == TableDirection::row ? tableRowCount(table) : tableColumnCount(table);
    if (index < 0 || index >= lines)
        return false;
    for (const Cell& cell : cellsOf(table)) {
        if (lineOf(cell, direction) != index)
            continue;
        const Path cellPath = cell.node->path();
        for (const NodePtr& block : cell.node->children())
            transaction.deleteNode(*block);
        // Also reached for a cell that had no blocks, which gains its paragraph here.
        transaction.insertNode(cellPath.child(0), paragraphNode());
    }
    return true;
}

bool setTableLineBackground(Transaction& transaction, const Node& table, TableDirection direction, int index,
                            const QString& color)
{
    const int lines = direction == TableDirection::row ? tableRowCount(table) : tableColumnCount(table);
    if (index < 0 || index >= lines)
        return false;
    // Row and column colours live under separate keys, so colouring a row leaves the column
    // colours of its cells in place.
    const char* key = direction == TableDirection::row ? kRowBackgroundColor : kColBackgroundColor;
    for (const Cell& cell : cellsOf(table)) {
        if (lineOf(cell, direction) == index)
            transaction.updateNode(*cell.node, Json{{key, toStd(color)}});
    }
    return true;
}

// The width is stored on each cell of the column; the table's default is not touched. NaN,
// infinity, zero and negative widths are refused before any change.
bool setTableColumnWidth(Transaction& transaction, const Node& table, int column, double width)
{
    if (column < 0 || column >= tableColumnCount(table) || !std::isfinite(width) || width <= 0)
        return false;
    // Whole widths are stored as integers, so 200.0 is written as 200 while 150.5 stays a real.
    const Json value = width == std::floor(width) && std::abs(width) < 1e9 ? Json(qint64(width)) : Json(width);
    for (const Cell& cell : cellsOf(table)) {
        if (cell.column == column)
            transaction.updateNode(*cell.node, Json{{kWidth, value}});
    }
    return true;
}

} // namespace ltt::editor
