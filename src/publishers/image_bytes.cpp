/*
 * Tries the sources of a picture in order (own storage, web download, local file) and turns a
 * failed download or file read into a debug line and none.
 */
#include "publishers/image_bytes.h"

#include "core/logging.h"
#include "publishers/site_downloads.h"

#include <QUrl>

namespace ltt::publishers {

QCoro::Task<std::optional<QByteArray>> fetchImageBytes(QString source, workspace::PictureLimits limits)
{
    // Own storage goes first because its addresses can begin with "http" too and would otherwise
    // take the plain download below.
    auto stored = ownStoragePictureBytes(source);
    std::optional<QByteArray> own = co_await std::move(stored);
    if (own)
        co_return own;
    if (source.startsWith(QLatin1String("http"))) {
        auto fetching = workspace::ImageCacheDownloader::fetch(QUrl(source), {}, limits);
        const Result<QByteArray> fetched = co_await std::move(fetching);
        if (!fetched.ok()) {
            logDebug(QStringLiteral("Failed to download image: ") + fetched.error().message);
            co_return std::nullopt;
        }
        co_return fetched.value();
    }
    const Result<QByteArray> read = workspace::ImageCacheDownloader::readFile(source, limits.maxBytes);
    if (!read.ok()) {
        logDebug(QStringLiteral("Error reading file: ") + read.error().message);
        co_return std::nullopt;
    }
    co_return read.value();
}

} // namespace ltt::publishers
