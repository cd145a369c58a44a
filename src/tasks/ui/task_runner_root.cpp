/*
 * Hosts the task runner sheet over its parent widget and owns the panel inside it. Controller
 * changes show or hide the sheet, while resizes of the parent and steps of the panel's entrance
 * only move it. Its geometry comes from the parent's current size plus the panel's slide offset,
 * so the panel must exist before the first placement.
 */
#include "tasks/ui/task_runner_root.h"

#include "core/logging.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"
#include "tasks/task_runner_controller.h"
#include "tasks/ui/runner_panel_parts.h"
#include "tasks/ui/task_runner_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::tasks {

using RM = RunnerPanelMetrics;

TaskRunnerRoot::TaskRunnerRoot(QWidget* parent) : QWidget(parent), m_controller(sharedTaskRunnerController())
{
    setObjectName(QStringLiteral("TaskRunnerRoot"));
    writeConsoleLine(QStringLiteral("【TaskRunnerRoot】created"));
    HolderProvider::on(this)->provide<TaskRunnerController>(m_controller);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 0);
    m_panel = new TaskRunnerPanel(*m_controller, this);
    column->addWidget(m_panel);
    connect(m_controller.get(), &TaskRunnerController::changed, this, &TaskRunnerRoot::follow);
    connect(m_panel, &TaskRunnerPanel::entranceChanged, this, &TaskRunnerRoot::place);
    onThemeChanged(this, [this] { update(); });
    // Takes up the current parent and visibility without waiting for a change signal.
    follow();
}

TaskRunnerRoot::~TaskRunnerRoot()
{
    // The panel and its views hold the controller by reference: they go while this still holds it.
    delete m_panel;
    writeConsoleLine(QStringLiteral("【TaskRunnerRoot】removed"));
}

RunningTaskView* TaskRunnerRoot::runningView() const
{
    return m_panel->runningView();
}

bool TaskRunnerRoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void TaskRunnerRoot::follow()
{
    // The resize filter moves along when the sheet has a new parent, so the old host no longer
    // triggers place().
    if (parentWidget() != m_host) {
        if (m_host)
            m_host->removeEventFilter(this);
        m_host = parentWidget();
        if (m_host)
            m_host->installEventFilter(this);
    }
    const bool shown = m_controller->isPanelVisible() && !m_controller->isDisposed();
    if (shown)
        place();
    setVisible(shown);
    if (shown)
        raise();
}

QRect TaskRunnerRoot::sheetGeometry() const
{
    if (!parentWidget())
        return {};
    const QRect area = parentWidget()->rect();
    const int width = int(area.width() * RM::kWidthShare);
    const int height = int(area.height() * RM::kHeightShare);
    // QRect::bottom() is top + height - 1, hence the + 1: in an area 800 high from 0, a sheet 600
    // high starts at 799 + 1 - 600 = 200.
    return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

void TaskRunnerRoot::place()
{
    if (!parentWidget())
        return;
    setGeometry(sheetGeometry().translated(0, int(m_panel->slideOffset())));
}

void TaskRunnerRoot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = RM::kSheetRadius;
    // Extending the box by r puts the lower rounded corners and bottom line outside the widget,
    // where they are clipped; the half pixels keep the 1 px border sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, r);
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    painter.setPen(QPen(appColors().border, 1));
    painter.setBrush(appColors().surface);
    painter.drawPath(path);
}

} // namespace ltt::tasks

#include "moc_task_runner_root.cpp"
