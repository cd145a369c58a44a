#pragma once

// The launcher: one launch resets the service registry, registers the services, resolves the
// data folder, asks for the current user, builds the step list for the run mode and runs the
// steps in order, each awaited; then it starts the FFmpeg check and the font check without
// waiting for them. A relaunch first disposes the steps of the registered launcher in order.

#include "core/startup_task.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt {

class AppLauncher : public QObject {
    Q_OBJECT
public:
    // What a launch does besides ordering; production values come from defaultLauncherHooks(),
    // tests put fakes in.
    struct Hooks {
        std::function<void(ServiceRegistry&, IntegrationMode)> registerServices;
        std::function<QString(IntegrationMode)> resolveDataDirectory;
        std::function<QCoro::Task<std::optional<UserProfile>>()> fetchCurrentUser;
        std::function<std::vector<std::unique_ptr<StartupTask>>(const StartupContext&)> buildSteps;
        std::function<QCoro::Task<void>()> checkFfmpeg;
        std::function<QCoro::Task<void>()> checkFonts;
    };

    AppLauncher();
    explicit AppLauncher(Hooks hooks);
    ~AppLauncher() override;

    // Disposes the steps of the last launch in list order; a throwing dispose is logged as
    // "AppLauncher dispose error: " and the next one still runs.
    [[nodiscard]] QCoro::Task<void> disposeTasks();

    bool isRunning() const { return m_running; }
    // The context of the last launch; null before the first.
    const StartupContext* context() const { return m_context.get(); }
    QStringList stepNames() const;

Q_SIGNALS:
    // The step list of a launch has run (or a newer launch took over).
    void launchFinished();
    // The FFmpeg and font checks after a launch have ended.
    void backgroundChecksFinished();

private:
    friend QCoro::Task<void> launchApp(std::shared_ptr<AppLauncher> launcher, IntegrationMode mode);
    QCoro::Task<void> run(IntegrationMode mode, quint64 generation);
    QCoro::Task<void> runBackgroundChecks();

    Hooks m_hooks;
    bool m_running = false;
    std::unique_ptr<StartupContext> m_context;
    std::vector<std::shared_ptr<StartupTask>> m_steps;
    // Disposed steps whose run may still be suspended; they live as long as the launcher.
    std::vector<std::shared_ptr<StartupTask>> m_retired;
};

// The production hooks: base and feature services, the run-mode data folder, the current user
// from the back end, the step list of default_steps.h and the FFmpeg and font downloads.
AppLauncher::Hooks defaultLauncherHooks();

// Launches with `launcher`: disposes the registered launcher's steps first (waiting, briefly,
// for a launch still running), then makes `launcher` the registered one and runs it.
[[nodiscard]] QCoro::Task<void> launchApp(std::shared_ptr<AppLauncher> launcher, IntegrationMode mode);

// Relaunches: launchApp with the registered launcher (a new default one when none is) and the
// current run mode. This is the relaunch handler of core/relaunch.h.
[[nodiscard]] QCoro::Task<void> startApp();

// Makes core/relaunch.h's requestRelaunch (sign-in, sign-out, expired login) run startApp().
void installRelaunchHandler();

std::shared_ptr<AppLauncher> registeredLauncher();
// Forgets the registered launcher (tests; shutdown after the steps were disposed).
void clearRegisteredLauncher();

} // namespace ltt
