/*
 * Checks how safeExecute turns the outcome of an asynchronous call into cubit state, callbacks and
 * an optional return value. The tests hand it a function that yields a task, then block on the
 * outer task with awaitTask and inspect the state left behind. The outcomes covered are a failed
 * result, a thrown exception, a success, and a cubit closed or deleted while the call is pending.
 */
#include "core/base_cubit.h"
#include "support/backend_test.h"

#include <qcoro/qcorotimer.h>

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltt {
namespace {

struct CountState : BaseState {
    int count = 0;
    LTT_FIELDS(CountState, isLoading, errorMessage, count)
    friend bool operator==(const CountState&, const CountState&) = default;
};

// The using-declaration makes change callable from the test bodies, where a success action writes
// count through it.
class CountCubit : public BaseCubit<CountState> {
public:
    CountCubit() : BaseCubit(CountState {}) {}
    using BaseCubit::change;
};

// Suspends on a one-millisecond timer so that the caller holds a task that is still pending. The
// answer is taken by value because the coroutine frame must own it across the suspension.
QCoro::Task<Result<int>> answerLater(Result<int> answer)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    co_return answer;
}

TEST(BaseCubit, aFailureBecomesTheErrorTextAndTheFailureActionNeverAnError)
{
    CountCubit cubit;
    QString failure;
    bool succeeded = false;
    const std::optional<int> value = test::awaitTask(cubit.safeExecute<int>(
        [] { return answerLater(ApiError(ErrorCode::Internal, QStringLiteral("M"))); },
        [&](const int&) { succeeded = true; }, [&](const QString& text) { failure = text; }));
    EXPECT_FALSE(value.has_value());
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(failure, QStringLiteral("Exception: M"));
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Exception: M"));
    EXPECT_FALSE(cubit.state().isLoading);
}

TEST(BaseCubit, aRaisedExceptionIsCaughtAndShownByItsText)
{
    CountCubit cubit;
    // With no co_await or co_return this lambda is a plain function, so it throws when called,
    // before any task exists. The catch must therefore cover the call itself as well as the await.
    const std::optional<int> value = test::awaitTask(cubit.safeExecute<int>(
        []() -> QCoro::Task<Result<int>> { throw InvalidArgument(QStringLiteral("bad")); }));
    EXPECT_FALSE(value.has_value());
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Invalid argument(s): bad"));
}

TEST(BaseCubit, aSuccessClearsTheErrorAndHoldsLoadingOnlyWhileItRuns)
{
    CountCubit cubit;
    cubit.setError(QStringLiteral("old"));
    std::vector<bool> loading;
    // The check on front() below wants the first recorded state to be a loading one, so a replay
    // of the current state on subscribing would break it.
    cubit.subscribe(&cubit, [&](const CountState& s) { loading.push_back(s.isLoading); });
    const std::optional<int> value = test::awaitTask(cubit.safeExecute<int>(
        [] { return answerLater(7); }, [&](const int& v) { cubit.change([&](CountState& s) { s.count = v; }); }));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(cubit.state().count, 7);
    EXPECT_FALSE(cubit.state().errorMessage.has_value());
    ASSERT_FALSE(loading.empty());
    EXPECT_TRUE(loading.front());
    EXPECT_FALSE(cubit.state().isLoading);
}

// Both actions capture the holder: once it is closed or gone, neither may run, whatever the
// answer, and the caller still learns the outcome.
TEST(BaseCubit, aHolderClosedOrDestroyedMidCallReachesNeitherAction)
{
    struct Row {
        const char* name;
        bool destroy;
        bool fails;
    };
    for (const Row& row : {Row {"closed, success", false, false}, Row {"closed, failure", false, true},
                           Row {"destroyed, success", true, false}, Row {"destroyed, failure", true, true}}) {
        SCOPED_TRACE(row.name);
        auto* cubit = new CountCubit;
        // Turns null when the cubit is deleted, so the last block runs for the closed rows alone,
        // where the test still has to free the cubit.
        QPointer<CountCubit> alive(cubit);
        int actions = 0;
        const Result<int> answer = row.fails ? Result<int>(ApiError(ErrorCode::Internal, QStringLiteral("x"))) : Result<int>(1);
        // QCoro tasks start at once, so the call is already under way when the cubit is closed or
        // deleted below.
        auto running = cubit->safeExecute<int>([answer] { return answerLater(answer); }, [&](const int&) { ++actions; },
                                               [&](const QString&) { ++actions; });
        if (row.destroy)
            delete cubit;
        else
            cubit->close();
        const std::optional<int> value = test::awaitTask(std::move(running));
        EXPECT_EQ(value, row.fails ? std::nullopt : std::optional<int>(1));
        EXPECT_EQ(actions, 0);
        if (alive) {
            EXPECT_FALSE(alive->state().errorMessage.has_value());
            delete alive.data();
        }
    }
}

} // namespace
} // namespace ltt
