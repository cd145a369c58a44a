/*
 * Turns an object key into a decoded picture or its pixel size. Both coroutines first wait for the
 * local file from the cache manager, then run the reading on a pool thread and hand back a Result,
 * with errors passed on as they are. load() looks in the memory cache before it decodes and stores
 * what it decoded, while probeSize() reads the header only.
 */
#include "workspace/ui/resource_image_loader.h"

#include "workspace/image_cache_manager.h"

#include <QCache>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::workspace {

namespace {

// The limit is in the unit of the insertion cost, kilobytes of pixels. A 1000 x 1000 picture with
// 4 bytes a pixel costs 3906, so about 25 of them fit.
constexpr int kMemoryCacheKilobytes = 96 * 1024;

// QCache does no locking, so decode(), which load() runs on the pool, must keep away from it.
QCache<QString, QImage>& memoryCache()
{
    static QCache<QString, QImage> cache(kMemoryCacheKilobytes);
    return cache;
}

// The bound is part of the key, because the same file decoded for a small tile would be too coarse
// for a larger box.
QString cacheKey(const QString& path, QSize bound)
{
    return path + QLatin1Char('@') + QString::number(bound.width()) + QLatin1Char('x') + QString::number(bound.height());
}

Result<QSize> headerSize(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return ApiError(ErrorCode::Internal, reader.errorString());
    // An EXIF rotation by a quarter turn swaps the sides the user sees.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return size.transposed();
    return size;
}

} // namespace

// Picks the larger of the two ratios so that both sides still cover the bound: 4000 x 3000 for 400
// x 400 gives 0.133 and 533 x 400. The ratio is taken from the turned size, but the scaled size is
// given unturned, since the reader scales first and rotates afterwards. When the header tells no
// size, the picture is read whole.
Result<QImage> ResourceImageLoader::decode(const QString& path, QSize bound)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && bound.isValid() && !bound.isEmpty()) {
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize shown = turned ? original.transposed() : original;
        const double scale = std::max(double(bound.width()) / shown.width(), double(bound.height()) / shown.height());
        if (scale < 1.0)
            reader.setScaledSize((QSizeF(original) * scale).toSize().expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return ApiError(ErrorCode::Internal, reader.errorString());
    return image;
}

QCoro::Task<Result<QImage>> ResourceImageLoader::load(std::shared_ptr<ImageCacheManager> manager, QString ossKey, QSize bound)
{
    if (!manager)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("no image cache"));
    const Result<QString> file = co_await manager->getSingleFile(ossKey);
    if (!file.ok())
        co_return file.error();
    const QString key = cacheKey(file.value(), bound);
    if (const QImage* cached = memoryCache().object(key)) {
        // The cache owns the object and may drop it on a later insert; the copy shares the pixels
        // and keeps them alive.
        QImage copy = *cached;
        co_return copy;
    }
    QFuture<Result<QImage>> decoding = QtConcurrent::run(&ResourceImageLoader::decode, file.value(), bound);
    Result<QImage> image = co_await decoding;
    // A failure is not stored, so the next call tries again. The cost is at least 1, so tiny
    // pictures count too. The cache takes ownership of the new object and deletes it at once if it
    // exceeds the limit, which is why the local image is returned.
    if (image.ok())
        memoryCache().insert(key, new QImage(image.value()), std::max<qsizetype>(1, image->sizeInBytes() / 1024));
    co_return image;
}

QCoro::Task<Result<QSize>> ResourceImageLoader::probeSize(std::shared_ptr<ImageCacheManager> manager, QString ossKey)
{
    if (!manager)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("no image cache"));
    const Result<QString> file = co_await manager->getSingleFile(ossKey);
    if (!file.ok())
        co_return file.error();
    QFuture<Result<QSize>> reading = QtConcurrent::run(headerSize, file.value());
    Result<QSize> size = co_await reading;
    co_return size;
}

void ResourceImageLoader::clearMemoryCache()
{
    memoryCache().clear();
}

} // namespace ltt::workspace
