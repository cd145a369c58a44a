/*
 * Formats byte counts and walks the cache folder on disk, either to add up file sizes or to delete
 * its content. The object holds just a path, so each call looks at the disk afresh. Both disk
 * methods first check that the folder is there and hand failures back as values that name the
 * path.
 */
#include "settings/image_cache_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <array>

namespace ltt::settings {

QString formatByteSize(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0B");
    static const std::array<const char*, 5> kUnits {"B", "KB", "MB", "GB", "TB"};
    // Counted in integers: the logarithm of an exact power of 1024 may fall just short of it.
    std::size_t unit = 0;
    // For 1536 bytes the loop takes one step, since 1536 / 1024 is 1, and the result is "1.50 KB".
    qint64 scale = 1;
    while (unit + 1 < kUnits.size() && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(double(bytes) / double(scale), 0, 'f', 2).arg(QLatin1String(kUnits[unit]));
}

ImageCacheFolder ImageCacheFolder::inDataDirectory(const QString& dataDirectory)
{
    return ImageCacheFolder(QDir(dataDirectory).absoluteFilePath(QLatin1String(kFolderName)));
}

Result<qint64> ImageCacheFolder::size() const
{
    if (!QFileInfo(m_path).isDir())
        return ApiError(ErrorCode::Internal, QStringLiteral("the image cache folder %1 does not exist").arg(m_path));
    qint64 total = 0;
    // Hidden and system files count too. Without FollowSymlinks the walk does not descend into
    // linked folders.
    QDirIterator it(m_path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

Status ImageCacheFolder::clear() const
{
    QDir folder(m_path);
    if (!folder.exists())
        return ApiError(ErrorCode::Internal, QStringLiteral("the image cache folder %1 does not exist").arg(m_path));
    // The list is complete before the first removal, so deleting does not disturb the walk.
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed as a link: following it would empty a folder outside the cache.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                 : QFile::remove(entry.absoluteFilePath());
        // What was removed before the failure stays removed.
        if (!removed)
            return ApiError(ErrorCode::Internal, QStringLiteral("could not remove %1").arg(entry.absoluteFilePath()));
    }
    return okStatus();
}

} // namespace ltt::settings
