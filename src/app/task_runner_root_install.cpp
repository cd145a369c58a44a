/*
 * Registers two factories, one for the shell's task runner root and one for the header bar's
 * indicator; each call of either returns a newly made widget.
 */
#include "app/task_runner_root_install.h"

#include "app/main_content.h"
#include "shell/header_bar.h"
#include "tasks/ui/task_runner_header_button.h"
#include "tasks/ui/task_runner_root.h"

namespace ltt {

void installTaskRunnerRoot()
{
    addShellSlotsHook([](HomeShellSlots& slots) {
        slots.taskRunnerRoot = [](HomeShellScreen&, const UserProfile&) -> QWidget* { return new tasks::TaskRunnerRoot; };
    });
    headerBarActions().taskRunnerIndicator = [] { return new tasks::TaskRunnerHeaderButton; };
}

} // namespace ltt
