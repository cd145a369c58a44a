/*
 * Asks the Douyin creator site for collections, places, users and topics and turns the answers
 * into dropdown items or JSON suggestions. The four lookups share one path: build a query ending
 * in the browser's description, send it through dyLookupGet with the account's cookie, check the
 * status, check the shape with readAnswerRecord, then copy the fields over. They differ in how
 * they fail: the collections log an error and give an empty page, the locations and users throw,
 * and the topics throw for an unusable answer but give an empty list when the site reports a
 * status code of its own. No state is kept between calls.
 */
#include "publishers/douyin_lookups.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "platforms/answer_record.h"
#include "platforms/site_client.h"
#include "publishers/douyin_upload.h"
#include "publishers/site_lookups.h"


namespace ltt::publishers {

namespace {

using platforms::SiteHeaders;
using platforms::SiteResponse;

// The fields of a user of the user search; only some reach the suggestion, all must be readable.
constexpr const char* kDouyinUserFields =
    "avatar_larger:{url_list:l} avatar_medium:{url_list:l} avatar_thumb:{url_list:l} permission:{anchor:r}? aweme_count:r "
    "card_entries:s? custom_verify:s? enterprise_verify_reason:s? with_commerce_entry:b? favoriting_count:r? follower_count:r "
    "following_count:r nickname:s region:s sec_uid:s short_id:s signature:s status:r total_favorited:s type_label:l uid:s "
    "unique_id:s verification_type:r";
// A trailing "?" marks a field that may be missing. "user_list" has none, so an answer without it
// does not pass the check; the topic search demands "challenge_list" in the same way.
constexpr const char* kDouyinUserSearchFields = "status_code:r? status_msg:s? user_list:l has_more:b? cursor:r?";
constexpr const char* kDouyinTopicSearchFields = "challenge_list:l status_code:r? status_msg:s?";
constexpr const char* kDouyinChallengeFields = "cha_name:s view_count:r cid:s";

// Path and headers are taken by value because a coroutine keeps its parameters in its own frame;
// references to a caller's temporaries could dangle once the request suspends. The client is a
// local for the same reason: it lives until the response has arrived.
QCoro::Task<SiteResponse> dyLookupGet(QString path, SiteHeaders headers)
{
    const platforms::PlatformSiteClient site = platforms::siteClientFor(douyinSiteOrigin());
    auto getting = site.platformGet(std::move(path), std::move(headers), lookupRequestOptions());
    auto response = co_await std::move(getting);
    co_return response;
}

QString dyUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

// The answer as a JSON object when the status is 200; none otherwise.
std::optional<Json> dyObjectAt200(const SiteResponse& response)
{
    if (response.status != 200)
        return std::nullopt;
    std::optional<Json> answer = lookupAnswerJson(response);
    // Valid JSON that is a list, a number or null counts as no answer too, since the callers look
    // up members by name.
    if (!answer || !answer->is_object())
        return std::nullopt;
    return answer;
}

} // namespace

QString douyinQueryTail()
{
    const desktop::BrowserFingerprint browser = desktop::browserFingerprint();
    // The three fingerprint values are encoded here, while the fixed parts are written ready for
    // the URL: the slash in "Asia%2FShanghai" is already escaped, and encoding the finished string
    // again would turn it into "%252F". The leading "&" lets a caller append the tail to a query
    // that already has parameters.
    return QStringLiteral("&cookie_enabled=true&screen_width=1920&screen_height=1080&browser_language=") + platforms::encodeUriComponent(browser.language)
        + QStringLiteral("&browser_platform=") + platforms::encodeUriComponent(browser.platform) + QStringLiteral("&browser_name=Mozilla&browser_version=")
        + platforms::encodeUriComponent(browser.userAgent) + QStringLiteral("&browser_online=true&timezone_name=Asia%2FShanghai&aid=1128");
}

QCoro::Task<DouyinCollectionPage> fetchDouyinCollections(QString cookie, qint64 cursor)
{
    DouyinCollectionPage page {{}, cursor};
    try {
        auto getting = dyLookupGet(QStringLiteral("/web/api/mix/list/?status=0,2&count=12&cursor=") + QString::number(cursor)
                                       + douyinQueryTail() + QStringLiteral("&_signature="),
                                   {{QStringLiteral("cookie"), cookie},
                                    {QStringLiteral("User-Agent"), dyUserAgent()},
                                    {QStringLiteral("referer"), douyinPublishPage()}});
        const SiteResponse response = co_await std::move(getting);
        const std::optional<Json> answer = dyObjectAt200(response);
        if (!answer)
            throw platforms::SiteHttpError(QStringLiteral("Failed to load collection list"), response.status, response.text());
        // "mix_list" is optional, so an answer without it is a valid empty page and the cursor
        // stays as asked.
        platforms::readAnswerRecord(*answer, "status_code:r? status_msg:s? mix_list:l?", "DouyinMixListResponse");
        for (const Json& mix : jsonMember(*answer, "mix_list")) {
            platforms::readAnswerRecord(mix, "mix_id:a mix_name:s create_time:r", "DouyinMix");
            page.items.push_back({platforms::valueTextForm(mix["mix_id"]), toQString(mix["mix_name"].get<std::string>()), mix});
            // Overwritten on each pass, so the last entry wins: with create times 300, 200 and 100
            // the next page is asked with cursor 100.
            page.cursor = qint64(mix["create_time"].get<double>());
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("【PublicCollection】初始化合集数据异常"), error);
        // Drops the entries gathered before the failure and puts the cursor back, so a page is
        // either complete or empty and the same cursor can be asked again. If the third entry is
        // unreadable, the first two are not returned either.
        page = DouyinCollectionPage {{}, cursor};
    }
    co_return page;
}

QCoro::Task<publish::DropdownItems> searchDouyinLocations(QString cookie, QString keyword)
{
    // The keyword is encoded because it is free text: a raw "&" in it would end the parameter and
    // start another.
    auto getting = dyLookupGet(QStringLiteral("/aweme/v1/poi/search/?count=12&from_webapp=1&get_current_loc=1&keywords=") + platforms::encodeUriComponent(keyword)
                                   + QStringLiteral("&search_type=0&poi_anchor_tab=2&page=1") + douyinQueryTail()
                                   + QStringLiteral("&_signature="),
                               {{QStringLiteral("cookie"), cookie},
                                {QStringLiteral("user-agent"), dyUserAgent()},
                                {QStringLiteral("referer"), douyinPublishPage()}});
    const SiteResponse response = co_await std::move(getting);
    logDebug(QStringLiteral("【抖音位置请求响应】") + response.text());
    if (response.status != 200)
        throw platforms::SiteHttpError(QStringLiteral("Failed to load location. Status code: %1").arg(response.status), response.status,
                                       response.text());
    // The status has been tested above, so this separates two failures: a status other than 200
    // raises SiteHttpError, while a 200 whose body is no JSON object raises SiteTransportError.
    // The user and topic searches raise SiteHttpError for both.
    const std::optional<Json> answer = lookupAnswerJson(response);
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("DouyinPoiSearchResponse: the answer is no JSON object"));
    platforms::readAnswerRecord(*answer, "poi_list:l? status_code:r? status_msg:s? has_more:a? page:a?", "DouyinPoiSearchResponse");
    publish::DropdownItems items;
    for (const Json& poi : jsonMember(*answer, "poi_list")) {
        const QString id = platforms::valueTextForm(jsonMember(poi, "poi_id"));
        const QString name = jsonString(poi, "poi_name");
        // The null test stands beside the empty test so that skipping an entry does not depend on
        // the text valueTextForm gives for null. One incomplete entry is passed over without
        // losing the others.
        if (jsonMember(poi, "poi_id").is_null() || id.isEmpty() || name.isEmpty())
            continue;
        items.push_back({id, name, poi});
    }
    co_return items;
}

Json douyinUserSuggestion(const Json& user)
{
    // Has to come first: the lines below use operator[] on a const Json, which must not be given a
    // missing key. The check vouches for the fields that carry no "?".
    platforms::readAnswerRecord(user, kDouyinUserFields, "DouyinUser");
    const Json& thumbs = user["avatar_thumb"]["url_list"];
    // Takes the first thumbnail address and falls back to an empty string when the list is empty
    // or starts with something else, so "headImgUrl" is a string in each suggestion.
    const Json head = !thumbs.empty() && thumbs[0].is_string() ? thumbs[0] : Json("");
    // "favoriting_count" is the one copied field that the record lets be missing, so it is read
    // with a default of 0 instead of operator[].
    return Json {{"nickName", user["nickname"]},
                 {"headImgUrl", head},
                 {"secUid", user["sec_uid"]},
                 {"shortId", user["short_id"]},
                 {"uid", user["uid"]},
                 {"uniqueId", user["unique_id"]},
                 {"totalFavorited", user["total_favorited"]},
                 {"favoritingCount", user.value("favoriting_count", Json(0))},
                 {"followerCount", user["follower_count"]},
                 {"followingCount", user["following_count"]},
                 {"region", user["region"]},
                 {"awemeCount", user["aweme_count"]}};
}

QCoro::Task<Json> searchDouyinUsers(QString cookie, QString keyword)
{
    // An empty keyword asks for the recent contacts. That path ends in "?", so mid(1) cuts the "&"
    // from the front of the tail; the search path already has parameters and takes the tail whole.
    const QString path = keyword.isEmpty()
        ? QStringLiteral("/web/api/v2/user/recent/contact/?") + douyinQueryTail().mid(1) + QStringLiteral("&_signature=_")
        : QStringLiteral("/web/api/v2/discover/search/?keyword=") + platforms::encodeUriComponent(keyword)
            + QStringLiteral("&cursor=0&scene=1&search_source=publish_web&count=30") + douyinQueryTail();
    auto getting = dyLookupGet(path, {{QStringLiteral("user-agent"), dyUserAgent()},
                                      {QStringLiteral("cookie"), cookie},
                                      {QStringLiteral("referer"), douyinPublishPage()}});
    const SiteResponse response = co_await std::move(getting);
    const std::optional<Json> answer = dyObjectAt200(response);
    if (!answer)
        throw platforms::SiteHttpError(QStringLiteral("Failed to load user list"), response.status, response.text());
    // Tested before the record check, because a refusal need not carry the "user_list" which that
    // check demands. This way the caller gets the site's own code and message rather than a
    // complaint about the shape.
    if (const qint64 code = jsonInt(*answer, "status_code"); code != 0)
        throw platforms::SiteRefusal(QStringLiteral("Failed to load user list: ") + jsonString(*answer, "status_msg"), code, *answer);
    platforms::readAnswerRecord(*answer, kDouyinUserSearchFields, "DouyinUserSearchResponse");
    Json suggestions = Json::array();
    for (const Json& user : (*answer)["user_list"])
        suggestions.push_back(douyinUserSuggestion(user));
    co_return suggestions;
}

QCoro::Task<Json> searchDouyinTopics(QString cookie, QString keyword)
{
    // The same endpoint as the user search, told apart by "scene=2" where that one sends
    // "scene=1".
    auto getting = dyLookupGet(QStringLiteral("/web/api/v2/discover/search/?keyword=") + platforms::encodeUriComponent(keyword)
                                   + QStringLiteral("&cursor=0&hasMore=true&scene=2&search_source=publish_web&count=10") + douyinQueryTail()
                                   + QStringLiteral("&_signature="),
                               {{QStringLiteral("cookie"), cookie}, {QStringLiteral("referer"), douyinPublishPage()}});
    const SiteResponse response = co_await std::move(getting);
    const std::optional<Json> answer = dyObjectAt200(response);
    if (!answer)
        throw platforms::SiteHttpError(QStringLiteral("Failed to load topics. Status code: %1").arg(response.status), response.status,
                                       response.text());
    Json suggestions = Json::array();
    // Comes before the record check so that a refusal without "challenge_list" ends as an empty
    // list and not as an error.
    if (jsonInt(*answer, "status_code") != 0)
        co_return suggestions;
    platforms::readAnswerRecord(*answer, kDouyinTopicSearchFields, "DouyinChallengeSearchResponse");
    for (const Json& challenge : (*answer)["challenge_list"]) {
        platforms::readAnswerRecord(challenge, kDouyinChallengeFields, "DouyinChallenge");
        // The count is read as a double and cut to a whole number for the formatted text only;
        // "viewCount" passes on the value as the site sent it.
        const qint64 views = qint64(challenge["view_count"].get<double>());
        suggestions.push_back(Json {{"chaName", challenge["cha_name"]},
                                    {"viewCount", challenge["view_count"]},
                                    {"cid", challenge["cid"]},
                                    {"viewNumFormat", toStd(formatCountWithUnit(views))}});
    }
    co_return suggestions;
}

} // namespace ltt::publishers
