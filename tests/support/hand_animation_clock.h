#pragma once

// Qt's animations read their time from the thread's animation driver. While a test holds this
// clock, every animation of the thread moves only when the test moves the clock, so the middle of
// a 500 ms animation is seen at 250 ms however loaded the machine is.

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace ltt::test {

class HandAnimationClock : public QAnimationDriver {
public:
    HandAnimationClock() { install(); }
    ~HandAnimationClock() override { uninstall(); }
    HandAnimationClock(const HandAnimationClock&) = delete;
    HandAnimationClock& operator=(const HandAnimationClock&) = delete;

    qint64 elapsed() const override { return m_elapsed; }

    // Moves every running animation on by `ms`. A started animation joins Qt's animation timer
    // through two queued calls: the clock first lets those happen.
    void advanceBy(int ms)
    {
        for (int turn = 0; turn < kJoiningTurns; ++turn)
            QCoreApplication::processEvents();
        m_elapsed += ms;
        advanceAnimation();
        QCoreApplication::processEvents();
    }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    static constexpr int kJoiningTurns = 3;
    qint64 m_elapsed = 0;
};

} // namespace ltt::test
