#pragma once

// Painting helpers shared by the kit's surfaces: rounded boxes with a soft shadow, the rotating
// gradient border of the studio and market cards, and the sweeping sheen of loading
// placeholders.

#include <QColor>
#include <QRectF>

#include <functional>

class QBrush;
class QImage;
class QPainter;
class QSize;
class QWidget;

namespace ltt {

struct BoxDecoration {
    QColor fill;
    double radius = 6;
    QColor shadow;     // no shadow when invalid or transparent
    double blur = 20;  // blur radius of the shadow
    QColor borderColor;
    double borderWidth = 0;
};

// Filled with `fill`, corners 6, one shadow of `shadow` with offset 0 and blur 20.
BoxDecoration shadowBoxDecoration(QColor fill, QColor shadow);

// The room a decoration's shadow needs around the box.
int shadowMargin(const BoxDecoration& decoration);

// Paints shadow, fill and border of `box` (the shadow spills outside it).
void paintBoxDecoration(QPainter& painter, const QRectF& box, const BoxDecoration& decoration);

// The shadow paintBoxDecoration draws for a box of `size`, `radius` and `blur` in `color`: the
// box's shape blurred, with room of the blur's extent around it. Blurred at its full size...
QImage blurredBoxShadow(QSize size, double radius, double blur, QColor color);
// ... or, the same image, put together from the blur of a box just large enough for its
// corners: along its straight edges a box's shadow does not change.
QImage boxShadow(QSize size, double radius, double blur, QColor color);

// Draws what `paint` draws into `rect`, for a box whose look changes only within `cornerExtent` of
// its corners (rounded rectangles, filled and bordered, drawn within `spill` of `rect`): a large box is put
// together from a drawing of a box just large enough for its corners, kept under `key` (which names
// everything `paint` depends on besides the rect), with its middle row and column repeated. An
// antialiased rounded border costs its whole bounding box to rasterise however thin it is; this
// costs about what filling the rectangle does. Drawn directly when putting it together would not
// look the same: a painter that scales, rotates or fades, a rect of fractional size, a box too
// small to gain.
void paintCornerBox(QPainter& painter, const QRectF& rect, double cornerExtent, double spill, const QString& key,
                    const std::function<void(QPainter&, const QRectF&)>& paint);

// A rounded rectangle as drawRoundedRect draws it with `painter`'s render hints, filled with `fill`
// and stroked on `rect`'s edge with a solid pen of `border` and `borderWidth` (no pen when either
// is empty).
void drawRoundedBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                    const QColor& border = QColor(), double borderWidth = 0);

// The rotating gradient border: a rounded rectangle (radius 12, stroke 1.2) stroked with a
// sweep gradient around its centre turned by value x 360 degrees. `inset` moves the stroke
// inwards (+1.5 for the studio cards) or outwards (-1.5 for the market cards).
class RotatingGradientPainter {
public:
    static constexpr double kRadius = 12;
    static constexpr double kStrokeWidth = 1.2;

    static void paint(QPainter& painter, const QRectF& rect, double value, bool dark, double inset);
};

// The sheen of loading placeholders: a band of `sheen` sweeping left to right over `base` once
// every 1,500 ms. `phase` is the position in the sweep, 0 to 1.
struct SheenColors {
    QColor base;
    QColor sheen;
};
inline constexpr int kSheenPeriodMs = 1500;
QBrush sheenBrush(const QRectF& area, const SheenColors& colors, double phase);

} // namespace ltt
