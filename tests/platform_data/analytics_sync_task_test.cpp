/*
 * Drives AnalyticsSyncTask without waiting for real time: timeouts are triggered by hand, and
 * passes wait at a gate that the test opens. The tests follow the step from run through its ticks
 * to dispose, count how many passes start and finish, and check that the step is only made for a
 * signed-in user. Coroutine results are collected through bool flags.
 */
#include "core/startup_steps.h"
#include "platform_data/analytics_sync_task.h"
#include "support/spin.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using data::AnalyticsSyncTask;

// Passes that stay open until the test lets them end.
struct GatedPasses {
    int started = 0;
    int finished = 0;
    QTimer gate;

    // The hour keeps the gate from opening by itself. It must be running, because waiting on an
    // inactive QTimer would return at once.
    GatedPasses() { gate.start(std::chrono::hours(1)); }
    AnalyticsSyncTask::Pass pass()
    {
        return [this]() -> QCoro::Task<> {
            ++started;
            co_await qCoro(&gate).waitForTimeout();
            ++finished;
        };
    }
    // Invoked by name because timeout is a private signal that outside code cannot emit. One call
    // opens the gate for all passes waiting at it.
    void release() { QMetaObject::invokeMethod(&gate, "timeout", Qt::DirectConnection); }
};

void tick(QTimer* timer)
{
    ASSERT_NE(timer, nullptr);
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// QCoro tasks start at once, so done is already true after the call if nothing had to wait. The
// flag is held by reference and must outlive the coroutine.
QCoro::Task<> markDone(QCoro::Task<> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

TEST(AnalyticsSyncTaskTest, runReturnsBeforeItsPassAndTheHourlyTickSkipsWhileItsPassRuns)
{
    // Declared before the step, so it is destroyed after it; the passes use its counters and gate.
    GatedPasses passes;
    AnalyticsSyncTask step(passes.pass());
    StartupContext context {ServiceRegistry::instance()};
    bool ran = false;
    markDone(step.run(context), ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(passes.started, 1);
    EXPECT_EQ(passes.finished, 0);
    QTimer* timer = step.heldTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3'600'000);

    // The start-up pass is not covered by the busy flag: the first tick starts its own.
    tick(timer);
    EXPECT_EQ(passes.started, 2);
    // The pass of the first tick is still open, so this tick starts none. Once both passes have
    // finished, the next tick raises the count to 3.
    tick(timer);
    EXPECT_EQ(passes.started, 2);
    passes.release();
    ASSERT_TRUE(spinUntil([&] { return passes.finished == 2; }));
    tick(timer);
    EXPECT_EQ(passes.started, 3);
    passes.release();

    // Running again keeps the active timer.
    bool again = false;
    markDone(step.run(context), again);
    EXPECT_EQ(step.heldTimer(), timer);

    bool disposed = false;
    markDone(step.dispose(), disposed);
    EXPECT_TRUE(disposed);
    EXPECT_EQ(step.heldTimer(), nullptr);
    bool twice = false;
    markDone(step.dispose(), twice);
    EXPECT_TRUE(twice);
    passes.release();
}

TEST(AnalyticsSyncTaskTest, disposingBeforeATimerWasArmedDoesNothing)
{
    AnalyticsSyncTask step([]() -> QCoro::Task<> { co_return; });
    bool disposed = false;
    markDone(step.dispose(), disposed);
    EXPECT_TRUE(disposed);
    EXPECT_EQ(step.heldTimer(), nullptr);
}

TEST(AnalyticsSyncTaskTest, theStepStandsInItsSlotOnlyForASignedInUser)
{
    data::installPlatformData();
    ServiceRegistry registry;
    StartupContext nobody {registry};
    EXPECT_TRUE(StartupSteps::make(StartupSlot::dataCollection, nobody).empty());
    StartupContext signedIn {registry};
    // An empty profile is enough: the step depends on a user being present, not on the user's
    // data.
    signedIn.currentUser = UserProfile {};
    const auto steps = StartupSteps::make(StartupSlot::dataCollection, signedIn);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.front()->name(), QStringLiteral("AnalyticsSyncTask"));
    // The factories are shared through static functions, so they are removed again to keep them
    // out of other tests.
    StartupSteps::clearFactories();
}

} // namespace
} // namespace ltt::test
