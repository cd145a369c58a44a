/*
 * Asks the Zhihu site for account, statistics, income and article data with the account's cookie,
 * and turns the answers into a login result, a home report and a works report. Requests go through
 * zhihuGet, and the fetch methods check what comes back against the field descriptions below,
 * raising on a mismatch. getUserInfo, realtimeStats and creationsPage catch those errors and give
 * a RunnerResult instead, so their callers look at its code and data. The dotted paths used in the
 * reports and in the works columns must match the field names described here.
 */
#include "platform_data/zhihu_runner.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platform_data/collection_clock.h"
#include "platform_data/recent_works.h"
#include "platform_data/runner_backend.h"
#include "platform_data/work_record.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"

#include <QStringDecoder>

namespace ltt::data {

namespace {

using Kind = WorkField::Kind;

// The list is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const std::vector<WorkField>& zhihuMeFields()
{
    static const std::vector<WorkField> fields {
        {"error", Kind::record, {{"code", Kind::integer}, {"name", Kind::text}, {"message", Kind::text}}},
        {"id", Kind::text},
        {"url_token", Kind::text},
        {"name", Kind::text},
        {"use_default_avatar", Kind::boolean},
        {"avatar_url", Kind::text},
        {"avatar_url_template", Kind::text},
        {"is_org", Kind::boolean},
        {"type", Kind::text},
        {"url", Kind::text},
        {"user_type", Kind::text},
        {"headline", Kind::text},
        {"headline_render", Kind::text},
        {"gender", Kind::integer},
        {"is_advertiser", Kind::boolean},
        {"ip_info", Kind::text},
        // entrance_v2 is any value and is put back as received after the read.
        {"vipInfo", Kind::record,
         {{"is_vip", Kind::boolean},
          {"vip_type", Kind::integer},
          {"rename_days", Kind::text},
          {"entrance_v2", Kind::text},
          {"rename_frequency", Kind::integer},
          {"rename_await_days", Kind::integer}}},
        {"account_status", Kind::textList},
        {"is_destroy_waiting", Kind::boolean},
        {"answer_count", Kind::integer},
        {"question_count", Kind::integer},
        {"articles_count", Kind::integer},
        {"columns_count", Kind::integer},
        {"zvideo_count", Kind::integer},
        {"favorite_count", Kind::integer},
        {"pins_count", Kind::integer},
        {"voteup_count", Kind::integer},
        {"thanked_count", Kind::integer},
        {"available_medals_count", Kind::integer},
        {"uid", Kind::text},
        {"email", Kind::text},
        {"default_notifications_count", Kind::integer},
        {"follow_notifications_count", Kind::integer},
        {"vote_thank_notifications_count", Kind::integer},
        {"messages_count", Kind::integer},
        {"creation_count", Kind::integer},
        {"is_bind_phone", Kind::boolean},
        {"is_realname", Kind::boolean},
        {"has_applying_column", Kind::boolean},
        {"has_add_baike_summary_permission", Kind::boolean},
        {"editor_info", Kind::textList},
        {"available_message_types", Kind::textList},
    };
    return fields;
}

// zhihuWorksColumns and reportedContentList reach these fields by dotted paths such as
// "reaction.read_count", so a name changed here has to change there as well.
const std::vector<WorkField>& zhihuCreationFields()
{
    static const std::vector<WorkField> fields {
        {"type", Kind::text},
        {"data", Kind::record,
         {{"id", Kind::text},
          {"url_token", Kind::text},
          {"title", Kind::text},
          {"excerpt", Kind::text},
          {"thumbnail", Kind::text},
          {"duration", Kind::integer},
          {"created_time", Kind::integer},
          {"updated_time", Kind::integer}}},
        {"reaction", Kind::record,
         {{"comment_count", Kind::integer},
          {"reviewing_comment_count", Kind::integer},
          {"vote_up_count", Kind::integer},
          {"read_count", Kind::integer},
          {"like_count", Kind::integer},
          {"collect_count", Kind::integer},
          {"play_count", Kind::integer},
          {"repin_count", Kind::integer},
          {"reaction_count", Kind::integer},
          {"view_count", Kind::integer},
          {"answer_count", Kind::integer},
          {"follow_count", Kind::integer}}},
        // status: a list of records, read apart.
        {"status", Kind::textList},
    };
    return fields;
}

// The same counters occur three times in a realtime answer: at the top, under yesterday and under
// today. One macro keeps the three lists equal. Each counter is optional, so a missing one passes,
// but one that is present and not a number fails the read.
#define LTT_ZHIHU_STATS                                                                                                          \
    "pv:r? play:r? show:r? upvote:r? comment:r? like:r? collect:r? share:r? reaction:r? re_pin:r? like_and_reaction:r? " \
    "incr_upvote_num:r? desc_upvote_num:r? incr_like_num:r? desc_like_num:r?"
constexpr const char* kZhihuRealtimeRecord =
    "updated:s? " LTT_ZHIHU_STATS " yesterday:{updated:r? " LTT_ZHIHU_STATS "}? today:{updated:r? " LTT_ZHIHU_STATS "}?";
#undef LTT_ZHIHU_STATS
constexpr const char* kZhihuIncomeRecord = "today:r? yesterday:r? this_week:r? last_week:r? total:r? balance:r? diff:r?";
// This only establishes that list is an array; fetchZhihuHomepageCard checks its entries one by
// one against the next description.
constexpr const char* kZhihuHomepageRecord = "msg:s? code:s? list:l?";
// Every level is optional and fields not named here are ignored, so cards of other kinds in the
// same list pass as long as they don't use one of these names for another kind of value.
constexpr const char* kZhihuHomepageEntryRecord =
    "token:s? data:{income:{today_income:r? total_income:r? yesterday_income:r?}? "
    "interaction:{total_follower_count:r? yesterday_follower_count:r? total_read_count:r? yesterday_read_count:r? "
    "today_read_count:r? total_upvoted_count:r? yesterday_upvoted_count:r? today_upvoted_count:r? total_video_play_num:r? "
    "yesterday_video_play_num:r? total_comment_num:r? yesterday_comment_num:r? total_thanked_num:r? yesterday_thanked_num:r? "
    "total_collected_num:r? yesterday_collected_num:r? total_7d_read_count:r? total_7d_upvoted_count:r?}?}?";
// As with the homepage card, the items of data are not described here; they are read through
// readZhihuCreation.
constexpr const char* kZhihuCreationsRecord =
    "paging:{is_end:b? is_start:b? next:s? previous:s? totals:r? totals_real:r?}? data:l?";
// The number is both the limit sent to the site and the step of the paging sum in
// reportedContentList. The two have to stay the same, or pages would overlap or leave works out.
constexpr qint64 kZhihuPageSize = 10;

// The code of a realtime statistics fetch that failed.
constexpr qint64 kStatsFailed = 3;

QString zhihuOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::zhihuMain);
}

// The spelling of the user agent header's name. HTTP header names ignore case, so this changes how
// the request looks and not what it means; getContentListAsync asks for the lower-case form.
enum class AgentHeader { upper, lower };

// The texts are taken by value because a coroutine can outlive the caller's temporaries;
// references could dangle after the first suspension. refererPage is a path with its leading slash
// and is put straight after the origin.
QCoro::Task<platforms::SiteResponse> zhihuGet(QString path, QString refererPage, QString cookie, AgentHeader agent = AgentHeader::upper)
{
    const QString origin = zhihuOrigin();
    const platforms::SiteHeaders headers {
        {QStringLiteral("cookie"), cookie},
        {QStringLiteral("referer"), origin + refererPage},
        {QStringLiteral("authority"), platforms::creatorSiteHost(platforms::CreatorSite::zhihuMain)},
        {agent == AgentHeader::lower ? QStringLiteral("user-agent") : QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    // path and headers belong to this coroutine's frame, so they stay alive until the awaited
    // request has finished.
    auto getting = platforms::siteClientFor(origin).platformGet(path, headers);
    co_return co_await std::move(getting);
}

// Decodes the whole body or raises, so that damaged text is not passed on with replacement
// characters in it.
QString strictUtf8(const QByteArray& body, const char* recordName)
{
    // Stateless makes a sequence cut off at the end of the body an error; otherwise the decoder
    // would hold it back and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is converted to QString, so hasError has a meaning only
    // after this line.
    QString text = decoder(body);
    if (decoder.hasError())
        throw platforms::SiteTransportError(QStringLiteral("%1 is no UTF-8").arg(QLatin1String(recordName)));
    return text;
}

// Raises when the text can't be parsed. The HTTP status goes into the message because an error
// page in place of JSON is easier to recognise with it.
Json jsonOf(const QString& text, const char* recordName, int status)
{
    std::optional<Json> answer = parseJson(text);
    if (!answer)
        throw platforms::SiteTransportError(QStringLiteral("%1 is no JSON (HTTP %2)").arg(QLatin1String(recordName)).arg(status));
    return std::move(*answer);
}

// Accepts 200 alone; another success status such as 204 raises too. The body's text travels with
// the error.
void requireOk(const platforms::SiteResponse& response, const char* recordName)
{
    if (response.status != 200)
        throw platforms::SiteHttpError(QStringLiteral("%1: HTTP %2").arg(QLatin1String(recordName)).arg(response.status), response.status,
                                       response.utf8Text());
}

// An error object says the site turned the login down.
class ZhihuMeRefusal : public std::runtime_error {
public:
    explicit ZhihuMeRefusal(const std::string& text) : std::runtime_error(text) {}
};

// Reads the account record in a copy without entrance_v2, whose kind is not fixed and could fail
// the read as a text, then puts the received value back.
Json readZhihuMe(const Json& answer)
{
    if (!answer.is_object())
        throw platforms::SiteTransportError(QStringLiteral("ZhihuMe: the field (record) has another kind"));
    Json rest = answer;
    // vip refers into answer and not into the copy, so the erase below leaves it intact and the
    // value can still be fetched from it afterwards.
    const Json& vip = jsonMember(answer, "vipInfo");
    if (vip.is_object())
        rest["vipInfo"].erase("entrance_v2");
    Json me = readWorkRecord(rest, zhihuMeFields(), "ZhihuMe");
    if (vip.is_object())
        me["vipInfo"]["entrance_v2"] = jsonMember(vip, "entrance_v2");
    return me;
}

// Reads one creation in two steps: the plain fields through zhihuCreationFields, then the status
// list, whose items are records and need a description of their own.
Json readZhihuCreation(const Json& creation)
{
    if (!creation.is_object())
        throw platforms::SiteTransportError(QStringLiteral("ZhihuCreation: the field (record) has another kind"));
    Json rest = creation;
    rest.erase("status");
    Json out = readWorkRecord(rest, zhihuCreationFields(), "ZhihuCreation");
    const Json& status = jsonMember(creation, "status");
    // A missing or null status is accepted and the creation goes on without the rebuilt list.
    // Anything else that is not an array raises.
    if (!status.is_null()) {
        if (!status.is_array())
            throw platforms::SiteTransportError(QStringLiteral("ZhihuCreation: the field status has another kind"));
        Json list = Json::array();
        for (const Json& item : status)
            list.push_back(readWorkRecord(item, {{"reason", Kind::text}, {"status_type", Kind::text}}, "ZhihuCreation.status"));
        out["status"] = std::move(list);
    }
    return out;
}

// The number at a dotted path, or nothing when the value there is not a number, which covers a
// missing field and a number sent as text. A fraction is cut toward zero: 12.9 gives 12.
std::optional<qint64> numberAt(const Json& record, std::string_view path)
{
    const Json value = valueAtPath(record, path);
    if (!value.is_number())
        return std::nullopt;
    return value.is_number_float() ? qint64(value.get<double>()) : value.get<qint64>();
}

// An unknown number is written as "null" so that the report keeps it apart from a real 0.
QString numberText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

// Works on a copy, so the record that getUserInfo hands on keeps its real values.
Json zhihuMeLogForm(const Json& me)
{
    // The remote log collector is no place for the owner's address or whereabouts.
    Json out = me;
    // A null stays null, so the log still shows that the site sent no value. Only these two
    // top-level keys are masked here; getUserInfo also passes the printed text through
    // redactSecrets.
    for (const char* key : {"email", "ip_info"}) {
        if (out.is_object() && out.contains(key) && !out[key].is_null())
            out[key] = "***";
    }
    return out;
}

// The texts are pieces of a line: tag leaves the bracket open and the suffixes begin by closing
// it. The error texts passed on further down start with the closing bracket for the same reason,
// so a change of the bracket has to cover all of them.
PlatformRunner::RunTexts ZhihuRunner::runTexts() const
{
    return RunTexts {.tag = QStringLiteral("ZhihuRunner【"),
                     .startSuffix = QStringLiteral("】 run"),
                     .endSuffix = std::nullopt,
                     .awaitsInvalidMark = true,
                     .accountContentsLine = false,
                     .taskLineSeparator = QStringLiteral("】: run 【"),
                     .taskLineEnd = QStringLiteral("】task")};
}

// Raises for each status but 200. A 401 or 403 becomes an HttpException, the type getUserInfo
// turns into a refused login; other statuses become a SiteHttpError, so that a server fault such
// as 502 is reported as a different kind of error.
QCoro::Task<Json> ZhihuRunner::fetchZhihuMe(QString cookie)
{
    auto getting = zhihuGet(QStringLiteral("/api/v4/me"), QStringLiteral("/creator"), cookie);
    const platforms::SiteResponse response = co_await std::move(getting);
    if (response.status != 200) {
        const QString message = QStringLiteral("ZhihuMe: HTTP %1").arg(response.status);
        if (response.status == 401 || response.status == 403)
            throw HttpException(message, response.status, response.utf8Text());
        throw platforms::SiteHttpError(message, response.status, response.utf8Text());
    }
    co_return readZhihuMe(jsonOf(strictUtf8(response.body, "ZhihuMe"), "ZhihuMe", response.status));
}

// Ends in one of three ways: the account record as data, a refusal, or a plain failure. Standard
// exceptions become a failed result, so the caller has to look at code and refused.
QCoro::Task<RunnerResult> ZhihuRunner::getUserInfo(QString cookie)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("success"));
    try {
        auto asking = fetchZhihuMe(cookie);
        const Json me = co_await std::move(asking);
        // A refusal can also come with HTTP 200, as an error object inside the record, so the
        // status check in fetchZhihuMe is not enough.
        const Json& error = jsonMember(me, "error");
        if (!error.is_null()) {
            // A site code of 100 is kept as 100, while 0 or no code at all becomes -1.
            const std::optional<qint64> code = answerNumber(error, "code", "ZhihuMeError");
            // A code 0 in an error object would read as a success.
            result.code = code && *code != 0 ? *code : -1;
            result.msg = jsonString(error, "message");
            result.refused = true;
        } else {
            result.data = me;
        }
        // Reached for an accepted login and for an error object alike, so the log shows the record
        // in both cases, after masking.
        logDebug(QStringLiteral("TaskRunner: getUserInfo: ") + redactSecrets(jsonText(zhihuMeLogForm(me))));
    } catch (const HttpException& error) {
        // This handler has to stand before the general one, which would otherwise take the
        // exception and leave refused unset.
        result.fail(error.textForm());
        result.refused = true;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

// kind goes into the query and into the referer page, so both name the same tab. date is sent as
// the end, and start is left empty.
QCoro::Task<Json> ZhihuRunner::fetchZhihuRealtimeStats(QString cookie, QString kind, QString date)
{
    auto getting = zhihuGet(QStringLiteral("/api/v4/creators/analysis/realtime/member/aggr?tab=%1&end=%2&start=").arg(kind, date),
                            QStringLiteral("/creator/analytics/work/") + kind, cookie);
    const platforms::SiteResponse response = co_await std::move(getting);
    requireOk(response, "ZhihuRealtimeStats");
    Json answer = jsonOf(response.utf8Text(), "ZhihuRealtimeStats", response.status);
    // A JSON null is let through as an answer without statistics. readAnswerRecord would reject
    // it, as it demands an object; realtimeStats turns it into a result without data.
    if (!answer.is_null())
        platforms::readAnswerRecord(answer, kZhihuRealtimeRecord, "ZhihuRealtimeStats");
    co_return answer;
}

// Unlike the realtime statistics, a null answer raises here, because the record check takes
// nothing but an object.
QCoro::Task<Json> ZhihuRunner::fetchZhihuIncomeCard(QString cookie)
{
    auto getting = zhihuGet(QStringLiteral("/api/v4/creators/money/card"),
                            QStringLiteral("/creator/income-analysis?pageSource=creator_center_index_sidebar"), cookie);
    const platforms::SiteResponse response = co_await std::move(getting);
    requireOk(response, "ZhihuIncomeCard");
    Json answer = jsonOf(response.utf8Text(), "ZhihuIncomeCard", response.status);
    platforms::readAnswerRecord(answer, kZhihuIncomeRecord, "ZhihuIncomeCard");
    co_return answer;
}

QCoro::Task<Json> ZhihuRunner::fetchZhihuHomepageCard(QString cookie)
{
    auto getting = zhihuGet(QStringLiteral("/api/v4/creators/new_task/homepage_card"), QStringLiteral("/creator"), cookie);
    const platforms::SiteResponse response = co_await std::move(getting);
    requireOk(response, "ZhihuHomepageCard");
    Json answer = jsonOf(response.utf8Text(), "ZhihuHomepageCard", response.status);
    // The mere presence of a code key counts as an error answer, whatever its value, even 0 or
    // null.
    if (!answer.is_object() || answer.contains("code"))
        throw platforms::SiteTransportError(QStringLiteral("ZhihuHomepageCard: the site answered with a code"));
    platforms::readAnswerRecord(answer, kZhihuHomepageRecord, "ZhihuHomepageCard");
    if (answer.contains("list") && answer["list"].is_array()) {
        // One entry that doesn't fit fails the whole card, so a caller gets either a fully checked
        // list or an exception.
        for (const Json& card : answer["list"])
            platforms::readAnswerRecord(card, kZhihuHomepageEntryRecord, "ZhihuHomepageCard.list");
    }
    co_return answer;
}

// Turns the outcome of a statistics fetch into a result. A null answer gives a success without
// data, which is why reportedUserHomeData tests both code and data.
QCoro::Task<RunnerResult> ZhihuRunner::realtimeStats(QString cookie, QString kind, QString date)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = fetchZhihuRealtimeStats(cookie, kind, date);
        Json stats = co_await std::move(asking);
        if (!stats.is_null())
            result.data = std::move(stats);
    } catch (const std::exception& error) {
        // fail has to come first: the code set after it is the one that remains, whatever fail
        // stored.
        result.fail(exceptionText(error));
        result.code = kStatsFailed;
    }
    co_return result;
}

// Gathers the home figures from four requests made one after another. Income and follower count
// may be missing and are then reported as "null", but without the statistics of both videos and
// articles no report is sent.
QCoro::Task<> ZhihuRunner::reportedUserHomeData(QString cookie, Json)
{
    try {
        std::optional<qint64> income;
        try {
            auto asking = fetchZhihuIncomeCard(cookie);
            // An error in this request is swallowed on purpose of the inner try: income stays
            // empty and the remaining figures are still collected.
            income = numberAt(co_await std::move(asking), "total");
        } catch (const std::exception&) {
        }
        std::optional<qint64> fans;
        try {
            auto asking = fetchZhihuHomepageCard(cookie);
            const Json card = co_await std::move(asking);
            // The follower count sits in the entry with the token creation_statistics. The first
            // such entry decides, even if it holds no count.
            for (const Json& entry : jsonMember(card, "list")) {
                if (jsonString(entry, "token") == QLatin1String("creation_statistics")) {
                    fans = numberAt(entry, "data.interaction.total_follower_count");
                    break;
                }
            }
        } catch (const std::exception&) {
        }
        // The day is the local one: 18:00 UTC on the 1st is already the 2nd at UTC+8. It is taken
        // once, so both requests below ask for the same day even if midnight passes between them.
        const QString date = collectionClock().now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
        auto askingVideos = realtimeStats(cookie, QStringLiteral("zvideo"), date);
        const RunnerResult videos = co_await std::move(askingVideos);
        auto askingArticles = realtimeStats(cookie, QStringLiteral("article"), date);
        const RunnerResult articles = co_await std::move(askingArticles);
        // Sums from one content kind alone would look like a drop in the figures, so the method
        // ends here without a report.
        if (videos.code != 0 || !videos.data || articles.code != 0 || !articles.data)
            co_return;
        QStringList values;
        // Adds videos and articles counter by counter: 12 and 30 upvotes give 42. A counter
        // missing on one side counts as 0. The order must match the first four names of the report
        // below.
        for (const char* counter : {"upvote", "comment", "collect", "share"})
            values << QString::number(numberAt(*videos.data, counter).value_or(0) + numberAt(*articles.data, counter).value_or(0));
        values << numberText(income) << numberText(fans);
        // Names and values are paired by position, so a new figure has to be added at the same
        // place in both lists.
        PlatformDataReport report {{QStringLiteral("diggs"), QStringLiteral("comments"), QStringLiteral("collections"), QStringLiteral("shares"),
                                    QStringLiteral("earnings"), QStringLiteral("fans")},
                                   values};
        auto reporting = reportPlatformData(account().platformId, std::move(report));
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        // Errors end here in the log and do not reach the caller. The text is redacted first,
        // since it can carry parts of a request or an answer.
        logError(line(QStringLiteral("】: reportedUserHomeData error: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> ZhihuRunner::getContentListAsync(QString cookie, qint64 offset, QString kind)
{
    // The third page of articles has kind "article", limit 10 and offset 20. The sort by creation
    // matters to reportedContentList, which stops at the first page that reaches back beyond its
    // window.
    const QString path = QStringLiteral("/api/v4/creators/creations/v2/%1?start=0&end=0&limit=%2&offset=%3&need_co_creation=1&sort_type=created")
                             .arg(kind)
                             .arg(kZhihuPageSize)
                             .arg(offset);
    auto getting = zhihuGet(path, QStringLiteral("/creator/manage/creation/") + kind, cookie, AgentHeader::lower);
    const platforms::SiteResponse response = co_await std::move(getting);
    const QString body = strictUtf8(response.body, "ZhihuCreationsAnswer");
    // Logged before parsing, so that a body which turns out to be no JSON can still be seen in the
    // log.
    logDebug(QStringLiteral("getContentListAsync: ") + redactSecrets(body));
    Json answer = jsonOf(body, "ZhihuCreationsAnswer", response.status);
    platforms::readAnswerRecord(answer, kZhihuCreationsRecord, "ZhihuCreationsAnswer");
    // The check above only saw that data is a list; the works in it are read here.
    readWorkList(answer, "data", readZhihuCreation);
    co_return answer;
}

QCoro::Task<RunnerResult> ZhihuRunner::creationsPage(QString cookie, qint64 offset)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = getContentListAsync(cookie, offset, QStringLiteral("article"));
        const Json answer = co_await std::move(asking);
        // The offset asked for is stored beside the answer because the paging step in
        // reportedContentList needs it to work out the next one.
        result.data = Json {{"offset", offset}, {"data", jsonMember(answer, "data")}, {"paging", jsonMember(answer, "paging")}};
        result.raw = answer;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

// Supplies the two steps of the paging, how to fetch a page and which offset follows, and leaves
// the loop and the report to reportRecentWorks.
QCoro::Task<> ZhihuRunner::reportedContentList(QString cookie)
{
    static constexpr const char* kTimePath = "data.created_time";
    // A plain lambda that passes cookie on by value, so the coroutine it starts holds its own copy
    // and doesn't depend on the captured one.
    const PageFetch fetch = [this, cookie](qint64 offset) { return creationsPage(cookie, offset); };
    const PageNext next = [](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
        const qint64 offset = data["offset"].get<qint64>();
        const std::optional<qint64> totals = numberAt(data, "paging.totals");
        // Without a total the end can't be worked out. Raising makes that visible, where stopping
        // would pass a partial list off as complete.
        if (!totals)
            throw platforms::SiteTransportError(QStringLiteral("ZhihuCreationsAnswer: paging.totals is missing"));
        // Offset 20 is page 3, which covers 30 works: a total of 30 ends the run, a total of 31
        // asks for offset 30. A single work older than the window ends it as well, which relies on
        // newer works coming first.
        const qint64 pages = offset / kZhihuPageSize + 1;
        if (pages * kZhihuPageSize >= *totals || anyOlderThanWindow(works, kTimePath))
            return std::nullopt;
        return offset + kZhihuPageSize;
    };
    auto reporting = reportRecentWorks(0, "data", fetch, next, kTimePath, zhihuWorksAdapter, QStringLiteral("】: reportedContentList error: "));
    co_await std::move(reporting);
}

// Ties each report column to its path in a creation. Diggs are taken from vote_up_count and not
// from like_count, which the record also has.
WorksColumns zhihuWorksColumns()
{
    return {
        {"title", workText("data.title")},
        {"cover", workText("data.thumbnail")},
        {"pubtime", workTime("data.created_time")},
        {"views", workCounter("reaction.read_count")},
        {"comments", workCounter("reaction.comment_count")},
        {"collections", workCounter("reaction.collect_count")},
        {"diggs", workCounter("reaction.vote_up_count")},
        {"ctype", workCode("type", {{"zvideo", "video"}, {"article", "article"}})},
        // The collected creations carry no public address of their own.
        {"openurl", workText("url")},
    };
}

// A work is identified by data.id, not by the url_token that stands beside it.
WorksAdapter zhihuWorksAdapter(const std::vector<Json>& works)
{
    return WorksAdapter(zhihuWorksColumns(), workIdFrom({"data.id"}), works);
}

} // namespace ltt::data
