/*
 * Derives the platform tabs of a view, and the posts under them, from the bound accounts and the
 * pending posts in the state. Accounts are grouped first, then filtered by view type, and the keys
 * left over give the tab order that the grouping of posts follows. Everything is computed afresh
 * from the arguments, and results hold copies, so later state changes do not reach them.
 */
#include "publish/state/platform_grouping.h"

namespace ltt::publish {

namespace {

// Used only to test membership, so the order here does not affect the tabs. The entries are
// platform keys such as "xiaohongshu", not the shorter words used in request paths.
const QStringList& articlePlatforms()
{
    static const QStringList keys {QStringLiteral("zhihu"), QStringLiteral("toutiao"), QStringLiteral("baijiahao"),
                                   QStringLiteral("xiaohongshu")};
    return keys;
}

const QStringList& videoPlatforms()
{
    static const QStringList keys {QStringLiteral("douyin"), QStringLiteral("kuaishou"), QStringLiteral("shipinhao")};
    return keys;
}

} // namespace

std::vector<PendingPost> draftsOfPlatform(const PublishIIState& state, const QString& platformKey)
{
    std::vector<PendingPost> drafts;
    // The generic lambda runs for the record type that belongs to the key and copies each post
    // into the common variant; an unknown key leaves the result empty.
    visitRecordType(platformKey, [&](auto type) {
        for (const auto& entry : viewsOfType<typename decltype(type)::type>(state))
            drafts.emplace_back(entry.second);
    });
    return drafts;
}

AccountGroups groupAccountsByPlatform(const std::vector<platforms::PlatformEntity>& accounts)
{
    AccountGroups groups;
    for (const platforms::PlatformEntity& account : accounts) {
        std::vector<platforms::PlatformEntity> group;
        // The group so far is copied, extended and put back under its key, which keeps its place.
        // Accounts A (zhihu), B (douyin), C (zhihu) give zhihu [A, C], then douyin [B].
        if (const auto* known = groups.find(account.platform))
            group = *known;
        group.push_back(account);
        groups.insertOrAssign(account.platform, std::move(group));
    }
    return groups;
}

AccountGroups platformsForViewType(const AccountGroups& groups, const std::optional<workspace::ViewEntity>& view)
{
    AccountGroups suitable;
    if (!view)
        return suitable;
    // Null means the view type has no platforms; the comparisons are exact, so "Article" would
    // match neither. The pointer stays valid because both lists are static.
    const QStringList* keys = nullptr;
    if (view->viewType == QLatin1String("article"))
        keys = &articlePlatforms();
    else if (view->viewType == QLatin1String("video"))
        keys = &videoPlatforms();
    if (!keys)
        return suitable;
    for (const auto& [key, accounts] : groups) {
        if (keys->contains(key))
            suitable.insertOrAssign(key, accounts);
    }
    return suitable;
}

QStringList platformTabOrder(const PublishIIState& state, const std::optional<workspace::ViewEntity>& view)
{
    QStringList order;
    // keys() returns a vector of its own, so the loop does not depend on the temporary groups it
    // came from.
    for (const QString& key : platformsForViewType(groupAccountsByPlatform(state.platforms), view).keys())
        order << key;
    return order;
}

OrderedMap<std::vector<PendingPost>> groupDraftsByPlatform(const PublishIIState& state,
                                                           const std::optional<workspace::ViewEntity>& view)
{
    OrderedMap<std::vector<PendingPost>> groups;
    // Starts from the tabs, so posts of a platform without a bound account are left out even when
    // the view's type suits it.
    for (const QString& key : platformTabOrder(state, view)) {
        std::vector<PendingPost> drafts = draftsOfPlatform(state, key);
        if (!drafts.empty())
            groups.insertOrAssign(key, std::move(drafts));
    }
    return groups;
}

Result<std::optional<AccountLink>> firstAccountOfDraft(const PendingPost& draft, const QString& platformKey)
{
    // Checked before the links are looked at, so a key that does not fit the post gives none even
    // when its list is absent.
    if (!publishingPlatformKeys().contains(platformKey) || pendingPostPlatform(draft) != platformKey)
        return std::optional<AccountLink>();
    // The lambda names its return type because its branches return an error or an optional, and
    // std::visit needs one type for every record.
    return std::visit(
        [](const auto& record) -> Result<std::optional<AccountLink>> {
            const auto& links = record.accountLinks();
            if (!links)
                return ApiError(ErrorCode::Internal,
                                QStringLiteral("pending post %1 has no account links").arg(record.id));
            if (links->empty())
                return std::optional<AccountLink>();
            return std::optional<AccountLink>(AccountLink(links->front()));
        },
        draft);
}

} // namespace ltt::publish
