/*
 * Keeps the widgets shown over or inside the document in step with the pointer and the layout: a
 * block's actions, a table's row and column handles, and widgets hosted by blocks. Pointer moves
 * come in through updateHover, which finds the block and table under the pointer and creates or
 * drops their widgets; refreshOverlays then places them, and drops those whose block no longer has
 * a view. Two holds put off removal: the action state's keep-shown flag and the count of open
 * handle menus. Action and handle targets are remembered by node id and looked up again at each
 * refresh, rather than by view pointer.
 */
#include "editor/view/editor_widget.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/view/block_hit_test.h"
#include "editor/view/document_layout.h"
#include "editor/view/table_block.h"
#include "editor/view/table_handle.h"

#include <QTimer>

#include <algorithm>
#include <functional>

namespace ltt::editor {

namespace {

// A handle may be the widget whose click led here (its menu deleted the table): never delete a
// widget under its own feet.
void dropWidget(QPointer<QWidget>& widget)
{
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
    widget = nullptr;
}

} // namespace

void EditorWidget::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
}

bool EditorWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        // Widgets under the pointer survive the leave, as do handles with an open menu; otherwise
        // reaching for a handle could remove it.
        const bool overActions = m_actionWidget && m_actionWidget->underMouse();
        const bool overHandles = (m_rowHandle && m_rowHandle->underMouse()) || (m_columnHandle && m_columnHandle->underMouse());
        if (!overActions)
            hideBlockActions();
        if (!overHandles && m_handlesHeld == 0) {
            dropWidget(m_rowHandle);
            dropWidget(m_columnHandle);
            m_handleTable = 0;
        }
        if (m_hoveredNode) {
            m_hoveredNode = nullptr;
            viewport()->update();
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void EditorWidget::updateHover(const QPointF& point)
{
    const QPointF doc = viewportToDocument(point);
    BlockView* top = topViewAt(*m_layout, doc);
    BlockView* row = top ? rowViewAt(top, doc - top->documentPos()) : nullptr;
    std::optional<Qt::CursorShape> shape;
    if (row)
        shape = row->cursorAt(doc - row->documentPos());
    // Below the last block there is no text to point at, hence the arrow; elsewhere a missing
    // shape falls back to the text cursor.
    if (!row && doc.y() >= m_layout->contentBottom())
        shape = Qt::ArrowCursor;
    viewport()->setCursor(shape.value_or(Qt::IBeamCursor));

    // The block whose actions show: the deepest one under the pointer whose builder has them.
    BlockView* actions = nullptr;
    for (BlockView* v = row; v; v = v->parentView()) {
        // A block directly inside a table cell is passed over and the climb goes on, so hovering a
        // cell's text can end at the actions of a block further out, such as the table.
        const Node* parent = v->node().parent();
        if (parent && parent->type() == blocks::kTableCell)
            continue;
        // A builder that has actions but no showActions test counts as showing them.
        if (v->builder().actionBuilder && (!v->builder().showActions || v->builder().showActions(v->node()))) {
            actions = v;
            break;
        }
    }
    if (actions)
        showBlockActions(actions);
    else if (!(m_actionWidget && m_actionWidget->underMouse()))
        hideBlockActions();
    updateTableHandles(doc);
}

void EditorWidget::showBlockActions(BlockView* view)
{
    // For the same block the widget is only moved, so it isn't rebuilt under the pointer on each
    // mouse move.
    if (m_actionWidget && m_actionNode == view->nodeId()) {
        refreshOverlays();
        return;
    }
    // While the current actions ask to stay, hovering another block does not replace them.
    if (m_actionState && m_actionState->keepShown())
        return;
    hideBlockActions();
    m_actionState = std::make_unique<BlockActionState>();
    m_actionState->onKeepShownChanged = [this](bool keep) {
        // Removal waits for the event loop, so the code that cleared the flag can finish first.
        // hideBlockActions tests the flag again, so a hold taken in the meantime wins.
        if (!keep && !(m_actionWidget && m_actionWidget->underMouse()) && !viewport()->underMouse())
            QTimer::singleShot(0, this, [this] { hideBlockActions(); });
    };
    BlockActionContext context{&view->node(), this};
    QWidget* widget = view->builder().actionBuilder(context, *m_actionState, viewport());
    if (!widget)
        return;
    m_actionWidget = widget;
    m_actionNode = view->nodeId();
    widget->adjustSize();
    refreshOverlays();
    widget->show();
    widget->raise();
}

void EditorWidget::hideBlockActions()
{
    if (m_actionState && m_actionState->keepShown())
        return;
    if (m_actionWidget)
        m_actionWidget->deleteLater();
    m_actionWidget = nullptr;
    m_actionNode = 0;
}

void EditorWidget::updateTableHandles(const QPointF& doc)
{
    // With a handle menu open the handles stay as they are; a rebuild here could delete the handle
    // that menu belongs to.
    if (m_handlesHeld > 0)
        return;
    BlockView* top = topViewAt(*m_layout, doc);
    TableView* table = nullptr;
    for (BlockView* v = top ? rowViewAt(top, doc - top->documentPos()) : nullptr; v; v = v->parentView()) {
        if (auto* t = dynamic_cast<TableView*>(v)) {
            table = t;
            break;
        }
    }
    // Handles are centred on the grid's edge and so stick out of it: a pointer on the outer half
    // may be over no table and must still not lose them.
    const bool overHandle = (m_rowHandle && m_rowHandle->underMouse()) || (m_columnHandle && m_columnHandle->underMouse());
    if (!table) {
        if (!overHandle) {
            dropWidget(m_rowHandle);
            dropWidget(m_columnHandle);
            m_handleTable = 0;
        }
        return;
    }
    const QPointF local = doc - table->documentPos();
    const QRectF grid = table->gridRect();
    int row = -1;
    int column = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QRectF rr = table->rowRect(r);
        // The lower edge is excluded: with rows at 0 to 30 and 30 to 60, y = 30 falls in row 1
        // only. The index stays -1 when no row matches.
        if (local.y() >= rr.top() && local.y() < rr.bottom())
            row = r;
    }
    for (int c = 0; c < table->columnCount(); ++c) {
        const QRectF cr = table->columnRect(c);
        if (local.x() >= cr.left() && local.x() < cr.right())
            column = c;
    }
    // Level with no row or column and more than 20 outside the grid, the present handles are left
    // alone.
    if (row < 0 && column < 0 && !grid.adjusted(-20, -20, 20, 20).contains(local))
        return;
    const TableMenuBuilder& builder = table->menuBuilder();
    const auto make = [&](TableDirection direction, int index) -> QWidget* {
        TableHandleContext context;
        context.table = &table->node();
        context.editor = this;
        context.index = index;
        context.direction = direction;
        // The callbacks may run after the editor is gone; the guarded pointer then turns them into
        // no-ops.
        QPointer<EditorWidget> self(this);
        context.opened = [self] {
            if (self) {
                ++self->m_handlesHeld;
                self->state().raiseKeepFocus();
            }
        };
        context.closed = [self] {
            if (self) {
                // Each opened needs one closed, since handle updates stop until the count is back
                // at 0. The floor keeps a surplus closed from driving it negative.
                self->m_handlesHeld = std::max(0, self->m_handlesHeld - 1);
                self->state().lowerKeepFocus();
            }
        };
        QWidget* w = builder ? builder(context, viewport()) : new TableHandleButton(context, viewport());
        if (w) {
            w->adjustSize();
            w->show();
            w->raise();
        }
        return w;
    };
    const NodeId tableId = table->nodeId();
    // Moving from row 2 to row 3 of one table drops the old handle and makes a new one. A handle
    // still under the pointer is kept, unless the table itself changed.
    if (tableId != m_handleTable || row != m_handleRow || !m_rowHandle) {
        if (!(m_rowHandle && m_rowHandle->underMouse()) || tableId != m_handleTable) {
            dropWidget(m_rowHandle);
            m_rowHandle = row >= 0 ? make(TableDirection::row, row) : nullptr;
            m_handleRow = row;
        }
    }
    if (tableId != m_handleTable || column != m_handleColumn || !m_columnHandle) {
        if (!(m_columnHandle && m_columnHandle->underMouse()) || tableId != m_handleTable) {
            dropWidget(m_columnHandle);
            m_columnHandle = column >= 0 ? make(TableDirection::column, column) : nullptr;
            m_handleColumn = column;
        }
    }
    // Stored only after both checks: set any earlier, a new table would look like the old one to
    // the column check, which could then keep the old table's handle.
    m_handleTable = tableId;
    refreshOverlays();
}

void EditorWidget::placeHostedWidgets()
{
    if (!m_layout || m_layout->blockCount() == 0)
        return;
    const QRectF visible = visibleDocumentRect();
    const int first = m_layout->blockIndexAt(visible.top());
    const int last = m_layout->blockIndexAt(visible.bottom());
    std::function<void(BlockView*)> place = [&](BlockView* v) {
        // Child views are walked whether or not this view hosts a widget, so nested hosted widgets
        // are placed too.
        if (QWidget* w = v->ensureHostedWidget(viewport())) {
            const QRectF r = documentToViewport(v->localToEditor(v->hostedWidgetRect()));
            w->setGeometry(r.toAlignedRect());
            if (!w->isVisible())
                w->show();
        }
        for (const auto& child : v->childViews())
            place(child.get());
    };
    for (int i = first; i <= last && i < m_layout->blockCount(); ++i) {
        if (BlockView* v = m_layout->topView(i))
            place(v);
    }
    // Widgets of blocks that scrolled away stay where they were, out of sight: hide them.
    for (QWidget* child : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Menus and handles are created on the same viewport, so the property singles out the
        // widgets this pass may hide.
        if (child->property("lttHostedBlock").toBool()) {
            const QRect g = child->geometry();
            if (!g.intersects(viewport()->rect()))
                child->hide();
        }
    }
}

void EditorWidget::refreshOverlays()
{
    if (!m_layout || !m_state)
        return;
    placeHostedWidgets();
    if (m_toolbar && m_toolbar->isVisible()) {
        if (const auto rect = selectionRect())
            placeToolbar(*rect);
    }
    if (m_slashMenu)
        m_slashMenu->reposition();
    if (m_actionWidget && m_actionNode) {
        if (BlockView* view = m_layout->existingView(m_actionNode)) {
            const QRectF block = documentToViewport(view->localToEditor(view->localRect()));
            const bool rtl = view->textDirection() == Qt::RightToLeft;
            // The larger of hint and current size in each dimension, so a refresh does not shrink
            // the widget.
            const QSize size = m_actionWidget->sizeHint().expandedTo(m_actionWidget->size());
            // Beside the block's leading edge with a gap of 2: a block at 40 and a widget 30 wide
            // give x = 8, while a width of 50 gives -12, which is raised to 0 below.
            const qreal x = rtl ? block.right() + 2 : block.left() - size.width() - 2;
            m_actionWidget->setGeometry(QRect(QPoint(int(std::max<qreal>(0, x)), int(block.top())), size));
        } else {
            hideBlockActions();
        }
    }
    if (m_handleTable) {
        const Node* node = state().document().nodeById(m_handleTable);
        auto* table = node ? dynamic_cast<TableView*>(m_layout->existingView(m_handleTable)) : nullptr;
        // The table may have been deleted or have no view now; its handles go, as there is no
        // geometry left to place them by.
        if (!table) {
            dropWidget(m_rowHandle);
            dropWidget(m_columnHandle);
            m_handleTable = 0;
            return;
        }
        const QRectF grid = documentToViewport(table->localToEditor(table->gridRect()));
        if (m_rowHandle && m_handleRow >= 0) {
            const QRectF row = documentToViewport(table->localToEditor(table->rowRect(m_handleRow)));
            // Centres the handle on the grid's left edge and on the row's height: with the grid at
            // 50 and a handle 16 wide, x is 42.
            const QSize s = m_rowHandle->size();
            m_rowHandle->move(int(grid.left() - s.width() / 2.0), int(row.center().y() - s.height() / 2.0));
        }
        if (m_columnHandle && m_handleColumn >= 0) {
            const QRectF column = documentToViewport(table->localToEditor(table->columnRect(m_handleColumn)));
            const QSize s = m_columnHandle->size();
            m_columnHandle->move(int(column.center().x() - s.width() / 2.0), int(grid.top() - s.height() / 2.0));
        }
    }
}

} // namespace ltt::editor
