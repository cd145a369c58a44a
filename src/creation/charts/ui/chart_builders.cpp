/*
 * Picks the view class for a chart record and constructs it. buildChartView parses the record,
 * looks its type up in a fixed table of constructors and passes on a style that carries the
 * chart's own title. Both an unknown type and an exception end in a widget of size zero.
 */
#include "creation/charts/ui/chart_builders.h"

#include "core/logging.h"
#include "creation/charts/ui/bar_chart_view.h"
#include "creation/charts/ui/line_chart_view.h"
#include "creation/charts/ui/pie_chart_view.h"
#include "creation/charts/ui/radar_chart_view.h"
#include "creation/charts/ui/scatter_chart_view.h"

namespace ltt::creation {

namespace {

// std::get throws when the parsed spec is of another kind than the view expects; buildChartView
// catches that like a parse error.
template <typename Spec, typename View>
ChartViewBuilder viewOfKind()
{
    return [](const ChartSpec& chartSpec, const ChartStyle& style, QWidget* parent) -> QWidget* {
        return new View(std::get<Spec>(chartSpec), style, parent);
    };
}

QWidget* emptyChartBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyChart"));
    box->setFixedSize(0, 0);
    return box;
}

} // namespace

const std::map<QString, ChartViewBuilder>& chartBuilders()
{
    // Filled at the first call and then shared, so the iterators buildChartView compares come from
    // the same map.
    static const std::map<QString, ChartViewBuilder> builders {
        {QStringLiteral("line"), viewOfKind<LineChartSpec, LineChartView>()},
        {QStringLiteral("bar"), viewOfKind<BarChartSpec, BarChartView>()},
        {QStringLiteral("pie"), viewOfKind<PieChartSpec, PieChartView>()},
        {QStringLiteral("scatter"), viewOfKind<ScatterChartSpec, ScatterChartView>()},
        {QStringLiteral("radar"), viewOfKind<RadarChartSpec, RadarChartView>()},
    };
    return builders;
}

QWidget* buildChartView(const ChartRecord& record, const ChartStyle& style, QWidget* parent)
{
    // Covers the view's constructor too. Data that fails in buildBody does not get this far:
    // rebuildBody catches it and shows its error text.
    try {
        const ChartSpec chartSpec = parseChartSpec(record);
        const auto builder = chartBuilders().find(record.chartType);
        if (builder == chartBuilders().end())
            return emptyChartBox(parent);
        ChartStyle titled = style;
        // Replaces a title the caller may have put in the style, even when the chart has none.
        titled.title = chartTitle(chartSpec).value_or(QString());
        return builder->second(chartSpec, titled, parent);
    } catch (const std::exception& error) {
        logInfo(QStringLiteral("[Chart] a %1 chart cannot be read: %2").arg(record.chartType, QString::fromUtf8(error.what())));
        return emptyChartBox(parent);
    }
}

} // namespace ltt::creation
