/*
 * Turns the bar plot computed from the spec into a Qt bar series with a category axis below and a
 * value axis on the left. The constructor triggers the build through rebuildBody, and a resize of
 * the plot area later refits the bar width, so bars keep their pixel size while the category width
 * allows it.
 */
#include "creation/charts/ui/bar_chart_view.h"

#include "creation/charts/chart_plots.h"
#include "creation/charts/ui/axis_chart_body.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>

namespace ltt::creation {

BarChartView::BarChartView(BarChartSpec chartSpec, ChartStyle style, QWidget* parent)
    : ChartFrame(std::move(style), parent), m_spec(std::move(chartSpec))
{
    setObjectName(QStringLiteral("barChartView"));
    rebuildBody();
}

QWidget* BarChartView::buildBody()
{
    const BarPlot plot = buildBarPlot(m_spec, style());
    auto* body = new AxisChartBody;
    auto* series = new QBarSeries;
    // Qt wants the data by set, the plot holds it by group: set d collects value d of each group,
    // so every group needs a value for each colour.
    for (std::size_t d = 0; d < plot.colors.size(); ++d) {
        auto* bars = new QBarSet(QString());
        for (const BarGroup& group : plot.groups)
            bars->append(group.values[d]);
        bars->setColor(QColor::fromRgba(plot.colors[d]));
        bars->setPen(Qt::NoPen);
        series->append(bars);
    }
    body->chart()->addSeries(series);
    QStringList labels;
    for (const BarGroup& group : plot.groups)
        labels.push_back(group.label);
    auto* categories = new QBarCategoryAxis;
    categories->append(AxisChartBody::distinctAxisLabels(labels));
    body->addAxis(categories, Qt::AlignBottom, style().axisLabelFontSize);
    body->addValueAxis(Qt::AlignLeft, plot.yScale, plot.yScale.tickSpacing, QStringLiteral("%.0f"), BarPlot::kValueLabelFontSize);

    // Qt sizes bars as a share of a category's width: the share that gives each bar its pixels.
    const double groupWidth = double(plot.colors.size()) * plot.barWidth + double(plot.colors.size() - 1) * plot.barsSpace;
    const std::size_t groups = plot.groups.size();
    const auto fitBars = [series, groupWidth, groups](const QRectF& area) {
        const double categoryWidth = area.width() / double(qMax<std::size_t>(1, groups));
        // With two bars of 8 and a gap of 4 the group is 20 wide; in a category of 100 the share
        // is 0.2. A plot area without width gets 0.5 for the time being.
        series->setBarWidth(categoryWidth > 0 ? qBound(0.01, groupWidth / categoryWidth, 1.0) : 0.5);
    };
    connect(body->chart(), &QChart::plotAreaChanged, series, fitBars);
    // The signal reports later changes, so the first fit is made by hand.
    fitBars(body->chart()->plotArea());
    return body;
}

} // namespace ltt::creation

#include "moc_bar_chart_view.cpp"
