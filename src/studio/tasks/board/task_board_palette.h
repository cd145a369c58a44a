#pragma once

// The fixed light and dark colours of the studio and task views. They keep their own values
// rather than the application's roles: the task views were drawn against these exact tones, and
// pick the set by the theme's brightness alone.

#include <QColor>
#include <QEasingCurve>

#include <functional>

class QWidget;

namespace ltt::studio::tasks {

struct StudioPalette {
    bool dark = false;
    QColor accentBlue;    // selection, the credit strip, the working indicator, "加载更多"
    QColor cardFill;      // a task card at rest
    QColor cardHoverFill; // a task card under the pointer
    QColor outlineGrey;   // card borders, drawn at 10 % or 30 %
    QColor text;          // titles and values
    QColor secondaryText; // descriptions, captions, relative times
    QColor panelFill;     // the preview panel behind its sections
    QColor sectionFill;   // the boxes of the preview panel's sections
    QColor mutedFill;     // grey notice boxes ("任务尚未分配到工作室", "暂无任务产出")
    QColor divider;       // hairlines under the header and between history entries
    QColor shadow;        // soft shadows of hovered and selected cards
};

const StudioPalette& lightStudioPalette();
const StudioPalette& darkStudioPalette();
// The set of the application theme's brightness now.
const StudioPalette& studioPalette();

// An opaque 0xRRGGBB of the task records' tables.
inline QColor rgbColour(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// A cubic Bézier easing curve through (x1, y1) and (x2, y2), as the views' animations name them.
QEasingCurve cubicBezier(double x1, double y1, double x2, double y2);

// Runs `react` in `widget`'s context when the theme's brightness flips (once per change, not at
// every frame of the transition): the studio colours are picked by brightness alone.
void onStudioPaletteChanged(QWidget* widget, std::function<void()> react);

// Takes a widget of an earlier state out of the view tree at once and deletes it later: a tap
// inside it may be what asked for the new state.
void retireWidget(QWidget* widget);

} // namespace ltt::studio::tasks
