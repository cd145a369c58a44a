#pragma once

namespace ltt {

// Runs the desktop application until its window is closed or it is asked to stop.
int runApplication(int argc, char** argv);

// Milliseconds since runApplication began (the start-up benchmark reads the first paint).
long long msSinceStart();

// Installs each feature's services and start-up steps; called once per process, before the first
// launch. A feature adds one line here.
void installFeatures();

} // namespace ltt
