#pragma once

// What the settings panels' creator-site lookups share: the bound a lookup puts on its request
// and the reading of an answer's JSON.
//
// A lookup feeds a control the user is waiting on, so it asks the site layer for a total
// time-out besides the layer's transfer time-out: a site that accepts the connection and never
// answers would otherwise leave the control spinning. A time-out is a failed lookup. Publishing
// requests keep the transfer time-out only, so that large uploads are not cut.

#include "models/json.h"
#include "platforms/site_client.h"

#include <chrono>
#include <optional>

namespace ltt::publishers {

inline constexpr std::chrono::milliseconds kLookupTimeout {20'000};
// Milliseconds; shortens the bound (tests). Unset, empty or not a positive number: 20 s.
inline constexpr const char* kLookupTimeoutSetting = "CREATOR_LOOKUP_TIMEOUT_MS";

[[nodiscard]] platforms::SiteRequestOptions lookupRequestOptions();

// The body in its declared charset, read as JSON; none when it is not JSON.
[[nodiscard]] std::optional<Json> lookupAnswerJson(const platforms::SiteResponse& response);

} // namespace ltt::publishers
