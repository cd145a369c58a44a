#pragma once

namespace ltt::studio {

// Hands the studio detail page to the route table ("/ai_studio_detail").
void installStudioDetailPage();

} // namespace ltt::studio
