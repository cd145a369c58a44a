/*
 * Turns mouse input into selections, block and link clicks, and drag scrolling. A press is offered
 * in turn to the footer, the blocks under the pointer and the ctrl+click link check; only a press
 * that none of them takes goes on to the caret and selection. A left press also sets the drag
 * origin, which later moves extend from until the release, and past the viewport's top or bottom
 * edge a timer is started for scrolling. The origin, click count and last drag point are shared by
 * these handlers, so the press has to set them before a move can use them.
 */
#include "editor/view/editor_widget.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/view/block_hit_test.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_scroll_controller.h"
#include "models/json.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

namespace ltt::editor {

namespace {

constexpr int kAutoScrollInterval = 16;

} // namespace

void EditorWidget::selectAtPoint(const QPointF& viewportPoint, int clickCount, bool extend)
{
    const QPointF doc = viewportToDocument(viewportPoint);
    BlockView* view = m_layout->selectableViewAt(doc);
    if (!view)
        return;
    const Position p{view->path(), view->offsetAtPoint(doc - view->documentPos())};
    if (state().selectionType() == SelectionType::wholeBlock)
        state().setSelectionType(SelectionType::normal);
    Selection next = Selection::collapsed(p);
    if (clickCount == 2) {
        const auto [from, to] = view->wordAt(p.offset);
        next = Selection::single(p.path, from, to);
    } else if (clickCount >= 3) {
        next = Selection::single(p.path, 0, view->maxOffset());
    } else if (extend && state().selection()) {
        next = Selection{state().selection()->start, p};
    }
    // What a drag grows from: the whole word or block after a double or triple click, but just the
    // fixed end after a shift+click, so that the drag can still shrink the selection or turn it
    // round.
    m_dragOrigin = (extend && clickCount == 1) ? std::optional<Selection>(Selection::collapsed(next.start)) : next;
    state().updateSelection(next);
}

void EditorWidget::extendDragSelection(const QPointF& viewportPoint)
{
    if (!m_dragOrigin)
        return;
    const QPointF doc = viewportToDocument(viewportPoint);
    BlockView* view = m_layout->selectableViewAt(doc);
    if (!view)
        return;
    Position p{view->path(), view->offsetAtPoint(doc - view->documentPos())};
    const Selection origin = m_dragOrigin->normalized();
    // After a double click on a word at 4 to 9, dragging to a word at 12 to 16 gives 4 to 16, and
    // dragging back to one at 0 to 3 gives 9 to 0. The first word stays selected either way.
    const bool forward = !(p < origin.start);
    if (m_clickCount == 2 && view->isTextBlock()) {
        const auto [from, to] = view->wordAt(p.offset);
        p.offset = forward ? to : from;
    } else if (m_clickCount >= 3) {
        p.offset = forward ? view->maxOffset() : 0;
    }
    // The max keeps the origin whole while the pointer is still inside it.
    const Selection next = forward ? Selection{origin.start, std::max(p, origin.end)} : Selection{origin.end, p};
    if (!state().selection() || *state().selection() != next)
        state().updateSelection(next);
}

void EditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_state || !m_layout)
        return;
    // A running input-method composition is committed before the caret moves, so its text lands
    // where it was being typed.
    if (m_preeditNode) {
        QGuiApplication::inputMethod()->commit();
        clearPreedit();
    }
    closePopups();
    if (m_slashMenu)
        closeSlashMenu();
    const QPointF point = event->position();
    if (!m_selectionService.allowsTap(point))
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF doc = viewportToDocument(point);

    if (m_footerHeight > 0 && doc.y() >= m_layout->contentBottom() + m_style.padding.bottom() && m_footerTap
        && event->button() == Qt::LeftButton) {
        m_footerTap(*this);
        return;
    }
    if (BlockView* top = topViewAt(*m_layout, doc)) {
        // Climbs from the view under the pointer through its parents; the first one that handles
        // the press ends it, before the caret moves.
        for (BlockView* v = rowViewAt(top, doc - top->documentPos()); v; v = v->parentView()) {
            if (v->mousePress(doc - v->documentPos(), *event))
                return;
        }
    }
    // A link opens with ctrl+click; a plain click edits it.
    if ((event->modifiers() & Qt::ControlModifier) && event->button() == Qt::LeftButton) {
        if (auto p = m_layout->positionAt(doc)) {
            if (const Node* node = state().document().nodeAtPath(p->path); node && node->delta()) {
                // A position behind the last character reads that character's attributes: in a
                // text of length 10, offset 10 becomes 9. The outer max turns the -1 of an empty
                // text into 0.
                const Json a = node->delta()->attributesAt(std::max(0, std::min(p->offset, node->textLength() - 1)));
                if (a.is_object() && a.contains(attrs::kHref) && a[attrs::kHref].is_string()) {
                    Q_EMIT linkActivated(toQString(a[attrs::kHref].get<std::string>()));
                    return;
                }
            }
        }
    }

    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool near = (point - m_lastClickPoint).manhattanLength() < 6;
    // Quick left presses close together count 1, 2, 3 and then 1 again; a slow, distant or
    // other-button press starts over at 1.
    if (m_lastClick.isValid() && m_lastClick.elapsed() < interval && near && event->button() == Qt::LeftButton)
        m_clickCount = m_clickCount >= 3 ? 1 : m_clickCount + 1;
    else
        m_clickCount = 1;
    m_lastClick.restart();
    m_lastClickPoint = point;

    if (event->button() == Qt::RightButton) {
        const auto p = m_layout->positionAt(doc);
        const auto& sel = state().selection();
        if (p && sel && !sel->isCollapsed()) {
            const Selection n = sel->normalized();
            // A right press inside the selection, ends included, leaves it alone so that a context
            // menu can act on it; anywhere else the caret moves there first.
            if (!(*p < n.start) && !(n.end < *p))
                return;
        }
        selectAtPoint(point, 1, false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_toolbar->hide();
    selectAtPoint(point, m_clickCount, event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
    m_dragPoint = point;
}

void EditorWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here; it counts like any other press.
    mousePressEvent(event);
}

void EditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_state || !m_layout)
        return;
    const QPointF point = event->position();
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_dragPoint = point;
        extendDragSelection(point);
        if (point.y() < 0 || point.y() > viewport()->height()) {
            // A running timer is left alone, because restarting it on each move would keep pushing
            // the next step back.
            if (!m_autoScrollTimer.isActive())
                m_autoScrollTimer.start(kAutoScrollInterval, this);
        } else {
            m_autoScrollTimer.stop();
        }
        return;
    }
    updateHover(point);
}

void EditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Cleared before updateToolbar, which refuses to show the toolbar during a drag.
    m_dragging = false;
    m_autoScrollTimer.stop();
    updateToolbar();
}

void EditorWidget::autoScrollStep()
{
    const qreal y = m_dragPoint.y();
    // Half the distance past the edge, capped at 60 per step: 40 pixels below the viewport gives
    // 20, 200 below gives 60, and 40 above gives -20.
    qreal delta = 0;
    if (y < 0)
        delta = std::max<qreal>(-60, y / 2);
    else if (y > viewport()->height())
        delta = std::min<qreal>(60, (y - viewport()->height()) / 2);
    if (delta == 0 || !m_dragging) {
        m_autoScrollTimer.stop();
        return;
    }
    if (usesOwnScrollBars()) {
        setScrollOffset(scrollOffset() + delta);
    } else if (m_scrollController) {
        m_scrollController->setOffset(m_scrollController->offset() + delta);
    }
    // The pointer may rest while the text moves under it, so the selection is extended again from
    // the last drag point.
    extendDragSelection(m_dragPoint);
}

} // namespace ltt::editor
