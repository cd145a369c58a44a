/*
 * Fetches the data folder's path as soon as the cubit is constructed and publishes it as state.
 */
#include "settings/settings_location_cubit.h"

#include <QPointer>

namespace ltt::settings {

QString SettingsLocationState::toString() const
{
    return path ? QStringLiteral("SettingsLocationState.didReceivedPath(path: %1)").arg(*path)
                : QStringLiteral("SettingsLocationState.initial()");
}

SettingsLocationCubit::SettingsLocationCubit(DataFolderSource dataFolder, QObject* parent)
    : StateHolder(SettingsLocationState::initial(), parent)
{
    fetch(std::move(dataFolder));
}

QCoro::Task<void> SettingsLocationCubit::fetch(DataFolderSource dataFolder)
{
    // The cubit may be destroyed during the wait, and the answer is then dropped. The by-value
    // parameter keeps the source alive meanwhile.
    QPointer<SettingsLocationCubit> self = this;
    const QString path = co_await dataFolder();
    if (self)
        emitState(SettingsLocationState::didReceivedPath(path));
}

} // namespace ltt::settings

#include "moc_settings_location_cubit.cpp"
