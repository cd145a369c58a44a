#pragma once

// The QObjects alive in the process, counted by class: what a round of the walk leaves behind
// shows as a count that climbs from round to round, beside the memory figure.

#include <map>
#include <string>

namespace ltt::bench {

// Starts counting every QObject made from now on (Qt's own object hooks).
void startObjectCensus();
// The objects made since the start that are still alive, by class name.
std::map<std::string, int> objectCensus();

} // namespace ltt::bench
