#pragma once

// The folder of the local image cache ("tessmund_image_cache" in the data folder), which the
// remote image cache and the image cache manager fill: its size and its emptying, for the files
// page. Both walk the disk, so callers run them off the UI thread.

#include "core/app_paths.h"
#include "models/api_result.h"

#include <QString>

namespace ltt::settings {

// "0B" below one byte; otherwise the size in the largest unit of B, KB, MB, GB, TB that it
// reaches, with two decimals ("1.00 B", "1.50 MB"). Sizes of 1024 TB and more stay in TB.
QString formatByteSize(qint64 bytes);

class ImageCacheFolder {
public:
    static constexpr const char* kFolderName = kImageCacheFolderName;

    explicit ImageCacheFolder(QString path) : m_path(std::move(path)) {}
    // The cache folder of a data folder.
    static ImageCacheFolder inDataDirectory(const QString& dataDirectory);

    const QString& path() const { return m_path; }

    // The bytes of every file below the folder (folders add nothing). A missing folder is an
    // error, not an empty cache.
    [[nodiscard]] Result<qint64> size() const;
    // Deletes every file and folder below the folder; the folder itself stays. Stops at the first
    // entry that cannot be removed.
    [[nodiscard]] Status clear() const;

private:
    QString m_path;
};

} // namespace ltt::settings
