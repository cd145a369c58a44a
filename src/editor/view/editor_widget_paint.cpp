#include "editor/view/editor_widget.h"

#include "editor/core/document.h"
#include "editor/view/document_layout.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

#include <cstring>
#include <vector>

namespace ltt::editor {

namespace {

// Past this many rectangles a paint's region is painted as its bounding rectangle.
constexpr int kPaintedAreasApart = 4;

} // namespace

void EditorWidget::paintEvent(QPaintEvent* event)
{
    if (!m_layout) {
        QPainter p(viewport());
        p.fillRect(event->rect(), m_style.colors.background);
        return;
    }
    layoutVisible();
    QPainter painter(viewport());
    // A split moves the blocks below it on screen and leaves two strips to paint, the changed
    // block and the bottom edge: painted as their bounding rectangle, every block between them
    // would be drawn again under the clip.
    const QRegion& region = event->region();
    std::vector<QRect> areas;
    if (region.rectCount() > 1 && region.rectCount() <= kPaintedAreasApart)
        areas.assign(region.begin(), region.end());
    else
        areas.push_back(event->rect());
    const qreal offset = scrollOffset();
    PaintContext context;
    if (state().selection())
        context.selection = state().selection()->normalized();
    context.selectionType = state().selectionType();
    context.focused = isEditorFocused();
    context.hoveredNode = m_hoveredNode;
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Glyphs blended straight onto the opaque page take the raster engine's gamma-corrected path,
    // a table look-up per pixel, which cost more than the rest of an Enter and its Backspace
    // together. On a transparent layer they take the plain blend, and the layer goes onto the
    // page as one image.
    const qreal ratio = viewport()->devicePixelRatioF();
    for (const QRect& exposed : areas) {
        if (areas.size() > 1)
            painter.setClipRect(exposed);
        painter.fillRect(exposed, m_style.colors.background);
        const QSize layerSize = exposed.size() * ratio;
        if (m_blockLayer.width() < layerSize.width() || m_blockLayer.height() < layerSize.height())
            m_blockLayer = QImage(layerSize.expandedTo(m_blockLayer.size()), QImage::Format_ARGB32_Premultiplied);
        m_blockLayer.setDevicePixelRatio(ratio);
        // Only the corner this area uses: a strip of a few rows must not clear a whole page.
        for (int y = 0; y < layerSize.height(); ++y)
            std::memset(m_blockLayer.scanLine(y), 0, size_t(layerSize.width()) * sizeof(quint32));
        {
            QPainter blocks(&m_blockLayer);
            blocks.setRenderHint(QPainter::TextAntialiasing);
            blocks.translate(-exposed.topLeft());
            blocks.setClipRect(exposed);
            blocks.translate(0, -offset);
            const QRectF documentRect = QRectF(exposed).translated(0, offset);
            context.clip = documentRect;
            m_layout->paint(blocks, documentRect, context);
        }
        painter.drawImage(exposed.topLeft(), m_blockLayer, QRect(QPoint(0, 0), layerSize));
    }
    if (areas.size() > 1)
        painter.setClipping(false);
    painter.translate(0, -offset);

    if (context.focused && m_caretOn && context.selection && context.selection->isCollapsed()
        && state().isEditable()) {
        const Position& at = context.selection->end;
        if (const Node* node = state().document().nodeAtPath(at.path)) {
            BlockView* view = m_layout->viewFor(*node);
            if (view && (view->isTextBlock() || (view->isSelectable() && !view->node().hasText()))
                && view->configuration().selection.caret) {
                if (const auto rect = view->caretRect(at.offset)) {
                    const QRectF r = view->localToEditor(*rect);
                    const qreal w = m_style.cursorWidth;
                    const QColor c = view->configuration().selection.cursorColor.isValid()
                                         ? view->configuration().selection.cursorColor
                                         : m_style.cursorColor;
                    // A box block answers its whole box: the bar stands at the edge the offset names.
                    const bool rtl = view->textDirection() == Qt::RightToLeft;
                    const qreal x = !view->isTextBlock() && ((at.offset > 0) != rtl) ? r.right() : r.left();
                    painter.fillRect(QRectF(x - w / 2, r.top(), w, r.height()), c);
                }
            }
        }
    }
    painter.end();
    if (state().selection())
        m_paintedSelection = state().selection();
    else
        m_paintedSelection.reset();
    Q_EMIT framePainted();
    if (!m_frameCallbacks.empty()) {
        auto callbacks = std::move(m_frameCallbacks);
        m_frameCallbacks.clear();
        QTimer::singleShot(0, this, [callbacks = std::move(callbacks)] {
            for (const auto& c : callbacks)
                c();
        });
    }
}

void EditorWidget::afterNextFrame(std::function<void()> callback)
{
    if (!isVisible()) {
        QTimer::singleShot(0, this, std::move(callback));
        return;
    }
    m_frameCallbacks.push_back(std::move(callback));
    viewport()->update(0, 0, 1, 1);
}

QRectF EditorWidget::selectionArea(const std::optional<Selection>& selection) const
{
    if (!selection || !m_layout)
        return {};
    const Selection n = selection->normalized();
    const Document& doc = state().document();
    const Node* startNode = doc.nodeAtPath(n.start.path);
    const Node* endNode = doc.nodeAtPath(n.end.path);
    if (!startNode || !endNode)
        return {};
    BlockView* startView = m_layout->viewFor(*startNode);
    BlockView* endView = m_layout->viewFor(*endNode);
    if (!startView || !endView)
        return {};
    const QRectF a = startView->localToEditor(startView->contentRect());
    const QRectF b = endView->localToEditor(endView->contentRect());
    if (n.isCollapsed() && startView->isTextBlock()) {
        if (const auto caret = startView->caretRect(n.start.offset)) {
            const QRectF r = startView->localToEditor(*caret);
            return r.adjusted(-m_style.cursorWidth - 2, -1, m_style.cursorWidth + 2, 1);
        }
    }
    return QRectF(0, std::min(a.top(), b.top()) - 3, viewport()->width(),
                  std::max(a.bottom(), b.bottom()) - std::min(a.top(), b.top()) + 6);
}

void EditorWidget::updateSelectionArea(const std::optional<Selection>& selection)
{
    const QRectF area = selectionArea(selection);
    if (!area.isEmpty())
        viewport()->update(documentToViewport(area).toAlignedRect());
}

void EditorWidget::updateCaret()
{
    if (m_layout && m_layout->isApplyingEvent()) {
        // A block moved the focus while it took in its change: the layout answers geometry
        // again once the transaction is in.
        QTimer::singleShot(0, this, [this] { updateCaret(); });
        return;
    }
    updateSelectionArea(m_paintedSelection);
    if (m_state)
        updateSelectionArea(state().selection());
}

void EditorWidget::restartCaretBlink()
{
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (isEditorFocused() && flash > 0)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

} // namespace ltt::editor
