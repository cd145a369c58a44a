/*
 * Supplies the real time and QTimer-based timers behind the runner's clock interface. Timers come
 * back stopped and fire through the event loop of the thread that made them.
 */
#include "tasks/runner_clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace ltt::tasks {

namespace {

class QtRunnerTimer : public RunnerTimer {
public:
    QtRunnerTimer(bool periodic, std::function<void()> onFire)
    {
        // A coarse timer may fire up to 5 % late: a task planned for 10:00 must not start at 10:03.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(!periodic);
        // With the timer as its own context object, the callback goes away together with it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onFire));
    }
    void start(qint64 ms) override
    {
        // QTimer takes an int: -5 becomes 0, and a wait beyond 2,147,483,647 ms fires at that
        // limit, after about 24.8 days.
        m_timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

QDateTime RunnerClock::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<RunnerTimer> RunnerClock::makeTimer(bool periodic, std::function<void()> onFire) const
{
    return std::make_unique<QtRunnerTimer>(periodic, std::move(onFire));
}

std::shared_ptr<RunnerClock> RunnerClock::system()
{
    static const auto clock = std::make_shared<RunnerClock>();
    return clock;
}

} // namespace ltt::tasks
