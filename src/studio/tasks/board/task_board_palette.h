#pragma once

// What the task views share: the studio colours (kept in the kit, for every studio view), the
// easing curves they name and the retiring of a widget of an earlier state.

#include "kit/layout_items.h"
#include "kit/studio_palette.h"

#include <QColor>
#include <QEasingCurve>

#include <functional>

class QWidget;

namespace ltt::studio::tasks {

using ltt::darkStudioPalette;
using ltt::lightStudioPalette;
using ltt::onStudioPaletteChanged;
using ltt::StudioPalette;
using ltt::studioPalette;

// An opaque 0xRRGGBB of the task records' tables.
inline QColor rgbColour(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// A cubic Bézier easing curve through (x1, y1) and (x2, y2), as the views' animations name them.
QEasingCurve cubicBezier(double x1, double y1, double x2, double y2);

} // namespace ltt::studio::tasks
