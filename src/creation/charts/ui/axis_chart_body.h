#pragma once

// The body of the line, bar and scatter views: a Qt Charts view with what the three share (no
// legend, no zoom or pan, axis lines at the bottom and left only, 150 ms linear animation of
// changes) and the theme's colours, which follow every theme change.

#include "creation/charts/nice_axis_scale.h"

#include <QChartView>
#include <QStringList>

#include <vector>

class QAbstractAxis;
class QValueAxis;

namespace ltt::creation {

class AxisChartBody : public QChartView {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 150;

    explicit AxisChartBody(QWidget* parent = nullptr);

    // A value axis from the scale's nice ends, a tick every `interval` from niceMin, labels in
    // printf `format` at `fontSize`.
    QValueAxis* addValueAxis(Qt::Alignment side, const NiceAxisScale& scale, double interval, const QString& format,
                             double fontSize);
    // Fixes the axis style and attaches the axis to every series of the chart.
    void addAxis(QAbstractAxis* axis, Qt::Alignment side, double fontSize);

    // Qt's category axes key their labels by text; equal texts get invisible marks to differ.
    static QStringList distinctAxisLabels(const QStringList& labels);

private:
    void applyTheme();

    std::vector<QAbstractAxis*> m_axes;
};

} // namespace ltt::creation
