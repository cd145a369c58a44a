#pragma once

namespace ltt::diff {

// Hands the comparison page to the route table ("/diff_comparison").
void installFileComparisonPage();

} // namespace ltt::diff
