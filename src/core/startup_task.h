#pragma once

// The start-up step interface. It lies in the core, below the features that contribute a step
// (document push, data collection, task runner), so they implement it without linking the
// application module, which links them.

#include "core/service_registry.h"
#include "models/enums.h"
#include "models/user_profile.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ltt {

// Which window a launch opens: nobody signed in → the sign-in window, else the main window.
LTT_ENUM(WindowMode, signIn, main)

// What a launch hands every step.
struct StartupContext {
    ServiceRegistry& registry;
    IntegrationMode mode = IntegrationMode::release;
    WindowMode windowMode = WindowMode::signIn;
    std::optional<UserProfile> currentUser;
    // The window the main-window step opened, for the steps after it.
    QPointer<QWidget> window;
};

class StartupTask {
public:
    virtual ~StartupTask() = default;

    // The step's name in log lines ("AppLauncher run error: <name> …").
    virtual QString name() const = 0;

    // Runs once per launch, awaited before the next step starts. A throw is logged and the
    // launch goes on.
    [[nodiscard]] virtual QCoro::Task<void> run(StartupContext& context) = 0;

    // Runs on a relaunch, before the registry is reset: stop timers, subscriptions, windows.
    [[nodiscard]] virtual QCoro::Task<void> dispose() { co_return; }
};

// A step whose whole work is a periodic timer (the five-second document push, the hourly data
// report). `dispose` is cancelHeldTimer.
class TimerHoldingTask : public StartupTask {
public:
    QCoro::Task<void> dispose() override;

    // Starts (or replaces) the held timer.
    QTimer* holdTimer(int intervalMs, std::function<void()> onTimeout)
    {
        delete m_heldTimer.data();
        auto* timer = new QTimer;
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, std::move(onTimeout));
        m_heldTimer = timer;
        timer->start();
        return timer;
    }
    QTimer* heldTimer() const { return m_heldTimer.data(); }

    ~TimerHoldingTask() override { delete m_heldTimer.data(); }

private:
    friend void cancelHeldTimer(TimerHoldingTask& step);
    QPointer<QTimer> m_heldTimer;
};

// When the step holds a timer that is still active, stops it and forgets it; otherwise nothing.
inline void cancelHeldTimer(TimerHoldingTask& step)
{
    if (!step.m_heldTimer || !step.m_heldTimer->isActive())
        return;
    step.m_heldTimer->stop();
    step.m_heldTimer->deleteLater();
    step.m_heldTimer = nullptr;
}

inline QCoro::Task<void> TimerHoldingTask::dispose()
{
    cancelHeldTimer(*this);
    co_return;
}

} // namespace ltt
