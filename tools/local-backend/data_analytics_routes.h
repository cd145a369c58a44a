#pragma once

// The statistics collection's side of the local back end: "data-analytics/tasks" hands out the
// user's bound, still valid accounts of the seven collected platforms with their stored cookies
// and an "account" and a "contents" task each; "platform/report" and "contents/report" keep the
// latest report of each account; "data-analytics/overview" sums those reports (and counts the
// accounts) for the accounts page. State lives under "data_reports" (user -> account id ->
// {"platform", "contents", "at"}).

#include "local-backend/local_backend.h"

namespace ltt::backend {

class DataAnalyticsRoutes {
public:
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);
};

} // namespace ltt::backend
