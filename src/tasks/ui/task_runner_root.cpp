#include "tasks/ui/task_runner_root.h"

#include "core/logging.h"
#include "shell/kit/theme.h"
#include "shell/provided_holders.h"
#include "tasks/task_runner_controller.h"
#include "tasks/ui/running_task_view.h"
#include "tasks/ui/upcoming_task_view.h"

#include <QEvent>
#include <QPainter>
#include <QStackedLayout>

namespace ltt::tasks {

TaskRunnerRoot::TaskRunnerRoot(QWidget* parent) : QWidget(parent), m_controller(sharedTaskRunnerController())
{
    setObjectName(QStringLiteral("TaskRunnerRoot"));
    writeConsoleLine(QStringLiteral("【TaskRunnerRoot】created"));
    setAutoFillBackground(true);
    HolderProvider::on(this)->provide<TaskRunnerController>(m_controller);
    m_stack = new QStackedLayout(this);
    m_running = new RunningTaskView(*m_controller, [](const QString& taskId, const QString& message) {
        logWarn(QStringLiteral("【TaskRunnerRoot】task %1 failed: %2").arg(taskId, message));
    }, this);
    m_upcoming = new UpcomingTaskView(*m_controller, this);
    m_stack->addWidget(m_running);
    m_stack->addWidget(m_upcoming);
    connect(m_controller.get(), &TaskRunnerController::changed, this, &TaskRunnerRoot::follow);
    follow();
}

TaskRunnerRoot::~TaskRunnerRoot()
{
    writeConsoleLine(QStringLiteral("【TaskRunnerRoot】removed"));
}

bool TaskRunnerRoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void TaskRunnerRoot::follow()
{
    const TaskRunnerState& state = m_controller->state();
    m_stack->setCurrentWidget(state.isRunning || !state.nextRunTime ? static_cast<QWidget*>(m_running) : m_upcoming);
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

void TaskRunnerRoot::place()
{
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int width = std::min(kSheetWidth, area.width());
    setGeometry(area.right() - width + 1, area.top(), width, area.height());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appColors().surface);
    setPalette(palette);
}

} // namespace ltt::tasks
