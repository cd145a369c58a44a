#pragma once

// The rounded panels of the market screens: a fill, an optional outline and a soft shadow made
// of a few offset copies below the panel.

#include <QColor>
#include <QRectF>

class QPainter;

namespace ltt::market {

struct MarketPanelLook {
    double radius = 12;
    QColor fill;
    QColor outline = Qt::transparent;
    int shadowSteps = 0;
    double shadowAlpha = 0; // of each step
};

void paintMarketPanel(QPainter& painter, const QRectF& box, const MarketPanelLook& look);

} // namespace ltt::market
