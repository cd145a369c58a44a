/*
 * Reads the notification flag from the store at construction, then keeps it in memory and writes
 * it back at each toggle.
 */
#include "shell/notification_settings.h"

#include "core/key_value_storage.h"
#include "core/logging.h"

namespace ltt {

namespace {

NotificationSettingsState load(KeyValueStorage* store)
{
    if (!store)
        return {};
    const auto text = store->get(QString::fromLatin1(NotificationSettingsCubit::kStorageKey));
    // Only the exact text "false" switches notifications off; a failed read leaves them on.
    if (text.ok() && text.value() == QLatin1String("false"))
        return {false};
    return {};
}

} // namespace

// The base is initialised before m_store, so the store is read before the pointer is moved away.
NotificationSettingsCubit::NotificationSettingsCubit(std::shared_ptr<KeyValueStorage> store, QObject* parent)
    : StateHolder(load(store.get()), parent), m_store(std::move(store))
{
}

Status NotificationSettingsCubit::toggle()
{
    const bool enabled = !state().isNotificationsEnabled;
    emitState({enabled});
    // Without a store the flip still counts as a success.
    if (!m_store)
        return okStatus();
    Status result = m_store->set(QString::fromLatin1(kStorageKey), enabled ? QStringLiteral("true") : QStringLiteral("false"));
    if (!result.ok())
        logError(QStringLiteral("[Notifications] saving the notification setting failed"), result.error().message);
    return result;
}

} // namespace ltt

#include "moc_notification_settings.cpp"
