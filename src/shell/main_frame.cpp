/*
 * Fills the slots from which the shell builds its frame. The createHolders slot makes or fetches
 * the layout, points and view-list holders and puts them on the shell's provider; the title bar
 * and sidebar slots read them back from there, so it has to run before them. Width changes and
 * handle drags go to the layout holder as events, and its states come back as the shell's resize
 * offset.
 */
#include "shell/main_frame.h"

#include "core/user_bloc.h"
#include "shell/appearance_settings.h"
#include "shell/home_setting_bloc.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "shell/router.h"
#include "shell/shell_sidebar.h"
#include "shell/shell_title_bar.h"
#include "shell/sidebar_body.h"
#include "shell/view_list_port.h"

#include <QStackedWidget>

namespace ltt {

namespace {

// The room between the sidebar (or the window's edge without one) and the back button.
constexpr int kTitleBarGap = 8;

MenuLayoutSettings menuLayoutOf(const std::shared_ptr<AppearanceSettingsCubit>& appearance)
{
    if (!appearance)
        return {};
    return {appearance->state().isMenuCollapsed, appearance->state().menuOffset};
}

} // namespace

MainFrameHolders mainFrameHolders(const HomeShellScreen& shell)
{
    // A shell without a provider yields three null pointers, so callers have to check each holder
    // before use.
    HolderProvider* provider = HolderProvider::existingOn(&shell);
    if (!provider)
        return {};
    return {provider->get<HomeSettingBloc>(), provider->get<UserBloc>(), provider->get<ViewListPort>()};
}

HomeShellSlots mainFrameSlots(MainFrameOptions options, HomeShellSlots base)
{
    // The base's createHolders is chained and its toggleTheme is kept, while its title bar and
    // sidebar are replaced.
    HomeShellSlots slots = std::move(base);
    struct Shared {
        MainFrameOptions options;
        std::weak_ptr<AppearanceSettingsCubit> appearance;
    };
    // Both createHolders and toggleTheme capture this block: the first writes the appearance
    // holder into it, the second reads it. The weak pointer keeps the slots from prolonging that
    // holder's life.
    auto shared = std::make_shared<Shared>(Shared {std::move(options), {}});

    // The base's slot runs first, so an appearance holder it puts on the shell can already be
    // found by the lookup that follows.
    slots.createHolders = [shared, previous = slots.createHolders](HomeShellScreen& shell, const UserProfile& user) {
        if (previous)
            previous(shell, user);
        auto appearance = findHolder<AppearanceSettingsCubit>(&shell);
        shared->appearance = appearance;
        std::weak_ptr<AppearanceSettingsCubit> weakAppearance = appearance;
        auto homeSetting = std::make_shared<HomeSettingBloc>(
            user, menuLayoutOf(appearance),
            [weakAppearance](double offset) {
                // An offset reported after the appearance holder is gone is dropped, and a failed
                // save goes unreported.
                if (auto cubit = weakAppearance.lock()) {
                    cubit->setMenuOffset(offset);
                    (void)cubit->save();
                }
            },
            shell.window() ? shell.window()->width() : shell.width());
        // Applies the starting offset directly, without waiting for a state change to bring it.
        shell.setResizeOffset(homeSetting->state().resizeOffset);
        // The bloc is also the connection's context object, so Qt cuts the connection when the
        // bloc is destroyed and the raw pointer is not used after that.
        QObject::connect(&shell, &HomeShellScreen::bodyLaidOut, homeSetting.get(), [bloc = homeSetting.get()](double width) {
            bloc->add(home_setting_event::CheckScreenSize {width});
        });
        homeSetting->subscribe(&shell, [shellPtr = &shell](const HomeSettingState& state) {
            shellPtr->setResizeOffset(state.resizeOffset);
        });

        // A missing factory and one that returns null both end in a new holder. Only that new one
        // is asked to refresh here; a holder passed in is used as it comes.
        auto userBloc = shared->options.userBloc ? shared->options.userBloc() : nullptr;
        if (!userBloc) {
            userBloc = std::make_shared<UserBloc>();
            userBloc->add(UserEvent::refresh());
        }
        std::shared_ptr<ViewListPort> views = shared->options.viewList ? shared->options.viewList(shell, user) : nullptr;

        HolderProvider* provider = HolderProvider::on(&shell);
        provider->provide(homeSetting);
        provider->provide(userBloc);
        if (views)
            provider->provide(views);

        // Shell routes are shown in the shell's page area as soon as it exists.
        QObject::connect(&shell, &HomeShellScreen::pageAreaReady, &shell, [shellPtr = &shell](QStackedWidget* area) {
            // The router is looked up when the page area is ready, not when the slot runs. One
            // found from the shell wins over the current router, and with neither the area is left
            // unconnected.
            if (auto router = findHolder<Router>(shellPtr))
                router->setShellOutlet(area);
            else if (Router* current = Router::current())
                current->setShellOutlet(area);
        });
    };

    slots.titleBar = [](HomeShellScreen& shell, const UserProfile& user) -> QWidget* {
        const MainFrameHolders holders = mainFrameHolders(shell);
        ShellTitleBar::Holders titleHolders;
        titleHolders.appearance = findHolder<AppearanceSettingsCubit>(&shell);
        titleHolders.views = holders.views;
        titleHolders.userBloc = holders.userBloc;
        return new ShellTitleBar(user, titleHolders, kTitleBarGap);
    };

    slots.sidebar = [](HomeShellScreen& shell, const UserProfile&) -> QWidget* {
        const MainFrameHolders holders = mainFrameHolders(shell);
        auto* sidebar = new ShellSidebar(holders.views);
        // Without a layout holder the sidebar still appears, but dragging its handle sends no
        // events.
        if (auto bloc = holders.homeSetting) {
            HomeSettingBloc* b = bloc.get();
            SidebarResizeHandle* handle = sidebar->resizeHandle();
            QObject::connect(handle, &SidebarResizeHandle::resizeStarted, b,
                             [b] { b->add(home_setting_event::EditPanelResizeStart {}); });
            QObject::connect(handle, &SidebarResizeHandle::resized, b,
                             [b](double offset) { b->add(home_setting_event::EditPanelResized {offset}); });
            QObject::connect(handle, &SidebarResizeHandle::resizeEnded, b,
                             [b] { b->add(home_setting_event::EditPanelResizeEnd {}); });
        }
        return sidebar;
    };

    if (!slots.toggleTheme) {
        slots.toggleTheme = [shared] {
            // Does nothing before createHolders has run or once the appearance holder is gone.
            if (auto appearance = shared->appearance.lock())
                appearance->toggleThemeMode();
        };
    }
    return slots;
}

} // namespace ltt
