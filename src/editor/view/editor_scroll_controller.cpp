/*
 * Sends the scrolling of one editor either to the editor's own bar or to the bar of a host area
 * around it. EditorWidget::setScrollController calls attach and detach, so widget and controller
 * point at each other, and dispose undoes both sides. Scrolling of a host area comes back through
 * its bar's valueChanged, where the editor first handles the new position and scrolled goes out
 * after that.
 */
#include "editor/view/editor_scroll_controller.h"

#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ltt::editor {

EditorScrollController::EditorScrollController(EditorState& state, QAbstractScrollArea* scrollArea, QObject* parent)
    : QObject(parent), m_state(state), m_scrollArea(scrollArea)
{
}

EditorScrollController::~EditorScrollController()
{
    dispose();
}

void EditorScrollController::attach(EditorWidget* editor)
{
    m_editor = editor;
    QObject::disconnect(m_scrollConnection);
    if (m_scrollArea && m_scrollArea != editor) {
        // The connection can outlive the editor, so the lambda holds a guarded pointer and tests
        // it on each call.
        QPointer<EditorWidget> target(editor);
        m_scrollConnection = connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, target] {
            if (target)
                target->handleExternalScroll();
            Q_EMIT scrolled();
        });
    }
}

void EditorScrollController::detach(EditorWidget* editor)
{
    // A call from an editor that is no longer the current one must not cut the connection of its
    // successor.
    if (m_editor != editor)
        return;
    QObject::disconnect(m_scrollConnection);
    m_editor = nullptr;
}

void EditorScrollController::dispose()
{
    if (m_disposed)
        return;
    // Set before the calls below, because setScrollController(nullptr) comes back into detach on
    // this object.
    m_disposed = true;
    QObject::disconnect(m_scrollConnection);
    if (m_editor && m_editor->scrollController() == this)
        m_editor->setScrollController(nullptr);
    m_editor = nullptr;
}

static bool usesOuterArea(const QPointer<QAbstractScrollArea>& area, const QPointer<EditorWidget>& editor)
{
    return area && editor && area != editor;
}

void EditorScrollController::jumpToBlock(int index)
{
    if (!m_editor)
        return;
    if (!usesOuterArea(m_scrollArea, m_editor)) {
        m_editor->scrollToBlock(index);
        return;
    }
    DocumentLayout& layout = m_editor->documentLayout();
    if (index < 0 || index >= layout.blockCount())
        return;
    layout.topView(index);
    // Mapping gives the block's y relative to the top of the host's view, negative when it lies
    // above. With the bar at 300 and the block at y 120, the bar goes to 420. mapTo needs the
    // editor to be a descendant of the area's viewport.
    const QPoint top = m_editor->viewport()->mapTo(m_scrollArea->viewport(), QPoint(0, int(layout.blockTop(index))));
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() + top.y());
}

void EditorScrollController::ensureVisible(const QRectF& rect, qreal margin)
{
    if (!m_editor)
        return;
    if (!usesOuterArea(m_scrollArea, m_editor)) {
        m_editor->ensureDocumentRectVisible(rect, margin);
        return;
    }
    const QPoint top = m_editor->viewport()->mapTo(m_scrollArea->viewport(), rect.topLeft().toPoint());
    const int height = m_scrollArea->viewport()->height();
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // The top edge is tested first and wins when both edges stick out. In a view 600 high, a
    // rectangle at y 590, 20 high with margin 24, moves the bar by 590 + 20 + 24 - 600 = 34.
    if (top.y() - margin < 0)
        bar->setValue(bar->value() + int(top.y() - margin));
    else if (top.y() + rect.height() + margin > height)
        bar->setValue(bar->value() + int(top.y() + rect.height() + margin - height));
}

qreal EditorScrollController::offset() const
{
    if (usesOuterArea(m_scrollArea, m_editor))
        return m_scrollArea->verticalScrollBar()->value();
    return m_editor ? m_editor->scrollOffset() : 0;
}

void EditorScrollController::setOffset(qreal offset)
{
    if (usesOuterArea(m_scrollArea, m_editor))
        m_scrollArea->verticalScrollBar()->setValue(qRound(offset));
    else if (m_editor)
        m_editor->setScrollOffset(offset);
}

QRectF EditorScrollController::visibleRect() const
{
    return m_editor ? m_editor->visibleDocumentRect() : QRectF();
}

} // namespace ltt::editor

#include "moc_editor_scroll_controller.cpp"
