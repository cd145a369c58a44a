/*
 * Connects the settings to the rest of the application by handing over callbacks: one registers
 * the bloc factories, the other opens the dialog from the header.
 */
#include "settings/settings.h"

#include "core/service_registry.h"
#include "settings/settings_user_bloc.h"
#include "shell/header_bar.h"
#include "shell/home_shell_screen.h"

namespace ltt::settings {

void installSettings()
{
    // The exchange sets the flag while reading it, so a second call adds no second registration.
    static bool installed = false;
    if (std::exchange(installed, true))
        return;

    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        registry.registerFactoryParam<SettingsDialogBloc, UserProfile>(
            [](const UserProfile& profile) { return std::make_shared<SettingsDialogBloc>(profile); });
        registry.registerFactoryParam<SettingsUserBloc, UserProfile>(
            [](const UserProfile& profile) { return std::make_shared<SettingsUserBloc>(profile); });
    });

    headerBarActions().openSettings = [](QWidget* context, const UserProfile& profile) {
        showSettingsDialog(context, profile);
    };
}

void openUpgradeDialog(const UpgradeDialogRequest& request)
{
    // The fields are passed by position, so their order has to match the members of the target
    // type.
    showUpgradeDialog(nullptr, {request.version, request.forced, request.message, request.title});
}

} // namespace ltt::settings
