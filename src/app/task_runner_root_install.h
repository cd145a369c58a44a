#pragma once

namespace ltt {

// Every main window's shell holds the task runner's root.
void installTaskRunnerRoot();

} // namespace ltt
