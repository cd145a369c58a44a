#pragma once

// The frame of the signed-in main window put together: the shell's slots filled with the
// layout holder, the title bar with its header, and the sidebar with its resize handle, all
// wired to the window's router, navigation history and appearance settings.

#include "shell/home_shell_screen.h"

#include <functional>
#include <memory>

namespace ltt {

class HomeSettingBloc;
class UserBloc;
class ViewListPort;

struct MainFrameOptions {
    // The workspace's view list of the user's current workspace, created and started by the
    // caller (who may also provide the holder itself on the shell for the pages); none leaves
    // the view commands without effect.
    std::function<std::shared_ptr<ViewListPort>(HomeShellScreen& shell, const UserProfile& user)> viewList;
    // The window's points holder; a new one when empty.
    std::function<std::shared_ptr<UserBloc>()> userBloc;
};

// The shell's slots with the frame's pieces; the slots the frame does not fill stay as given.
HomeShellSlots mainFrameSlots(MainFrameOptions options = {}, HomeShellSlots base = {});

// The holders the frame made for a shell, once its user is known.
struct MainFrameHolders {
    std::shared_ptr<HomeSettingBloc> homeSetting;
    std::shared_ptr<UserBloc> userBloc;
    std::shared_ptr<ViewListPort> views;
};
MainFrameHolders mainFrameHolders(const HomeShellScreen& shell);

} // namespace ltt
