/*
 * Fills the widget with a white rounded rectangle whose alpha, from 0 to 255, decides how much of
 * what lies beneath still shows.
 */
#include "account/qr_code_veil.h"

#include <QPainter>

namespace ltt::account {

QrCodeVeil::QrCodeVeil(int alpha, qreal radius, QWidget* parent) : QWidget(parent), m_alpha(alpha), m_radius(radius) {}

void QrCodeVeil::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, m_alpha));
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace ltt::account
