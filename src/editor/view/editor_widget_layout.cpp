/*
 * Keeps the block layout, the scroll range and the pixels on screen in step with the document. A
 * transaction goes to the layout first, which names the changed blocks; those near the screen are
 * measured again, and the result decides whether one area is repainted, the unchanged blocks below
 * are moved as pixels, or everything from the change down is painted. With its own scroll bars the
 * widget scrolls itself; otherwise it takes the document's full height and leaves scrolling to the
 * host. Heights may be estimates until a block is laid out, so scroll positions are corrected
 * after layout.
 */
#include "editor/view/editor_widget.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/transaction_event.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/text_area.h"

#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ltt::editor {

namespace {

// Blocks this far above and below the visible part are laid out as well, so that a short scroll
// meets finished heights.
constexpr qreal kLayoutMargin = 300;

} // namespace

void EditorWidget::layoutVisible()
{
    // Moving the scroll bar makes Qt call scrollContentsBy while this method is still running; the
    // guard turns a nested call into a no-op.
    if (m_inLayout || !m_layout)
        return;
    m_inLayout = true;
    m_layout->setViewportWidth(viewport()->width());
    const QRectF visible = visibleDocumentRect();
    const qreal anchor = visible.top();
    // Estimates above the screen can turn out wrong once laid out, so the layout returns where the
    // old top now lies. If the blocks above grew by 40, an anchor of 1000 comes back as 1040, and
    // scrolling there keeps the same text in view.
    const qreal newTop = m_layout->layoutRange(visible.top() - kLayoutMargin, visible.bottom() + kLayoutMargin, anchor);
    // The range has to be set before the value, or the scroll bar would clamp the new value to the
    // old maximum.
    updateScrollRange();
    if (usesOwnScrollBars() && std::abs(newTop - anchor) >= 0.5)
        verticalScrollBar()->setValue(qRound(newTop));
    m_inLayout = false;
}

void EditorWidget::updateScrollRange()
{
    if (!m_layout)
        return;
    const qreal total = m_layout->totalHeight();
    if (usesOwnScrollBars()) {
        QScrollBar* bar = verticalScrollBar();
        const int height = viewport()->height();
        bar->setPageStep(height);
        // A height of 1000.4 in a viewport of 600 gives the range 0 to 401; a document shorter
        // than the viewport gives 0.
        bar->setRange(0, std::max(0, int(std::ceil(total)) - height));
    } else {
        const int h = int(std::ceil(total));
        if (minimumHeight() != h)
            setMinimumHeight(h);
        updateGeometry();
    }
}

void EditorWidget::refreshBlock(NodeId id)
{
    if (!m_state || !m_layout)
        return;
    const Node* node = state().document().nodeById(id);
    if (!node)
        return;
    const Node* top = node;
    // The layout counts top-level blocks, so this climbs from a nested node to its ancestor
    // directly under the root.
    while (top->parent() && top->parent()->parent())
        top = top->parent();
    const int index = top->index();
    // Read before topView, which may lay the block out and change its height.
    const qreal before = m_layout->blockHeight(index);
    m_layout->topView(index);
    const qreal after = m_layout->blockHeight(index);
    // The taller of the two heights is used, so that the old last lines of a block that shrank are
    // painted over.
    const QRectF block(0, m_layout->blockTop(index), viewport()->width(), std::max(before, after));
    QRectF area = documentToViewport(block);
    if (before != after) {
        area.setBottom(viewport()->height());
        updateScrollRange();
        // The blocks below moved: so did the widgets they host.
        placeHostedWidgets();
    }
    viewport()->update(area.toAlignedRect().adjusted(0, -2, 0, 2));
}

void EditorWidget::onTransaction(const TransactionEvent& event)
{
    if (!m_layout)
        return;
    // The layout hears of the change first: anything asked of it before would find it stale.
    const std::vector<int> dirty = m_layout->applyEvent(event);
    const NodeId rootId = state().document().root().id();
    const auto& reordered = event.change.reorderedParents;
    // With the root among the reordered parents the list of top-level blocks itself changed, so
    // equal heights do not prove that nothing below moved.
    const bool structural = std::find(reordered.begin(), reordered.end(), rootId) != reordered.end();
    qreal repaintFrom = std::numeric_limits<qreal>::max();
    QRectF area;
    // Widened by the margin of layoutVisible, so that blocks it would lay out anyway are measured
    // here, where a change of height still counts for the repaint.
    const QRectF visible = visibleDocumentRect().adjusted(0, -kLayoutMargin, 0, kLayoutMargin);
    for (int index : dirty) {
        const qreal top = m_layout->blockTop(index);
        const qreal before = m_layout->blockHeight(index);
        // Blocks far off screen keep their new estimate until they come into view.
        if (QRectF(0, top, 1, std::max<qreal>(before, 1)).intersects(visible) || !m_layout->isExact(index))
            if (top < visible.bottom() && top + before > visible.top())
                m_layout->topView(index);
        const qreal after = m_layout->blockHeight(index);
        // A block that kept its height can be painted alone. One at 300 that grew from 24 to 48
        // pushes down all that follows, so painting starts at 300.
        if (structural || after != before)
            repaintFrom = std::min(repaintFrom, top);
        else
            area = area.united(QRectF(0, top, viewport()->width(), after));
    }
    if (m_preeditNode) {
        // The block being composed in was rebuilt or shifted: draw the composition again.
        if (const Node* node = state().document().nodeById(m_preeditNode)) {
            if (BlockView* view = m_layout->viewFor(*node); view && view->textArea()) {
                // An edit before the composition shifts it, so its offset goes through the
                // transaction's map and is then clamped to the text as it stands now.
                const Position mapped = event.map.map(Position{node->path(), m_preeditOffset});
                m_preeditOffset = std::clamp(mapped.offset, 0, node->textLength());
                view->textArea()->setPreedit(m_preeditOffset, m_preeditText, m_preeditCursor, {});
                view->markNeedsLayout();
                refreshBlock(m_preeditNode);
            }
        } else {
            m_preeditNode = 0;
        }
    }
    // Removing blocks can leave no changed index to start from, so painting starts at the
    // document's top.
    if (structural && dirty.empty())
        repaintFrom = 0;
    // The snapshot and the offset are taken before layoutVisible, which can change both heights
    // and scrolling. moveUnchangedTail compares them with the state afterwards.
    const auto tail = m_layout->lastUnchangedTail();
    const std::vector<TailBlockOnScreen> tailBefore = tail ? tailBlocksOnScreen(*tail) : std::vector<TailBlockOnScreen>();
    const qreal offsetBefore = scrollOffset();
    layoutVisible();
    if (repaintFrom != std::numeric_limits<qreal>::max()) {
        if (!tail || !moveUnchangedTail(*tail, tailBefore, offsetBefore, repaintFrom, dirty)) {
            const QRectF r = documentToViewport(QRectF(0, repaintFrom - 2, viewport()->width(), 1e7));
            viewport()->update(r.toAlignedRect().intersected(viewport()->rect()));
        }
    } else if (!area.isEmpty()) {
        viewport()->update(documentToViewport(area).toAlignedRect().adjusted(0, -2, 0, 2));
    }
    if (event.documentChanged) {
        updateSlashMenu();
        // An applied edit scrolls to the caret only while the editor has the focus, so an edit
        // made while the user works elsewhere leaves the view alone. Changes of another origin
        // scroll regardless.
        if (event.origin == ChangeOrigin::apply && hasFocus())
            ensureCaretVisible();
        else if (event.origin != ChangeOrigin::apply)
            ensureCaretVisible();
    }
    refreshOverlays();
}

std::vector<EditorWidget::TailBlockOnScreen> EditorWidget::tailBlocksOnScreen(const UnchangedTail& tail) const
{
    std::vector<TailBlockOnScreen> blocks;
    const int count = m_layout->blockCount();
    if (tail.firstIndex >= count)
        return blocks;
    const QRectF visible = visibleDocumentRect();
    const Node& root = state().document().root();
    // Block tops already describe the new document while the screen still shows the old one. A
    // tail that went from 500 to 524 gives a shift of -24, so a block now at 600 is looked for at
    // 576.
    const qreal shift = tail.oldTop - m_layout->blockTop(tail.firstIndex);
    for (int i = tail.firstIndex; i < count && m_layout->blockTop(i) + shift < visible.bottom(); ++i) {
        if (m_layout->blockTop(i) + shift + m_layout->blockHeight(i) <= visible.top())
            continue;
        const BlockView* view = m_layout->existingView(root.child(i)->id());
        blocks.push_back({i, m_layout->blockHeight(i), !view || view->needsLayout() || !m_layout->isExact(i)});
    }
    return blocks;
}

bool EditorWidget::moveUnchangedTail(const UnchangedTail& tail, const std::vector<TailBlockOnScreen>& before,
                                     qreal offsetBefore, qreal changedFrom, const std::vector<int>& dirty)
{
    // Moving pixels needs them to be where the snapshot saw them, which fails once the offset
    // changed or when the host does the scrolling.
    if (!usesOwnScrollBars() || scrollOffset() != offsetBefore || tail.firstIndex >= m_layout->blockCount())
        return false;
    const qreal newTop = m_layout->blockTop(tail.firstIndex);
    const qreal delta = newTop - tail.oldTop;
    // Pixels move by whole rows only; a block drawn at a fractional row looks different.
    if (std::abs(delta - std::round(delta)) > 1e-6 || changedFrom > std::min(newTop, tail.oldTop))
        return false;
    const Node& root = state().document().root();
    QRegion repaint;
    const auto blockArea = [&](int index) {
        return documentToViewport(QRectF(0, m_layout->blockTop(index), viewport()->width(), m_layout->blockHeight(index)))
            .toAlignedRect()
            .adjusted(0, -2, 0, 2);
    };
    for (const TailBlockOnScreen& block : before) {
        // A tail block with a new height moves those after it by a different distance, so one
        // shift no longer fits them all.
        if (m_layout->blockHeight(block.index) != block.height)
            return false;
        // A number or a placeholder follows the blocks before: drawn again where it may differ.
        const Node* node = root.child(block.index);
        if (block.relaidOut || node->type() == blocks::kNumberedList)
            repaint += blockArea(block.index);
    }
    for (int index : dirty) {
        if (index >= tail.firstIndex)
            repaint += blockArea(index);
    }
    // Starts at the higher of the old and new tops, so that the rectangle holds the pixels both
    // before and after the move.
    const int top = int(std::floor(std::min(newTop, tail.oldTop) - scrollOffset()));
    const QRect moving = QRect(0, top, viewport()->width(), viewport()->height() - top).intersected(viewport()->rect());
    // A widget placed over the moving pixels would have its picture moved without itself.
    for (const QObject* child : viewport()->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isVisible() && widget->geometry().intersects(moving))
            return false;
    }
    if (!moving.isEmpty())
        viewport()->scroll(0, int(std::round(delta)), moving);
    // The strip between the change and the tail's new top, with 2 pixels more at each end: a
    // change at 476 and a tail now at 524 give 474 to 526.
    const QRectF changed = documentToViewport(QRectF(0, changedFrom - 2, viewport()->width(), newTop - changedFrom + 4));
    repaint += changed.toAlignedRect().intersected(viewport()->rect());
    viewport()->update(repaint.intersected(viewport()->rect()));
    return true;
}

void EditorWidget::ensureDocumentRectVisible(const QRectF& rect, qreal margin)
{
    if (!usesOwnScrollBars()) {
        if (m_scrollController)
            m_scrollController->ensureVisible(rect, margin);
        return;
    }
    const qreal top = scrollOffset();
    const qreal height = viewport()->height();
    // The top edge is checked first. When the rectangle is too tall to fit, the minimum below
    // favours its top: 1000 to 1700 with margin 24 in a view of 600 gives min(1124, 976), which is
    // 976.
    if (rect.top() - margin < top)
        setScrollOffset(std::max<qreal>(0, rect.top() - margin));
    else if (rect.bottom() + margin > top + height)
        setScrollOffset(std::min(rect.bottom() + margin - height, rect.top() - margin));
}

void EditorWidget::ensureCaretVisible()
{
    if (!m_state || !state().selection() || !m_layout)
        return;
    // Lays out first, since a caret position that rests on estimated heights could be off.
    layoutVisible();
    if (const auto rect = m_layout->caretRect(state().selection()->end))
        ensureDocumentRectVisible(*rect);
}

void EditorWidget::scrollToBlock(int index)
{
    if (!m_layout || index < 0 || index >= m_layout->blockCount())
        return;
    m_layout->topView(index);
    // The blocks above may still be estimates; lay out around the target, then settle on it.
    for (int pass = 0; pass < 3; ++pass) {
        // Read again on each pass, because laying out the blocks in the margin above can move the
        // target, say from 2000 to 2040.
        const qreal top = m_layout->blockTop(index);
        m_layout->layoutRange(top - kLayoutMargin, top + viewport()->height() + kLayoutMargin, top);
        updateScrollRange();
        setScrollOffset(m_layout->blockTop(index));
    }
    viewport()->update();
}

} // namespace ltt::editor
