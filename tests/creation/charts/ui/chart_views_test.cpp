/*
 * Chart records are built from a kind string and JSON text, put on screen by the fixture's show,
 * and judged through the widgets that come out. frame() gives the chart's frame, or null when the
 * record could not be read and view is an empty box instead. Data that reads but cannot be drawn
 * lies between the two: the frame and title stay and an error label takes the body's place. Each
 * show replaces what the test looks at, so frame() has to be asked again after it.
 */
#include "chart_view_fixture.h"

#include "creation/charts/ui/bar_chart_view.h"
#include "creation/charts/ui/line_chart_view.h"
#include "creation/charts/ui/pie_chart_view.h"
#include "creation/charts/ui/radar_chart_view.h"
#include "creation/charts/ui/scatter_chart_view.h"
#include "kit/buttons.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

TEST_F(ChartViewTest, eachKindGetsItsViewTitledWithTheChartsTitle)
{
    // The two arrays run in parallel: kinds[i] is shown with samples[i]. The loop's bound comes
    // from kinds alone, so a new kind needs its sample at the same place, or samples is read past
    // its end.
    const std::pair<const char*, const char*> kinds[] = {{"bar", "barChartView"}, {"line", "lineChartView"},
                                                        {"pie", "pieChartView"}, {"scatter", "scatterChartView"},
                                                        {"radar", "radarChartView"}};
    const char* samples[] = {kSampleBar, kSampleLine, kSamplePie, kSampleScatter, kSampleRadar};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        show(chartRecordOf(kinds[i].first, samples[i]));
        ASSERT_NE(frame(), nullptr) << kinds[i].first;
        EXPECT_EQ(frame()->objectName(), QString::fromLatin1(kinds[i].second));
        EXPECT_FALSE(frame()->showsDataError()) << kinds[i].first;
        EXPECT_FALSE(frame()->titleLabel()->text().isEmpty());
        // With no style passed the chart measures 200 by 200 and carries no toolbar; the tests
        // that need the toolbar pass largeViewChartStyle().
        EXPECT_EQ(frame()->size(), QSize(200, 200));
        EXPECT_EQ(frame()->toolbar(), nullptr) << "the card shows no actions";
    }
}

TEST_F(ChartViewTest, unreadableRecordsGiveAnEmptyBoxAndAMissingTitleAnEmptyTitleLine)
{
    // Each pair fails for its own reason: a kind in the wrong case with good data, an unknown
    // kind, a title that is not text, JSON that is not an object, and text that is not JSON.
    const std::pair<const char*, const char*> unreadable[] = {
        {"Line", kSampleLine}, {"area", "{}"}, {"line", R"({"title":5})"}, {"pie", "[]"}, {"bar", "not json"}};
    for (const auto& [type, data] : unreadable) {
        show(chartRecordOf(type, data));
        EXPECT_EQ(frame(), nullptr) << type << " " << data;
        EXPECT_EQ(view->objectName(), QStringLiteral("emptyChart"));
        EXPECT_EQ(view->size(), QSize(0, 0));
    }
    // Here the title is absent, not of a wrong type, so the record still reads. The label stays
    // visible with a height above zero, which keeps its line in the layout.
    show(chartRecordOf("bar", R"({"datasets":[{"dataPoints":[{"x":1,"y":2}]}]})"));
    ASSERT_NE(frame(), nullptr);
    EXPECT_TRUE(frame()->titleLabel()->isVisible());
    EXPECT_EQ(frame()->titleLabel()->text(), QString());
    EXPECT_GT(frame()->titleLabel()->height(), 0);
}

TEST_F(ChartViewTest, dataTheBodyCannotDrawShowsTheErrorTextUnderTheTitle)
{
    // All five have a proper title, so they get past the reading stage that yields the empty box.
    // The fault sits deeper: text where a number belongs, or empty lists.
    const std::pair<const char*, const char*> bad[] = {
        {"scatter", R"({"title":"散点","dataPoints":[{"x":"一","y":1}]})"},
        {"line", R"({"title":"折线","datasets":[{"dataPoints":[{"x":1,"y":"3"}]}]})"},
        {"bar", R"({"title":"柱状","datasets":[]})"},
        {"pie", R"({"title":"饼图","sections":[{"value":"1","label":"甲"}]})"},
        {"radar", R"({"title":"雷达","categories":[],"dataSets":[{"label":"x","values":[]}]})"},
    };
    for (const auto& [type, data] : bad) {
        show(chartRecordOf(type, data), largeViewChartStyle());
        ASSERT_NE(frame(), nullptr) << type;
        EXPECT_TRUE(frame()->showsDataError()) << type;
        // The cast gives null when the body is still a plot, so the check after it also proves
        // that a label took the chart's place.
        auto* text = qobject_cast<QLabel*>(frame()->body());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("抱歉~当前图表数据错误无法绘制"));
        EXPECT_FALSE(frame()->titleLabel()->text().isEmpty());
        EXPECT_LT(frame()->titleLabel()->geometry().bottom(), text->geometry().top());
        EXPECT_NE(frame()->toolbar(), nullptr) << "the frame and its actions stay";
    }
}

TEST_F(ChartViewTest, theLargeViewsToolbarSitsOutsideTheCaptureBoundaryAtTheBottomRight)
{
    show(chartRecordOf("pie", kSamplePie), largeViewChartStyle());
    ChartFrame* chart = frame();
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->toolbar(), nullptr);
    // Grabbing a widget draws it with its children, so a toolbar with another parent stays out of
    // a picture taken of the boundary.
    EXPECT_NE(chart->toolbar()->parentWidget(), chart->captureBoundary());
    QStringList tooltips;
    std::vector<int> lefts;
    // The buttons come in child order, which need not be their order on screen; the x positions
    // are collected to check that the two agree.
    for (auto* button : chart->toolbar()->findChildren<AppIconButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        tooltips << button->tooltipText();
        lefts.push_back(button->x());
    }
    EXPECT_EQ(tooltips, (QStringList {QStringLiteral("同步到我的云空间"), QStringLiteral("复制图片"), QStringLiteral("下载图片")}));
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
    const QRect stack = chart->captureBoundary()->geometry();
    // The margin is 16 on each side, so a chart 400 wide would have a boundary 368 wide.
    EXPECT_EQ(stack, chart->rect().adjusted(16, 16, -16, -16));
    // QRect::right() and bottom() give the last pixel inside. Both operands are of that kind, so
    // the difference is the plain inset of 8.
    EXPECT_EQ(stack.right() - chart->toolbar()->geometry().right(), 8);
    EXPECT_EQ(stack.bottom() - chart->toolbar()->geometry().bottom(), 8);

    // An action switched off in the style has no button at all: actionButton gives null for it,
    // not a hidden widget.
    ChartStyle downloadOnly = largeViewChartStyle();
    downloadOnly.showCopyAction = false;
    downloadOnly.showSyncAction = false;
    show(chartRecordOf("pie", kSamplePie), downloadOnly);
    EXPECT_NE(frame()->actionButton(ChartFrame::kDownloadLabel), nullptr);
    EXPECT_EQ(frame()->actionButton(ChartFrame::kSyncLabel), nullptr);
    EXPECT_EQ(frame()->actionButton(ChartFrame::kCopyLabel), nullptr);
}

TEST_F(ChartViewTest, pointingAtAPieSectionTouchesItAndLeavingReleasesIt)
{
    show(chartRecordOf("pie", kSamplePie), largeViewChartStyle());
    auto* pie = qobject_cast<PieChartView*>(frame());
    ASSERT_NE(pie, nullptr);
    PiePlotArea* disc = pie->plotArea();
    ASSERT_NE(disc, nullptr);
    // An index of -1 means that no section is touched.
    EXPECT_EQ(pie->touchedIndex(), -1);
    const QPoint onSecond = disc->sectionCentre(1).toPoint();
    // The hit test is checked before the mouse is moved, so a failure here points to the geometry
    // and not to the event handling.
    EXPECT_EQ(disc->sectionAt(onSecond), 1);
    QTest::mouseMove(disc, onSecond);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return pie->touchedIndex() == 1; }));
    const std::vector<PieSectionPlot> touched = pie->sections();
    // The touched section grows by 10, from 200 to 210, while its neighbour keeps 200.
    EXPECT_EQ(touched[1].radius, 210);
    EXPECT_EQ(touched[1].labelFontSize, 18);
    EXPECT_EQ(touched[0].radius, 200);
    EXPECT_EQ(touched[0].label, QStringLiteral("45.0%"));

    // The point near the corner lies outside the round disc though still inside its widget, and
    // that is enough to release the section.
    QTest::mouseMove(disc, QPoint(2, 2));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return pie->touchedIndex() == -1; }));
    EXPECT_EQ(pie->sections()[1].radius, 200);
}

TEST_F(ChartViewTest, thePieDrawsEachSectionInItsColour)
{
    show(chartRecordOf("pie", kSamplePie), largeViewChartStyle());
    auto* pie = qobject_cast<PieChartView*>(frame());
    ASSERT_NE(pie, nullptr);
    PiePlotArea* disc = pie->plotArea();
    const QImage picture = disc->grab().toImage();
    const QColor expected[] = {QColor(0x3F51B5), QColor(0x009688), QColor(0xFFC107)};
    for (int i = 0; i < 3; ++i) {
        // Off the label, which sits at the section's centre.
        const QPointF centre = disc->sectionCentre(i);
        // The offset from the disc's middle is stretched by 1.6. With the middle at (200, 200) and
        // a section centre at (300, 200), the sample is taken at (360, 200), in the same direction
        // but farther out.
        const QPointF beside = QRectF(disc->rect()).center() + (centre - QRectF(disc->rect()).center()) * 1.6;
        EXPECT_EQ(picture.pixelColor(beside.toPoint()), expected[i]) << i;
    }
}

} // namespace
} // namespace ltt::creation::test
