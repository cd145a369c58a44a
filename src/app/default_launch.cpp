// The production side of the launcher: what a real launch registers, resolves and fetches.

#include "app/app_launcher.h"
#include "app/default_steps.h"
#include "core/app_paths.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/user_session.h"
#include "desktop/app_updater.h"
#include "desktop/ffmpeg_runner.h"
#include "desktop/font_download.h"

#include <QDir>

namespace ltt {

namespace {

void registerBaseServices(ServiceRegistry& registry, IntegrationMode mode)
{
    // Opened on first use, after the launch has resolved the data folder.
    registry.registerLazySingleton<KeyValueStorage>([] { return std::make_shared<KeyValueStorage>(); });
    registry.registerSingleton<AppDirectoryProvider>(std::make_shared<AppDirectoryProvider>(mode));
    registry.registerLazySingleton<desktop::AppUpdater>([] { return std::make_shared<desktop::AppUpdater>(); });
    registry.registerLazySingleton<AuthService>([] { return std::make_shared<AuthService>(); });
    // The features' services, in the order the features were installed.
    registry.runRegistrations();
}

QString resolveDataFolder(IntegrationMode mode)
{
    const QString folder = resolveAppDataDirectory(mode);
    if (mode != IntegrationMode::unitTest) {
        // What a release before the owner-only modes left, the databases beside the data folder
        // included.
        const QString root = mode == IntegrationMode::integrationTest ? folder : applicationSupportDirectory();
        if (const int changed = restrictToOwnerOnce(root); changed > 0)
            logInfo(QStringLiteral("[AppLauncher] %1 entries of %2 made readable by their owner only").arg(changed).arg(root));
        LogSink::setLocalFile(QDir(folder).absoluteFilePath(QStringLiteral("logs/app.log")));
    }
    return folder;
}

QCoro::Task<std::optional<UserProfile>> fetchCurrentUser()
{
    // Without a stored login there is nobody to ask about; asking anyway would answer 401 and
    // set off the expired-login relaunch on the sign-in window.
    if (!loadStoredUser())
        co_return std::nullopt;
    const auto auth = ServiceRegistry::instance().isRegistered<AuthService>() ? service<AuthService>()
                                                                              : std::make_shared<AuthService>();
    const Result<UserProfile> user = co_await auth->fetchCurrentUser();
    if (!user.ok()) {
        logInfo(QStringLiteral("[AppLauncher] no current user: %1").arg(user.error().message));
        co_return std::nullopt;
    }
    co_return user.value();
}

QCoro::Task<void> checkFfmpeg()
{
    co_await desktop::prepareFfmpeg();
}

QCoro::Task<void> checkFonts()
{
    co_await desktop::ensureApplicationFonts();
}

} // namespace

AppLauncher::Hooks defaultLauncherHooks()
{
    AppLauncher::Hooks hooks;
    hooks.registerServices = registerBaseServices;
    hooks.resolveDataDirectory = resolveDataFolder;
    hooks.fetchCurrentUser = fetchCurrentUser;
    hooks.buildSteps = buildStartupSteps;
    hooks.checkFfmpeg = checkFfmpeg;
    hooks.checkFonts = checkFonts;
    return hooks;
}

} // namespace ltt
