/*
 * Publishes a Kuaishou video post: it turns the draft into a form, uploads the video and an
 * optional cover, submits them, then looks for the published work to learn its ids. ksRun drives
 * these steps in order and shares one KuaishouSession (cookie, api_ph, retry pause) among them.
 * The submit body needs the uploaded video's ids and the cover key; the search afterwards needs
 * the submit answer's time and the same cover key. Failures of the steps inside ksRun end as a
 * failure report at 100 percent, while publishKuaishou raises for an empty account list.
 */
#include "publishers/kuaishou_publisher.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/cookie_cipher.h"
#include "platforms/creator_sites.h"
#include "platforms/multipart_form.h"
#include "platforms/site_client.h"
#include "publishers/kuaishou_signing.h"
#include "publishers/kuaishou_upload.h"
#include "publishers/site_downloads.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace ltt::publishers {

namespace {

// Only the exact text "{}" means that nothing was chosen; other text, even "{ }", goes on to the
// parser.
bool ksChosen(const std::optional<QString>& text)
{
    return text && *text != QLatin1String("{}");
}

// Raises for text that is no object. The form is built before the upload, so such a draft fails
// before anything is sent.
Json ksObjectOf(const QString& text, const char* what)
{
    std::optional<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        throw AppException(QString::fromUtf8(what) + QStringLiteral(" is no JSON object"));
    return std::move(*parsed);
}

// Strict reader: a missing key and a value of another kind, such as the text "true", both raise.
bool ksRequiredBool(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_boolean())
        throw KuaishouRecordError(QStringLiteral("individualize: missing ") + QString::fromLatin1(key));
    return value.get<bool>();
}

// Lenient counterpart of ksRequiredBool: a missing value or one that is no text gives an empty
// string.
QString ksOptText(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    return value.is_string() ? toQString(value.get<std::string>()) : QString();
}

// Works on its own copy, so the body to be sent keeps the token while the log line shows it
// without one.
Json ksWithoutApiPh(Json body)
{
    body.erase("kuaishou.web.cp.api_ph");
    return body;
}

// Host is derived from the site origin, port included, so Origin, Host and Referer agree with each
// other.
platforms::SiteHeaders ksManageHeaders(const QString& cookie, const char* referer)
{
    const QString origin = kuaishouSiteOrigin();
    return {{QStringLiteral("cookie"), cookie},
            {QStringLiteral("Origin"), origin},
            {QStringLiteral("Host"), QUrl(origin).authority()},
            {QStringLiteral("Referer"), origin + QString::fromLatin1(referer)},
            {QStringLiteral("returnSetRootDomainLoginUrl"), QStringLiteral("true")},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")},
            {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
}

QCoro::Task<QByteArray> ksCoverBytes(QString source)
{
    auto reading = readPictureBytes(source, source.contains(QLatin1String("http")), QStringLiteral("Failed to load image"));
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    // A chosen cover that cannot be read ends the publishing before the submit; the post does not
    // fall back to the video's own cover key.
    if (!bytes)
        throw AppException(QStringLiteral("cannot read the cover ") + source);
    co_return *bytes;
}

// The session is held by reference across the awaits, so the caller must keep it alive until this
// task is done, as ksRun does by awaiting it in the frame that owns the session.
QCoro::Task<QString> ksUploadCover(const KuaishouSession& session, QString source)
{
    auto reading = ksCoverBytes(source);
    const QByteArray bytes = co_await std::move(reading);
    platforms::MultipartForm form("----LttKuaishouCover");
    form.addField("kuaishou.web.cp.api_ph", session.apiPh.toUtf8());
    form.addFile("file", QStringLiteral("blob"), "image/jpeg", bytes);
    const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
    // The content type has to come from the same form as the body, because it names the boundary
    // that separates the parts.
    auto posting = site.platformPost(QStringLiteral("/rest/cp/works/v2/video/pc/upload/cover/upload"), form.body(),
                                     {{QStringLiteral("Referer"), kuaishouSiteOrigin() + QStringLiteral("/article/publish/video")},
                                      {QStringLiteral("Cookie"), session.cookie},
                                      {QStringLiteral("Content-Type"), form.contentType()},
                                      {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}});
    const platforms::SiteResponse response = co_await std::move(posting);
    logDebug(QStringLiteral("uploadVideoCoverImage response: ") + redactSecrets(response.utf8Text()));
    const Json parsed = siteAnswerObject(response, "Failed to upload cover image: ");
    // The refusal is looked for before the record check. The record demands "data" and "coverKey",
    // so a refusal without them would otherwise be reported as a missing field instead of the
    // site's reason.
    if (const std::optional<QString> refused = kuaishouRefusal(parsed))
        throw AppException(*refused);
    const Json answer = kuaishouRecord(parsed, {{"result", 'i', true}, {"message", 's', true}, {"data", 'o', true}});
    // "coverKey" is marked as required, which lets the line below read it without a test; "url"
    // may be missing.
    const Json data = kuaishouRecord(answer["data"], {{"coverKey", 's', true}, {"url", 's'}});
    co_return toQString(data["coverKey"].get<std::string>());
}

// A refused submit is reported by the answer's record alone: the rest of the site's answer (a
// page of data, a host name) is no reason for the user.
QString ksSubmitRefusalText(const Json& answer)
{
    Json record = Json::object();
    // Null members are left out: {"result": 5, "message": "no", "hostName": "h"} becomes
    // {"result": 5, "message": "no"}.
    for (const char* key : {"result", "currentTime", "message"}) {
        const Json& value = jsonMember(answer, key);
        if (!value.is_null())
            record[key] = value;
    }
    return jsonText(record);
}

// Steps after an accepted submit; what they find goes into `result`, what fails is logged.
QCoro::Task<> ksFindPublishedWork(const KuaishouSession& session, const Json& submitted, QString coverKey, PublishResult& result)
{
    // Holds first a value cut from the submit time, then the id of the matching work. The first
    // one stays when the listing succeeds but no work carries the cover key.
    QString publishId;
    try {
        const Json& currentTime = jsonMember(submitted, "currentTime");
        const QString time = currentTime.is_number() ? QString::number(currentTime.get<qint64>()) : QString();
        if (time.size() < 10)
            throw AppException(QStringLiteral("the submit answer has no currentTime"));
        // The first ten digits are kept, so 1700000000123 gives "1700000000"; the size test above
        // guarantees that there are ten.
        publishId = time.left(10);

        Json body = Json::object();
        body["queryType"] = "2";
        body["cursor"] = "9007199254740991";
        // The window opens 5000 ms before this moment, because the submit was answered before this
        // line runs.
        body["startTime"] = QDateTime::currentMSecsSinceEpoch() - 5000;
        body["endTime"] = "9007199254740991";
        body["limit"] = 30;
        body["kuaishou.web.cp.api_ph"] = toStd(session.apiPh);
        // Serialized once, so the bytes that are signed are the very bytes that are posted.
        // Building them separately could let the signature and the body differ.
        const QByteArray bodyBytes = jsonBytes(body);
        const QString cookie = session.cookie;
        // A coroutine lambda keeps its captures in the closure, not in the coroutine frame. The
        // closure must therefore outlive its attempts, which the named local ensures until the
        // retry has been awaited.
        std::function<QCoro::Task<Json>()> listing = [bodyBytes, body, cookie]() -> QCoro::Task<Json> {
            auto signing = fetchKuaishouSignature(QString::fromUtf8(bodyBytes));
            const QString signature = co_await std::move(signing);
            logDebug(QStringLiteral("请求待发布数据: ") + jsonText(ksWithoutApiPh(body)));
            const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
            // The signature is percent-encoded because characters such as "+" or "&" would change
            // their meaning in a query.
            auto posting = site.platformPost(QStringLiteral("/rest/cp/works/v2/video/pc/photo/list?__NS_sig3=")
                                                 + QString::fromLatin1(QUrl::toPercentEncoding(signature)),
                                             bodyBytes, ksManageHeaders(cookie, "/article/manage/video?status=2"));
            const platforms::SiteResponse response = co_await std::move(posting);
            logDebug(QStringLiteral("getWaitPublishResponse response: ") + redactSecrets(response.utf8Text()));
            const Json answer = kuaishouRecord(siteAnswerObject(response, "Failed to get wait publish response: "),
                                               {{"result", 'i'}, {"data", 'o'}, {"message", 's'}});
            // An accepted answer without a list raises here; otherwise the predicate below would
            // take it for an empty list and treat it as work still to come.
            if (jsonInt(answer, "result") == 1 && !jsonMember(answer, "data").contains("list"))
                throw KuaishouRecordError(QStringLiteral("the pending works answer holds no list"));
            co_return answer;
        };
        // The predicate marks answers that are not good enough yet: a "result" other than 1, or an
        // empty list because the new work is not listed.
        auto retrying = retryWithDelay<Json>(listing, 3, [](const Json& answer) {
            return jsonInt(answer, "result") != 1 || jsonMember(jsonMember(answer, "data"), "list").empty();
        }, session.retry);
        const Json pending = co_await std::move(retrying);
        // The work is recognised by the cover key that was submitted, and the first match wins.
        // Works with another key or none are passed over.
        for (const Json& work : jsonMember(jsonMember(pending, "data"), "list")) {
            const Json record = kuaishouRecord(work, {{"publishId", 'i'}, {"unPublishCoverKey", 's'}, {"uploadTime", 'i'}});
            if (ksOptText(record, "unPublishCoverKey") != coverKey)
                continue;
            // The id is optional in the record, so it is tested before it is read. Raising here
            // leaves the result without any publish id, not with the time-based value.
            if (!record.contains("publishId"))
                throw KuaishouRecordError(QStringLiteral("the matching work has no publishId"));
            publishId = QString::number(record["publishId"].get<qint64>());
            break;
        }
    } catch (const std::exception& error) {
        // Logged and not raised, since the site has already accepted the post: ksRun still reports
        // success, only without the ids.
        logError(QStringLiteral("查询匹配待发布内容异常"), redactSecrets(exceptionText(error)));
        co_return;
    }
    // Only plain digits go on to the refresh; a negative id such as "-5" is dropped along with
    // empty text.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (publishId.isEmpty() || !digits.match(publishId).hasMatch())
        co_return;
    // Set before the refresh, so the publish id is reported even when the refresh fails.
    result.publishId = publishId;
    try {
        Json body = Json::object();
        body["ids"] = Json::array({toStd(publishId)});
        body["kuaishou.web.cp.api_ph"] = toStd(session.apiPh);
        const QByteArray bodyBytes = jsonBytes(body);
        const QString cookie = session.cookie;
        std::function<QCoro::Task<Json>()> refreshing = [bodyBytes, body, cookie]() -> QCoro::Task<Json> {
            logDebug(QStringLiteral("请求刷新发布状态: ") + jsonText(ksWithoutApiPh(body)));
            const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
            auto posting = site.platformPost(QStringLiteral("/rest/cp/works/v2/video/pc/publish/refresh"), bodyBytes,
                                             ksManageHeaders(cookie, "/article/manage/video?status=2&from=publish"));
            const platforms::SiteResponse response = co_await std::move(posting);
            logDebug(QStringLiteral("refreshPublishStatus response: ") + redactSecrets(response.utf8Text()));
            const Json answer = kuaishouRecord(siteAnswerObject(response, "Failed to refresh publish status: "),
                                               {{"result", 'i'}, {"message", 's'}, {"data", 'o'}});
            // The predicate below reads entry 0 of the list when "result" is 1, so an empty list
            // has to be refused first.
            if (jsonInt(answer, "result") == 1 && jsonMember(jsonMember(answer, "data"), "list").empty())
                throw KuaishouRecordError(QStringLiteral("the refresh answer holds no work"));
            co_return answer;
        };
        // Asks again until the first work's "publishStatus" is 4. For a "result" other than 1 the
        // left side already decides, so the list is not indexed. The wait is five seconds here
        // instead of the session's own delay, while the pause function is shared.
        auto retrying = retryWithDelay<Json>(refreshing, 20, [](const Json& answer) {
            return jsonInt(answer, "result") != 1 || jsonInt(jsonMember(jsonMember(answer, "data"), "list")[0], "publishStatus") != 4;
        }, RetryDelay {std::chrono::seconds(5), session.retry.pause});
        const Json refreshed = co_await std::move(retrying);
        // Only "workId" is required; the other fields may be missing, but must be of the named
        // kind when present.
        const Json work = kuaishouRecord(refreshed["data"]["list"][0], {{"id", 'i'}, {"publishStatus", 'i'}, {"workId", 's', true},
                                                                       {"playCount", 'i'}, {"likeCount", 'i'}, {"operations", 'a'}});
        const QString workId = toQString(work["workId"].get<std::string>());
        // An empty id leaves docId unset, so the report does not carry an empty one as if it were
        // known.
        if (!workId.isEmpty())
            result.docId = workId;
    } catch (const std::exception& error) {
        logError(QStringLiteral("【快手发布】刷新发布状态异常"), redactSecrets(exceptionText(error)));
    }
}

// Post, account, callback and options are taken by value, so they live in this coroutine's frame
// for the whole upload.
QCoro::Task<> ksRun(publish::ViewKuaishouEntity post, platforms::PlatformEntity account, PublishProgress onProgress,
                    KuaishouPublishOptions options)
{
    // The callback may be empty, in which case the steps run without reporting.
    const auto report = [&](double percent, const ProgressReport& values = {}) {
        if (onProgress)
            onProgress(account.id, percent, values);
    };
    try {
        KuaishouSession session;
        session.accountKey = account.id;
        session.cookie = platforms::buildCookieHeader(account.cookie);
        // The token is derived from the cookie header, so the header has to be built first.
        session.apiPh = kuaishouApiPh(session.cookie);
        session.retry.pause = options.pause;
        // Built before the first progress report and the upload, so a draft without a video or
        // with unreadable settings fails without a request.
        const KuaishouPublishForm form = buildKuaishouPublishForm(post);
        report(10);
        auto uploading = uploadKuaishouVideo(session, form.videoPath, onProgress);
        const Json video = co_await std::move(uploading);
        logDebug(QStringLiteral("【视频上传成功】 ") + jsonText(video));
        report(80);
        // The key that came with the video is the default; a cover picture of the post replaces it
        // below. Whichever is left goes into the submit body and later identifies the work.
        QString coverKey = jsonString(video, "coverKey");
        if (form.coverSource) {
            auto covering = ksUploadCover(session, *form.coverSource);
            coverKey = co_await std::move(covering);
            logDebug(QStringLiteral("【封面上传成功】 ") + jsonText(Json(toStd(coverKey))));
            report(90);
        }
        const Json body = kuaishouSubmitBody(form, video, coverKey, session.apiPh);
        logDebug(QStringLiteral("发布数据: ") + jsonText(ksWithoutApiPh(body)));
        const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
        auto submitting = site.platformPost(QStringLiteral("/rest/cp/works/v2/video/pc/submit"), jsonBytes(body),
                                            {{QStringLiteral("cookie"), session.cookie},
                                             {QStringLiteral("Referer"), kuaishouSiteOrigin() + QStringLiteral("/article/publish/video")},
                                             {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")},
                                             {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}});
        const platforms::SiteResponse response = co_await std::move(submitting);
        const Json parsed = siteAnswerObject(response, "Failed to publish video: ");
        logDebug(QStringLiteral("publish response: ") + redactSecrets(response.utf8Text()));
        // A refusal is reported directly instead of thrown, so that the user gets the reduced
        // record. It comes before the record check, which demands fields that a refusal may not
        // have.
        if (kuaishouRefusal(parsed)) {
            report(100, failureReport(-1, ksSubmitRefusalText(parsed)));
            co_return;
        }
        const Json answer = kuaishouRecord(parsed, {{"result", 'i', true}, {"currentTime", 'i'}, {"message", 's', true}});
        logDebug(QStringLiteral("【视频发布成功】 ") + jsonText(answer));
        PublishResult result;
        // `result` is filled through a reference, so the task has to be awaited before the success
        // report reads it.
        auto finding = ksFindPublishedWork(session, answer, coverKey, result);
        co_await std::move(finding);
        report(100, successReport(result));
    } catch (const std::exception& error) {
        // The text is redacted once and then used for both the log and the report, because an
        // exception's text can quote parts of a request or an answer.
        const QString text = redactSecrets(exceptionText(error));
        logError(QStringLiteral("【快手发布异常】"), text);
        report(100, failureReport(-1, text));
    }
}

} // namespace

// Translates the draft without any request. Unreadable mentions or topics are only logged and the
// post goes on, whereas an unreadable location, individualize, domain or collection raises and
// stops it.
KuaishouPublishForm buildKuaishouPublishForm(const publish::ViewKuaishouEntity& post)
{
    if (!post.viewKuaishouMedia)
        throw AppException(QStringLiteral("Bad state: No element"));
    KuaishouPublishForm form;
    const auto& media = *post.viewKuaishouMedia;
    // The first video in the list is used, and there must be one; a picture is optional.
    const auto video = std::find_if(media.begin(), media.end(), [](const auto& m) { return m.mediaType == QLatin1String("video"); });
    if (video == media.end())
        throw AppException(QStringLiteral("Bad state: No element"));
    form.videoPath = video->mediaURL;
    // The first picture becomes the cover. Without one coverSource stays unset and ksRun keeps the
    // video's own cover key.
    const auto image = std::find_if(media.begin(), media.end(), [](const auto& m) { return m.mediaType == QLatin1String("image"); });
    if (image != media.end())
        form.coverSource = image->mediaURL;
    form.caption = post.videoDesc;

    if (ksChosen(post.ats)) {
        const std::optional<Json> users = parseJson(*post.ats);
        if (users && users->is_array()) {
            std::vector<KuaishouMention> mentions;
            // All or nothing: one user without a text name or a usable id drops the whole list, so
            // the caption is not rewritten for only some of the mentions.
            bool readable = true;
            for (const Json& user : *users) {
                const Json& name = jsonMember(user, "userName");
                const Json& id = jsonMember(user, "userId");
                if (!name.is_string() || !(id.is_number() || id.is_string())) {
                    readable = false;
                    break;
                }
                // Ids come as text or as a number and are kept as text: 42 and "42" give the same
                // mention.
                mentions.push_back({toQString(name.get<std::string>()),
                                    id.is_string() ? toQString(id.get<std::string>()) : QString::number(id.get<qint64>())});
            }
            if (readable)
                form.mentions = std::move(mentions);
        }
        // Reached with no mentions for text that is no list and for a list with an unreadable
        // user. An empty list is readable, so it is not logged.
        if (!form.mentions)
            logError(QStringLiteral("【快手发布数据】@用户数据解析异常"), QStringLiteral("ats is no list of users"));
    }
    // Only a check: unreadable topics are logged, and nothing of them enters the form. The caption
    // is the description as it stands.
    if (ksChosen(post.topics)) {
        const std::optional<Json> topics = parseJson(*post.topics);
        if (!topics || !topics->is_array())
            logError(QStringLiteral("【快手发布数据】话题数据解析异常"), QStringLiteral("topics is no list"));
    }
    if (ksChosen(post.location))
        form.location = KuaishouLocation::fromJson(ksObjectOf(*post.location, "location"));
    // Once this setting is chosen, its first two flags are mandatory; the third may be missing and
    // then keeps the form's default.
    if (ksChosen(post.individualize)) {
        const Json individual = ksObjectOf(*post.individualize, "individualize");
        form.downloadType = ksRequiredBool(individual, "downloadType");
        form.allowSameFrame = ksRequiredBool(individual, "allowSameFrame");
        const Json& nearby = jsonMember(individual, "disableNearbyShow");
        if (nearby.is_boolean())
            form.disableNearbyShow = nearby.get<bool>();
    }
    if (ksChosen(post.domain)) {
        const Json domain = ksObjectOf(*post.domain, "domain");
        form.domain = ksOptText(domain, "firstDomain");
        form.secondDomain = ksOptText(domain, "secondDomain");
    }
    if (ksChosen(post.collection)) {
        const Json collection = ksObjectOf(*post.collection, "collection");
        form.collectionId = jsonOptInt(collection, "collectionId");
    }
    if (post.visibilityType)
        form.photoStatus = *post.visibilityType;
    // A delay counts only when the post is not to be published at once. Without a readable delay
    // publishTime stays unset.
    if (!post.immediatelyPublish && post.delayAt) {
        if (const std::optional<QDateTime> at = parseDelayAt(*post.delayAt))
            form.publishTime = at->toMSecsSinceEpoch();
    }
    return form;
}

// Works in two passes: it first collects one replacement per mentioned user, then applies them to
// the whole caption. With a user "Anna" of id 42, "hi @Anna" becomes "hi @Anna(O42) ", trailing
// space included. Mentions that match no user stay as they are.
QString formatKuaishouMentions(const QString& caption, const std::vector<KuaishouMention>& mentions)
{
    static const QRegularExpression pattern(QStringLiteral(R"(@\S+)"));
    std::vector<std::pair<QString, QString>> replacements;
    auto it = pattern.globalMatch(caption);
    while (it.hasNext()) {
        const QString name = it.next().captured(0).mid(1);
        // The match runs to the next whitespace, so "@Anna,hello" yields "Anna,hello". Testing for
        // containment instead of equality still finds "Anna" in it; the first fitting user in the
        // list is taken.
        const auto user = std::find_if(mentions.begin(), mentions.end(), [&](const KuaishouMention& m) { return name.contains(m.userName); });
        if (user == mentions.end())
            continue;
        const QString key = QLatin1Char('@') + user->userName;
        // Each key is kept once, because the replace below already changes all its occurrences. A
        // second round would turn "@Anna(O42) " into "@Anna(O42) (O42) ".
        if (std::none_of(replacements.begin(), replacements.end(), [&](const auto& r) { return r.first == key; }))
            replacements.emplace_back(key, key + QStringLiteral("(O") + user->userId + QStringLiteral(") "));
    }
    QString out = caption;
    for (const auto& [key, value] : replacements)
        out.replace(key, value);
    return out;
}

// Only assembles the JSON and sends nothing. Some settings are left out when unset while others go
// as null, zero or empty text, so a new field needs a choice between the two.
Json kuaishouSubmitBody(const KuaishouPublishForm& form, const Json& video, const QString& coverKey, const QString& apiPh)
{
    Json body = Json::object();
    body["caption"] = toStd(form.mentions && !form.mentions->empty() ? formatKuaishouMentions(form.caption, *form.mentions) : form.caption);
    if (form.location) {
        body["poiId"] = form.location->id;
        // With a location chosen, an unknown coordinate is sent as JSON null; without a location
        // all three keys are absent.
        body["latitude"] = form.location->latitude ? Json(*form.location->latitude) : Json();
        body["longitude"] = form.location->longitude ? Json(*form.location->longitude) : Json();
    }
    body["domain"] = toStd(form.domain);
    body["secondDomain"] = toStd(form.secondDomain);
    body["coverKey"] = toStd(coverKey);
    // The cover key decides two fields together: with a key the type is 2 and coverTimeStamp is
    // added, without one the type is 1 and the time stamp is left out.
    body["coverType"] = coverKey.isEmpty() ? 1 : 2;
    body["coverTitle"] = "";
    body["coverCropped"] = true;
    if (!coverKey.isEmpty())
        body["coverTimeStamp"] = -1;
    // The three ids are passed on as the upload gave them, so a number stays a number and text
    // stays text.
    body["fileId"] = jsonMember(video, "fileId");
    body["mediaId"] = jsonMember(video, "mediaId");
    body["photoIdStr"] = jsonMember(video, "photoIdStr");
    body["kuaishou.web.cp.api_ph"] = toStd(apiPh);
    body["notifyResult"] = 0;
    body["photoStatus"] = form.photoStatus;
    body["photoType"] = 0;
    body["pkCoverKey"] = "";
    // A post without a delay sends 0; otherwise the value is in milliseconds since the epoch.
    body["publishTime"] = form.publishTime.value_or(0);
    // Unset and false are treated alike for this flag and the next: the key appears only for true.
    // allowSameFrame, in contrast, is sent in either case.
    if (form.downloadType.value_or(false))
        body["downloadType"] = 2;
    if (form.disableNearbyShow.value_or(false))
        body["disableNearbyShow"] = true;
    body["allowSameFrame"] = form.allowSameFrame;
    if (form.collectionId)
        body["collectionId"] = *form.collectionId;
    return body;
}

// A post without an account list, or whose first entry has no account, ends quietly without a
// report; a list that is present but empty raises. Only the first account is used.
QCoro::Task<> publishKuaishou(const publish::ViewKuaishouEntity& post, PublishProgress onProgress, KuaishouPublishOptions options)
{
    if (!post.viewKuaishouCookies)
        co_return;
    if (post.viewKuaishouCookies->empty())
        throw AppException(QStringLiteral("Bad state: No element"));
    const std::optional<platforms::PlatformEntity> account = post.viewKuaishouCookies->front().platformEntity;
    if (!account)
        co_return;
    // The caller's post is a reference that may be gone once this coroutine suspends. The copy
    // stays in the frame, and its id is still needed after the await.
    const publish::ViewKuaishouEntity held = post;
    auto running = ksRun(held, *account, std::move(onProgress), std::move(options));
    co_await std::move(running);
    markPublished(QStringLiteral("kuaishou"), held.id);
}

KuaishouPublisher::KuaishouPublisher(std::optional<publish::ViewKuaishouEntity> draft, KuaishouPublishOptions options)
    : publish::KuaishouPublisher(std::move(draft)), m_options(std::move(options))
{
}

// The post comes from the typed draft this object was built with, not from the entity argument;
// without such a draft nothing happens.
QCoro::Task<> KuaishouPublisher::publish(workspace::ViewEntity, PublishProgress onProgress)
{
    const publish::ViewKuaishouEntity* held = typedDraft();
    if (!held)
        co_return;
    // Copied before the await, so a change to the draft during the upload does not reach the post
    // being published.
    const publish::ViewKuaishouEntity post = *held;
    auto publishing = publishKuaishou(post, std::move(onProgress), m_options);
    co_await std::move(publishing);
}

} // namespace ltt::publishers
