/*
 * Keeps downloaded files in one folder beside a JSON index that maps a key to a file name, an
 * expiry and a last-use time. A request looks for a fresh entry, then joins a download of the same
 * key already under way, and otherwise waits for a slot, downloads and stores the bytes. The index
 * is read on first use and then lives in memory; changes go back to disk after a short delay. The
 * shared maps and counters have no lock, so all calls belong on one thread.
 */
#include "workspace/image_cache_manager.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "models/json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <vector>

namespace ltt::workspace {

namespace {
constexpr int kSaveDelayMs = 1000;
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
} // namespace

ImageCacheManager::ImageCacheManager(QString folder, Download download, ImageCacheOptions options, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_download(std::move(download)), m_options(std::move(options))
{
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    // The timer is a child of this object and single-shot, so a burst of changes ends in one write
    // of the index.
    connect(m_saveTimer, &QTimer::timeout, this, &ImageCacheManager::flushIndex);
}

ImageCacheManager::~ImageCacheManager()
{
    // An active timer means changes not yet on disk. The timer is still alive here, because child
    // objects are deleted later, in the QObject destructor.
    if (m_saveTimer->isActive())
        flushIndex();
}

QDateTime ImageCacheManager::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QString ImageCacheManager::indexPath() const
{
    return m_folder + QLatin1Char('/') + m_options.cacheKey + QStringLiteral(".json");
}

// The MD5 of the key names the file; the key's own extension stays, so that a cached document
// opens in the program for its type.
QString ImageCacheManager::fileNameFor(const QString& key)
{
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
    // Using the URL's path keeps a query out of the extension: "/a/Photo.PNG?x=1" gives
    // "Photo.PNG" and a name ending in ".png". An ending longer than 8 characters, or with other
    // signs in it, is dropped and the hash stands alone.
    const QString path = QUrl(key).path().isEmpty() ? key : QUrl(key).path();
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const auto match = extension.match(path.section(QLatin1Char('/'), -1));
    return match.hasMatch() ? hash + QLatin1Char('.') + match.captured(1).toLower() : hash;
}

void ImageCacheManager::loadIndex()
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or unreadable index is not tried again and a later call
    // cannot bring back entries removed in memory.
    m_loaded = true;
    QFile file(indexPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const std::optional<Json> index = parseJson(file.readAll());
    if (!index || !index->is_object()) {
        logWarn(QStringLiteral("image cache index %1 is unreadable; starting empty").arg(indexPath()));
        return;
    }
    for (auto it = index->begin(); it != index->end(); ++it) {
        const QString name = jsonString(it.value(), "file");
        // Only a plain name inside the folder: the index is a file anyone could have edited.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
            continue;
        m_entries[toQString(it.key())] = Entry {name, jsonInt(it.value(), "validTill"), jsonInt(it.value(), "touched")};
    }
}

void ImageCacheManager::scheduleSave()
{
    // Starting a running timer begins its interval anew: three changes within a second give one
    // write, a second after the last.
    m_saveTimer->start();
}

void ImageCacheManager::flushIndex()
{
    m_saveTimer->stop();
    Json index = Json::object();
    // The touch times are saved too, so the order of eviction survives a restart.
    for (const auto& [key, entry] : m_entries)
        index[toStd(key)] = Json {{"file", toStd(entry.file)}, {"validTill", entry.validTillMs}, {"touched", entry.touchedMs}};
    makeOwnerOnlyFolder(m_folder);
    QSaveFile file(indexPath());
    // The steps stop at the first failure, and permissions are set before any content is written.
    // Until commit succeeds, the previous index stays in place.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) || file.write(jsonBytes(index)) < 0 || !file.commit())
        logWarn(QStringLiteral("image cache index %1 could not be written").arg(indexPath()));
}

std::optional<QString> ImageCacheManager::cachedFile(const QString& key)
{
    loadIndex();
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    const QString path = m_folder + QLatin1Char('/') + it->second.file;
    const qint64 nowMs = now().toMSecsSinceEpoch();
    // An entry is still fresh in the very millisecond of its expiry. A stale entry, or one whose
    // file has vanished, counts as a miss but stays in the map until a new download replaces it or
    // it is evicted.
    if (it->second.validTillMs < nowMs || !QFileInfo::exists(path))
        return std::nullopt;
    it->second.touchedMs = nowMs;
    scheduleSave();
    return path;
}

void ImageCacheManager::removeFile(const QString& key)
{
    loadIndex();
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    QFile::remove(m_folder + QLatin1Char('/') + it->second.file);
    m_entries.erase(it);
    scheduleSave();
}

QCoro::Task<Result<QString>> ImageCacheManager::getSingleFile(QString key, RequestHeaders headers)
{
    // The manager can be destroyed while this coroutine is suspended; the pointer then turns null,
    // and members must not be touched after a wait without checking it.
    QPointer<ImageCacheManager> self(this);
    if (std::optional<QString> cached = cachedFile(key))
        co_return *cached;

    if (const auto it = m_pending.find(key); it != m_pending.end()) {
        const std::shared_ptr<detail::PendingFetch> pending = it->second;
        // A signal emitted before the wait begins would not wake this request, hence the check of
        // the flag. The local shared pointer keeps the fetch alive after the map has dropped it.
        if (!pending->done)
            co_await qCoro(pending.get(), &detail::PendingFetch::finished);
        // A named copy: QCoro 0.8 moves from an lvalue that co_return converts, and every waiter
        // reads this one result.
        Result<QString> shared = pending->result;
        co_return shared;
    }

    const auto pending = std::make_shared<detail::PendingFetch>();
    // Registered before waiting for a slot, so that later requests for this key join even a queued
    // download. Nothing suspends between the look-up above and this line, so two downloads of one
    // key cannot both start here.
    m_pending[key] = pending;
    co_await acquireSlot();
    if (!self)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("the image cache is gone"));
    m_peak = std::max(m_peak, m_active);
    const Result<QByteArray> bytes = co_await m_download(key, std::move(headers));
    if (!self)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("the image cache is gone"));
    // The slot covers the transfer alone; storing the file happens after it has been passed on.
    releaseSlot();

    // The result must be in place before the flag and the signal, since waiters read it as soon as
    // they wake. The map entry goes whether or not the download succeeded, so a later request
    // after a failure starts a new one.
    pending->result = bytes.ok() ? store(key, bytes.value()) : Result<QString>(bytes.error());
    pending->done = true;
    m_pending.erase(key);
    Q_EMIT pending->finished();
    Result<QString> result = pending->result;
    co_return result;
}

QCoro::Task<> ImageCacheManager::acquireSlot()
{
    // A configured limit of zero or less counts as one; otherwise every request would queue with
    // no running download to wake it.
    if (m_active < std::max(1, m_options.maxConcurrentDownloads)) {
        ++m_active;
        co_return;
    }
    // Each waiter has a grant of its own, emitted once: the slot passes to it directly, so the
    // number of running downloads never goes above the limit.
    const auto grant = std::make_shared<detail::SlotGrant>();
    m_waiting.push_back(grant);
    co_await qCoro(grant.get(), &detail::SlotGrant::granted);
}

void ImageCacheManager::releaseSlot()
{
    if (m_waiting.empty()) {
        // The count falls only when nobody waits. With a limit of 2 and a third request queued, a
        // finished download leaves it at 2, because its place goes to the third.
        --m_active;
        return;
    }
    const auto next = m_waiting.front();
    m_waiting.pop_front();
    Q_EMIT next->granted();
}

Result<QString> ImageCacheManager::store(const QString& key, const QByteArray& bytes)
{
    loadIndex();
    if (!makeOwnerOnlyFolder(m_folder))
        return ApiError(ErrorCode::Internal, QStringLiteral("cannot create the cache folder ") + m_folder);
    const QString name = fileNameFor(key);
    const QString path = m_folder + QLatin1Char('/') + name;
    // Written beside and renamed over, so that a reader never finds half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size() || !file.commit())
        return ApiError(ErrorCode::Internal, QStringLiteral("cannot write the cache file ") + path);
    const qint64 nowMs = now().toMSecsSinceEpoch();
    // Recorded after the commit, so a failed write leaves the entries as they were. With 365 days
    // the expiry lies 31,536,000,000 ms ahead, which needs the 64-bit type.
    m_entries[key] = Entry {name, nowMs + m_options.stalePeriodDays * kDayMs, nowMs};
    evict();
    scheduleSave();
    return path;
}

void ImageCacheManager::evict()
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.validTillMs < nowMs) {
            QFile::remove(m_folder + QLatin1Char('/') + it->second.file);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Raised to at least 1 before the cast, as a negative number would become a huge unsigned
    // limit.
    const std::size_t limit = std::size_t(std::max(1, m_options.maxNrOfCacheObjects));
    if (m_entries.size() <= limit)
        return;
    std::vector<std::pair<qint64, QString>> byAge;
    byAge.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries)
        byAge.emplace_back(entry.touchedMs, key);
    // Pairs sort by touch time and then by key. With a limit of 3 and touch times 10, 20, 30, 40
    // and 50, the entries of 10 and 20 go.
    std::sort(byAge.begin(), byAge.end());
    for (std::size_t i = 0; i < byAge.size() && m_entries.size() > limit; ++i) {
        const auto it = m_entries.find(byAge[i].second);
        QFile::remove(m_folder + QLatin1Char('/') + it->second.file);
        m_entries.erase(it);
    }
}

} // namespace ltt::workspace

#include "moc_image_cache_manager.cpp"
