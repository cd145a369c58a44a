#pragma once

// Relaunch of the application after a sign-in, a sign-out or an expired login. The launcher
// installs the handler that restarts the start-up sequence; the core only asks for it.

#include <functional>

namespace ltt {

void setRelaunchHandler(std::function<void()> handler);
// Runs the installed handler; without one it only writes a log line.
void requestRelaunch();

} // namespace ltt
