/*
 * Turns a caret movement into a new document position. move() maps left and right to backward or
 * forward by the block's text direction and hands over to horizontal() or vertical(), while line,
 * document and page moves are answered in place. Each looks for a place inside the current block
 * first where that applies, and crosses to another block when there is none. The caller keeps
 * goalX between calls; a negative value means that no column is being held.
 */
#include "editor/view/caret_navigator.h"

#include "editor/core/document.h"
#include "editor/view/block_editing.h"
#include "editor/view/document_layout.h"

namespace ltt::editor {

namespace {

// Steps back in reading order: to the last, deepest node under the previous sibling, else to the
// parent. If A holds A1 and B follows A, then B leads to A1, A1 to A, and A to nothing, because
// the root is never returned.
const Node* previousInDocument(const Node& node)
{
    if (const Node* prev = node.previousSibling())
        return prev->deepestLastDescendant();
    const Node* parent = node.parent();
    return parent && parent->parent() ? parent : nullptr;
}

} // namespace

BlockView* CaretNavigator::previousSelectable(const Node& node)
{
    for (const Node* n = previousInDocument(node); n; n = previousInDocument(*n)) {
        BlockView* view = m_layout.viewFor(*n);
        // Nodes without a view and views that take no position of their own are stepped over.
        if (view && view->isSelectable())
            return view;
    }
    return nullptr;
}

BlockView* CaretNavigator::nextSelectable(const Node& node)
{
    for (const Node* n = node.nextInDocument(); n; n = n->nextInDocument()) {
        BlockView* view = m_layout.viewFor(*n);
        if (view && view->isSelectable())
            return view;
    }
    return nullptr;
}

// Moves inside the block while there is room, else to the near edge of the neighbouring block.
// Forward from offset 5 of a five-long text gives offset 0 of the next block; backward from 0
// gives the previous block's last offset.
std::optional<Position> CaretNavigator::horizontal(const Position& from, bool forward, bool byWord)
{
    const Node* node = m_layout.document().nodeAtPath(from.path);
    if (!node)
        return std::nullopt;
    BlockView* view = m_layout.viewFor(*node);
    if (!view)
        return std::nullopt;
    if (const TextArea* text = view->textArea()) {
        if (forward && from.offset < text->length())
            return Position{from.path, text->nextCursorPosition(from.offset, byWord)};
        if (!forward && from.offset > 0)
            return Position{from.path, text->previousCursorPosition(from.offset, byWord)};
    } else if (forward && from.offset < 1) {
        return Position{from.path, 1};
    } else if (!forward && from.offset > 0) {
        return Position{from.path, 0};
    }
    BlockView* next = forward ? nextSelectable(*node) : previousSelectable(*node);
    // At either end of the document the caret stays put; an empty result is kept for a position
    // that has no node or view.
    if (!next)
        return from;
    if (forward)
        return next->startPosition();
    return next->endPosition();
}

std::optional<Position> CaretNavigator::vertical(const Position& from, int direction, qreal* goalX)
{
    const auto caret = m_layout.caretRect(from);
    const Node* node = m_layout.document().nodeAtPath(from.path);
    if (!caret || !node)
        return std::nullopt;
    if (*goalX < 0)
        *goalX = caret->left();
    BlockView* view = m_layout.viewFor(*node);
    if (const TextArea* text = view ? view->textArea() : nullptr) {
        // The kept x is in document coordinates, while the text area counts from its own origin.
        const qreal localX = *goalX - view->documentPos().x() - view->textOrigin().x();
        if (auto offset = text->offsetOnAdjacentLine(from.offset, localX, direction))
            return Position{from.path, *offset};
    }
    // Past the block's first or last line: the block above or below at the same x, found by
    // position so the rows of a table are crossed as they are drawn.
    const qreal step = std::max<qreal>(4, caret->height() / 2);
    // The search starts just outside the caret and moves by half its height, but at least 4: a
    // caret 20 high gives steps of 10, one 6 high steps of 4. Small steps keep it from jumping
    // over a low block.
    qreal y = direction < 0 ? caret->top() - 1 : caret->bottom() + 1;
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (y < 0 || y > m_layout.contentBottom())
            break;
        // The point may still resolve to the block being left, for example in the rest of its box,
        // so hits with the same path are passed over.
        if (auto p = m_layout.positionAt(QPointF(*goalX, y)); p && p->path != from.path)
            return p;
        y += direction * step;
    }
    if (direction < 0)
        return editing::documentStart(m_layout.document()).value_or(from);
    return editing::documentEnd(m_layout.document()).value_or(from);
}

std::optional<Position> CaretNavigator::move(const Position& from, CaretMove move, qreal* goalX, qreal pageHeight)
{
    const Node* node = m_layout.document().nodeAtPath(from.path);
    BlockView* view = node ? m_layout.viewFor(*node) : nullptr;
    const bool rtl = view && view->textDirection() == Qt::RightToLeft;
    const bool vertical = move == CaretMove::up || move == CaretMove::down || move == CaretMove::pageUp
                          || move == CaretMove::pageDown;
    // Any move that is not vertical drops the kept column, so the next up or down takes it from
    // the caret's new place.
    if (!vertical)
        *goalX = -1;
    switch (move) {
    case CaretMove::left:
        // Left means forward in right-to-left text, so the flag is passed as it is here and
        // negated for right.
        return horizontal(from, rtl, false);
    case CaretMove::right:
        return horizontal(from, !rtl, false);
    case CaretMove::wordLeft:
        return horizontal(from, rtl, true);
    case CaretMove::wordRight:
        return horizontal(from, !rtl, true);
    case CaretMove::up:
        // The local flag hides the method of the same name, hence the explicit this.
        return this->vertical(from, -1, goalX);
    case CaretMove::down:
        return this->vertical(from, 1, goalX);
    case CaretMove::lineStart:
        if (view && view->textArea())
            return Position{from.path, view->textArea()->lineStart(from.offset)};
        return Position{from.path, 0};
    case CaretMove::lineEnd:
        if (view && view->textArea())
            return Position{from.path, view->textArea()->lineEnd(from.offset)};
        return Position{from.path, 1};
    case CaretMove::documentStart:
        return editing::documentStart(m_layout.document());
    case CaretMove::documentEnd:
        return editing::documentEnd(m_layout.document());
    case CaretMove::pageUp:
    case CaretMove::pageDown: {
        const auto caret = m_layout.caretRect(from);
        if (!caret)
            return std::nullopt;
        if (*goalX < 0)
            *goalX = caret->left();
        // A page is measured from the caret's middle: at y 500 with a page height of 600, page up
        // gives -100 and so the document's start.
        const qreal y = caret->center().y() + (move == CaretMove::pageUp ? -pageHeight : pageHeight);
        if (y < 0)
            return editing::documentStart(m_layout.document());
        if (y > m_layout.contentBottom())
            return editing::documentEnd(m_layout.document());
        return m_layout.positionAt(QPointF(*goalX, y));
    }
    }
    return std::nullopt;
}

} // namespace ltt::editor
