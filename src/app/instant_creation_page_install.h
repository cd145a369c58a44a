#pragma once

namespace ltt {

// "/ai_agent" builds the instant-creation page.
void installInstantCreationPage();

} // namespace ltt
