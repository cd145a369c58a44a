#pragma once

namespace ltt::platforms {

// The accounts page on "/platform" and, until the data centre has a page of its own, the data
// overview card on its route.
void installPlatformAccountPages();

} // namespace ltt::platforms
