#pragma once

#include "creation/charts/chart_spec.h"
#include "creation/charts/ui/chart_frame.h"

namespace ltt::creation {

// A dot per point on two nice value axes.
class ScatterChartView : public ChartFrame {
    Q_OBJECT
public:
    ScatterChartView(ScatterChartSpec chartSpec, ChartStyle style, QWidget* parent = nullptr);

protected:
    QWidget* buildBody() override;

private:
    ScatterChartSpec m_spec;
};

} // namespace ltt::creation
