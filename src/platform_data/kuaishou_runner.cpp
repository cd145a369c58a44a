/*
 * Talks to the Kuaishou creator site for one account and turns its answers into reports for the
 * back end. The shared run awaits getUserInfo first and goes on to the home figures and the works
 * only when that answers code 0. A works page passes from requestKuaishouWorks, which raises,
 * through fetchKuaishouWorksPage, which turns errors into codes, to worksPageWithData and the
 * shared collectWorks loop. reportedContentList gives that loop two closures that share one list
 * of cursors, then filters, adapts and reports what came back. Both reporting methods log their
 * errors, so one failed task does not stop the next.
 */
#include "platform_data/kuaishou_runner.h"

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
#include "publishers/kuaishou_site.h"

#include <QUrl>

#include <set>

namespace ltt::data {

namespace {

using Kind = WorkField::Kind;
using publishers::KuaishouRecordError;

constexpr const char* kFirstCursor = "9007199254740991";
constexpr const char* kNoMore = "no_more";
constexpr const char* kJsonContentType = "application/json;charset=UTF-8";

// The columns, ksCtype and ksOpenUrl look up their values by these names, so a name changed here
// has to change there too.
const std::vector<WorkField>& kuaishouWorkFields()
{
    static const std::vector<WorkField> fields {
        {"awdId", Kind::integer},          {"collectionId", Kind::integer},   {"collectionTitle", Kind::text},
        {"commentCount", Kind::integer},   {"durationSecond", Kind::integer}, {"judgementStatus", Kind::integer},
        {"judgementTitle", Kind::text},    {"likeCount", Kind::integer},      {"photoStatus", Kind::integer},
        {"photoTop", Kind::boolean},       {"playCount", Kind::integer},      {"publishCoverUrl", Kind::text},
        {"publishId", Kind::integer},      {"publishStatus", Kind::integer},  {"publishType", Kind::integer},
        {"title", Kind::text},             {"uploadTime", Kind::integer},     {"workId", Kind::text},
        {"publishTime", Kind::integer},    {"unPublishCoverKey", Kind::text},
    };
    return fields;
}

QString ksOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::kuaishouCreator);
}

QString ksHost()
{
    return platforms::creatorSiteHost(platforms::CreatorSite::kuaishouCreator);
}

QString ksUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

QString ksSignedPath(const char* path, const QString& signature)
{
    return QLatin1String(path) + QStringLiteral("?__NS_sig3=") + QString::fromLatin1(QUrl::toPercentEncoding(signature));
}

platforms::SiteHeaders ksHomeHeaders(const QString& cookie)
{
    return {{QStringLiteral("cookie"), cookie},
            {QStringLiteral("referer"), ksOrigin() + QStringLiteral("/profile")},
            {QStringLiteral("Origin"), ksOrigin()},
            {QStringLiteral("Host"), ksHost()},
            {QStringLiteral("Content-Type"), QLatin1String(kJsonContentType)},
            {QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest")},
            {QStringLiteral("User-Agent"), ksUserAgent()}};
}

Json ksApiPhBody(const QString& cookie)
{
    Json body = Json::object();
    body["kuaishou.web.cp.api_ph"] = toStd(publishers::kuaishouApiPh(cookie));
    return body;
}

void ksRequireOk(const platforms::SiteResponse& response, const char* failure)
{
    if (response.status != 200)
        throw AppException(QString::fromUtf8(failure));
}

// The "data" object of a home answer.
Json ksHomeAnswerData(const platforms::SiteResponse& response, const char* what)
{
    const std::optional<Json> answer = parseJson(response.body);
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("the %1 answer is no JSON object").arg(QLatin1String(what)));
    const Json& data = jsonMember(*answer, "data");
    if (!data.is_object())
        throw platforms::SiteTransportError(QStringLiteral("the %1 answer has no data").arg(QLatin1String(what)));
    return data;
}

// The works answer's record: a value of another kind, or a missing required one, is no answer
// this runner understands.
Json ksWorksRecord(const Json& answer)
{
    // Only "data" and "errorId" may be absent. An answer without "data", such as one with just a
    // result and a message, is handed on as it is and is stopped later by worksPageWithData.
    Json record = publishers::kuaishouRecord(answer, {{"currentTime", 'i', true}, {"data", 'o'}, {"message", 's', true},
                                                      {"result", 'i', true}, {"errorId", 's'}});
    if (!record.contains("data"))
        return record;
    // nextCursor is required as text because the paging step in reportedContentList reads it as a
    // string without checking its kind.
    Json page = publishers::kuaishouRecord(record["data"], {{"list", 'a', true}, {"nextCursor", 's', true}, {"total", 'i', true}});
    Json works = Json::array();
    try {
        for (const Json& work : page["list"])
            works.push_back(readWorkRecord(work, kuaishouWorkFields(), "KuaishouWork"));
    } catch (const platforms::SiteTransportError& error) {
        // The error of readWorkRecord would end up as code 1; raised again as a record error it
        // becomes code 3, like a misfit in the outer record. One unreadable work therefore rejects
        // the whole page.
        throw KuaishouRecordError(error.message());
    }
    page["list"] = std::move(works);
    record["data"] = std::move(page);
    return record;
}

// Told apart by the length alone: a null durationSecond means an article, while a number, 0
// included, means a video.
QString ksCtype(const Json& work)
{
    return valueAtPath(work, "durationSecond").is_null() ? QStringLiteral("article") : QStringLiteral("video");
}

// The link points at the public site, not at the creator site the data came from. A workId that is
// no string leaves the id part empty instead of raising.
QString ksOpenUrl(const Json& work)
{
    const Json id = valueAtPath(work, "workId");
    const QString workId = id.is_string() ? toQString(id.get<std::string>()) : QString();
    return platforms::creatorSiteOrigin(platforms::CreatorSite::kuaishouPublic) + QStringLiteral("/short-video/") + workId
        + QStringLiteral("?utm_source=video&utm_medium=video&utm_campaign=video");
}

} // namespace

WorksColumns kuaishouWorksColumns()
{
    return {
        {"title", workText("title")},
        {"cover", workText("publishCoverUrl")},
        {"pubtime", workTime("uploadTime", false)},
        {"comments", workCounter("commentCount")},
        {"diggs", workCounter("likeCount")},
        {"views", workCounter("playCount")},
        {"cvisibility", workCode("photoStatus", {{0, "public"}, {1, "oneself"}, {3, "friendly"}})},
        {"ctype", ksCtype},
        {"openurl", ksOpenUrl},
    };
}

WorksAdapter kuaishouWorksAdapter(const std::vector<Json>& works)
{
    return WorksAdapter(kuaishouWorksColumns(), workIdFrom({"workId"}), works);
}

PlatformRunner::RunTexts KuaishouRunner::runTexts() const
{
    return RunTexts {.tag = QStringLiteral("KuaishouRunner【"),
                     .startSuffix = QStringLiteral("】run"),
                     .endSuffix = QStringLiteral("】: run end"),
                     .awaitsInvalidMark = true,
                     .accountContentsLine = true};
}

// Counts local calendar days, not a span of hours: on a Sunday at 15:00 it gives 00:00 of the
// Monday before, so the query covers today and six full days. startOfDay also copes with a day
// whose midnight is skipped by a clock change.
QDateTime KuaishouRunner::kuaishouWindowStart()
{
    return collectionClock().now().toLocalTime().date().addDays(-6).startOfDay();
}

QCoro::Task<Json> KuaishouRunner::fetchKuaishouCurrentAccount(QString cookie)
{
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest")},
                                          {QStringLiteral("Referer"), ksOrigin() + QStringLiteral("/profile")},
                                          {QStringLiteral("Content-Type"), QLatin1String(kJsonContentType)},
                                          {QStringLiteral("User-Agent"), ksUserAgent()}};
    auto posting = platforms::siteClientFor(ksOrigin())
                       .platformPost(QStringLiteral("/rest/v2/creator/pc/authority/account/current"), jsonBytes(ksApiPhBody(cookie)), headers);
    const platforms::SiteResponse response = co_await std::move(posting);
    // Tested before the body is parsed, because a refusal may come with an HTML page. As
    // HttpException it reaches the catch in getUserInfo that sets refused; as an unreadable answer
    // it would leave the cookie unmarked.
    if (response.status == 401 || response.status == 403)
        throw HttpException(response.reasonPhrase, response.status, response.utf8Text());
    std::optional<Json> answer = parseJson(response.body);
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("the current account answer is no JSON object (HTTP %1)").arg(response.status));
    // A refusal inside an error page is the page's, not the account's.
    if (response.status < 200 || response.status >= 300)
        throw platforms::SiteHttpError(QStringLiteral("the current account answer came with HTTP %1").arg(response.status), response.status,
                                       response.utf8Text());
    co_return std::move(*answer);
}

// Sorts the answer into three cases: a result of 1 is a login, another integer is a refusal, and a
// null one is a failure that does not blame the account. Errors derived from std::exception become
// a failed result too, so run needs no catch of its own around the probe.
QCoro::Task<RunnerResult> KuaishouRunner::getUserInfo(QString cookie)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("success"));
    try {
        auto asking = fetchKuaishouCurrentAccount(cookie);
        const Json answer = co_await std::move(asking);
        const Json& code = jsonMember(answer, "result");
        const Json& message = jsonMember(answer, "message");
        // A result of another kind, such as the text "1", raises instead of being compared, so it
        // counts as an unreadable answer and not as a refusal.
        if (!code.is_null() && !code.is_number_integer())
            throw platforms::SiteTransportError(QStringLiteral("the current account answer's result has another kind"));
        if (!message.is_null() && !message.is_string())
            throw platforms::SiteTransportError(QStringLiteral("the current account answer's message has another kind"));
        Json logged {{"code", 0}, {"msg", "success"}, {"data", nullptr}};
        if (code.is_number_integer() && code.get<qint64>() == 1) {
            result.data = jsonMember(answer, "data");
            logged["data"] = *result.data;
        } else if (code.is_null()) {
            // An answer that says nothing about the login cannot be taken for a refusal.
            result.code = -1;
            result.msg = message.is_string() ? toQString(message.get<std::string>()) : QStringLiteral("the current account answer has no result");
            logged["code"] = nullptr;
            logged["msg"] = message;
        } else {
            // Only 1 is a login; a "result" of 0 would read as the frame's success code.
            const qint64 site = code.get<qint64>();
            // A site code of 0 becomes -1 and one of 5 stays 5, so the code is never 0 here and
            // run stops at its check.
            result.code = site == 0 ? -1 : site;
            result.msg = message.is_string() ? toQString(message.get<std::string>()) : QString();
            result.refused = true;
            logged["code"] = code;
            logged["msg"] = message;
        }
        logDebug(QStringLiteral("TaskRunner: getUserInfo: ") + redactSecrets(jsonText(logged)));
    } catch (const HttpException& error) {
        // This catch has to stand before the one for std::exception, which would take the same
        // error and leave refused unset.
        result.fail(exceptionText(error));
        result.refused = true;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<Json> KuaishouRunner::fetchKuaishouHomeData(QString cookie)
{
    const QByteArray body = jsonBytes(ksApiPhBody(cookie));
    auto signing = publishers::fetchKuaishouSignature(QString::fromUtf8(body));
    const QString signature = co_await std::move(signing);
    const platforms::PlatformSiteClient site = platforms::siteClientFor(ksOrigin());

    auto askingHome = site.platformPost(ksSignedPath("/rest/cp/creator/pc/home/infoV2", signature), body, ksHomeHeaders(cookie));
    const platforms::SiteResponse homeResponse = co_await std::move(askingHome);
    // Checked before the overview is requested, so a failed home request ends the method without
    // sending the second one.
    ksRequireOk(homeResponse, "请求用户信息失败");
    auto askingIncome = site.platformPost(ksSignedPath("/rest/cp/creator/pc/home/account/overviewV2", signature), body, ksHomeHeaders(cookie));
    const platforms::SiteResponse incomeResponse = co_await std::move(askingIncome);
    ksRequireOk(incomeResponse, "请求收入信息失败");
    const Json home = ksHomeAnswerData(homeResponse, "home info");
    const Json income = ksHomeAnswerData(incomeResponse, "account overview");

    Json data = Json::object();
    for (const char* key : {"likeCnt", "userName", "fansCnt", "userId", "followCnt", "desc"})
        data[key] = jsonMember(home, key);
    for (const char* key : {"incomes", "ksCoin", "diamond"})
        data[key] = jsonMember(income, key);
    co_return Json {{"result", 1}, {"message", "成功"}, {"data", std::move(data)}};
}

// The second parameter stays unnamed because the probe's data is not used: all three reported
// figures come from fetchKuaishouHomeData.
QCoro::Task<> KuaishouRunner::reportedUserHomeData(QString cookie, Json)
{
    try {
        auto asking = fetchKuaishouHomeData(cookie);
        const Json home = co_await std::move(asking);
        if (jsonMember(home, "result") != Json(1))
            co_return;
        const Json& data = jsonMember(home, "data");
        // Names and values are paired by position: fans with fansCnt, earnings with incomes, diggs
        // with likeCnt. Add or move entries in both lists together.
        PlatformDataReport report {{QStringLiteral("fans"), QStringLiteral("earnings"), QStringLiteral("diggs")},
                                   {platforms::valueTextForm(jsonMember(data, "fansCnt")), platforms::valueTextForm(jsonMember(data, "incomes")),
                                    platforms::valueTextForm(jsonMember(data, "likeCnt"))}};
        auto reporting = reportPlatformData(account().platformId, std::move(report));
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(QStringLiteral("】: reportedUserHomeData failed: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> KuaishouRunner::requestKuaishouWorks(QString cookie, QString cursor, qint64 startTime, qint64 endTime)
{
    // The cursor goes out as text and the two times as numbers in milliseconds. With 30 works
    // asked for a page and the guard's limit of 200 pages, one pass asks for at most 6000 works.
    Json request = Json::object();
    request["queryType"] = "0";
    request["cursor"] = toStd(cursor);
    request["startTime"] = startTime;
    request["endTime"] = endTime;
    request["limit"] = 30;
    request["kuaishou.web.cp.api_ph"] = toStd(publishers::kuaishouApiPh(cookie));
    // All fields have to be in place by now: the signature covers this text, and a field added
    // later would not be in it.
    const QByteArray body = jsonBytes(request);
    auto signing = publishers::fetchKuaishouSignature(QString::fromUtf8(body));
    const QString signature = co_await std::move(signing);
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), ksOrigin() + QStringLiteral("/article/manage/video")},
                                          {QStringLiteral("Origin"), ksOrigin()},
                                          {QStringLiteral("Content-Type"), QLatin1String(kJsonContentType)},
                                          {QStringLiteral("Host"), ksHost()},
                                          {QStringLiteral("User-Agent"), ksUserAgent()}};
    auto posting = platforms::siteClientFor(ksOrigin()).platformPost(ksSignedPath("/rest/cp/works/v2/video/pc/photo/list", signature), body, headers);
    const platforms::SiteResponse response = co_await std::move(posting);
    logDebug(QStringLiteral("ContentList: ") + redactSecrets(response.utf8Text()));
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to load content list: ") + response.utf8Text());
    const std::optional<Json> answer = parseJson(response.body);
    if (!answer)
        throw platforms::SiteTransportError(QStringLiteral("the content list is no JSON"));
    co_return ksWorksRecord(*answer);
}

QCoro::Task<RunnerResult> KuaishouRunner::fetchKuaishouWorksPage(QString cookie, QDateTime windowStart, QString cursor)
{
    RunnerResult result = RunnerResult::withMessage(QString());
    try {
        // The caller's "0" stands for the first page and is sent as 9007199254740991; other
        // cursors go out as they came. The range runs from windowStart to kKuaishouOpenEnd, so it
        // has no practical upper end.
        auto asking = requestKuaishouWorks(cookie, cursor == QLatin1String("0") ? QString::fromLatin1(kFirstCursor) : cursor,
                                           windowStart.toMSecsSinceEpoch(), kKuaishouOpenEnd);
        const Json answer = co_await std::move(asking);
        result.data = jsonMember(answer, "data");
    } catch (const KuaishouRecordError& error) {
        // This catch comes first because the one below would take the error too and answer 1. Each
        // code is set after fail, so that fail cannot replace it.
        result.fail(exceptionText(error));
        result.code = 3;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
        result.code = 1;
    }
    co_return result;
}

QCoro::Task<RunnerResult> KuaishouRunner::worksPageWithData(QString cookie, QDateTime windowStart, QString cursor)
{
    auto fetching = fetchKuaishouWorksPage(cookie, windowStart, cursor);
    RunnerResult page = co_await std::move(fetching);
    // A page that failed with a code keeps that code, and collectWorks decides what it means. A
    // page with code 0 but no data raises instead, which passes through collectWorks and drops the
    // pages gathered before it.
    if (page.code == 0 && (!page.data || page.data->is_null()))
        throw platforms::SiteTransportError(QStringLiteral("the content list answer has no data"));
    co_return page;
}

QCoro::Task<> KuaishouRunner::reportedContentList(QString cookie)
{
    try {
        // Taken once and captured, so every page of the pass asks for the same range even when
        // midnight passes in between.
        const QDateTime windowStart = kuaishouWindowStart();
        // The paging goes by the site's text cursors; the shared loop counts positions in a list
        // of the cursors sent, so that a cursor that comes back ends the paging instead of
        // fetching the same page again ("0" comes back as the first page's cursor).
        auto cursors = std::make_shared<std::vector<QString>>(std::vector<QString> {QStringLiteral("0")});
        // Holds the first cursor from the start, because position 0 is sent as it; without that
        // entry a returned "0" would fetch the first page again.
        auto sent = std::make_shared<std::set<QString>>(std::set<QString> {QString::fromLatin1(kFirstCursor)});
        const PageFetch fetch = [this, cookie, windowStart, cursors](qint64 position) {
            return worksPageWithData(cookie, windowStart, cursors->at(std::size_t(position)));
        };
        // Works out the next position. Suppose the first page answers "A": the list becomes "0",
        // "A" and the position 1, which fetch turns back into "A". If that page answers "A" or "0"
        // again, the paging ends. Positions here only grow, so PagingGuard never sees one twice
        // and contributes just its page limit.
        const PageNext next = [cursors, sent](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
            const QString cursor = toQString(jsonMember(data, "nextCursor").get<std::string>());
            // One work older than the window is enough to stop, though its page stays collected;
            // keepRecentWorks removes the old works before the report.
            if (cursor == QLatin1String(kNoMore) || anyOlderThanWindow(works, "uploadTime"))
                return std::nullopt;
            // Cursors are compared in the form in which they are sent, so this mapping has to
            // match the one in fetchKuaishouWorksPage.
            const QString asked = cursor == QLatin1String("0") ? QString::fromLatin1(kFirstCursor) : cursor;
            if (!sent->insert(asked).second)
                return std::nullopt;
            cursors->push_back(cursor);
            return qint64(cursors->size() - 1);
        };
        auto collecting = collectWorks(0, "list", fetch, next);
        const CollectedWorks collected = co_await std::move(collecting);
        // Reporting no works after a failed first page would tell the back end the account has
        // published nothing.
        if (collected.firstPageFailure) {
            logDebug(QStringLiteral("TaskRunner: reportedContentList error: ") + redactSecrets(*collected.firstPageFailure));
            co_return;
        }
        // Works whose time is unreadable or before the window are dropped here. An empty list is
        // still reported when the first page succeeded, since the site has then answered.
        auto reporting = reportContents(account().platformId, kuaishouWorksAdapter(keepRecentWorks(collected.works, "uploadTime")).report());
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("TaskRunner: reportedContentList error: ") + redactSecrets(exceptionText(error)));
    }
}

} // namespace ltt::data
