/*
 * Gives the records their JSON functions and reads common facts out of the variants. One macro
 * line per record routes fromJson and toJson to the shared reader and writer. The helpers go
 * through std::visit with one generic lambda, so the member names they use must be the same in
 * every alternative.
 */
#include "publish/model/pending_post_records.h"

#include "models/record_io.h"

namespace ltt::publish {

CoverType coverTypeFromWire(qint64 value)
{
    // 1 reaches Single through the default, as does an unlisted number such as 2.
    switch (value) {
    case 3: return CoverType::Triple;
    case 0: return CoverType::None;
    case -1: return CoverType::Custom;
    default: return CoverType::Single;
    }
}

#define LTT_RECORD_JSON(Name)                                                                        \
    Result<Name> Name::fromJson(const Json& json) { return record::read<Name>(json); }         \
    Json Name::toJson() const { return record::write(*this); }

// Seven links, seven media rows and seven posts; a record without its line here would have
// declared functions but no bodies, and using them would fail at link time.
LTT_RECORD_JSON(ViewBjhCookieEntity)
LTT_RECORD_JSON(ViewDouyinCookieEntity)
LTT_RECORD_JSON(ViewKuaishouCookieEntity)
LTT_RECORD_JSON(ViewShipinhaoCookieEntity)
LTT_RECORD_JSON(ViewToutiaoCookieEntity)
LTT_RECORD_JSON(ViewXhsCookieEntity)
LTT_RECORD_JSON(ViewZhihuCookieEntity)
LTT_RECORD_JSON(ViewBjhMedia)
LTT_RECORD_JSON(ViewDouyinMedia)
LTT_RECORD_JSON(ViewKuaishouMedia)
LTT_RECORD_JSON(ViewShipinhaoMedia)
LTT_RECORD_JSON(ViewToutiaoMedia)
LTT_RECORD_JSON(ViewXhsMedia)
LTT_RECORD_JSON(ViewZhihuMedia)
LTT_RECORD_JSON(ViewBjhEntity)
LTT_RECORD_JSON(ViewToutiaoEntity)
LTT_RECORD_JSON(ViewXhsEntity)
LTT_RECORD_JSON(ViewZhihuEntity)
LTT_RECORD_JSON(ViewDouyinEntity)
LTT_RECORD_JSON(ViewKuaishouEntity)
LTT_RECORD_JSON(ViewShipinhaoEntity)

#undef LTT_RECORD_JSON

QString pendingPostId(const PendingPost& post)
{
    return std::visit([](const auto& record) { return record.id; }, post);
}

QString pendingPostViewId(const PendingPost& post)
{
    return std::visit([](const auto& record) { return record.fromViewID; }, post);
}

QString pendingPostPlatform(const PendingPost& post)
{
    return std::visit([](const auto& record) { return QString::fromLatin1(record.kPlatformKey); }, post);
}

Json pendingPostJson(const PendingPost& post)
{
    return std::visit([](const auto& record) { return record.toJson(); }, post);
}

const std::optional<platforms::PlatformEntity>& linkedAccount(const AccountLink& link)
{
    // The spelled-out return type matters: without it the lambda would return a copy, and the
    // function a dangling reference.
    return std::visit([](const auto& record) -> const std::optional<platforms::PlatformEntity>& {
        return record.platformEntity;
    }, link);
}

} // namespace ltt::publish
