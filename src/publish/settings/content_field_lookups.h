#pragma once

// The creator-site lookups a description or note field runs for its pending post, each with the
// Cookie header of the post's first account: Douyin users and topics, the Kuaishou friends (the
// site takes no query) and topics, the WeChat Channels finder accounts, the Xiaohongshu users and
// topics. A lookup that fails is one log line and none; it never raises.

#include "publish/model/pending_post_records.h"
#include "publish/settings/publish_content_state.h"
#include "workspace/view_entity.h"

namespace ltt::publish {

// The Cookie header of the pending post's first account; "" without an account or its cookies.
[[nodiscard]] QString firstAccountCookie(const PendingPost& post);

[[nodiscard]] ContentFieldLookups contentFieldLookupsFor(ContentFieldPlatform platform, const PendingPost& post,
                                                         const workspace::ViewEntity& view);

} // namespace ltt::publish
