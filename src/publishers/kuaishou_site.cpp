#include "publishers/kuaishou_site.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"
#include "publishers/file_part.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

namespace ltt::publishers {

namespace {

struct KuaishouSigning {
    QHash<QString, QString> cache;
    quint64 counter = 0;
};

KuaishouSigning& ksSigning()
{
    static KuaishouSigning signing;
    return signing;
}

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

// The answer as a JSON object after status 200; else `failure` + the answer text.
Json ksAnswer(const platforms::SiteResponse& response, const char* failure)
{
    const QString text = response.utf8Text();
    if (response.status != 200)
        throw AppException(QString::fromUtf8(failure) + redactSecrets(text));
    std::optional<Json> parsed = parseJson(response.body);
    if (!parsed || !parsed->is_object())
        throw AppException(QStringLiteral("not a JSON object: ") + redactSecrets(text.left(200)));
    return std::move(*parsed);
}

// The answer text with the value of "token" left out.
QString ksWithoutToken(Json answer)
{
    if (answer.is_object() && answer.contains("data") && answer["data"].is_object())
        answer["data"].erase("token");
    if (answer.is_object())
        answer.erase("token");
    return jsonText(answer);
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
    Json answer = ksAnswer(response, "Failed to upload video part: ");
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

std::optional<QString> kuaishouRefusal(const Json& answer)
{
    const Json& result = jsonMember(answer, "result");
    if (result.is_number() && std::trunc(result.get<double>()) == 1)
        return std::nullopt;
    return ksWithoutToken(answer);
}

Json kuaishouRecord(const Json& answer, std::initializer_list<KuaishouMember> members)
{
    if (!answer.is_object())
        throw KuaishouRecordError(QStringLiteral("the answer is no JSON object"));
    Json out = Json::object();
    for (const KuaishouMember& member : members) {
        const Json& value = jsonMember(answer, member.key);
        if (value.is_null()) {
            if (member.required)
                throw KuaishouRecordError(QStringLiteral("missing member ") + QString::fromLatin1(member.key));
            continue;
        }
        bool fits = false;
        switch (member.kind) {
        case 'i':
            fits = value.is_number();
            if (fits)
                out[member.key] = qint64(std::trunc(value.get<double>()));
            break;
        case 'r':
            fits = value.is_number();
            break;
        case 's':
            fits = value.is_string();
            break;
        case 'b':
            fits = value.is_boolean();
            break;
        case 'o':
            fits = value.is_object();
            break;
        case 'a':
            fits = value.is_array();
            break;
        default:
            break;
        }
        if (!fits)
            throw KuaishouRecordError(QStringLiteral("member ") + QString::fromLatin1(member.key) + QStringLiteral(" is of another kind"));
        if (member.kind != 'i')
            out[member.key] = value;
    }
    return out;
}

QString kuaishouApiPh(const QString& cookieHeader)
{
    static const QRegularExpression pattern(QStringLiteral(R"(kuaishou\.web\.cp\.api_ph=([a-z0-9]+))"));
    const QRegularExpressionMatch match = pattern.match(cookieHeader);
    if (match.hasMatch())
        return match.captured(1);
    return QUuid::createUuid().toString(QUuid::Id128);
}

KuaishouLocation KuaishouLocation::fromJson(const Json& json)
{
    const Json record = kuaishouRecord(json, {{"id", 'i', true}, {"title", 's'}, {"address", 's'}, {"city", 's'}, {"category", 'i'},
                                              {"latitude", 'r'}, {"longitude", 'r'}, {"idString", 's'}});
    KuaishouLocation location;
    location.id = record["id"].get<qint64>();
    location.title = jsonOptString(record, "title");
    location.address = jsonOptString(record, "address");
    location.city = jsonOptString(record, "city");
    location.category = jsonOptInt(record, "category");
    if (record.contains("latitude"))
        location.latitude = record["latitude"].get<double>();
    if (record.contains("longitude"))
        location.longitude = record["longitude"].get<double>();
    location.idString = jsonOptString(record, "idString");
    return location;
}

Json KuaishouLocation::toJson() const
{
    const auto text = [](const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); };
    Json json = Json::object();
    json["id"] = id;
    json["title"] = text(title);
    json["address"] = text(address);
    json["city"] = text(city);
    json["category"] = category ? Json(*category) : Json();
    json["latitude"] = latitude ? Json(*latitude) : Json();
    json["longitude"] = longitude ? Json(*longitude) : Json();
    json["idString"] = text(idString);
    return json;
}

QString kuaishouSignCacheKey(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList kuaishouSignPorts()
{
    QString configured;
    try {
        configured = AppConfig::instance().value(kKuaishouSignPortsSetting, QString()).trimmed();
    } catch (const ConfigNotLoaded&) {
    }
    if (configured.isEmpty())
        configured = QStringLiteral("5004,5005,5006,5007,5008");
    QStringList ports;
    for (const QString& port : configured.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ports << port.trimmed();
    return ports;
}

QCoro::Task<QString> fetchKuaishouSignature(QString text)
{
    const QString key = kuaishouSignCacheKey(text);
    KuaishouSigning& signing = ksSigning();
    if (const auto cached = signing.cache.constFind(key); cached != signing.cache.constEnd())
        co_return *cached;
    try {
        const QStringList ports = kuaishouSignPorts();
        const QString port = ports.isEmpty() ? QString() : ports.at(int(signing.counter % quint64(ports.size())));
        ++signing.counter;
        const QString base = platforms::configuredOrigin(AppConfig::kSigningServiceUrl);
        if (base.isEmpty())
            throw AppException(QStringLiteral("SIGNING_SERVICE_URL is not set"));
        Json body = Json::object();
        body["url"] = "";
        body["cookie"] = toStd(key);
        body["signType"] = "browser";
        body["signCommand"] = "kuaishou";
        const platforms::PlatformSiteClient service = platforms::siteClientFor(base + QLatin1Char(':') + port);
        auto posting = service.platformPost(QStringLiteral("/Sign/GetSign"), jsonBytes(body),
                                            {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
        const platforms::SiteResponse response = co_await std::move(posting);
        logDebug(QStringLiteral("快手签名请求结果: ") + response.utf8Text());
        const std::optional<Json> answer = parseJson(response.body);
        if (!answer || !answer->is_object())
            throw AppException(QStringLiteral("the signing service's answer is no JSON object"));
        const Json& signature = jsonMember(*answer, "signature");
        if (!signature.is_null() && !signature.is_string())
            throw AppException(QStringLiteral("the signature is no text"));
        const QString value = signature.is_string() ? toQString(signature.get<std::string>()) : QString();
        if (!value.isEmpty())
            signing.cache.insert(key, value);
        co_return value;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "快手签名异常: %s\n", exceptionText(error).toUtf8().constData());
    }
    co_return QString();
}

void resetKuaishouSigning()
{
    ksSigning() = {};
}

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

QString kuaishouSiteOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::kuaishouCreator);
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
                 + (logged ? ksWithoutToken(*logged) : redactSecrets(argsResponse.utf8Text())));
    }
    const Json argsAnswer = ksAnswer(argsResponse, "Failed to get upload args: ");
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
    const Json complete = kuaishouRecord(ksAnswer(completeResponse, "Failed to get uploaded video status: "),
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
        const Json answer = ksAnswer(response, "Failed to get uploaded video info: ");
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
