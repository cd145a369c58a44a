#pragma once

#include "creation/charts/chart_plots.h"
#include "creation/charts/ui/chart_frame.h"

namespace ltt::creation {

// A polygon web of rings with one filled polygon per data set and, in the large view, a legend
// column beside it.
class RadarChartView : public ChartFrame {
    Q_OBJECT
public:
    RadarChartView(RadarChartSpec chartSpec, ChartStyle style, QWidget* parent = nullptr);

protected:
    QWidget* buildBody() override;

private:
    RadarChartSpec m_spec;
};

// The web itself, painted from the plot.
class RadarPlotArea : public QWidget {
    Q_OBJECT
public:
    RadarPlotArea(RadarPlot plot, ChartStyle style, QWidget* parent = nullptr);

    const RadarPlot& plot() const { return m_plot; }
    // Where a value of category `index` sits, in widget coordinates.
    QPointF cornerAt(int index, double value) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    double webRadius() const;

    RadarPlot m_plot;
    ChartStyle m_style;
};

} // namespace ltt::creation
