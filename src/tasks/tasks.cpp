/*
 * Hands over the callbacks that build this module's objects: the runner service comes from its own
 * factory when the lazy singleton is made, the bloc is made as soon as the registration runs.
 */
#include "tasks/tasks.h"

#include "core/service_registry.h"
#include "core/startup_steps.h"
#include "tasks/task_runner_init_task.h"

namespace ltt::tasks {

void installTasks()
{
    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        registry.registerLazySingleton<TaskRunnerService>([] { return TaskRunnerService::create(); });
        registry.registerSingleton<PlannedCreationBloc>(std::make_shared<PlannedCreationBloc>());
    });
    StartupSteps::addFactory(StartupSlot::taskRunner, [] { return std::unique_ptr<StartupTask>(std::make_unique<TaskRunnerInitTask>()); });
}

} // namespace ltt::tasks
