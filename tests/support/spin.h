#pragma once

// Waiting in tests: on a condition, never on the clock alone, so that a loaded machine only makes a
// test slower, not red.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace ltt::test {

// Runs the event loop until `done` holds or the time is up; answers whether it held.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the event loop for `ms` milliseconds (to see that nothing more arrives).
inline void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace ltt::test
