/*
 * Builds the two chart looks by overriding ChartStyle's field defaults; a field not set here
 * follows the header, so changing a default there reaches each look that leaves it alone.
 */
#include "creation/charts/chart_style.h"

namespace ltt::creation {

ChartStyle defaultChartStyle()
{
    ChartStyle style;
    style.height = 200;
    style.width = 200;
    return style;
}

ChartStyle largeViewChartStyle()
{
    ChartStyle style;
    style.height = 800;
    // Only the height is fixed; with no width the chart takes the space it is given.
    style.width = std::nullopt;
    style.padding = 16;
    style.titleStyle = {24, 700};
    style.titlePadding = {0, 0, 0, 24};
    style.axisLabelFontSize = 16;
    // Either this or the copy action is enough to make hasToolbar() true.
    style.showDownloadAction = true;
    style.showCopyAction = true;
    style.showSyncAction = true;
    style.showPieValueLabels = true;
    style.pieRadius = 200;
    style.legendItemSpacing = 4;
    style.barWidth = 12;
    style.barsSpace = 4;
    style.lineXMaxTicks = 10;
    style.showRadarLegend = true;
    style.radarTickCount = 8;
    style.radarEntryRadius = 4;
    style.radarLabelStyle = ChartTextStyle {14, 400};
    return style;
}

} // namespace ltt::creation
