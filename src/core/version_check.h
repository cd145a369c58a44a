#pragma once

#include "models/user_profile.h"

#include <qcorotask.h>

namespace ltt {

// POST "/api/v1/check-version" with this build's version and the platform wire value. Any
// failure answers "no update": the running version as the latest one.
[[nodiscard]] QCoro::Task<VersionCheckResult> checkAppVersion();

} // namespace ltt
