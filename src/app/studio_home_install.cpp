/*
 * Fills the studio home's hooks with the notification parts. The first hook creates the holder and
 * provides it on the home's root, and the StudioNotifications it returns is what the button and
 * the notification center later receive, so all of them work on the same holder.
 */
#include "app/studio_home_install.h"

#include "shell/provided_holders.h"
#include "studio/notifications/notification_cubit.h"
#include "studio/notifications/ui/notification_button.h"
#include "studio/notifications/ui/notification_center.h"
#include "studio/studios/ui/home/ai_studio_root.h"

namespace ltt {

namespace {

std::shared_ptr<studio::NotificationCubit> notificationHolderOf(const studio::StudioNotifications& notifications)
{
    // The cast is unchecked. It holds because the notificationHolder hook below stores a
    // NotificationCubit in this field.
    return std::static_pointer_cast<studio::NotificationCubit>(notifications.holder);
}

} // namespace

void installStudioHome()
{
    studio::installStudioHomePage();
    studio::StudioHomeHooks& hooks = studio::studioHomeHooks();
    hooks.notificationHolder = [](QWidget* root) {
        // Reset and first page at once; the views inside the home find it above them.
        std::shared_ptr<studio::NotificationCubit> holder = studio::createNotificationHolder();
        HolderProvider::on(root)->provide<studio::NotificationCubit>(holder);
        // The callbacks hold the cubit weakly, so a copy of them kept somewhere does not prolong
        // its life; once it is gone they do nothing.
        const std::weak_ptr<studio::NotificationCubit> weak = holder;
        studio::StudioNotifications notifications;
        notifications.holder = holder;
        // A closed cubit can still be alive while the provider or the struct owns it, hence the
        // second test.
        notifications.refreshUnreadCounts = [weak] {
            if (const auto h = weak.lock(); h && !h->isClosed())
                (void)h->refreshUnreadCounts();
        };
        notifications.close = [weak] {
            if (const auto h = weak.lock())
                h->close();
        };
        return notifications;
    };
    hooks.notificationButton = [](const studio::StudioNotifications& notifications, std::function<void()> onTap,
                                  QWidget* parent) -> QWidget* {
        return new studio::NotificationButton(std::move(onTap), notificationHolderOf(notifications), parent);
    };
    hooks.notificationCenter = [](QWidget* bell, const studio::StudioNotifications& notifications) {
        (void)studio::openNotificationCenter(bell, notificationHolderOf(notifications));
    };
}

} // namespace ltt
