/*
 * Collects a WeChat Channels account's figures and recent posts and hands them to the back end.
 * The login check asks for the auth data, then for the upload parameters that supply the uin, and
 * keeps an accepted answer in m_user. The works task takes its finder user from there, so it has
 * to run after the login check. Site answers pass first through sphDecoded, which judges HTTP
 * status and JSON form, and then through field tables that name the expected members and kinds.
 * The request functions raise, while the functions above them turn failures into results or log
 * lines.
 */
#include "platform_data/shipinhao_runner.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platform_data/recent_works.h"
#include "platform_data/runner_backend.h"
#include "platform_data/work_record.h"
#include "platforms/answer_record.h"
#include "platforms/site_client.h"
#include "publishers/shipinhao_site.h"

#include <QDateTime>

namespace ltt::data {

namespace {

using Kind = WorkField::Kind;

// The endpoints are appended directly to this prefix, so it has to keep its closing slash.
constexpr const char* kSphApi = "/cgi-bin/mmfinderassistant-bin/";

// The expected shape of the auth answer. The uin listed here is the auth data's own, which
// fetchShipinhaoAuthData later replaces.
const std::vector<WorkField>& sphAuthFields()
{
    static const std::vector<WorkField> fields {
        {"errCode", Kind::integer},
        {"errMsg", Kind::text},
        {"data", Kind::record,
         {{"finderUser", Kind::record,
           {{"finderUsername", Kind::text},
            {"nickname", Kind::text},
            {"headImgUrl", Kind::text},
            {"feedsCount", Kind::integer},
            {"fansCount", Kind::integer},
            {"acctStatus", Kind::integer},
            {"uniqId", Kind::text},
            {"uin", Kind::integer}}},
          {"entranceInfo", Kind::record, {{"originalEntranceInfo", Kind::record, {{"contactAdditionalFlag", Kind::integer}}}}},
          {"switchInfo", Kind::record, {{"enablePostWithProduct", Kind::integer}}}}},
    };
    return fields;
}

// The uin is the one value used from this answer; its absence is what marks a login as lapsed.
const std::vector<WorkField>& sphUploadParamsFields()
{
    static const std::vector<WorkField> fields {
        {"errCode", Kind::integer}, {"errMsg", Kind::text}, {"data", Kind::record, {{"uin", Kind::integer}}}};
    return fields;
}

// The post's members in their order; "desc" and the two rates are read apart, the rest as
// plain work fields.
const std::vector<const char*>& sphPostOrder()
{
    // Apart from "desc", "fullPlayRate" and "fastFlipRate", sphPost looks these names up in the
    // plain record, and a const lookup of an absent key is undefined in the JSON library. A name
    // added here therefore needs an entry in sphPostPlainFields too.
    static const std::vector<const char*> order {
        "objectId",      "createTime",    "likeCount",      "commentCount",           "readCount",
        "forwardCount",  "favCount",      "commentClose",   "visibleType",            "status",
        "desc",          "objectType",    "flag",           "objectNonce",            "permissionFlag",
        "canSetOriginalsoundTitle",       "fullPlayRate",   "avgPlayTimeSec",         "disableInfo",
        "showOriginal",  "exportId",      "ringsetCount",   "snscoverCount",          "statusrefCount",
        "forwardAggregationCount",        "originalInfo",   "followCount",            "fastFlipRate",
    };
    return order;
}

// The order of this table does not decide the order in which sphPost fills the post, since that
// follows sphPostOrder.
const std::vector<WorkField>& sphPostPlainFields()
{
    static const std::vector<WorkField> fields {
        {"objectId", Kind::text},
        {"createTime", Kind::integer},
        {"likeCount", Kind::integer},
        {"commentCount", Kind::integer},
        {"readCount", Kind::integer},
        {"forwardCount", Kind::integer},
        {"favCount", Kind::integer},
        {"commentClose", Kind::integer},
        {"visibleType", Kind::integer},
        {"status", Kind::integer},
        {"objectType", Kind::integer},
        {"flag", Kind::integer},
        {"objectNonce", Kind::text},
        {"permissionFlag", Kind::integer},
        {"canSetOriginalsoundTitle", Kind::boolean},
        {"avgPlayTimeSec", Kind::integer},
        {"disableInfo", Kind::record, {{"isDisabled", Kind::boolean}}},
        {"showOriginal", Kind::boolean},
        {"exportId", Kind::text},
        {"ringsetCount", Kind::integer},
        {"snscoverCount", Kind::integer},
        {"statusrefCount", Kind::integer},
        {"forwardAggregationCount", Kind::integer},
        {"originalInfo", Kind::record, {{"auditOriginalFlag", Kind::integer}, {"isDeclared", Kind::integer}, {"isOriginalUpgrad", Kind::integer}}},
        {"followCount", Kind::integer},
    };
    return fields;
}

// Nothing between here and fetchShipinhaoPostsPage catches this, so one member of the wrong kind
// fails the whole page, not just its post.
[[noreturn]] void sphFieldFails(const char* path)
{
    throw platforms::SiteTransportError(QStringLiteral("ShipinhaoPost: the field %1 has another kind").arg(QLatin1String(path)));
}

// Accepts whole numbers as well as fractions and returns a double, so a rate of 1 becomes 1.0.
// Null stays null and is not turned into a rate of zero.
Json sphReal(const Json& post, const char* key)
{
    const Json& value = jsonMember(post, key);
    if (value.is_null())
        return Json();
    if (!value.is_number())
        sphFieldFails(key);
    return value.get<double>();
}

// Text and media type go through the record reader, while the media list is walked here, since its
// entries are records themselves. A post without a description gives null.
Json sphDesc(const Json& post)
{
    const Json& desc = jsonMember(post, "desc");
    if (desc.is_null())
        return Json();
    Json out = readWorkRecord(desc, {{"description", Kind::text}, {"mediaType", Kind::integer}}, "ShipinhaoPost.desc");
    const Json& media = jsonMember(desc, "media");
    // Set before the early return below, so the key is there even for a description without media.
    out["media"] = Json();
    if (media.is_null())
        return out;
    if (!media.is_array())
        sphFieldFails("desc.media");
    // An empty media list stays an empty array and so remains distinct from the null of a missing
    // one.
    Json items = Json::array();
    for (const Json& item : media)
        items.push_back(readWorkRecord(item, {{"thumbUrl", Kind::text}}, "ShipinhaoPost.desc.media"));
    out["media"] = std::move(items);
    return out;
}

Json sphPost(const Json& post)
{
    const Json plain = readWorkRecord(post, sphPostPlainFields(), "ShipinhaoPost");
    Json out = Json::object();
    for (const char* key : sphPostOrder()) {
        // The comparisons below need a string_view: comparing the bare const char* with a literal
        // would compare addresses, not text.
        const std::string_view name(key);
        if (name == "desc")
            out[key] = sphDesc(post);
        else if (name == "fullPlayRate" || name == "fastFlipRate")
            out[key] = sphReal(post, key);
        else
            out[key] = plain[key];
    }
    return out;
}

// Rebuilds the answer from its status and a data member that is null when the site sent none.
// fetchShipinhaoPostsPage turns that null into a failed page.
Json sphPostList(const Json& answer)
{
    Json out = readWorkRecord(answer, {{"errCode", Kind::integer}, {"errMsg", Kind::text}}, "ShipinhaoPostListResponse");
    const Json& data = jsonMember(answer, "data");
    out["data"] = Json();
    if (data.is_null())
        return out;
    Json list = readWorkRecord(data, {{"totalCount", Kind::integer}}, "ShipinhaoPostList");
    const Json& posts = jsonMember(data, "list");
    // Stays null when the answer has no list and becomes an array, possibly empty, when it has
    // one.
    Json items;
    if (!posts.is_null()) {
        if (!posts.is_array())
            throw platforms::SiteTransportError(QStringLiteral("ShipinhaoPostList: the field list has another kind"));
        items = Json::array();
        for (const Json& post : posts)
            items.push_back(sphPost(post));
    }
    // A null totalCount is passed on as it is; the paging callback in reportedContentList is where
    // it raises.
    out["data"] = Json {{"list", std::move(items)}, {"totalCount", list["totalCount"]}};
    return out;
}

// Serves both as the base of the requests and as the source of the referer and Origin headers, so
// these name the same site that is called.
QString sphOrigin()
{
    return publishers::shipinhaoSiteOrigin();
}

QString sphUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

// The decoded answer of an assistant API request; HTTP 401/403 is the site turning the login down.
Json sphDecoded(const platforms::SiteResponse& response, const char* what)
{
    // These two statuses get their own exception type because fetchShipinhaoUser catches it
    // separately and marks the result as refused. Other bad answers become transport errors, which
    // say nothing about the login.
    if (response.status == 401 || response.status == 403)
        throw HttpException(response.reasonPhrase, response.status, response.utf8Text());
    std::optional<Json> answer = parseJson(response.body);
    // Other statuses are not judged by their number: a 502 with an HTML page fails here, while one
    // with a JSON object goes on to the caller's checks.
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("the %1 answer is no JSON object (HTTP %2)").arg(QLatin1String(what)).arg(response.status));
    return std::move(*answer);
}

QString sphCover(const Json& work)
{
    // Held in a local because valueAtPath returns a value and the code below works on the first
    // entry inside it.
    const Json media = valueAtPath(work, "desc.media");
    if (!media.is_array() || media.empty())
        return {};
    // Only the first media entry is looked at. If its thumbUrl is not text, the cover is empty and
    // the work is still reported.
    const Json& thumb = jsonMember(media.front(), "thumbUrl");
    return thumb.is_string() ? toQString(thumb.get<std::string>()) : QString();
}

// A null count is reported as "0". The caller makes sure beforehand that there is a user record at
// all, so this zero covers a single missing figure and not a missing account.
QString sphCount(const Json& user, const char* key)
{
    const Json& value = jsonMember(user, key);
    return value.is_null() ? QStringLiteral("0") : platforms::valueTextForm(value);
}

} // namespace

WorksColumns shipinhaoWorksColumns()
{
    // The paths refer to the maps built by sphPost, so renaming or dropping a member there affects
    // the column that reads it. The content type is "video" whatever the post holds, and a
    // visibleType of 1 becomes "public" and 3 "oneself".
    return {
        {"title", workText("desc.description")},
        {"cover", sphCover},
        {"pubtime", workTime("createTime")},
        {"comments", workCounter("commentCount")},
        {"collections", workCounter("likeCount")},
        {"diggs", workCounter("favCount")},
        {"views", workCounter("readCount")},
        {"ctype", [](const Json&) { return QStringLiteral("video"); }},
        {"cvisibility", workCode("visibleType", {{1, "public"}, {3, "oneself"}})},
    };
}

// A work is identified by its exportId, although the post map carries an objectId as well.
WorksAdapter shipinhaoWorksAdapter(const std::vector<Json>& works)
{
    return WorksAdapter(shipinhaoWorksColumns(), workIdFrom({"exportId"}), works);
}

PlatformRunner::RunTexts ShipinhaoRunner::runTexts() const
{
    // The tag opens a bracket that the suffixes close, as do the log texts passed to line()
    // elsewhere in this class. Changing one side means changing the others.
    return RunTexts {.tag = QStringLiteral("ShipinhaoRunner【"),
                     .startSuffix = QStringLiteral("】run"),
                     .endSuffix = QStringLiteral("】: run end"),
                     .awaitsInvalidMark = true,
                     .accountContentsLine = false};
}

// Makes two requests in sequence, because the second needs the finderUsername from the first
// answer. Without data or a finder user the second is skipped and the auth answer goes back with
// the site's own errCode.
QCoro::Task<Json> ShipinhaoRunner::fetchShipinhaoAuthData(QString cookie)
{
    Json body = Json::object();
    publishers::appendShipinhaoEnvelope(body, QDateTime::currentMSecsSinceEpoch(), "");
    const platforms::SiteHeaders headers {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                          {QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), sphOrigin()},
                                          {QStringLiteral("User-Agent"), sphUserAgent()}};
    auto posting = platforms::siteClientFor(sphOrigin()).platformPost(QLatin1String(kSphApi) + QStringLiteral("auth/auth_data"), jsonBytes(body), headers);
    const platforms::SiteResponse response = co_await std::move(posting);
    Json answer = readWorkRecord(sphDecoded(response, "auth_data"), sphAuthFields(), "ShipinhaoAuthResponse");
    // A reference into the answer, so writing the uin below changes what is returned. When data is
    // no object, the reference is merely bound to data itself, and the next check returns before
    // it is used as a user.
    Json& user = answer["data"].is_object() ? answer["data"]["finderUser"] : answer["data"];
    if (!answer["data"].is_object() || !user.is_object())
        co_return answer;
    auto asking = fetchShipinhaoUploadParams(cookie, user["finderUsername"].is_string() ? toQString(user["finderUsername"].get<std::string>()) : QString());
    const Json params = co_await std::move(asking);
    const Json& uin = jsonMember(jsonMember(params, "data"), "uin");
    // Assigned even when null, so the uin from the auth data cannot stand in for a missing one.
    user["uin"] = uin;
    // Overrides even an errCode of 0: an auth answer that succeeded but yields no uin leaves here
    // with 300333, which fetchShipinhaoUser then reports as refused.
    if (uin.is_null()) {
        answer["errCode"] = kShipinhaoLapsedLogin;
        answer["errMsg"] = "登录失效";
    }
    co_return answer;
}

// The errCode of this answer is read but not judged here; fetchShipinhaoAuthData decides by the
// uin alone.
QCoro::Task<Json> ShipinhaoRunner::fetchShipinhaoUploadParams(QString cookie, QString finderUsername)
{
    Json body = Json::object();
    // Sent as a number, whereas the post list request passes its timestamp on as text.
    body["timestamp"] = QDateTime::currentMSecsSinceEpoch();
    body["_log_finder_id"] = toStd(finderUsername);
    body["rawKeyBuff"] = nullptr;
    const platforms::SiteHeaders headers {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                          {QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), sphOrigin()},
                                          {QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")},
                                          {QStringLiteral("User-Agent"), sphUserAgent()}};
    auto posting = platforms::siteClientFor(sphOrigin())
                       .platformPost(QLatin1String(kSphApi) + QStringLiteral("helper/helper_upload_params"), jsonBytes(body), headers);
    const platforms::SiteResponse response = co_await std::move(posting);
    co_return readWorkRecord(sphDecoded(response, "helper_upload_params"), sphUploadParamsFields(), "ShipinhaoUploadParamsResponse");
}

// Turns the raising auth request into a result. The refused flag separates a login the site turned
// down from a failure that leaves the login undecided, such as a broken connection.
QCoro::Task<RunnerResult> ShipinhaoRunner::fetchShipinhaoUser(QString cookie)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = fetchShipinhaoAuthData(cookie);
        const Json answer = co_await std::move(asking);
        const Json& code = answer["errCode"];
        // An answer without a code is not a login the site accepted.
        result.code = code.is_null() ? -1 : code.get<qint64>();
        result.msg = answer["errMsg"].is_string() ? toQString(answer["errMsg"].get<std::string>()) : QString();
        result.data = answer["data"];
        // A code of 0 is accepted; 300333 for a missing uin and -1 for a missing code both count
        // as refused.
        result.refused = result.code != 0;
    } catch (const HttpException& error) {
        // This handler has to stand before the general one, because the first matching handler is
        // taken and the refusal would otherwise be lost.
        result.fail(exceptionText(error));
        result.refused = true;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<RunnerResult> ShipinhaoRunner::getUserInfo(QString cookie)
{
    auto asking = fetchShipinhaoUser(cookie);
    RunnerResult result = co_await std::move(asking);
    // Wrapped under "infoData", the shape that fetchShipinhaoPostsPage reads. A failed check
    // clears the member, so a works task started afterwards stops at the missing finder user
    // instead of using an earlier one.
    m_user = result.code == 0 ? Json {{"infoData", result.data.value_or(Json())}} : Json();
    co_return result;
}

// The figures come from the auth data already fetched, so no site request is made and the cookie
// stays unnamed. Errors are logged and do not reach the caller.
QCoro::Task<> ShipinhaoRunner::reportedUserHomeData(QString, Json info)
{
    try {
        const Json& data = jsonMember(info, "infoData");
        // Missing auth data ends the task quietly, unlike a missing finder user below, which is
        // logged as an error.
        if (data.is_null())
            co_return;
        const Json& user = jsonMember(data, "finderUser");
        // Without the finder user there are no figures to report, and zeros would be taken for them.
        if (!user.is_object())
            throw platforms::SiteTransportError(QStringLiteral("the auth data names no finder user"));
        logDebug(line(QStringLiteral("】: reportedUserHomeData: ")) + platforms::valueTextForm(jsonMember(user, "finderUsername"))
                 + QLatin1Char(' ') + platforms::valueTextForm(jsonMember(user, "uin")));
        // The two lists match by position: a fansCount of 120 and a null feedsCount are reported
        // as fans 120 and contents 0.
        PlatformDataReport report {{QStringLiteral("fans"), QStringLiteral("contents")}, {sphCount(user, "fansCount"), sphCount(user, "feedsCount")}};
        auto reporting = reportPlatformData(account().platformId, std::move(report));
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(QStringLiteral("】: reportedUserHomeData failed: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> ShipinhaoRunner::requestShipinhaoPosts(QString cookie, QString finderUsername, QString uin, qint64 page)
{
    Json body = Json::object();
    body["currentPage"] = page;
    body["pageSize"] = kShipinhaoPostsPageSize;
    publishers::appendShipinhaoEnvelope(body, toStd(publishers::timestampMillisText()), toStd(finderUsername));
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), sphOrigin() + QStringLiteral("/platform/post/list")},
                                          {QStringLiteral("Origin"), sphOrigin()},
                                          {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                          {QStringLiteral("X-WECHAT-UIN"), uin},
                                          {QStringLiteral("finger-print-device-id"), publishers::newUuidV4()},
                                          {QStringLiteral("User-Agent"), sphUserAgent()}};
    auto posting = platforms::siteClientFor(sphOrigin()).platformPost(QLatin1String(kSphApi) + QStringLiteral("post/post_list"), jsonBytes(body), headers);
    const platforms::SiteResponse response = co_await std::move(posting);
    const Json answer = sphDecoded(response, "post_list");
    const Json& code = jsonMember(answer, "errCode");
    // Compared as JSON values, so a null code or the text "0" fails just as a nonzero number does.
    if (code != Json(0))
        throw AppException(QStringLiteral("post_list errCode ") + platforms::valueTextForm(code));
    // The posts are read only after the code check, so an error answer is reported by its errCode
    // and not by some field that does not fit.
    co_return sphPostList(answer);
}

QCoro::Task<RunnerResult> ShipinhaoRunner::fetchShipinhaoPostsPage(QString cookie, qint64 page, Json info)
{
    const Json& user = jsonMember(jsonMember(info, "infoData"), "finderUser");
    const Json& name = jsonMember(user, "finderUsername");
    // Thrown ahead of the try block, so it reaches the caller as an exception and does not become
    // a failed page.
    if (!name.is_string())
        throw platforms::SiteTransportError(QStringLiteral("the auth data names no finder user"));
    const QString uin = platforms::valueTextForm(jsonMember(user, "uin"));
    RunnerResult result = RunnerResult::withMessage(QString());
    try {
        auto asking = requestShipinhaoPosts(cookie, toQString(name.get<std::string>()), uin, page);
        const Json answer = co_await std::move(asking);
        // requestShipinhaoPosts has already raised for a missing or nonzero errCode, so a page
        // that gets this far has code 0.
        result.code = jsonMember(answer, "errCode").is_null() ? 0 : answer["errCode"].get<qint64>();
        result.msg = jsonString(answer, "errMsg");
        result.data = answer["data"];
        result.raw = answer;
        // An accepted answer without data counts as a failed page, not as an empty one.
        if (result.data->is_null())
            result.fail(QStringLiteral("the post list answer has no data"));
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<> ShipinhaoRunner::reportedContentList(QString cookie)
{
    // The user is passed by value, so the listing works on its own copy for its whole run, even if
    // m_user changes meanwhile.
    auto listing = reportedContentList(cookie, m_user);
    co_await std::move(listing);
}

QCoro::Task<> ShipinhaoRunner::reportedContentList(QString cookie, Json info)
{
    // The site's answer does not carry its page number, so the fetch callback notes it here for
    // the next callback. Both hold the same pointer and therefore share one number even when they
    // are copied.
    auto lastPage = std::make_shared<qint64>(0);
    const PageFetch fetch = [this, cookie, info, lastPage](qint64 page) {
        *lastPage = page;
        return fetchShipinhaoPostsPage(cookie, page, info);
    };
    const PageNext next = [lastPage](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
        const Json& total = jsonMember(data, "totalCount");
        // A missing total raises rather than ending the paging, so a list that broke off is not
        // taken for a complete one.
        if (!total.is_number_integer())
            throw platforms::SiteTransportError(QStringLiteral("ShipinhaoPostList: totalCount is missing"));
        // With 60 posts, page 3 gives 3 * 20 >= 60 and ends the paging; with 61 it goes on to page
        // 4. A single post older than the window also ends it, whatever the total says.
        if (*lastPage * kShipinhaoPostsPageSize >= total.get<qint64>() || anyOlderThanWindow(works, "createTime"))
            return std::nullopt;
        return *lastPage + 1;
    };
    // Paging has to begin at 1, since page times page size equals the number of posts covered only
    // when counting from one.
    auto reporting = reportRecentWorks(1, "list", fetch, next, "createTime", shipinhaoWorksAdapter, QStringLiteral("】: reportedContentList failed: "));
    co_await std::move(reporting);
}

} // namespace ltt::data
