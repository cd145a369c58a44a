#pragma once

// How one chart view is drawn, with the two looks the application uses: the card of the side
// column and thumbnails (defaultChartStyle) and the big chart of the preview (largeViewChartStyle).

#include "models/value_record.h"

#include <QString>

#include <optional>

namespace ltt::creation {

struct ChartTextStyle {
    double fontSize = 14;
    int fontWeight = 400;

    LTT_FIELDS(ChartTextStyle, fontSize, fontWeight)
    friend bool operator==(const ChartTextStyle&, const ChartTextStyle&) = default;
};

struct ChartInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static ChartInsets all(double value) { return {value, value, value, value}; }

    LTT_FIELDS(ChartInsets, left, top, right, bottom)
    friend bool operator==(const ChartInsets&, const ChartInsets&) = default;
};

struct ChartStyle {
    std::optional<double> height; // of the frame and of the pie's box; none fills the space
    std::optional<double> width;  // likewise
    double padding = 8;           // inside the frame, and around the radar
    QString title;
    ChartTextStyle titleStyle {18, 700};
    ChartInsets titlePadding = ChartInsets::all(4);
    double axisLabelFontSize = 10; // category and x labels of line and bar charts
    bool showDownloadAction = false;
    bool showCopyAction = false;
    bool showSyncAction = false;
    bool showPieValueLabels = false;
    std::optional<double> pieRadius = 54; // 60 when none
    double legendItemSpacing = 8;         // either side of a pie legend item
    double barWidth = 4;
    std::optional<double> barsSpace; // between the bars of a group; 2 when none
    int lineXMaxTicks = 5;
    bool showRadarLegend = false;
    int radarTickCount = 3;
    double radarEntryRadius = 2.5;
    std::optional<ChartTextStyle> radarLabelStyle = ChartTextStyle {10, 400}; // the theme's body text when none

    static constexpr double kDefaultPieRadius = 60;
    static constexpr double kDefaultBarsSpace = 2;
    double effectivePieRadius() const { return pieRadius.value_or(kDefaultPieRadius); }
    double effectiveBarsSpace() const { return barsSpace.value_or(kDefaultBarsSpace); }
    bool hasToolbar() const { return showDownloadAction || showCopyAction; }

    LTT_FIELDS(ChartStyle, height, width, padding, title, titleStyle, titlePadding, axisLabelFontSize,
               showDownloadAction, showCopyAction, showSyncAction, showPieValueLabels, pieRadius, legendItemSpacing,
               barWidth, barsSpace, lineXMaxTicks, showRadarLegend, radarTickCount, radarEntryRadius, radarLabelStyle)
    friend bool operator==(const ChartStyle&, const ChartStyle&) = default;
};

[[nodiscard]] ChartStyle defaultChartStyle();
[[nodiscard]] ChartStyle largeViewChartStyle();

} // namespace ltt::creation
