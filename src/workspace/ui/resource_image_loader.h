#pragma once

// Pictures of the cloud space for the screens: the file through the image cache manager, then
// decoded off the UI thread at the size it is shown at, with a small memory cache of decoded
// pictures so that a grid scrolled back and forth does not decode again.

#include "models/api_result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::workspace {

class ImageCacheManager;

class ResourceImageLoader {
public:
    // The picture of `ossKey`, scaled down (never up) so that it still covers `bound` (device
    // pixels); the whole picture when `bound` is empty.
    [[nodiscard]] static QCoro::Task<Result<QImage>> load(std::shared_ptr<ImageCacheManager> manager, QString ossKey,
                                                          QSize bound);
    // The picture's pixel size from its header.
    [[nodiscard]] static QCoro::Task<Result<QSize>> probeSize(std::shared_ptr<ImageCacheManager> manager, QString ossKey);

    // Decodes `path` as load() does (on the calling thread).
    static Result<QImage> decode(const QString& path, QSize bound);
    static void clearMemoryCache();
};

} // namespace ltt::workspace
