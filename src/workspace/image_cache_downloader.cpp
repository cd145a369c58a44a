/*
 * Loads picture bytes from the web, from object storage or from a local file, within a size limit.
 * An object key is first turned into a signed address, and from there both kinds of address take
 * the same bounded request. Failures come back as ApiError values whose texts carry redacted
 * addresses or bare file names where a full one could give something away. The file also keeps one
 * cache manager per folder name, which loads its misses through the same request.
 */
#include "workspace/image_cache_downloader.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/network.h"
#include "workspace/image_cache_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <map>
#include <memory>

namespace ltt::workspace {

ImageCacheDownloader::ImageCacheDownloader(UrlSigner signer) : m_signer(std::move(signer)) {}

bool ImageCacheDownloader::isWebAddress(const QString& text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

// Text that does not begin with a web scheme is taken as an object key and needs the signer. The
// request then runs with the default limits and no owner.
QCoro::Task<Result<QByteArray>> ImageCacheDownloader::download(QString address, RequestHeaders headers) const
{
    QString url = address;
    if (!isWebAddress(address)) {
        if (!m_signer)
            co_return ApiError(ErrorCode::Internal, QStringLiteral("no object storage to sign ") + address);
        const Result<QString> signedUrl = co_await m_signer(address);
        if (!signedUrl.ok()) {
            logError(QStringLiteral("请求 oss 签名 url 失败："), signedUrl.error().message);
            co_return signedUrl.error();
        }
        url = signedUrl.value();
    }
    auto fetching = fetch(QUrl(url), std::move(headers));
    auto fetched = co_await std::move(fetching);
    co_return fetched;
}

QCoro::Task<Result<QByteArray>> ImageCacheDownloader::fetch(QUrl url, RequestHeaders headers, PictureLimits limits,
                                                            const QObject* owner)
{
    // Catches text without a scheme, such as "a/b.png", before a request is made.
    if (!url.isValid() || url.isRelative())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("not a web address: ") + redactUrl(url));
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = networkManager().get(request);
    // Later, not at once: an abort resumes this frame from inside the reply's own signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> hold(reply, [](QNetworkReply* r) { r->deleteLater(); });
    const qint64 maxBytes = limits.maxBytes;
    // The limits are attached before the wait, so they hold while the body arrives. The result is
    // shared because it is set while this frame is suspended.
    const std::shared_ptr<const ReplyCut> cut = boundReply(*reply, limits.deadline, maxBytes, owner);
    if (!reply->isFinished())
        co_await reply;
    // The cut is looked at before the reply's own error, since an aborted reply only says that it
    // was cancelled and not why. A vanished owner is an ordinary event and is not logged, unlike
    // the two limits.
    if (*cut == ReplyCut::ownerGone)
        co_return ApiError(ErrorCode::TransportFailure, QStringLiteral("the picture %1 is no longer wanted").arg(redactUrl(url)));
    if (*cut == ReplyCut::late) {
        const QString error = QStringLiteral("the picture %1 was not had within %2 s").arg(redactUrl(url)).arg(limits.deadline.count() / 1000.0);
        logWarn(error);
        co_return ApiError(ErrorCode::TransportFailure, error);
    }
    QByteArray bytes;
    if (*cut == ReplyCut::none && reply->error() == QNetworkReply::NoError)
        bytes = reply->readAll();
    // The size is checked again on the bytes read, for a body that ended before the cut could act.
    // A limit of 20971520 bytes is shown as 20 MiB.
    if (*cut == ReplyCut::tooLarge || bytes.size() > maxBytes) {
        const QString error = QStringLiteral("the picture %1 is larger than %2 MiB").arg(redactUrl(url)).arg(double(maxBytes) / (1024 * 1024));
        logWarn(error);
        co_return ApiError(ErrorCode::TransportFailure, error);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status code means that no HTTP answer came at all, for example when the connection was
    // refused.
    if (!status.isValid())
        co_return ApiError(ErrorCode::TransportFailure, safeErrorText(*reply));
    // Tested before the reply's error because Qt reports a 404 as an error too. In this order a
    // refusal by the server names its status, and only a broken transfer becomes a
    // TransportFailure.
    if (status.toInt() != 200) {
        // The address of a signed request carries its signature and token: never in a message.
        co_return ApiError(ErrorCode::Internal, QStringLiteral("Failed to load file: %1, Status code: %2")
                                                    .arg(redactUrl(url))
                                                    .arg(status.toInt()));
    }
    // A transfer can break after a 200 has arrived; `bytes` is empty then and must not pass for a
    // picture.
    if (reply->error() != QNetworkReply::NoError)
        co_return ApiError(ErrorCode::TransportFailure, safeErrorText(*reply));
    co_return bytes;
}

Result<QByteArray> ImageCacheDownloader::readFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    const auto tooLarge = [&] {
        return ApiError(ErrorCode::Internal, QStringLiteral("the picture %1 is larger than %2 MiB").arg(info.fileName()).arg(double(maxBytes) / (1024 * 1024)));
    };
    if (!info.isFile())
        return ApiError(ErrorCode::Internal, QStringLiteral("not a picture file: ") + info.fileName());
    // Turns a large file away by its size, before any of it is read.
    if (info.size() > maxBytes)
        return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ApiError(ErrorCode::Internal, QStringLiteral("Error reading file: ") + file.errorString());
    // Read no further than the bound, should the file grow meanwhile.
    QByteArray bytes = file.read(maxBytes + 1);
    // One byte more than allowed was asked for: with a limit of 10, getting 11 bytes proves the
    // file too large without reading the rest.
    if (bytes.size() > maxBytes)
        return tooLarge();
    return bytes;
}

// Hands out the same manager for a folder name as long as its data path stays the same.
std::shared_ptr<ImageCacheManager> webImageCache(const QString& folderName)
{
    struct Made {
        QString folder;
        std::shared_ptr<ImageCacheManager> cache;
    };
    // Lives as long as the process and has no lock, so calls must not overlap on different
    // threads.
    static std::map<QString, Made> caches;
    Made& made = caches[folderName];
    const QString wanted = AppPaths::dataPath(folderName);
    // A new name starts with a null cache and is filled here. When the data path has changed, a
    // new manager replaces the old one, which lives on for callers still holding it.
    if (!made.cache || made.folder != wanted) {
        made.folder = wanted;
        made.cache = std::make_shared<ImageCacheManager>(
            wanted, [](QString key, RequestHeaders headers) {
                // The keys here are web addresses already, so the request is made directly,
                // without a signer.
                return ImageCacheDownloader::fetch(QUrl(key), std::move(headers));
            });
    }
    return made.cache;
}

} // namespace ltt::workspace
