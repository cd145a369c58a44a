/*
 * Turns a pending post into a JSON task and carries it through the site's publishing steps.
 * ShipinhaoPublisher::publish copies the draft and calls publishShipinhao, which picks the first
 * account; runShipinhaoTasks builds the tasks, starts them and sends the final reports;
 * publishShipinhaoAccount does the requests. Those must stay in order, because each needs values
 * from earlier ones: finder username, upload key, media addresses, then draft id and clip key. A
 * step's refusal travels back as a result with a non-zero code, while a raised error ends the run
 * and is reported by publishShipinhao.
 */
#include "publishers/shipinhao_publisher.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "models/errors.h"
#include "platforms/cookie_cipher.h"

#include <QDateTime>
#include <QFileInfo>

namespace ltt::publishers {

namespace {

// The bracket is left open on purpose of the callers' texts, which begin with "] " to close it.
// With a tag X, "] done" becomes "[Xdone" only if that start is forgotten; with it, the line reads
// "[X] done".
QString sphTag(const QString& text)
{
    return QLatin1Char('[') + QString::fromUtf8(kShipinhaoLogTag) + text;
}

// Raises for text that is not JSON and for JSON of another kind, such as "[1]"; `what` names the
// offending field in the message. Callers can therefore look up members without checking the type
// again.
Json sphDecoded(const QString& text, const char* what)
{
    std::optional<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        throw AppException(QString::fromUtf8(what) + QStringLiteral(" is no JSON object: ") + text);
    return std::move(*parsed);
}

// The result record after a failed step.
Json sphFailed(Json result, std::optional<qint64> code, const QString& msg, const ShipinhaoOutcome* failure = nullptr)
{
    // A missing code is stored as null, which runShipinhaoTasks does not take for 0 and reports as
    // -1.
    result["code"] = code ? Json(*code) : Json();
    result["msg"] = toStd(msg);
    // The error details are stored as JSON text inside a string, not as a nested object, and only
    // for steps that pass their outcome.
    if (failure)
        result["errInfo"] = toStd(jsonText(failure->errorJson()));
    return result;
}

} // namespace

Json buildShipinhaoTask(const publish::ViewShipinhaoEntity& post, const QString& accountKey)
{
    // value_or returns a copy; this reference keeps it alive to the end of the function, which the
    // two iterators below rely on. The first entry of each kind is used.
    const auto& media = post.viewShipinhaoMedia.value_or(std::vector<publish::ViewShipinhaoMedia> {});
    const auto video = std::find_if(media.begin(), media.end(), [](const auto& m) { return m.mediaType == QLatin1String("video"); });
    const auto cover = std::find_if(media.begin(), media.end(), [](const auto& m) { return m.mediaType == QLatin1String("image"); });
    if (video == media.end())
        throw AppException(QStringLiteral("Bad state: No element"));
    // Empty extra text counts as an empty object, so the three facts below become null and
    // publishShipinhaoAccount fills them in. Text that is present but malformed raises.
    const Json extra = sphDecoded(video->extra.isEmpty() ? QStringLiteral("{}") : video->extra, "the video's extra");

    Json videoFacts = Json::object();
    videoFacts["localPath"] = toStd(video->mediaURL);
    for (const char* key : {"duration", "width", "height"}) {
        const Json& value = jsonMember(extra, key);
        if (!value.is_null() && !value.is_number())
            throw AppException(QStringLiteral("the video's ") + QString::fromLatin1(key) + QStringLiteral(" is no number"));
        videoFacts[key] = value;
    }
    // The cover is optional at this point: without an image the path is empty, whereas a missing
    // video has already raised.
    videoFacts["thumbnailPath"] = toStd(cover == media.end() ? QString() : cover->mediaURL);

    Json task = Json::object();
    // The account's id doubles as the task id, so progress and final reports can be matched to the
    // account.
    task["taskId"] = toStd(accountKey);
    task["desc"] = toStd(post.videoDesc);
    task["shortTitle"] = toStd(post.name);
    task["video"] = videoFacts;
    task["uin"] = 0;
    task["pubType"] = 1;
    if (post.location && !post.location->isEmpty()) {
        // A location that cannot be read is logged and left out, and the task is still built.
        // Collection and event are stricter: malformed text there raises through sphDecoded.
        const std::optional<Json> location = parseJson(*post.location);
        if (location && location->is_object()) {
            logDebug(sphTag(QStringLiteral("] 位置数据: ") + jsonText(*location)));
            Json mapped = Json::object();
            for (const char* key : {"latitude", "longitude", "address", "city"})
                mapped[key] = jsonMember(*location, key);
            // Two members change their names on the way: "name" becomes "poiName" and "uid"
            // becomes "poiClassifyId".
            mapped["poiName"] = jsonMember(*location, "name");
            mapped["poiClassifyId"] = jsonMember(*location, "uid");
            task["location"] = mapped;
        } else {
            logDebug(sphTag(QStringLiteral("] 位置数据解析失败: ") + *post.location));
        }
    }
    if (post.collection && !post.collection->isEmpty()) {
        const Json collection = sphDecoded(*post.collection, "collection");
        // A collection without an id is left out of the task without an error; the event below is
        // treated the same way when its topic id is null.
        if (!jsonMember(collection, "id").is_null())
            task["collection"] = Json {{"collectionId", collection["id"]}, {"collectionName", jsonMember(collection, "name")}};
    }
    if (post.event && !post.event->isEmpty()) {
        const Json event = sphDecoded(*post.event, "event");
        if (!jsonMember(event, "eventTopicId").is_null())
            task["event"] = Json {{"eventTopicId", event["eventTopicId"]},
                                  {"eventName", jsonMember(event, "eventName")},
                                  {"eventCreatorNickname", jsonMember(event, "eventCreatorNickname")}};
    }
    if (!post.immediatelyPublish) {
        const std::optional<QDateTime> at = post.delayAt ? parseDelayAt(*post.delayAt) : std::nullopt;
        // Stored as whole seconds, not milliseconds: midnight UTC on 1 January 2024 becomes
        // 1704067200.
        if (at)
            task["effectiveTime"] = at->toSecsSinceEpoch();
        else
            logDebug(sphTag(QStringLiteral("] 定时发送时间解析失败: ") + post.delayAt.value_or(QStringLiteral("no delayAt"))));
    }
    return task;
}

QCoro::Task<Json> publishShipinhaoAccount(QString cookie, Json task, PublishProgress onProgress, ShipinhaoPublishOptions options)
{
    const QString taskId = toQString(task["taskId"].get<std::string>());
    const QString tag = QString::fromUtf8(kShipinhaoLogTag);
    // The callback may be empty, so the steps go through this check instead of calling it
    // directly.
    const auto report = [&](double percent) {
        if (onProgress)
            onProgress(taskId, percent, {});
    };
    Json result = Json::object();
    result["code"] = 0;
    result["msg"] = "ok";
    result["taskId"] = toStd(taskId);
    report(5);

    // The two ids serve different requests: this one goes into the upload data, the client id into
    // the post body.
    const QString innerTaskId = newUuidV4();
    const QString clientId = newUuidV4();
    Json& video = task["video"];
    if (video["duration"].is_null())
        video["duration"] = 59.0;
    // Width and height are replaced as a pair, so a missing width also discards a known height:
    // null by 1080 becomes 1280 by 1920. The opposite case, a width without a height, raises.
    if (video["width"].is_null()) {
        video["width"] = 1280;
        video["height"] = 1920;
    } else if (video["height"].is_null()) {
        throw AppException(QStringLiteral("the video has a width but no height"));
    }
    const QString path = toQString(video["localPath"].get<std::string>());
    const QString fileName = QFileInfo(path).fileName();
    // The size is read from the file itself, and the same number is used for the task and for the
    // upload.
    video["size"] = QFileInfo(path).size();
    logDebug(sphTag(QStringLiteral("] 开始发布视频, ") + jsonText(task) + QStringLiteral(", innerTaskId: ") + innerTaskId
                    + QStringLiteral(" , clientId: ") + clientId));
    report(10);

    QString finderUsername;
    // A finished coroutine cannot be run again, so the retry helper is given a function that makes
    // a new task for each try.
    std::function<QCoro::Task<ShipinhaoOutcome>()> asking = [cookie, tag]() { return fetchShipinhaoAuthData(cookie, tag); };
    // The callback also has a side effect: it stores the finder username in this frame, where the
    // later steps read it. The variable must therefore outlive the awaited retry.
    auto retrying = retryWithDelay<ShipinhaoOutcome>(asking, 3, [&finderUsername](const ShipinhaoOutcome& outcome) {
        if (outcome.ok)
            finderUsername = jsonString(jsonMember(outcome.value, "finderUser"), "finderUsername");
        else
            logDebug(QStringLiteral("获取用户信息失败，errCode: ") + (outcome.code ? QString::number(*outcome.code) : QStringLiteral("null")));
        return false;
    }, RetryDelay {std::chrono::seconds(1), options.pause});
    const ShipinhaoOutcome auth = co_await std::move(retrying);
    if (!auth.ok) {
        logDebug(sphTag(QStringLiteral("] 获取用户信息失败, ") + taskId));
        co_return sphFailed(result, kShipinhaoRequestError, QStringLiteral("获取用户信息失败"));
    }
    report(15);

    auto paramsAsking = fetchUploadParams(cookie, finderUsername, tag);
    const ShipinhaoOutcome params = co_await std::move(paramsAsking);
    if (!params.ok) {
        logDebug(sphTag(QStringLiteral("] 获取上传认证参数失败: ") + taskId));
        co_return sphFailed(result, kShipinhaoRequestError, QStringLiteral("获取上传认证参数失败: ") + params.message);
    }
    const qint64 uin = jsonInt(params.value, "uin");
    // A uin of 0 is treated as no user, and the run ends before anything is uploaded.
    if (uin == 0) {
        logDebug(sphTag(QStringLiteral("] 获取用户信息失败, ") + taskId));
        co_return sphFailed(result, kShipinhaoDataError, QStringLiteral("获取用户信息失败"));
    }
    // Replaces the 0 set by buildShipinhaoTask; it must happen before the clip and post bodies are
    // built from the task.
    task["uin"] = uin;
    report(20);

    // The same upload data serves the video and the cover, so both carry the same key, uin and
    // inner task id.
    ShipinhaoUpload upload;
    upload.authKey = jsonString(params.value, "authKey");
    upload.cookie = cookie;
    upload.fileName = fileName;
    upload.fileSize = video["size"].get<qint64>();
    upload.uin = uin;
    upload.innerTaskId = innerTaskId;
    upload.taskId = taskId;
    upload.logTag = tag;
    logDebug(sphTag(QStringLiteral("] 开始上传视频, ") + taskId + QStringLiteral(" -- fileName: ") + fileName));
    auto uploading = uploadShipinhaoVideo(upload, path, onProgress, RetryDelay {std::chrono::seconds(1), options.pause});
    const ShipinhaoOutcome uploaded = co_await std::move(uploading);
    if (!uploaded.ok) {
        logDebug(sphTag(QStringLiteral("] 上传视频失败: ") + taskId + QLatin1Char(' ') + uploaded.message));
        co_return sphFailed(result, kShipinhaoDataError, QStringLiteral("上传视频失败"), &uploaded);
    }
    const QString videoUrl = toQString(uploaded.value.get<std::string>());
    logDebug(sphTag(QStringLiteral("] 上传视频结果: ") + taskId + QLatin1Char(' ') + redactUrl(videoUrl)));
    report(85);

    auto covering = uploadShipinhaoCover(upload, toQString(video["thumbnailPath"].get<std::string>()));
    const ShipinhaoOutcome cover = co_await std::move(covering);
    if (!cover.ok) {
        logDebug(sphTag(QStringLiteral("] 上传封面失败: ") + taskId + QLatin1Char(' ') + cover.message));
        co_return sphFailed(result, kShipinhaoDataError, QStringLiteral("上传封面失败: ") + cover.message);
    }
    const QString coverUrl = toQString(cover.value.get<std::string>());
    logDebug(sphTag(QStringLiteral("] coverUrl: ") + redactUrl(coverUrl)));
    report(95);

    const QString videoAddress = shipinhaoMediaAddress(videoUrl);
    const QString coverAddress = shipinhaoMediaAddress(coverUrl);
    // The clip is registered before the post because the post body needs the draft id and clip key
    // that this answer returns.
    auto saving = saveClipVideo(cookie, shipinhaoClipBody(task, videoAddress, finderUsername), tag);
    const ShipinhaoOutcome clip = co_await std::move(saving);
    if (!clip.ok) {
        logDebug(sphTag(QStringLiteral("] 保存草稿失败: ") + taskId + QLatin1Char(' ') + clip.message));
        co_return sphFailed(result, kShipinhaoDataError, QStringLiteral("保存草稿失败: ") + clip.message, &clip);
    }
    // These references point into `clip`, which stays in the frame until the post body has been
    // built.
    const Json& draftId = jsonMember(clip.value, "draftId");
    const Json& clipKey = jsonMember(clip.value, "clipKey");
    if (!draftId.is_string() || !clipKey.is_string())
        throw AppException(QStringLiteral("the clip answer has no draftId or clipKey"));
    report(99);

    // The publish progress stays at 99 (its steps are fixed); how far a long hash is goes to the log.
    int loggedTenths = 0;
    auto hashing = fileMd5Hex(path, [&](double share) {
        // Logs at most one line per tenth: shares of 0.37 and 0.39 both give 3, so "30%" is
        // written once and the next line waits for 0.4.
        if (int(share * 10) > loggedTenths) {
            loggedTenths = int(share * 10);
            logDebug(sphTag(QStringLiteral("] 视频校验 %1%: ").arg(loggedTenths * 10) + taskId));
        }
    });
    const QString md5 = co_await std::move(hashing);
    const Json body = buildShipinhaoPostBody(task, videoAddress, coverAddress, md5, toQString(draftId.get<std::string>()),
                                             toQString(clipKey.get<std::string>()), finderUsername, clientId, tag);
    auto submitting = submitShipinhaoPost(cookie, body, taskId, tag);
    const ShipinhaoOutcome posted = co_await std::move(submitting);
    if (!posted.ok) {
        logDebug(sphTag(QStringLiteral("] 发布失败: ") + taskId + QLatin1Char(' ') + posted.message));
        // A refusal without a code of the site's is still a failure: it carries the fixed one.
        const qint64 code = posted.code.value_or(-1);
        // Code 0 means success to runShipinhaoTasks, so a refusal that carries 0 is changed to -1.
        // For -11224 the user is told that the administrator must complete real-name verification
        // and bind a phone number.
        co_return sphFailed(result, code == 0 ? -1 : code,
                            code == kShipinhaoRealNameRequired ? QStringLiteral("视频号管理员完成实名且绑定手机号后才可以发表")
                                                               : QStringLiteral("发布失败: ") + posted.message,
                            &posted);
    }

    PublishResult published;
    // The key taken from the cover's address identifies the new work: the lookup below searches
    // the account's works for it.
    published.publishId = shipinhaoEncfilekey(coverAddress);
    published.title = toQString(task["shortTitle"].get<std::string>());
    published.cover = coverAddress;
    logDebug(sphTag(QStringLiteral("] 发布结果: ") + taskId + QLatin1Char(' ') + jsonText(result)));
    // Errors of the lookup are held here so that they do not turn a finished post into a failure;
    // `result` keeps the code 0 set at the start.
    try {
        const QString publishId = *published.publishId;
        std::function<QCoro::Task<Json>()> looking = [cookie, publishId, finderUsername]() {
            return findShipinhaoWork(cookie, publishId, finderUsername);
        };
        // A found work has code 0; a missing code counts as -1. With 20 tries and 5-second pauses
        // the search can take over a minute and a half.
        auto lookup = retryWithDelay<Json>(looking, 20, [](const Json& found) { return jsonInt(found, "code", -1) != 0; },
                                           RetryDelay {std::chrono::seconds(5), options.pause});
        const Json found = co_await std::move(lookup);
        published.docId = jsonString(found, "docId");
    } catch (const std::exception& error) {
        // The post is on the site; only its id is unknown.
        logDebug(sphTag(QStringLiteral("] 未找到发布的作品: ") + taskId + QLatin1Char(' ') + exceptionText(error)));
    }
    result["publishData"] = published.toJson();
    co_return result;
}

QCoro::Task<> runShipinhaoTasks(publish::ViewShipinhaoEntity post, std::vector<platforms::PlatformEntity> accounts,
                                PublishProgress onProgress, ShipinhaoPublishOptions options)
{
    const auto media = post.viewShipinhaoMedia.value_or(std::vector<publish::ViewShipinhaoMedia> {});
    const auto video = std::find_if(media.begin(), media.end(), [](const auto& m) { return m.mediaType == QLatin1String("video"); });
    if (video == media.end())
        throw AppException(QStringLiteral("Bad state: No element"));
    logDebug(sphTag(QStringLiteral("] 本地视频路径: ") + video->mediaURL));
    // The file is checked before the first task starts, so a missing video raises without a
    // request being sent.
    if (!QFileInfo::exists(video->mediaURL)) {
        logDebug(sphTag(QStringLiteral("] 本地视频文件不存在: ") + video->mediaURL));
        throw AppException(QStringLiteral("本地视频文件不存在: ") + video->mediaURL);
    }
    std::vector<QCoro::Task<Json>> runs;
    for (const platforms::PlatformEntity& account : accounts) {
        logDebug(sphTag(QStringLiteral("] 开始准备发布任务, taskId: ") + account.id));
        const Json task = buildShipinhaoTask(post, account.id);
        logDebug(sphTag(QStringLiteral("] 任务id:") + account.id + QStringLiteral(" 任务数据: ") + jsonText(task)));
        // QCoro tasks start when they are created, so each run goes on to its first suspension
        // here and the runs then overlap. Cookie and task are passed by value because the loop's
        // variables are gone by the time a run resumes.
        runs.push_back(publishShipinhaoAccount(platforms::buildCookieHeader(account.cookie), task, onProgress, options));
    }
    auto waiting = awaitAll(std::move(runs));
    const std::vector<Json> results = co_await std::move(waiting);
    for (const Json& result : results) {
        const QString taskId = jsonString(result, "taskId");
        const Json& code = jsonMember(result, "code");
        if (code == 0) {
            std::optional<PublishResult> published;
            const Json& data = jsonMember(result, "publishData");
            // Reads back the members that publishShipinhaoAccount stored with toJson, so the
            // report is built from the result record alone.
            PublishResult value;
            value.publishId = jsonOptString(data, "publish_id");
            value.docId = jsonOptString(data, "doc_id");
            value.title = jsonOptString(data, "title");
            value.cover = jsonOptString(data, "cover");
            if (onProgress)
                onProgress(taskId, 100.0, successReport(value));
        } else {
            logDebug(sphTag(QStringLiteral("] 发布任务失败: ") + jsonText(result)));
            // The code may be null, and reading that as a number would raise, so -1 is reported
            // instead.
            if (onProgress)
                onProgress(taskId, 100.0, failureReport(code.is_number() ? code.get<qint64>() : -1, jsonString(result, "msg")));
        }
        logDebug(sphTag(QStringLiteral("] 发布任务结果: ") + jsonText(result)));
    }
}

QCoro::Task<> publishShipinhao(const publish::ViewShipinhaoEntity& post, PublishProgress onProgress, ShipinhaoPublishOptions options)
{
    if (!post.viewShipinhaoCookies || post.viewShipinhaoCookies->empty() || !post.viewShipinhaoCookies->front().platformEntity)
        co_return;
    // The post arrives by reference, and the caller's object might not last across the suspensions
    // below, so the coroutine works on its own copy.
    const publish::ViewShipinhaoEntity held = post;
    const platforms::PlatformEntity account = *held.viewShipinhaoCookies->front().platformEntity;
    try {
        auto running = runShipinhaoTasks(held, {account}, onProgress, options);
        co_await std::move(running);
    } catch (const std::exception& error) {
        // Secrets are removed once, before the text goes to both the log and the user's report.
        const QString text = redactSecrets(exceptionText(error));
        logDebug(QStringLiteral("视频号发布失败: ") + text);
        // Every account ends with one final report, also when an error ended its run.
        if (onProgress)
            onProgress(account.id, 100.0, failureReport(-1, text));
    }
    // Reached after a normal run and after a caught error alike; only the early return for a post
    // without an account skips it.
    markPublished(QStringLiteral("shipinhao"), held.id);
}

ShipinhaoPublisher::ShipinhaoPublisher(std::optional<publish::ViewShipinhaoEntity> draft, ShipinhaoPublishOptions options)
    : publish::ShipinhaoPublisher(std::move(draft)), m_options(std::move(options))
{
}

QCoro::Task<> ShipinhaoPublisher::publish(workspace::ViewEntity, PublishProgress onProgress)
{
    const publish::ViewShipinhaoEntity* held = typedDraft();
    if (!held)
        co_return;
    // The pointer leads into the draft held by the base class. The copy lives in this frame, so
    // later changes to the draft do not reach a run in progress.
    const publish::ViewShipinhaoEntity post = *held;
    auto publishing = publishShipinhao(post, std::move(onProgress), m_options);
    co_await std::move(publishing);
}

} // namespace ltt::publishers
