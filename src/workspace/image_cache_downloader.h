#pragma once

// The download step of the image cache manager: a full web address is fetched as it is; any
// other text is an object key, fetched through a signed address of the user's bucket.

#include "models/api_result.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;

namespace ltt::workspace {

// Extra headers of one request (a media server that wants a "Referer", say).
using RequestHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// How long and how large one picture from anywhere may be: pictures come from any host a page
// or a post names, and a stalled or endless one would otherwise hold its caller and be kept whole.
struct PictureLimits {
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    std::chrono::milliseconds deadline {120'000};
    qint64 maxBytes {kMaxBytes};
};

class ImageCacheDownloader {
public:
    using UrlSigner = std::function<QCoro::Task<Result<QString>>(QString objectKey)>;
    static constexpr int kTransferTimeoutMs = 60'000;
    static constexpr qint64 kSignedUrlExpirySeconds = 600;

    explicit ImageCacheDownloader(UrlSigner signer);

    // The body of a 200 answer; any other status fails with "Failed to load file: " + the
    // address (without its query) + ", Status code: " + the status.
    [[nodiscard]] QCoro::Task<Result<QByteArray>> download(QString address, RequestHeaders headers = {}) const;

    // Starts with "http://" or "https://" (lower case).
    static bool isWebAddress(const QString& text);

    // A GET of `url` through the run's network manager with `headers` and nothing else of ours,
    // with the same status rule, within `limits` (past them it fails saying which). When `owner`
    // is given, its end aborts the request: nobody is left to show the picture.
    [[nodiscard]] static QCoro::Task<Result<QByteArray>> fetch(QUrl url, RequestHeaders headers = {},
                                                               PictureLimits limits = {}, const QObject* owner = nullptr);

    // A picture file on this computer: only a regular file (a device or a pipe would be read
    // without end) no larger than `maxBytes`.
    [[nodiscard]] static Result<QByteArray> readFile(const QString& path, qint64 maxBytes = PictureLimits::kMaxBytes);

private:
    UrlSigner m_signer;
};

class ImageCacheManager;

// The cache of web pictures in `folderName` of the data folder, made on first use. A test or a
// new user may point the data folder elsewhere; the cache follows it.
[[nodiscard]] std::shared_ptr<ImageCacheManager> webImageCache(const QString& folderName);

} // namespace ltt::workspace
