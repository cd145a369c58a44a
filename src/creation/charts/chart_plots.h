#pragma once

// What each chart view hands the drawing: categories, bar groups, line positions, pie sections,
// radar entries, axis ends, tick spacings and label texts, computed from a ChartSpec and a ChartStyle. The
// views only draw these. Every builder checks its data first and throws ChartDataError when the
// chart cannot be drawn; the views then show kChartDataErrorText instead of the body.

#include "creation/charts/chart_spec.h"
#include "creation/charts/chart_style.h"
#include "creation/charts/nice_axis_scale.h"

#include <QPointF>
#include <QString>

#include <stdexcept>
#include <vector>

namespace ltt::creation {

inline const QString kChartDataErrorText = QStringLiteral("抱歉~当前图表数据错误无法绘制");

class ChartDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Value axis labels carry no decimals in line and bar charts and one in scatter charts.
[[nodiscard]] QString chartAxisNumber(double value, int decimals = 0);
// A category as its label: a text as it is, any other value in its JSON form.
[[nodiscard]] QString chartCategoryText(const Json& value);

struct BarGroup {
    double position = 0;
    std::vector<double> values; // one bar per data set, in data-set order
    QString label;              // the bottom label under the group

    LTT_FIELDS(BarGroup, position, values, label)
    friend bool operator==(const BarGroup&, const BarGroup&) = default;
};

struct BarPlot {
    bool numericX = false;
    std::vector<Json> categories; // distinct x values in order of first appearance
    std::vector<BarGroup> groups;  // one per category
    std::vector<QRgb> colors;      // one per data set
    NiceAxisScale yScale {0, 1, 5};
    double leftLabelWidth = 0;
    double barWidth = 0;
    double barsSpace = 0;
    static constexpr double kGroupsSpace = 16;
    static constexpr double kBottomLabelHeight = 22;
    static constexpr double kValueLabelFontSize = 12;
};

struct LinePlot {
    bool numericX = false;
    std::vector<Json> categories; // the distinct x values in data order when they are no numbers
    std::vector<std::vector<QPointF>> lines; // (position, y) per data set, in point order
    std::vector<QRgb> colors;
    NiceAxisScale xScale {0, 1, 5};
    // The x range drawn: half a step beyond the first and the last position, so that the end
    // points and their centred labels are not cut off at the plot's edges.
    double shownXLow = -0.5;
    double shownXHigh = 0.5;
    NiceAxisScale yScale {0, 1, 5};
    double leftLabelWidth = 0;
    double bottomLabelInterval = 1;

    // The value with no decimals on a numeric axis, else the category at the position's integer
    // part, and the empty text outside the list.
    [[nodiscard]] QString bottomLabel(double position) const;
    static constexpr double kLineWidth = 2;
};

struct ScatterPlot {
    std::vector<QPointF> points;
    NiceAxisScale xScale {0, 1, 5};
    NiceAxisScale yScale {0, 1, 5};
    static constexpr double kLabelReserve = 22;
};

struct PieSectionPlot {
    double value = 0;
    QRgb color = 0;
    double radius = 0;
    double share = 0;  // percent, two decimals; the shares add up to 100
    QString label;     // the share with one decimal and "%", or empty
    double labelFontSize = 14;
    bool touched = false;

    LTT_FIELDS(PieSectionPlot, value, color, radius, share, label, labelFontSize, touched)
    friend bool operator==(const PieSectionPlot&, const PieSectionPlot&) = default;
};

struct RadarPlot {
    QStringList categories;
    std::vector<ChartDataset> dataSets;
    double scaleMin = 0; // the centre
    double scaleMax = 1; // the outer ring
    int tickCount = 3;

    // Where a value sits between the centre (0) and the outer ring (1).
    [[nodiscard]] double fraction(double value) const;
};

[[nodiscard]] BarPlot buildBarPlot(const BarChartSpec& chartSpec, const ChartStyle& style);
[[nodiscard]] LinePlot buildLinePlot(const LineChartSpec& chartSpec, const ChartStyle& style);
[[nodiscard]] ScatterPlot buildScatterPlot(const ScatterChartSpec& chartSpec);
// Sections grow by 10 when touched; touchedIndex -1 touches none. Values that add up to zero
// leave no share to draw and fail like empty data.
[[nodiscard]] std::vector<PieSectionPlot> buildPieSections(const PieChartSpec& chartSpec, int touchedIndex, const ChartStyle& style);
[[nodiscard]] RadarPlot buildRadarPlot(const RadarChartSpec& chartSpec, const ChartStyle& style);

} // namespace ltt::creation
