/*
 * Takes the runner service from the registry at start-up and keeps only a weak reference, so that
 * disposal later reaches the service only while something else still owns it.
 */
#include "tasks/task_runner_init_task.h"

#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"

namespace ltt::tasks {

QCoro::Task<void> TaskRunnerInitTask::run(StartupContext& context)
{
    m_service = context.registry.get<TaskRunnerService>();
    co_return;
}

QCoro::Task<void> TaskRunnerInitTask::dispose()
{
    if (auto controller = liveTaskRunnerController())
        controller->destroyTaskRunnerController();
    if (auto service = m_service.lock())
        service->disposeTaskRunnerService();
    co_return;
}

} // namespace ltt::tasks
