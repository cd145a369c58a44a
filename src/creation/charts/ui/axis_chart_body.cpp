/*
 * Sets up a plain QChartView and adds uniformly styled axes to it. A caller adds its series to the
 * chart first and its axes after, because addAxis attaches an axis just to the series present at
 * that moment. Each axis also goes into m_axes, the list applyTheme walks to recolour the axes
 * when the theme changes.
 */
#include "creation/charts/ui/axis_chart_body.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QAbstractSeries>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QValueAxis>

namespace ltt::creation {

AxisChartBody::AxisChartBody(QWidget* parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("axisChartBody"));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(40, 40);
    QChart* plot = chart();
    plot->legend()->hide();
    plot->setBackgroundRoundness(0);
    plot->setMargins(QMargins(0, 4, 4, 0));
    plot->layout()->setContentsMargins(0, 0, 0, 0);
    plot->setAnimationOptions(QChart::SeriesAnimations);
    plot->setAnimationDuration(kAnimationMs);
    plot->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

QValueAxis* AxisChartBody::addValueAxis(Qt::Alignment side, const NiceAxisScale& scale, double interval,
                                        const QString& format, double fontSize)
{
    auto* axis = new QValueAxis;
    axis->setRange(scale.niceMin, scale.niceMax);
    axis->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks are counted from the anchor: with niceMin 5 and interval 10 they fall on 5, 15
    // and 25, while an anchor of 0 would put them on 10 and 20.
    axis->setTickAnchor(scale.niceMin);
    axis->setTickInterval(interval);
    axis->setLabelFormat(format);
    addAxis(axis, side, fontSize);
    return axis;
}

void AxisChartBody::addAxis(QAbstractAxis* axis, Qt::Alignment side, double fontSize)
{
    axis->setLabelsFont(uiFont(fontSize));
    axis->setMinorGridLineVisible(false);
    axis->setTruncateLabels(false);
    axis->setTitleVisible(false);
    // The chart takes ownership of the axis here, and this must come before attachAxis: a series
    // can attach only to an axis its chart already holds.
    chart()->addAxis(axis, side);
    for (QAbstractSeries* series : chart()->series())
        series->attachAxis(axis);
    m_axes.push_back(axis);
    // Gives the new axis its colours now, since the constructor's call ran while m_axes was still
    // empty.
    applyTheme();
}

QStringList AxisChartBody::distinctAxisLabels(const QStringList& labels)
{
    QStringList distinct;
    for (QString label : labels) {
        // Adds zero-width spaces until the text is unique: of three labels "a", the second gets
        // one and the third two.
        while (distinct.contains(label))
            label += QChar(0x200B);
        distinct.push_back(label);
    }
    return distinct;
}

void AxisChartBody::applyTheme()
{
    const ApplicationTheme& theme = applicationTheme();
    const QColor surface = theme.colorScheme.surface;
    setBackgroundBrush(surface);
    chart()->setBackgroundBrush(surface);
    chart()->setBackgroundPen(Qt::NoPen);
    chart()->setPlotAreaBackgroundVisible(false);
    for (QAbstractAxis* axis : m_axes) {
        axis->setLabelsColor(theme.colorScheme.onSurface);
        axis->setLinePen(QPen(theme.hintColor, 1));
        axis->setGridLinePen(QPen(theme.dividerColor, 1));
    }
}

} // namespace ltt::creation

#include "moc_axis_chart_body.cpp"
