/*
 * Draws the shared pieces of the run views: a box that paints its own rounded background behind a
 * column layout, a pill-shaped bar and a padded, centred column. Theme colours are looked up while
 * painting, not stored. A theme change therefore needs only a repaint.
 */
#include "tasks/ui/run_view_parts.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::tasks {

TintedBox::TintedBox(std::optional<QColor> fill, bool outline, QWidget* parent)
    : QWidget(parent), m_fill(std::move(fill)), m_outline(outline), m_column(new QVBoxLayout(this))
{
    const int p = RunViewMetrics::kBoxPadding;
    m_column->setContentsMargins(p, p, p, p);
    m_column->setSpacing(8);
    onThemeChanged(this, [this] { update(); });
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen straddles its path, so the half-pixel inset keeps the border inside the widget: a
    // box 100 px wide is drawn from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_outline) {
        painter.setPen(QPen(m_fill.value_or(appColors().border), 1));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill.value_or(appColors().hover));
    }
    painter.drawRoundedRect(box, RunViewMetrics::kRadius, RunViewMetrics::kRadius);
}

void paintRunBar(QWidget* bar, double filledWidth, const QColor& fill)
{
    QPainter painter(bar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as radius turns the ends into half circles: a bar 8 px high gets a radius of
    // 4.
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

#include "moc_run_view_parts.cpp"
