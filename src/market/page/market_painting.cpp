/*
 * Paints a rounded panel from back to front, shadow, fill and outline, between save() and
 * restore(), so the caller's painter keeps its settings.
 */
#include "market/page/market_painting.h"

#include "kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ltt::market {

void paintMarketPanel(QPainter& painter, const QRectF& box, const MarketPanelLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Copy i lies i px lower, so the translucent copies overlap most next to the panel and thin
    // out downwards.
    for (int i = 1; i <= look.shadowSteps; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, i), look.radius, look.radius);
        painter.fillPath(shadow, withAlpha(Qt::black, look.shadowAlpha));
    }
    QPainterPath shape;
    shape.addRoundedRect(box, look.radius, look.radius);
    painter.fillPath(shape, look.fill);
    if (look.outline.alpha() > 0) {
        painter.setPen(QPen(look.outline, 1));
        painter.drawPath(shape);
    }
    painter.restore();
}

} // namespace ltt::market
