#pragma once

// The files page's location section: the path of the data folder once it is known.

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "settings/data_folder.h"

#include <optional>

namespace ltt::settings {

// initial() while the path is not known, then didReceivedPath(path).
struct SettingsLocationState {
    std::optional<QString> path;

    static SettingsLocationState initial() { return {}; }
    static SettingsLocationState didReceivedPath(QString path) { return {std::move(path)}; }
    QString toString() const;
    friend bool operator==(const SettingsLocationState&, const SettingsLocationState&) = default;
};

class SettingsLocationCubit : public StateHolder<SettingsLocationState> {
    Q_OBJECT
public:
    // Asks for the path at once.
    explicit SettingsLocationCubit(DataFolderSource dataFolder = appDataFolder, QObject* parent = nullptr);

private:
    QCoro::Task<void> fetch(DataFolderSource dataFolder);
};

} // namespace ltt::settings
