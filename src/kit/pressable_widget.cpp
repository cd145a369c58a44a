#include "kit/pressable_widget.h"

#include <QMouseEvent>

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
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    e->accept();
}

void PressableWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    e->accept();
    if (tap)
        onTap();
}

} // namespace ltt
