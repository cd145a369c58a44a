#pragma once

// Whether local notifications are on, stored as "true" or "false" under "settings.notifications".

#include "core/state_holder.h"
#include "models/api_result.h"
#include "models/value_record.h"

#include <memory>

namespace ltt {

class KeyValueStorage;

struct NotificationSettingsState {
    bool isNotificationsEnabled = true;

    LTT_FIELDS(NotificationSettingsState, isNotificationsEnabled)
    friend bool operator==(const NotificationSettingsState&, const NotificationSettingsState&) = default;
};

class NotificationSettingsCubit : public StateHolder<NotificationSettingsState> {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "settings.notifications";

    // Nothing stored, or a text other than "true" and "false", reads as on.
    explicit NotificationSettingsCubit(std::shared_ptr<KeyValueStorage> store, QObject* parent = nullptr);

    // Flips the flag, emits it, then stores it; a failed store is logged and the choice lasts
    // until the application restarts.
    Status toggle();

private:
    std::shared_ptr<KeyValueStorage> m_store;
};

} // namespace ltt
