/*
 * Checks the shared frame of the publishers: the retry loop, the progress reports and the cached
 * default headers. The retry tests script what each run does, let retryWithDelay drive the runs,
 * and compare the number of runs, the number of pauses and the final outcome. PauseCounter
 * replaces the real waiting, so the table of retries finishes at once.
 */
#include "publishers/publisher_frame.h"

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::publishers;

namespace {

// Counts the pauses instead of waiting them out.
struct PauseCounter {
    int pauses = 0;
    // Stays at -1 until a pause is asked for, which tells "no pause" from a pause of zero seconds.
    std::chrono::seconds last {-1};
    RetryDelay delay(std::chrono::seconds seconds = std::chrono::seconds(1))
    {
        // The lambda captures this, so the counter has to outlive the retry that uses it.
        return RetryDelay {seconds, [this](std::chrono::seconds asked) -> QCoro::Task<> {
                               ++pauses;
                               last = asked;
                               co_return;
                           }};
    }
};

enum class Attempt { fail, reject, accept, misuse };

struct RetryRow {
    const char* name;
    int maxRetries;
    std::vector<Attempt> attempts; // the last one repeats
    int runs;
    int pauses;
    const char* outcome; // the result's text, or the error's message
};

// The exceptions are kept in the task and surface where it is awaited. A rejected run gives its
// negative number, which the test's predicate r < 0 turns down; an accepted one gives the positive
// number.
QCoro::Task<int> attemptOf(Attempt attempt, int run)
{
    switch (attempt) {
    case Attempt::fail:
        throw AppException(QStringLiteral("refused %1").arg(run));
    case Attempt::misuse:
        (void)Json("not a number").get<int>();
        break;
    case Attempt::reject:
        co_return -run;
    case Attempt::accept:
        break;
    }
    co_return run;
}

} // namespace

TEST(RetryWithDelayTest, runsAtMostOnceMoreThanItsRetriesAndEndsWithTheLastError)
{
    // An error outlives later rejections: with fail then reject, run 3 is rejected but the outcome
    // is "refused 1". Only when no run raised does "Max retries exceeded" appear. A type error
    // from the Json library is not retried at all.
    const std::vector<RetryRow> rows {
        {"no retries", 0, {Attempt::fail}, 1, 0, "refused 1"},
        {"always failing", 3, {Attempt::fail}, 4, 3, "refused 4"},
        {"always rejected", 3, {Attempt::reject}, 4, 3, "Max retries exceeded"},
        {"a failure before a rejection", 2, {Attempt::fail, Attempt::reject}, 3, 2, "refused 1"},
        {"accepted on the second run", 3, {Attempt::fail, Attempt::accept}, 2, 1, "2"},
        {"the program's own error", 3, {Attempt::misuse}, 1, 0, "type_error"},
    };
    for (const RetryRow& row : rows) {
        PauseCounter counter;
        int runs = 0;
        const std::function<QCoro::Task<int>()> action = [&]() {
            ++runs;
            // The index stops at the last attempt: with two attempts, run 3 takes min(2, 1) = 1.
            return attemptOf(row.attempts[std::min<std::size_t>(runs - 1, row.attempts.size() - 1)], runs);
        };
        QString outcome;
        try {
            outcome = QString::number(runToEnd(retryWithDelay<int>(action, row.maxRetries, [](const int& r) { return r < 0; },
                                                                   counter.delay())));
        } catch (const AppException& error) {
            outcome = error.message();
        } catch (const std::exception& error) {
            outcome = QString::fromUtf8(error.what()).contains(QLatin1String("type_error")) ? QStringLiteral("type_error")
                                                                                             : QString::fromUtf8(error.what());
        }
        EXPECT_EQ(runs, row.runs) << row.name;
        EXPECT_EQ(counter.pauses, row.pauses) << row.name;
        EXPECT_EQ(outcome, QString::fromLatin1(row.outcome)) << row.name;
        if (row.pauses > 0)
            EXPECT_EQ(counter.last, std::chrono::seconds(1)) << row.name;
    }
}

TEST(RetryWithDelayTest, pausesOnTheEventLoopTimer)
{
    int runs = 0;
    const std::function<QCoro::Task<int>()> action = [&]() -> QCoro::Task<int> { co_return ++runs; };
    // No pause function is given, so the retry uses its own wait, of zero seconds. Run 1 returns 1
    // and is rejected; run 2 returns 2 and ends the loop.
    const int result = runToEnd(retryWithDelay<int>(action, 2, [](const int& r) { return r < 2; }, RetryDelay {std::chrono::seconds(0), {}}));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(runs, 2);
}

TEST(PublisherFrameTest, reportsCarryTheirStatusAndNeverAZeroErrorCode)
{
    const ProgressReport failed = failureReport(0, QStringLiteral("why"));
    EXPECT_EQ(failed.status, QStringLiteral("failed"));
    // A code of 0 is replaced by -1, so a failure cannot read as success.
    EXPECT_EQ(failed.errorCode, -1);
    EXPECT_EQ(failed.response, Json("why"));
    EXPECT_TRUE(failureReport(100003).response.is_null());

    const ProgressReport done = successReport(PublishResult {QStringLiteral("7"), QStringLiteral("7"), std::nullopt, std::nullopt});
    EXPECT_EQ(done.status, QStringLiteral("success"));
    EXPECT_FALSE(done.errorCode);
    ASSERT_TRUE(done.publishData);
    EXPECT_EQ(done.publishData->toJson().dump(), R"({"publish_id":"7","doc_id":"7","title":null,"cover":null})");
}

TEST(PublisherFrameTest, aDefaultHeaderMapIsBuiltOnceAndHandedOutAsCopies)
{
    int builds = 0;
    DefaultHeaderMap map([&] {
        ++builds;
        return platforms::SiteHeaders {{QStringLiteral("Accept"), QStringLiteral("/")}};
    });
    platforms::SiteHeaders first = map.copy();
    // Changing the copy must not reach the map, which the next copy() proves.
    first.append({QStringLiteral("X-Own"), QStringLiteral("1")});
    EXPECT_EQ(map.copy(), (platforms::SiteHeaders {{QStringLiteral("Accept"), QStringLiteral("/")}}));
    EXPECT_EQ(builds, 1);
    resetDefaultHeaderMaps();
    (void)map.copy();
    EXPECT_EQ(builds, 2);
}

} // namespace ltt::test
