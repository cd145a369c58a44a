#pragma once

namespace ltt {

// The AI studio home's tasks segment shows the global task board.
void installGlobalTaskBoard();

} // namespace ltt
