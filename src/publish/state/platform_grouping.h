#pragma once

// Which platforms suit a view, and the accounts and pending posts grouped by platform. The
// publish state holder decides nothing by platform except through these.

#include "platforms/platform_entity.h"
#include "publish/model/pending_post_records.h"
#include "publish/state/ordered_map.h"
#include "publish/state/publish_state.h"
#include "workspace/view_entity.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ltt::publish {

using AccountGroups = OrderedMap<std::vector<platforms::PlatformEntity>>;

// The pending posts of a platform key in the state's order; none for any other key.
[[nodiscard]] std::vector<PendingPost> draftsOfPlatform(const PublishIIState& state, const QString& platformKey);

// Platform key -> its accounts; keys in the order each platform first occurs.
[[nodiscard]] AccountGroups groupAccountsByPlatform(const std::vector<platforms::PlatformEntity>& accounts);

// The groups whose platform suits the view's type, in the input order: "article" views go to
// Zhihu, Toutiao, Baijiahao and Xiaohongshu, "video" views to Douyin, Kuaishou and WeChat
// Channels. No view, or another type, keeps none.
[[nodiscard]] AccountGroups platformsForViewType(const AccountGroups& groups,
                                                 const std::optional<workspace::ViewEntity>& view);

// The platform tabs for a view: the suitable platforms the user has an account on, ordered by
// their first account.
[[nodiscard]] QStringList platformTabOrder(const PublishIIState& state, const std::optional<workspace::ViewEntity>& view);

// Platform tab -> its pending posts, leaving out tabs without any.
[[nodiscard]] OrderedMap<std::vector<PendingPost>> groupDraftsByPlatform(const PublishIIState& state,
                                                                         const std::optional<workspace::ViewEntity>& view);

// The first account link of the post's list for the platform key; none when the list is empty,
// the key is not one of the seven or names another platform. A post without a list is an error.
[[nodiscard]] Result<std::optional<AccountLink>> firstAccountOfDraft(const PendingPost& draft, const QString& platformKey);

} // namespace ltt::publish
