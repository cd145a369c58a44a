#pragma once

// What the signed-in main window shows: the root view with the application's route table, and
// inside it the frame's shell (title bar with the header, sidebar, page area) around the shell
// routes' pages, with the view list of the user's current workspace.
//
// Features plug in without touching this file:
//   - pages: set their maker on routePages() (shell/route_table.h) in their install function;
//     a route without one shows a placeholder naming it;
//   - header entries: set headerBarActions() (shell/header_bar.h);
//   - slots of the shell the frame leaves empty (upgrade dialog, task runner): addShellSlotsHook.
// Install order does not matter: everything is read when a window is built.

#include "core/startup_task.h"
#include "shell/home_shell_screen.h"

#include <functional>
#include <memory>

class QWidget;

namespace ltt {

class KeyValueStorage;
class RootApp;

struct MainContentOptions {
    // The settings store (appearance, sidebar width); the data folder's when none.
    std::shared_ptr<KeyValueStorage> store;
    QString initialPath = QStringLiteral("/my");
    bool animateTheme = true;
};

// Changes the shell's slots after the frame has filled its own, for every main window built
// from then on (the upgrade dialog, the task runner's root).
using ShellSlotsHook = std::function<void(HomeShellSlots&)>;
void addShellSlotsHook(ShellSlotsHook hook);

// The root view of the main window. The shell waits for the signed-in user, then lays out the
// frame; the view list holder is provided on the shell for the pages.
RootApp* createMainContent(MainContentOptions options = {}, QWidget* parent = nullptr);

// The application-view step's work: in the main window mode, the root view becomes the launch
// window's content. The sign-in window brings its own.
[[nodiscard]] QCoro::Task<void> startMainContent(StartupContext& context);

// The main window made frameless (the frame draws its own caption buttons), the application
// view's starter, and the header's update check. Once per process, before the first launch.
void installMainContent();

} // namespace ltt
