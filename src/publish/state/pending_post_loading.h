#pragma once

// The back-end requests behind the pending posts of a view: the bound accounts, the pending
// posts of a view and the deletion of one. The answers never throw; failures are ApiErrors.

#include "models/api_result.h"
#include "models/json.h"
#include "platforms/platform_entity.h"
#include "publish/state/publish_state.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace ltt::publish {

// "/api/v1/user-all-platforms": every bound account of the user, in the answer's order.
[[nodiscard]] QCoro::Task<Result<std::vector<platforms::PlatformEntity>>> loadBoundAccounts();

// "/api/v1/view_data": the view's pending posts, seven lists keyed by platform word.
[[nodiscard]] QCoro::Task<Result<Json>> fetchViewData(QString viewId);

// A copy of `state` whose seven maps hold the view data's pending posts under their ids, in list
// order (a later element with the same id replaces the earlier one in place). A missing or null
// list is an empty one; one post that cannot be read fails the whole data.
[[nodiscard]] Result<PublishIIState> buildPendingPostMaps(const PublishIIState& state, const Json& viewData);

// "/api/v1/delete-<word>-view"; true when the back end deleted it.
[[nodiscard]] QCoro::Task<bool> deletePendingPost(QString platform, QString pendingPostId);

// The platform word of a publishing platform key ("xiaohongshu" -> "xhs"); "" for other keys.
[[nodiscard]] QString platformWord(const QString& platformKey);

} // namespace ltt::publish
