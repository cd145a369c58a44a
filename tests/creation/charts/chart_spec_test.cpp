/*
 * Checks how a chart record, a type text with JSON data, becomes one of the five spec structs held
 * in a ChartSpec, and what the two style presets contain. Data is either read, degraded to empty
 * lists or zeroed sections, or refused with ChartDataTypeError when its shape is wrong. A degraded
 * spec is still returned; the plot builders are the ones that refuse empty lists and zero totals,
 * with a ChartDataError.
 */
#include "creation/charts/chart_spec.h"
#include "creation/charts/chart_style.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

// The data is read as UTF-8 because the samples hold Chinese text; the types are plain ASCII.
ChartRecord chartRecord(const char* type, const char* data)
{
    return {QString::fromLatin1(type), QString::fromUtf8(data)};
}

struct ColorCase {
    const char* text;
    QRgb expected;
};

class ChartColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ChartColorTest, readsHexTextsAlphaFirstAndFallsBackToBlue)
{
    EXPECT_EQ(parseChartColor(QString::fromLatin1(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Six digits get full opacity, so 4CAF50 becomes FF4CAF50; eight digits carry alpha in the first
// two. Surrounding blanks and a # or 0X prefix are taken off first. What then has three or seven
// digits, no digits or letters outside hex gives the default color.
INSTANTIATE_TEST_SUITE_P(Texts, ChartColorTest,
                         ::testing::Values(ColorCase {"#4CAF50", 0xFF4CAF50}, ColorCase {"80FF0000", 0x80FF0000},
                                           ColorCase {" 0XFF0000 ", 0xFFFF0000}, ColorCase {"0x123", kDefaultChartColor},
                                           ColorCase {"", kDefaultChartColor}, ColorCase {"GGGGGG", kDefaultChartColor},
                                           ColorCase {"#1234567", kDefaultChartColor}));

TEST(ChartSpecTest, readsEachKindWithItsKeys)
{
    // An x may be text or a number within one list and keeps its JSON type. The label of a line
    // data set has no place in SeriesDataset and is dropped. A missing title stays nullopt, while
    // a missing color becomes the default.
    EXPECT_EQ(parseChartSpec(chartRecord("line", R"({"title":"销量","datasets":[{"label":"A","color":"#4CAF50",
              "dataPoints":[{"x":"一月","y":3},{"x":2,"y":4.5}]}]})")),
              ChartSpec(LineChartSpec {QStringLiteral("销量"), {SeriesDataset {0xFF4CAF50, {{"一月", 3}, {2, 4.5}}}}}));
    EXPECT_EQ(parseChartSpec(chartRecord("bar", R"({"datasets":[{"dataPoints":[{"x":1,"y":2}]}]})")),
              ChartSpec(BarChartSpec {std::nullopt, {SeriesDataset {kDefaultChartColor, {{1, 2}}}}}));
    EXPECT_EQ(parseChartSpec(chartRecord("pie", R"({"sections":[{"value":2,"label":"甲","color":"80FF0000"}]})")),
              ChartSpec(PieChartSpec {std::nullopt, {PieSection {2, QStringLiteral("甲"), 0x80FF0000}}}));
    EXPECT_EQ(parseChartSpec(chartRecord("scatter", R"({"title":"t","dataPoints":[{"x":1.5,"y":2}]})")),
              ChartSpec(ScatterChartSpec {QStringLiteral("t"), {{1.5, 2}}}));
    // Radar data uses the key dataSets with a capital S, unlike the datasets of line and bar.
    EXPECT_EQ(parseChartSpec(chartRecord("radar", R"({"categories":["速度","耐力"],"dataSets":[{"label":"甲","values":[1,2]}]})")),
              ChartSpec(RadarChartSpec {std::nullopt, {QStringLiteral("速度"), QStringLiteral("耐力")},
                                        {ChartDataset {QStringLiteral("甲"), {1, 2}, kDefaultChartColor}}}));
}

TEST(ChartSpecTest, badPointListsAndPieSectionsDegradeInsteadOfFailing)
{
    const ChartSpec line = parseChartSpec(chartRecord(
        "line", R"({"datasets":[{"dataPoints":[{"x":1,"y":2},{"x":2,"y":"3"}]},{"dataPoints":[{"x":1,"y":5}]}]})"));
    // One y given as text empties the whole list of its data set, including the good first point;
    // the neighboring data set keeps its point.
    EXPECT_TRUE(std::get<LineChartSpec>(line).datasets[0].dataPoints.empty());
    EXPECT_EQ(std::get<LineChartSpec>(line).datasets[1].dataPoints.size(), 1u);
    EXPECT_TRUE(std::get<BarChartSpec>(parseChartSpec(chartRecord("bar", R"({"datasets":[{"dataPoints":[7]}]})")))
                    .datasets[0].dataPoints.empty());
    EXPECT_TRUE(std::get<ScatterChartSpec>(parseChartSpec(chartRecord("scatter", R"({"dataPoints":{"x":1}})"))).dataPoints.empty());

    const PieChartSpec pie = std::get<PieChartSpec>(parseChartSpec(chartRecord(
        "pie", R"({"sections":[{"value":"3","label":"乙","color":"#4CAF50"},{"value":1},{"value":1,"label":"丙","color":5}]})")));
    // A section with a missing or wrongly typed part keeps its label if there is one, while value
    // and color both become 0, even where the value was a valid 1.
    EXPECT_EQ(pie.sections, (std::vector<PieSection> {{0, QStringLiteral("乙"), 0}, {0, QString(), 0}, {0, QStringLiteral("丙"), 0}}));
}

TEST(ChartSpecTest, wrongShapesAndUnknownTypesFail)
{
    // A text y just empties its list, as tested above, but text among a radar's values throws. A
    // radar data set also needs its label, which line and bar data sets may leave out.
    const char* wrongShapes[][2] = {
        {"line", "[1]"},
        {"line", "not json"},
        {"line", R"({"title":5})"},
        {"bar", R"({"datasets":[1]})"},
        {"bar", R"({"datasets":[{"label":3,"dataPoints":[]}]})"},
        {"bar", R"({"datasets":[{"color":true}]})"},
        {"pie", R"({"sections":[{"value":1,"label":2}]})"},
        {"radar", R"({"categories":[1],"dataSets":[]})"},
        {"radar", R"({"categories":["a"],"dataSets":[{"values":[1]}]})"},
        {"radar", R"({"categories":["a"],"dataSets":[{"label":"x","values":["1"]}]})"},
        {"radar", R"({"categories":["a"],"dataSets":[{"label":"x","values":[1],"color":1}]})"},
    };
    for (const auto& [type, data] : wrongShapes)
        EXPECT_THROW((void)parseChartSpec(chartRecord(type, data)), ChartDataTypeError) << type << " " << data;
    // The type is compared by exact case. The failure after the call catches the case where
    // nothing is thrown, and the handler can check the message, which EXPECT_THROW doesn't offer.
    try {
        (void)parseChartSpec(chartRecord("Line", "{}"));
        ADD_FAILURE() << "a type differing in case was read";
    } catch (const UnsupportedChartType& error) {
        EXPECT_STREQ(error.what(), "Unsupported chart type: Line");
    }
}

TEST(ChartStyleTest, thePresetsDifferWhereTheLargeViewShowsMore)
{
    const ChartStyle card = defaultChartStyle();
    const ChartStyle large = largeViewChartStyle();
    EXPECT_EQ(card.width, 200.0);
    // Without a width the view can be sized from outside, and the view fixture relies on this.
    EXPECT_EQ(large.width, std::nullopt);
    EXPECT_EQ(large.height, 800.0);
    EXPECT_EQ(card.titlePadding, ChartInsets::all(4));
    EXPECT_EQ(large.titlePadding, (ChartInsets {0, 0, 0, 24}));
    EXPECT_FALSE(card.hasToolbar());
    EXPECT_TRUE(large.hasToolbar() && large.showSyncAction && large.showPieValueLabels && large.showRadarLegend);
    EXPECT_EQ(card.effectiveBarsSpace(), 2);
    EXPECT_EQ(large.effectiveBarsSpace(), 4);
    // The lambda changes a copy, so card stays as it was. With pieRadius cleared, the effective
    // radius falls back to 60.
    EXPECT_EQ(copyWith(card, [](ChartStyle& s) { s.pieRadius.reset(); }).effectivePieRadius(), 60);
    EXPECT_EQ(large.radarLabelStyle, (ChartTextStyle {14, 400}));
}

} // namespace
} // namespace ltt::creation
