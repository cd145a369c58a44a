/*
 * Moves files between the local disk, the user's object storage and the back end. An upload asks
 * the back end for room, puts the bytes under a fresh key and then records that key. A picture
 * goes the other way, from its address, signed on request when it lies in the user's own storage,
 * into the image cache folder. Storage access runs through one client, built on first need, that
 * calls back into the service for upload credentials. Coroutines hold a shared pointer to the
 * service while they wait, so it must be owned by a shared_ptr.
 */
#include "workspace/cloud_storage_service.h"

#include "core/api_client.h"
#include "core/app_paths.h"
#include "core/logging.h"
#include "core/user_session.h"
#include "workspace/image_cache_downloader.h"
#include "workspace/image_cache_manager.h"
#include "workspace/oss_signer.h"
#include "workspace/user_resource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::workspace {

// Serves as the notice, as the error text of a failed credential request, and as the mark by which
// uploadToCloudSpace sees that the user has been told.
const QString CloudStorageService::kCredentialsFailed = QStringLiteral("获取上传凭证失败，请重启应用后重试");
const QString CloudStorageService::kCapacityRefused = QStringLiteral("云空间容量不足，无法上传文件");
const QString CloudStorageService::kUploadFailedPrefix = QStringLiteral("上传文件失败: ");
const QString CloudStorageService::kNoStorageConfigLog = QStringLiteral("用户或用户配置为空，无法初始化 Aliyun OSS ");

namespace {

const QString kUploadTokenPath = QStringLiteral("/api/v1/aliyun-upload-token");
const QString kCapacityCheckPath = QStringLiteral("/api/v1/add-resource-check");
const QString kAddResourcePath = QStringLiteral("/api/v1/add-resource");

// A stable string hash (FNV-1a, 32 bits): the same path gives the same digits in every run.
quint32 stableHash(const QString& text)
{
    // Each UTF-8 byte is mixed in by xor and then multiplied, with the product wrapping at 32
    // bits. qHash would not do here, since its seed can differ from run to run.
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

struct Origin {
    QString host;
    int port = -1; // -1: the scheme's default
};

// The host and port of a configured address, or none when it is blank or has no readable host.
// "Media:8443" gives host "media" and port 8443; "media" alone gives port -1.
std::optional<Origin> originOf(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Without a scheme QUrl would take a bare host for a path and report no host at all.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("https://"));
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return Origin {url.host().toLower(), url.port(-1)};
}

// Compares host and effective port, not the scheme. An own origin without a port takes the default
// of the address at hand, so it matches http on 80 as well as https on 443, while an own port of
// 8443 matches only 8443.
bool sameOrigin(const Origin& own, const QUrl& url)
{
    if (url.host().toLower() != own.host)
        return false;
    const int defaultPort = url.scheme() == QLatin1String("http") ? 80 : 443;
    const int ownPort = own.port < 0 ? defaultPort : own.port;
    return url.port(defaultPort) == ownPort;
}

// None means the file could not be opened; an empty file gives an empty array instead. It uses no
// service state, so uploadLocalFile can run it on a pool thread.
std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void reportUploadFailure(const NoticeSink& notify, const QString& reason, bool tellUser)
{
    logError(QStringLiteral("上传文件失败"), reason);
    if (tellUser)
        deliverNotice(notify, NoticeKind::error, CloudStorageService::kUploadFailedPrefix + reason);
}

} // namespace

CloudStorageService::CloudStorageService(CloudStorageOptions options) : m_options(std::move(options)) {}

std::optional<UserProfile> CloudStorageService::storedUser() const
{
    return m_options.storedUser ? m_options.storedUser() : loadStoredUser();
}

QDateTime CloudStorageService::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

// Builds the client once and hands out the same one afterwards. A failed attempt is not
// remembered, so the next call reads the stored user again. A null answer has been logged but not
// shown; the caller decides what to tell the user.
std::shared_ptr<ObjectStorageClient> CloudStorageService::initObjectStorage()
{
    if (m_client)
        return m_client;
    const std::optional<UserProfile> user = storedUser();
    if (!user || !user->configs.is_object()) {
        logError(kNoStorageConfigLog);
        return nullptr;
    }
    const Result<ObjectStorageConfig> config = ObjectStorageConfig::fromUserConfigs(user->configs);
    if (!config.ok()) {
        logError(kNoStorageConfigLog, config.error().message);
        return nullptr;
    }
    // The service owns the client and the client owns this getter: a shared pointer here would
    // close a cycle, and neither would ever be destroyed.
    std::weak_ptr<CloudStorageService> weak = weak_from_this();
    auto getter = [weak]() -> QCoro::Task<Result<StsCredentials>> {
        const auto self = weak.lock();
        if (!self)
            co_return ApiError(ErrorCode::Internal, kCredentialsFailed);
        co_return co_await self->fetchUploadCredentials();
    };
    ObjectStorageClient::Clock clock;
    if (m_options.clock)
        clock = [c = m_options.clock] { return c().toUTC(); };
    m_client = std::make_shared<ObjectStorageClient>(config.value(), std::move(getter), std::move(clock));
    return m_client;
}

// A refused request and an answer that does not read end alike: one notice and one error with the
// same text. Only the unreadable answer is logged here.
QCoro::Task<Result<StsCredentials>> CloudStorageService::fetchUploadCredentials()
{
    auto self = shared_from_this();
    const Result<ApiResponse> answer = co_await apiClient().get(kUploadTokenPath);
    if (answer.ok()) {
        Result<StsCredentials> credentials = StsCredentials::fromJson(jsonMember(answer->data, "Credentials"));
        if (credentials.ok())
            co_return credentials;
        logError(QStringLiteral("the upload credentials do not read:"), credentials.error().message);
    }
    deliverNotice(m_options.notify, NoticeKind::error, kCredentialsFailed);
    co_return ApiError(ErrorCode::Internal, kCredentialsFailed);
}

// Joins the user's uuid, year and month, the path's hash, a random eight-digit number and the
// extension. For uuid "u1" in March 2024, hash 123, number 42 and "a.PNG" the key is
// "u1/2024/03/12300000042.png". The zero padding keeps the number at eight digits, and the random
// part lets the same path be uploaded again under another key. Empty when no user or uuid is
// stored.
QString CloudStorageService::buildObjectKey(const QString& filePath) const
{
    const std::optional<UserProfile> user = storedUser();
    if (!user || !user->uuid || user->uuid->isEmpty())
        return {};
    const QDateTime time = now();
    const QString number = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(100'000'000), 8, 10, QLatin1Char('0'));
    QString key = *user->uuid + QLatin1Char('/') + time.toString(QStringLiteral("yyyy/MM/"))
        + QString::number(stableHash(filePath)) + number;
    // The extension of the file's own name: a dot in a folder name is no extension.
    const QString extension = QFileInfo(filePath).suffix().toLower();
    if (!extension.isEmpty())
        key += QLatin1Char('.') + extension;
    return key;
}

// Runs in a fixed order: capacity check, key, storage, record. Each step starts only after the one
// before it succeeded, and a failure at any step answers none. The parameters are taken by value
// because the coroutine still needs them after its caller has moved on.
QCoro::Task<std::optional<UploadedFile>> CloudStorageService::uploadToCloudSpace(QString filePath, QByteArray bytes,
                                                                                   UploadProgress progress)
{
    auto self = shared_from_this();
    const auto failed = [this](const QString& reason, bool tellUser) { reportUploadFailure(m_options.notify, reason, tellUser); };
    const std::shared_ptr<ObjectStorageClient> client = initObjectStorage();

    const qint64 size = bytes.size();
    Json checkBody = Json::object();
    checkBody["size"] = size;
    const Result<ApiResponse> check = co_await apiClient().post(kCapacityCheckPath, checkBody);
    if (!check.ok()) {
        deliverNotice(m_options.notify, NoticeKind::error, kCapacityRefused);
        co_return std::nullopt;
    }
    const QString key = buildObjectKey(filePath);
    if (!client || key.isEmpty()) {
        failed(QStringLiteral("用户或用户配置为空"), true);
        co_return std::nullopt;
    }

    TransferProgress report;
    // Turns byte counts into a fraction, 50 of 200 becoming 0.5. A total of zero or less is not
    // reported, which avoids the division; without a progress callback the report stays empty.
    if (progress)
        report = [progress, filePath](qint64 done, qint64 total) {
            if (total > 0)
                progress(filePath, double(done) / double(total));
        };
    const Result<QUrl> stored = co_await client->putObject(bytes, key, report, report);
    if (!stored.ok()) {
        // A refused credential request has shown its own message already.
        failed(stored.error().message, stored.error().message != kCredentialsFailed);
        co_return std::nullopt;
    }

    // The file's own name: a local path never reaches the back end.
    const QString fileName = QFileInfo(filePath).fileName();
    Json record = Json::object();
    record["filename"] = toStd(fileName);
    record["size"] = size;
    record["oss_key"] = toStd(key);
    // Sent only after putObject succeeded, so the back end is not given a key whose upload failed.
    // The resource id returned to the caller comes from this answer.
    const Result<ApiResponse> added = co_await apiClient().post(kAddResourcePath, record);
    if (!added.ok()) {
        deliverNotice(m_options.notify, NoticeKind::error, kUploadFailedPrefix + added.error().message);
        co_return std::nullopt;
    }
    const Result<UserResource> resource = UserResource::fromJson(added->data);
    if (!resource.ok()) {
        failed(resource.error().message, true);
        co_return std::nullopt;
    }
    co_return UploadedFile {key, resource->id, stored->toString()};
}

QCoro::Task<std::optional<UploadedFile>> CloudStorageService::uploadLocalFile(QString filePath, UploadProgress progress)
{
    auto self = shared_from_this();
    // The user chose this file: a failure names it, not only the log.
    const QString fileName = QFileInfo(filePath).fileName();
    // A folder fails this test as well as a missing path.
    if (!QFileInfo(filePath).isFile()) {
        logError(QStringLiteral("文件不存在: ") + filePath);
        deliverNotice(m_options.notify, NoticeKind::error, kUploadFailedPrefix + fileName + QStringLiteral("（文件不存在）"));
        co_return std::nullopt;
    }
    // The future is a named object: GCC 12 destroys a lambda temporary inside a co_await
    // expression twice.
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readWholeFile, filePath);
    const std::optional<QByteArray> bytes = co_await reading;
    if (!bytes) {
        logError(QStringLiteral("上传文件失败"), QStringLiteral("cannot read ") + filePath);
        deliverNotice(m_options.notify, NoticeKind::error, kUploadFailedPrefix + fileName + QStringLiteral("（文件无法读取）"));
        co_return std::nullopt;
    }
    // An empty file gets this far, since only an unreadable one was turned away, and is uploaded
    // with size 0.
    auto uploading = uploadToCloudSpace(filePath, *bytes, std::move(progress));
    auto uploaded = co_await std::move(uploading);
    co_return uploaded;
}

QCoro::Task<Result<QString>> CloudStorageService::getSignedObjectUrl(QString objectKey, qint64 expirySeconds)
{
    auto self = shared_from_this();
    const std::shared_ptr<ObjectStorageClient> client = initObjectStorage();
    if (!client)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("no object storage for the signed-in user"));
    co_return co_await client->signObjectUrl(objectKey, expirySeconds);
}

// Text that is no web address is read as a key directly. A web address must match one of the
// user's own origins, tried in this order: the configured domain, bucket plus endpoint, the
// override. None therefore means a foreign or invalid address, or one objectKeyOf finds no key in,
// and cacheRemoteImage then leaves it unsigned.
std::optional<QString> CloudStorageService::ownObjectKey(const QString& address) const
{
    if (!ImageCacheDownloader::isWebAddress(address))
        return OssSigner::objectKeyOf(address);
    const QUrl url(address);
    if (!url.isValid())
        return std::nullopt;

    std::vector<std::pair<Origin, QString>> own; // origin and the path prefix of its addresses
    if (const std::optional<UserProfile> user = storedUser(); user && user->configs.is_object()) {
        const QString domain = jsonString(user->configs, "aliyun_domain");
        if (const auto origin = originOf(domain)) {
            const QString withScheme = domain.contains(QLatin1String("://")) ? domain : QStringLiteral("https://") + domain;
            // A domain may carry a path: "media/files" gives host "media" and prefix "/files",
            // which objectKeyOf receives along with the address.
            own.emplace_back(*origin, QUrl(withScheme).path(QUrl::FullyDecoded));
        }
        const QString bucket = jsonString(user->configs, "aliyun_bucket");
        const QString endpoint = jsonString(user->configs, "aliyun_endpoint");
        if (!bucket.isEmpty() && !endpoint.isEmpty()) {
            if (const auto origin = originOf(bucket + QLatin1Char('.') + endpoint))
                own.emplace_back(*origin, QString());
        }
        if (const auto config = ObjectStorageConfig::fromUserConfigs(user->configs); config.ok()) {
            if (const auto origin = originOf(config->originOverride))
                own.emplace_back(*origin, QString());
        }
    }
    for (const auto& [origin, prefix] : own) {
        // The first matching origin settles the answer, so the domain with its prefix has to come
        // before the two origins that have none.
        if (sameOrigin(origin, url))
            return OssSigner::objectKeyOf(address, prefix);
    }
    return std::nullopt;
}

QString CloudStorageService::imageCacheFolder() const
{
    const QString data = m_options.dataDirectory ? m_options.dataDirectory() : AppPaths::dataDirectory();
    return data + QLatin1Char('/') + QLatin1String(kImageCacheFolder);
}

QString CloudStorageService::imageExtension(const QString& address)
{
    static const QRegularExpression extension(QStringLiteral("\\.(\\w+)$"));
    // Only the path is searched, so a query does not hide the extension: "a.PNG?x=1" gives "PNG",
    // with its case kept. An ending outside the list, or none, gives "png".
    const auto match = extension.match(QUrl(address).path());
    if (match.hasMatch()) {
        const QString found = match.captured(1);
        static const QStringList kPictures {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                            QStringLiteral("gif"), QStringLiteral("webp")};
        if (kPictures.contains(found.toLower()))
            return found;
    }
    return QStringLiteral("png");
}

std::optional<QString> CloudStorageService::storageDomain() const
{
    const std::optional<UserProfile> user = storedUser();
    if (!user || !user->configs.is_object())
        return std::nullopt;
    return jsonOptString(user->configs, "aliyun_domain");
}

std::optional<QString> CloudStorageService::publicObjectAddress(const QString& objectKey) const
{
    return OssSigner::objectAddressOf(storageDomain().value_or(QString()), objectKey);
}

QString CloudStorageService::missingStorageDomainText()
{
    return QStringLiteral("当前账号未配置云存储域名，无法插入图片，请联系客服");
}

// Answers the path of a local copy, fetching the picture only when no file for that address exists
// yet. With `sign` false the address is fetched as given.
QCoro::Task<Result<QString>> CloudStorageService::cacheRemoteImage(QString address, bool sign)
{
    auto self = shared_from_this();
    const QString folder = imageCacheFolder();
    if (!makeOwnerOnlyFolder(folder))
        co_return ApiError(ErrorCode::Internal, QStringLiteral("cannot create ") + folder);
    // The name is taken from the address as passed in, not from the signed one, whose signature
    // can differ each time; the same picture is thus found again. The hash also makes any address
    // a valid file name of fixed length.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex())
        + QLatin1Char('.') + imageExtension(address);
    const QString file = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(file))
        co_return file;

    QString url = address;
    if (sign) {
        if (const std::optional<QString> key = ownObjectKey(address)) {
            const Result<QString> signedUrl = co_await getSignedObjectUrl(*key, kDefaultSignedUrlExpiry);
            if (!signedUrl.ok())
                co_return signedUrl.error();
            url = signedUrl.value();
        }
    }
    auto fetching = ImageCacheDownloader::fetch(QUrl(url));
    const Result<QByteArray> body = co_await std::move(fetching);
    if (!body.ok())
        co_return body.error();
    // QSaveFile puts the file in place only at commit, so a broken write leaves nothing that the
    // existence check above would later take for a finished picture. Permissions are narrowed
    // before the bytes are written, and a short write counts as a failure.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(kOwnerOnlyFile) || out.write(body.value()) != body->size() || !out.commit())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("cannot write ") + file);
    co_return file;
}

// Created on first use and then shared by later callers. It works in the same folder as
// cacheRemoteImage.
std::shared_ptr<ImageCacheManager> CloudStorageService::getImageCacheManager()
{
    if (m_cacheManager)
        return m_cacheManager;
    // Weak for the same reason as in initObjectStorage: the service owns the manager, which holds
    // the downloader and this signer.
    std::weak_ptr<CloudStorageService> weak = weak_from_this();
    auto downloader = std::make_shared<ImageCacheDownloader>([weak](QString key) -> QCoro::Task<Result<QString>> {
        const auto self = weak.lock();
        if (!self)
            co_return ApiError(ErrorCode::Internal, QStringLiteral("the cloud storage service is gone"));
        co_return co_await self->getSignedObjectUrl(key, ImageCacheDownloader::kSignedUrlExpirySeconds);
    });
    m_cacheManager = std::make_shared<ImageCacheManager>(
        imageCacheFolder(),
        [downloader](QString key, RequestHeaders headers) { return downloader->download(std::move(key), std::move(headers)); });
    return m_cacheManager;
}

void CloudStorageService::dispose()
{
    // A manager that was never asked for is not created just to be flushed. The members stay as
    // they are, so this call releases nothing.
    if (m_cacheManager)
        m_cacheManager->flushIndex();
}

} // namespace ltt::workspace
