/*
 * Checks the arithmetic that turns chart specs into plain plot data, without opening a window.
 * niceNumber and NiceAxisScale are tried first with tables of inputs, since the bar and line plots
 * carry such scales for their axis ends and tick spacing. The later tests hand small specs, with a
 * style where one is taken, to the build functions and compare categories, positions, shares,
 * label widths and error texts. The specs are built in code here, so no JSON data is parsed.
 */
#include "creation/charts/chart_plots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ltt::creation {
namespace {

// With nearest set, the leading part of x is rounded at 1.5, 3 and 7; without it the result is the
// smallest step at or above x.
struct NiceCase {
    double x;
    bool nearest;
    double expected;
};

class NiceNumberTest : public ::testing::TestWithParam<NiceCase> {};

TEST_P(NiceNumberTest, roundsToOneTwoOrFiveTimesAPowerOfTen)
{
    EXPECT_DOUBLE_EQ(niceNumber(GetParam().x, GetParam().nearest), GetParam().expected)
        << GetParam().x << (GetParam().nearest ? " nearest" : " at least");
}

// 25 has the leading part 2.5, which lies below 3 and so gives 2 times 10, or 20; 94 rounded up
// passes 50 and gives 100. Zero has no power of ten and must come back as 0, and -25 is rounded by
// its size, so the sign is lost.
INSTANTIATE_TEST_SUITE_P(Table, NiceNumberTest,
                         ::testing::Values(NiceCase {0, true, 0}, NiceCase {0, false, 0}, NiceCase {94, false, 100},
                                           NiceCase {25, true, 20}, NiceCase {1.25, true, 1}, NiceCase {1.5, true, 2},
                                           NiceCase {2.9, true, 2}, NiceCase {3, true, 5}, NiceCase {7, true, 10},
                                           NiceCase {1, false, 1}, NiceCase {1.01, false, 2}, NiceCase {2, false, 2},
                                           NiceCase {5, false, 5}, NiceCase {5.5, false, 10}, NiceCase {0.03, false, 0.05},
                                           NiceCase {-25, true, 20}));

// Two ends and a tick limit, then the values expected from the scale. range is the rounded width
// of the data, not niceMax minus niceMin: for 1 to 9 with one tick it is 10 while the ends stay 1
// and 9.
struct ScaleCase {
    double minPoint, maxPoint;
    int maxTicks;
    double range, tickSpacing, niceMin, niceMax;
};

class NiceAxisScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(NiceAxisScaleTest, enclosesTheDataInMultiplesOfTheSpacing)
{
    const ScaleCase& c = GetParam();
    const NiceAxisScale scale(c.minPoint, c.maxPoint, c.maxTicks);
    EXPECT_DOUBLE_EQ(scale.range, c.range);
    EXPECT_DOUBLE_EQ(scale.tickSpacing, c.tickSpacing);
    EXPECT_DOUBLE_EQ(scale.niceMin, c.niceMin);
    EXPECT_DOUBLE_EQ(scale.niceMax, c.niceMax);
}

// For 3 to 97 the width 94 rounds up to 100, the spacing becomes 20, and the ends move out to the
// multiples 0 and 100. Swapped ends give the same scale. Equal ends are widened first, 40 to 38
// and 42, and keep the plain width 4 where rounding up would give 5.
INSTANTIATE_TEST_SUITE_P(Table, NiceAxisScaleTest,
                         ::testing::Values(ScaleCase {3, 97, 5, 100, 20, 0, 100}, ScaleCase {97, 3, 5, 100, 20, 0, 100},
                                           ScaleCase {40, 40, 5, 4, 1, 38, 42}, ScaleCase {0, 0, 5, 1, 0.2, -0.6, 0.6},
                                           ScaleCase {2019, 2024, 5, 5, 1, 2019, 2024}, ScaleCase {0, 5, 5, 5, 1, 0, 5},
                                           ScaleCase {1, 9, 1, 10, 1, 1, 9}));

// The table's suite is registered as Table/NiceAxisScaleTest, so plain tests can use the bare name
// without its fixture. At zero the widening is a fixed half on both sides, which leaves a width of
// 1 to compute the spacing from.
TEST(NiceAxisScaleTest, equalZeroEndsWidenToHalfEachSide)
{
    const NiceAxisScale scale(0, 0, 5);
    EXPECT_EQ(scale.minPoint, -0.5);
    EXPECT_EQ(scale.maxPoint, 0.5);
    EXPECT_EQ(scale.range, 1);
}

TEST(NiceAxisScaleTest, refusesNoTicksAndNaNEnds)
{
    // Gives the exception's text, or an empty string when the constructor accepts its arguments,
    // which then fails the comparison.
    const auto message = [](double low, double high, int ticks) {
        try {
            (void)NiceAxisScale(low, high, ticks);
        } catch (const std::invalid_argument& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(0, 1, 0), "maxTicks must be greater than zero.");
    EXPECT_EQ(message(std::nan(""), 1, 5), "minPoint and maxPoint must be valid numbers.");
    EXPECT_EQ(message(0, std::nan(""), 5), "minPoint and maxPoint must be valid numbers.");
}

TEST(ChartPlotsTest, labelWidthCountsTheLongerText)
{
    // The width is 9 per character of the longer text: three characters give 27 and five give 45,
    // with the minus sign counted as one.
    EXPECT_EQ(labelWidthForLongest(QStringLiteral("0"), QStringLiteral("100")), 27);
    EXPECT_EQ(labelWidthForLongest(QStringLiteral("-1000"), QString()), 45);
}

// The points come first so that the color can be left out where a test doesn't check it.
SeriesDataset series(std::vector<ChartDataPoint> points, QRgb color = kDefaultChartColor)
{
    return {color, std::move(points)};
}

TEST(ChartPlotsTest, barGroupsTakeEachDataSetsFirstPointPerCategoryOrZero)
{
    // Categories are collected in the order of their first appearance. The second point for 一,
    // with 9, is dropped, and the second data set has no point for 一 and so gets 0, which keeps
    // one value per data set in both groups.
    const BarPlot plot = buildBarPlot(
        BarChartSpec {std::nullopt, {series({{"一", 3}, {"二", 5}, {"一", 9}}, 0xFF000001), series({{"二", 4}}, 0xFF000002)}},
        defaultChartStyle());
    EXPECT_FALSE(plot.numericX);
    EXPECT_EQ(plot.categories, (std::vector<Json> {"一", "二"}));
    EXPECT_EQ(plot.groups, (std::vector<BarGroup> {{0, {3, 0}, QStringLiteral("一")}, {1, {5, 4}, QStringLiteral("二")}}));
    EXPECT_EQ(plot.colors, (std::vector<QRgb> {0xFF000001, 0xFF000002}));
    // The dropped 9 doesn't reach the y scale either: the tallest bar is 5, and a 9 would have
    // needed a higher end.
    EXPECT_EQ(plot.yScale.niceMax, 5);
    EXPECT_EQ(plot.barWidth, 4);
    EXPECT_EQ(plot.barsSpace, 2);

    const BarPlot example = buildBarPlot(BarChartSpec {std::nullopt, {series({{"一", 3}, {"二", 5}}), series({{"二", 4}})}},
                                         largeViewChartStyle());
    EXPECT_EQ(example.groups[0].values, (std::vector<double> {3, 0}));
    EXPECT_EQ(example.groups[1].values, (std::vector<double> {5, 4}));
    EXPECT_EQ(example.yScale.niceMin, 0);
    EXPECT_EQ(example.yScale.niceMax, 5);
    EXPECT_EQ(example.yScale.tickSpacing, 1);
    EXPECT_EQ(example.leftLabelWidth, 9);
    EXPECT_EQ(example.barsSpace, 4);
}

TEST(ChartPlotsTest, numericBarsStandAtTheIntegerPartOfX)
{
    // The cut goes towards zero, not down: -1.5 stands at -1, where rounding down would give -2.
    // Groups stay in the order of the data, so 2019 comes before -1.
    const BarPlot plot = buildBarPlot(BarChartSpec {std::nullopt, {series({{2019.7, 1}, {-1.5, 2}})}}, defaultChartStyle());
    EXPECT_TRUE(plot.numericX);
    EXPECT_EQ(plot.groups[0].position, 2019);
    EXPECT_EQ(plot.groups[0].label, QStringLiteral("2019"));
    EXPECT_EQ(plot.groups[1].position, -1);
}

TEST(ChartPlotsTest, lineCategoriesKeepTheDataOrderAsBarsDo)
{
    // Code-unit order would read 一月, 三月, 二月, 四月.
    const std::vector<SeriesDataset> months {series({{"一月", 12}, {"二月", 19}, {"三月", 15}, {"四月", 23}}),
                                             series({{"二月", 4}, {"五月", 6}})};
    const LinePlot line = buildLinePlot(LineChartSpec {std::nullopt, months}, defaultChartStyle());
    EXPECT_EQ(line.categories, (std::vector<Json> {"一月", "二月", "三月", "四月", "五月"}));
    // A text x becomes its index in the merged category list. 五月 occurs only in the second series
    // and is appended as index 4, so that line goes straight from 1 to 4.
    EXPECT_EQ(line.lines.front(), (std::vector<QPointF> {{0, 12}, {1, 19}, {2, 15}, {3, 23}}));
    EXPECT_EQ(line.lines.back(), (std::vector<QPointF> {{1, 4}, {4, 6}}));
    EXPECT_EQ(line.bottomLabelInterval, 1);
    // A position is cut to its integer part before the lookup, so 2.5 reads index 2. Positions
    // outside the five categories give an empty label, which matters because the shown range
    // reaches past both ends.
    EXPECT_EQ(line.bottomLabel(2.5), QStringLiteral("三月"));
    EXPECT_EQ(line.bottomLabel(5), QString());
    EXPECT_EQ(line.bottomLabel(-1), QString());
    const BarPlot bar = buildBarPlot(BarChartSpec {std::nullopt, months}, defaultChartStyle());
    EXPECT_EQ(bar.categories, line.categories);
}

TEST(ChartPlotsTest, theLineXRangeLeavesHalfAStepBeyondBothEndsSoTheEndPointsAreNotCut)
{
    const LinePlot months = buildLinePlot(LineChartSpec {std::nullopt, {series({{"一月", 1}, {"二月", 2}, {"三月", 3}})}},
                                          defaultChartStyle());
    // The indices 0 to 2 have a step of 1, so half a step is 0.5. A numeric axis takes its tick
    // spacing as the step: 2019 to 2024 with spacing 1 is shown from 2018.5 to 2024.5.
    EXPECT_EQ(months.shownXLow, -0.5);
    EXPECT_EQ(months.shownXHigh, 2.5);
    const LinePlot years = buildLinePlot(LineChartSpec {std::nullopt, {series({{2019, 1}, {2024, 5}})}}, defaultChartStyle());
    EXPECT_EQ(years.shownXLow, years.xScale.niceMin - years.xScale.tickSpacing / 2);
    EXPECT_EQ(years.shownXHigh, years.xScale.niceMax + years.xScale.tickSpacing / 2);
}

TEST(ChartPlotsTest, numericLineXSpansTheSortedEndsWithItsTickLimit)
{
    // The axis ends come from the sorted x values, but the points keep the data's order, so the
    // first line goes from 2024 back to 2019 and on to 2021.
    const LinePlot plot = buildLinePlot(
        LineChartSpec {std::nullopt, {series({{2024, 5}, {2019, 1}, {2021, 3}}), series({{2020, 2}})}}, defaultChartStyle());
    EXPECT_TRUE(plot.numericX);
    EXPECT_EQ(plot.xScale.range, 5);
    EXPECT_EQ(plot.xScale.tickSpacing, 1);
    EXPECT_EQ(plot.xScale.niceMin, 2019);
    EXPECT_EQ(plot.xScale.niceMax, 2024);
    EXPECT_EQ(plot.bottomLabelInterval, 1);
    EXPECT_EQ(plot.bottomLabel(2021), QStringLiteral("2021"));
    EXPECT_EQ(plot.lines[0], (std::vector<QPointF> {{2024, 5}, {2019, 1}, {2021, 3}}));
    // A width of 100 has spacing 20 in the table for five ticks; the 10 here needs the large
    // view's higher tick limit.
    EXPECT_EQ(buildLinePlot(LineChartSpec {std::nullopt, {series({{0, 1}, {100, 2}})}}, largeViewChartStyle()).xScale.tickSpacing,
              10);
}

TEST(ChartPlotsTest, dataTheViewsCannotDrawFailsWithTheCheckMessage)
{
    // Turns a build into its ChartDataError text. Another exception type escapes this helper and
    // fails the test, and a build that goes through gives a text that matches no expected message.
    const auto failure = [](const auto& build) {
        try {
            build();
        } catch (const ChartDataError& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    const ChartStyle style = defaultChartStyle();
    EXPECT_EQ(failure([&] { (void)buildBarPlot(BarChartSpec {}, style); }), "Datasets cannot be empty.");
    EXPECT_EQ(failure([&] { (void)buildLinePlot(LineChartSpec {std::nullopt, {series({{1, 1}}), series({})}}, style); }),
              "Data points in dataset cannot be empty.");
    // The first x is a number and a later one is text; the mix fails instead of falling back to
    // categories.
    EXPECT_EQ(failure([&] { (void)buildLinePlot(LineChartSpec {std::nullopt, {series({{1, 1}, {"二", 2}})}}, style); }),
              "An x value is no number.");
    EXPECT_EQ(failure([&] { (void)buildScatterPlot(ScatterChartSpec {}); }), "Data points cannot be empty.");
    EXPECT_EQ(failure([&] { (void)buildScatterPlot(ScatterChartSpec {std::nullopt, {{"一", 1}}}); }), "An x value is no number.");
    EXPECT_EQ(failure([&] { (void)buildPieSections(PieChartSpec {}, -1, style); }), "Sections cannot be empty.");
    // A share is a value divided by the total, so a total of zero has to be refused.
    EXPECT_EQ(failure([&] { (void)buildPieSections(PieChartSpec {std::nullopt, {{0, QString(), 0}, {0, QString(), 0}}}, -1, style); }),
              "Section values add up to zero.");
    EXPECT_EQ(failure([&] { (void)buildRadarPlot(RadarChartSpec {}, style); }), "Categories cannot be empty.");
    EXPECT_EQ(failure([&] { (void)buildRadarPlot(RadarChartSpec {std::nullopt, {QStringLiteral("a")}, {}}, style); }),
              "Data sets cannot be empty.");
    EXPECT_EQ(failure([&] {
                  (void)buildRadarPlot(RadarChartSpec {std::nullopt, {QStringLiteral("a"), QStringLiteral("b")},
                                                       {ChartDataset {QStringLiteral("x"), {1}, 0}}},
                                       style);
              }),
              "Every data set needs one value per category.");
}

TEST(ChartPlotsTest, pieSharesAddUpToExactlyAHundred)
{
    const PieSection one {1, QStringLiteral("甲"), 0xFF112233};
    const ChartStyle large = largeViewChartStyle();
    // Shares are rounded to two decimals, and the last section takes what is left: 100 - 33.33 -
    // 33.33 = 33.34. Three rounded shares would add up to 99.99. The index 1 picks the section
    // drawn larger, 210 against 200; -1 picks none.
    const std::vector<PieSectionPlot> thirds = buildPieSections(PieChartSpec {std::nullopt, {one, one, one}}, 1, large);
    ASSERT_EQ(thirds.size(), 3u);
    EXPECT_DOUBLE_EQ(thirds[0].share, 33.33);
    EXPECT_DOUBLE_EQ(thirds[1].share, 33.33);
    EXPECT_DOUBLE_EQ(thirds[2].share, 33.34);
    // The label has one decimal, so the last section's 33.34 reads the same as the others.
    for (const PieSectionPlot& section : thirds)
        EXPECT_EQ(section.label, QStringLiteral("33.3%"));
    EXPECT_EQ(thirds[1].radius, 210);
    EXPECT_EQ(thirds[1].labelFontSize, 18);
    EXPECT_EQ(thirds[0].radius, 200);
    EXPECT_EQ(thirds[0].labelFontSize, 14);
    EXPECT_EQ(thirds[0].color, 0xFF112233u);

    const std::vector<PieSectionPlot> whole = buildPieSections(PieChartSpec {std::nullopt, {one}}, -1, large);
    EXPECT_DOUBLE_EQ(whole[0].share, 100);
    EXPECT_EQ(whole[0].label, QStringLiteral("100.0%"));
    EXPECT_EQ(buildPieSections(PieChartSpec {std::nullopt, {one}}, -1, defaultChartStyle())[0].label, QString());
    EXPECT_EQ(buildPieSections(PieChartSpec {std::nullopt, {one}}, -1, defaultChartStyle())[0].radius, 54);
}

TEST(ChartPlotsTest, radarRingsRunFromZeroToTheLargestValue)
{
    const RadarPlot plot = buildRadarPlot(
        RadarChartSpec {std::nullopt, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                        {ChartDataset {QStringLiteral("x"), {1, 4, 2}, 0}, ChartDataset {QStringLiteral("y"), {8, 0, 3}, 0}}},
        largeViewChartStyle());
    // The largest value over both data sets is 8, found in the second, so 4 lies halfway out.
    EXPECT_EQ(plot.scaleMin, 0);
    EXPECT_EQ(plot.scaleMax, 8);
    EXPECT_EQ(plot.tickCount, 8);
    EXPECT_DOUBLE_EQ(plot.fraction(4), 0.5);
}

} // namespace
} // namespace ltt::creation
