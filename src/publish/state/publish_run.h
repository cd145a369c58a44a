#pragma once

// The pieces of a publish run that need no holder: the progress entry of one account, how a
// report changes it, when a platform's accounts are done, and the job-update body.

#include "models/json.h"
#include "platforms/platform_entity.h"
#include "publish/model/pending_post_records.h"
#include "publish/model/publish_job.h"
#include "publish/state/ordered_map.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/publish_state.h"

#include <map>
#include <vector>

namespace ltt::publish {

// Account id -> progress entry, in the order of the publishers: the job's "publish_data" and the
// history list the accounts as the run took them.
using ProgressMap = OrderedMap<Json>;

// {"status": "pending", "platform", "platform_avatar", "platform_username" of the link,
//  "progress": 0.0, "error_code": 0, "response": ""}
[[nodiscard]] Json newProgressEntry(const AccountLink& link);

// "progress" always; "status", "error_code", "response" and "publish_data" only when the report
// gives them.
void applyProgressReport(Json& entry, double progress, const ProgressReport& report);

// Every account of a platform has come to an end: its entry is at 100 or carries an error code.
// A platform without accounts is done.
[[nodiscard]] bool progressGroupFinished(const std::vector<platforms::PlatformEntity>& accounts,
                                         const ProgressMap& progress);

// A run's end for its callers: succeeded only when someone published and every entry says
// "success"; none of the entries means nothing was published.
[[nodiscard]] PublishRunOutcome outcomeOfProgress(const ProgressMap& progress);

// Whether the entry of at least one account says "success": only then has the view gone out.
[[nodiscard]] bool someAccountPublished(const ProgressMap& progress);

// "id", "status": "complete", "publish_data" (the progress map as JSON text), then per platform
// "<word>_view_id" (first pending post, left out when there is none) and "<word>_view_ids" of
// the posts made from the published view `viewId`: a job never names another view's posts.
[[nodiscard]] Json jobUpdateBody(const PublishJob& job, const QString& viewId, const PublishIIState& state,
                                 const ProgressMap& progress);

} // namespace ltt::publish
