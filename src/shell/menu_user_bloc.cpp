#include "shell/menu_user_bloc.h"

#include "core/user_session.h"

namespace ltt {

MenuUserBloc::MenuUserBloc(UserProfile profile, QObject* parent)
    : Bloc(MenuUserState {std::move(profile), {}, SuccessOrFailure::success()}, parent)
{
}

void MenuUserBloc::onEvent(const MenuUserEvent&)
{
    if (m_listening)
        return;
    m_listening = true;
    // A sign-out publishes none: the menu keeps the profile it shows until the relaunch.
    UserProfileNotifier::instance().subscribe(this, [this](const std::optional<UserProfile>& profile) {
        if (profile)
            update([&](MenuUserState& state) { state.userProfile = *profile; });
    });
}

} // namespace ltt

#include "moc_menu_user_bloc.cpp"
