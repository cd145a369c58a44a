/*
 * Places a table's cells on a grid, draws the lines over them, and answers where a row, column or
 * cell lies. The table's layout turns the position and width attributes of the cell nodes into
 * column and row arrays and a grid rectangle. Rectangle queries, hit testing and painting read
 * those, so they reflect the last layout. Style and menu come from the block builder, with shared
 * defaults when the builder is of another kind.
 */
#include "editor/view/table_block.h"

#include "editor/core/block_types.h"
#include "editor/view/block_color.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ltt::editor {

namespace {

// Numbers are read as doubles and truncated, so 2.9 gives 2; a value that is not a number gives
// the fallback.
int intAttribute(const Node& node, const char* key, int fallback)
{
    const Json& v = node.attribute(key);
    return v.is_number() ? int(v.get<double>()) : fallback;
}

std::optional<QColor> colorAttribute(const Node& node, const char* key)
{
    const Json& v = node.attribute(key);
    if (!v.is_string())
        return std::nullopt;
    auto c = resolveBlockColor(node, toQString(v.get<std::string>()));
    if (!c || c->alpha() == 0)
        return std::nullopt;
    return c;
}

const TableStyle& defaultTableStyle()
{
    static const TableStyle style;
    return style;
}

} // namespace

TableView::TableView(const Node& node, BlockContext& context, const BlockBuilder& builder)
    : BlockView(node, context, builder)
{
}

const TableStyle& TableView::tableStyle() const
{
    if (const auto* b = dynamic_cast<const TableBlockBuilder*>(&builder()))
        return b->tableStyle;
    return defaultTableStyle();
}

const TableMenuBuilder& TableView::menuBuilder() const
{
    static const TableMenuBuilder none;
    if (const auto* b = dynamic_cast<const TableBlockBuilder*>(&builder()))
        return b->menuBuilder;
    return none;
}

void TableView::layout(qreal width)
{
    const TableStyle& ts = tableStyle();
    const QMarginsF pad = configuration().paddingFor(node());
    // The stored counts are only a lower bound: with rowsLen 3, a cell at rowPosition 4 makes five
    // rows, so the arrays below have a slot for it.
    int rows = intAttribute(node(), "rowsLen", 0);
    int columns = intAttribute(node(), "colsLen", 0);
    for (const auto& child : childViews()) {
        rows = std::max(rows, intAttribute(child->node(), "rowPosition", 0) + 1);
        columns = std::max(columns, intAttribute(child->node(), "colPosition", 0) + 1);
    }
    m_columnWidths.assign(size_t(columns), ts.defaultColumnWidth);
    std::vector<bool> known(size_t(columns), false);
    for (const auto& child : childViews()) {
        const int c = intAttribute(child->node(), "colPosition", 0);
        const Json& w = child->node().attribute("width");
        // The first width met in a column holds until a cell of row 0 brings its own: 120 from row
        // 1, then 200 from row 0, gives 200, and row 2 can't change it.
        if (c >= 0 && c < columns && w.is_number() && (!known[size_t(c)] || intAttribute(child->node(), "rowPosition", 0) == 0)) {
            m_columnWidths[size_t(c)] = std::max(ts.minColumnWidth, w.get<double>());
            known[size_t(c)] = true;
        }
    }
    const qreal available = std::max<qreal>(1, width - pad.left() - pad.right() - ts.borderWidth);
    qreal total = 0;
    for (qreal w : m_columnWidths)
        total += w;
    if (total > available && total > 0) {
        // Widths 300, 300 and 200 with 600 available scale by 0.75 to 225, 225 and 150. Rounding
        // down keeps the sum within the space, but columns held at the minimum can still leave the
        // grid wider.
        const qreal scale = available / total;
        for (qreal& w : m_columnWidths)
            w = std::max(ts.minColumnWidth, std::floor(w * scale));
    }

    const bool rtl = resolvedDirection() == Qt::RightToLeft;
    m_columnLefts.assign(size_t(columns), 0);
    qreal x = 0;
    for (int c = 0; c < columns; ++c) {
        m_columnLefts[size_t(c)] = x;
        x += m_columnWidths[size_t(c)];
    }
    const qreal gridWidth = x;
    if (rtl) {
        // Mirrors the columns: widths 100 and 60 have lefts 0 and 100, which become 60 and 0.
        for (int c = 0; c < columns; ++c)
            m_columnLefts[size_t(c)] = gridWidth - m_columnLefts[size_t(c)] - m_columnWidths[size_t(c)];
    }
    const qreal gridLeft = rtl ? width - pad.right() - gridWidth : pad.left();

    // One text line at 1.5 spacing plus padding, so a row of empty or absent cells keeps its
    // height: size 16 at scale 1 with 6 above and below gives 36.
    const qreal minRow = style().baseFontSize() * style().textScale * 1.5 + ts.cellPadding.top() + ts.cellPadding.bottom();
    m_rowHeights.assign(size_t(rows), minRow);
    for (const auto& child : childViews()) {
        const int r = intAttribute(child->node(), "rowPosition", 0);
        const int c = intAttribute(child->node(), "colPosition", 0);
        // The counts cover the highest position, so only a negative position or a child of another
        // type ends here. It is laid out at width 1 but gets no place in the grid.
        if (r < 0 || r >= rows || c < 0 || c >= columns || child->type() != blocks::kTableCell) {
            child->ensureLayout(1);
            continue;
        }
        child->ensureLayout(m_columnWidths[size_t(c)]);
        m_rowHeights[size_t(r)] = std::max(m_rowHeights[size_t(r)], child->size().height());
    }
    m_rowTops.assign(size_t(rows), 0);
    qreal y = 0;
    for (int r = 0; r < rows; ++r) {
        m_rowTops[size_t(r)] = y;
        y += m_rowHeights[size_t(r)];
    }
    m_grid = QRectF(gridLeft, pad.top(), gridWidth, y);
    // A second pass, since a row's top is known only when the cells of the rows above have all
    // been measured.
    for (const auto& child : childViews()) {
        const int r = intAttribute(child->node(), "rowPosition", 0);
        const int c = intAttribute(child->node(), "colPosition", 0);
        if (r < 0 || r >= rows || c < 0 || c >= columns || child->type() != blocks::kTableCell)
            continue;
        child->setPos(QPointF(gridLeft + m_columnLefts[size_t(c)], pad.top() + m_rowTops[size_t(r)]));
        if (auto* cell = dynamic_cast<TableCellView*>(child.get()))
            cell->setRowHeight(m_rowHeights[size_t(r)]);
    }
    setSize(QSizeF(width, pad.top() + y + pad.bottom()));
}

QRectF TableView::rowRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return QRectF(m_grid.left(), m_grid.top() + m_rowTops[size_t(row)], m_grid.width(), m_rowHeights[size_t(row)]);
}

QRectF TableView::columnRect(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return QRectF(m_grid.left() + m_columnLefts[size_t(column)], m_grid.top(), m_columnWidths[size_t(column)], m_grid.height());
}

// Rectangles include their edges and the loops run on after a match, so a point on a shared border
// goes to the higher row or column index.
std::optional<std::pair<int, int>> TableView::cellAt(const QPointF& local) const
{
    if (!m_grid.contains(local))
        return std::nullopt;
    int row = -1;
    int column = -1;
    for (int r = 0; r < rowCount(); ++r) {
        if (rowRect(r).contains(QPointF(m_grid.left(), local.y())))
            row = r;
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (columnRect(c).contains(QPointF(local.x(), m_grid.top())))
            column = c;
    }
    if (row < 0 || column < 0)
        return std::nullopt;
    return std::make_pair(row, column);
}

// Matches the cells' own attributes, not the arrays, so it gives null for a position without a
// cell and the first child for a doubled one.
TableCellView* TableView::cellView(int row, int column) const
{
    for (const auto& child : childViews()) {
        if (auto* cell = dynamic_cast<TableCellView*>(child.get()); cell && cell->row() == row && cell->column() == column)
            return cell;
    }
    return nullptr;
}

void TableView::paint(QPainter& painter, const PaintContext& context)
{
    const TableStyle& ts = tableStyle();
    // Cells draw their fill and their blocks; the grid goes over them so every line is even.
    paintChildren(painter, context);
    painter.save();
    const QColor border = ts.borderColor.isValid() ? ts.borderColor : style().colors.tableBorder;
    QPen pen(border, ts.borderWidth);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = ts.borderWidth / 2;
    for (int r = 0; r <= rowCount(); ++r) {
        // Rounding down and adding half the pen width keeps a 1 wide line on whole pixels: 40.6
        // becomes 40.5. The extra turn after the last row draws the bottom line.
        const qreal y = std::floor(m_grid.top() + (r < rowCount() ? m_rowTops[size_t(r)] : m_grid.height())) + half;
        painter.drawLine(QPointF(m_grid.left(), y), QPointF(m_grid.right(), y));
    }
    std::vector<qreal> xs;
    for (int c = 0; c < columnCount(); ++c) {
        xs.push_back(m_grid.left() + m_columnLefts[size_t(c)]);
        xs.push_back(m_grid.left() + m_columnLefts[size_t(c)] + m_columnWidths[size_t(c)]);
    }
    // Inner edges are collected twice, once from each neighbour, and right-to-left columns run
    // backwards; unique drops only adjacent repeats, so the sort must come first.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    for (qreal x : xs) {
        const qreal px = std::floor(x) + half;
        painter.drawLine(QPointF(px, m_grid.top()), QPointF(px, m_grid.bottom()));
    }
    painter.restore();
    paintSelectionBox(painter, context, m_grid);
}

int TableCellView::row() const
{
    return intAttribute(node(), "rowPosition", 0);
}

int TableCellView::column() const
{
    return intAttribute(node(), "colPosition", 0);
}

std::optional<QColor> TableCellView::cellColor() const
{
    // A row's colour lies over its column's: it was the more specific choice.
    for (const char* key : {"rowBackgroundColor", "colBackgroundColor"}) {
        if (auto c = colorAttribute(node(), key))
            return c;
        // Tested once the key has given no colour. The default id ends the search, so a row set to
        // it hides the column's colour.
        const Json& v = node().attribute(key);
        if (v.is_string() && v.get<std::string>() == kTableCellDefaultColorId)
            return style().colors.tableCellDefault;
    }
    return std::nullopt;
}

void TableCellView::layout(qreal width)
{
    const TableView* table = dynamic_cast<const TableView*>(parentView());
    const QMarginsF pad = table ? table->tableStyle().cellPadding : defaultTableStyle().cellPadding;
    // The width is kept at 1 or more, as the table lays out misplaced cells at width 1, less than
    // the padding. The height set here is the natural one the table measures.
    const qreal y = layoutChildrenStacked(pad.top(), pad.left(), std::max<qreal>(1, width - pad.left() - pad.right()), 0);
    setSize(QSizeF(width, y + pad.bottom()));
}

void TableCellView::paint(QPainter& painter, const PaintContext& context)
{
    if (auto c = cellColor())
        painter.fillRect(localRect(), *c);
    paintChildren(painter, context);
}

std::shared_ptr<TableBlockBuilder> tableBlockBuilder()
{
    auto b = std::make_shared<TableBlockBuilder>();
    b->configuration.padding = [](const Node&) { return QMarginsF(0, 8, 0, 8); };
    return b;
}

std::shared_ptr<TableCellBlockBuilder> tableCellBlockBuilder()
{
    auto b = std::make_shared<TableCellBlockBuilder>();
    // No padding here: the cell's layout takes its padding from the table's style.
    b->configuration.padding = [](const Node&) { return QMarginsF(); };
    return b;
}

} // namespace ltt::editor
