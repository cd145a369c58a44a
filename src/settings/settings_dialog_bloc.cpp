#include "settings/settings_dialog_bloc.h"

#include "core/service_registry.h"

namespace ltt::settings {

SettingsDialogBloc::SettingsDialogBloc(UserProfile userProfile, QObject* parent)
    : Bloc(SettingsDialogState {std::move(userProfile), SuccessOrFailure::success(), SettingsPage::appearance}, parent)
{
}

std::shared_ptr<SettingsDialogBloc> SettingsDialogBloc::create(const UserProfile& userProfile)
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<SettingsDialogBloc>())
        return registry.get<SettingsDialogBloc>(userProfile);
    return std::make_shared<SettingsDialogBloc>(userProfile);
}

void SettingsDialogBloc::onEvent(const SettingsDialogEvent& event)
{
    // The dialog reads the profile it was opened with; a profile published meanwhile reaches the
    // pages through the relaunch that every profile change ends in, so initial() has nothing to do.
    if (const auto* select = std::get_if<SettingsDialogSetSelectedPage>(&event))
        update([&](SettingsDialogState& state) { state.page = select->page; });
}

} // namespace ltt::settings

#include "moc_settings_dialog_bloc.cpp"
