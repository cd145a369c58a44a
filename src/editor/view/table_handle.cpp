/*
 * A small grip for one row or column of a table, with a popup menu that edits it. A left press
 * builds the menu, calls opened, waits for a choice, passes the chosen action's operation name to
 * runOperation and then calls closed. runOperation looks up the table in the current document and
 * makes the change as one transaction.
 */
#include "editor/view/table_handle.h"

#include "editor/core/document.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_widget.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace ltt::editor {

TableHandleButton::TableHandleButton(TableHandleContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setCursor(Qt::PointingHandCursor);
    // A press on the grip must not take keyboard focus from the editor.
    setFocusPolicy(Qt::NoFocus);
    // Mouse events stop here, so a press on the grip does not also reach the parent widget.
    setAttribute(Qt::WA_NoMousePropagation);
    resize(sizeHint());
}

QSize TableHandleButton::sizeHint() const
{
    return m_context.direction == TableDirection::row ? QSize(14, 22) : QSize(22, 14);
}

// True only when the edit was applied; a read-only editor, a missing table or an unknown name
// gives false.
bool TableHandleButton::runOperation(const QString& operation)
{
    EditorWidget* editor = m_context.editor;
    if (!editor || !m_context.table || !editor->state().isEditable())
        return false;
    EditorState& state = editor->state();
    // The table node may have been rebuilt since the handle was made; find it again by id.
    const Node* table = state.document().nodeById(m_context.table->id());
    if (!table)
        return false;
    Transaction t = state.transaction();
    const TableDirection d = m_context.direction;
    const int i = m_context.index;
    bool ok = false;
    if (operation == QLatin1String("addBefore"))
        ok = addTableLine(t, *table, d, i);
    else if (operation == QLatin1String("addAfter"))
        ok = addTableLine(t, *table, d, i + 1);
    else if (operation == QLatin1String("duplicate"))
        ok = duplicateTableLine(t, *table, d, i);
    else if (operation == QLatin1String("clear"))
        ok = clearTableLine(t, *table, d, i);
    else if (operation == QLatin1String("delete"))
        ok = deleteTableLine(t, *table, d, i);
    // The edit reaches the document only here: when the line function answers false, the
    // transaction is dropped unapplied.
    return ok && state.apply(std::move(t)).isApplied();
}

void TableHandleButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool row = m_context.direction == TableDirection::row;
    QMenu menu(this);
    const auto add = [&](const char* name, const char* operation) {
        QAction* a = menu.addAction(editorText(QString::fromLatin1(name)));
        // The action carries the fixed operation name, so the choice does not depend on the
        // label's wording.
        a->setData(QString::fromLatin1(operation));
    };
    add(row ? "addRowBefore" : "addColumnBefore", "addBefore");
    add(row ? "addRowAfter" : "addColumnAfter", "addAfter");
    add(row ? "duplicateRow" : "duplicateColumn", "duplicate");
    add("clearContents", "clear");
    menu.addSeparator();
    add(row ? "deleteRow" : "deleteColumn", "delete");
    QPointer<TableHandleButton> self(this);
    if (m_context.opened)
        m_context.opened();
    // Blocks until the menu closes and gives null when it is dismissed, so opened has to be called
    // before it.
    QAction* chosen = menu.exec(mapToGlobal(QPoint(width(), 0)));
    const auto closed = m_context.closed;
    if (chosen && self)
        runOperation(chosen->data().toString());
    if (closed)
        closed();
}

void TableHandleButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void TableHandleButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void TableHandleButton::paintEvent(QPaintEvent*)
{
    const EditorStyle& style = m_context.editor ? m_context.editor->editorStyle() : EditorStyle::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.colors.tableBorder, 1));
    p.setBrush(m_hovered ? style.colors.tableHandle : style.colors.background);
    // The half-pixel inset puts the 1 wide outline on whole pixels inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // Three dots along the handle: the grip.
    p.setPen(Qt::NoPen);
    p.setBrush(m_hovered ? style.colors.background : style.colors.tableHandle);
    const QPointF c = QRectF(rect()).center();
    const bool row = m_context.direction == TableDirection::row;
    // On a 14 by 22 row grip the centre is (7, 11), so the dots sit at y 6, 11 and 16; a column
    // grip spreads them along x.
    for (int k = -1; k <= 1; ++k)
        p.drawEllipse(row ? QPointF(c.x(), c.y() + 5 * k) : QPointF(c.x() + 5 * k, c.y()), 1.3, 1.3);
}

} // namespace ltt::editor

#include "moc_table_handle.cpp"
