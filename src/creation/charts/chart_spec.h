#pragma once

// The five kinds of chart the back end makes from a creation's text, read from a ChartRecord.
// Colours are AARRGGBB words (QRgb), so the specs stay plain values.

#include "creation/instant/creation_record.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace ltt::creation {

// Opaque blue, for a colour text that reads as nothing.
inline constexpr QRgb kDefaultChartColor = 0xFF2196F3;

struct ChartDataPoint {
    Json x; // a number or a text, as received
    double y = 0;

    LTT_FIELDS(ChartDataPoint, x, y)
    friend bool operator==(const ChartDataPoint&, const ChartDataPoint&) = default;
};

struct SeriesDataset {
    QRgb color = kDefaultChartColor;
    std::vector<ChartDataPoint> dataPoints;

    LTT_FIELDS(SeriesDataset, color, dataPoints)
    friend bool operator==(const SeriesDataset&, const SeriesDataset&) = default;
};

struct PieSection {
    double value = 0;
    QString label;
    QRgb color = kDefaultChartColor;

    LTT_FIELDS(PieSection, value, label, color)
    friend bool operator==(const PieSection&, const PieSection&) = default;
};

struct ChartDataset {
    QString label;
    std::vector<double> values;
    QRgb color = kDefaultChartColor;

    LTT_FIELDS(ChartDataset, label, values, color)
    friend bool operator==(const ChartDataset&, const ChartDataset&) = default;
};

struct LineChartSpec {
    std::optional<QString> title;
    std::vector<SeriesDataset> datasets;

    LTT_FIELDS(LineChartSpec, title, datasets)
    friend bool operator==(const LineChartSpec&, const LineChartSpec&) = default;
};

struct BarChartSpec {
    std::optional<QString> title;
    std::vector<SeriesDataset> datasets;

    LTT_FIELDS(BarChartSpec, title, datasets)
    friend bool operator==(const BarChartSpec&, const BarChartSpec&) = default;
};

struct PieChartSpec {
    std::optional<QString> title;
    std::vector<PieSection> sections;

    LTT_FIELDS(PieChartSpec, title, sections)
    friend bool operator==(const PieChartSpec&, const PieChartSpec&) = default;
};

struct ScatterChartSpec {
    std::optional<QString> title;
    std::vector<ChartDataPoint> dataPoints;

    LTT_FIELDS(ScatterChartSpec, title, dataPoints)
    friend bool operator==(const ScatterChartSpec&, const ScatterChartSpec&) = default;
};

struct RadarChartSpec {
    std::optional<QString> title;
    QStringList categories;
    std::vector<ChartDataset> dataSets;

    LTT_FIELDS(RadarChartSpec, title, categories, dataSets)
    friend bool operator==(const RadarChartSpec&, const RadarChartSpec&) = default;
};

using ChartSpec = std::variant<LineChartSpec, BarChartSpec, PieChartSpec, ScatterChartSpec, RadarChartSpec>;

// A chart type none of the five kinds answers to (the comparison is exact: "Line" is unknown).
class UnsupportedChartType : public std::logic_error {
public:
    explicit UnsupportedChartType(const QString& type);
};

// Chart data of the wrong shape: no object where one belongs, a present title or label that is
// no text, a radar value of the wrong type.
class ChartDataTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the record's data as the chart of its type. Point lists of line, bar and scatter charts
// and single pie sections degrade instead of failing (an empty list, a zero section); the views
// then say the data cannot be drawn.
[[nodiscard]] ChartSpec parseChartSpec(const ChartRecord& record);

// "#RRGGBB", "0xAARRGGBB" and the like; anything else reads as kDefaultChartColor. Eight digits
// are alpha first.
[[nodiscard]] QRgb parseChartColor(const QString& text);

[[nodiscard]] std::optional<QString> chartTitle(const ChartSpec& chartSpec);

} // namespace ltt::creation
