/*
 * Shows a scatter chart: the stored spec becomes a ScatterPlot, its points go into a single
 * series, and two value axes take their range and tick spacing from the plot's scales.
 */
#include "creation/charts/ui/scatter_chart_view.h"

#include "creation/charts/chart_plots.h"
#include "creation/charts/ui/axis_chart_body.h"

#include <QChart>
#include <QScatterSeries>

namespace ltt::creation {

namespace {
constexpr double kScatterLabelFontSize = 12;
}

ScatterChartView::ScatterChartView(ScatterChartSpec chartSpec, ChartStyle style, QWidget* parent)
    : ChartFrame(std::move(style), parent), m_spec(std::move(chartSpec))
{
    setObjectName(QStringLiteral("scatterChartView"));
    // Runs after m_spec is set, since buildBody reads it.
    rebuildBody();
}

QWidget* ScatterChartView::buildBody()
{
    const ScatterPlot plot = buildScatterPlot(m_spec);
    auto* body = new AxisChartBody;
    auto* dots = new QScatterSeries;
    for (const QPointF& point : plot.points)
        dots->append(point);
    // The chart takes ownership of the series here.
    body->chart()->addSeries(dots);
    body->addValueAxis(Qt::AlignBottom, plot.xScale, plot.xScale.tickSpacing, QStringLiteral("%.1f"), kScatterLabelFontSize);
    body->addValueAxis(Qt::AlignLeft, plot.yScale, plot.yScale.tickSpacing, QStringLiteral("%.1f"), kScatterLabelFontSize);
    return body;
}

} // namespace ltt::creation

#include "moc_scatter_chart_view.cpp"
