#pragma once

// What the rest of the application uses of the planned tasks: the records, the planned-task
// store, the runner service and its shared controller, and the install function the
// application's composition root calls once per process.

#include "tasks/planned_creation_bloc.h"
#include "tasks/planned_task.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"

namespace ltt::tasks {

// Registers TaskRunnerService (lazy) and PlannedCreationBloc with every launch, and the
// runner's start-up step in its slot.
void installTasks();

} // namespace ltt::tasks
