#pragma once

// The publish jobs of the local back end: one job per press of the publish button, completed with
// the run's progress map when every publisher has finished, and kept for the publish history.
// The state lives under "publish_jobs" ({"jobs": [job, …], "next_id"}), so a snapshot keeps it.
//
//   POST /api/v1/create-publish-job  {"view_id", "title", "cover"}: a job of the user's view,
//        status "pending", with the first pending post of each platform the view has now
//   POST /api/v1/update-publish-job  {"id", "status", "publish_data" (JSON text), "<word>_view_id",
//        "<word>_view_ids"}: stored on the user's job, "completed_at" set when "complete"
//   GET  /api/v1/get-publish-jobs  ?page (from 0) &size &sort ("-completed_at" or "completed_at")
//        &keyword (in the title or the view's name) &type (the view's "view_type") &start &end
//        ("yyyy-MM-dd", the completion day, both ends included): the user's completed jobs as a
//        page, each with its view under "workspace_view" as the view is now

#include "local-backend/local_backend.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ltt::backend {

class PublishJobRoutes {
public:
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);

    static std::optional<Json> job(LocalBackend& backend, const std::string& id);
    // Stores `job` as it is for `userId` under a new id; answers the stored job.
    static Json addJob(LocalBackend& backend, const std::string& userId, Json job);
    // The jobs of every user, in the order they were made.
    static std::vector<Json> jobs(LocalBackend& backend);
    // Account id -> how many works the user's completed jobs published with it ("success" in
    // their progress maps). Called with the back end's state held.
    static std::map<std::string, long long> publishedWorksOf(Json& state, const std::string& userId);
};

} // namespace ltt::backend
