/*
 * Runs launches and lets a newer one take over from an older one. launchApp() raises a shared
 * generation number, waits for a launcher that is still running, disposes its steps, registers the
 * new launcher and calls run(), which sets up services and user and then awaits the steps. A
 * launch compares its own number with the shared one after its awaits to learn whether it has been
 * replaced. The shared state has no lock, so launches belong on one thread.
 */
#include "app/app_launcher.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "models/errors.h"

#include <QPointer>

#include "desktop/signal_waiter.h"

#include <chrono>

namespace ltt {

namespace {

using namespace std::chrono_literals;

// A launch still running when a relaunch comes is given this long to finish its current step.
constexpr auto kPreviousLaunchGrace = 10s;

struct LaunchState {
    std::shared_ptr<AppLauncher> registered;
    quint64 generation = 0;
};

LaunchState& launchState()
{
    static LaunchState state;
    return state;
}

// The first launch gets number 1; once another call raises the counter to 2, this returns true for
// 1.
bool superseded(quint64 generation)
{
    return launchState().generation != generation;
}

// Call it only inside a catch block: the bare throw rethrows the current exception, and without
// one the program terminates.
QString describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return exceptionText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

AppLauncher::AppLauncher() : AppLauncher(defaultLauncherHooks()) {}

AppLauncher::AppLauncher(Hooks hooks) : m_hooks(std::move(hooks)) {}

AppLauncher::~AppLauncher() = default;

QStringList AppLauncher::stepNames() const
{
    QStringList names;
    for (const auto& step : m_steps)
        names << step->name();
    return names;
}

QCoro::Task<void> AppLauncher::disposeTasks()
{
    // Emptying the member first means a second call during an await finds no steps to dispose
    // again.
    auto steps = std::move(m_steps);
    m_steps.clear();
    for (const auto& step : steps) {
        QString error;
        try {
            co_await step->dispose();
        } catch (...) {
            error = describeCurrentException();
        }
        if (!error.isNull())
            logError(QStringLiteral("AppLauncher dispose error: ") + step->name(), error);
    }
    // Still running here means the wait in launchApp() timed out, or the steps were disposed in
    // the middle of a launch.
    if (m_running)
        m_retired.insert(m_retired.end(), steps.begin(), steps.end());
}

QCoro::Task<void> AppLauncher::run(IntegrationMode mode, quint64 generation)
{
    m_running = true;
    // Its destructor runs on early returns and exceptions too, so whoever waits for launchFinished
    // is released. The flag falls first, so slots see isRunning() as false.
    struct Finish {
        AppLauncher* launcher;
        ~Finish()
        {
            launcher->m_running = false;
            Q_EMIT launcher->launchFinished();
        }
    } finish {this};

    ServiceRegistry& registry = ServiceRegistry::instance();
    registry.reset();
    // Any hook may be empty; its part of the launch is then skipped.
    if (m_hooks.registerServices)
        m_hooks.registerServices(registry, mode);

    if (m_hooks.resolveDataDirectory) {
        try {
            AppPaths::setDataDirectory(m_hooks.resolveDataDirectory(mode));
        } catch (...) {
            logError(QStringLiteral("AppLauncher data directory error:"), describeCurrentException());
        }
    }

    // Stays empty if the lookup throws, and the launch goes on in sign-in mode.
    std::optional<UserProfile> user;
    if (m_hooks.fetchCurrentUser) {
        QString error;
        try {
            user = co_await m_hooks.fetchCurrentUser();
        } catch (...) {
            error = describeCurrentException();
        }
        if (!error.isNull())
            logError(QStringLiteral("AppLauncher current user error:"), error);
    }
    // Checked before m_context and m_steps are changed, because a newer launch may be using this
    // same launcher.
    if (superseded(generation))
        co_return;

    m_context = std::make_unique<StartupContext>(StartupContext {registry, mode,
                                                                 user ? WindowMode::main : WindowMode::signIn, user});
    std::vector<std::unique_ptr<StartupTask>> built;
    if (m_hooks.buildSteps)
        built = m_hooks.buildSteps(*m_context);
    for (auto& step : built)
        m_steps.push_back(std::shared_ptr<StartupTask>(std::move(step)));

    // A copy, because disposeTasks() can empty m_steps while a step is suspended.
    const auto steps = m_steps;
    for (const auto& step : steps) {
        QString error;
        try {
            co_await step->run(*m_context);
        } catch (...) {
            error = describeCurrentException();
        }
        if (!error.isNull())
            logError(QStringLiteral("AppLauncher run error: ") + step->name(), error);
        // With steps A, B and C and a relaunch during B, B finishes and C never starts.
        if (superseded(generation))
            co_return;
    }

    // Not awaited: the downloads may take minutes and nothing at start-up needs them.
    runBackgroundChecks();
}

QCoro::Task<void> AppLauncher::runBackgroundChecks()
{
    QPointer<AppLauncher> self(this);
    // Copied into the coroutine, so the running check's function survives the launcher.
    const auto hooks = m_hooks;
    for (const auto* check : {&hooks.checkFfmpeg, &hooks.checkFonts}) {
        if (!*check)
            continue;
        QString error;
        try {
            co_await (*check)();
        } catch (...) {
            error = describeCurrentException();
        }
        if (!error.isNull())
            logError(check == &hooks.checkFfmpeg ? QStringLiteral("AppLauncher FFmpeg check error:")
                                                 : QStringLiteral("AppLauncher font check error:"),
                     error);
        if (!self)
            co_return;
    }
    if (self)
        Q_EMIT self->backgroundChecksFinished();
}

QCoro::Task<void> launchApp(std::shared_ptr<AppLauncher> launcher, IntegrationMode mode)
{
    const quint64 generation = ++launchState().generation;
    if (auto previous = launchState().registered) {
        if (previous->isRunning()) {
            // It stops after its current step when it sees the newer generation.
            (void)co_await waitForSignal(previous.get(), &AppLauncher::launchFinished, kPreviousLaunchGrace);
        }
        // If launches 2 and 3 both wait for 1, launch 2 leaves here and only 3 disposes the steps.
        if (superseded(generation))
            co_return;
        // Needed before run(), which appends to m_steps: on a relaunch, previous and launcher are
        // usually the same object.
        co_await previous->disposeTasks();
    }
    if (superseded(generation))
        co_return;
    launchState().registered = launcher;
    co_await launcher->run(mode, generation);
}

QCoro::Task<void> startApp()
{
    auto launcher = launchState().registered;
    if (!launcher)
        launcher = std::make_shared<AppLauncher>();
    co_await launchApp(launcher, currentIntegrationMode());
}

void installRelaunchHandler()
{
    // Dropping a QCoro task does not cancel it, so the launch continues after the handler returns.
    setRelaunchHandler([] { (void)startApp(); });
}

std::shared_ptr<AppLauncher> registeredLauncher()
{
    return launchState().registered;
}

void clearRegisteredLauncher()
{
    // Neither disposes steps nor raises the generation, so a launch in progress is not stopped.
    launchState().registered.reset();
}

} // namespace ltt

#include "moc_app_launcher.cpp"
