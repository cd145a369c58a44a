#pragma once

// Waiting in tests: on a condition, never on the clock alone, so that a loaded machine only makes a
// test slower, not red.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace ltt::test {

namespace detail {

// Runs the event loop, sleeping while nothing happens, until `done` holds or `timeoutMs` have
// passed. processEvents() given a time limit drops WaitForMoreEvents and returns at once when
// nothing is pending, so a loop of it keeps a core busy for the whole wait; the loop waits for an
// event instead, and a ticking timer is one, so that a condition no event announces (a thread's
// work, the clock) is still looked at every few milliseconds.
inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace detail

// Runs the event loop until `done` holds or the time is up; answers whether it held.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10'000)
{
    return detail::runEventsUntil(done, timeoutMs);
}

// Runs the event loop for `ms` milliseconds (to see that nothing more arrives).
inline void spinFor(int ms)
{
    (void)detail::runEventsUntil([] { return false; }, ms);
}

} // namespace ltt::test
