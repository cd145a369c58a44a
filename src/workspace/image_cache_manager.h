#pragma once

// The cache of pictures and files that the cloud-space screens show: files in a folder of the
// data directory, an index that names them under the cache key, entries kept for a stale period
// and at most a number of them (the least recently used go first), and at most a number of
// downloads at a time. Two requests for one key share one download; a failed download leaves
// nothing behind.

#include "models/api_result.h"
#include "workspace/image_cache_downloader.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

namespace ltt::workspace {

struct ImageCacheOptions {
    QString cacheKey = QStringLiteral("customCacheKey");
    qint64 stalePeriodDays = 365;
    int maxNrOfCacheObjects = 10'000;
    int maxConcurrentDownloads = 10;
};

namespace detail {
// One download under way, awaited by every request for its key.
class PendingFetch : public QObject {
    Q_OBJECT
public:
    bool done = false;
    Result<QString> result = ApiError(ErrorCode::Internal, QStringLiteral("not finished"));
Q_SIGNALS:
    void finished();
};

// A place in the queue of downloads waiting for a free slot; granted once.
class SlotGrant : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void granted();
};
} // namespace detail

class ImageCacheManager : public QObject {
    Q_OBJECT
public:
    using Download = std::function<QCoro::Task<Result<QByteArray>>(QString key, RequestHeaders headers)>;
    using Clock = std::function<QDateTime()>;

    ImageCacheManager(QString folder, Download download, ImageCacheOptions options = {}, QObject* parent = nullptr);
    ~ImageCacheManager() override;

    const QString& folder() const { return m_folder; }
    const ImageCacheOptions& options() const { return m_options; }

    // The local file of `key`: the cached one while it is fresh, else a download into the cache.
    // `headers` go with that download only; they do not change what the file is cached under.
    [[nodiscard]] QCoro::Task<Result<QString>> getSingleFile(QString key, RequestHeaders headers = {});
    // The fresh cached file of `key`, without downloading.
    std::optional<QString> cachedFile(const QString& key);
    void removeFile(const QString& key);

    int entryCount() const { return int(m_entries.size()); }
    int activeDownloads() const { return m_active; }
    // The most downloads that ever ran at once.
    int peakDownloads() const { return m_peak; }

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Writes the index now (it is otherwise written shortly after each change).
    void flushIndex();

private:
    struct Entry {
        QString file; // name inside the folder
        qint64 validTillMs = 0;
        qint64 touchedMs = 0;
    };

    QDateTime now() const;
    QCoro::Task<> acquireSlot();
    void releaseSlot();
    void loadIndex();
    void scheduleSave();
    Result<QString> store(const QString& key, const QByteArray& bytes);
    void evict();
    QString indexPath() const;
    static QString fileNameFor(const QString& key);

    QString m_folder;
    Download m_download;
    ImageCacheOptions m_options;
    Clock m_clock;
    bool m_loaded = false;
    std::map<QString, Entry> m_entries;
    std::map<QString, std::shared_ptr<detail::PendingFetch>> m_pending;
    std::deque<std::shared_ptr<detail::SlotGrant>> m_waiting;
    int m_active = 0;
    int m_peak = 0;
    QTimer* m_saveTimer = nullptr;
};

} // namespace ltt::workspace
