/*
 * Carries a local video and a cover to their upload services and returns the commit answers as
 * JSON. uploadVideo goes through apply, parts, finish and commit in that order; uploadCover has
 * the same shape, but with a single post and no finish. The apply answer supplies a node, whose
 * host, store, authorisation and session key the later steps depend on, so one node has to serve a
 * whole upload. Calls to the services go through signedSend, while posts to a node's host carry
 * that node's Auth. The video path turns its errors into the outcome, whereas the cover path
 * returns none or raises.
 */
#include "publishers/douyin_upload.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "publishers/file_part.h"
#include "publishers/image_bytes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

#include <zlib.h>

#include <deque>
#include <exception>

namespace ltt::publishers {

using platforms::SiteHeaders;
using platforms::SiteResponse;

namespace {

// These field lists are passed to readAnswerRecord, and a question mark follows what an answer may
// omit. UploadNodes is named only as a list, so applyVideoUpload checks the nodes and their stores
// separately with the next two records.
constexpr const char* kVodApplyRecord =
    "status_code:i? status_msg:s? Result:{InnerUploadAddress:{UploadNodes:l AdvanceOption:{EncryptionKey:s}}}";
// All four fields are optional here, so a node can pass this check and still be unusable;
// chooseVideoUploadNode and firstStoreInfo deal with that.
constexpr const char* kUploadNodeRecord = "StoreInfos:l? UploadHost:s? SessionKey:s? Vid:s?";
constexpr const char* kStoreInfoRecord = "StoreUri:s Auth:s UploadID:s";
// part_num does not come from the host: uploadVideoPart adds it to the answer before this check.
// data is optional because a refused part may carry only a code and a message.
constexpr const char* kPartRecord = "part_num:i data:{crc32:s part_number:s}? code:i message:s?";
// An answer without data passes the check, and uploadVideo then reports it as a failed
// verification with the answer's message.
constexpr const char* kFinishRecord = "code:i apiversion:s message:s data:{hash:s key:s}?";
constexpr const char* kVodCommitRecord = "status_code:i? status_msg:s? Result:{Results:l}";
constexpr const char* kVodVideoRecord =
    "Vid:s VideoMeta:{Uri:s Height:i Width:i OriginHeight:i OriginWidth:i Duration:r Bitrate:i Md5:s? Format:s Size:i "
    "FileType:s Codec:s} PosterUri:s";
// Appended to both the apply and the commit record of the cover. The closing question mark makes
// the whole block optional.
constexpr const char* kResponseMetadata =
    "ResponseMetadata:{RequestId:s Action:s Version:s Service:s Region:s Error:{CodeN:i? Code:s? Message:s?}?}?";
constexpr const char* kImageUploadRecord = "code:i apiversion:s message:s data:{crc32:s}";
constexpr const char* kImageResultRecord = "Uri:s UriStatus:i";
constexpr const char* kImagePluginRecord =
    "FileName:s SourceUri:s ImageUri:s ImageWidth:i ImageHeight:i ImageMd5:s ImageFormat:s ImageSize:i FrameCnt:i";

constexpr const char* kVodVersion = "2020-11-19";
constexpr const char* kImageVersion = "2018-08-01";
constexpr const char* kImageServiceId = "vt3biyp35v";
constexpr const char* kUploadAppId = "2906";

// Raises for text that is no JSON and also for valid JSON of another kind, such as a list, so
// callers can look up members straight away. `what` only names the request in the error.
Json parsedObject(const SiteResponse& response, const char* what)
{
    std::optional<Json> parsed = parseJson(response.body);
    if (!parsed || !parsed->is_object())
        throw platforms::SiteTransportError(QStringLiteral("%1: the answer is no JSON object").arg(QLatin1String(what)));
    return std::move(*parsed);
}

// An empty list passes, since there is no element to check; callers that need at least one element
// test for it themselves.
void readEachRecord(const Json& list, const char* fields, const char* name)
{
    for (const Json& element : list)
        platforms::readAnswerRecord(element, fields, name);
}

// The result is a reference that can point into `apply`, so the answer has to stay alive while the
// nodes are in use.
const Json& uploadNodesOf(const Json& apply)
{
    return jsonMember(jsonMember(jsonMember(apply, "Result"), "InnerUploadAddress"), "UploadNodes");
}

// The test guards front(), which is undefined on an empty list. The reference points into `node`,
// so the coroutines below keep their own copy of the node for as long as they use the store.
const Json& firstStoreInfo(const Json& node)
{
    const Json& infos = jsonMember(node, "StoreInfos");
    if (!infos.is_array() || infos.empty())
        throw platforms::SiteTransportError(QStringLiteral("the upload node names no store"));
    return infos.front();
}

// The auth text is itself JSON inside the upload-auth answer, hence this second parse. Raises when
// it is no object or lacks one of the three credential texts.
UploadServiceTarget targetFor(const QString& service, const DouyinUploadAuth& auth)
{
    const std::optional<Json> parsed = parseJson(auth.auth);
    if (!parsed || !parsed->is_object())
        throw platforms::SiteTransportError(QStringLiteral("the upload credentials are no JSON object"));
    return UploadServiceTarget {service, QStringLiteral("cn-north-1"), uploadCredentialsFromJson(*parsed)};
}

// Only "imagex" selects the image origin; every other service name ends up at the video origin.
QString serviceOrigin(const UploadServiceTarget& target)
{
    return platforms::creatorSiteOrigin(target.serviceName == QLatin1String("imagex") ? platforms::CreatorSite::douyinImageUpload
                                                                                     : platforms::CreatorSite::douyinVideoUpload);
}

// Keeps the order of the list, while the signature is made from the canonical form of the same
// list. The two may differ in order because a Signature Version 4 service sorts the parameters
// itself before it compares.
QString queryText(const QList<QPair<QString, QString>>& query)
{
    QStringList pairs;
    for (const auto& [name, value] : query)
        pairs.append(sigV4Encode(name) + QLatin1Char('=') + sigV4Encode(value));
    return pairs.join(QLatin1Char('&'));
}

// Signs and sends the same method, path, query and body; a change made to one of them between the
// two steps would invalidate the signature. `target` is a reference, but it is read only before
// the co_await.
QCoro::Task<SiteResponse> signedSend(const UploadServiceTarget& target, QString method, QString path, QList<QPair<QString, QString>> query,
                                     QByteArray body, SiteHeaders headers)
{
    const QString origin = serviceOrigin(target);
    const QUrl url(origin);
    // The signed host has to equal the Host header that is sent, including a port the origin
    // names: with port 8443 the text ends in ":8443". QUrl::port() gives -1 when there is none,
    // and then the bare host is signed.
    const QString host = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    const SigV4Key key {target.credentials.accessKeyId, target.credentials.secretAccessKey, target.credentials.sessionToken,
                        target.region, target.serviceName};
    // Has to come before the send below, which moves the body away. The time is UTC because
    // Signature Version 4 dates are in UTC.
    const SiteHeaders signedHeaders =
        signV4Headers(method, host, path, sigV4CanonicalQuery(query), std::move(headers), body, key, QDateTime::currentDateTimeUtc());
    const platforms::PlatformSiteClient client = platforms::siteClientFor(origin);
    auto sending = client.send(method, path + QLatin1Char('?') + queryText(query), std::move(body), signedHeaders);
    auto response = co_await std::move(sending);
    co_return response;
}

QString douyinUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

// A missing crc32 is what marks a part as failed; code and message then tell uploadVideo why. The
// part number stays -1 when the host gave no usable answer.
struct PartResult {
    int partNumber = -1;
    std::optional<QString> crc32;
    qint64 code = 0;
    QString message;
};

// Takes its arguments by value because several of these tasks are under way while the loop in
// uploadVideo moves on to other parts. A refused part comes back as a PartResult without crc32; a
// 200 answer that is no JSON raises instead.
QCoro::Task<PartResult> uploadVideoPart(FilePart part, int partNumber, qint64 partSize, QString userId, QString uploadId, Json node)
{
    const Json& store = firstStoreInfo(node);
    // Part numbers start at 1, so part 3 of 3 MiB parts begins at 3145728 * 2 = 6291456. This
    // matches the position in the file only while every part before it is full.
    const qint64 offset = partSize * (partNumber - 1);
    const QString address = QStringLiteral("https://") + jsonString(node, "UploadHost") + QStringLiteral("/upload/v1/")
        + jsonString(store, "StoreUri") + QStringLiteral("?uploadid=") + uploadId + QStringLiteral("&part_number=")
        + QString::number(partNumber) + QStringLiteral("&phase=transfer&part_offset=") + QString::number(offset);
    // The digest is the one readFilePart made with crc32Hex, which uploadVideo hands to it. It is
    // copied into the headers before the bytes are moved into the post.
    const SiteHeaders headers {{QStringLiteral("Content-CRC32"), part.digest},
                               {QStringLiteral("Authorization"), jsonString(store, "Auth")},
                               {QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")},
                               {QStringLiteral("X-Storage-U"), userId},
                               {QStringLiteral("User-Agent"), douyinUserAgent()},
                               {QStringLiteral("Referer"), douyinPublishPage()},
                               {QStringLiteral("Origin"), douyinSiteOrigin() + QLatin1Char('/')}};
    const platforms::PlatformSiteClient host = platforms::siteClientFor(address);
    // The path is empty because `address` already holds the full path and query.
    auto posting = host.platformPost(QString(), std::move(part.bytes), headers);
    const SiteResponse response = co_await std::move(posting);
    std::optional<Json> parsed;
    // The body of any other status is not parsed, so `parsed` stays empty and the next test turns
    // the answer into a failed part.
    if (response.status == 200) {
        parsed = parseJson(response.body);
        if (!parsed)
            throw platforms::SiteTransportError(QStringLiteral("a part answer that is no JSON"));
    }
    // The HTTP status becomes the code: a 503 gives code 503 with "Service exception", and
    // uploadVideo passes both on to the outcome.
    if (!parsed || !parsed->is_object())
        co_return PartResult {-1, std::nullopt, response.status, QStringLiteral("Service exception")};
    (*parsed)["part_num"] = partNumber;
    platforms::readAnswerRecord(*parsed, kPartRecord, "VideoPartResult");
    PartResult result {partNumber, std::nullopt, jsonInt(*parsed, "code"), jsonString(*parsed, "message")};
    // The checksum for the part list is taken from the host's answer, not from the local digest.
    // Without a data object it stays unset and the part counts as failed, whatever its code.
    if (const Json& data = jsonMember(*parsed, "data"); data.is_object())
        result.crc32 = jsonString(data, "crc32");
    co_return result;
}

// Asks the video service for upload nodes for a file of this size. The catch gives every standard
// exception from the request or the checks one AppException form, keeping the original text after
// the prefix.
QCoro::Task<Json> applyVideoUpload(qint64 fileSize, QString userId, UploadServiceTarget target)
{
    try {
        const QList<QPair<QString, QString>> query {{QStringLiteral("Action"), QStringLiteral("ApplyUploadInner")},
                                                    {QStringLiteral("Version"), QLatin1String(kVodVersion)},
                                                    {QStringLiteral("SpaceName"), QStringLiteral("aweme")},
                                                    {QStringLiteral("FileType"), QStringLiteral("video")},
                                                    {QStringLiteral("IsInner"), QStringLiteral("1")},
                                                    {QStringLiteral("FileSize"), QString::number(fileSize)},
                                                    {QStringLiteral("app_id"), QLatin1String(kUploadAppId)},
                                                    {QStringLiteral("user_id"), userId},
                                                    {QStringLiteral("s"), uploadNonce()}};
        auto getting = signedGet(target, QStringLiteral("/"), query,
                                 {{QStringLiteral("Referer"), douyinPublishPage()}, {QStringLiteral("User-Agent"), douyinUserAgent()}});
        const SiteResponse response = co_await std::move(getting);
        if (response.status != 200 || response.body.isEmpty())
            throw AppException(QStringLiteral("Failed to get video upload args"));
        Json apply = parsedObject(response, "ApplyUploadInner");
        platforms::readAnswerRecord(apply, kVodApplyRecord, "VodApplyResult");
        readEachRecord(uploadNodesOf(apply), kUploadNodeRecord, "UploadNode");
        // Covers the stores of every node, since the node to use is chosen only later, in
        // uploadVideo.
        for (const Json& node : uploadNodesOf(apply))
            readEachRecord(jsonMember(node, "StoreInfos"), kStoreInfoRecord, "StoreInfo");
        co_return apply;
    } catch (const std::exception& error) {
        throw AppException(QStringLiteral("An error occurred: ") + QString::fromUtf8(error.what()));
    }
}

// Closes the part upload. `partsText` lists number and checksum pairs such as
// "1:0a1b2c3d,2:99887766", and `uploadId` and `node` must be the ones the parts were sent with. A
// status other than 200 raises; an answer without data is left to the caller.
QCoro::Task<Json> finishVideoUpload(QString userId, QString uploadId, QString partsText, Json node)
{
    const Json& store = firstStoreInfo(node);
    const QString address = QStringLiteral("https://") + jsonString(node, "UploadHost") + QStringLiteral("/upload/v1/")
        + jsonString(store, "StoreUri") + QStringLiteral("?uploadid=") + uploadId + QStringLiteral("&phase=finish&uploadmode=part");
    const SiteHeaders headers {{QStringLiteral("Authorization"), jsonString(store, "Auth")},
                               {QStringLiteral("Content-Type"), QStringLiteral("text/plain;charset=UTF-8")},
                               {QStringLiteral("Referer"), douyinPublishPage()},
                               {QStringLiteral("Origin"), douyinSiteOrigin() + QLatin1Char('/')},
                               {QStringLiteral("X-Storage-U"), userId},
                               {QStringLiteral("User-Agent"), douyinUserAgent()}};
    auto posting = platforms::siteClientFor(address).platformPost(QString(), partsText.toUtf8(), headers);
    const SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to check video upload"));
    Json finish = parsedObject(response, "finish");
    platforms::readAnswerRecord(finish, kFinishRecord, "VideoFinishResult");
    co_return finish;
}

// Commits by the node's session key, so it must be given the node the parts went to. The two
// functions ask for the metadata and a snapshot at time 0; each result is checked for VideoMeta
// and PosterUri.
QCoro::Task<Json> commitVideoUpload(QString userId, Json node, UploadServiceTarget target)
{
    const Json body {{"SessionKey", toStd(jsonString(node, "SessionKey"))},
                     {"Functions", Json::array({Json {{"name", "GetMeta"}}, Json {{"name", "Snapshot"}, {"input", {{"SnapshotTime", 0}}}}})}};
    // Serialised once, so that the content hash, the signature and the body sent all cover the
    // same bytes.
    const QByteArray bytes = jsonBytes(body);
    const QList<QPair<QString, QString>> query {{QStringLiteral("Action"), QStringLiteral("CommitUploadInner")},
                                                {QStringLiteral("Version"), QLatin1String(kVodVersion)},
                                                {QStringLiteral("SpaceName"), QStringLiteral("aweme")},
                                                {QStringLiteral("app_id"), QLatin1String(kUploadAppId)},
                                                {QStringLiteral("user_id"), userId}};
    const SiteHeaders headers {{QStringLiteral("Referer"), douyinPublishPage()},
                               {QStringLiteral("Origin"), douyinSiteOrigin()},
                               {QStringLiteral("User-Agent"), douyinUserAgent()},
                               {QStringLiteral("X-Amz-Content-Sha256"), sha256Hex(bytes)}};
    auto posting = signedPost(target, QString(), query, bytes, headers);
    const SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to get uploaded video info"));
    Json commit = parsedObject(response, "CommitUploadInner");
    platforms::readAnswerRecord(commit, kVodCommitRecord, "VodCommitResult");
    readEachRecord(jsonMember(jsonMember(commit, "Result"), "Results"), kVodVideoRecord, "VodVideoInfo");
    co_return commit;
}

} // namespace

// A missing status code reads as 0 and is stored as -1, while a code such as 8 is kept. The id is
// cleared so that a failed outcome cannot carry one from an earlier step.
void failDouyinOutcome(DouyinPublishOutcome& outcome, qint64 code, const QString& message)
{
    outcome.code = code == 0 ? -1 : code;
    outcome.message = message;
    outcome.awemeId.reset();
}

// An empty auth is not rejected here; uploadVideo tests for it and reports the status code and
// message kept beside it.
DouyinUploadAuth DouyinUploadAuth::fromJson(const Json& json)
{
    platforms::readAnswerRecord(json, "ak:s? auth:s? status_code:i? status_msg:s?", "DouyinUploadAuth");
    return {jsonString(json, "ak"), jsonString(json, "auth"), jsonInt(json, "status_code"), jsonString(json, "status_msg")};
}

// Writes the same four keys that fromJson reads. The auth text holds the credentials, so the
// result needs the same care as they do.
Json DouyinUploadAuth::toJson() const
{
    return Json {{"ak", toStd(ak)}, {"auth", toStd(auth)}, {"status_code", statusCode}, {"status_msg", toStd(statusMsg)}};
}

UploadCredentials uploadCredentialsFromJson(const Json& json)
{
    return {platforms::requiredText(json, "AccessKeyID"), platforms::requiredText(json, "SecretAccessKey"),
            platforms::requiredText(json, "SessionToken")};
}

// The threshold itself still takes small parts: 524288000 bytes make 167 parts of 3 MiB, while one
// byte more makes 101 parts of 5 MiB.
qint64 videoPartSize(qint64 length)
{
    return length <= kLargeFileThreshold ? kSmallPartSize : kLargePartSize;
}

// A file of 7 MiB gives parts 1, 2 and 3 at 0, 3 and 6 MiB with sizes of 3, 3 and 1 MiB; length 0
// gives no parts. uploadVideo splits by the same rule in its own loop, so a change to the rule
// belongs in both.
std::vector<VideoPart> videoPartPlan(qint64 length)
{
    const qint64 size = videoPartSize(length);
    std::vector<VideoPart> parts;
    for (qint64 offset = 0; offset < length; offset += size)
        parts.push_back({int(offset / size) + 1, offset, std::min(size, length - offset)});
    return parts;
}

QString douyinSiteOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::douyinCreator);
}

QString douyinPublishPage()
{
    return douyinSiteOrigin() + QStringLiteral("/creator-micro/content/publish?enter_from=publish_page");
}

QString crc32Hex(const QByteArray& bytes)
{
    // With a null buffer zlib returns the start value for a new checksum.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    // Padding keeps leading zeros, so a checksum of 0x1f becomes "0000001f". The bytes "123456789"
    // give "cbf43926".
    return QStringLiteral("%1").arg(qulonglong(crc), 8, 16, QLatin1Char('0'));
}

// The text has one to seven characters, as the largest value, 4294967295, is "1z141z3" in base 36.
QString uploadNonce()
{
    QRandomGenerator generator(QRandomGenerator::system()->generate());
    return QString::number(qulonglong(generator.generate()), 36);
}

// Not a coroutine itself: it hands back the task of signedSend, with an empty body that is signed
// as such.
QCoro::Task<SiteResponse> signedGet(const UploadServiceTarget& target, QString path, QList<QPair<QString, QString>> query, SiteHeaders headers)
{
    return signedSend(target, QStringLiteral("GET"), std::move(path), std::move(query), {}, std::move(headers));
}

QCoro::Task<SiteResponse> signedPost(const UploadServiceTarget& target, QString path, QList<QPair<QString, QString>> query, QByteArray body,
                                     SiteHeaders headers)
{
    return signedSend(target, QStringLiteral("POST"), std::move(path), std::move(query), std::move(body), std::move(headers));
}

// `nodes` must not be empty, which uploadVideo checks first. The second node is returned untested,
// and a single incomplete node is returned as it is; firstStoreInfo raises later if that node has
// no store.
const Json& chooseVideoUploadNode(const Json& nodes)
{
    const Json& first = nodes.front();
    const Json& infos = jsonMember(first, "StoreInfos");
    const bool incomplete =
        jsonString(first, "SessionKey").isEmpty() || jsonString(first, "UploadHost").isEmpty() || !infos.is_array() || infos.empty();
    return nodes.size() >= 2 && incomplete ? nodes[1] : first;
}

// `outcome` is a reference and has to outlive the task. On success it is left as it was, and the
// returned commit is the sign of success.
QCoro::Task<std::optional<Json>> uploadVideo(DouyinUploadInput input, DouyinUploadAuth auth, DouyinPublishOutcome& outcome)
{
    if (auth.auth.isEmpty()) {
        failDouyinOutcome(outcome, auth.statusCode, QStringLiteral("获取认证参数失败: ") + auth.statusMsg);
        co_return std::nullopt;
    }
    try {
        const qint64 length = QFileInfo(input.videoPath).size();
        const UploadServiceTarget target = targetFor(QStringLiteral("vod"), auth);
        auto applying = applyVideoUpload(length, input.userId, target);
        const Json apply = co_await std::move(applying);
        const Json& nodes = uploadNodesOf(apply);
        if (nodes.empty()) {
            failDouyinOutcome(outcome, jsonInt(apply, "status_code"), QStringLiteral("获取上传参数失败: ") + jsonString(apply, "status_msg"));
            co_return std::nullopt;
        }
        // Copied out once and used for parts, finish and commit alike, because store,
        // authorisation and session key belong together.
        const Json node = chooseVideoUploadNode(nodes);
        const QString uploadId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 partSize = videoPartSize(length);
        // Rounds up: 7 MiB in parts of 3 MiB gives 3, and exactly 6 MiB gives 2. It is compared
        // with the finished parts further down.
        const qint64 partCount = (length + partSize - 1) / partSize;

        // Only the parts in flight and the one being read are ever held in memory.
        std::deque<QCoro::Task<PartResult>> running;
        // Filled in the order the parts were started, since the oldest task is awaited first. The
        // part list is therefore ascending even when a later part finishes earlier.
        std::vector<PartResult> results;
        std::exception_ptr firstError;
        // Awaits the front task and keeps its error instead of letting it escape, so the other
        // tasks can still be settled; the first error wins. The lambda is a named local because
        // its coroutine goes on using the captures after it suspends.
        const auto settleOldest = [&]() -> QCoro::Task<> {
            try {
                results.push_back(co_await std::move(running.front()));
            } catch (...) {
                if (!firstError)
                    firstError = std::current_exception();
            }
            // Outside the try so that it also runs after an error; otherwise the draining loop
            // below would await the same task again.
            running.pop_front();
        };
        qint64 done = 0;
        while (done < length) {
            // The last read is cut to what remains: at 6 MiB of a 7 MiB file it asks for 1 MiB.
            auto reading = readFilePart(input.videoPath, done, std::min(partSize, length - done), crc32Hex);
            std::optional<FilePart> part = co_await std::move(reading);
            if (!part) {
                // The parts in flight are settled first: none may outlive the run that awaits it.
                firstError = std::make_exception_ptr(AppException(QStringLiteral("cannot read the video: ") + input.videoPath));
                break;
            }
            // Worked out before `done` advances: the first part has done = 0 and gets number 1,
            // but after the advance it would get 2. The size is likewise read before the part is
            // moved into its task.
            const int number = int(done / partSize) + 1;
            done += part->bytes.size();
            running.push_back(uploadVideoPart(std::move(*part), number, partSize, input.userId, uploadId, node));
            // Once the third task has started, the oldest is awaited before another part is read.
            // A failed part does not end the loop; failures are looked at after all tasks have
            // settled.
            if (running.size() >= std::size_t(kPartsInFlight)) {
                auto settling = settleOldest();
                co_await std::move(settling);
            }
        }
        while (!running.empty()) {
            auto settling = settleOldest();
            co_await std::move(settling);
        }
        // Rethrown only once the queue is empty; the catch at the end then logs it and sets the
        // outcome.
        if (firstError)
            std::rethrow_exception(firstError);

        QStringList parts;
        for (const PartResult& result : results) {
            // The first failed part in file order decides the code and message that are reported.
            if (!result.crc32) {
                failDouyinOutcome(outcome, result.code, QStringLiteral("视频分片上传失败: ") + result.message);
                co_return std::nullopt;
            }
            parts.append(QString::number(result.partNumber) + QLatin1Char(':') + *result.crc32);
        }
        // Guards against finishing with an incomplete list, for example 2 results where 3 parts
        // were expected.
        if (qint64(parts.size()) < partCount) {
            failDouyinOutcome(outcome, -1, QStringLiteral("视频上传失败: ") + input.videoPath);
            co_return std::nullopt;
        }
        auto finishing = finishVideoUpload(input.userId, uploadId, parts.join(QLatin1Char(',')), node);
        const Json finish = co_await std::move(finishing);
        if (!jsonMember(finish, "data").is_object()) {
            failDouyinOutcome(outcome, -1, QStringLiteral("上传校验失败: ") + jsonString(finish, "message"));
            co_return std::nullopt;
        }
        auto committing = commitVideoUpload(input.userId, node, target);
        const Json commit = co_await std::move(committing);
        // The only path that returns a value, so a caller that gets a commit can rely on at least
        // one result.
        if (!jsonMember(jsonMember(commit, "Result"), "Results").empty())
            co_return commit;
        failDouyinOutcome(outcome, -1, QStringLiteral("获取视频信息失败: ") + jsonString(commit, "status_msg"));
    } catch (const std::exception& error) {
        // The detail goes only to the log, with secrets redacted; the outcome gets a general text.
        logError(QStringLiteral("【douyin:视频上传异常】"), redactSecrets(QString::fromUtf8(error.what())));
        failDouyinOutcome(outcome, -1, QStringLiteral("发布失败，请查看详细错误信息"));
    }
    co_return std::nullopt;
}

// Returns none for a status other than 200, an empty node list, an empty image or an empty commit,
// without giving a reason. There is no catch here, so other errors reach the caller.
QCoro::Task<std::optional<Json>> uploadCover(QString userId, QString coverPath, DouyinUploadAuth auth)
{
    const UploadServiceTarget target = targetFor(QStringLiteral("imagex"), auth);
    const QList<QPair<QString, QString>> applyQuery {{QStringLiteral("Action"), QStringLiteral("ApplyImageUpload")},
                                                     {QStringLiteral("Version"), QLatin1String(kImageVersion)},
                                                     {QStringLiteral("ServiceId"), QLatin1String(kImageServiceId)},
                                                     {QStringLiteral("app_id"), QLatin1String(kUploadAppId)},
                                                     {QStringLiteral("user_id"), userId},
                                                     {QStringLiteral("s"), uploadNonce()}};
    auto applying = signedGet(target, QStringLiteral("/"), applyQuery,
                              {{QStringLiteral("Referer"), douyinSiteOrigin() + QLatin1Char('/')},
                               {QStringLiteral("Origin"), douyinSiteOrigin()},
                               {QStringLiteral("User-Agent"), douyinUserAgent()}});
    const SiteResponse applied = co_await std::move(applying);
    if (applied.status != 200)
        co_return std::nullopt;
    const Json apply = parsedObject(applied, "ApplyImageUpload");
    // The joined record is a temporary that lives until the end of this statement, which keeps the
    // c_str() pointer valid during the call.
    platforms::readAnswerRecord(apply, (std::string("Result:{InnerUploadAddress:{UploadNodes:l}} ") + kResponseMetadata).c_str(),
                                "ImageApplyResult");
    const Json& nodes = uploadNodesOf(apply);
    if (nodes.empty())
        co_return std::nullopt;
    // Unlike the video, the cover always goes through the first node.
    const Json node = nodes.front();
    // Refers into the local `node`, which therefore has to stay in place until the upload headers
    // are built.
    const Json& store = firstStoreInfo(node);

    auto reading = fetchImageBytes(coverPath);
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    // Stops before anything is posted to the upload host when the image cannot be had or is empty.
    if (!bytes || bytes->isEmpty())
        co_return std::nullopt;

    const QString address = QStringLiteral("https://") + jsonString(node, "UploadHost") + QStringLiteral("/upload/v1/") + jsonString(store, "StoreUri");
    // The checksum covers the whole image, as it travels in one request; so the address has no
    // upload id, part number or phase.
    const SiteHeaders uploadHeaders {{QStringLiteral("Content-CRC32"), crc32Hex(*bytes)},
                                     {QStringLiteral("Authorization"), jsonString(store, "Auth")},
                                     {QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")},
                                     {QStringLiteral("X-Storage-U"), userId},
                                     {QStringLiteral("User-Agent"), douyinUserAgent()},
                                     {QStringLiteral("referer"), douyinPublishPage()}};
    auto uploading = platforms::siteClientFor(address).platformPost(QString(), *bytes, uploadHeaders);
    const SiteResponse uploaded = co_await std::move(uploading);
    if (uploaded.status != 200)
        co_return std::nullopt;
    platforms::readAnswerRecord(parsedObject(uploaded, "image upload"), kImageUploadRecord, "ImageUploadResult");

    // The session key ties the commit to the node the image went to. As with the video commit, one
    // serialised body serves both the hash and the post.
    const QByteArray body = jsonBytes(Json {{"SessionKey", toStd(jsonString(node, "SessionKey"))}});
    const QList<QPair<QString, QString>> commitQuery {{QStringLiteral("Action"), QStringLiteral("CommitImageUpload")},
                                                      {QStringLiteral("Version"), QLatin1String(kImageVersion)},
                                                      {QStringLiteral("ServiceId"), QLatin1String(kImageServiceId)},
                                                      {QStringLiteral("app_id"), QLatin1String(kUploadAppId)},
                                                      {QStringLiteral("user_id"), userId}};
    auto committing = signedPost(target, QStringLiteral("/"), commitQuery, body,
                                 {{QStringLiteral("Referer"), douyinPublishPage()},
                                  {QStringLiteral("Origin"), douyinSiteOrigin()},
                                  {QStringLiteral("User-Agent"), douyinUserAgent()},
                                  {QStringLiteral("Accept"), QStringLiteral("*/*")},
                                  {QStringLiteral("X-Amz-Content-Sha256"), sha256Hex(body)}});
    const SiteResponse committed = co_await std::move(committing);
    if (committed.status != 200)
        co_return std::nullopt;
    Json commit = parsedObject(committed, "CommitImageUpload");
    platforms::readAnswerRecord(commit, (std::string("Result:{Results:l PluginResult:l} ") + kResponseMetadata).c_str(),
                                "ImageCommitResult");
    readEachRecord(jsonMember(jsonMember(commit, "Result"), "Results"), kImageResultRecord, "ImageCommitResult.Results");
    readEachRecord(jsonMember(jsonMember(commit, "Result"), "PluginResult"), kImagePluginRecord, "ImageCommitResult.PluginResult");
    // Turns an empty commit into none, so a caller that gets a value can take the first result
    // without testing.
    if (jsonMember(jsonMember(commit, "Result"), "Results").empty())
        co_return std::nullopt;
    co_return commit;
}

} // namespace ltt::publishers
