/*
 * Uploads a video or a cover picture to the upload service: apply for an upload id, put the bytes,
 * then complete the upload to get a download address. A video is read and sent in batches of
 * parts, whose ETags are gathered and checked against the service's own listing before completion;
 * a cover goes up as one part from memory. The requests take their headers from the
 * ShipinhaoUpload, so its name, size and type must describe the bytes being sent before the first
 * request. The step functions turn exceptions into failed outcomes. The video upload reports
 * failure the same way, while the cover upload also raises.
 */
#include "publishers/shipinhao_upload.h"

#include "core/logging.h"
#include "models/errors.h"
#include "publishers/file_part.h"
#include "publishers/site_downloads.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace ltt::publishers {

using detail::sphCreatePage;
using detail::sphTagged;
using detail::sphText;
using detail::sphUserAgent;

namespace {

constexpr const char* kSphAccept = "application/json, text/plain, */*";

// Gives the headers in the order of `names`, so the caller's list decides both which are sent and
// their order. A name without a branch here would go out with an empty value.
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

// Success is judged by a text "UploadID" in the answer, not by an error code. The outcome's value
// is the whole answer, so callers pick the id out of it.
QCoro::Task<ShipinhaoOutcome> sphApplyUpload(ShipinhaoUpload upload)
{
    try {
        Json body = Json::object();
        // Both fields come from the same size that the "X-Arguments" header names, so the service
        // gets one consistent description of the file.
        body["BlockSum"] = shipinhaoBlockSum(upload.fileSize);
        body["BlockPartLength"] = shipinhaoBlockPartLength(upload.fileSize);
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto posting = service.platformPost(QStringLiteral("/applyuploaddfs"), jsonBytes(body),
                                            sphUploadHeaders(upload, {"X-Arguments", "Authorization", "Accept", "User-Agent"}));
        const platforms::SiteResponse response = co_await std::move(posting);
        const Json answer = siteAnswerObject(response);
        logDebug(QStringLiteral("请求上传ID, 响应数据: ") + jsonText(answer));
        if (answer.contains("UploadID") && answer["UploadID"].is_string())
            co_return ShipinhaoOutcome::success(answer);
        co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"));
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("获取上传ID异常: ") + redactSecrets(exceptionText(error)));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

// Puts one part, numbered from 1. A result that is `ok` does not prove that the service took the
// part: a refusal also comes back as a success, with a record that has no "ETag". Callers must
// look for the "ETag"; a failed outcome means an exception.
QCoro::Task<ShipinhaoOutcome> sphUploadPart(ShipinhaoUpload upload, qint64 part, QByteArray bytes, QString uploadId)
{
    try {
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto putting = service.platformPut(
            QStringLiteral("/uploadpartdfs?PartNumber=%1&UploadID=%2&QuickUpload=2").arg(part).arg(uploadId), bytes,
            sphUploadHeaders(upload, {"Content-Type-Octet", "Cookie", "Authorization", "X-Arguments", "Referer", "Origin", "Accept", "User-Agent"}));
        const platforms::SiteResponse response = co_await std::move(putting);
        const Json answer = siteAnswerObject(response);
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
        // The record of a refusal: "PartNum" is -1 and there is no "ETag", which is what the video
        // upload goes by when it counts the parts that arrived.
        record["PartNum"] = -1;
        record["X-Errno"] = jsonInt(answer, "status");
        record["errMsg"] = "服务异常";
        co_return ShipinhaoOutcome::success(record);
    } catch (const std::exception& error) {
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 上传视频分片异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

// Asks for the parts the service holds for this upload. It posts to the same path as the
// application for an id; the query and the empty JSON body make the difference.
QCoro::Task<ShipinhaoOutcome> sphListParts(ShipinhaoUpload upload, QString uploadId)
{
    try {
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        platforms::SiteHeaders headers = shipinhaoDefaultHeaders();
        // These come after the default "Content-Type" and "User-Agent", which is why neither is in
        // the list. No digest is passed, so "Content-MD5" carries the text "null".
        headers += sphUploadHeaders(upload, {"Content-MD5", "Cookie", "Authorization", "X-Arguments", "Origin", "Referer"});
        auto posting = service.platformPost(QStringLiteral("/applyuploaddfs?&PartNumberMarker=1&UploadID=") + uploadId, "{}", headers);
        const platforms::SiteResponse response = co_await std::move(posting);
        const Json answer = siteAnswerObject(response);
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取校验上传视频信息, 响应数据: ") + jsonText(answer)));
        if (answer.contains("ListPartsResult") && answer["ListPartsResult"].is_object())
            co_return ShipinhaoOutcome::success(answer["ListPartsResult"]);
        co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"));
    } catch (const std::exception& error) {
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取校验上传视频信息异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

// Joins the uploaded parts. `partInfo` is sent as it is given, so the caller is responsible for
// its order and completeness. On success the value is the download address alone, as JSON text.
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
        const Json answer = siteAnswerObject(response);
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取上传完成的视频信息, 响应数据: ") + jsonText(answer)));
        if (answer.contains("DownloadURL") && answer["DownloadURL"].is_string())
            co_return ShipinhaoOutcome::success(answer["DownloadURL"]);
        co_return ShipinhaoOutcome::failure(sphText(answer, "errMsg"));
    } catch (const std::exception& error) {
        logDebug(sphTagged(upload.logTag, QStringLiteral("] 获取上传完成的视频信息异常: ") + redactSecrets(exceptionText(error))));
        co_return ShipinhaoOutcome::failure(exceptionText(error));
    }
}

} // namespace

QString shipinhaoXArguments(const ShipinhaoUpload& upload)
{
    return QStringLiteral("apptype=251&filetype=%1&weixinnum=%2&filekey=%3&filesize=%4&taskid=%5&scene=0")
        .arg(upload.filetype)
        .arg(upload.uin)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(upload.fileName)))
        .arg(upload.fileSize)
        .arg(upload.innerTaskId);
}

// The number of parts, rounded up. With a part size of P, 2P bytes give 2 and 2.5P give 3. The
// video upload loops over the same number, so what it sends matches what was announced.
qint64 shipinhaoBlockSum(qint64 fileSize)
{
    return qint64(std::ceil(double(fileSize) / double(kShipinhaoPartBytes)));
}

// Despite the name, the values are the end offsets of the parts, not their lengths. With a part
// size of P, 2.5P bytes give [P, 2P, 2.5P], and exactly 2P give [P, 2P].
Json shipinhaoBlockPartLength(qint64 fileSize)
{
    if (fileSize < kShipinhaoPartBytes)
        return Json::array({fileSize});
    Json ends = Json::array();
    for (qint64 k = 1; k <= shipinhaoBlockSum(fileSize); ++k) {
        // True for a shorter last part, whose end is the file size and not a multiple of the part
        // size.
        if (fileSize < k * kShipinhaoPartBytes) {
            ends.push_back(fileSize);
            break;
        }
        ends.push_back(k * kShipinhaoPartBytes);
    }
    return ends;
}

// Runs the whole video upload: apply, send the parts batch by batch, check that each part has an
// ETag, list the parts, complete. `upload.fileSize` must be the size of the file at `path`,
// because the part count and the read ranges come from it. Exceptions end in the catch below, so
// callers get an outcome.
QCoro::Task<ShipinhaoOutcome> uploadShipinhaoVideo(ShipinhaoUpload upload, QString path, PublishProgress onProgress, RetryDelay listingDelay)
{
    // Refers to the coroutine's own copy of `upload`, so it stays valid across the awaits.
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
        // The lambda is a coroutine that reaches `batch` and `collected` through its captures, so
        // the lambda object must outlive the run; as a named local it does.
        const auto collect = [&]() -> QCoro::Task<> {
            // The tasks are awaited in the order they were started, whichever finishes first.
            // `collected` therefore stays in part order, and the index arithmetic further down
            // depends on that.
            for (auto& running : batch) {
                ShipinhaoOutcome outcome = co_await std::move(running);
                collected.push_back(std::move(outcome));
            }
            batch.clear();
        };
        for (qint64 n = 1; n <= partCount; ++n) {
            const qint64 offset = (n - 1) * kShipinhaoPartBytes;
            // The last part stops at the end of the file. With a part size of P and 2.5P bytes,
            // part 3 covers 2P to 2.5P.
            const qint64 end = std::min(n * kShipinhaoPartBytes, upload.fileSize);
            auto reading = readFilePart(path, offset, end - offset);
            std::optional<FilePart> part = co_await std::move(reading);
            if (!part) {
                // The parts in flight are collected first: none may outlive the run that awaits it.
                auto collecting = collect();
                co_await std::move(collecting);
                // Caught at the end of this function and returned as a failed outcome.
                throw AppException(QStringLiteral("cannot read ") + path);
            }
            // A QCoro task starts running when it is created, so the parts in `batch` are in
            // flight together. Each one owns its bytes, and the batch limit bounds how much of the
            // file is in memory.
            batch.push_back(sphUploadPart(upload, n, std::move(part->bytes), uploadId));
            // Waits for the full batch before the next part is read, so one slow part holds up the
            // following batch.
            if (batch.size() == std::size_t(kShipinhaoPartsInFlight)) {
                auto collecting = collect();
                co_await std::move(collecting);
                // The parts fill the range from 20 to 85. With 10 parts and 4 in flight, the
                // reports are 46 after 4 parts and 72 after 8.
                if (onProgress)
                    onProgress(upload.taskId, 20 + 65.0 * double(collected.size()) / double(partCount), {});
            }
        }
        {
            // Collects the last, incomplete batch, which is not followed by a progress report. If
            // the batch is empty, this does nothing.
            auto collecting = collect();
            co_await std::move(collecting);
        }

        std::map<qint64, QString> tags;
        for (std::size_t i = 0; i < collected.size(); ++i) {
            const ShipinhaoOutcome& outcome = collected[i];
            // Both kinds of failure are skipped here: an exception, which is not `ok`, and a
            // refusal, which is `ok` but has no "ETag".
            if (!outcome.ok || !outcome.value.contains("ETag"))
                continue;
            // The index gives the part number because `collected` is in sending order and holds an
            // outcome for each part, failed ones included.
            const qint64 part = qint64(i) + 1;
            tags[part] = toQString(outcome.value["ETag"].get<std::string>());
            logDebug(sphTagged(tag, QStringLiteral("] ") + upload.taskId + QStringLiteral(" 上传视频分片成功: ") + QString::number(part)));
        }
        // One missing part fails the whole upload: parts are not sent again, and the upload must
        // not be completed with a gap.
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
            // Part 1 is entered from its own upload answer, because the listing is asked for with
            // marker 1 and is expected to hold the parts after it.
            Json first = Json::object();
            first["PartNumber"] = 1;
            first["ETag"] = toStd(tags.count(1) ? tags[1] : QString());
            partInfo.push_back(std::move(first));
        }
        // A single part needs no listing, as its entry is already complete.
        if (tags.size() > 1) {
            // Captures copies and calls sphListParts anew, so each try is a fresh request that
            // does not depend on this function's locals.
            std::function<QCoro::Task<ShipinhaoOutcome>()> listing = [upload, uploadId]() { return sphListParts(upload, uploadId); };
            // The predicate is true for a listing that is not usable yet: a failed request, no
            // "Part" array, or too few entries. With 5 parts, at least 4 must be listed, since
            // part 1 is not expected among them.
            auto retrying = retryWithDelay<ShipinhaoOutcome>(listing, 3, [partCount](const ShipinhaoOutcome& outcome) {
                return !outcome.ok || !jsonMember(outcome.value, "Part").is_array()
                    || qint64(outcome.value["Part"].size()) < partCount - 1;
            }, listingDelay);
            const ShipinhaoOutcome listed = co_await std::move(retrying);
            // A failed request has a null value, which contains no keys, so this test covers it
            // too.
            if (!listed.value.contains("PartNumberMarker")) {
                logDebug(sphTagged(tag, QStringLiteral("] 视频上传校验失败: ") + upload.taskId + QLatin1Char(' ') + jsonText(listed.value)));
                co_return ShipinhaoOutcome::failure(QStringLiteral("视频上传校验失败"));
            }
            for (const Json& entry : listed.value["Part"]) {
                Json info = Json::object();
                // Going through text accepts the number both as 3 and as "3". The ETags sent for
                // these parts are the ones the service listed, not the ones gathered while
                // sending.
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

// A picture that could not be read and an empty one both give empty bytes, so the caller has a
// single case to test. A path that starts with "http" is fetched from the network.
QCoro::Task<QByteArray> readShipinhaoCoverBytes(QString path)
{
    auto reading = readPictureBytes(path, path.startsWith(QLatin1String("http")), QStringLiteral("Failed to load image from network"));
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    co_return bytes.value_or(QByteArray());
}

// Sends a picture as one part. Failing to read it, to get an upload id or to send the part raises,
// but a failed completion comes back as an outcome, so callers must handle both.
QCoro::Task<ShipinhaoOutcome> uploadShipinhaoCover(ShipinhaoUpload upload, QString path)
{
    const QString& tag = upload.logTag;
    auto reading = readShipinhaoCoverBytes(path);
    const QByteArray bytes = co_await std::move(reading);
    if (bytes.isEmpty()) {
        logDebug(sphTagged(tag, QStringLiteral("] 封面读取失败, ") + upload.taskId + QStringLiteral(", ") + path));
        throw AppException(QStringLiteral("读取封面失败") + path);
    }
    // These fields must be set before the application, because the headers and the announced block
    // sizes are derived from them. `upload` is a copy, so the caller's record keeps describing the
    // video.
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
        // The digest goes out as Base64 of the 16 raw bytes, which is 24 characters and not the 32
        // of the hexadecimal form.
        const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64();
        const ShipinhaoSiteClient service = shipinhaoUploadClient();
        auto putting = service.platformPut(
            QStringLiteral("/uploadpartdfs?PartNumber=1&UploadID=%1&QuickUpload=2").arg(QString::fromLatin1(QUrl::toPercentEncoding(uploadId))),
            bytes, sphUploadHeaders(upload, {"Content-Type-Octet", "Content-MD5", "Cookie", "Authorization", "X-Arguments", "Referer", "Origin", "User-Agent"}, md5));
        const platforms::SiteResponse response = co_await std::move(putting);
        answer = siteAnswerObject(response);
        logDebug(sphTagged(tag, QStringLiteral("] 上传图片, 响应数据: ") + jsonText(answer)));
    } catch (const std::exception& error) {
        // The exception is logged and goes no further here: `answer` is then still an empty
        // object, so the "ETag" check below raises for it as it does for a refusal.
        logDebug(sphTagged(tag, QStringLiteral("] 上传图片异常: ") + redactSecrets(exceptionText(error))));
    }
    if (!answer.contains("ETag") || !answer["ETag"].is_string()) {
        logDebug(sphTagged(tag, QStringLiteral("] 上传图片失败: ") + jsonText(answer)));
        throw AppException(QStringLiteral("上传图片失败") + sphText(answer, "errMsg"));
    }
    Json part = Json::object();
    part["PartNumber"] = 1;
    part["ETag"] = answer["ETag"];
    // The listing step is skipped, since the one part's ETag is already at hand.
    auto completing = sphComplete(upload, Json::array({part}), uploadId);
    auto outcome = co_await std::move(completing);
    co_return outcome;
}

} // namespace ltt::publishers
