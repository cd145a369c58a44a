/*
 * Declares a page widget that shares ownership of the notification holder and gives access to its
 * row and switch.
 */
#pragma once

// The notification page: one switch, whether notifications are on.

#include <QWidget>

#include <memory>

namespace ltt {
class NotificationSettingsCubit;
class ToggleSwitch;
}

namespace ltt::settings {

class SettingsOptionRow;

class NotificationPage : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPage(std::shared_ptr<NotificationSettingsCubit> notifications, QWidget* parent = nullptr);

    ToggleSwitch* enabledSwitch() const { return m_switch; }
    SettingsOptionRow* row() const { return m_row; }

private:
    std::shared_ptr<NotificationSettingsCubit> m_notifications;
    // Both pointers are assigned in the constructor, so the accessors do not return null on a
    // built page.
    SettingsOptionRow* m_row;
    ToggleSwitch* m_switch;
};

} // namespace ltt::settings
