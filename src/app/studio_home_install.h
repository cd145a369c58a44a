#pragma once

namespace ltt {

// The AI studio home on its route, with the studio notifications joined to its header.
void installStudioHome();

} // namespace ltt
