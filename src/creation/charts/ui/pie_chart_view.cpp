/*
 * Paints a pie by hand above a legend that can scroll sideways. PiePlotArea turns mouse positions
 * into a section index and reports it through a callback; PieChartView::touch then rebuilds the
 * sections for that index and hands them back to the same widget. Painting, hit testing and label
 * placement share startAngle and sweepAngle, so they agree on where a section lies. Angles are in
 * degrees, clockwise from three o'clock.
 */
#include "creation/charts/ui/pie_chart_view.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace ltt::creation {

namespace {

struct PieMetrics {
    static constexpr int kLegendGap = 12;
    static constexpr double kSectionsSpace = 0.5;
};

// A row wider than the chart scrolls sideways under the wheel; a scroll bar would cover it.
class PieLegendRow : public QScrollArea {
public:
    PieLegendRow()
    {
        setObjectName(QStringLiteral("pieLegend"));
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // A sideways movement wins over a vertical one. Turning the wheel down by one usual notch
        // gives -120 and moves the row 120 to the right; the scroll bar keeps the value within its
        // range.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (delta.x() ? delta.x() : delta.y()));
        // Keeps the event from also scrolling an area around the chart.
        event->accept();
    }
};

QWidget* buildChartLegend(const PieChartSpec& chartSpec, const ChartStyle& style)
{
    auto* scroll = new PieLegendRow;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each entry is the kit's legend line with the style's spacing on either side.
    for (const PieSection& section : chartSpec.sections) {
        auto* entry = new LegendSwatch(QColor::fromRgba(section.color), section.label, row);
        entry->setObjectName(QStringLiteral("PieLegendItem"));
        layout->addSpacing(qRound(style.legendItemSpacing));
        layout->addWidget(entry);
        layout->addSpacing(qRound(style.legendItemSpacing));
    }
    // The scroll area does not resize its widget here, so the row must take its full size itself
    // or the entries would be cut off.
    row->adjustSize();
    scroll->setWidget(row);
    // The scroll area fills its widget by default; the legend stands on the chart's surface.
    row->setAutoFillBackground(false);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    scroll->setFixedHeight(row->sizeHint().height());
    return scroll;
}

} // namespace

PieChartView::PieChartView(PieChartSpec chartSpec, ChartStyle style, QWidget* parent)
    : ChartFrame(std::move(style), parent), m_spec(std::move(chartSpec))
{
    setObjectName(QStringLiteral("pieChartView"));
    rebuildBody();
}

// Empty while there is no plot, such as after a build that threw.
std::vector<PieSectionPlot> PieChartView::sections() const
{
    return m_plot && !showsDataError() ? m_plot->sections() : std::vector<PieSectionPlot> {};
}

QWidget* PieChartView::buildBody()
{
    // Cleared before anything can throw: rebuildBody deletes the old body, and touch and sections
    // must not reach a plot inside it.
    m_plot = nullptr;
    // Comes before the widgets are created, so an exception here leaves no parentless widget
    // behind.
    std::vector<PieSectionPlot> sections = buildPieSections(m_spec, m_touchedIndex, style());
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PieMetrics::kLegendGap);
    m_plot = new PiePlotArea(std::move(sections), [this](int index) { touch(index); }, body);
    // A dimension the style does not give falls back to QWIDGETSIZE_MAX, which is no limit.
    if (style().width || style().height)
        m_plot->setMaximumSize(qRound(style().width.value_or(QWIDGETSIZE_MAX)), qRound(style().height.value_or(QWIDGETSIZE_MAX)));
    column->addWidget(m_plot, 1);
    column->addWidget(buildChartLegend(m_spec, style()));
    return body;
}

void PieChartView::touch(int index)
{
    // Mouse moves arrive in quick succession, mostly within one section, so an unchanged index
    // does no work. An index of -1 means no section.
    if (index == m_touchedIndex || !m_plot)
        return;
    m_touchedIndex = index;
    // Swaps the data and keeps the widget, because this runs inside that widget's own mouse
    // handler.
    m_plot->setSections(buildPieSections(m_spec, m_touchedIndex, style()));
}

PiePlotArea::PiePlotArea(std::vector<PieSectionPlot> sections, std::function<void(int)> onTouch, QWidget* parent)
    : QWidget(parent), m_onTouch(std::move(onTouch))
{
    setObjectName(QStringLiteral("piePlotArea"));
    // Without tracking, moves would be reported only while a button is held down.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(20, 20);
    setSections(std::move(sections));
    onThemeChanged(this, [this] { update(); });
}

void PiePlotArea::setSections(std::vector<PieSectionPlot> sections)
{
    m_sections = std::move(sections);
    // The angles are shares of this total, so it has to be renewed together with the sections.
    m_total = 0;
    for (const PieSectionPlot& section : m_sections)
        m_total += section.value;
    update();
}

// Adds up the sweeps before the index: values 1, 1 and 2 sweep 90, 90 and 180 degrees, so section
// 2 starts at 180.
double PiePlotArea::startAngle(int index) const
{
    double angle = 0;
    for (int i = 0; i < index; ++i)
        angle += sweepAngle(i);
    return angle;
}

double PiePlotArea::sweepAngle(int index) const
{
    // A total of zero gives each section a sweep of 0 instead of a division by zero.
    return m_total == 0 ? 0 : m_sections[std::size_t(index)].value / m_total * 360;
}

// Finds the section by angle first and then checks the distance against that section's own radius,
// since radii may differ. Outside it the result is -1.
int PiePlotArea::sectionAt(const QPointF& point) const
{
    const QPointF offset = point - QRectF(rect()).center();
    const double distance = std::hypot(offset.x(), offset.y());
    // Clockwise from three o'clock, as the sections are laid out.
    double angle = std::atan2(offset.y(), offset.x()) * 180 / std::numbers::pi;
    // atan2 gives -180 to 180, and y grows downwards on screen: a point straight above the centre
    // is at -90, which becomes 270.
    if (angle < 0)
        angle += 360;
    for (int i = 0; i < int(m_sections.size()); ++i) {
        const double start = startAngle(i);
        // The end is excluded, so a point on a border belongs to the section that starts there,
        // and a section without sweep is never hit.
        if (angle >= start && angle < start + sweepAngle(i))
            return distance <= m_sections[std::size_t(i)].radius ? i : -1;
    }
    return -1;
}

// The point halfway out along the middle of the section: for a start of 0, a sweep of 90 and a
// radius of 100 it lies 50 from the centre at 45 degrees, about 35 right and 35 down.
QPointF PiePlotArea::sectionCentre(int index) const
{
    const double middle = (startAngle(index) + sweepAngle(index) / 2) * std::numbers::pi / 180;
    const double reach = m_sections[std::size_t(index)].radius / 2;
    return QRectF(rect()).center() + QPointF(std::cos(middle) * reach, std::sin(middle) * reach);
}

void PiePlotArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < int(m_sections.size()); ++i) {
        const PieSectionPlot& section = m_sections[std::size_t(i)];
        // arcTo takes the box of the whole circle, so its sides are twice the radius.
        const QRectF box(centre.x() - section.radius, centre.y() - section.radius, 2 * section.radius, 2 * section.radius);
        QPainterPath slice(centre);
        // Qt counts angles anticlockwise; the sections go clockwise.
        slice.arcTo(box, -startAngle(i), -sweepAngle(i));
        slice.closeSubpath();
        p.fillPath(slice, QColor::fromRgba(section.color));
    }
    // The gaps are lines in the surface colour, drawn after all the slices so that no slice covers
    // them. A single section gets none, as it would show a cut at three o'clock.
    if (m_sections.size() > 1) {
        p.setPen(QPen(applicationTheme().colorScheme.surface, PieMetrics::kSectionsSpace));
        for (int i = 0; i < int(m_sections.size()); ++i) {
            const double angle = startAngle(i) * std::numbers::pi / 180;
            // Runs 10 past the section's radius, where the line blends into the surface.
            const double reach = m_sections[std::size_t(i)].radius + 10;
            p.drawLine(centre, centre + QPointF(std::cos(angle) * reach, std::sin(angle) * reach));
        }
    }
    p.setPen(Qt::white);
    // A pass of its own, so that neither slices nor gap lines cover a label.
    for (int i = 0; i < int(m_sections.size()); ++i) {
        const PieSectionPlot& section = m_sections[std::size_t(i)];
        if (section.label.isEmpty() || sweepAngle(i) == 0)
            continue;
        p.setFont(uiFont(section.labelFontSize, 700));
        const QPointF at = sectionCentre(i);
        // The box of 120 by 40 is centred on the point, and the text is centred in the box.
        p.drawText(QRectF(at.x() - 60, at.y() - 20, 120, 40), Qt::AlignCenter, section.label);
    }
}

void PiePlotArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_onTouch)
        m_onTouch(sectionAt(event->position()));
}

void PiePlotArea::mousePressEvent(QMouseEvent* event)
{
    if (m_onTouch)
        m_onTouch(sectionAt(event->position()));
}

void PiePlotArea::leaveEvent(QEvent*)
{
    // No further move arrives once the pointer has left, so the touched section has to be reset
    // here.
    if (m_onTouch)
        m_onTouch(-1);
}

} // namespace ltt::creation

#include "moc_pie_chart_view.cpp"
