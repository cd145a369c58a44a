#pragma once

// The one way from a chart record to a chart view: the charts panel, its cards and the preview
// draw every chart through buildChartView.

#include "creation/charts/chart_spec.h"
#include "creation/charts/chart_style.h"

#include <QString>

#include <functional>
#include <map>

class QWidget;

namespace ltt::creation {

using ChartViewBuilder = std::function<QWidget*(const ChartSpec& chartSpec, const ChartStyle& style, QWidget* parent)>;

// "line", "bar", "pie", "scatter", "radar" to the constructor of their view.
[[nodiscard]] const std::map<QString, ChartViewBuilder>& chartBuilders();

// The view of the record in `style`, titled with the chart's title (empty when it has none). A
// record that cannot be read, or of a type without a view, gives an empty box: the caller never
// sees the failure.
[[nodiscard]] QWidget* buildChartView(const ChartRecord& record, const ChartStyle& style = defaultChartStyle(),
                                      QWidget* parent = nullptr);

} // namespace ltt::creation
