#include "publishers/kuaishou_upload.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/site_client.h"
#include "publishers/file_part.h"
#include "publishers/kuaishou_signing.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <deque>
#include <memory>

namespace ltt::publishers {

namespace {

platforms::SiteHeaders ksHeaders(std::initializer_list<QPair<QString, QString>> headers)
{
    platforms::SiteHeaders out(headers);
    out.append({QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent});
    return out;
}

QString ksReferer(const char* path)
{
    return kuaishouSiteOrigin() + QString::fromLatin1(path);
}

const std::initializer_list<KuaishouMember> kKsFragmentMembers {
    {"result", 'i', true}, {"checksum", 's'}, {"size", 'i'}, {"status", 'i'}, {"error", 's'}, {"message", 's'}, {"path", 's'}};

const std::initializer_list<KuaishouMember> kKsUploadedVideoMembers {
    {"fileId", 'i', true},   {"duration", 'i', true},     {"coverKey", 's', true},   {"width", 'i', true},
    {"height", 'i', true},   {"videoFrameRate", 'i', true}, {"mediaId", 's', true},  {"coverMediaId", 's', true},
    {"photoIdStr", 's', true}, {"videoDuration", 'i', true}};

struct KsFragmentPlan {
    KuaishouSession session;
    QString host;
    QString token;
    qint64 fileSize = 0;
    qint64 count = 0;
    std::shared_ptr<qint64> done = std::make_shared<qint64>(0);
    PublishProgress onProgress;
};

QCoro::Task<Json> ksPostFragment(const KsFragmentPlan& plan, qint64 part, qint64 offset, const QByteArray& bytes)
{
    const QString range = kuaishouContentRange(offset, bytes.size(), plan.fileSize);
    const QString path = QStringLiteral("/api/upload/fragment?upload_token=")
        + QString::fromLatin1(QUrl::toPercentEncoding(plan.token)) + QStringLiteral("&fragment_id=") + QString::number(part);
    const platforms::PlatformSiteClient host = platforms::siteClientFor(QStringLiteral("https://") + plan.host);
    auto posting = host.platformPost(path, bytes,
                                     ksHeaders({{QStringLiteral("Referer"), ksReferer("/")},
                                                {QStringLiteral("Content-Range"), range},
                                                {QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")}}));
    const platforms::SiteResponse response = co_await std::move(posting);
    Json answer = siteAnswerObject(response, "Failed to upload video part: ");
    const qint64 last = offset + bytes.size() - 1;
    logDebug(QStringLiteral("partNum:%1, startIndex: %2, endIndex: %3, fileSize: %4, response: ")
                 .arg(part).arg(offset).arg(last).arg(plan.fileSize) + redactSecrets(response.utf8Text()));
    Json record = kuaishouRecord(answer, kKsFragmentMembers);
    if (!record.contains("status"))
        record["status"] = 0;
    co_return record;
}

QCoro::Task<Json> ksUploadFragment(KsFragmentPlan plan, qint64 part, qint64 offset, QByteArray bytes)
{
    std::function<QCoro::Task<Json>()> attempt = [&plan, part, offset, &bytes]() { return ksPostFragment(plan, part, offset, bytes); };
    auto retrying = retryWithDelay<Json>(attempt, 3, [](const Json& answer) { return jsonInt(answer, "result") != 1; },
                                         plan.session.retry);
    Json answer = co_await std::move(retrying);
    answer["partNumber"] = part;
    logDebug(QStringLiteral("视频块上传成功：部分编号 ") + QString::number(part));
    ++*plan.done;
    const double progress = kuaishouUploadProgress(*plan.done, plan.count);
    if (plan.onProgress)
        plan.onProgress(plan.session.accountKey, progress, {});
    logDebug(QStringLiteral("上传进度更新：") + QString::number(progress) + QLatin1Char('%'));
    co_return answer;
}

// Streams the file in fragments with at most three in flight; every fragment still running is
// waited for before an error leaves, so no upload outlives the buffers it reads.
QCoro::Task<> ksUploadFragments(KsFragmentPlan plan, QString path)
{
    logDebug(QStringLiteral("文件开始读取"));
    const QFileInfo video(path);
    if (!video.isFile() || !video.isReadable())
        throw AppException(QStringLiteral("cannot read ") + path);
    const qint64 length = video.size();
    std::deque<QCoro::Task<Json>> inFlight;
    std::exception_ptr failure;
    qint64 part = 0;
    qint64 offset = 0;
    while (!failure && offset < length) {
        auto reading = readFilePart(path, offset, std::min(kKuaishouFragmentBytes, length - offset));
        std::optional<FilePart> read = co_await std::move(reading);
        if (!read) {
            failure = std::make_exception_ptr(AppException(QStringLiteral("cannot read ") + path));
            break;
        }
        const QByteArray fragment = std::move(read->bytes);
        if (fragment.size() < kKuaishouFragmentBytes)
            logDebug(QStringLiteral("上传最后一个块：部分编号 ") + QString::number(part));
        inFlight.push_back(ksUploadFragment(plan, part, offset, fragment));
        offset += fragment.size();
        ++part;
        if (fragment.size() == kKuaishouFragmentBytes)
            logDebug(QStringLiteral("计划上传的视频块：部分编号 ") + QString::number(part));
        if (fragment.size() == kKuaishouFragmentBytes && inFlight.size() >= std::size_t(kKuaishouFragmentsInFlight)) {
            try {
                co_await std::move(inFlight.front());
            } catch (...) {
                failure = std::current_exception();
            }
            inFlight.pop_front();
            logDebug(QStringLiteral("管理并发：当前任务数 ") + QString::number(inFlight.size()));
        }
    }
    while (!inFlight.empty()) {
        try {
            co_await std::move(inFlight.front());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        inFlight.pop_front();
    }
    if (failure)
        std::rethrow_exception(failure);
    logDebug(QStringLiteral("所有部分上传完成，正在完成上传"));
}

} // namespace

QString kuaishouContentRange(qint64 offset, qint64 length, qint64 fileSize)
{
    return QStringLiteral("bytes %1-%2/%3").arg(offset).arg(offset + length - 1).arg(fileSize);
}

qint64 kuaishouFragmentCount(qint64 fileSize)
{
    return qint64(std::ceil(double(fileSize) / double(kKuaishouFragmentBytes)));
}

double kuaishouUploadProgress(qint64 done, qint64 count)
{
    return count > 0 ? double(done) / double(count) * 100 * 0.7 + 10 : 10;
}

QCoro::Task<Json> uploadKuaishouVideo(KuaishouSession session, QString path, PublishProgress onProgress)
{
    const QFileInfo info(path);
    const qint64 fileSize = info.size();
    logDebug(QStringLiteral("开始上传视频：") + path);
    const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
    const platforms::SiteHeaders jsonHeaders = ksHeaders(
        {{QStringLiteral("Cookie"), session.cookie}, {QStringLiteral("Referer"), ksReferer("/article/publish/video")},
         {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")}});

    Json pre = Json::object();
    pre["uploadType"] = 1;
    pre["kuaishou.web.cp.api_ph"] = toStd(session.apiPh);
    auto asking = site.platformPost(QStringLiteral("/rest/cp/works/v2/video/pc/upload/pre"), jsonBytes(pre), jsonHeaders);
    const platforms::SiteResponse argsResponse = co_await std::move(asking);
    {
        const std::optional<Json> logged = parseJson(argsResponse.body);
        logDebug(QStringLiteral("getUploadVideoArgs response: ")
                 + (logged ? kuaishouTextWithoutToken(*logged) : redactSecrets(argsResponse.utf8Text())));
    }
    const Json argsAnswer = siteAnswerObject(argsResponse, "Failed to get upload args: ");
    if (const std::optional<QString> refused = kuaishouRefusal(argsAnswer)) {
        logError(QStringLiteral("获取上传参数失败：") + *refused);
        throw AppException(*refused);
    }
    const Json args = kuaishouRecord(argsAnswer, {{"currentTime", 'i', true}, {"result", 'i', true}, {"data", 'o', true}, {"message", 's', true}});
    const Json data = kuaishouRecord(args["data"], {{"token", 's', true}, {"rickonEndpoints", 'a'}, {"endPoints", 'a', true}});
    if (data["endPoints"].empty() || !data["endPoints"][0].is_string())
        throw AppException(QStringLiteral("RangeError: the upload arguments name no upload host"));

    KsFragmentPlan plan;
    plan.session = session;
    plan.host = toQString(data["endPoints"][0].get<std::string>());
    plan.token = toQString(data["token"].get<std::string>());
    plan.fileSize = fileSize;
    plan.count = kuaishouFragmentCount(fileSize);
    plan.onProgress = onProgress;
    auto uploading = ksUploadFragments(plan, path);
    co_await std::move(uploading);

    const platforms::PlatformSiteClient host = platforms::siteClientFor(QStringLiteral("https://") + plan.host);
    auto completing = host.platformPost(QStringLiteral("/api/upload/complete?fragment_count=%1&upload_token=%2").arg(plan.count).arg(plan.token),
                                        {}, ksHeaders({{QStringLiteral("Referer"), ksReferer("/")}}));
    const platforms::SiteResponse completeResponse = co_await std::move(completing);
    logDebug(QStringLiteral("getUploadedVideoStatusResponse response: ") + redactSecrets(completeResponse.utf8Text()));
    const Json complete = kuaishouRecord(siteAnswerObject(completeResponse, "Failed to get uploaded video status: "),
                                         {{"result", 'i', true}, {"message", 's'}});
    if (complete["result"].get<qint64>() != 1) {
        logError(QStringLiteral("视频上传状态检查失败：") + jsonText(complete));
        throw AppException(jsonText(complete));
    }

    Json finish = Json::object();
    finish["token"] = toStd(plan.token);
    finish["fileName"] = toStd(info.fileName());
    finish["fileType"] = "video/mp4";
    finish["fileLength"] = fileSize;
    finish["kuaishou.web.cp.api_ph"] = toStd(session.apiPh);
    const QByteArray finishBody = jsonBytes(finish);
    // Unlike the upload arguments, the finish goes with its cookie header named in lower case, as the
    // site's own upload script sends it.
    const platforms::SiteHeaders finishHeaders = ksHeaders(
        {{QStringLiteral("cookie"), session.cookie}, {QStringLiteral("Referer"), ksReferer("/article/publish/video")},
         {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")}});
    std::function<QCoro::Task<Json>()> finishing = [site, finishBody, finishHeaders]() -> QCoro::Task<Json> {
        auto signing = fetchKuaishouSignature(QString::fromUtf8(finishBody));
        const QString signature = co_await std::move(signing);
        auto posting = site.platformPost(QStringLiteral("/rest/cp/works/v2/video/pc/upload/finish?__NS_sig3=")
                                             + QString::fromLatin1(QUrl::toPercentEncoding(signature)),
                                         finishBody, finishHeaders);
        const platforms::SiteResponse response = co_await std::move(posting);
        const Json answer = siteAnswerObject(response, "Failed to get uploaded video info: ");
        logDebug(QStringLiteral("getUploadedVideoInfo response: ") + redactSecrets(response.utf8Text()));
        co_return kuaishouRecord(answer, {{"result", 'i', true}, {"message", 's'}, {"data", 'o'}});
    };
    auto retrying = retryWithDelay<Json>(finishing, 3, [](const Json& answer) { return jsonInt(answer, "result") != 1; }, session.retry);
    const Json finished = co_await std::move(retrying);
    if (!finished.contains("data"))
        throw AppException(QStringLiteral("the finished upload names no video: ") + jsonText(finished));
    logDebug(QStringLiteral("视频上传成功完成"));
    co_return kuaishouRecord(finished["data"], kKsUploadedVideoMembers);
}

} // namespace ltt::publishers
