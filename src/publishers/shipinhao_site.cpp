#include "publishers/shipinhao_site.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "publishers/file_part.h"
#include "publishers/site_downloads.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ltt::publishers {

namespace {

constexpr const char* kSphApi = "/cgi-bin/mmfinderassistant-bin/";
constexpr const char* kSphAccept = "application/json, text/plain, */*";

DefaultHeaderMap& sphDefaultHeaderMap()
{
    static DefaultHeaderMap map([] {
        return platforms::SiteHeaders {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                       {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    });
    return map;
}

QString sphOrigin(const char* setting, const char* production)
{
    const QString configured = platforms::configuredOrigin(setting);
    return configured.isEmpty() ? QString::fromLatin1(production) : configured;
}

QString sphTagged(const QString& tag, const QString& text)
{
    return QLatin1Char('[') + tag + text;
}

QString sphUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

QString sphCreatePage()
{
    return shipinhaoSiteOrigin() + QStringLiteral("/platform/post/create");
}

// The answer as a JSON object, whatever the status; raises for anything else.
Json sphObject(const platforms::SiteResponse& response)
{
    std::optional<Json> parsed = parseJson(response.body);
    if (!parsed || !parsed->is_object())
        throw AppException(QStringLiteral("not a JSON object: ") + redactSecrets(response.utf8Text().left(200)));
    return std::move(*parsed);
}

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

// A creator-site POST judged by "errCode" 0; `codeOfRefusal` is the refusal's code when set, else
// the site's "errCode".
QCoro::Task<ShipinhaoOutcome> sphPost(QString path, Json body, platforms::SiteHeaders headers, std::function<void(const Json&)> logAnswer,
                                      std::optional<qint64> codeOfRefusal)
{
    const ShipinhaoSiteClient site = shipinhaoClientFor();
    auto posting = site.platformPost(QString::fromLatin1(kSphApi) + path, jsonBytes(body), std::move(headers));
    const platforms::SiteResponse response = co_await std::move(posting);
    const Json answer = sphObject(response);
    if (logAnswer)
        logAnswer(answer);
    if (sphErrCode(answer) == 0)
        co_return ShipinhaoOutcome::success(jsonMember(answer, "data"));
    co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"), codeOfRefusal ? codeOfRefusal : sphErrCode(answer));
}

platforms::SiteHeaders sphUploadHeaders(const ShipinhaoUpload& upload, std::initializer_list<const char*> names, const QByteArray& contentMd5 = {})
{
    platforms::SiteHeaders out;
    for (const char* name : names) {
        const QString key = QString::fromLatin1(name);
        QString value;
        if (key == QLatin1String("Content-Type"))
            value = QStringLiteral("application/json");
        else if (key == QLatin1String("Content-Type-Octet"))
            out.append({QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")});
        else if (key == QLatin1String("Cookie"))
            value = upload.cookie;
        else if (key == QLatin1String("Authorization"))
            value = upload.authKey;
        else if (key == QLatin1String("X-Arguments"))
            value = shipinhaoXArguments(upload);
        else if (key == QLatin1String("Referer"))
            value = sphCreatePage();
        else if (key == QLatin1String("Origin"))
            value = shipinhaoSiteOrigin();
        else if (key == QLatin1String("Accept"))
            value = QString::fromLatin1(kSphAccept);
        else if (key == QLatin1String("User-Agent"))
            value = sphUserAgent();
        else if (key == QLatin1String("Content-MD5"))
            value = contentMd5.isEmpty() ? QStringLiteral("null") : QString::fromLatin1(contentMd5);
        if (key != QLatin1String("Content-Type-Octet"))
            out.append({key, value});
    }
    return out;
}

QCoro::Task<ShipinhaoOutcome> sphApplyUpload(ShipinhaoUpload upload)
{
    try {
        Json body = Json::object();
        body["BlockSum"] = shipinhaoBlockSum(upload.fileSize);
        body["BlockPartLength"] = shipinhaoBlockPartLength(upload.fileSize);
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto posting = service.platformPost(QStringLiteral("/applyuploaddfs"), jsonBytes(body),
                                            sphUploadHeaders(upload, {"X-Arguments", "Authorization", "Accept", "User-Agent"}));
        const platforms::SiteResponse response = co_await std::move(posting);
        const Json answer = sphObject(response);
        logDebug(QStringLiteral("请求上传ID, 响应数据: ") + jsonText(answer));
        if (answer.contains("UploadID") && answer["UploadID"].is_string())
            co_return ShipinhaoOutcome::success(answer);
        co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"));
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("获取上传ID异常: ") + redactSecrets(exceptionText(error)));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QCoro::Task<ShipinhaoOutcome> sphUploadPart(ShipinhaoUpload upload, qint64 part, QByteArray bytes, QString uploadId)
{
    try {
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto putting = service.platformPut(
            QStringLiteral("/uploadpartdfs?PartNumber=%1&UploadID=%2&QuickUpload=2").arg(part).arg(uploadId), bytes,
            sphUploadHeaders(upload, {"Content-Type-Octet", "Cookie", "Authorization", "X-Arguments", "Referer", "Origin", "Accept", "User-Agent"}));
        const platforms::SiteResponse response = co_await std::move(putting);
        const Json answer = sphObject(response);
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 上传视频分片, 响应数据: ") + jsonText(answer)));
        Json record = Json::object();
        if (answer.contains("ETag") && answer["ETag"].is_string()) {
            record["ETag"] = answer["ETag"];
            record["PartNum"] = part;
            if (answer.contains("TransFlag"))
                record["TransFlag"] = answer["TransFlag"];
            record["X-Errno"] = jsonInt(answer, "X-Errno");
            if (answer.contains("errMsg"))
                record["errMsg"] = answer["errMsg"];
            co_return ShipinhaoOutcome::success(record);
        }
        record["PartNum"] = -1;
        record["X-Errno"] = jsonInt(answer, "status");
        record["errMsg"] = "服务异常";
        co_return ShipinhaoOutcome::success(record);
    } catch (const std::exception& error) {
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 上传视频分片异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QCoro::Task<ShipinhaoOutcome> sphListParts(ShipinhaoUpload upload, QString uploadId)
{
    try {
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        platforms::SiteHeaders headers = shipinhaoDefaultHeaders();
        headers += sphUploadHeaders(upload, {"Content-MD5", "Cookie", "Authorization", "X-Arguments", "Origin", "Referer"});
        auto posting = service.platformPost(QStringLiteral("/applyuploaddfs?&PartNumberMarker=1&UploadID=") + uploadId, "{}", headers);
        const platforms::SiteResponse response = co_await std::move(posting);
        const Json answer = sphObject(response);
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取校验上传视频信息, 响应数据: ") + jsonText(answer)));
        if (answer.contains("ListPartsResult") && answer["ListPartsResult"].is_object())
            co_return ShipinhaoOutcome::success(answer["ListPartsResult"]);
        co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"));
    } catch (const std::exception& error) {
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取校验上传视频信息异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QCoro::Task<ShipinhaoOutcome> sphComplete(ShipinhaoUpload upload, Json partInfo, QString uploadId)
{
    try {
        Json body = Json::object();
        body["TransFlag"] = "0_0";
        body["PartInfo"] = std::move(partInfo);
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto posting = service.platformPost(
            QStringLiteral("/completepartuploaddfs?UploadID=") + QString::fromLatin1(QUrl::toPercentEncoding(uploadId)), jsonBytes(body),
            sphUploadHeaders(upload, {"Content-MD5", "Content-Type", "Cookie", "Authorization", "X-Arguments", "Origin", "Referer", "User-Agent"}));
        const platforms::SiteResponse response = co_await std::move(posting);
        const Json answer = sphObject(response);
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取上传完成的视频信息, 响应数据: ") + jsonText(answer)));
        if (answer.contains("DownloadURL") && answer["DownloadURL"].is_string())
            co_return ShipinhaoOutcome::success(answer["DownloadURL"]);
        co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"));
    } catch (const std::exception& error) {
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取上传完成的视频信息异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

Json sphLookupResult(qint64 code, const QString& msg)
{
    Json out = Json::object();
    out["code"] = code;
    out["msg"] = toStd(msg);
    out["auditStatus"] = 0;
    return out;
}

Json sphTraceInfo(const QString& millis)
{
    Json trace = Json::object();
    trace["traceKey"] = toStd(QStringLiteral("FPT_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral("_1378746213"));
    trace["uploadCdnStart"] = millis.left(10).toLongLong();
    trace["uploadCdnEnd"] = millis.left(10).toLongLong();
    return trace;
}

} // namespace

Json ShipinhaoOutcome::errorJson() const
{
    Json out = Json::object();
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
    return sphDefaultHeaderMap().copy();
}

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
    return QString::number(QDateTime::currentMSecsSinceEpoch()).left(13);
}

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
    for (const Json& collection : jsonMember(data, "collectionList")) {
        const Json& id = jsonMember(collection, "id");
        const Json& name = jsonMember(collection, "name");
        if (!id.is_string() || !name.is_string())
            throw AppException(QStringLiteral("a collection without a text id or name"));
        Json entry = Json::object();
        entry["id"] = id;
        entry["label"] = name;
        entry["data"] = collection;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QCoro::Task<ShipinhaoOutcome> fetchShipinhaoAuthData(QString cookie, QString logTag)
{
    try {
        Json body = Json::object();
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
        auto posting = sphPost(QStringLiteral("helper/helper_upload_params"), body, headers, [logTag](Json answer) {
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

QString shipinhaoXArguments(const ShipinhaoUpload& upload)
{
    return QStringLiteral("apptype=251&filetype=%1&weixinnum=%2&filekey=%3&filesize=%4&taskid=%5&scene=0")
        .arg(upload.filetype)
        .arg(upload.uin)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(upload.fileName)))
        .arg(upload.fileSize)
        .arg(upload.innerTaskId);
}

qint64 shipinhaoBlockSum(qint64 fileSize)
{
    return qint64(std::ceil(double(fileSize) / double(kShipinhaoPartBytes)));
}

Json shipinhaoBlockPartLength(qint64 fileSize)
{
    if (fileSize < kShipinhaoPartBytes)
        return Json::array({fileSize});
    Json ends = Json::array();
    for (qint64 k = 1; k <= shipinhaoBlockSum(fileSize); ++k) {
        if (fileSize < k * kShipinhaoPartBytes) {
            ends.push_back(fileSize);
            break;
        }
        ends.push_back(k * kShipinhaoPartBytes);
    }
    return ends;
}

QCoro::Task<ShipinhaoOutcome> uploadShipinhaoVideo(ShipinhaoUpload upload, QString path, PublishProgress onProgress, RetryDelay listingDelay)
{
    const QString& tag = upload.logTag;
    try {
        auto applying = sphApplyUpload(upload);
        const ShipinhaoOutcome applied = co_await std::move(applying);
        logDebug(sphTagged(tag, QStringLiteral("] uploadParamsRes: ") + (applied.ok ? jsonText(applied.value) : applied.message)));
        if (!applied.ok) {
            logDebug(sphTagged(tag, QStringLiteral("] 获取上传ID失败: ") + applied.message));
            co_return applied;
        }
        const QString uploadId = toQString(applied.value["UploadID"].get<std::string>());
        const qint64 partCount = shipinhaoBlockSum(upload.fileSize);

        std::vector<ShipinhaoOutcome> collected;
        std::vector<QCoro::Task<ShipinhaoOutcome>> batch;
        const auto collect = [&]() -> QCoro::Task<> {
            for (auto& running : batch) {
                ShipinhaoOutcome outcome = co_await std::move(running);
                collected.push_back(std::move(outcome));
            }
            batch.clear();
        };
        for (qint64 n = 1; n <= partCount; ++n) {
            const qint64 offset = (n - 1) * kShipinhaoPartBytes;
            const qint64 end = std::min(n * kShipinhaoPartBytes, upload.fileSize);
            auto reading = readFilePart(path, offset, end - offset);
            std::optional<FilePart> part = co_await std::move(reading);
            if (!part) {
                // The parts in flight are collected first: none may outlive the run that awaits it.
                auto collecting = collect();
                co_await std::move(collecting);
                throw AppException(QStringLiteral("cannot read ") + path);
            }
            batch.push_back(sphUploadPart(upload, n, std::move(part->bytes), uploadId));
            if (batch.size() == std::size_t(kShipinhaoPartsInFlight)) {
                auto collecting = collect();
                co_await std::move(collecting);
                if (onProgress)
                    onProgress(upload.taskId, 20 + 65.0 * double(collected.size()) / double(partCount), {});
            }
        }
        {
            auto collecting = collect();
            co_await std::move(collecting);
        }

        std::map<qint64, QString> tags;
        for (std::size_t i = 0; i < collected.size(); ++i) {
            const ShipinhaoOutcome& outcome = collected[i];
            if (!outcome.ok || !outcome.value.contains("ETag"))
                continue;
            const qint64 part = qint64(i) + 1;
            tags[part] = toQString(outcome.value["ETag"].get<std::string>());
            logDebug(sphTagged(tag, QStringLiteral("] ") + upload.taskId + QStringLiteral(" 上传视频分片成功: ") + QString::number(part)));
        }
        if (qint64(tags.size()) < partCount) {
            logDebug(sphTagged(tag, QStringLiteral("] 上传视频分片失败: ") + upload.taskId));
            co_return ShipinhaoOutcome::failure(QStringLiteral("上传视频分片失败"));
        }
        Json tagTable = Json::object();
        for (const auto& [part, etag] : tags)
            tagTable[std::to_string(part)] = toStd(etag);
        logDebug(sphTagged(tag, QStringLiteral("] ") + upload.taskId + QStringLiteral("  全部视频分片完成: ") + jsonText(tagTable)));
        Json partInfo = Json::array();
        {
            Json first = Json::object();
            first["PartNumber"] = 1;
            first["ETag"] = toStd(tags.count(1) ? tags[1] : QString());
            partInfo.push_back(std::move(first));
        }
        if (tags.size() > 1) {
            std::function<QCoro::Task<ShipinhaoOutcome>()> listing = [upload, uploadId]() { return sphListParts(upload, uploadId); };
            auto retrying = retryWithDelay<ShipinhaoOutcome>(listing, 3, [partCount](const ShipinhaoOutcome& outcome) {
                return !outcome.ok || !jsonMember(outcome.value, "Part").is_array()
                    || qint64(outcome.value["Part"].size()) < partCount - 1;
            }, listingDelay);
            const ShipinhaoOutcome listed = co_await std::move(retrying);
            if (!listed.value.contains("PartNumberMarker")) {
                logDebug(sphTagged(tag, QStringLiteral("] 视频上传校验失败: ") + upload.taskId + QLatin1Char(' ') + jsonText(listed.value)));
                co_return ShipinhaoOutcome::failure(QStringLiteral("视频上传校验失败"));
            }
            for (const Json& entry : listed.value["Part"]) {
                Json info = Json::object();
                info["PartNumber"] = sphText(entry, "PartNumber").toLongLong();
                info["ETag"] = toStd(sphText(entry, "ETag"));
                partInfo.push_back(std::move(info));
            }
        }
        auto completing = sphComplete(upload, partInfo, uploadId);
        ShipinhaoOutcome completed = co_await std::move(completing);
        logDebug(sphTagged(tag, QStringLiteral("] 上传视频完成: ") + upload.taskId + QLatin1Char(' ')
                                    + (completed.ok ? jsonText(completed.value) : completed.message)));
        co_return completed;
    } catch (const std::exception& error) {
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

QCoro::Task<QByteArray> readShipinhaoCoverBytes(QString path)
{
    auto reading = readPictureBytes(path, path.startsWith(QLatin1String("http")), QStringLiteral("Failed to load image from network"));
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    co_return bytes.value_or(QByteArray());
}

QCoro::Task<ShipinhaoOutcome> uploadShipinhaoCover(ShipinhaoUpload upload, QString path)
{
    const QString& tag = upload.logTag;
    auto reading = readShipinhaoCoverBytes(path);
    const QByteArray bytes = co_await std::move(reading);
    if (bytes.isEmpty()) {
        logDebug(sphTagged(tag, QStringLiteral("] 封面读取失败, ") + upload.taskId + QStringLiteral(", ") + path));
        throw AppException(QStringLiteral("读取封面失败") + path);
    }
    upload.fileName = QFileInfo(path).fileName();
    upload.fileSize = bytes.size();
    upload.filetype = kShipinhaoCoverFileType;
    auto applying = sphApplyUpload(upload);
    const ShipinhaoOutcome applied = co_await std::move(applying);
    if (!applied.ok) {
        logDebug(sphTagged(tag, QStringLiteral("] 获取上传ID失败: ") + applied.message));
        throw AppException(QStringLiteral("获取上传ID失败: ") + applied.message);
    }
    const QString uploadId = toQString(applied.value["UploadID"].get<std::string>());
    Json answer = Json::object();
    try {
        const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64();
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto putting = service.platformPut(
            QStringLiteral("/uploadpartdfs?PartNumber=1&UploadID=%1&QuickUpload=2").arg(QString::fromLatin1(QUrl::toPercentEncoding(uploadId))),
            bytes, sphUploadHeaders(upload, {"Content-Type-Octet", "Content-MD5", "Cookie", "Authorization", "X-Arguments", "Referer", "Origin", "User-Agent"}, md5));
        const platforms::SiteResponse response = co_await std::move(putting);
        answer = sphObject(response);
        logDebug(sphTagged(tag, QStringLiteral("] 上传图片, 响应数据: ") + jsonText(answer)));
    } catch (const std::exception& error) {
        logDebug(sphTagged(tag, QStringLiteral("] 上传图片异常: ") + redactSecrets(exceptionText(error))));
    }
    if (!answer.contains("ETag") || !answer["ETag"].is_string()) {
        logDebug(sphTagged(tag, QStringLiteral("] 上传图片失败: ") + jsonText(answer)));
        throw AppException(QStringLiteral("上传图片失败") + sphText(answer, "errMsg"));
    }
    Json part = Json::object();
    part["PartNumber"] = 1;
    part["ETag"] = answer["ETag"];
    auto completing = sphComplete(upload, Json::array({part}), uploadId);
    auto outcome = co_await std::move(completing);
    co_return outcome;
}

QString shipinhaoMediaAddress(const QString& downloadUrl)
{
    QString suffix;
    try {
        suffix = AppConfig::instance().value(kShipinhaoMediaDomainSetting, QString()).trimmed();
    } catch (const ConfigNotLoaded&) {
    }
    if (suffix.isEmpty())
        suffix = QStringLiteral("video.qq.com");
    const qsizetype at = downloadUrl.indexOf(suffix);
    if (at < 0)
        throw AppException(QStringLiteral("the download address lies outside ") + suffix);
    const qsizetype from = at + suffix.size();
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
    const qsizetype end = address.indexOf(QLatin1Char('&'), from);
    return address.mid(from, end < 0 ? -1 : end - from);
}

FinderTopicInfo buildFinderTopicInfo(const QString& description, const QString& logTag)
{
    static const QRegularExpression pattern(QStringLiteral(R"(([^@]+|@[^@\n\s]+|\s+|[^@]+\n$))"));
    const QString text = description + QLatin1Char('\n');
    QStringList tokens;
    QStringList mentionIndexes;
    qsizetype end = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > end)
            tokens << text.mid(end, match.capturedStart() - end);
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
            token += QLatin1Char(' ');
        }
        info.xml += QStringLiteral("<value%1><![CDATA[%2]]></value%1>").arg(i).arg(token);
    }
    info.xml += QStringLiteral("</finder>");
    logDebug(sphTagged(logTag, QStringLiteral("] XML字符串: ") + QString(info.xml).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
    logDebug(sphTagged(logTag, QStringLiteral("] mentionedUser: ") + jsonText(info.mentionedUsers)));
    return info;
}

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
    body["targetWidth"] = video["width"];
    body["targetHeight"] = video["height"];
    body["type"] = 4;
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
    media["urlCdnTaskId"] = toStd(draftId);
    Json objectDesc = Json::object();
    objectDesc["mpTitle"] = "";
    objectDesc["description"] = toStd(desc);
    objectDesc["extReading"] = Json::object();
    objectDesc["mediaType"] = 4;
    objectDesc["topic"] = topicObject;
    objectDesc["event"] = task.contains("event") ? task["event"] : Json::object();
    objectDesc["mentionedUser"] = topic.mentionedUsers;
    objectDesc["media"] = Json::array({media});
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
    report["uploadCost"] = size / 524287 * 1000;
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
        auto posting = sphPost(QStringLiteral("post/post_clip_video"), clipBody, headers, [logTag](const Json& answer) {
            logDebug(sphTagged(logTag, QStringLiteral("] 保存上传完成的视频信息, 响应数据: ") + jsonText(answer)));
        }, kShipinhaoInternal);
        auto outcome = co_await std::move(posting);
        co_return outcome;
    } catch (const std::exception& error) {
        logDebug(sphTagged(logTag, QStringLiteral("] 保存上传完成的视频信息异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(QStringLiteral("保存上传完成的视频信息异常"));
    }
}

QCoro::Task<ShipinhaoOutcome> submitShipinhaoPost(QString cookie, Json body, QString taskId, QString logTag)
{
    try {
        logDebug(sphTagged(logTag, QStringLiteral("] 视频号推送数据: ") + taskId + QStringLiteral(", ") + jsonText(body)));
        const platforms::SiteHeaders headers {{QStringLiteral("Referer"), sphCreatePage()},
                                              {QStringLiteral("Cookie"), cookie},
                                              {QStringLiteral("Content-type"), QStringLiteral("application/json")},
                                              {QStringLiteral("User-Agent"), sphUserAgent()}};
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

QCoro::Task<Json> fetchShipinhaoPostList(QString cookie, QString finderUsername, int page)
{
    Json body = Json::object();
    body["pageSize"] = 20;
    body["currentPage"] = page;
    body["timestamp"] = toStd(timestampMillisText());
    body["_log_finder_uin"] = nullptr;
    body["_log_finder_id"] = toStd(finderUsername);
    body["rawKeyBuff"] = nullptr;
    body["pluginSessionId"] = nullptr;
    body["scene"] = 7;
    body["reqScene"] = 7;
    const platforms::PlatformSiteClient site(shipinhaoSiteOrigin());
    auto posting = site.platformPost(QString::fromLatin1(kSphApi) + QStringLiteral("post/post_list"), jsonBytes(body),
                                     {{QStringLiteral("cookie"), cookie},
                                      {QStringLiteral("referer"), shipinhaoSiteOrigin() + QStringLiteral("/platform/post/list")},
                                      {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                      {QStringLiteral("User-Agent"), sphUserAgent()}});
    const platforms::SiteResponse response = co_await std::move(posting);
    Json answer = sphObject(response);
    logDebug(QStringLiteral("【视频号视频列表】 ") + jsonText(answer));
    readShipinhaoListResponse(answer);
    co_return answer;
}

void readShipinhaoListResponse(const Json& answer)
{
    // Numbers may come as reals (they are cut to integers where read); texts are strings or null.
    platforms::readAnswerRecord(answer, "errCode:r? errMsg:s? data:{list:l? totalCount:r?}?", "ShipinhaoListResponse");
    const Json& list = jsonMember(jsonMember(answer, "data"), "list");
    if (!list.is_array())
        return;
    for (const Json& work : list) {
        platforms::readAnswerRecord(work,
                                    "objectId:s? createTime:r? likeCount:r? commentCount:r? readCount:r? forwardCount:r? favCount:r? "
                                    "commentClose:r? visibleType:r? status:r? effectiveTime:r? "
                                    "desc:{description:s? mediaType:r? media:l?}? objectNonce:s? permissionFlag:r? exportId:s? followCount:r?",
                                    "ShipinhaoWork");
        const Json& media = jsonMember(jsonMember(work, "desc"), "media");
        if (!media.is_array())
            continue;
        for (const Json& entry : media)
            platforms::readAnswerRecord(entry,
                                        "url:s? thumbUrl:s? fullThumbUrl:s? mediaType:r? videoPlayLen:r? width:r? height:r? md5sum:s? coverUrl:s?",
                                        "ShipinhaoWorkMedia");
    }
}

QCoro::Task<Json> findShipinhaoWork(QString cookie, QString publishId, QString finderUsername)
{
    for (int page = 1; page <= kShipinhaoLookupPages; ++page) {
        try {
            auto fetching = fetchShipinhaoPostList(cookie, finderUsername, page);
            const Json answer = co_await std::move(fetching);
            const Json& data = jsonMember(answer, "data");
            if (sphErrCode(answer) != 0 || !data.is_object() || !jsonMember(data, "list").is_array())
                co_return sphLookupResult(-1, QStringLiteral("未找到作品"));
            for (const Json& work : data["list"]) {
                const Json& media = jsonMember(jsonMember(work, "desc"), "media");
                QString key;
                if (media.is_array()) {
                    if (media.empty())
                        throw AppException(QStringLiteral("RangeError: a work without media"));
                    const QString full = sphText(media[0], "fullThumbUrl");
                    key = !full.isEmpty() ? full : sphText(media[0], "thumbUrl");
                }
                if (shipinhaoEncfilekey(key) != publishId)
                    continue;
                Json found = Json::object();
                found["code"] = 0;
                found["msg"] = "ok";
                found["publishId"] = toStd(shipinhaoEncfilekey(key));
                found["docId"] = toStd(sphText(work, "objectId"));
                found["auditStatus"] = 0;
                const Json& effective = jsonMember(work, "effectiveTime");
                if (effective.is_number() && effective.get<double>() > double(QDateTime::currentMSecsSinceEpoch()) / 1000) {
                    found["auditStatus"] = 5;
                    found["create_time"] = qint64(effective.get<double>());
                } else {
                    found["create_time"] = jsonMember(work, "createTime").is_number() ? Json(qint64(work["createTime"].get<double>())) : Json();
                }
                co_return found;
            }
        } catch (const std::exception& error) {
            co_return sphLookupResult(-1, exceptionText(error));
        }
    }
    co_return sphLookupResult(-1, QStringLiteral("未找到该作品"));
}

QCoro::Task<QString> fileMd5Hex(QString path, std::function<void(double)> progress)
{
    constexpr int kSteps = 1000;
    // Every way out gives a result, none for a file that cannot be read.
    QFuture<std::optional<QString>> hashing = QtConcurrent::run([](QPromise<std::optional<QString>>& promise, const QString& path) {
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
            if (read < 0) {
                promise.addResult(std::nullopt);
                return;
            }
            if (read == 0)
                break;
            hash.addData(QByteArrayView(chunk.constData(), read));
            done += read;
            if (size > 0)
                promise.setProgressValue(int(std::min<qint64>(kSteps, done * kSteps / size)));
        }
        promise.addResult(QString::fromLatin1(hash.result().toHex()));
    }, path);
    QFutureWatcher<std::optional<QString>> watcher;
    if (progress) {
        QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &watcher,
                         [progress](int value) { progress(double(value) / kSteps); });
        watcher.setFuture(hashing);
    }
    const std::optional<QString> md5 = co_await hashing;
    if (!md5)
        throw AppException(QStringLiteral("cannot read ") + path);
    co_return *md5;
}

QString newUuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace ltt::publishers
