/*
 * Builds the creator site's JSON requests for a WeChat Channels post and sends them through one
 * shared POST coroutine. A request function makes its headers, awaits that coroutine and gets an
 * outcome judged by "errCode"; exceptions raised on the way become failures there, so callers test
 * `ok`. The body builders do no network work: the clip body is meant for the clip registration,
 * the post body for the submission. The default header map is state shared by the process and is
 * handed out as a copy. Hashing a file runs on a worker thread while the coroutine waits.
 */
#include "publishers/shipinhao_site.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/creator_sites.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace ltt::publishers {

using detail::kSphApi;
using detail::sphCreatePage;
using detail::sphErrCode;
using detail::sphTagged;
using detail::sphText;
using detail::sphUserAgent;

namespace detail {

// The closing bracket comes with `text`, so callers start it with "]": tag "T" and "] done" give
// "[T] done".
QString sphTagged(const QString& tag, const QString& text)
{
    return QLatin1Char('[') + tag + text;
}

// Reads the fingerprint at each call, while the default header map keeps the value it was built
// with.
QString sphUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

QString sphCreatePage()
{
    return shipinhaoSiteOrigin() + QStringLiteral("/platform/post/create");
}

// Anything but a JSON number gives no value, so a text "0" does not count as success. A fraction
// is cut toward zero: 0.4 reads as 0, -1.9 as -1.
std::optional<qint64> sphErrCode(const Json& answer)
{
    const Json& code = jsonMember(answer, "errCode");
    if (!code.is_number())
        return std::nullopt;
    return qint64(std::trunc(code.get<double>()));
}

QString sphText(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    return value.is_string() ? toQString(value.get<std::string>()) : value.is_null() ? QString() : jsonText(value);
}

} // namespace detail

namespace {

DefaultHeaderMap& sphDefaultHeaderMap()
{
    // A function-local static is constructed at the first call, not at program start, and threads
    // that arrive together still construct it once.
    static DefaultHeaderMap map([] {
        return platforms::SiteHeaders {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                       {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    });
    return map;
}

QString sphOrigin(const char* setting, const char* production)
{
    // A configured origin wins; the production address stands in when the setting is empty.
    const QString configured = platforms::configuredOrigin(setting);
    return configured.isEmpty() ? QString::fromLatin1(production) : configured;
}

// A creator-site POST judged by "errCode" 0; `codeOfRefusal` is the refusal's code when set, else
// the site's "errCode".
QCoro::Task<ShipinhaoOutcome> sphPost(QString path, Json body, platforms::SiteHeaders headers, std::function<void(const Json&)> logAnswer,
                                      std::optional<qint64> codeOfRefusal)
{
    // The parameters are taken by value because they must live in the coroutine frame across the
    // await. `path` is joined straight onto the API prefix, which ends in a slash, so it is given
    // without a leading one. Exceptions pass through to the request functions, which catch them.
    const ShipinhaoSiteClient site = shipinhaoClientFor();
    auto posting = site.platformPost(QString::fromLatin1(kSphApi) + path, jsonBytes(body), std::move(headers));
    const platforms::SiteResponse response = co_await std::move(posting);
    const Json answer = siteAnswerObject(response);
    // Called before the answer is judged, so refusals are logged as well as successes.
    if (logAnswer)
        logAnswer(answer);
    // An answer without a numeric "errCode" compares unequal to 0 and is therefore a failure, even
    // when it carries "data".
    if (sphErrCode(answer) == 0)
        co_return ShipinhaoOutcome::success(jsonMember(answer, "data"));
    // With `codeOfRefusal` unset, a refusal with "errCode" 300 keeps 300, and one without a code
    // ends up with none. With 400003 passed in, both become 400003.
    co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"), codeOfRefusal ? codeOfRefusal : sphErrCode(answer));
}

Json sphTraceInfo(const QString& millis)
{
    Json trace = Json::object();
    // The key reads the clock itself, so it can be slightly later than `millis`, which the caller
    // also uses for the body's "timestamp".
    trace["traceKey"] = toStd(QStringLiteral("FPT_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral("_1378746213"));
    // The first 10 of 13 digits are whole seconds: "1700000000123" gives the number 1700000000.
    // Start and end get the same value.
    trace["uploadCdnStart"] = millis.left(10).toLongLong();
    trace["uploadCdnEnd"] = millis.left(10).toLongLong();
    return trace;
}

} // namespace

Json ShipinhaoOutcome::errorJson() const
{
    Json out = Json::object();
    // A missing code is written as null, so the key is present in either case.
    out["code"] = code ? Json(*code) : Json();
    out["message"] = toStd(message);
    return out;
}

ShipinhaoSiteClient::ShipinhaoSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewShipinhaoEntity draft)
    : PlatformSiteClient(std::move(baseUrl)), m_view(std::move(view)), m_draft(std::move(draft))
{
}

ShipinhaoSiteClient newShipinhaoClient(const QString& baseUrl, const workspace::ViewEntity& view, const publish::ViewShipinhaoEntity& draft)
{
    return ShipinhaoSiteClient(baseUrl, view, draft);
}

ShipinhaoSiteClient shipinhaoClientFor(const workspace::ViewEntity& view, const publish::ViewShipinhaoEntity& draft)
{
    return newShipinhaoClient(shipinhaoSiteOrigin(), view, draft);
}

ShipinhaoSiteClient shipinhaoClientFor()
{
    return ShipinhaoSiteClient(shipinhaoSiteOrigin());
}

ShipinhaoSiteClient shipinhaoUploadClient()
{
    return ShipinhaoSiteClient(sphOrigin(kShipinhaoUploadOriginSetting, "https://finderassistancea.video.qq.com"));
}

QString shipinhaoSiteOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::channelsCreator);
}

platforms::SiteHeaders shipinhaoDefaultHeaders()
{
    // The copy lets a caller append its cookie without that cookie reaching the shared map and so
    // the requests of another account.
    return sphDefaultHeaderMap().copy();
}

// The choice decides the JSON type on the wire: "int" is written as 1700000000123, "string" as
// "1700000000123" in quotes.
Json currentUnixMillis(const QString& returnType)
{
    const qint64 millis = QDateTime::currentMSecsSinceEpoch();
    if (returnType == QLatin1String("string"))
        return Json(toStd(QString::number(millis)));
    if (returnType == QLatin1String("int"))
        return Json(millis);
    throw InvalidArgument(QStringLiteral("Invalid returnType. Must be \"string\" or \"int\"."));
}

QString timestampMillisText()
{
    // Epoch milliseconds have 13 digits from 2001 to 2286, so the cut changes nothing in that
    // span.
    return QString::number(QDateTime::currentMSecsSinceEpoch()).left(13);
}

// Assignment by key replaces a field that is already there, so an operation's own fields must not
// use these names. `body` has to be an object.
void appendShipinhaoEnvelope(Json& body, Json timestamp, Json finderId)
{
    body["timestamp"] = std::move(timestamp);
    body["_log_finder_uin"] = "";
    body["_log_finder_id"] = std::move(finderId);
    body["rawKeyBuff"] = nullptr;
    body["pluginSessionId"] = nullptr;
    body["scene"] = 7;
    body["reqScene"] = 7;
}

Json shipinhaoCollectionEntries(const Json& data)
{
    Json entries = Json::array();
    // A null list has no elements to visit and gives an empty array.
    for (const Json& collection : jsonMember(data, "collectionList")) {
        const Json& id = jsonMember(collection, "id");
        const Json& name = jsonMember(collection, "name");
        // One bad collection fails the whole list: the entries built so far are dropped with the
        // exception.
        if (!id.is_string() || !name.is_string())
            throw AppException(QStringLiteral("a collection without a text id or name"));
        Json entry = Json::object();
        entry["id"] = id;
        entry["label"] = name;
        // The whole collection travels along, so whoever handles the selected entry can reach
        // fields beyond id and name.
        entry["data"] = collection;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QCoro::Task<ShipinhaoOutcome> fetchShipinhaoAuthData(QString cookie, QString logTag)
{
    try {
        Json body = Json::object();
        // The finder id goes out as empty text, since this request is given a cookie but no finder
        // name.
        appendShipinhaoEnvelope(body, currentUnixMillis(), "");
        platforms::SiteHeaders headers = shipinhaoDefaultHeaders();
        headers.append({QStringLiteral("Cookie"), cookie});
        headers.append({QStringLiteral("Referer"), shipinhaoSiteOrigin()});
        auto posting = sphPost(QStringLiteral("auth/auth_data"), body, headers, [logTag](const Json& answer) {
            logDebug(sphTagged(logTag, QStringLiteral("] 请求用户信息, 响应数据: ") + jsonText(answer)));
        }, std::nullopt);
        auto outcome = co_await std::move(posting);
        co_return outcome;
    } catch (const std::exception& error) {
        logDebug(sphTagged(logTag, QStringLiteral("] 获取用户信息异常: ") + redactSecrets(exceptionText(error))));
        // With no code passed, the failure takes the default kShipinhaoInternal. A refusal by the
        // site instead keeps the site's own code, or none.
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QCoro::Task<ShipinhaoOutcome> fetchUploadParams(QString cookie, QString finderUsername, QString logTag)
{
    try {
        Json body = Json::object();
        body["timestamp"] = currentUnixMillis();
        body["_log_finder_id"] = toStd(finderUsername);
        body["rawKeyBuff"] = nullptr;
        platforms::SiteHeaders headers = shipinhaoDefaultHeaders();
        headers.append({QStringLiteral("Cookie"), cookie});
        headers.append({QStringLiteral("Referer"), shipinhaoSiteOrigin()});
        // `answer` is taken by value on purpose: the lambda removes the auth key from its own copy
        // before logging, while the outcome returned to the caller still holds the key the upload
        // needs.
        auto posting = sphPost(QStringLiteral("helper/helper_upload_params"), body, headers, [logTag](Json answer) {
            // Both checks are needed: the non-const lookup would add a missing "data", and erasing
            // by key raises on a value that is not an object.
            if (answer.contains("data") && answer["data"].is_object())
                answer["data"].erase("authKey");
            logDebug(sphTagged(logTag, QStringLiteral("] 请求上传认证参数, 响应数据: ") + jsonText(answer)));
        }, std::nullopt);
        auto outcome = co_await std::move(posting);
        co_return outcome;
    } catch (const std::exception& error) {
        logDebug(sphTagged(logTag, QStringLiteral("] 获取上传认证参数异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QString shipinhaoMediaAddress(const QString& downloadUrl)
{
    QString suffix;
    try {
        // Configuration that is not loaded raises, and the catch leaves `suffix` empty. A blank
        // setting is trimmed to the same state, so both cases end at the default domain below.
        suffix = AppConfig::instance().value(kShipinhaoMediaDomainSetting, QString()).trimmed();
    } catch (const ConfigNotLoaded&) {
    }
    if (suffix.isEmpty())
        suffix = QStringLiteral("video.qq.com");
    const qsizetype at = downloadUrl.indexOf(suffix);
    if (at < 0)
        throw AppException(QStringLiteral("the download address lies outside ") + suffix);
    const qsizetype from = at + suffix.size();
    // Keeps what lies between the first suffix and a second one, or the end of the text if there
    // is no second. With suffix S, "aS/b?cSd" gives the media origin followed by "/b?c", so the
    // old host is replaced and the path and query are kept.
    const qsizetype next = downloadUrl.indexOf(suffix, from);
    return sphOrigin(kShipinhaoMediaOriginSetting, "https://finder.video.qq.com") + downloadUrl.mid(from, next < 0 ? -1 : next - from);
}

QString shipinhaoEncfilekey(const QString& address)
{
    const QString marker = QStringLiteral("encfilekey=");
    const qsizetype at = address.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    // When the key is the last parameter there is no "&", and the length -1 makes mid() run to the
    // end. "encfilekey=ab&t=1" and "encfilekey=ab" both give "ab".
    const qsizetype end = address.indexOf(QLatin1Char('&'), from);
    return address.mid(from, end < 0 ? -1 : end - from);
}

// Cuts the description into plain runs and mentions, then writes one numbered value element per
// token. "hi @bob bye" becomes the tokens "hi ", "@bob" and " bye" with the added newline:
// valuecount 3, mention index "1", and one mentioned user with the nickname "bob".
FinderTopicInfo buildFinderTopicInfo(const QString& description, const QString& logTag)
{
    static const QRegularExpression pattern(QStringLiteral(R"(([^@]+|@[^@\n\s]+|\s+|[^@]+\n$))"));
    // The added newline means there is always something to match: an empty description still gives
    // one token and a valuecount of 1.
    const QString text = description + QLatin1Char('\n');
    QStringList tokens;
    QStringList mentionIndexes;
    qsizetype end = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // An "@" followed by whitespace matches no alternative, so the matcher skips it. Adding
        // the gap as a token of its own keeps that text in the document.
        if (match.capturedStart() > end)
            tokens << text.mid(end, match.capturedStart() - end);
        // The index is noted before the token is appended, so it equals the zero-based number of
        // the token's value element.
        if (match.captured(0).startsWith(QLatin1Char('@')))
            mentionIndexes << QString::number(tokens.size());
        tokens << match.captured(0);
        end = match.capturedEnd();
    }
    if (end < text.size())
        tokens << text.mid(end);

    FinderTopicInfo info;
    info.xml = QStringLiteral("<finder><version>1</version><valuecount>%1</valuecount><style><at>%2</at></style>")
                   .arg(tokens.size())
                   .arg(mentionIndexes.join(QLatin1Char(',')));
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QString token = tokens[i];
        if (token.startsWith(QLatin1Char('@'))) {
            info.mentionedUsers.push_back(Json {{"nickname", toStd(token.mid(1))}});
            // The space goes into the XML only; the nickname above was taken without it and
            // without the "@".
            token += QLatin1Char(' ');
        }
        // The first arg() fills both "%1" marks, and the token goes in last, so a "%1" typed in
        // the description is not taken for a placeholder.
        info.xml += QStringLiteral("<value%1><![CDATA[%2]]></value%1>").arg(i).arg(token);
    }
    info.xml += QStringLiteral("</finder>");
    // replace() changes the string it is called on, hence the temporary copy: the XML that is
    // returned keeps its real newlines.
    logDebug(sphTagged(logTag, QStringLiteral("] XML字符串: ") + QString(info.xml).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
    logDebug(sphTagged(logTag, QStringLiteral("] mentionedUser: ") + jsonText(info.mentionedUsers)));
    return info;
}

// `task` must hold a "video" object with "width", "height", "duration" and "size"; the values are
// copied as they are, without a type check.
Json shipinhaoClipBody(const Json& task, const QString& videoAddress, const QString& finderUsername)
{
    const Json& video = task["video"];
    const QString millis = timestampMillisText();
    Json origin = Json::object();
    origin["width"] = video["width"];
    origin["height"] = video["height"];
    origin["duration"] = video["duration"];
    origin["fileSize"] = video["size"];
    Json body = Json::object();
    body["url"] = toStd(videoAddress);
    body["timeStart"] = 0;
    body["cropDuration"] = 0;
    body["height"] = video["height"];
    body["width"] = video["width"];
    body["x"] = 0;
    body["y"] = 0;
    body["clipOriginVideoInfo"] = origin;
    body["traceInfo"] = sphTraceInfo(millis);
    // The target size equals the source size and the crop offsets are 0, so the request asks for
    // the full frame at its own size.
    body["targetWidth"] = video["width"];
    body["targetHeight"] = video["height"];
    body["type"] = 4;
    // From here on the body repeats the seven fields of appendShipinhaoEnvelope, so a change to
    // the envelope has to be made here too. The timestamp is text in this request.
    body["timestamp"] = toStd(millis);
    body["_log_finder_uin"] = "";
    body["_log_finder_id"] = toStd(finderUsername);
    body["rawKeyBuff"] = nullptr;
    body["pluginSessionId"] = nullptr;
    body["scene"] = 7;
    body["reqScene"] = 7;
    return body;
}

Json buildShipinhaoPostBody(const Json& task, const QString& videoAddress, const QString& coverAddress, const QString& md5,
                            const QString& draftId, const QString& clipKey, const QString& finderUsername, const QString& clientId,
                            const QString& logTag)
{
    const Json& video = task["video"];
    // These typed reads raise when a value has the wrong JSON type, so a malformed task stops
    // here, before a body exists. "duration" is passed on unchecked.
    const double width = video["width"].get<double>();
    const double height = video["height"].get<double>();
    const qint64 size = video["size"].get<qint64>();
    const QString desc = toQString(task["desc"].get<std::string>());
    const QString millis = timestampMillisText();
    const FinderTopicInfo topic = buildFinderTopicInfo(desc, logTag);

    Json topicObject = Json::object();
    topicObject["finderTopicInfo"] = toStd(topic.xml);
    if (task.contains("collection")) {
        topicObject["collectionId"] = task["collection"]["collectionId"];
        topicObject["collectionName"] = task["collection"]["collectionName"];
    }
    Json media = Json::object();
    media["url"] = toStd(videoAddress);
    media["fileSize"] = size;
    media["thumbUrl"] = toStd(coverAddress);
    media["mediaType"] = 4;
    media["videoPlayLen"] = video["duration"];
    media["width"] = video["width"];
    media["height"] = video["height"];
    media["md5sum"] = toStd(md5);
    media["coverUrl"] = toStd(coverAddress);
    media["fullCoverUrl"] = toStd(coverAddress);
    // The same id also goes into the report's "draftId" and the body's "videoClipTaskId"; the
    // three must stay equal.
    media["urlCdnTaskId"] = toStd(draftId);
    Json objectDesc = Json::object();
    objectDesc["mpTitle"] = "";
    objectDesc["description"] = toStd(desc);
    objectDesc["extReading"] = Json::object();
    objectDesc["mediaType"] = 4;
    objectDesc["topic"] = topicObject;
    // A missing event is sent as an empty object, whereas a missing location, collection or
    // "effectiveTime" is left out altogether.
    objectDesc["event"] = task.contains("event") ? task["event"] : Json::object();
    objectDesc["mentionedUser"] = topic.mentionedUsers;
    objectDesc["media"] = Json::array({media});
    // The title is sent as a list of one object. A missing title, or one that is not text, gives
    // an empty list.
    objectDesc["shortTitle"] = task.contains("shortTitle") && task["shortTitle"].is_string()
        ? Json::array({Json {{"shortTitle", task["shortTitle"]}}})
        : Json::array();
    objectDesc["member"] = Json::object();
    if (task.contains("location"))
        objectDesc["location"] = task["location"];

    // The site's report names the sizes the other way round.
    Json report = Json::object();
    report["clipKey"] = toStd(clipKey);
    report["draftId"] = toStd(draftId);
    report["height"] = video["width"];
    report["width"] = video["height"];
    report["duration"] = video["duration"];
    report["fileSize"] = size;
    // The integer division comes first, so the result moves in steps of 1000: 1000000 bytes give 1
    // * 1000 = 1000, and anything below 524287 bytes gives 0. Multiplying first would give 1907
    // for the same size.
    report["uploadCost"] = size / 524287 * 1000;
    // A new clock reading, so it can be later than the body's own "timestamp", which shares
    // `millis` with the trace info.
    report["timestamp"] = currentUnixMillis(QStringLiteral("string"));
    report["_log_finder_uin"] = "";
    report["_log_finder_id"] = toStd(finderUsername);
    report["rawKeyBuff"] = nullptr;
    report["pluginSessionId"] = nullptr;
    report["scene"] = 7;
    report["reqScene"] = 7;

    Json body = Json::object();
    body["objectType"] = 0;
    body["longitude"] = 0;
    body["latitude"] = 0;
    body["feedLongitude"] = 0;
    body["feedLatitude"] = 0;
    body["originalFlag"] = 0;
    body["topics"] = Json::array();
    body["postFlag"] = 0;
    // The conditional applies to the whole && test. 1920 x 1080 has the ratio 1.78 and gives 0;
    // 1080 x 1920 has 0.56 and gives 1. A height of 0 also gives 1, and the ratio is then not
    // computed.
    body["isFullPost"] = height > 0 && width / height > 0.857 ? 0 : 1;
    body["handleFlag"] = 1;
    body["videoClipTaskId"] = toStd(draftId);
    body["objectDesc"] = objectDesc;
    body["report"] = report;
    body["clientid"] = toStd(clientId);
    body["timestamp"] = toStd(millis);
    body["_log_finder_id"] = toStd(finderUsername);
    body["rawKeyBuff"] = nullptr;
    body["traceInfo"] = sphTraceInfo(millis);
    if (task.contains("effectiveTime"))
        body["effectiveTime"] = task["effectiveTime"];
    return body;
}

QCoro::Task<ShipinhaoOutcome> saveClipVideo(QString cookie, Json clipBody, QString logTag)
{
    try {
        platforms::SiteHeaders headers {{QStringLiteral("Cookie"), cookie}, {QStringLiteral("Referer"), sphCreatePage()}};
        headers += shipinhaoDefaultHeaders();
        // Passing kShipinhaoInternal hides the site's own code: a refusal and an exception both
        // carry 400003 here, and the message tells them apart.
        auto posting = sphPost(QStringLiteral("post/post_clip_video"), clipBody, headers, [logTag](const Json& answer) {
            logDebug(sphTagged(logTag, QStringLiteral("] 保存上传完成的视频信息, 响应数据: ") + jsonText(answer)));
        }, kShipinhaoInternal);
        auto outcome = co_await std::move(posting);
        co_return outcome;
    } catch (const std::exception& error) {
        logDebug(sphTagged(logTag, QStringLiteral("] 保存上传完成的视频信息异常: ") + redactSecrets(exceptionText(error))));
        // Unlike the other requests, the caller gets a fixed message; the exception's text goes to
        // the log alone.
        co_return ShipinhaoOutcome::failure(QStringLiteral("保存上传完成的视频信息异常"));
    }
}

QCoro::Task<ShipinhaoOutcome> submitShipinhaoPost(QString cookie, Json body, QString taskId, QString logTag)
{
    try {
        logDebug(sphTagged(logTag, QStringLiteral("] 视频号推送数据: ") + taskId + QStringLiteral(", ") + jsonText(body)));
        // Built here in full instead of starting from the default map, so the User-Agent is the
        // one known at this submission.
        const platforms::SiteHeaders headers {{QStringLiteral("Referer"), sphCreatePage()},
                                              {QStringLiteral("Cookie"), cookie},
                                              {QStringLiteral("Content-type"), QStringLiteral("application/json")},
                                              {QStringLiteral("User-Agent"), sphUserAgent()}};
        // `taskId` is captured for the log line and is not part of the request.
        auto posting = sphPost(QStringLiteral("post/post_create"), body, headers, [logTag, taskId](const Json& answer) {
            logDebug(sphTagged(logTag, QStringLiteral("] 视频号推送返回数据: ") + taskId + QStringLiteral(", ") + jsonText(answer)));
        }, std::nullopt);
        auto outcome = co_await std::move(posting);
        co_return outcome;
    } catch (const std::exception& error) {
        logDebug(sphTagged(logTag, QStringLiteral("] 视频号推送异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QCoro::Task<QString> fileMd5Hex(QString path, std::function<void(double)> progress)
{
    constexpr int kSteps = 1000;
    // Every way out gives a result, none for a file that cannot be read.
    QFuture<std::optional<QString>> hashing = QtConcurrent::run([](QPromise<std::optional<QString>>& promise, const QString& path) {
        // The worker runs on its own copy of `path` and speaks to the coroutine through the
        // promise alone, so neither side needs a lock.
        promise.setProgressRange(0, kSteps);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            promise.addResult(std::nullopt);
            return;
        }
        const qint64 size = file.size();
        QCryptographicHash hash(QCryptographicHash::Md5);
        QByteArray chunk(1024 * 1024, Qt::Uninitialized);
        qint64 done = 0;
        for (;;) {
            const qint64 read = file.read(chunk.data(), chunk.size());
            // A negative count is a read error and gives no result, so a partly read file does not
            // pass for a hashed one; 0 is the normal end.
            if (read < 0) {
                promise.addResult(std::nullopt);
                return;
            }
            if (read == 0)
                break;
            // The buffer is reused and starts uninitialised, so the hash takes just the bytes this
            // read delivered.
            hash.addData(QByteArrayView(chunk.constData(), read));
            done += read;
            // The check avoids a division by zero, and the clamp holds the value in range if the
            // file grows while it is read. After 1 MiB of 4 MiB the value is 250, which `progress`
            // hears as 0.25.
            if (size > 0)
                promise.setProgressValue(int(std::min<qint64>(kSteps, done * kSteps / size)));
        }
        promise.addResult(QString::fromLatin1(hash.result().toHex()));
    }, path);
    QFutureWatcher<std::optional<QString>> watcher;
    if (progress) {
        // Connected before setFuture() so that early progress is not missed. The watcher dies with
        // this coroutine and Qt limits how often it signals, so a listener must not wait to hear
        // 1.
        QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &watcher,
                         [progress](int value) { progress(double(value) / kSteps); });
        watcher.setFuture(hashing);
    }
    const std::optional<QString> md5 = co_await hashing;
    // The worker reports an unreadable file as an empty result, and the exception is raised here,
    // on the awaiting side.
    if (!md5)
        throw AppException(QStringLiteral("cannot read ") + path);
    co_return *md5;
}

QString newUuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace ltt::publishers
