/*
 * Paints a rounded, bordered box whose look is fetched anew at each paint.
 */
#include "kit/rounded_panel.h"

#include <QPainter>

namespace ltt {

RoundedPanel::RoundedPanel(std::function<RoundedLook()> look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    const RoundedLook look = m_look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look.border, look.borderWidth));
    p.setBrush(look.fill);
    // The pen straddles its path: a 1 px border needs the rectangle 0.5 px in to stay whole.
    const double inset = look.borderWidth / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), look.radius, look.radius);
}

} // namespace ltt
