#include "tasks/planned/planned_runner_link.h"

#include "tasks/task_runner_controller.h"

namespace ltt::tasks::planned {

RunningTaskProbe sharedRunnerProbe()
{
    return []() -> std::optional<QString> {
        const auto controller = liveTaskRunnerController();
        if (!controller)
            return std::nullopt;
        const TaskRunnerState& state = controller->state();
        if (!state.isRunning || !state.currentTask)
            return std::nullopt;
        return state.currentTask->id;
    };
}

void expandRunnerPanel()
{
    // showPanel does nothing when the panel is already shown, and tells its listeners otherwise.
    sharedTaskRunnerController()->showPanel();
}

} // namespace ltt::tasks::planned
