/*
 * Gives the chart widget tests a sample of each chart kind and a fixture that turns a record and a
 * style into a shown view. show builds and sizes the view and lets pending events run, so that
 * geometry can be read afterwards, and frame then gives access to it as a ChartFrame. The fixture
 * owns one view at a time.
 */
#pragma once

// Chart views built from records as the charts panel builds them, shown offscreen.

#include "creation/charts/ui/chart_builders.h"
#include "creation/charts/ui/chart_frame.h"
#include "kit/theme.h"
#include "support/spin.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::creation::test {

inline ChartRecord chartRecordOf(const char* type, const char* data)
{
    return {QString::fromLatin1(type), QString::fromUtf8(data)};
}

// One of each kind, with a title.
inline const char* const kSampleBar = R"({"chart_type":"bar","title":"月度销量","datasets":[
    {"label":"A","color":"#4CAF50","dataPoints":[{"x":"一月","y":3},{"x":"二月","y":5},{"x":"三月","y":2}]},
    {"label":"B","color":"#FF9800","dataPoints":[{"x":"二月","y":4},{"x":"三月","y":6}]}]})";
// The x values are numbers with gaps, 2023 in the first series and 2020 in the second, so the axis
// is numeric.
inline const char* const kSampleLine = R"({"chart_type":"line","title":"用户增长","datasets":[
    {"color":"#2196F3","dataPoints":[{"x":2019,"y":12},{"x":2020,"y":18},{"x":2021,"y":15},{"x":2022,"y":26},{"x":2024,"y":31}]},
    {"color":"#E91E63","dataPoints":[{"x":2019,"y":8},{"x":2021,"y":11},{"x":2023,"y":20}]}]})";
// The values add up to 100, so a section's share equals its value.
inline const char* const kSamplePie = R"({"chart_type":"pie","title":"渠道占比","sections":[
    {"value":45,"label":"搜索","color":"#3F51B5"},{"value":30,"label":"社交","color":"#009688"},
    {"value":25,"label":"直接访问","color":"#FFC107"}]})";
inline const char* const kSampleScatter = R"({"chart_type":"scatter","title":"阅读时长与点赞","dataPoints":[
    {"x":1.5,"y":12},{"x":2.2,"y":30},{"x":3.8,"y":26},{"x":4.1,"y":44},{"x":6.0,"y":52}]})";
inline const char* const kSampleRadar = R"({"chart_type":"radar","title":"文章综合评分","categories":["原创性","可读性","结构","深度","时效"],
    "dataSets":[{"label":"本文","values":[8,7,9,6,8],"color":"#673AB7"},{"label":"平均","values":[6,6,7,5,6],"color":"#FF5722"}]})";

class ChartViewTest : public ::testing::Test {
protected:
    // ThemeController is shared between tests, so a dark theme set by one would carry over to the
    // next. The view is deleted first and doesn't see the change.
    void TearDown() override
    {
        view.reset();
        ThemeController::instance().setBrightness(Brightness::light, false);
    }

    // The view of a record, shown; a style without a width gets `size`.
    QWidget* show(const ChartRecord& record, const ChartStyle& style = defaultChartStyle(), QSize size = QSize(900, 800))
    {
        // The previous view is deleted here, which makes pointers from an earlier show or frame
        // invalid.
        view.reset(buildChartView(record, style));
        if (!style.width)
            view->resize(size.width(), view->height());
        view->show();
        QApplication::processEvents();
        return view.get();
    }
    // Null before the first show, or when the view is another type of widget.
    ChartFrame* frame() const { return qobject_cast<ChartFrame*>(view.get()); }

    std::unique_ptr<QWidget> view;
};

} // namespace ltt::creation::test
