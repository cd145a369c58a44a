#include "desktop/signal_waiter.h"

#include "run_to_end.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>

namespace ltt {
namespace {

using namespace std::chrono_literals;

// The sanitizer build's leak check tells: a wait's own timer must not keep the wait's state alive
// once the wait is over, whether the signal or the timeout ended it.
TEST(SignalWaiterTest, aTimedWaitLeavesNothingBehindWhetherTheSignalOrTheTimeoutEndsIt)
{
    for (int i = 0; i < 8; ++i) {
        QObject sender;
        auto renaming = waitForSignal(&sender, &QObject::objectNameChanged, 5s);
        sender.setObjectName(QStringLiteral("renamed"));
        EXPECT_TRUE(test::runToEnd(std::move(renaming)));
        EXPECT_FALSE(test::runToEnd(waitForSignal(&sender, &QObject::destroyed, 1ms)));
    }
}

} // namespace
} // namespace ltt
