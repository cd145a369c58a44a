#pragma once

// The tests' creator sites are the local back end's stand-in: it checks every profile request
// as the site would and records it with the reason of a refusal.

#include "local-backend/creator_site_stand_in.h"

namespace ltt::test {

using FakeCreatorSites = ltt::backend::CreatorSiteStandIn;

} // namespace ltt::test
