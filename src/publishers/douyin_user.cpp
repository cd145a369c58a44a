/*
 * Fetches the media user info from the creator site with the caller's cookie, and separately
 * converts one user object into a DouyinUser. The fetch returns the whole parsed answer without
 * checking its shape; field checks happen only in the conversion.
 */
#include "publishers/douyin_user.h"

#include "desktop/browser_fingerprint.h"
#include "platforms/answer_record.h"
#include "platforms/site_client.h"
#include "publishers/douyin_upload.h"

namespace ltt::publishers {

namespace {

// The three fields with a question mark are those read as optional in douyinUserFromJson, so the
// two have to change together.
constexpr const char* kDouyinUserRecord = "aweme_count:i follower_count:i following_count:i nickname:s region:s sec_uid:s short_id:s "
                                          "total_favorited:s uid:s unique_id:s signature:s? status:i? verification_type:i?";

} // namespace

// The message is the same for every status, so the status is kept as a member to tell failures
// apart.
DouyinUserInfoStatusError::DouyinUserInfoStatusError(int status)
    : AppException(QStringLiteral("Failed to load media user info")), m_status(status)
{
}

// A status other than 200 raises before the body is parsed. Any valid JSON is returned, even when
// it is no object.
QCoro::Task<Json> fetchDouyinMediaUserInfo(QString cookie)
{
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("user-agent"), desktop::browserFingerprint().userAgent}};
    auto getting = platforms::siteClientFor(douyinSiteOrigin()).platformGet(QStringLiteral("/web/api/media/user/info"), headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    if (response.status != 200)
        throw DouyinUserInfoStatusError(response.status);
    std::optional<Json> parsed = parseJson(response.body);
    if (!parsed)
        throw platforms::SiteTransportError(QStringLiteral("the user info is no JSON"));
    co_return std::move(*parsed);
}

DouyinUser douyinUserFromJson(const Json& user)
{
    // Checked before the reads below, which take the required fields without testing them.
    platforms::readAnswerRecord(user, kDouyinUserRecord, "DouyinUser");
    DouyinUser out;
    out.awemeCount = jsonInt(user, "aweme_count");
    out.followerCount = jsonInt(user, "follower_count");
    out.followingCount = jsonInt(user, "following_count");
    out.nickname = jsonString(user, "nickname");
    out.region = jsonString(user, "region");
    out.secUid = jsonString(user, "sec_uid");
    out.shortId = jsonString(user, "short_id");
    out.totalFavorited = jsonString(user, "total_favorited");
    out.uid = jsonString(user, "uid");
    out.uniqueId = jsonString(user, "unique_id");
    // These three use the optional readers, so a missing value stays distinct from an empty text
    // or 0.
    out.signature = jsonOptString(user, "signature");
    out.status = jsonOptInt(user, "status");
    out.verificationType = jsonOptInt(user, "verification_type");
    return out;
}

} // namespace ltt::publishers
