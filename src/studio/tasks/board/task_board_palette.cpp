/*
 * Builds the easing curves for the task views.
 */
#include "studio/tasks/board/task_board_palette.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QLayout>
#include <QPointF>
#include <QWidget>

namespace ltt::studio::tasks {

QEasingCurve cubicBezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0); ending at (1, 1) makes it finish at full progress.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

} // namespace ltt::studio::tasks
