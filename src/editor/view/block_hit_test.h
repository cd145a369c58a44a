#pragma once

#include <QPointF>

namespace ltt::editor {

class BlockView;
class DocumentLayout;

// The deepest view whose box holds the point, by rows: x only decides between the cells of a
// table, so the page padding beside a block still counts as the block.
[[nodiscard]] BlockView* rowViewAt(BlockView* view, const QPointF& local);

// The top-level block under a document point; none above the first block or below the last.
[[nodiscard]] BlockView* topViewAt(DocumentLayout& layout, const QPointF& documentPoint);

} // namespace ltt::editor
