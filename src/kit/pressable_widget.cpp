/*
 * Turns pointer events into hover and held state, reporting a tap when a left press ends in a left
 * release inside the widget.
 */
#include "kit/pressable_widget.h"

#include <QMouseEvent>

#include <utility>

namespace ltt {

void PressableWidget::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    hoverChanged();
}

void PressableWidget::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    hoverChanged();
}

void PressableWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        pressChanged();
    }
    e->accept();
}

void PressableWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Cleared before the callbacks, so pressChanged() and onTap() both see isPressed() as false.
    const bool wasPressed = std::exchange(m_pressed, false);
    const bool tap = wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    e->accept();
    if (wasPressed)
        pressChanged();
    if (tap)
        onTap();
}

} // namespace ltt
