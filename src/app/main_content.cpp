#include "app/main_content.h"

#include "app/application_view_task.h"
#include "app/main_window_task.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/service_registry.h"
#include "desktop/app_updater.h"
#include "desktop/hot_key_service.h"
#include "shell/header_bar.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "shell/provided_holders.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme_toggle_hot_key.h"
#include "shell/view_list_port.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QMainWindow>
#include <QVBoxLayout>

#include <vector>

namespace ltt {

namespace {

std::vector<ShellSlotsHook>& shellSlotsHooks()
{
    static std::vector<ShellSlotsHook> hooks;
    return hooks;
}

// The launch's database registry. The workspace registers it with every launch; a launch
// without that registration still gets exactly one, so the user's database file is never
// opened twice.
std::shared_ptr<workspace::UserDatabaseRegistry> databaseRegistry()
{
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<workspace::UserDatabaseRegistry>())
        registry.registerLazySingleton<workspace::UserDatabaseRegistry>(
            [] { return std::make_shared<workspace::UserDatabaseRegistry>(); });
    return registry.get<workspace::UserDatabaseRegistry>();
}

std::shared_ptr<ViewListPort> startViewList(HomeShellScreen& shell, const UserProfile& user)
{
    const std::optional<UserWorkspace> workspace = user.currentWorkspace();
    if (!workspace) {
        logWarn(QStringLiteral("[MainContent] the user has no current workspace; the view list stays empty"));
        return nullptr;
    }
    auto bloc = std::make_shared<workspace::ViewListBloc>(*workspace, databaseRegistry());
    bloc->add(workspace::views_event::Initial {});
    // The pages inside the shell (the publishing page, the editor) find the holder itself.
    HolderProvider::on(&shell)->provide(bloc);
    return makeViewListPort<workspace::ViewListBloc, workspace::views_event::DeleteView,
                            workspace::views_event::CreateView>(bloc);
}

std::shared_ptr<KeyValueStorage> launchStore(const StartupContext& context)
{
    if (context.registry.isRegistered<KeyValueStorage>())
        return context.registry.get<KeyValueStorage>();
    return nullptr;
}

QCoro::Task<void> foregroundUpdateCheck()
{
    co_await desktop::autoUpdaterCheck();
}

// The theme key as a system-wide key of the desktop layer (an X11 grab, or an in-app shortcut
// where there is none), so that it works whichever window has the focus.
std::function<void()> registerSystemHotKey(const QKeySequence& keys, const QString& id, std::function<void()> onKeyDown)
{
    if (keys.isEmpty())
        return {};
    desktop::HotKey hotKey;
    hotKey.key = keys[0].key();
    hotKey.modifiers = keys[0].keyboardModifiers();
    hotKey.scope = desktop::HotKeyScope::system;
    hotKey.identifier = id;
    (void)desktop::HotKeyService::instance().registerHotKey(hotKey, std::move(onKeyDown));
    return [id] { desktop::HotKeyService::instance().unregisterHotKey(id); };
}

// A relaunch that asked to keep the user's page opens on it, when it is one of the shell's pages;
// any other start opens on the home page.
QString startPath(const std::optional<QString>& kept, const QString& home)
{
    if (!kept)
        return home;
    const RouteInfo* route = findRoute(*kept);
    return route && route->inShell ? *kept : home;
}

} // namespace

void addShellSlotsHook(ShellSlotsHook hook)
{
    shellSlotsHooks().push_back(std::move(hook));
}

RootApp* createMainContent(MainContentOptions options, QWidget* parent)
{
    MainFrameOptions frame;
    frame.viewList = startViewList;
    HomeShellSlots slots = mainFrameSlots(std::move(frame));
    for (const ShellSlotsHook& hook : shellSlotsHooks())
        hook(slots);

    RootApp::Options root;
    root.routerConfig = [] { return appRouterConfig(); };
    root.store = std::move(options.store);
    root.initialPath = options.initialPath;
    root.shellHost = new HomeShellScreen(std::move(slots));
    root.animateTheme = options.animateTheme;
    return new RootApp(std::move(root), parent);
}

QCoro::Task<void> startMainContent(StartupContext& context)
{
    if (context.windowMode != WindowMode::main)
        co_return;
    QWidget* window = context.window;
    if (!window) {
        logWarn(QStringLiteral("[MainContent] no main window to show the application in"));
        co_return;
    }
    applyApplicationStyle();
    MainContentOptions options;
    options.store = launchStore(context);
    options.initialPath = startPath(takeKeptRoute(), options.initialPath);
    RootApp* root = createMainContent(std::move(options));
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        mainWindow->setCentralWidget(root);
    } else {
        auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
    }
    logInfo(QStringLiteral("[MainContent] root view started at %1").arg(root->router()->currentPath()));
    co_return;
}

void installMainContent()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    MainWindowTask::setWindowFactory(WindowMode::main, [](const StartupContext&) -> QWidget* {
        auto* window = new MainWindow;
        enableFramelessWindow(window);
        return window;
    });
    ApplicationViewTask::setStarter(startMainContent);
    ThemeToggleHotKey::setSystemRegistrar(registerSystemHotKey);
    // The settings' upgrade page may bring its own; the auto-updater's check is the fallback.
    if (!headerBarActions().checkForAppUpdate)
        headerBarActions().checkForAppUpdate = [] { foregroundUpdateCheck(); };
}

} // namespace ltt
