/*
 * Paints a pill-shaped progress bar and builds a centred column, with spacing from RunViewMetrics
 * and the track colour from the theme at each paint.
 */
#include "tasks/ui/run_view_style.h"

#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace ltt::tasks {

// Opens its own painter on `bar`, so call it from that widget's paintEvent while no other painter
// is active on it.
void paintRunBar(QWidget* bar, double filledWidth, const QColor& fill)
{
    QPainter painter(bar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double r = bar->height() / 2.0;
    painter.setBrush(withAlpha(appColors().hint, 0.25));
    painter.drawRoundedRect(QRectF(bar->rect()), r, r);
    if (filledWidth > 0) {
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(0, 0, filledWidth, bar->height()), r, r);
    }
}

QVBoxLayout* centredColumn(QWidget* parent)
{
    auto* column = new QVBoxLayout(parent);
    const int p = RunViewMetrics::kPadding;
    column->setContentsMargins(p, p, p, p);
    column->setSpacing(RunViewMetrics::kGap);
    column->setAlignment(Qt::AlignCenter);
    return column;
}

} // namespace ltt::tasks
