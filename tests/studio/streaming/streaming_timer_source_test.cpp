/*
 * Runs the system timer source in real time to check that a wait fires once, stays silent after
 * cancel, and tolerates being cancelled from its own callback.
 */
#include "studio/streaming/ui/streaming_timer_source.h"
#include "support/spin.h"

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

TEST(SystemStreamingTimers, aWaitFiresOnceUnlessCancelledAndMayCancelItselfWhileFiring)
{
    const std::shared_ptr<StreamingTimerSource> timers = StreamingTimerSource::system();
    int cancelledFired = 0;
    int selfCancelling = 0;
    bool witness = false;
    Subscription cancelled = timers->singleShot(0, [&] { ++cancelledFired; });
    cancelled.cancel();
    Subscription self;
    self = timers->singleShot(0, [&] {
        ++selfCancelling;
        self.cancel(); // the owner released from inside its own wait
    });
    // This longer wait gives the two zero waits time to fire first, which makes the zero count of
    // the cancelled one meaningful.
    Subscription last = timers->singleShot(20, [&] { witness = true; });
    ASSERT_TRUE(ltt::test::spinUntil([&] { return witness; }));
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_EQ(selfCancelling, 1);
    EXPECT_GE(timers->now(), 20);
}

} // namespace
} // namespace ltt::studio
