/*
 * Draws a radar chart: a web of rings with a filled polygon per data set, labels around it and, if
 * the style asks, a legend beside it. The view turns its spec into a RadarPlot when the body is
 * built; the plot area then owns that plot and paints from it. webRadius measures the room the
 * labels leave, cornerAt turns a category and a value into a point, and paintEvent places its
 * shapes and labels by those points. No geometry is cached, so a resize or theme change needs just
 * a repaint.
 */
#include "creation/charts/ui/radar_chart_view.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace ltt::creation {

namespace {

struct RadarMetrics {
    static constexpr int kLineGap = 4;
    static constexpr double kFillOpacity = 0.4;
    static constexpr double kOutlineWidth = 2;
    static constexpr double kLabelGap = 4;
};

QWidget* buildRadarLegend(const std::vector<ChartDataset>& dataSets)
{
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("radarLegend"));
    auto* column = new QVBoxLayout(legend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2 * RadarMetrics::kLineGap);
    column->addStretch();
    const LegendSwatchOptions look {16, 8, applicationTheme().bodyMedium.fontSize, 400};
    for (const ChartDataset& dataset : dataSets)
        column->addWidget(new LegendSwatch(QColor::fromRgba(dataset.color), dataset.label, look, legend));
    column->addStretch();
    return legend;
}

} // namespace

RadarChartView::RadarChartView(RadarChartSpec chartSpec, ChartStyle style, QWidget* parent)
    : ChartFrame(std::move(style), parent), m_spec(std::move(chartSpec))
{
    setObjectName(QStringLiteral("radarChartView"));
    // Called here because a virtual call during ChartFrame's constructor could not reach this
    // class's buildBody, and m_spec would not be set yet.
    rebuildBody();
}

QWidget* RadarChartView::buildBody()
{
    RadarPlot plot = buildRadarPlot(m_spec, style());
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    const int padding = qRound(style().padding);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(0);
    // The legend reads plot.dataSets, so it must be built before the plot is moved into the area
    // below.
    if (style().showRadarLegend)
        row->addWidget(buildRadarLegend(plot.dataSets));
    row->addWidget(new RadarPlotArea(std::move(plot), style(), body), 1);
    return body;
}

RadarPlotArea::RadarPlotArea(RadarPlot plot, ChartStyle style, QWidget* parent)
    : QWidget(parent), m_plot(std::move(plot)), m_style(std::move(style))
{
    setObjectName(QStringLiteral("radarPlotArea"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(20, 20);
    onThemeChanged(this, [this] { update(); });
}

QFont RadarPlotArea::labelFont() const
{
    if (m_style.radarLabelStyle)
        return uiFont(m_style.radarLabelStyle->fontSize, m_style.radarLabelStyle->fontWeight);
    return applicationTheme().bodyMedium.font();
}

// Takes the label room off half the widget both ways and uses the smaller result. At 300 by 200,
// with a widest label of 40 and a text height of 16, across is 150 - 40 - 4 = 106 and down is 100
// - 16 - 4 = 80, so the radius is 80. The floor of 4 keeps it positive in a tiny widget.
double RadarPlotArea::webRadius() const
{
    const QFontMetricsF metrics(labelFont());
    double widest = 0;
    for (const QString& category : m_plot.categories)
        widest = std::max(widest, metrics.horizontalAdvance(category));
    const double across = width() / 2.0 - widest - RadarMetrics::kLabelGap;
    const double down = height() / 2.0 - metrics.height() - RadarMetrics::kLabelGap;
    return std::max(4.0, std::min(across, down));
}

QPointF RadarPlotArea::cornerAt(int index, double value) const
{
    // The first category points up; the others follow clockwise.
    const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * index / double(m_plot.categories.size());
    const double reach = webRadius() * m_plot.fraction(value);
    // Widget y grows downwards, so a growing angle turns clockwise: with four categories, index 1
    // has angle 0 and points right.
    return QRectF(rect()).center() + QPointF(std::cos(angle) * reach, std::sin(angle) * reach);
}

void RadarPlotArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ApplicationTheme& theme = applicationTheme();
    const int corners = int(m_plot.categories.size());
    const QPointF centre = QRectF(rect()).center();
    const auto ring = [&](double fraction) {
        QPolygonF polygon;
        for (int i = 0; i < corners; ++i)
            polygon << cornerAt(i, m_plot.scaleMin + fraction * (m_plot.scaleMax - m_plot.scaleMin));
        return polygon;
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme.dividerColor, 1));
    // The outermost ring is left to the end, over the tips of the spokes. With a tickCount of 4
    // this loop draws at 0.25, 0.5 and 0.75.
    for (int tick = 1; tick < m_plot.tickCount; ++tick)
        p.drawPolygon(ring(double(tick) / m_plot.tickCount));
    for (int i = 0; i < corners; ++i)
        p.drawLine(centre, cornerAt(i, m_plot.scaleMax));
    p.setPen(QPen(theme.hintColor, 1));
    p.drawPolygon(ring(1));

    for (const ChartDataset& dataset : m_plot.dataSets) {
        const QColor colour = QColor::fromRgba(dataset.color);
        QPolygonF polygon;
        for (int i = 0; i < corners; ++i)
            polygon << cornerAt(i, dataset.values[std::size_t(i)]);
        p.setPen(QPen(colour, RadarMetrics::kOutlineWidth));
        // The data set's own alpha scales the fill: at 0.5 it becomes 0.4 * 0.5 = 0.2.
        p.setBrush(withAlpha(colour, RadarMetrics::kFillOpacity * colour.alphaF()));
        p.drawPolygon(polygon);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const QPointF& corner : polygon)
            p.drawEllipse(corner, m_style.radarEntryRadius, m_style.radarEntryRadius);
    }

    p.setFont(labelFont());
    p.setPen(theme.colorScheme.onSurface);
    const QFontMetricsF metrics(p.font());
    for (int i = 0; i < corners; ++i) {
        const QString& name = m_plot.categories[i];
        const QPointF tip = cornerAt(i, m_plot.scaleMax);
        const QPointF direction = tip - centre;
        // The lower bound avoids dividing by zero when the tip falls on the centre.
        const double length = std::max(1.0, std::hypot(direction.x(), direction.y()));
        const QPointF at = tip + direction / length * RadarMetrics::kLabelGap;
        const QSizeF size(metrics.horizontalAdvance(name), metrics.height());
        // Labels stand outside the web: right of corners on the right, left on the left,
        // above the top corner and below the bottom one.
        const double dx = direction.x() / length;
        const double dy = direction.y() / length;
        // A component within 0.3 of zero centres the label on that axis. With five categories,
        // index 1 lies at -18 degrees: dx is about 0.95, so the label starts at the point, and dy
        // about -0.31, so it sits above it.
        const double left = dx > 0.3 ? at.x() : dx < -0.3 ? at.x() - size.width() : at.x() - size.width() / 2;
        const double top = dy > 0.3 ? at.y() : dy < -0.3 ? at.y() - size.height() : at.y() - size.height() / 2;
        p.drawText(QRectF(QPointF(left, top), size), Qt::AlignCenter, name);
    }
}

} // namespace ltt::creation

#include "moc_radar_chart_view.cpp"
