/*
 * Tests the runner service from loading the day's list to the final status report, against the
 * local back end. The usual path is that a reload arms the timer for the next task, moving the
 * fake clock fires it, the service asks the server about the task, reports inProgress and runs it
 * until the test completes, fails, cancels or outlasts it. The back end's request log shows which
 * reports went out and in what order. Timers follow the fake clock while requests take real time,
 * so a clock step is usually followed by a wait before the next one.
 */
#include "task_fixture.h"

#include "app/log_capture.h"
#include "core/app_config.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ltt::tasks::test {
namespace {

using backend::Call;
using backend::Reply;

// Holds a service without a journal, so nothing of a run is kept for a later instance. Ids are
// expected to follow the order of adding: the first task added is "1", the second "2".
class TaskRunnerServiceTest : public TaskTest {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        m_service = std::make_shared<TaskRunnerService>(m_clock);
        // The second callback gathers status messages whenever it is handed a state that has one.
        // The same text can come more than once, so tests ask whether the list contains it instead
        // of comparing positions.
        m_service->setRunnerCallbacks({}, [this](const TaskRunnerState& s) {
            if (s.statusMessage)
                m_messages << *s.statusMessage;
        });
    }
    void TearDown() override
    {
        // Disposed while the back end and the signed-in user are still there, before the base
        // class takes its part down.
        m_service->dispose();
        TaskTest::TearDown();
    }

    void reload() { awaitDone(m_service->refreshTaskList(true)); }
    const TaskRunnerState& state() const { return m_service->state(); }
    bool waitUntilRunning(const QString& id)
    {
        // The id is compared as well, since after one run ends another task may be the one
        // running.
        return spinUntil([&] { return state().isRunning && state().currentTask && state().currentTask->id == id; });
    }
    bool waitUntilIdle()
    {
        // isRunning alone is not enough: while a start is still being checked with the server it
        // is false, and a test would take that for idle. A reload under way also counts as busy.
        return spinUntil([&] { return !state().isRunning && !m_service->isStarting() && !state().isLoading; });
    }
    // Loads the day and lets the timer fire for the overdue task `id`; answers when it runs.
    bool runDueTask(const QString& id)
    {
        reload();
        m_clock->advance(0);
        return waitUntilRunning(id);
    }
    // Replaces the status report route; `answer` decides per request, null lets the store act.
    void interceptReports(std::function<std::optional<Reply>(const std::string& status)> answer)
    {
        m_backend.route("POST", "/api/v1/ai/tasks/:taskId/update-status", [this, answer](const Call& call) {
            // The handler takes the place of the built-in route, so for a null answer it has to
            // store the status itself and return the task as changed.
            if (auto reply = answer(call.body.value("status", std::string())))
                return *reply;
            const std::string id = call.pathParam("taskId");
            setServerStatus(id, call.body.value("status", std::string()));
            return Reply::ok(*backend::TaskRoutes::task(m_backend, id));
        });
    }

    std::shared_ptr<FakeRunnerClock> m_clock = std::make_shared<FakeRunnerClock>(at(10));
    std::shared_ptr<TaskRunnerService> m_service;
    QStringList m_messages;
};

// The seconds count from 10:01:00, the moment of the timer's first fire, not from the start of the
// test.
struct DueCase {
    int secondsAhead;
    bool starts;
};

class TaskRunnerDueTest : public TaskRunnerServiceTest, public ::testing::WithParamInterface<DueCase> {};

// The timer is armed for at most a minute, so it fires a minute after the reload, when the task
// still lies a few seconds ahead.
TEST_P(TaskRunnerDueTest, aTaskLessThanFiveSecondsAheadOfTheFireStarts)
{
    const auto task = addTask("ahead", at(10, 1, GetParam().secondsAhead));
    reload();
    // nextRunTime holds the task's own time, 10:01:04 or 10:01:05, and not the earlier moment at
    // which the capped timer fires.
    ASSERT_EQ(state().nextRunTime, at(10, 1, GetParam().secondsAhead));
    m_clock->advance(TaskRunnerService::kMaxTimerMs);
    // At the fire 4 s are still within the window and 5 s are not. In the second case the timer is
    // armed again and the task starts 5 s later, exactly at its time.
    EXPECT_EQ(m_service->isStarting(), GetParam().starts);
    if (GetParam().starts) {
        EXPECT_TRUE(waitUntilRunning(QString::fromStdString(task["id"])));
    } else {
        EXPECT_EQ(state().nextRunTime, at(10, 1, GetParam().secondsAhead));
        m_clock->advance(GetParam().secondsAhead * 1000);
        EXPECT_TRUE(waitUntilRunning(QString::fromStdString(task["id"])));
    }
}

INSTANTIATE_TEST_SUITE_P(Window, TaskRunnerDueTest, ::testing::Values(DueCase {4, true}, DueCase {5, false}),
                         [](const auto& info) { return "ahead" + std::to_string(info.param.secondsAhead) + "s"; });

TEST_F(TaskRunnerServiceTest, equalTimesRunInServerOrderBackToBackWithTheExactStartBody)
{
    addTask("first", at(10));
    addTask("second", at(10));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    const auto start = m_backend.requests("/api/v1/ai/tasks/1/update-status");
    ASSERT_EQ(start.size(), 1u);
    // Compared as raw text, so the order of the keys and the explicit null are part of what is
    // checked.
    EXPECT_EQ(start.front().body, R"({"status":"inProgress","executionResult":null})");
    EXPECT_EQ(state().progress, 10);
    EXPECT_EQ(state().runStatus, TaskExecutionStep::starting);

    awaitDone(m_service->completeRunningTask({{"status", "success"}, {"content", "text"}}));
    // The second task has been due since 10:00 as well, so it needs no clock time, only a chance
    // for the timer to fire.
    m_clock->advance(0);
    ASSERT_TRUE(waitUntilRunning(QStringLiteral("2")));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 completed", "2 inProgress"}));
    EXPECT_EQ(serverStatus("1"), "completed");
}

// The status the server holds when the timer's check asks, and whether the task may still run with
// it.
struct VerdictCase {
    const char* serverStatus;
    bool runs;
};

class TaskRunnerVerdictTest : public TaskRunnerServiceTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(TaskRunnerVerdictTest, theServersStatusDecidesAndTheTimerStaysArmedForTheNext)
{
    addTask("checked", at(10));
    addTask("next", at(10, 0, 30));
    reload();
    // Changed after the reload, so the local copy still says scheduled and the difference can only
    // be found by the check before the start.
    setServerStatus("1", GetParam().serverStatus);
    m_clock->advance(0);
    if (GetParam().runs) {
        EXPECT_TRUE(waitUntilRunning(QStringLiteral("1")));
        EXPECT_EQ(reports(), std::vector<std::string> {"1 inProgress"});
        return;
    }
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(reports().empty());
    // The refused start also corrects the local copy, so the task no longer counts as the next one
    // and the timer moves on to 10:00:30.
    EXPECT_EQ(state().tasks.front().status, TaskStatus::completed);
    EXPECT_EQ(state().nextRunTime, at(10, 0, 30));
    m_clock->advance(30'000);
    EXPECT_TRUE(waitUntilRunning(QStringLiteral("2")));
}

INSTANTIATE_TEST_SUITE_P(Statuses, TaskRunnerVerdictTest,
                         ::testing::Values(VerdictCase {"completed", false}, VerdictCase {"paused", true},
                                           VerdictCase {"timeout", true}),
                         [](const auto& info) { return std::string(info.param.serverStatus); });

TEST_F(TaskRunnerServiceTest, progressIsClampedToPercent)
{
    addTask("clamped", at(10));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    m_service->updateRunProgress(TaskExecutionStep::executing, 150);
    EXPECT_EQ(state().progress, 100);
    // The value may also fall: after 100 a report of -5 gives 0, so progress is limited to its
    // range but not forced to rise.
    m_service->updateRunProgress(TaskExecutionStep::executing, -5);
    EXPECT_EQ(state().progress, 0);
    EXPECT_EQ(state().runStatus, TaskExecutionStep::executing);
}

TEST_F(TaskRunnerServiceTest, aRunStillExecutingSixMinutesAfterItsStartTimesOut)
{
    addTask("slow", at(10));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    m_service->updateRunProgress(TaskExecutionStep::executing, 20);
    // After five minutes the run goes on, and the sixth brings the total to the limit. Stopping in
    // between shows that the time-out does not come early.
    m_clock->advance(5 * 60'000);
    EXPECT_TRUE(state().isRunning);
    m_clock->advance(60'000);
    ASSERT_TRUE(waitForReports(2));
    ASSERT_TRUE(waitUntilIdle());
    const auto sent = m_backend.requests("/api/v1/ai/tasks/1/update-status");
    EXPECT_EQ(sent.back().body, R"({"status":"timeout","executionResult":{"错误信息":"任务执行超时，系统自动终止"}})");
    EXPECT_TRUE(m_messages.contains(QStringLiteral("任务执行超时: slow")));
    // Counted again once idle, so that a second timeout report sent while the run was being closed
    // would show.
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(TaskRunnerServiceTest, cancellingWhileTheServerIsDownStillEndsIdleWithTheTaskCancelled)
{
    addTask("stopped", at(10));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    // The start has been reported by now, so the report that cannot get through is the
    // cancellation.
    m_backend.stop();
    bool cancelled = false;
    auto cancel = [&]() -> QCoro::Task<> { cancelled = co_await m_service->cancelRunningTask(); };
    awaitDone(cancel());
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(state().isRunning);
    EXPECT_EQ(state().runStatus, TaskExecutionStep::none);
    EXPECT_EQ(state().tasks.front().status, TaskStatus::cancelled);
    // The cancellation holds locally at once, and its report is kept to be sent later instead of
    // being lost.
    EXPECT_EQ(m_service->unsentReportCount(), 1);
}

TEST_F(TaskRunnerServiceTest, failedReloadsKeepTheListAndTimerAndTheFourthTellsTheUser)
{
    addTask("kept", at(11));
    reload();
    m_backend.route("GET", "/api/v1/ai/today-tasks", [](const Call&) { return Reply::text(500, "down"); });
    for (int failure = 1; failure <= 4; ++failure) {
        // Cleared in each round, so the check sees this failure's messages alone. Failures 1 to 3
        // must not give the warning and the fourth must.
        m_messages.clear();
        reload();
        EXPECT_EQ(m_messages.contains(QStringLiteral("获取任务列表多次失败，请检查网络连接")), failure >= 4) << failure;
        EXPECT_EQ(state().tasks.size(), 1u);
        EXPECT_EQ(state().nextRunTime, at(11));
    }
    // The route still answers 500, so the emptied list cannot come from the server. Without a
    // stored user the reload drops the tasks and sets the failure count back to 0.
    ASSERT_TRUE(clearStoredUser().ok());
    reload();
    EXPECT_TRUE(state().tasks.empty());
    EXPECT_EQ(m_service->refreshFailureCount(), 0);
}

TEST_F(TaskRunnerServiceTest, aRunNowWhileTheTimersStartIsVerifyingIsRefused)
{
    addTask("once", at(10));
    reload();
    m_clock->advance(0);
    // The flag is set as soon as the timer fires, before the server's answer has been handled.
    // This is the gap in which a second start could slip in.
    ASSERT_TRUE(m_service->isStarting());
    bool second = true;
    auto runNow = [&]() -> QCoro::Task<> { second = co_await m_service->executeTask(state().tasks.front()); };
    awaitDone(runNow());
    EXPECT_FALSE(second);
    ASSERT_TRUE(waitUntilRunning(QStringLiteral("1")));
    // A single inProgress report shows that the refused call did not start the task a second time.
    EXPECT_EQ(reports(), std::vector<std::string> {"1 inProgress"});
}

TEST_F(TaskRunnerServiceTest, afterAFailedRunTheNextTaskRunsAtItsTime)
{
    addTask("fails", at(10));
    addTask("later", at(10, 0, 30));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    // Ending a run as failed must leave the timer armed for 10:00:30; the 30 s step below would
    // otherwise start nothing.
    awaitDone(m_service->failRunningTask(QStringLiteral("boom")));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(m_messages.contains(QStringLiteral("boom")));
    EXPECT_EQ(state().nextRunTime, at(10, 0, 30));
    m_clock->advance(30'000);
    ASSERT_TRUE(waitUntilRunning(QStringLiteral("2")));
    EXPECT_EQ(m_backend.requests("/api/v1/ai/tasks/1/update-status").back().body,
              R"({"status":"failed","executionResult":{"错误信息":"boom"}})");
}

TEST_F(TaskRunnerServiceTest, aRefusedStartIsReportedFailedAndNotStartedAgain)
{
    addTask("refused", at(10));
    // Only the start is refused. The failed report that follows returns nullopt and so reaches the
    // store.
    interceptReports([](const std::string& status) -> std::optional<Reply> {
        if (status == "inProgress")
            return Reply::fail(1, "不允许");
        return std::nullopt;
    });
    reload();
    m_clock->advance(0);
    ASSERT_TRUE(waitForReports(2));
    ASSERT_TRUE(waitUntilIdle());
    // The task's time has passed, so a runner that still saw it as scheduled would try again in
    // this minute and add a third report.
    m_clock->advance(TaskRunnerService::kMaxTimerMs);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 failed"}));
    EXPECT_EQ(state().tasks.front().status, TaskStatus::failed);
    EXPECT_FALSE(state().nextRunTime.has_value());
}

TEST_F(TaskRunnerServiceTest, aCheckThatGetsNoAnswerIsTriedAgainAMinuteLater)
{
    addTask("retried", at(10));
    reload();
    // The back end cannot be reached for the check.
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:9"));
    m_clock->advance(0);
    ASSERT_TRUE(waitUntilIdle());
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + baseUrl());
    // The retry is set from the moment of the failed check, 10:00 plus kVerifyRetryMs, and not
    // from the task's own time. Nothing has to be reloaded for it.
    EXPECT_EQ(state().nextRunTime, at(10, 1));
    EXPECT_FALSE(state().isRunning);

    m_clock->advance(TaskRunnerService::kVerifyRetryMs);
    EXPECT_TRUE(waitUntilRunning(QStringLiteral("1")));
}

TEST_F(TaskRunnerServiceTest, aCheckAnsweredByAServerErrorPageIsTriedAgainAtTheNextCheckAndTheLogSaysSo)
{
    // Created before the clock moves, since it has to be listening when the check writes its line.
    ltt::test::LogCapture log;
    addTask("retried", at(10));
    reload();
    // Counts the checks: number one gets the error page and later ones the real task. It is atomic
    // because the handler and the test both use it.
    auto pages = std::make_shared<std::atomic<int>>(0);
    m_backend.route("GET", "/api/v1/ai/tasks/:taskId", [this, pages](const Call& call) {
        if (pages->fetch_add(1) == 0)
            return Reply::text(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
        return Reply::ok(*backend::TaskRoutes::task(m_backend, call.pathParam("taskId")));
    });
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return pages->load() == 1; }));
    ASSERT_TRUE(waitUntilIdle());
    // A server error says nothing about the task itself, so the task stays eligible, in contrast
    // to a refused check.
    EXPECT_FALSE(m_service->isPassedOver(QStringLiteral("1")));
    EXPECT_EQ(state().nextRunTime, at(10, 1));
    EXPECT_TRUE(log.text().contains(QStringLiteral("任务 1 的检查遇到服务器错误，下次检查时重试: 服务器返回了无法识别的内容 (HTTP 502 Bad Gateway)")))
        << log.text().toStdString();

    m_clock->advance(TaskRunnerService::kVerifyRetryMs);
    EXPECT_TRUE(waitUntilRunning(QStringLiteral("1")));
}

struct RejectedCheckCase {
    const char* name;
    Reply reply;
};

class TaskRunnerRejectedCheckTest : public TaskRunnerServiceTest, public ::testing::WithParamInterface<RejectedCheckCase> {};

// The earliest task of the day, deleted elsewhere or unreadable, must not hold back the others;
// the log says the check was refused.
TEST_P(TaskRunnerRejectedCheckTest, aRejectedCheckPassesThatTaskOverReloadsAndTheLaterTaskRunsAtItsTime)
{
    addTask("gone", at(10));
    addTask("later", at(10, 0, 30));
    reload();
    const Reply rejected = GetParam().reply;
    m_backend.route("GET", "/api/v1/ai/tasks/:taskId", [this, rejected](const Call& call) {
        if (call.pathParam("taskId") == "1")
            return rejected;
        return Reply::ok(*backend::TaskRoutes::task(m_backend, call.pathParam("taskId")));
    });
    ltt::test::LogCapture log;
    // Taken before the timer fires. The rejection leads to a reload of its own, and waiting for
    // the count to grow shows that the reload has been asked for.
    const std::size_t reloadsBefore = m_backend.requests("/api/v1/ai/today-tasks").size();
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_backend.requests("/api/v1/ai/today-tasks").size() > reloadsBefore; }));
    ASSERT_TRUE(waitUntilIdle());
    // The back end's list still holds task 1 as scheduled at 10:00, so the mark has to survive the
    // reload. Without it task 1 would again be the next one and keep "later" waiting.
    EXPECT_TRUE(m_service->isPassedOver(QStringLiteral("1")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("任务 1 的检查被拒绝，本次不再自动执行"))) << log.text().toStdString();
    EXPECT_EQ(state().nextRunTime, at(10, 0, 30));
    m_clock->advance(30'000);
    ASSERT_TRUE(waitUntilRunning(QStringLiteral("2")));
    EXPECT_EQ(reports(), std::vector<std::string> {"2 inProgress"});
}

// The second case is a successful answer whose scheduledTime is a number instead of a time string,
// so it cannot be read as a task. It is treated like the refusal.
INSTANTIATE_TEST_SUITE_P(
    Checks, TaskRunnerRejectedCheckTest,
    ::testing::Values(RejectedCheckCase {"refused", Reply::fail(404, "任务不存在")},
                      RejectedCheckCase {"unreadable", Reply::ok({{"id", "1"}, {"scheduledTime", 5}})}),
    [](const auto& info) { return std::string(info.param.name); });

struct PublishingStopCase {
    const char* name;
    bool sent;       // the publishing leg had sent something when asked to stop
    bool byWatchdog; // else the user's stop
    // The status reported when the stop takes effect. When sending had begun, the report is
    // completed and this word goes into its interruptedBy.
    const char* ended;
};

class TaskRunnerPublishingStopTest : public TaskRunnerServiceTest, public ::testing::WithParamInterface<PublishingStopCase> {};

// An article that is going out cannot be called cancelled or timed out: the run waits for the
// publishers and its report says what went out.
TEST_P(TaskRunnerPublishingStopTest, aStopOrTimeOutEndsOnlyWhatHasNotBeenSent)
{
    const PublishingStopCase& c = GetParam();
    addTask("publishes", at(10));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    m_service->updateRunProgress(TaskExecutionStep::executing, 20);
    m_service->updateRunProgress(TaskExecutionStep::creating, 75);
    int asked = 0;
    // The service calls this to ask whether the publishing may be stopped. True means that nothing
    // has gone out and the run may end now, false that it has to wait.
    m_service->setRunPublishing(QStringLiteral("1"), [&] {
        ++asked;
        return !c.sent;
    });
    if (c.byWatchdog) {
        m_clock->advance(6 * 60'000);
        ASSERT_TRUE(spinUntil([&] { return asked > 0; }));
    } else {
        bool stopped = !c.sent;
        auto stop = [&]() -> QCoro::Task<> { stopped = co_await m_service->cancelRunningTask(); };
        awaitDone(stop());
        EXPECT_EQ(stopped, !c.sent);
    }
    // Nothing had been sent, so the stop is final: the second report carries cancelled or timeout
    // and there are no publishers to wait for.
    if (!c.sent) {
        ASSERT_TRUE(waitForReports(2));
        EXPECT_EQ(reports().back(), std::string("1 ") + c.ended);
        return;
    }
    EXPECT_TRUE(state().isRunning);
    EXPECT_TRUE(m_service->isWaitingForPublishers());
    EXPECT_TRUE(m_messages.contains(TaskRunnerService::kStopWaitsForPublishers));
    // Two more minutes pass without a second report, so the run that is waiting is not cut off by
    // the time-out it has already met.
    m_clock->advance(2 * 60'000);
    EXPECT_EQ(reports(), std::vector<std::string> {"1 inProgress"});
    awaitDone(m_service->completeRunningTask(
        {{"task_id", "1"}, {"result", {{"published", true}, {"platforms", {"知乎 演示用户: 发布成功"}}, {"success", true}}}}));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 completed"}));
    const auto sent = m_backend.requests("/api/v1/ai/tasks/1/update-status");
    const auto result = sent.back().json()["executionResult"];
    EXPECT_EQ(result["result"]["platforms"], backend::Json::array({"知乎 演示用户: 发布成功"}));
    // The run counts as completed because the article went out, yet the result keeps a note of
    // what tried to end it.
    EXPECT_EQ(result.value("interruptedBy", std::string()), c.ended);
}

INSTANTIATE_TEST_SUITE_P(Legs, TaskRunnerPublishingStopTest,
                         ::testing::Values(PublishingStopCase {"stopBeforeSending", false, false, "cancelled"},
                                           PublishingStopCase {"stopWhileSending", true, false, "cancelled"},
                                           PublishingStopCase {"timeoutBeforeSending", false, true, "timeout"},
                                           PublishingStopCase {"timeoutWhileSending", true, true, "timeout"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PublishersWaitCase {
    const char* name;
    bool anySucceeded; // when the wait for the publishers ended
    // The status expected at the end of the wait: completed when at least one publisher had
    // succeeded, otherwise failed.
    const char* ended;
};

class TaskRunnerPublishersWaitTest : public TaskRunnerServiceTest, public ::testing::WithParamInterface<PublishersWaitCase> {};

// A job that went out is never called timed out, which would run the task and publish it again:
// the end of the wait reports what the publishers had said, and their later success is reported.
TEST_P(TaskRunnerPublishersWaitTest, theEndOfTheWaitReportsWhatThePublishersHadSaidAndALaterSuccessIsReportedAgain)
{
    const PublishersWaitCase& c = GetParam();
    addTask("publishes", at(10));
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    m_service->updateRunProgress(TaskExecutionStep::executing, 20);
    m_service->updateRunProgress(TaskExecutionStep::creating, 75);
    const std::string line = c.anySucceeded ? "知乎 演示用户: 发布成功" : "知乎 演示用户: 发布中，未返回结果 (40%)";
    // The first function refuses the stop, which puts the run into waiting. The second is the
    // snapshot the service uses when the wait ends: whether anything succeeded, and the result to
    // report.
    m_service->setRunPublishing(QStringLiteral("1"), [] { return false; }, [&] {
        return TaskRunnerService::PublishingSoFar {
            c.anySucceeded, Json {{"task_id", "1"}, {"result", {{"published", c.anySucceeded}, {"platforms", {line}}, {"success", false}}}}};
    });
    m_clock->advance(6 * 60'000);
    ASSERT_TRUE(spinUntil([&] { return m_service->isWaitingForPublishers(); }));
    // Two minutes more than the grace period, so the end of the wait lies well inside the step.
    m_clock->advance((TaskRunnerService::kPublishersGraceMinutes + 2) * 60'000);
    ASSERT_TRUE(waitForReports(2));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", std::string("1 ") + c.ended}));
    const auto ending = m_backend.requests("/api/v1/ai/tasks/1/update-status").back().json()["executionResult"];
    EXPECT_EQ(ending["result"]["platforms"], backend::Json::array({line}));
    EXPECT_EQ(ending.value("错误信息", std::string()), TaskRunnerService::kPublishersUnreported.toStdString());
    EXPECT_EQ(ending.value("interruptedBy", std::string()), "timeout");

    // The publishers' answer after the run is over. It replaces the earlier ending with completed,
    // both on the back end and in the local list.
    const Json late {{"task_id", "1"}, {"result", {{"published", true}, {"platforms", {"知乎 演示用户: 发布成功"}}, {"success", true}}}};
    bool reported = false;
    auto report = [&]() -> QCoro::Task<> { reported = co_await m_service->reportLatePublishing(QStringLiteral("1"), late); };
    awaitDone(report());
    EXPECT_TRUE(reported);
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", std::string("1 ") + c.ended, "1 completed"}));
    EXPECT_EQ(m_backend.requests("/api/v1/ai/tasks/1/update-status").back().json()["executionResult"]["result"]["success"], true);
    EXPECT_EQ(state().tasks.front().status, TaskStatus::completed);
    // The same coroutine is run a second time with the same result. It must give false, as the
    // late success has already been reported.
    awaitDone(report());
    EXPECT_FALSE(reported) << "a run is reported again once";
}

INSTANTIATE_TEST_SUITE_P(Waits, TaskRunnerPublishersWaitTest,
                         ::testing::Values(PublishersWaitCase {"noneSucceeded", false, "failed"},
                                           PublishersWaitCase {"oneSucceeded", true, "completed"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LostReportCase {
    const char* name;
    enum class Way { lostOnTheWay, serverErrorPage, refused } way;
    // The reports the back end should have received by the end, including those it answered with
    // an error.
    std::vector<std::string> reports;
};

class TaskRunnerLostReportTest : public TaskRunnerServiceTest, public ::testing::WithParamInterface<LostReportCase> {};

TEST_P(TaskRunnerLostReportTest, aCompletionThatDidNotLandIsSentAgainAtTheNextReloadARefusedOneIsNot)
{
    using Way = LostReportCase::Way;
    addTask("done", at(10));
    auto first = std::make_shared<bool>(true);
    const Way way = GetParam().way;
    interceptReports([first, way](const std::string& status) -> std::optional<Reply> {
        // The order of the conditions matters: exchange comes last, so the flag is used up by the
        // first completed report and not by the inProgress one. Every later completed report
        // reaches the store.
        if (way == Way::lostOnTheWay || status != "completed" || !std::exchange(*first, false))
            return std::nullopt;
        if (way == Way::serverErrorPage)
            return Reply::text(502, "<html><body>502 Bad Gateway</body></html>", "text/html");
        return Reply::fail(1, "拒绝");
    });
    ASSERT_TRUE(runDueTask(QStringLiteral("1")));
    // Lost on the way: the back end cannot be reached as the run ends.
    if (way == Way::lostOnTheWay)
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:9"));
    // In the lost case this report does not reach the back end, so the log shows completed once.
    // The error page is logged and then followed by a second attempt, which makes two. A refusal
    // is logged once and not repeated.
    awaitDone(m_service->completeRunningTask({{"status", "success"}, {"content", "text"}}));
    ASSERT_TRUE(waitUntilIdle());
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + baseUrl());
    // The reload is what sends a kept report again. In each case nothing is left unsent
    // afterwards.
    reload();
    EXPECT_EQ(reports(), GetParam().reports);
    EXPECT_EQ(m_service->unsentReportCount(), 0);
    // A refused completion is given up, so the server's status stays at inProgress.
    EXPECT_EQ(serverStatus("1"), way == Way::refused ? "inProgress" : "completed");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, TaskRunnerLostReportTest,
    ::testing::Values(LostReportCase {"lost", LostReportCase::Way::lostOnTheWay, {"1 inProgress", "1 completed"}},
                      LostReportCase {"serverErrorPage", LostReportCase::Way::serverErrorPage, {"1 inProgress", "1 completed", "1 completed"}},
                      LostReportCase {"refused", LostReportCase::Way::refused, {"1 inProgress", "1 completed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tests of this class create their own services, which share the clock and the journal, to
// play the application before and after a restart. The fixture's m_service is not loaded in them.
class TaskRunnerJournalTest : public TaskRunnerServiceTest {
protected:
    std::shared_ptr<RunJournal> journal() const { return m_journal; }
    // Declared before the journal, whose path is taken from it when the members are initialised.
    ltt::test::TempDataDir m_dir;
    std::shared_ptr<RunJournal> m_journal = std::make_shared<RunJournal>(m_dir.file(QStringLiteral("task_runs/user.json")));
};

// The application goes away mid-run (a quit, a relaunch, a crash) and starts again.
TEST_F(TaskRunnerJournalTest, aRunCutOffByTheApplicationsEndIsReportedFailedAtTheNextStartAndCanRunAgain)
{
    addTask("overnight", at(10));
    auto first = std::make_shared<TaskRunnerService>(m_clock, m_journal);
    awaitDone(first->refreshTaskList(true));
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return first->state().isRunning; }));
    first->updateRunProgress(TaskExecutionStep::executing, 20);
    ASSERT_TRUE(m_journal->read().run);
    EXPECT_EQ(m_journal->read().run->phase, QStringLiteral("executing"));
    // Stands in for the application's end. Disposing sends no report, so the server keeps
    // inProgress and the journal is the one record of the cut-off run.
    first->dispose();
    first.reset();
    EXPECT_EQ(serverStatus("1"), "inProgress");

    // No reload is asked for here: create by itself finds the unfinished run in the journal and
    // reports it as failed.
    auto second = TaskRunnerService::create(m_clock, m_journal);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 failed"}));
    EXPECT_EQ(m_backend.requests("/api/v1/ai/tasks/1/update-status").back().body,
              R"({"status":"failed","executionResult":{"错误信息":"应用在任务执行中退出"}})");
    ASSERT_TRUE(spinUntil([&] {
        return !second->state().isLoading && second->state().tasks.size() == 1 && second->state().tasks.front().status == TaskStatus::failed;
    }));
    EXPECT_TRUE(m_journal->read().empty());

    bool again = false;
    // A failed task is not started by the timer again, but an explicit call may still run it.
    auto runAgain = [&]() -> QCoro::Task<> { again = co_await second->executeTask(second->state().tasks.front()); };
    awaitDone(runAgain());
    EXPECT_TRUE(again);
    EXPECT_EQ(reports().back(), "1 inProgress");
    // TearDown disposes only m_service, so a service made in a test has to be disposed here.
    second->dispose();
}

TEST_F(TaskRunnerJournalTest, aFinalReportLostBeforeTheApplicationsEndGoesOutAtTheNextStart)
{
    addTask("done", at(10));
    auto first = std::make_shared<TaskRunnerService>(m_clock, m_journal);
    awaitDone(first->refreshTaskList(true));
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return first->state().isRunning; }));
    // The back end cannot be reached as the run ends. (A cut-off answer would not do: the client
    // may read it as a whole but unreadable answer, which is a refusal, not a report still to send.)
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:9"));
    awaitDone(first->completeRunningTask({{"status", "success"}, {"content", "text"}}));
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + baseUrl());
    first->dispose();
    first.reset();
    // The run itself is over and gone from the journal, and only its report is left. The next
    // start therefore sends the completion and does not report the run as failed.
    ASSERT_EQ(m_journal->read().unsentReports.size(), 1u);
    EXPECT_FALSE(m_journal->read().run);

    m_backend.route("POST", "/api/v1/ai/tasks/:taskId/update-status", [this](const Call& call) {
        setServerStatus(call.pathParam("taskId"), call.body.value("status", std::string()));
        return Reply::ok(*backend::TaskRoutes::task(m_backend, call.pathParam("taskId")));
    });
    auto second = TaskRunnerService::create(m_clock, m_journal);
    ASSERT_TRUE(spinUntil([&] { return serverStatus("1") == "completed"; }));
    // The server's status changes before its answer is back. The journal is cleared after that
    // answer, so it needs a wait of its own.
    ASSERT_TRUE(spinUntil([&] { return !second->state().isLoading && m_journal->read().empty(); }));
    second->dispose();
}

// A reload that answers after a later forced one must not bring its older list back.
TEST_F(TaskRunnerServiceTest, aSlowReloadOvertakenByAForcedOneDropsItsOlderList)
{
    addTask("first", at(11));
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto calls = std::make_shared<std::atomic<int>>(0);
    m_backend.route("GET", "/api/v1/ai/today-tasks", [this, released, calls](const Call& call) {
        // The list is copied before the wait below, so the held-back answer contains "first" and
        // not the task added later.
        const backend::Json list = m_backend.withState([&](backend::Json& state) { return state["plannedTasks"][call.userId]; });
        if (++*calls == 1) {
            while (!*released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Reply::ok(list);
    });
    auto slow = std::make_shared<bool>(false);
    // Started without waiting for its end, as awaitDone would spin until the time limit on an
    // answer that is being held back.
    finishInto(m_service->refreshTaskList(true), slow);
    // The counter rises after the handler has copied its list, so from here on a new task is
    // certain to be missing from the slow answer.
    ASSERT_TRUE(spinUntil([&] { return *calls == 1; }));
    addTask("second", at(12));
    reload();
    ASSERT_EQ(state().tasks.size(), 2u);
    *released = true;
    // Waits until the slow reload has taken in its answer; checking earlier would prove nothing
    // about the older list being dropped.
    ASSERT_TRUE(spinUntil([&] { return *slow; }));
    EXPECT_EQ(state().tasks.size(), 2u);
    EXPECT_EQ(state().nextRunTime, at(11));
    EXPECT_FALSE(state().isLoading);
}

TEST_F(TaskRunnerServiceTest, deletingOnTheServerPostsAnEmptyBodyAndTheTimerFollowsTheShorterList)
{
    const auto early = addTask("early", at(11));
    addTask("late", at(12));
    reload();
    bool deleted = false;
    // Kept as a named lambda because it is run twice: once for a task that exists and once after
    // it has gone.
    auto remove = [&]() -> QCoro::Task<> { deleted = co_await m_service->deletePlannedTaskOnServer(QString::fromStdString(early["id"])); };
    awaitDone(remove());
    EXPECT_TRUE(deleted);
    const auto posts = m_backend.requests("/api/v1/ai/tasks/" + std::string(early["id"]) + "/delete");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts.front().method, "POST");
    EXPECT_EQ(posts.front().json(), backend::Json::object());
    ASSERT_EQ(state().tasks.size(), 1u);
    EXPECT_EQ(state().tasks.front().title, QStringLiteral("late"));
    // Removing the 11:00 task moves the timer to 12:00, the time of the task that remains.
    EXPECT_EQ(state().nextRunTime, at(12));
    EXPECT_FALSE(state().isLoading);

    // Gone already: the back end refuses, and nothing changes here.
    awaitDone(remove());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(state().tasks.size(), 1u);
}

} // namespace
} // namespace ltt::tasks::test
