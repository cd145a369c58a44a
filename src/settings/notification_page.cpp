/*
 * Shows one switch that follows the notification holder. A tap calls toggle on the holder, and
 * states reported through the subscription set the switch, so it can also follow a change made
 * elsewhere. The page keeps no copy of the setting beyond what the switch displays.
 */
#include "settings/notification_page.h"

#include "core/translator.h"
#include "kit/toggle_switch.h"
#include "settings/settings_option_row.h"
#include "settings/settings_page_scroll.h"
#include "shell/notification_settings.h"

#include <QVBoxLayout>

namespace ltt::settings {

// The holder must not be null: its state is read at once for the switch's first value.
NotificationPage::NotificationPage(std::shared_ptr<NotificationSettingsCubit> notifications, QWidget* parent)
    : QWidget(parent), m_notifications(std::move(notifications))
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The holder logs a failed store; the choice then lasts until the application restarts.
    m_switch = new ToggleSwitch(m_notifications->state().isNotificationsEnabled,
                                [this](bool) { (void)m_notifications->toggle(); });
    m_row = new SettingsOptionRow(translate(QStringLiteral("settings.notifications.enableNotifications.label")),
                                  translate(QStringLiteral("settings.notifications.enableNotifications.hint")),
                                  {m_switch}, {}, content);
    column->addWidget(m_row);
    // The stretch takes the spare height and keeps the row at the top.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SettingsPageScroll(content, this));

    // Subscribed after the switch exists, because the callback writes to it.
    m_notifications->subscribe(this, [this](const NotificationSettingsState& state) {
        m_switch->setValue(state.isNotificationsEnabled);
    });
}

} // namespace ltt::settings

#include "moc_notification_page.cpp"
