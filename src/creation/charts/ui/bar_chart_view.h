#pragma once

#include "creation/charts/chart_spec.h"
#include "creation/charts/ui/chart_frame.h"

namespace ltt::creation {

// Bars grouped by category, one per data set, on a nice value axis.
class BarChartView : public ChartFrame {
    Q_OBJECT
public:
    BarChartView(BarChartSpec chartSpec, ChartStyle style, QWidget* parent = nullptr);

protected:
    QWidget* buildBody() override;

private:
    BarChartSpec m_spec;
};

} // namespace ltt::creation
