/*
 * Collects a Toutiao creator account's follower count, income and recent works and hands them to
 * the back end. One home request serves both as login check and as source of the figures, which
 * reportedUserHomeData takes from the info handed to it without asking the site again. Works come
 * from a paged list: readToutiaoItem checks each item, and the columns at the end map it to report
 * values. The request functions raise on failure and the fetch functions above them turn that into
 * results, keeping a refused login apart from other errors.
 */
#include "platform_data/toutiao_runner.h"

#include "core/logging.h"
#include "models/errors.h"
#include "platform_data/recent_works.h"
#include "platform_data/runner_backend.h"
#include "platform_data/work_record.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"

namespace ltt::data {

namespace {

using Kind = WorkField::Kind;

// The members action_urls and counters are listed only as placeholders. readToutiaoItem removes
// them before this table is applied and puts the checked values back afterwards.
const std::vector<WorkField>& toutiaoWorkFields()
{
    static const std::vector<WorkField> fields {
        {"article_attr", Kind::record,
         {{"article_type", Kind::text},
          {"comment_status", Kind::integer},
          {"cover_image", Kind::record, {{"imageUrl", Kind::text}}},
          {"create_time", Kind::integer},
          {"duration", Kind::integer},
          {"item_id", Kind::text},
          {"rich_title", Kind::text},
          {"show_time", Kind::integer},
          {"status", Kind::integer},
          {"status_desc", Kind::text},
          {"title", Kind::text},
          {"type", Kind::integer},
          {"type_desc", Kind::text},
          // action_urls and counters are read apart (a map and a list of records).
          {"action_urls", Kind::text}}},
        {"article_stat", Kind::record,
         {{"answer_count", Kind::integer},
          {"comment_count", Kind::integer},
          {"counters", Kind::text},
          {"digg_count", Kind::integer},
          {"go_detail_count", Kind::integer},
          {"impression_count", Kind::integer},
          {"play_count", Kind::integer},
          {"repin_count", Kind::integer}}},
    };
    return fields;
}

// Applied only once the answer's code is 0, so an error answer is reported by its status and code
// and is not held to this shape.
constexpr const char* kToutiaoHomeRecord =
    "code:r message:s? data:{statistic:{data:{total_subscribe_count:s? thread_count:s? total_income:r? total_read_play_count:s?}?}?}?";
constexpr const char* kToutiaoListRecord = "code:r? contents:l? count:r? end_cursor:r? has_more:b? message:s? total_count:r?";
// The paging test in reportedContentList multiplies by a literal 10, which has to change together
// with this text.
constexpr const char* kToutiaoPageSize = "10";

// The home answer was no success. A refusal (HTTP 401/403, or the site's own code in a normal
// answer) is the only failure that says the login is gone.
class ToutiaoHomeError : public std::runtime_error {
public:
    // fetchToutiaoUser copies both parts into its result: the text as the message and the flag as
    // refused.
    ToutiaoHomeError(const std::string& text, bool refused) : std::runtime_error(text), m_refused(refused) {}
    bool refused() const { return m_refused; }

private:
    bool m_refused;
};

[[noreturn]] void toutiaoItemFails(const char* field)
{
    throw platforms::SiteTransportError(QStringLiteral("ToutiaoContentItem: the field %1 has another kind").arg(QLatin1String(field)));
}

// A content item as its work map. The record reader knows neither maps nor lists of records, so
// the action addresses and the counters are taken out before it and checked here.
Json readToutiaoItem(const Json& item)
{
    // Checked first because the steps below look members up by key. The name "(record)" in the
    // message stands for the item itself.
    if (!item.is_object())
        toutiaoItemFails("(record)");
    const Json actions = valueAtPath(item, "article_attr.action_urls");
    const Json counters = valueAtPath(item, "article_stat.counters");
    // The removal works on a copy, since the caller's item is const and the values above were
    // taken from it untouched.
    Json rest = item;
    // Erasing by key throws on anything but an object, so a member of another kind is left in
    // place for the record reader to judge.
    if (rest.contains("article_attr") && rest["article_attr"].is_object())
        rest["article_attr"].erase("action_urls");
    if (rest.contains("article_stat") && rest["article_stat"].is_object())
        rest["article_stat"].erase("counters");
    Json out = readWorkRecord(rest, toutiaoWorkFields(), "ToutiaoContentItem");
    // A value found at this path means that article_attr was an object, so the write back below
    // goes into a record that was read. Without a value, the output stays as the reader left it.
    if (!actions.is_null()) {
        if (!actions.is_object())
            toutiaoItemFails("article_attr.action_urls");
        Json read = Json::object();
        // The action names are free keys and are kept as they come; it is each entry's content
        // that has to fit the small record.
        for (const auto& [name, action] : actions.items())
            read[name] = readWorkRecord(action, {{"clickCell", Kind::text}, {"share", Kind::text}}, "ToutiaoActionUrl");
        out["article_attr"]["action_urls"] = std::move(read);
    }
    if (!counters.is_null()) {
        if (!counters.is_array())
            toutiaoItemFails("article_stat.counters");
        // Starts as an array, so an empty counter list is written back as an empty array and not
        // as null.
        Json read = Json::array();
        for (const Json& counter : counters)
            read.push_back(readWorkRecord(counter, {{"count", Kind::integer}, {"name", Kind::text}}, "ToutiaoCounter"));
        out["article_stat"]["counters"] = std::move(read);
    }
    return out;
}

QString toutiaoOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::toutiaoMedia);
}

// A configured origin takes precedence, and the production address is used only when the setting
// is empty.
QString originSetting(const char* key, const char* production)
{
    const QString origin = platforms::configuredOrigin(key);
    return origin.isEmpty() ? QString::fromLatin1(production) : origin;
}

// The article and video pages live on the public sites, which are never requested here.
QString toutiaoOpenUrl(const Json& work)
{
    const Json type = valueAtPath(work, "article_attr.type");
    const Json id = valueAtPath(work, "article_attr.item_id");
    // Without an integer type and a text id there is nothing to build an address from, so the
    // column stays empty and the work is still reported.
    if (!type.is_number_integer() || !id.is_string())
        return {};
    const QString item = toQString(id.get<std::string>());
    // The type decides both site and path: type 2 with the id 71 gives /article/71/ on the article
    // site, while types 3 and 4 give /71 on the video site, without a closing slash. Unlisted
    // types have no address.
    switch (type.get<qint64>()) {
    case 1:
        return originSetting(kToutiaoPublicOriginSetting, "https://www.toutiao.com") + QStringLiteral("/w/") + item + QLatin1Char('/');
    case 2:
        return originSetting(kToutiaoPublicOriginSetting, "https://www.toutiao.com") + QStringLiteral("/article/") + item + QLatin1Char('/');
    case 3:
    case 4:
        return originSetting(kXiguaOriginSetting, "https://www.ixigua.com") + QLatin1Char('/') + item;
    default:
        return {};
    }
}

// A video counts its plays, every other work its detail-page reads.
QString toutiaoViews(const Json& work)
{
    const Json type = valueAtPath(work, "article_attr.type");
    const bool video = type.is_number_integer() && type.get<qint64>() == 3;
    // workCounter returns a function for the chosen path, which is then called on the work at
    // once.
    return workCounter(video ? "article_stat.play_count" : "article_stat.go_detail_count")(work);
}

} // namespace

// The page number is the one variable part. It sits in percent-encoded JSON, so page 3 sends
// page_time as {"index":3,"time_stamp":0}, while the cursors stay 0. The pieces are joined with +
// because QString::arg would take sequences such as %22 for place markers.
QString toutiaoContentsPath(qint64 page)
{
    return QStringLiteral("/mp/agw/creator_center/list?type=0&status=8&start_cursor=0&end_cursor=0&total_end_cursor=0&size=")
         + QLatin1String(kToutiaoPageSize) + QStringLiteral("&mode=2&need_stat=true&wenda_type=1&page_time=%7B%22index%22%3A")
         + QString::number(page)
         + QStringLiteral("%2C%22time_stamp%22%3A0%7D&filter_params=%7B%22search_word%22%3A%22%22%2C%22source%22%3A0%7D"
                          "&wtt_need_comment=true&app_id=1231");
}

PlatformRunner::RunTexts ToutiaoRunner::runTexts() const
{
    return RunTexts {.tag = QStringLiteral("ToutiaoRunner【"),
                     .startSuffix = QStringLiteral("】run"),
                     .endSuffix = QStringLiteral("】: run end"),
                     .awaitsInvalidMark = true,
                     .accountContentsLine = false};
}

QCoro::Task<Json> ToutiaoRunner::fetchToutiaoHome(QString cookie)
{
    const QString origin = toutiaoOrigin();
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/profile_v4/index")},
                                          {QStringLiteral("authority"), platforms::creatorSiteHost(platforms::CreatorSite::toutiaoMedia)}};
    auto getting = platforms::siteClientFor(origin).platformGet(QStringLiteral("/mp/fe_api/home/merge_v2"), headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    std::optional<Json> answer = parseJson(response.body);
    // An unreadable body leaves the code null, which is no success but, with HTTP 200, no refusal
    // either.
    const Json code = answer ? jsonMember(*answer, "code") : Json();
    if (response.status == 200 && code.is_number() && code == 0) {
        // Called for its check; nothing is taken from its result, and the parsed answer itself is
        // returned.
        platforms::readAnswerRecord(*answer, kToutiaoHomeRecord, "ToutiaoHomeResponse");
        co_return std::move(*answer);
    }
    // HTTP 403 is a refusal, and so is HTTP 200 with code 7. HTTP 500 with code 7 is not, nor is
    // HTTP 200 with an HTML page, since neither shows that the site judged the login.
    const bool refused = response.status == 401 || response.status == 403 || (response.status == 200 && code.is_number());
    const std::string codeText = code.is_null() ? std::string("none") : toStd(platforms::valueTextForm(code));
    throw ToutiaoHomeError("merge_v2 failed: HTTP " + std::to_string(response.status) + ", code " + codeText, refused);
}

QCoro::Task<RunnerResult> ToutiaoRunner::fetchToutiaoUser(QString cookie)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = fetchToutiaoHome(cookie);
        const Json answer = co_await std::move(asking);
        result.code = answerNumber(answer, "code", "ToutiaoHomeResponse").value_or(0);
        result.msg = jsonString(answer, "message", result.msg);
        result.data = jsonMember(answer, "data");
        result.raw = answer;
    } catch (const ToutiaoHomeError& error) {
        result.fail(QString::fromUtf8(error.what()));
        result.refused = error.refused();
    } catch (const std::exception& error) {
        // Connection and format errors arrive here and do not set refused, so an outage is not
        // reported as a lost login.
        result.fail(exceptionText(error));
    }
    co_return result;
}

// Takes over the data of a good home result, or the code, message and refusal of a failed one. The
// raw answer and the site's success message stay behind.
QCoro::Task<RunnerResult> ToutiaoRunner::getUserInfo(QString cookie)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("success"));
    auto asking = fetchToutiaoUser(cookie);
    const RunnerResult home = co_await std::move(asking);
    if (home.code != 0) {
        result.code = home.code;
        result.msg = home.msg;
        result.refused = home.refused;
    } else {
        result.data = home.data;
    }
    logDebug(QStringLiteral("ToutiaoRunner: getUserInfo: ") + redactSecrets(jsonText(result.toJson())));
    co_return result;
}

QCoro::Task<> ToutiaoRunner::reportedUserHomeData(QString, Json info)
{
    try {
        const Json& home = jsonMember(info, "infoData");
        // Without home data the task ends quietly and sends no report, so no zeros go out in place
        // of unknown figures.
        if (home.is_null())
            co_return;
        const Json statistic = valueAtPath(home, "statistic.data");
        const Json subscribers = jsonMember(statistic, "total_subscribe_count");
        const std::optional<qint64> income = answerNumber(statistic, "total_income", "ToutiaoStatisticData");
        // A null follower count is reported as "0", just as a missing income is below. Both values
        // have to stay in the order of their scopes.
        const QString fans = subscribers.is_null() ? QStringLiteral("0") : platforms::valueTextForm(subscribers);
        auto reporting = reportPlatformData(account().platformId, PlatformDataReport {{QStringLiteral("fans"), QStringLiteral("earnings")},
                                                                                       {fans, QString::number(income.value_or(0))}});
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(QStringLiteral("】: reportedUserHomeData error: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> ToutiaoRunner::requestToutiaoContents(QString cookie, qint64 page)
{
    const QString origin = toutiaoOrigin();
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/profile_v4/manage/content/all")},
                                          {QStringLiteral("authority"), platforms::creatorSiteHost(platforms::CreatorSite::toutiaoMedia)},
                                          {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    auto getting = platforms::siteClientFor(origin).platformGet(toutiaoContentsPath(page), headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    // Logged before any parsing, so an answer that fails the checks below can still be seen in the
    // debug log.
    logDebug(QStringLiteral("getContentListAsync: ") + redactSecrets(response.utf8Text()));
    Json answer = readWorksAnswer(response, kToutiaoListRecord, "ToutiaoContentListResponse");
    // An item that does not fit raises here, and fetchToutiaoContentsPage turns that into a failed
    // page.
    readWorkList(answer, "contents", readToutiaoItem);
    co_return answer;
}

QCoro::Task<RunnerResult> ToutiaoRunner::fetchToutiaoContentsPage(QString cookie, qint64 page)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = requestToutiaoContents(cookie, page);
        const Json answer = co_await std::move(asking);
        result.takePageStatus(answer, "code", "message", "ToutiaoContentListResponse");
        // The page number is added by hand, because the paging callback in reportedContentList
        // works out the following page from it.
        result.data = Json {{"page", page},
                            {"contents", jsonMember(answer, "contents")},
                            {"count", jsonMember(answer, "count")},
                            {"has_more", jsonMember(answer, "has_more")},
                            {"total_count", jsonMember(answer, "total_count")}};
        result.raw = answer;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<> ToutiaoRunner::reportedContentList(QString cookie)
{
    // Static, so the next callback can use it without a capture. The age test and
    // reportRecentWorks share this path, which keeps both on the same time field.
    static constexpr const char* kTimePath = "article_attr.create_time";
    const PageFetch fetch = [this, cookie](qint64 page) { return fetchToutiaoContentsPage(cookie, page); };
    const PageNext next = [](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
        const qint64 page = data["page"].get<qint64>();
        const Json& hasMore = jsonMember(data, "has_more");
        // A missing flag raises rather than counting as false, which would make a broken answer
        // look like the last page.
        if (!hasMore.is_boolean())
            throw platforms::SiteTransportError(QStringLiteral("ToutiaoContentListResponse: the field has_more is missing"));
        bool more = false;
        // The total is needed only when the site announces more, so a last page without
        // total_count is accepted.
        if (hasMore.get<bool>()) {
            const std::optional<qint64> total = answerNumber(data, "total_count", "ToutiaoContentListResponse");
            if (!total)
                throw platforms::SiteTransportError(QStringLiteral("ToutiaoContentListResponse: the field total_count is missing"));
            // The site's flag alone is not enough: with a total of 20, page 1 gives 10 < 20 and
            // goes on, while page 2 gives 20 < 20 and stops even if has_more is true.
            more = page * 10 < *total;
        }
        // One work older than the window is enough to end the paging, even if the site has more
        // pages.
        if (!more || anyOlderThanWindow(works, kTimePath))
            return std::nullopt;
        return page + 1;
    };
    // The first page is 1, as the count above assumes: page times ten is the number of works
    // covered so far.
    auto reporting = reportRecentWorks(1, "contents", fetch, next, kTimePath, toutiaoWorksAdapter, QStringLiteral("】: reportedContentList error: "));
    co_await std::move(reporting);
}

WorksColumns toutiaoWorksColumns()
{
    // The status feeds two columns: 2 becomes "published" and "public", while 4 becomes
    // "published" and "oneself". The codes 1 and 3 have a status text but no entry for visibility.
    return {
        {"title", workText("article_attr.title")},
        {"cover", workText("article_attr.cover_image.imageUrl")},
        {"pubtime", workTime("article_attr.create_time")},
        {"ctype", workCode("article_attr.type", {{1, "microArticle"}, {2, "article"}, {3, "video"}, {4, "miniVideo"}})},
        {"cstatus", workCode("article_attr.status", {{1, "reviewing"}, {2, "published"}, {3, "rejected"}, {4, "published"}})},
        {"comments", workCounter("article_stat.comment_count")},
        {"diggs", workCounter("article_stat.digg_count")},
        {"views", toutiaoViews},
        {"cvisibility", workCode("article_attr.status", {{2, "public"}, {4, "oneself"}})},
        {"openurl", toutiaoOpenUrl},
    };
}

// Works are identified by the same item_id from which toutiaoOpenUrl builds the address.
WorksAdapter toutiaoWorksAdapter(const std::vector<Json>& works)
{
    return WorksAdapter(toutiaoWorksColumns(), workIdFrom({"article_attr.item_id"}), works);
}

} // namespace ltt::data
