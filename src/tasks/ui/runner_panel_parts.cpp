/*
 * Supplies a rounded box coloured by callbacks, a round icon built on that box, and the guarded
 * start of a task. The box asks its callbacks at every paint and stores no colour itself.
 * Callbacks that read the theme thus follow a theme change through the repaint alone.
 */
#include "tasks/ui/runner_panel_parts.h"

#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "tasks/task_runner_controller.h"

#include <QPainter>

namespace ltt::tasks {

PanelBox::PanelBox(std::function<QColor()> fill, std::function<QColor()> border, int radius, double borderWidth, QWidget* parent)
    : QWidget(parent), m_fill(std::move(fill)), m_border(std::move(border)), m_radius(radius), m_borderWidth(borderWidth)
{
    onThemeChanged(this, [this] { update(); });
}

void PanelBox::setColors(std::function<QColor()> fill, std::function<QColor()> border)
{
    m_fill = std::move(fill);
    m_border = std::move(border);
    update();
}

void PanelBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen width keeps the stroke inside the widget: a 2 px border insets the box by 1 px.
    // Without a border callback there is no inset.
    const double inset = m_border ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_border ? QPen(m_border(), m_borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_fill ? QBrush(m_fill()) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, m_radius, m_radius);
}

QWidget* makeIconCircle(const QString& icon, int diameter, int iconSize, QColor fill, QColor iconColor, QWidget* parent)
{
    // The fill is captured by value, so this circle keeps its colour when the theme changes.
    auto* circle = new PanelBox([fill] { return fill; }, {}, diameter / 2, 1, parent);
    circle->setFixedSize(diameter, diameter);
    auto* glyph = new SvgIcon(icon, iconSize, iconColor, IconBlendMode::srcIn, circle);
    // No layout places the glyph, so it is centred by hand: a 20 px icon in a 36 px circle starts
    // at (36 - 20) / 2 = 8.
    glyph->setGeometry((diameter - iconSize) / 2, (diameter - iconSize) / 2, iconSize, iconSize);
    return circle;
}

void runTaskOrWarn(TaskRunnerController& controller, const QString& taskId, const QWidget* context)
{
    if (controller.state().isRunning) {
        showWarningToast(context, QString::fromUtf8(kBusyWarning));
        return;
    }
    (void)controller.executeTaskNow(taskId);
}

} // namespace ltt::tasks

#include "moc_runner_panel_parts.cpp"
