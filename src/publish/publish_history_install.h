#pragma once

namespace ltt::publish {

// Puts the publish history on its route ("/history").
void installPublishHistory();

} // namespace ltt::publish
