/*
 * Works out dates and sizes for the month grid and places its popup and panel. The functions keep
 * no state and touch no widgets, so a result depends only on the arguments and the constants in
 * CalendarMetrics. Anchors must use the same coordinates as the window or screen size, with the
 * origin at the top left.
 */
#include "tasks/planned/calendar_layout.h"

#include <algorithm>
#include <cmath>

namespace ltt::tasks::planned {

using M = CalendarMetrics;

int monthGridOffset(const QDate& anyDayOfMonth)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder puts Sunday in column 0; a month
    // that starts on a Wednesday has 3 empty cells before it.
    return QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1).dayOfWeek() % 7;
}

std::optional<QDate> dayForCell(const QDate& anyDayOfMonth, int cell)
{
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    // With an offset of 3, cell 2 gives day 0 and is empty, and cell 3 is the 1st.
    const int day = cell - monthGridOffset(first) + 1;
    if (day < 1 || day > first.daysInMonth())
        return std::nullopt;
    return QDate(first.year(), first.month(), day);
}

double cellAspectRatio(int windowWidth)
{
    return double(windowWidth - M::kWindowChrome) / M::kColumns < M::kCompactCellWidth ? 0.7 : 1.0;
}

QDate previousMonthStart(const QDate& day)
{
    return QDate(day.year(), day.month(), 1).addMonths(-1);
}

QDate nextMonthStart(const QDate& day)
{
    return QDate(day.year(), day.month(), 1).addMonths(1);
}

int markerMaxDots(double contentWidth)
{
    // A dot takes 6 and a gap 2, and the 4 is the marker row's inset on both sides: a width of 108
    // gives 13 dots.
    return std::max(1, int(std::floor((contentWidth - 4) / 8)));
}

HoverHint hoverHintFor(double contentWidth)
{
    if (contentWidth < M::kHintIconWidth)
        return HoverHint::none;
    return contentWidth < M::kHintLabelWidth ? HoverHint::icon : HoverHint::iconAndLabel;
}

QRectF dayTasksPopupGeometry(QSizeF window, int taskCount, const QRectF& anchor)
{
    const double W = window.width();
    const double H = window.height();
    const double gap = M::kEdgeGap;
    const double w = std::min(0.8 * W, double(M::kPopupMaxWidth));
    // One task gives 120, five give 280. The 70 % limit is applied last, so in a very low window
    // it wins over the minimum of 120.
    const double h = std::min(0.7 * H, std::max(taskCount * 40.0 + 80, 120.0));
    double x;
    // Tries the right side of the anchor, then the left, and centres the popup in the window when
    // neither has room.
    if (W - anchor.right() >= w + gap)
        x = anchor.right() + gap;
    else if (anchor.left() >= w + gap)
        x = anchor.left() - w - gap;
    else
        x = std::max(gap, std::min((W - w) / 2, W - w - gap));
    double y = anchor.center().y() - h / 2;
    if (y < gap)
        y = gap;
    else if (y + h > H - gap)
        y = H - h - gap;
    return {x, y, w, h};
}

QPointF taskPanelPosition(QSizeF screen, const QRectF& anchor)
{
    const double W = screen.width();
    const double H = screen.height();
    const double w = M::kPanelWidth;
    const double h = M::kPanelHeight;
    const double gap = M::kEdgeGap;
    double left;
    // Prefers the right side too, then the left, and centres the panel when the left would start
    // off the screen.
    if (anchor.right() + w + gap > W) {
        left = anchor.left() - w - gap;
        if (left < 0)
            left = (W - w) / 2;
    } else {
        left = anchor.right() + gap;
    }
    double top = anchor.center().y() - h / 2;
    if (top < gap)
        top = gap;
    else if (top + h > H - gap)
        top = H - h - gap;
    return {left, top};
}

} // namespace ltt::tasks::planned
