#include "publishers/site_downloads.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "models/errors.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/image_cache_downloader.h"

#include <QFileInfo>
#include <QUrl>

namespace ltt::publishers {

QCoro::Task<platforms::SiteResponse> getSiteAddress(QString address)
{
    const QUrl url(address);
    const platforms::PlatformSiteClient host = platforms::siteClientFor(url.scheme() + QStringLiteral("://") + url.authority());
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    auto getting = host.platformGet(path.isEmpty() ? QStringLiteral("/") : path, {});
    auto response = co_await std::move(getting);
    co_return response;
}

QCoro::Task<std::optional<QByteArray>> ownStoragePictureBytes(QString source)
{
    // A post's cover is stored as the key or address of the user's own storage, which answers
    // only signed requests; a picture on this computer is read as it is.
    if (source.isEmpty() || QFileInfo::exists(source) || !ServiceRegistry::instance().isRegistered<workspace::CloudStorageService>())
        co_return std::nullopt;
    const std::shared_ptr<workspace::CloudStorageService> storage = ServiceRegistry::instance().get<workspace::CloudStorageService>();
    if (!storage->ownObjectKey(source))
        co_return std::nullopt;
    auto caching = storage->cacheRemoteImage(source, true);
    const Result<QString> cached = co_await std::move(caching);
    if (!cached.ok()) {
        logDebug(QStringLiteral("Failed to load the stored picture: ") + cached.error().message);
        co_return std::nullopt;
    }
    const Result<QByteArray> read = workspace::ImageCacheDownloader::readFile(cached.value());
    if (!read.ok()) {
        logDebug(QStringLiteral("Failed to read the stored picture: ") + read.error().message);
        co_return std::nullopt;
    }
    co_return read.value();
}

QCoro::Task<std::optional<QByteArray>> readPictureBytes(QString source, bool fromAddress, QString notFound)
{
    auto stored = ownStoragePictureBytes(source);
    std::optional<QByteArray> own = co_await std::move(stored);
    if (own)
        co_return own;
    if (fromAddress) {
        auto getting = getSiteAddress(source);
        const platforms::SiteResponse response = co_await std::move(getting);
        if (response.status != 200)
            throw AppException(notFound);
        co_return response.body;
    }
    const Result<QByteArray> read = workspace::ImageCacheDownloader::readFile(source);
    if (!read.ok()) {
        logDebug(QStringLiteral("Error reading file: ") + read.error().message);
        co_return std::nullopt;
    }
    co_return read.value();
}

} // namespace ltt::publishers
