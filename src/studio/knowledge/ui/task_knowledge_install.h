#pragma once

namespace ltt::studio {

// Hands the task knowledge page to the route table and the artifact dialogs to the page.
void installTaskKnowledgePage();

} // namespace ltt::studio
