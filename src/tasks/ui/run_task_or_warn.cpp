/*
 * Starts a task at once only if the controller is idle; otherwise the user gets a warning and
 * nothing is started.
 */
#include "tasks/ui/run_task_or_warn.h"

#include "kit/toasts.h"
#include "tasks/task_runner_controller.h"

namespace ltt::tasks {

void runTaskOrWarn(TaskRunnerController& controller, const QString& taskId, const QWidget* context)
{
    if (controller.state().isRunning) {
        showWarningToast(context, QString::fromUtf8(kBusyWarning));
        return;
    }
    (void)controller.executeTaskNow(taskId);
}

} // namespace ltt::tasks
