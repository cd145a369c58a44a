#pragma once

#include "core/startup_task.h"

#include <memory>
#include <vector>

namespace ltt {

// The start-up steps of a launch, in order; the ones marked * are left out in unit-test mode:
// platform error hook*, localisation, main window, data directory, device information*, hot-key
// reset*, application view*, connectivity*, [document push], browser information, auto-updater
// feed, [data collection], [task runner]. The bracketed ones come from StartupSteps' slots.
std::vector<std::unique_ptr<StartupTask>> buildStartupSteps(const StartupContext& context);

} // namespace ltt
