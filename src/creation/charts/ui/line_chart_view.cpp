/*
 * Draws each line of the computed plot as a spline series and then adds the axes below and at the
 * left. The x axis comes in two forms: a value axis for numeric x values, or a category axis that
 * puts texts at the positions 0, 1, 2 and so on. The series are added before the axes because the
 * chart body attaches an axis to the series already there.
 */
#include "creation/charts/ui/line_chart_view.h"

#include "creation/charts/chart_plots.h"
#include "creation/charts/ui/axis_chart_body.h"

#include <QCategoryAxis>
#include <QChart>
#include <QSplineSeries>
#include <QValueAxis>

namespace ltt::creation {

namespace {
constexpr double kLineDotSize = 4; // Qt draws the line series' points with this as their radius
}

LineChartView::LineChartView(LineChartSpec chartSpec, ChartStyle style, QWidget* parent)
    : ChartFrame(std::move(style), parent), m_spec(std::move(chartSpec))
{
    setObjectName(QStringLiteral("lineChartView"));
    // Called here and not in the base constructor, since buildBody reads m_spec and is reached by
    // a virtual call.
    rebuildBody();
}

QWidget* LineChartView::buildBody()
{
    const LinePlot plot = buildLinePlot(m_spec, style());
    auto* body = new AxisChartBody;
    for (std::size_t d = 0; d < plot.lines.size(); ++d) {
        auto* line = new QSplineSeries;
        for (const QPointF& point : plot.lines[d])
            line->append(point);
        const QColor colour = QColor::fromRgba(plot.colors[d]);
        line->setPen(QPen(colour, LinePlot::kLineWidth));
        line->setBrush(colour);
        line->setPointsVisible(true);
        body->chart()->addSeries(line);
        line->setMarkerSize(kLineDotSize);
    }
    if (plot.numericX) {
        QValueAxis* x = body->addValueAxis(Qt::AlignBottom, plot.xScale, plot.bottomLabelInterval, QStringLiteral("%.0f"),
                                           style().axisLabelFontSize);
        // Replaces the nice ends set by addValueAxis, while the ticks still count from niceMin:
        // with niceMin 0, interval 5 and a shown range of 2 to 18 they fall on 5, 10 and 15.
        x->setRange(plot.shownXLow, plot.shownXHigh);
    } else {
        auto* categories = new QCategoryAxis;
        // Puts each text at its own value; by default it would stand in the middle of the interval
        // that ends there.
        categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        categories->setRange(plot.shownXLow, plot.shownXHigh);
        QStringList labels;
        for (std::size_t i = 0; i < plot.categories.size(); ++i)
            labels.push_back(plot.bottomLabel(double(i)));
        // QCategoryAxis ignores a label it already has, so equal texts would lose a category.
        labels = AxisChartBody::distinctAxisLabels(labels);
        for (qsizetype i = 0; i < labels.size(); ++i)
            categories->append(labels[i], double(i));
        body->addAxis(categories, Qt::AlignBottom, style().axisLabelFontSize);
    }
    body->addValueAxis(Qt::AlignLeft, plot.yScale, plot.yScale.tickSpacing, QStringLiteral("%.0f"), BarPlot::kValueLabelFontSize);
    return body;
}

} // namespace ltt::creation

#include "moc_line_chart_view.cpp"
