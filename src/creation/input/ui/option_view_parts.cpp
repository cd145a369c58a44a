/*
 * Paints a rounded box and forwards taps to a stored action. The look holds its colours as
 * functions that are called at each paint, so a theme change needs no more than the repaint the
 * constructor arranges.
 */
#include "creation/input/ui/option_view_parts.h"

#include "creation/topics/ui/topic_view_parts.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QLayout>
#include <QPainter>

namespace ltt::creation {

OutlinedBox::OutlinedBox(OutlinedBoxLook look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    topics::followTheme(this, [this] { update(); });
}

void OutlinedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_look.border ? QPen(m_look.border(), 1) : QPen(Qt::NoPen));
    painter.setBrush(m_look.fill ? QBrush(m_look.fill()) : QBrush(Qt::NoBrush));
    // Half a pixel inwards puts the centre of the 1-wide pen on pixel centres, so the outline
    // stays sharp and is not cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_look.pill ? box.height() / 2 : m_look.radius;
    painter.drawRoundedRect(box, radius, radius);
}

OutlinedBoxLook outlinedLook(double radius)
{
    OutlinedBoxLook look;
    look.radius = radius;
    look.border = [] { return appColors().border; };
    return look;
}

TapTile::TapTile(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
{
    setClickCursor(this);
}

void TapTile::onTap()
{
    if (m_onTap)
        m_onTap();
}

} // namespace ltt::creation
