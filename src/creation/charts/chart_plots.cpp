/*
 * Turns parsed chart specs into positions, ranges, labels and colours that need no further reading
 * of JSON. Bar and line charts gather their distinct x values in the same way, and the first point
 * of the first data set decides whether their x axis is numeric. Bar, line and scatter charts
 * collect the value range while walking the points and build their axis scales from it afterwards.
 * Pie shares and the radar scale are worked out here without those axis scales. The builders share
 * no state, and each returns a fresh value.
 */
#include "creation/charts/chart_plots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ltt::creation {

namespace {

// One empty data set fails the whole chart. After this check the builders may call front() on the
// data sets and on their points.
void checkSeriesDatasets(const std::vector<SeriesDataset>& datasets)
{
    if (datasets.empty())
        throw ChartDataError("Datasets cannot be empty.");
    for (const SeriesDataset& dataset : datasets)
        if (dataset.dataPoints.empty())
            throw ChartDataError("Data points in dataset cannot be empty.");
}

// The axis kind is chosen from one point, so a text among numeric x values surfaces here and fails
// the chart instead of getting a made-up position.
double numericPosition(const Json& x)
{
    if (!x.is_number())
        throw ChartDataError("An x value is no number.");
    return x.get<double>();
}

// Uses a linear search because the values can be of mixed JSON types. JSON equality takes 1 and
// 1.0 as the same number, so they share the entry that came first.
std::vector<Json> distinctXValues(const std::vector<SeriesDataset>& datasets)
{
    std::vector<Json> values;
    for (const SeriesDataset& dataset : datasets)
        for (const ChartDataPoint& point : dataset.dataPoints)
            if (std::find(values.begin(), values.end(), point.x) == values.end())
                values.push_back(point.x);
    return values;
}

// Numbers by value, texts by code units; a number and a text count as equal, so no strict
// ordering exists and the sort must not rely on one: insertion keeps equal neighbours in order.
bool xValueBefore(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number())
        return a.get<double>() < b.get<double>();
    if (a.is_string() && b.is_string())
        return toQString(a.get<std::string>()) < toQString(b.get<std::string>());
    return false;
}

// Each value moves left while it stands before its neighbour: 3, 1, 2 becomes 1, 3, 2 and then 1,
// 2, 3. It stops at a neighbour it cannot be ordered against, so 3, "a", 1 stays as it is.
void sortXValues(std::vector<Json>& values)
{
    for (std::size_t i = 1; i < values.size(); ++i)
        for (std::size_t j = i; j > 0 && xValueBefore(values[j], values[j - 1]); --j)
            std::swap(values[j], values[j - 1]);
}

// Starts with its ends reversed, so the first value added becomes both low and high. Read it only
// after at least one add; until then the ends are infinite.
struct ValueRange {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

double valueLabelWidth(const NiceAxisScale& scale)
{
    return labelWidthForLongest(chartAxisNumber(scale.minPoint), chartAxisNumber(scale.maxPoint));
}

// Two decimals: 66.6667 becomes 66.67.
double roundedShare(double share)
{
    return std::round(share * 100) / 100;
}

} // namespace

QString chartAxisNumber(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString chartCategoryText(const Json& value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    return toQString(value.dump());
}

QString LinePlot::bottomLabel(double position) const
{
    if (numericX)
        return chartAxisNumber(position);
    // Cuts off the fraction, so 2.9 names category 2. The bounds are tested on the double, because
    // converting a negative one to an unsigned index is undefined.
    const double index = std::trunc(position);
    if (index < 0 || index >= double(categories.size()))
        return QString();
    return chartCategoryText(categories[std::size_t(index)]);
}

// Makes one group per distinct x and, inside it, one bar per data set. Groups follow the data's
// order even when x is numeric, since only the position places them.
BarPlot buildBarPlot(const BarChartSpec& chartSpec, const ChartStyle& style)
{
    checkSeriesDatasets(chartSpec.datasets);
    BarPlot plot;
    plot.numericX = chartSpec.datasets.front().dataPoints.front().x.is_number();
    plot.categories = distinctXValues(chartSpec.datasets);
    plot.barWidth = style.barWidth;
    plot.barsSpace = style.effectiveBarsSpace();
    ValueRange ys;
    for (std::size_t j = 0; j < plot.categories.size(); ++j) {
        const Json& x = plot.categories[j];
        BarGroup group;
        // A numeric x loses its fraction before the label is made, so both agree: 2.7 stands at 2
        // and reads "2", where formatting 2.7 itself would give "3".
        group.position = plot.numericX ? std::trunc(numericPosition(x)) : double(j);
        group.label = plot.numericX ? chartAxisNumber(group.position) : chartCategoryText(x);
        for (const SeriesDataset& dataset : chartSpec.datasets) {
            const auto first = std::find_if(dataset.dataPoints.begin(), dataset.dataPoints.end(),
                                            [&](const ChartDataPoint& point) { return point.x == x; });
            // A data set without this x gets a bar of 0, which keeps values[i] and colors[i] on
            // the same data set. That 0 also counts towards the value range. If a data set repeats
            // an x, its first point wins.
            group.values.push_back(first == dataset.dataPoints.end() ? 0.0 : first->y);
            ys.add(group.values.back());
        }
        plot.groups.push_back(std::move(group));
    }
    for (const SeriesDataset& dataset : chartSpec.datasets)
        plot.colors.push_back(dataset.color);
    plot.yScale = NiceAxisScale(ys.low, ys.high, 5);
    plot.leftLabelWidth = valueLabelWidth(plot.yScale);
    return plot;
}

// Maps each x to a position, its own value or its index among the distinct texts, and then fits
// both axes around the result.
LinePlot buildLinePlot(const LineChartSpec& chartSpec, const ChartStyle& style)
{
    checkSeriesDatasets(chartSpec.datasets);
    LinePlot plot;
    plot.numericX = chartSpec.datasets.front().dataPoints.front().x.is_number();
    // Numbers stand at their value; texts (months, weekdays, names) keep the order the data
    // gives them, as a bar chart does: an order by code units puts 三月 before 二月.
    std::vector<Json> sorted = distinctXValues(chartSpec.datasets);
    // Sorting puts the smallest and largest number at front and back, where the axis ends are read
    // below.
    if (plot.numericX)
        sortXValues(sorted);
    double xLow = 0;
    // Texts are placed by index, so three categories run from 0 to 2.
    double xHigh = double(sorted.size()) - 1;
    if (plot.numericX) {
        xLow = numericPosition(sorted.front());
        xHigh = numericPosition(sorted.back());
    } else {
        plot.categories = sorted;
    }
    ValueRange ys;
    for (const SeriesDataset& dataset : chartSpec.datasets) {
        std::vector<QPointF> line;
        for (const ChartDataPoint& point : dataset.dataPoints) {
            // The search always finds its value, as sorted holds every distinct x of all data
            // sets. Points keep their data order, and repeated x values stay separate points.
            const double position = plot.numericX
                ? numericPosition(point.x)
                : double(std::find(sorted.begin(), sorted.end(), point.x) - sorted.begin());
            line.emplace_back(position, point.y);
            ys.add(point.y);
        }
        plot.lines.push_back(std::move(line));
        plot.colors.push_back(dataset.color);
    }
    plot.xScale = NiceAxisScale(xLow, xHigh, style.lineXMaxTicks);
    plot.yScale = NiceAxisScale(ys.low, ys.high, 5);
    plot.leftLabelWidth = valueLabelWidth(plot.yScale);
    plot.bottomLabelInterval = plot.numericX ? plot.xScale.tickSpacing : 1;
    // For numbers from 0 to 10 with 5 ticks the spacing is 2, so -1 to 11 is shown. Three texts
    // have an interval of 1 and show -0.5 to 2.5.
    const double halfStep = plot.bottomLabelInterval / 2;
    plot.shownXLow = (plot.numericX ? plot.xScale.niceMin : 0) - halfStep;
    plot.shownXHigh = (plot.numericX ? plot.xScale.niceMax : xHigh) + halfStep;
    return plot;
}

// Both axes are numeric here, so a text or missing x in any point fails the chart.
ScatterPlot buildScatterPlot(const ScatterChartSpec& chartSpec)
{
    if (chartSpec.dataPoints.empty())
        throw ChartDataError("Data points cannot be empty.");
    ScatterPlot plot;
    ValueRange xs;
    ValueRange ys;
    for (const ChartDataPoint& point : chartSpec.dataPoints) {
        plot.points.emplace_back(numericPosition(point.x), point.y);
        xs.add(plot.points.back().x());
        ys.add(point.y);
    }
    plot.xScale = NiceAxisScale(xs.low, xs.high, 5);
    plot.yScale = NiceAxisScale(ys.low, ys.high, 5);
    return plot;
}

std::vector<PieSectionPlot> buildPieSections(const PieChartSpec& chartSpec, int touchedIndex, const ChartStyle& style)
{
    if (chartSpec.sections.empty())
        throw ChartDataError("Sections cannot be empty.");
    double total = 0;
    for (const PieSection& section : chartSpec.sections)
        total += section.value;
    // Must come before the shares, which divide by total. Values that cancel out, such as 5 and
    // -5, fail here too.
    if (total == 0 || !std::isfinite(total))
        throw ChartDataError("Section values add up to zero.");
    std::vector<PieSectionPlot> plots;
    double sharesBefore = 0;
    for (std::size_t i = 0; i < chartSpec.sections.size(); ++i) {
        const PieSection& section = chartSpec.sections[i];
        PieSectionPlot plot;
        plot.value = section.value;
        plot.color = section.color;
        plot.touched = int(i) == touchedIndex;
        plot.radius = style.effectivePieRadius() + (plot.touched ? 10 : 0);
        const bool last = i + 1 == chartSpec.sections.size();
        // The last section takes what the rounded shares before it leave: three equal values give
        // 33.33, 33.33 and 33.34. Rounding the remainder as well removes floating-point residue.
        plot.share = roundedShare(last ? 100 - sharesBefore : section.value / total * 100);
        sharesBefore += plot.share;
        if (style.showPieValueLabels)
            plot.label = chartAxisNumber(plot.share, 1) + QLatin1Char('%');
        plot.labelFontSize = plot.touched ? 18 : 14;
        plots.push_back(std::move(plot));
    }
    return plots;
}

// On a scale from -10 to 30 the value 0 sits at 0.25. Equal ends would divide by zero, so every
// value then counts as the outer ring.
double RadarPlot::fraction(double value) const
{
    return scaleMax == scaleMin ? 1 : (value - scaleMin) / (scaleMax - scaleMin);
}

RadarPlot buildRadarPlot(const RadarChartSpec& chartSpec, const ChartStyle& style)
{
    if (chartSpec.categories.isEmpty())
        throw ChartDataError("Categories cannot be empty.");
    if (chartSpec.dataSets.empty())
        throw ChartDataError("Data sets cannot be empty.");
    // Both ends start at 0, so the scale always includes zero: values from 20 to 80 give 0 to 80,
    // and 20 is drawn a quarter of the way out. At least one tick is kept whatever the style says.
    RadarPlot plot {chartSpec.categories, chartSpec.dataSets, 0, 0, std::max(1, style.radarTickCount)};
    for (const ChartDataset& dataset : chartSpec.dataSets) {
        // A polygon needs a corner per category: a data set of another length cannot be drawn.
        if (dataset.values.size() != std::size_t(chartSpec.categories.size()))
            throw ChartDataError("Every data set needs one value per category.");
        for (double value : dataset.values) {
            plot.scaleMin = std::min(plot.scaleMin, value);
            plot.scaleMax = std::max(plot.scaleMax, value);
        }
    }
    // Reached when all values are 0; the widened scale then puts them at the centre.
    if (plot.scaleMax == plot.scaleMin)
        plot.scaleMax = plot.scaleMin + 1;
    return plot;
}

} // namespace ltt::creation
