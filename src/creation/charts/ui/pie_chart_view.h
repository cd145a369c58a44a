#pragma once

#include "creation/charts/chart_plots.h"
#include "creation/charts/ui/chart_frame.h"

namespace ltt::creation {

class PiePlotArea;

// A full disc of sections with their shares, the touched section drawn larger, and a legend row
// that scrolls sideways.
class PieChartView : public ChartFrame {
    Q_OBJECT
public:
    PieChartView(PieChartSpec chartSpec, ChartStyle style, QWidget* parent = nullptr);

    int touchedIndex() const { return m_touchedIndex; }
    // What the disc draws now; empty while the data cannot be drawn.
    std::vector<PieSectionPlot> sections() const;
    PiePlotArea* plotArea() const { return m_plot; }

protected:
    QWidget* buildBody() override;

private:
    void touch(int index);

    PieChartSpec m_spec;
    int m_touchedIndex = -1;
    PiePlotArea* m_plot = nullptr;
};

// The disc itself: painted from the sections, reporting the section under the pointer.
class PiePlotArea : public QWidget {
    Q_OBJECT
public:
    PiePlotArea(std::vector<PieSectionPlot> sections, std::function<void(int)> onTouch, QWidget* parent = nullptr);

    void setSections(std::vector<PieSectionPlot> sections);
    const std::vector<PieSectionPlot>& sections() const { return m_sections; }
    // The section under a point of the widget, or -1.
    int sectionAt(const QPointF& point) const;
    // The middle of a section's arc at half its radius, where its label sits.
    QPointF sectionCentre(int index) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    double startAngle(int index) const; // degrees clockwise from three o'clock
    double sweepAngle(int index) const;

    std::vector<PieSectionPlot> m_sections;
    std::function<void(int)> m_onTouch;
    double m_total = 0;
};

} // namespace ltt::creation
