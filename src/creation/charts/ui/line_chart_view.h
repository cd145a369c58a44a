#pragma once

#include "creation/charts/chart_spec.h"
#include "creation/charts/ui/chart_frame.h"

namespace ltt::creation {

// One smooth line with dots per data set, over sorted x values or sorted categories.
class LineChartView : public ChartFrame {
    Q_OBJECT
public:
    LineChartView(LineChartSpec chartSpec, ChartStyle style, QWidget* parent = nullptr);

protected:
    QWidget* buildBody() override;

private:
    LineChartSpec m_spec;
};

} // namespace ltt::creation
