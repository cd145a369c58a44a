/*
 * Measures and empties the image cache folder on a worker thread and publishes the resulting size
 * as state. A timer starts the first measurement, and clear() is accepted only once that has given
 * a size. Both go through workOnCache(), which resolves the folder, runs the job and reports back,
 * with m_busy marking the time between.
 */
#include "settings/settings_image_cache_cubit.h"

#include "core/logging.h"
#include "settings/image_cache_folder.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace ltt::settings {

namespace {

Result<qint64> measureFolder(const QString& path)
{
    return ImageCacheFolder(path).size();
}

// Measures again instead of assuming zero, so whatever is still in the folder is counted.
Result<qint64> clearFolder(const QString& path)
{
    const ImageCacheFolder cache(path);
    const Status cleared = cache.clear();
    if (!cleared.ok())
        return cleared.error();
    return cache.size();
}

} // namespace

QString SettingsImageCacheState::toString() const
{
    // Tests for presence, not value: an empty cache prints as size: 0, not as initial().
    return size ? QStringLiteral("SettingsImageCacheState.didReceivedSize(size: %1)").arg(*size)
                : QStringLiteral("SettingsImageCacheState.initial()");
}

SettingsImageCacheCubit::SettingsImageCacheCubit(DataFolderSource dataFolder, int firstMeasureDelayMs, QObject* parent)
    : StateHolder(SettingsImageCacheState::initial(), parent), m_dataFolder(std::move(dataFolder))
{
    QTimer* first = makeTimer(firstMeasureDelayMs, true);
    connect(first, &QTimer::timeout, this, [this] { measureFirst(); });
    first->start();
}

QCoro::Task<std::optional<QString>> SettingsImageCacheCubit::cacheFolder()
{
    QPointer<SettingsImageCacheCubit> self = this;
    // The local copy keeps the source alive while it is awaited, even if the cubit is destroyed.
    DataFolderSource source = m_dataFolder;
    const QString dataFolder = co_await source();
    if (!self || self->isClosed())
        co_return std::nullopt;
    co_return ImageCacheFolder::inDataDirectory(dataFolder).path();
}

QCoro::Task<void> SettingsImageCacheCubit::measureFirst()
{
    co_await workOnCache(&measureFolder, [](const QString& reason) {
        logError(QStringLiteral("[Settings] measuring the image cache failed:"), reason);
    });
}

QCoro::Task<void> SettingsImageCacheCubit::clear()
{
    // A refused call returns without emitting workFinished().
    if (m_busy || !state().size || isClosed())
        co_return;
    co_await workOnCache(&clearFolder, [](const QString& reason) {
        logWarn(QStringLiteral("[Settings] clearing the image cache stopped: %1").arg(reason));
    });
}

QCoro::Task<void> SettingsImageCacheCubit::workOnCache(Result<qint64> (*work)(const QString&),
                                                       void (*reportFailure)(const QString&))
{
    QPointer<SettingsImageCacheCubit> self = this;
    // Set before the first suspension, so a second clear() made meanwhile is refused.
    m_busy = true;
    const std::optional<QString> folder = co_await cacheFolder();
    if (!folder)
        co_return;
    // Named, not a temporary of the co_await: GCC 12 destroys a temporary closure's captures twice there.
    QFuture<Result<qint64>> working = QtConcurrent::run(work, *folder);
    const Result<qint64> size = co_await working;
    if (!self)
        co_return;
    // Reset before the state goes out, so listeners already see the cubit as idle.
    m_busy = false;
    if (size.ok())
        emitState(SettingsImageCacheState::didReceivedSize(size.value()));
    else
        reportFailure(size.error().message);
    Q_EMIT workFinished();
}

} // namespace ltt::settings

#include "moc_settings_image_cache_cubit.cpp"
