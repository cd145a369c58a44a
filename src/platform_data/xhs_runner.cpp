/*
 * Reads an account's profile and its notes from the creator site and reports the fan count and the
 * recent works. Both paths have three layers: a request that raises on a bad answer, a wrapper
 * that turns its outcome into a RunnerResult, and a reporting method on top. The profile request
 * also tells a refused login from other failures, which the wrapper records in `refused`. Notes
 * are reduced to a fixed work map before paging and the works table see them. The cookie is handed
 * down by value, so each coroutine has its own copy while suspended.
 */
#include "platform_data/xhs_runner.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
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

// Built once and kept for the life of the program, so the returned reference stays valid. The
// "images_list" entry never reads a value, since readXhsNote removes that member first; it makes
// the key exist as null for a note without images.
const std::vector<WorkField>& xhsNoteFields()
{
    static const std::vector<WorkField> fields {
        {"collected_count", Kind::integer},
        {"comments_count", Kind::integer},
        {"display_title", Kind::text},
        {"high_self", Kind::integer},
        {"id", Kind::text},
        // A list of {url} records, read apart.
        {"images_list", Kind::textList},
        {"level", Kind::integer},
        {"likes", Kind::integer},
        {"permission_code", Kind::integer},
        {"post_timing", Kind::boolean},
        {"schedule_post_time", Kind::integer},
        {"shared_count", Kind::integer},
        {"sticky", Kind::boolean},
        {"tab_status", Kind::integer},
        {"time", Kind::text},
        {"type", Kind::text},
        {"video_info", Kind::record, {{"duration", Kind::text}}},
        {"view_count", Kind::integer},
    };
    return fields;
}

// fetchXhsProfile checks an answer against this form only after `result` has proved to be 0.
constexpr const char* kXhsProfileRecord =
    "result:r success:b? msg:s? data:{name:s? avatar:s? follow_count:r? fans_count:r? faved_count:r? red_num:s? personal_desc:s?}?";
constexpr const char* kXhsNotesRecord = "data:{notes:l? page:r?}? result:r? success:b? msg:s?";

// A note as its work map. The record reader knows no list of records, so images_list is taken
// out before it and checked here.
Json readXhsNote(const Json& note)
{
    // Tested here because `erase` below would raise a JSON library error on a value that is no
    // object, not a SiteTransportError.
    if (!note.is_object())
        throw platforms::SiteTransportError(QStringLiteral("XhsNote: the field (record) has another kind"));
    // Works on a copy, because the images are still read from the untouched `note` further down.
    Json rest = note;
    rest.erase("images_list");
    Json out = readWorkRecord(rest, xhsNoteFields(), "XhsNote");
    const Json& images = jsonMember(note, "images_list");
    if (!images.is_null()) {
        if (!images.is_array())
            throw platforms::SiteTransportError(QStringLiteral("XhsNote: the field images_list has another kind"));
        Json list = Json::array();
        // Each image is cut down to its "url", the one member xhsCover reads; an image that is no
        // object, or whose url is not text, fails the whole note.
        for (const Json& image : images)
            list.push_back(readWorkRecord(image, {{"url", Kind::text}}, "XhsNote.images_list"));
        out["images_list"] = std::move(list);
    }
    return out;
}

QString xhsOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuCreator);
}

// Takes the first image only. A note without images has null here, which gives an empty cover.
QString xhsCover(const Json& work)
{
    const Json& images = jsonMember(work, "images_list");
    if (!images.is_array() || images.empty())
        return {};
    const Json& url = jsonMember(images.front(), "url");
    return url.is_string() ? toQString(url.get<std::string>()) : QString();
}

// The address lies on the main site, not the creator site that the requests go to: a note with id
// "abc" gives the main origin plus "/explore/abc". The id is present as text, since WorksAdapter
// drops works without one before it runs the extractors.
QString xhsOpenUrl(const Json& work)
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuMain) + QStringLiteral("/explore/") + jsonString(work, "id");
}

} // namespace

// The tag opens a bracket that the suffixes close, which is why the error texts elsewhere in this
// class also begin with "】".
PlatformRunner::RunTexts XhsRunner::runTexts() const
{
    return RunTexts {.tag = QStringLiteral("XhsRunner【"),
                     .startSuffix = QStringLiteral("】run"),
                     .endSuffix = QStringLiteral("】: run end"),
                     .awaitsInvalidMark = false,
                     .accountContentsLine = false};
}

QCoro::Task<Json> XhsRunner::fetchXhsProfile(QString cookie)
{
    const QString origin = xhsOrigin();
    // Qt would drop a null value; the site wants the header there and empty.
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/creator/home")},
                                          {QStringLiteral("Authorization"), QLatin1String("")},
                                          {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    auto getting = platforms::siteClientFor(origin).platformGet(QStringLiteral("/api/galaxy/creator/home/personal_info"), headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    if (response.status != 200) {
        const QString message = QStringLiteral("Failed to get data overview: ") + response.utf8Text();
        // 401 and 403 go out as HttpException, which getUserInfo counts as a refused login;
        // another status, such as 500, becomes SiteHttpError and only fails the result.
        if (response.status == 401 || response.status == 403)
            throw HttpException(message, response.status, response.utf8Text());
        throw platforms::SiteHttpError(message, response.status, response.utf8Text());
    }
    std::optional<Json> answer = parseJson(response.body);
    if (!answer)
        throw platforms::SiteTransportError(QStringLiteral("XhsProfileAnswer is no JSON"));
    // The result code is read before the full record check, so a refusal whose other fields differ
    // from the record still arrives as SiteRefusal with the site's message and code, not as a
    // transport error.
    const std::optional<qint64> result = answerNumber(*answer, "result", "XhsProfileAnswer");
    if (!result)
        throw platforms::SiteTransportError(QStringLiteral("XhsProfileAnswer: the field result is missing"));
    if (*result != 0)
        throw platforms::SiteRefusal(QStringLiteral("Failed to get data overview: ") + jsonString(*answer, "msg"), *result, *answer);
    platforms::readAnswerRecord(*answer, kXhsProfileRecord, "XhsProfileAnswer");
    co_return std::move(*answer);
}

// Gives a result for failures too: the exceptions of fetchXhsProfile that derive from
// std::exception, or are named below, end here. `refused` is set for a nonzero result code and for
// 401 or 403, and left alone for other statuses, transport errors and broken JSON, which say
// nothing about the login.
QCoro::Task<RunnerResult> XhsRunner::getUserInfo(QString cookie)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = fetchXhsProfile(cookie);
        const Json answer = co_await std::move(asking);
        result.code = 0;
        // The "ok" set at the start serves as the fallback when the answer has no message.
        result.msg = jsonString(answer, "msg", result.msg);
        result.data = jsonMember(answer, "data");
    } catch (const platforms::SiteRefusal& error) {
        result.fail(error.message());
        result.refused = true;
    } catch (const HttpException& error) {
        result.fail(error.message());
        result.refused = true;
    } catch (const platforms::SiteHttpError& error) {
        result.fail(error.message());
    } catch (const std::exception& error) {
        // Handlers are tried from top to bottom, so this general one has to stay last.
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<> XhsRunner::reportedUserHomeData(QString cookie, Json)
{
    try {
        auto asking = getUserInfo(cookie);
        const RunnerResult profile = co_await std::move(asking);
        // A failed profile ends the report quietly; its message stays in the result and is not
        // logged here.
        if (profile.code != 0)
            co_return;
        // The record allows an answer without data, so this has to be tested before the
        // pointer-like access below.
        if (!profile.data || !profile.data->is_object())
            throw platforms::SiteTransportError(QStringLiteral("XhsProfileAnswer: the field data is missing"));
        const std::optional<qint64> fans = answerNumber(*profile.data, "fans_count", "XhsProfile");
        // One column and one value, which must stay in step: 1200 fans go out as {"fans"} and
        // {"1200"}, an absent count as "null".
        auto reporting = reportPlatformData(account().platformId, PlatformDataReport {{QStringLiteral("fans")},
                                                                                       {fans ? QString::number(*fans) : QStringLiteral("null")}});
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        // The error ends here and does not reach the caller. Its text is redacted before logging
        // because it can quote what the site answered.
        logError(line(QStringLiteral("】: reportedUserHomeData error: ")) + redactSecrets(exceptionText(error)));
    }
}

QCoro::Task<Json> XhsRunner::getContentListAsync(QString cookie, qint64 page)
{
    const QString origin = xhsOrigin();
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/creator/notemanage")},
                                          {QStringLiteral("authority"), platforms::creatorSiteHost(platforms::CreatorSite::xiaohongshuCreator)},
                                          {QStringLiteral("user-agent"), desktop::browserFingerprint().userAgent}};
    QString path = QStringLiteral("/api/galaxy/creator/note/user/posted?tab=1");
    // Page 0 is the first page and is asked for without a page parameter; page 2 appends
    // "&page=2".
    if (page != 0)
        path += QStringLiteral("&page=") + QString::number(page);
    auto getting = platforms::siteClientFor(origin).platformGet(path, headers);
    const platforms::SiteResponse response = co_await std::move(getting);
    logDebug(QStringLiteral("getContentListAsync: ") + redactSecrets(response.utf8Text()));
    Json answer = readWorksAnswer(response, kXhsNotesRecord, "XhsNotesAnswer");
    // Indexing adds a null "data" when the answer has none; readWorkList then finds no object and
    // returns. Otherwise each note is replaced by its work map, and one unreadable note fails the
    // page.
    readWorkList(answer["data"], "notes", readXhsNote);
    co_return answer;
}

QCoro::Task<RunnerResult> XhsRunner::notesPage(QString cookie, qint64 page)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    try {
        auto asking = getContentListAsync(cookie, page);
        const Json answer = co_await std::move(asking);
        result.takePageStatus(answer, "result", "msg", "XhsNotesAnswer");
        // `data` stays unset when the answer holds none, so a page without data differs from one
        // with an empty list. `raw` keeps the whole answer either way.
        if (!jsonMember(answer, "data").is_null())
            result.data = answer["data"];
        result.raw = answer;
    } catch (const std::exception& error) {
        result.fail(exceptionText(error));
    }
    co_return result;
}

QCoro::Task<> XhsRunner::reportedContentList(QString cookie)
{
    // The lambda holds its own copy of the cookie but only a pointer to the runner, so the runner
    // must outlive the paging awaited below.
    const PageFetch fetch = [this, cookie](qint64 page) { return notesPage(cookie, page); };
    // The site names the next page itself; one it named before ends the paging (the guard).
    const PageNext next = [](const Json& data, const std::vector<Json>& works) -> std::optional<qint64> {
        const std::optional<qint64> page = answerNumber(data, "page", "XhsNotesPage");
        // A missing page number is an error and not the end of the list, so a changed answer
        // cannot pass for a complete report.
        if (!page)
            throw platforms::SiteTransportError(QStringLiteral("XhsNotesPage: the field page is missing"));
        // Paging ends at a negative page number or once a work on this page is older than the
        // window. With page 3 named and no such work, page 3 is fetched next.
        if (*page <= -1 || anyOlderThanWindow(works, "time"))
            return std::nullopt;
        return *page;
    };
    // Starts at page 0, and "notes" and "time" name the list and the time field of the maps made
    // by readXhsNote.
    auto reporting = reportRecentWorks(0, "notes", fetch, next, "time", xhsWorksAdapter, QStringLiteral("】: reportedContentList failed: "));
    co_await std::move(reporting);
}

// The names here are the keys of xhsNoteFields, so a renamed field has to change in both places.
// The time arrives as text and is passed on unformatted, and an unlisted permission code or type
// shows as its own text.
WorksColumns xhsWorksColumns()
{
    return {
        {"title", workText("display_title")},
        {"cover", xhsCover},
        {"pubtime", workText("time")},
        {"openurl", xhsOpenUrl},
        {"collections", workCounter("collected_count")},
        {"comments", workCounter("comments_count")},
        {"diggs", workCounter("likes")},
        {"views", workCounter("view_count")},
        {"shares", workCounter("shared_count")},
        {"cvisibility", workCode("permission_code", {{0, "public"}, {1, "oneself"}})},
        {"ctype", workCode("type", {{"normal", "article"}, {"video", "video"}})},
    };
}

WorksAdapter xhsWorksAdapter(const std::vector<Json>& works)
{
    return WorksAdapter(xhsWorksColumns(), workIdFrom({"id"}), works);
}

} // namespace ltt::data
