#pragma once

namespace ltt::studio {

// Hands the task knowledge page to the route table.
void installTaskKnowledgePage();

} // namespace ltt::studio
