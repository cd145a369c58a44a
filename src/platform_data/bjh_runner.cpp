/*
 * Collects a Baijiahao account's figures and recent works with its cookie and reports them to the
 * back end. Account requests run through bjhAccountAnswer, which raises on failure, and
 * bjhAccountResult, which turns the outcome into a RunnerResult and tells a refused login from
 * other errors. The fans figure waits for the income request, so both go out in one report. Works
 * take another path: getContentListAsync reads one page, worksPage wraps it as a result, and
 * reportedContentList pages on until the list ends or leaves the recent window, then filters and
 * reports.
 */
#include "platform_data/bjh_runner.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platform_data/recent_works.h"
#include "platform_data/runner_backend.h"
#include "platform_data/work_record.h"
#include "platform_data/works_adapter.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"

namespace ltt::data {

namespace {

using Kind = WorkField::Kind;

// The fields getContentListAsync reads from each work. reportedContentList looks up publish_at by
// this name for both the window check and the filter, so the key must stay the same in all three
// places.
const std::vector<WorkField>& bjhWorkFields()
{
    static const std::vector<WorkField> fields {
        {"article_id", Kind::text},   {"cover_images", Kind::text}, {"feed_id", Kind::text},       {"nid", Kind::text},
        {"is_published", Kind::integer}, {"publish_at", Kind::text}, {"rec_count", Kind::integer}, {"status", Kind::text},
        {"title", Kind::text},        {"type", Kind::text},         {"url", Kind::text},           {"read_amount", Kind::integer},
        {"comment_amount", Kind::integer}, {"share_amount", Kind::integer}, {"like_amount", Kind::integer},
        {"collection_amount", Kind::integer}, {"share_url", Kind::text},
    };
    return fields;
}

constexpr const char* kBjhHomeRecord = "errno:r errmsg:s? data:{coreData:{yesterdayIncome:a? viewCount:a? fansCount:a? monthIncome:a?}?}?";
constexpr const char* kBjhIncomeRecord = "errno:r errmsg:s? data:{total_income:s? yesterday_income:s?}?";
constexpr const char* kBjhWorksRecord =
    "errno:r errmsg:s? data:{list:l? message_num:r? ability:{dynamic_tab_show:r? can_show_training_user_info:b? can_use_se_keyword:r?}? "
    "page:{currentPage:r? pageSize:r? totalCount:r? totalPage:r?}?}?";

platforms::PlatformSiteClient bjhDataSite()
{
    return platforms::siteClientFor(platforms::creatorSiteOrigin(platforms::CreatorSite::baijiahao));
}

// Only these two statuses count as a refusal by HTTP alone. A 500, for example, gives false, and
// the caller goes on to look for an errno in the body.
bool refusesLogin(int status)
{
    return status == 401 || status == 403;
}

// The home and income requests: a refused login (HTTP 401/403, or errno other than 0 in a
// normal answer) raises HttpException; anything that is not an answer, SiteTransportError or
// SiteHttpError.
QCoro::Task<Json> bjhAccountAnswer(QString path, QString cookie, const char* record, const char* recordName)
{
    const QString origin = platforms::creatorSiteOrigin(platforms::CreatorSite::baijiahao);
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/builder/rc/home")},
                                          {QStringLiteral("host"), platforms::creatorSiteHost(platforms::CreatorSite::baijiahao)},
                                          {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    auto getting = bjhDataSite().platformGet(path, headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    if (refusesLogin(response.status))
        throw HttpException(response.reasonPhrase, response.status, response.utf8Text());
    std::optional<Json> answer = parseJson(response.body);
    if (!answer)
        throw platforms::SiteTransportError(QStringLiteral("%1 is no JSON (HTTP %2)").arg(QLatin1String(recordName)).arg(response.status));
    // A JSON body without errno says nothing about the login, so it is raised as a transport error
    // and does not count as a refusal.
    const std::optional<qint64> errorNumber = answerNumber(*answer, "errno", recordName);
    if (!errorNumber)
        throw platforms::SiteTransportError(QStringLiteral("%1: the field errno is missing").arg(QLatin1String(recordName)));
    if (*errorNumber != 0) {
        const QString message = jsonString(*answer, "errmsg");
        // The HTTP status decides what a non-zero errno means. errno 7 with HTTP 200 raises
        // HttpException carrying 7, which bjhAccountResult marks as refused; errno 7 with HTTP 502
        // raises SiteHttpError carrying 502, which says nothing against the cookie.
        if (response.status >= 200 && response.status < 300)
            throw HttpException(message, int(*errorNumber), response.utf8Text());
        throw platforms::SiteHttpError(message, response.status, response.utf8Text());
    }
    // The record is read only once errno is 0, so an error answer is reported by its own number
    // and message, whatever shape its data has.
    platforms::readAnswerRecord(*answer, record, recordName);
    co_return std::move(*answer);
}

// A failed account request as a result: the error's text, and whether it was a refusal.
template <typename Call>
QCoro::Task<RunnerResult> bjhAccountResult(Call call)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = call();
        const Json answer = co_await std::move(asking);
        result.code = 0;
        // Stored even when it is a JSON null, so after a success data is always engaged; worksPage
        // leaves it unset in that case.
        result.data = jsonMember(answer, "data");
        result.raw = answer;
    } catch (const HttpException& error) {
        // fail() sets code -1 and drops data but does not touch refused, so the flag has to be set
        // separately, and only in this branch.
        result.fail(error.textForm());
        result.refused = true;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

} // namespace

// The tag opens the bracket 【 and both suffixes close it. The texts this class passes to line()
// start with 】 for the same reason, so a change to the tag must be matched there.
PlatformRunner::RunTexts BjhRunner::runTexts() const
{
    return RunTexts {.tag = QStringLiteral("BjhRunner【"),
                     .startSuffix = QStringLiteral("】run"),
                     .endSuffix = QStringLiteral("】run end"),
                     .awaitsInvalidMark = true,
                     .accountContentsLine = true};
}

QCoro::Task<RunnerResult> BjhRunner::getUserInfo(QString cookie)
{
    auto call = [cookie] { return bjhAccountAnswer(QStringLiteral("/pcui/home/index"), cookie, kBjhHomeRecord, "BjhHomeAnswer"); };
    auto asking = bjhAccountResult(call);
    RunnerResult result = co_await std::move(asking);
    // Drops the whole answer and keeps only its data member; toJson() then writes no raw key at
    // all.
    result.raw.reset();
    co_return result;
}

QCoro::Task<RunnerResult> BjhRunner::getBaijiahaoUserIncome(QString cookie)
{
    auto call = [cookie] {
        return bjhAccountAnswer(QStringLiteral("/author/eco/income2/newtotalincome"), cookie, kBjhIncomeRecord, "BjhIncomeAnswer");
    };
    auto asking = bjhAccountResult(call);
    co_return co_await std::move(asking);
}

// Reports fans and earnings together or not at all: a null infoData or a failed income request
// ends the method without a report. Exceptions, those of the report itself included, are logged
// here and do not reach the caller.
QCoro::Task<> BjhRunner::reportedUserHomeData(QString cookie, Json info)
{
    try {
        const Json& user = jsonMember(info, "infoData");
        if (user.is_null())
            co_return;
        const Json& fansCount = jsonMember(jsonMember(user, "coreData"), "fansCount");
        // The site may give "--" in place of a figure. That and null are reported as "0", since
        // each scope needs a text value.
        const bool noFans = fansCount.is_null() || (fansCount.is_string() && fansCount.get<std::string>() == "--");
        const QString fans = noFans ? QStringLiteral("0") : platforms::valueTextForm(fansCount);

        auto asking = getBaijiahaoUserIncome(cookie);
        const RunnerResult income = co_await std::move(asking);
        if (income.code != 0) {
            logDebug(line(QStringLiteral("】 getBaijiahaoUserIncome failed: ")) + redactSecrets(income.msg));
            co_return;
        }
        const QString earnings = jsonString(income.data.value_or(Json()), "total_income", QStringLiteral("0"));
        // The two lists are matched by position: fans "1200" and earnings "35.60" go out as scopes
        // {fans, earnings} with values {1200, 35.60}. A new scope needs its value at the same
        // index.
        auto reporting = reportPlatformData(account().platformId, PlatformDataReport {{QStringLiteral("fans"), QStringLiteral("earnings")}, {fans, earnings}});
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(QStringLiteral("】: reportedUserHomeData failed: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> BjhRunner::getContentListAsync(QString cookie, qint64 page)
{
    const QString origin = platforms::creatorSiteOrigin(platforms::CreatorSite::baijiahao);
    // The page size is fixed at 10 and only the page number varies, so page 3 asks for
    // currentPage=3&pageSize=10.
    const QString path = QStringLiteral("/pcui/article/lists?currentPage=%1&pageSize=10&type=&collection=publish&search=&dynamic=1").arg(page);
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/builder/rc/content")}};
    auto getting = bjhDataSite().platformGet(path, headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    // Logged before the body is read, so the text of an answer that then fails to parse is in the
    // log as well, with its secrets redacted.
    logDebug(QStringLiteral("getContentListAsync: ") + redactSecrets(response.utf8Text()));
    Json answer = readWorksAnswer(response, kBjhWorksRecord, "BjhWorksAnswer");
    readWorkList(answer["data"], "list", [](const Json& work) { return readWorkRecord(work, bjhWorkFields(), "BjhWork"); });
    co_return answer;
}

// Turns a page or its failure into a RunnerResult for the paging. Unlike bjhAccountResult it never
// sets refused, so a works request cannot mark the cookie invalid by that flag.
QCoro::Task<RunnerResult> BjhRunner::worksPage(QString cookie, qint64 page)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = getContentListAsync(cookie, page);
        const Json answer = co_await std::move(asking);
        // A missing errno counts as a failure: the code becomes -1, not the 0 that stands for
        // success.
        result.code = answerNumber(answer, "errno", "BjhWorksAnswer").value_or(-1);
        result.msg = jsonString(answer, "errmsg", result.msg);
        if (!jsonMember(answer, "data").is_null())
            result.data = answer["data"];
        result.raw = answer;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<> BjhRunner::reportedContentList(QString cookie)
{
    try {
        // The cookie is copied into the lambda but the runner is held by bare pointer, so the
        // runner must live until the paging has finished.
        const PageFetch fetch = [this, cookie](qint64 page) { return worksPage(cookie, page); };
        const PageNext next = [](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
            const Json& pageInfo = jsonMember(data, "page");
            const std::optional<qint64> current = answerNumber(pageInfo, "currentPage", "BjhWorksPage.page");
            const std::optional<qint64> total = answerNumber(pageInfo, "totalPage", "BjhWorksPage.page");
            // Missing page numbers raise an error; treating them as the last page would pass off a
            // partial list as complete.
            if (!current || !total)
                throw platforms::SiteTransportError(QStringLiteral("BjhWorksPage: the page numbers are missing"));
            // Ends at the last page or at the first page holding a work older than the window,
            // which relies on later pages being older still. Page 2 of 5 with only recent works
            // leads to page 3; page 5 of 5 ends the run.
            if (*current >= *total || anyOlderThanWindow(works, "publish_at"))
                return std::nullopt;
            return *current + 1;
        };
        auto collecting = collectWorks(1, "list", fetch, next);
        const CollectedWorks collected = co_await std::move(collecting);
        // The page that ended the paging can mix recent and older works, so the collected list
        // still has to be filtered.
        const std::vector<Json> recent = keepRecentWorks(collected.works, "publish_at");
        // With no recent work nothing is sent, not even an empty report.
        if (recent.empty())
            co_return;
        auto reporting = reportContents(account().platformId, bjhWorksAdapter(recent).report());
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(QStringLiteral("】: reportedContentList failed: ")) + redactSecrets(exceptionText(error)));
    }
}

} // namespace ltt::data
