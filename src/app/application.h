#pragma once

namespace ltt {

// Runs the desktop application until its last window closes or it is asked to stop.
int runApplication(int argc, char** argv);

} // namespace ltt
