#pragma once

// Where the runner takes the time and its timers from. The system clock uses precise Qt timers;
// tests put in a clock of their own that moves only when told, so a six-minute watchdog or a
// three-second message runs in no time and never depends on the machine's speed.

#include <QDateTime>

#include <functional>
#include <memory>

namespace ltt::tasks {

class RunnerTimer {
public:
    virtual ~RunnerTimer() = default;
    // (Re)starts the timer to fire `ms` of its clock's time from now (at once for ms <= 0).
    virtual void start(qint64 ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class RunnerClock {
public:
    virtual ~RunnerClock() = default;
    virtual QDateTime now() const;
    // A stopped timer that calls `onFire` once per start (single shot) or every interval.
    virtual std::unique_ptr<RunnerTimer> makeTimer(bool periodic, std::function<void()> onFire) const;

    static std::shared_ptr<RunnerClock> system();
};

} // namespace ltt::tasks
