#pragma once

// A runner clock that moves only when a test says so: advance() walks the time forward and fires
// every timer that falls due on the way, at its own moment and in order, so a six-minute watchdog
// or a three-second message takes no time at all and cannot be hurried or delayed by the machine.

#include "tasks/runner_clock.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ltt::tasks::test {

class FakeRunnerClock : public RunnerClock {
public:
    explicit FakeRunnerClock(QDateTime start) : m_now(std::move(start)) {}
    ~FakeRunnerClock() override
    {
        for (Timer* timer : m_timers)
            timer->m_clock = nullptr;
    }

    QDateTime now() const override { return m_now; }

    std::unique_ptr<RunnerTimer> makeTimer(bool periodic, std::function<void()> onFire) const override
    {
        auto* self = const_cast<FakeRunnerClock*>(this);
        auto timer = std::make_unique<Timer>(self, periodic, std::move(onFire));
        self->m_timers.push_back(timer.get());
        return timer;
    }

    // Sets the time without firing anything, as a clock set by hand (backwards too).
    void setNow(QDateTime now) { m_now = std::move(now); }

    // Moves the time on by `ms`, firing the timers due up to then (also those due right now).
    void advance(qint64 ms)
    {
        const QDateTime target = m_now.addMSecs(ms);
        while (Timer* timer = nextDue(target)) {
            m_now = timer->m_due;
            if (timer->m_periodic)
                timer->m_due = timer->m_due.addMSecs(std::max<qint64>(timer->m_interval, 1));
            else
                timer->m_active = false;
            timer->m_onFire();
        }
        m_now = target;
    }

private:
    class Timer : public RunnerTimer {
    public:
        Timer(FakeRunnerClock* clock, bool periodic, std::function<void()> onFire)
            : m_clock(clock), m_periodic(periodic), m_onFire(std::move(onFire))
        {
        }
        ~Timer() override
        {
            if (m_clock)
                std::erase(m_clock->m_timers, this);
        }
        void start(qint64 ms) override
        {
            m_interval = std::max<qint64>(ms, 0);
            m_due = m_clock->m_now.addMSecs(m_interval);
            m_order = ++m_clock->m_serial;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        FakeRunnerClock* m_clock;
        bool m_periodic;
        std::function<void()> m_onFire;
        bool m_active = false;
        qint64 m_interval = 0;
        QDateTime m_due;
        quint64 m_order = 0;
    };

    Timer* nextDue(const QDateTime& limit) const
    {
        Timer* best = nullptr;
        for (Timer* timer : m_timers) {
            if (!timer->m_active || timer->m_due > limit)
                continue;
            if (!best || timer->m_due < best->m_due || (timer->m_due == best->m_due && timer->m_order < best->m_order))
                best = timer;
        }
        return best;
    }

    QDateTime m_now;
    std::vector<Timer*> m_timers;
    quint64 m_serial = 0;
};

} // namespace ltt::tasks::test
