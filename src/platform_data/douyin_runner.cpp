/*
 * Collects a Douyin account's figures and recent works with its cookie and reports them to the
 * back end. getUserInfo fetches and checks the user object, and reportedUserHomeData builds the
 * home report from such an object without a further request. Works are paged by cursor:
 * fetchDouyinWorksPage reads one page, worksPage repacks it under its own key names, and
 * reportedContentList supplies the rules for fetching and for going on, leaving the loop and the
 * report to reportRecentWorks.
 */
#include "platform_data/douyin_runner.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platform_data/recent_works.h"
#include "platform_data/runner_backend.h"
#include "platform_data/work_record.h"
#include "platform_data/works_adapter.h"
#include "platforms/answer_record.h"
#include "platforms/site_client.h"
#include "publishers/douyin_upload.h"
#include "publishers/douyin_user.h"

#include <QUrl>

namespace ltt::data {

namespace {

using Kind = WorkField::Kind;

// The fields read from each work, with nested records for cover, author, statistics and status.
// create_time is an integer here, and reportedContentList uses it by name for the recent window.
const std::vector<WorkField>& douyinWorkFields()
{
    static const std::vector<WorkField> fields {
        {"Cover", Kind::record, {{"url_list", Kind::textList}}},
        {"author", Kind::record,
         {{"aweme_count", Kind::integer},
          {"follower_count", Kind::integer},
          {"following_count", Kind::integer},
          {"total_favorited", Kind::text},
          {"short_id", Kind::text}}},
        {"aweme_id", Kind::text},
        {"aweme_type", Kind::integer},
        {"item_title", Kind::text},
        {"desc", Kind::text},
        {"create_time", Kind::integer},
        {"statistics", Kind::record,
         {{"aweme_id", Kind::text},
          {"collect_count", Kind::integer},
          {"comment_count", Kind::integer},
          {"digg_count", Kind::integer},
          {"forward_count", Kind::integer},
          {"live_watch_count", Kind::integer},
          {"play_count", Kind::integer},
          {"share_count", Kind::integer}}},
        {"status", Kind::record,
         {{"allow_comment", Kind::boolean},
          {"allow_share", Kind::boolean},
          {"aweme_id", Kind::text},
          {"in_reviewing", Kind::boolean},
          {"is_delete", Kind::boolean},
          {"is_private", Kind::boolean},
          {"is_prohibited", Kind::boolean},
          {"private_status", Kind::integer},
          {"reviewed", Kind::boolean},
          {"self_see", Kind::boolean},
          {"with_fusion_goods", Kind::boolean},
          {"with_goods", Kind::boolean}}},
        {"status_value", Kind::integer},
    };
    return fields;
}

constexpr const char* kDouyinWorksRecord = "status_code:r? status_msg:s? has_more:b? max_cursor:r? min_cursor:r? aweme_list:l?";

// Percent-encoding yields plain ASCII bytes, so reading them as Latin-1 loses nothing. The slash
// is encoded too: "Asia/Shanghai" becomes "Asia%2FShanghai".
QString douyinQueryValue(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Builds the query in the order of the table. Only max_cursor and browser_version vary; cursor 0
// asks for the first page.
QString douyinWorksQuery(qint64 cursor, const QString& userAgent)
{
    const std::pair<const char*, QString> items[] = {
        {"scene", QStringLiteral("star_atlas")},     {"device_platform", QStringLiteral("web")},
        {"status", QStringLiteral("0")},             {"count", QStringLiteral("12")},
        {"max_cursor", QString::number(cursor)},      {"cookie_enabled", QStringLiteral("true")},
        {"screen_width", QStringLiteral("1536")},    {"screen_height", QStringLiteral("864")},
        {"browser_language", QStringLiteral("zh-CN")}, {"browser_platform", QStringLiteral("MacIntel")},
        {"browser_name", QStringLiteral("Mozilla")}, {"browser_version", userAgent},
        {"browser_online", QStringLiteral("true")},  {"timezone_name", QStringLiteral("Asia/Shanghai")},
        {"aid", QStringLiteral("1128")},
    };
    QStringList pairs;
    for (const auto& [key, value] : items)
        pairs << QLatin1String(key) + QLatin1Char('=') + douyinQueryValue(value);
    return pairs.join(QLatin1Char('&'));
}

} // namespace

PlatformRunner::RunTexts DouyinRunner::runTexts() const
{
    return RunTexts {.tag = QStringLiteral("DouyinRunner【"),
                     .startSuffix = QStringLiteral("】run"),
                     .endSuffix = QStringLiteral("】run end"),
                     .awaitsInvalidMark = false,
                     .accountContentsLine = true};
}

// Separates a refused login from an answer that could not be had: a non-zero status_code or HTTP
// 401/403 sets refused, while a missing field, an unreadable user or another error gives code -1
// alone.
QCoro::Task<RunnerResult> DouyinRunner::getUserInfo(QString cookie)
{
    RunnerResult result;
    try {
        auto asking = publishers::fetchDouyinMediaUserInfo(cookie);
        const Json info = co_await std::move(asking);
        const std::optional<qint64> statusCode = answerNumber(info, "status_code", "DouyinMediaUserInfo");
        if (!statusCode)
            throw platforms::SiteTransportError(QStringLiteral("DouyinMediaUserInfo: the field status_code is missing"));
        result.code = *statusCode;
        result.msg = jsonString(info, "status_msg");
        // The site's own code and message are kept here instead of the -1 that fail() would set,
        // and data stays unset.
        if (result.code != 0) {
            result.refused = true;
            co_return result;
        }
        // The parsed user is thrown away; the call only makes a user that cannot be read fail
        // here, before it is handed on. reportedUserHomeData parses its infoData with the same
        // function.
        const Json& user = platforms::requiredObject(info, "user");
        (void)publishers::douyinUserFromJson(user);
        result.data = user;
    } catch (const publishers::DouyinUserInfoStatusError& error) {
        result.fail(error.textForm());
        result.refused = error.status() == 401 || error.status() == 403;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

// Needs no cookie, because all three figures are in the user object already fetched. A null
// infoData ends it without a report, and errors are logged here.
QCoro::Task<> DouyinRunner::reportedUserHomeData(QString, Json info)
{
    try {
        const Json& data = jsonMember(info, "infoData");
        if (data.is_null())
            co_return;
        const publishers::DouyinUser user = publishers::douyinUserFromJson(data);
        // Scopes and values are matched by position: fans takes followerCount, diggs
        // totalFavorited, contents awemeCount. totalFavorited is text already, so it goes in
        // unconverted.
        PlatformDataReport report {{QStringLiteral("fans"), QStringLiteral("diggs"), QStringLiteral("contents")},
                                   {QString::number(user.followerCount), user.totalFavorited, QString::number(user.awemeCount)}};
        auto reporting = reportPlatformData(account().platformId, std::move(report));
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(QStringLiteral("】: reportedUserHomeData error: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> DouyinRunner::fetchDouyinWorksPage(QString cookie, qint64 cursor)
{
    // Read once and used for both the header and the browser_version parameter, so the two agree
    // within a request.
    const QString userAgent = desktop::browserFingerprint().userAgent;
    const QString origin = publishers::douyinSiteOrigin();
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/creator-micro/content/manage")},
                                          {QStringLiteral("authority"), QUrl(origin).host()},
                                          {QStringLiteral("user-agent"), userAgent}};
    auto getting = platforms::siteClientFor(origin).platformGet(QStringLiteral("/web/api/media/aweme/post/?") + douyinWorksQuery(cursor, userAgent),
                                                                headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    Json answer = readWorksAnswer(response, kDouyinWorksRecord, "DouyinWorksAnswer");
    readWorkList(answer, "aweme_list", [](const Json& work) { return readWorkRecord(work, douyinWorkFields(), "DouyinWork"); });
    co_return answer;
}

QCoro::Task<RunnerResult> DouyinRunner::worksPage(QString cookie, qint64 cursor)
{
    RunnerResult result = RunnerResult::withMessage(QString());
    try {
        auto asking = fetchDouyinWorksPage(cookie, cursor);
        const Json answer = co_await std::move(asking);
        // A non-zero status_code does not stop the method: data is still filled in below, so code
        // has to be checked before data is used.
        result.takePageStatus(answer, "status_code", "status_msg", "DouyinWorksAnswer");
        // These key names are what reportedContentList reads (hasMore, maxCursor, awemeList), so
        // renaming one means changing it there too. A null member is stored as null and caught by
        // the type check there; raw keeps the site's names.
        result.data = Json {{"maxCursor", jsonMember(answer, "max_cursor")},
                            {"hasMore", jsonMember(answer, "has_more")},
                            {"minCursor", jsonMember(answer, "min_cursor")},
                            {"awemeList", jsonMember(answer, "aweme_list")}};
        result.raw = answer;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

// Starts at cursor 0 and hands the window key, the adapter and the failure text to
// reportRecentWorks; there is no catch of its own here.
QCoro::Task<> DouyinRunner::reportedContentList(QString cookie)
{
    const PageFetch fetch = [this, cookie](qint64 cursor) { return worksPage(cookie, cursor); };
    const PageNext next = [](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
        const Json& hasMore = jsonMember(data, "hasMore");
        const Json& maxCursor = jsonMember(data, "maxCursor");
        // Checked before the get calls below, which raise a less telling type error on a null
        // value.
        if (!hasMore.is_boolean() || !maxCursor.is_number())
            throw platforms::SiteTransportError(QStringLiteral("DouyinWorksPage: has_more or max_cursor is missing"));
        // Stops when the site reports no more works or when this page already holds one older than
        // the window, which relies on later cursors leading to older works.
        if (!hasMore.get<bool>() || anyOlderThanWindow(works, "create_time"))
            return std::nullopt;
        // The cursor comes from the site and is not counted up: a page with hasMore true and
        // maxCursor 5000 is followed by a request with max_cursor=5000.
        return maxCursor.get<qint64>();
    };
    auto reporting = reportRecentWorks(0, "awemeList", fetch, next, "create_time", douyinWorksAdapter, QStringLiteral("】: reportedContentList failed: "));
    co_await std::move(reporting);
}

} // namespace ltt::data
