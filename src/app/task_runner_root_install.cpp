#include "app/task_runner_root_install.h"

#include "app/main_content.h"
#include "tasks/ui/task_runner_root.h"

namespace ltt {

void installTaskRunnerRoot()
{
    addShellSlotsHook([](HomeShellSlots& slots) {
        slots.taskRunnerRoot = [](HomeShellScreen&, const UserProfile&) -> QWidget* { return new tasks::TaskRunnerRoot; };
    });
}

} // namespace ltt
