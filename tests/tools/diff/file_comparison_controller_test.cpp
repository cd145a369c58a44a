/*
 * Drives the controller through whole comparisons and checks what it publishes: the result, the
 * error text, the computing flag and the changed signal. Some tests use the real diff, others pass
 * in a compare function that throws, blocks or polls its stop token, so that failure and overlap
 * happen at a chosen moment. Answers arrive through the event loop, so a test spins it until the
 * expected state appears, or for a fixed time to show that nothing more happens.
 */
#include "tools/diff/file_comparison_controller.h"

#include "support/spin.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ltt::diff {
namespace {

DiffFileInfo file(const QString& name, const QString& content)
{
    return {name, content, QStringLiteral("markdown"), QDateTime::currentDateTimeUtc()};
}

// A result that names the texts it was made from, so a test can tell two results apart.
DiffResult tagged(const QString& left, const QString& right)
{
    // Both texts must be non-empty, because first(1) takes their first character. tagged("quick",
    // "1") holds a deleted "q" and an inserted "1", which differs from the "s" of "slow".
    auto [leftLines, rightLines] = alignDiffLines({{DiffOperation::Kind::Delete, left.first(1)}, {DiffOperation::Kind::Insert, right.first(1)}});
    return {std::move(leftLines), std::move(rightLines)};
}

TEST(FileComparisonController, bothFilesChosenCompareAfterTheNextFrameAndEmptyingASlotKeepsTheResult)
{
    FileComparisonController controller;
    controller.handleFilesSelected(file("a.md", "one\ntwo"), file("b.md", "one\nthree"));
    // Selecting both files just schedules the comparison, so right after the call there is neither
    // a running computation nor a result.
    EXPECT_FALSE(controller.isComputing());
    EXPECT_FALSE(controller.comparisonResult());
    ASSERT_TRUE(test::spinUntil([&] { return controller.comparisonResult().has_value(); }));
    EXPECT_FALSE(controller.isComputing());
    EXPECT_EQ(*controller.comparisonResult(), computeFileDiff("one\ntwo", "one\nthree"));

    controller.handleFilesSelected(file("a.md", "one"), std::nullopt);
    EXPECT_TRUE(controller.comparisonResult());
    EXPECT_FALSE(controller.hasBothFiles());
}

TEST(FileComparisonController, aFailureShowsItsTextAndRetryComparesAgain)
{
    // Atomic because the compare function may run on another thread than the test body, which
    // reads the count at the end.
    std::atomic<int> calls = 0;
    FileComparisonController controller([&](const QString& left, const QString& right, std::stop_token) {
        if (++calls == 1)
            throw std::runtime_error("boom");
        return tagged(left, right);
    });
    controller.setLeftCompareFile(file("a.md", "x"));
    controller.setRightCompareFile(file("b.md", "y"));
    (void)controller.runFileComparison();
    ASSERT_TRUE(test::spinUntil([&] { return controller.errorMessage().has_value(); }));
    EXPECT_EQ(*controller.errorMessage(), QStringLiteral("计算差异时出错: boom"));
    EXPECT_FALSE(controller.isComputing());
    EXPECT_FALSE(controller.comparisonResult());

    // The retry may finish before it returns, so its first notification is what tells that it
    // cleared the error and started computing.
    std::optional<bool> computingAtFirstChange;
    std::optional<bool> errorAtFirstChange;
    QObject::connect(&controller, &FileComparisonController::changed, [&] {
        if (computingAtFirstChange)
            return;
        computingAtFirstChange = controller.isComputing();
        errorAtFirstChange = controller.errorMessage().has_value();
    });
    controller.retryComparison();
    // An optional that was never filled equals neither true nor false, so these two checks also
    // fail when the retry sends no notification at all.
    EXPECT_EQ(computingAtFirstChange, true);
    EXPECT_EQ(errorAtFirstChange, false);
    ASSERT_TRUE(test::spinUntil([&] { return controller.comparisonResult().has_value(); }));
    EXPECT_EQ(*controller.comparisonResult(), tagged("x", "y"));
    EXPECT_EQ(calls, 2);
}

TEST(FileComparisonController, ofTwoOverlappingComparisonsOnlyTheLaterIsStored)
{
    // The semaphore and the flag are declared before the controller, whose compare function refers
    // to them, so they are destroyed after it.
    QSemaphore releaseFirst;
    std::atomic<bool> firstDone = false;
    FileComparisonController controller([&](const QString& left, const QString& right, std::stop_token) {
        // Holds back the first comparison until the test releases it, while the one for "quick"
        // passes straight through and finishes first.
        if (left == QLatin1String("slow")) {
            releaseFirst.acquire();
            firstDone = true;
        }
        return tagged(left, right);
    });
    controller.setLeftCompareFile(file("a.md", "slow"));
    controller.setRightCompareFile(file("b.md", "1"));
    (void)controller.runFileComparison();
    controller.setLeftCompareFile(file("c.md", "quick"));
    (void)controller.runFileComparison();
    ASSERT_TRUE(test::spinUntil([&] { return controller.comparisonResult().has_value(); }));
    EXPECT_EQ(*controller.comparisonResult(), tagged("quick", "1"));

    releaseFirst.release();
    ASSERT_TRUE(test::spinUntil([&] { return firstDone.load(); }));
    // The late answer of the first comparison comes back through the event loop; give it the
    // chance and check that it changed nothing.
    int changes = 0;
    // Connected after the quick result has arrived, so the counter sees just what the late answer
    // might cause.
    QObject::connect(&controller, &FileComparisonController::changed, [&] { ++changes; });
    test::spinFor(300);
    EXPECT_EQ(*controller.comparisonResult(), tagged("quick", "1"));
    EXPECT_EQ(changes, 0);
}

// What ends the wish for a running comparison's result: a later comparison, or the page going.
struct StopCase {
    const char* name;
    std::function<void(FileComparisonController&)> end;
};

TEST(FileComparisonController, aComparisonWhoseResultIsNoLongerWantedIsAskedToStop)
{
    const StopCase cases[] = {
        {"a later comparison", [](FileComparisonController& controller) {
             controller.setLeftCompareFile(file("c.md", "quick"));
             (void)controller.runFileComparison();
         }},
        {"closing", [](FileComparisonController& controller) { controller.close(); }},
    };
    for (const StopCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Fresh flags for each row, outside the inner block so that they outlive the controller
        // whose compare function writes them.
        std::atomic<bool> started = false;
        std::atomic<bool> stopped = false;
        std::atomic<bool> done = false;
        {
            FileComparisonController controller([&](const QString& left, const QString& right, std::stop_token stop) {
                if (left == QLatin1String("slow")) {
                    started = true;
                    // Bounded, so that a stop never asked for fails the test instead of hanging it.
                    QElapsedTimer waited;
                    waited.start();
                    while (!stop.stop_requested() && waited.elapsed() < 10'000)
                        QThread::msleep(1);
                    // Stored before done, so once the test sees done set, stopped holds its final
                    // value.
                    stopped = stop.stop_requested();
                    done = true;
                }
                return tagged(left, right);
            });
            controller.setLeftCompareFile(file("a.md", "slow"));
            controller.setRightCompareFile(file("b.md", "1"));
            (void)controller.runFileComparison();
            ASSERT_TRUE(test::spinUntil([&] { return started.load(); }));
            row.end(controller);
            // The 20 seconds exceed the 10 second bound in the compare function, so a missed stop
            // shows up as the failed check on stopped and not as a timeout here.
            ASSERT_TRUE(test::spinUntil([&] { return done.load(); }, 20'000));
            EXPECT_TRUE(stopped);
            test::spinFor(50);
            // A later comparison may have stored its own result by now and closing leaves none, so
            // the check rules out just the slow one.
            EXPECT_NE(controller.comparisonResult(), std::optional<DiffResult>(tagged("slow", "1")));
        }
    }
}

TEST(FileComparisonController, theModeSurvivesNewComparisonsAndOneFileComparesNothing)
{
    FileComparisonController controller;
    controller.toggleRenderedView();
    controller.setLeftCompareFile(file("a.md", "x"));
    (void)controller.runFileComparison();
    // With the right slot empty the call starts nothing.
    EXPECT_FALSE(controller.isComputing());
    controller.handleFilesSelected(file("a.md", "x"), file("b.md", "y"));
    ASSERT_TRUE(test::spinUntil([&] { return controller.comparisonResult().has_value(); }));
    EXPECT_TRUE(controller.showRenderedView());
}

TEST(FileComparisonController, aClosedControllerNeitherComparesNorNotifies)
{
    FileComparisonController controller;
    int changes = 0;
    QObject::connect(&controller, &FileComparisonController::changed, [&] { ++changes; });
    controller.handleFilesSelected(file("a.md", "x"), file("b.md", "y"));
    // The selection itself may notify, so the count is taken after it. Closing comes before the
    // event loop runs again, while the comparison is still waiting for its frame.
    const int before = changes;
    controller.close();
    test::spinFor(200);
    EXPECT_EQ(changes, before);
    EXPECT_FALSE(controller.comparisonResult());
}

} // namespace
} // namespace ltt::diff
