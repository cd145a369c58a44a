#pragma once

// The measures of the planned-creation calendar that the product fixes: where a month's days sit
// in the six-week grid, the shape of a cell, how many status dots fit, when the hover hint shows,
// and where the day tasks popup and the anchored task panel go beside what was tapped.

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

namespace ltt::tasks::planned {

struct CalendarMetrics {
    static constexpr int kCells = 42;
    static constexpr int kColumns = 7;
    static constexpr int kCellSpacing = 4;
    static constexpr int kGridInset = 16;
    static constexpr int kCellRadius = 8;
    static constexpr int kCompactCellWidth = 150; // below it cells are 0.7 as wide as high
    static constexpr int kWindowChrome = 32 + 24;
    static constexpr int kHintIconWidth = 80;
    static constexpr int kHintLabelWidth = 100;
    static constexpr int kMonthTransitionMs = 300;
    static constexpr int kHintMs = 150;
    static constexpr int kPopupMaxWidth = 280;
    static constexpr int kPanelWidth = 380;
    static constexpr int kPanelHeight = 400;
    static constexpr int kEdgeGap = 8;
    static constexpr int kLongPressMs = 500;
};

// Sunday 0 … Saturday 6: the cell of the month's first day.
int monthGridOffset(const QDate& anyDayOfMonth);
// The day shown in cell 0..41, none for a placeholder.
std::optional<QDate> dayForCell(const QDate& anyDayOfMonth, int cell);
// Width over height of a day cell for the window's width.
double cellAspectRatio(int windowWidth);
// The first day of the month before / after.
QDate previousMonthStart(const QDate& day);
QDate nextMonthStart(const QDate& day);

// max(1, floor((w - 4) / 8)).
int markerMaxDots(double contentWidth);
enum class HoverHint { none, icon, iconAndLabel };
HoverHint hoverHintFor(double contentWidth);

// The day tasks popup for `taskCount` tasks in a window of `window`, beside `anchor`.
QRectF dayTasksPopupGeometry(QSizeF window, int taskCount, const QRectF& anchor);
// The anchored task panel's top-left corner on a screen of `screen`.
QPointF taskPanelPosition(QSizeF screen, const QRectF& anchor);

} // namespace ltt::tasks::planned
