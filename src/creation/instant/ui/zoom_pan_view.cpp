/*
 * Zooms and pans one child widget by changing its geometry: the scale sets its size, the offset
 * its top left corner. Wheel and drag input changes these two values, clampOffset brings the
 * offset back into range, and place applies both to the child. The event filter sends the child's
 * mouse and wheel events down the same path, so input works alike on the view and on its content.
 */
#include "creation/instant/ui/zoom_pan_view.h"

#include "kit/kit_widget.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ltt::creation {

ZoomPanView::ZoomPanView(QWidget* parent) : QWidget(parent)
{
    setClickCursor(this);
}

void ZoomPanView::setContent(QWidget* content)
{
    if (m_content) {
        m_content->removeEventFilter(this);
        delete m_content;
    }
    m_content = content;
    m_scale = 1.0;
    m_offset = {};
    if (m_content) {
        // The view becomes the owner here. Reparenting also hides a widget, hence the show()
        // below.
        m_content->setParent(this);
        // Presses on the content (a chart, a player's picture) are the view's, to tap and drag.
        m_content->installEventFilter(this);
        m_content->show();
    }
    place();
}

void ZoomPanView::zoomAt(double factor, QPointF at)
{
    const double next = std::clamp(m_scale * factor, ZoomPanMetrics::kMinScale, ZoomPanMetrics::kMaxScale);
    if (next == m_scale)
        return;
    // The content point under `at` stays under it.
    const QPointF contentPoint = (at - m_offset) / m_scale;
    m_scale = next;
    // Zooming from 1x at offset 0 by a factor of 2 at (100, 50) gives the offset (-100, -50), and
    // content point 100 is drawn at 2 * 100 - 100 = 100 again.
    m_offset = at - contentPoint * m_scale;
    clampOffset();
    place();
}

// Keeps the content covering the whole view. A view 400 px wide at 2x allows x from -400 to 0; at
// 1x both bounds are 0, so a drag moves nothing. The scale must not fall below 1, or the lower
// bound would pass the upper one, which std::clamp forbids.
void ZoomPanView::clampOffset()
{
    const double maxX = 0;
    const double minX = width() - width() * m_scale;
    const double minY = height() - height() * m_scale;
    m_offset.setX(std::clamp(m_offset.x(), minX, maxX));
    m_offset.setY(std::clamp(m_offset.y(), minY, 0.0));
}

void ZoomPanView::place()
{
    if (!m_content)
        return;
    m_content->setGeometry(QRectF(m_offset, QSizeF(size()) * m_scale).toRect());
}

void ZoomPanView::resizeEvent(QResizeEvent*)
{
    clampOffset();
    place();
}

void ZoomPanView::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        zoomAt(std::pow(ZoomPanMetrics::kWheelStep, notches), event->position());
    event->accept();
}

void ZoomPanView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragged = false;
    m_pressAt = event->position();
    m_pressOffset = m_offset;
    event->accept();
}

void ZoomPanView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF moved = event->position() - m_pressAt;
    // A move of (2, 1) still counts as a tap, (2, 2) reaches the threshold of 4. Once dragging,
    // coming back to the start does not make it a tap again.
    if (!m_dragged && moved.manhattanLength() < ZoomPanMetrics::kDragThreshold)
        return;
    m_dragged = true;
    m_offset = m_pressOffset + moved;
    clampOffset();
    place();
}

void ZoomPanView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    event->accept();
    // The callback runs last, with the press already ended, so it may replace the content or start
    // anew.
    if (!m_dragged && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

bool ZoomPanView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_content)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The handlers compare positions in view coordinates. Content coordinates would shift with
        // the content while it is being dragged.
        QMouseEvent mapped(mouse->type(), m_content->mapToParent(mouse->position()), mouse->globalPosition(), mouse->button(),
                           mouse->buttons(), mouse->modifiers());
        if (mouse->type() == QEvent::MouseButtonPress)
            mousePressEvent(&mapped);
        else if (mouse->type() == QEvent::MouseMove)
            mouseMoveEvent(&mapped);
        else
            mouseReleaseEvent(&mapped);
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0)
            zoomAt(std::pow(ZoomPanMetrics::kWheelStep, notches), m_content->mapToParent(wheel->position()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace ltt::creation

#include "moc_zoom_pan_view.cpp"
