#pragma once

#include "editor/core/table_editing.h"
#include "editor/view/standard_blocks.h"

#include <QColor>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ltt::editor {

// What a row or column handle is made for: the table, the row or column, and two calls the
// handle makes when its menu opens and closes (the handle stays on screen in between).
struct TableHandleContext {
    const Node* table = nullptr;
    EditorWidget* editor = nullptr;
    int index = 0;
    TableDirection direction = TableDirection::row;
    std::function<void()> opened;
    std::function<void()> closed;
};

// Builds the handle widget of a row or a column (the application's option button); the editor
// shows it beside the row or above the column under the pointer and deletes it afterwards.
using TableMenuBuilder = std::function<QWidget*(const TableHandleContext& context, QWidget* parent)>;

struct TableStyle {
    qreal defaultColumnWidth = BlockMetrics::kTableDefaultColumnWidth;
    qreal minColumnWidth = BlockMetrics::kTableMinColumnWidth;
    QMarginsF cellPadding{8, 6, 8, 6};
    qreal borderWidth = 1;
    QColor borderColor;  // invalid: the editor style's table border
    qreal handleSize = BlockMetrics::kTableHandleSize;
};

class TableCellView;

// A grid of "table/cell" children placed by their "rowPosition" and "colPosition"; column widths
// come from the cells' "width" (shrunk to fit the editor when they do not).
class TableView : public BlockView {
public:
    TableView(const Node& node, BlockContext& context, const BlockBuilder& builder);

    [[nodiscard]] bool isSelectable() const override { return false; }
    [[nodiscard]] QRectF contentRect() const override { return m_grid; }
    void paint(QPainter& painter, const PaintContext& context) override;

    [[nodiscard]] int rowCount() const { return int(m_rowTops.size()); }
    [[nodiscard]] int columnCount() const { return int(m_columnLefts.size()); }
    [[nodiscard]] QRectF gridRect() const { return m_grid; }
    [[nodiscard]] QRectF rowRect(int row) const;
    [[nodiscard]] QRectF columnRect(int column) const;
    // The row and column under a point of the grid (local coordinates).
    [[nodiscard]] std::optional<std::pair<int, int>> cellAt(const QPointF& local) const;
    [[nodiscard]] TableCellView* cellView(int row, int column) const;
    [[nodiscard]] const TableStyle& tableStyle() const;
    [[nodiscard]] const TableMenuBuilder& menuBuilder() const;

protected:
    void layout(qreal width) override;

private:
    std::vector<qreal> m_columnLefts;
    std::vector<qreal> m_columnWidths;
    std::vector<qreal> m_rowTops;
    std::vector<qreal> m_rowHeights;
    QRectF m_grid;
};

// One cell: its blocks one under the other, its row or column background behind them.
class TableCellView : public BlockView {
public:
    using BlockView::BlockView;

    [[nodiscard]] bool isSelectable() const override { return false; }
    [[nodiscard]] int row() const;
    [[nodiscard]] int column() const;
    [[nodiscard]] std::optional<QColor> cellColor() const;
    void paint(QPainter& painter, const PaintContext& context) override;
    // The table stretches every cell of a row to the row's height.
    void setRowHeight(qreal height) { setSize(QSizeF(size().width(), height)); }

protected:
    void layout(qreal width) override;
};

class TableBlockBuilder : public ViewBlockBuilder<TableView> {
public:
    [[nodiscard]] BlockBuilderPtr copy() const override { return std::make_shared<TableBlockBuilder>(*this); }
    TableStyle tableStyle;
    TableMenuBuilder menuBuilder;
};

class TableCellBlockBuilder : public ViewBlockBuilder<TableCellView> {
public:
    [[nodiscard]] BlockBuilderPtr copy() const override { return std::make_shared<TableCellBlockBuilder>(*this); }
    TableMenuBuilder menuBuilder;
};

[[nodiscard]] std::shared_ptr<TableBlockBuilder> tableBlockBuilder();
[[nodiscard]] std::shared_ptr<TableCellBlockBuilder> tableCellBlockBuilder();

} // namespace ltt::editor
