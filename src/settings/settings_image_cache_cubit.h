#pragma once

// The files page's image-cache section: the size of the cache folder, a second after the
// section appears, and its emptying.

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "models/api_result.h"
#include "settings/data_folder.h"

#include <optional>

namespace ltt::settings {

// initial() until the first size is known, then didReceivedSize(size).
struct SettingsImageCacheState {
    std::optional<qint64> size;

    static SettingsImageCacheState initial() { return {}; }
    static SettingsImageCacheState didReceivedSize(qint64 size) { return {size}; }
    QString toString() const;
    friend bool operator==(const SettingsImageCacheState&, const SettingsImageCacheState&) = default;
};

class SettingsImageCacheCubit : public StateHolder<SettingsImageCacheState> {
    Q_OBJECT
public:
    static constexpr int kFirstMeasureDelayMs = 1000;

    explicit SettingsImageCacheCubit(DataFolderSource dataFolder = appDataFolder,
                                     int firstMeasureDelayMs = kFirstMeasureDelayMs, QObject* parent = nullptr);

    // Empties the cache folder and measures it again; only once a size is shown. A failure ends
    // the clearing where it stood and leaves the state as it was.
    QCoro::Task<void> clear();
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // A measurement or a clearing has ended (for the tests and the page's progress).
    void workFinished();

private:
    QCoro::Task<void> measureFirst();
    // Runs `work` on the cache folder off the UI thread and shows the size it answers.
    QCoro::Task<void> workOnCache(Result<qint64> (*work)(const QString&), void (*reportFailure)(const QString&));
    QCoro::Task<std::optional<QString>> cacheFolder();

    DataFolderSource m_dataFolder;
    bool m_busy = false;
};

} // namespace ltt::settings
