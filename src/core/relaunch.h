#pragma once

// Relaunch of the application after a sign-in, a sign-out or an expired login. The launcher
// installs the handler that restarts the start-up sequence; the core only asks for it.

#include <QString>

#include <functional>
#include <optional>

namespace ltt {

void setRelaunchHandler(std::function<void()> handler);
// Runs the installed handler; without one it only writes a log line.
void requestRelaunch();

// A relaunch that leaves the user where they were (a change of their own profile): the route the
// new main window opens on instead of the home page. Taken, and so forgotten, by the first start
// that reads it.
void keepRouteAcrossRelaunch(const QString& path);
std::optional<QString> takeKeptRoute();

} // namespace ltt
