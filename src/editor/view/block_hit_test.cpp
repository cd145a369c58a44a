/*
 * Finds the block under a point from the laid-out rectangles: topViewAt picks the top-level block,
 * and rowViewAt descends from a given view, shifting the point into each matching child's
 * coordinates.
 */
#include "editor/view/block_hit_test.h"

#include "editor/view/block_view.h"
#include "editor/view/document_layout.h"
#include "editor/view/table_block.h"

#include <QWidget>

namespace ltt::editor {

BlockView* rowViewAt(BlockView* view, const QPointF& local)
{
    for (const auto& child : view->childViews()) {
        const QRectF r = child->rect();
        const bool inRow = local.y() >= r.top() && local.y() < r.bottom();
        const bool grid = dynamic_cast<TableView*>(view) != nullptr;
        if (inRow && (!grid || r.contains(local)))
            return rowViewAt(child.get(), local - r.topLeft());
    }
    return view;
}

BlockView* topViewAt(DocumentLayout& layout, const QPointF& documentPoint)
{
    // The empty check must come first, since blockTop(0) needs a block; the bottom edge is
    // exclusive.
    if (layout.blockCount() == 0 || documentPoint.y() < layout.blockTop(0) || documentPoint.y() >= layout.contentBottom())
        return nullptr;
    return layout.topView(layout.blockIndexAt(documentPoint.y()));
}

} // namespace ltt::editor
