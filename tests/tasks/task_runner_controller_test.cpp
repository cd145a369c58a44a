/*
 * Checks how the shared runner controller turns the runner's results into messages, month reloads
 * and menu actions, with a real TaskRunnerService and PlannedCreationBloc behind it and the local
 * back end answering the requests. Tests put tasks on the back end, load them through the service
 * and fire timers by moving the fake clock. Network answers arrive through the event loop, so
 * results are waited for with awaitDone or spinUntil. The controller is reached through free
 * functions, so the fixture registers the service and the store before asking for it and destroys
 * the live one before the registry is emptied.
 */
#include "task_fixture.h"
#include "tasks/planned_creation_bloc.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_init_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::tasks::test {
namespace {

class TaskRunnerControllerTest : public TaskTest {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        m_service = std::make_shared<TaskRunnerService>(m_clock);
        // Both singletons must be in place before the shared controller is asked for. Tests then
        // steer the same instances through m_service and m_store.
        auto& registry = ServiceRegistry::instance();
        registry.registerSingleton<TaskRunnerService>(m_service);
        registry.registerSingleton<PlannedCreationBloc>(m_store);
        m_controller = sharedTaskRunnerController();
    }
    void TearDown() override
    {
        // The live controller need not be m_controller: a test may have destroyed that one and
        // asked for another. Ending whichever is live keeps it from being handed to the next test.
        if (auto live = liveTaskRunnerController())
            live->destroyTaskRunnerController();
        m_controller.reset();
        ServiceRegistry::instance().reset();
        TaskTest::TearDown();
    }

    std::size_t monthLoads(const std::string& month) const
    {
        std::size_t count = 0;
        // The comparison adds 0 or 1, so a request counts when its query is exactly the month and
        // nothing more.
        for (const auto& request : m_backend.requests("/api/v1/ai/tasks"))
            count += request.query == "month=" + month;
        return count;
    }
    void loadMonth(const QString& month)
    {
        m_store->add(planned_creation_event::LoadTasksByMonth {month, std::nullopt, std::nullopt});
        // A failed ASSERT leaves this helper alone, not the calling test, which would go on with
        // an unsettled store.
        ASSERT_TRUE(spinUntil([&] { return m_store->isSettled(); }));
    }

    // Base members are built first, so m_zone is already set when at(10) turns 10:00 local time
    // into the clock's start.
    std::shared_ptr<FakeRunnerClock> m_clock = std::make_shared<FakeRunnerClock>(at(10));
    std::shared_ptr<TaskRunnerService> m_service;
    std::shared_ptr<PlannedCreationBloc> m_store = std::make_shared<PlannedCreationBloc>();
    std::shared_ptr<TaskRunnerController> m_controller;
};

TEST_F(TaskRunnerControllerTest, runningAnUnknownTaskNowShowsTheErrorAndStillRefreshesTheMonth)
{
    // Starts as true so that the false expected below has to come from executeTaskNow.
    bool started = true;
    // The lambda needs a name: a coroutine reads its captures through the closure object, which
    // must live until the coroutine ends.
    auto runNow = [&]() -> QCoro::Task<> { started = co_await m_controller->executeTaskNow(QStringLiteral("404")); };
    awaitDone(runNow());
    EXPECT_FALSE(started);
    ASSERT_TRUE(m_controller->runnerMessage().has_value());
    EXPECT_TRUE(m_controller->runnerMessage()->startsWith(QStringLiteral("执行任务时出错: ")));
    EXPECT_TRUE(m_controller->runnerMessage()->contains(QStringLiteral("找不到指定任务")));
    EXPECT_TRUE(spinUntil([&] { return monthLoads("2024-05") == 1; }));
}

TEST_F(TaskRunnerControllerTest, aForcedRefreshEndsOnUpdatedOnlyWhenTheListCameElseOnItsFailure)
{
    awaitDone(m_controller->refreshTasks(true));
    EXPECT_EQ(m_controller->runnerMessage(), QStringLiteral("任务列表已更新"));

    struct Row {
        const char* what;
        backend::Reply reply;
        QString shown;
    };
    const QString failed = TaskRunnerController::kRefreshFailedMessage;
    const Row rows[] = {
        {"a refusal", backend::Reply::fail(1, "busy"), failed},
        {"a 5xx with an empty body", backend::Reply::text(500, ""), failed},
        {"malformed JSON", backend::Reply::text(200, "{\"code\":0,", "application/json"), failed},
        // The fourth failure in a row: the service's own word on it stays.
        {"a refusal once more", backend::Reply::fail(1, "busy"), QStringLiteral("获取任务列表多次失败，请检查网络连接")},
    };
    // The order of the rows matters, because failures add up in the one service. The success above
    // comes first, then failures one to three show the controller's own text and the fourth shows
    // the service's.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The reply is copied into the handler, which stays registered after this round of the
        // loop until the next round's route takes its place.
        m_backend.route("GET", "/api/v1/ai/today-tasks", [reply = row.reply](const backend::Call&) { return reply; });
        awaitDone(m_controller->refreshTasks(true));
        EXPECT_EQ(m_controller->runnerMessage(), row.shown);
        EXPECT_TRUE(m_controller->isRunnerMessageVisible());
    }
}

TEST_F(TaskRunnerControllerTest, aCalendarOnAnotherMonthOnlyForgetsTodaysMonth)
{
    addTask("may", at(11));
    backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                 {{"title", "march"}, {"scheduledTime", "2024-03-05T09:00:00.000+08:00"}});
    // May is loaded first and March second, so the calendar stands on March while May's list is
    // still kept by month.
    loadMonth(QStringLiteral("2024-05"));
    loadMonth(QStringLiteral("2024-03"));
    ASSERT_EQ(m_store->state().tasks.size(), 1u);

    // May's entry must still exist but be empty, as at() throws on a missing key. The count of May
    // requests stays at 1, which shows that the list was dropped without being fetched again.
    m_controller->refreshPlannedCreationMonth();
    ASSERT_TRUE(spinUntil([&] { return m_store->isSettled(); }));
    EXPECT_TRUE(m_store->state().tasksByMonth.at(QStringLiteral("2024-05")).empty());
    EXPECT_EQ(m_store->state().tasksByMonth.at(QStringLiteral("2024-03")).size(), 1u);
    EXPECT_EQ(m_store->state().tasks.front().title, QStringLiteral("march"));
    EXPECT_EQ(monthLoads("2024-05"), 1u);
}

TEST_F(TaskRunnerControllerTest, aNewerMessageReplacesTheOlderAndStaysForItsFullThreeSeconds)
{
    m_controller->showRunnerMessage(QStringLiteral("first"));
    m_clock->advance(2'000);
    m_controller->showRunnerMessage(QStringLiteral("second"));
    // The first message would have run out kMessageMs after its start, which lies inside this
    // stretch. Were its timer still alive, it would hide the second message early.
    m_clock->advance(TaskRunnerController::kMessageMs - 1);
    EXPECT_TRUE(m_controller->isRunnerMessageVisible());
    EXPECT_EQ(m_controller->runnerMessage(), QStringLiteral("second"));
    m_clock->advance(1);
    EXPECT_FALSE(m_controller->isRunnerMessageVisible());
    EXPECT_FALSE(m_controller->runnerMessage().has_value());
}

TEST_F(TaskRunnerControllerTest, aDestroyedControllerIsReplacedAndItsPendingRefreshIsVoid)
{
    const auto first = m_controller;
    // With S for kStartupRefreshMs, the first controller's refresh is due at S. The second
    // controller is created at S/2, so its own is due at 3S/2. The clock is moved to S/2, S and
    // 3S/2 to tell the two apart.
    m_clock->advance(TaskRunnerController::kStartupRefreshMs / 2);
    first->destroyTaskRunnerController();
    const auto second = sharedTaskRunnerController();
    ASSERT_NE(first, second);
    // The spies are attached after the destruction, so signals sent by destroyTaskRunnerController
    // itself are not counted.
    QSignalSpy oldChanges(first.get(), &TaskRunnerController::changed);
    QSignalSpy newChanges(second.get(), &TaskRunnerController::changed);

    // A refresh marks the runner loading at once, before its request goes out.
    m_clock->advance(TaskRunnerController::kStartupRefreshMs / 2);
    EXPECT_FALSE(m_service->state().isLoading);
    m_clock->advance(TaskRunnerController::kStartupRefreshMs / 2);
    EXPECT_TRUE(m_service->state().isLoading);
    ASSERT_TRUE(spinUntil([&] { return !m_service->state().isLoading; }));
    EXPECT_EQ(m_backend.requests("/api/v1/ai/today-tasks").size(), 1u);
    EXPECT_GT(newChanges.count(), 0);
    EXPECT_EQ(oldChanges.count(), 0);
}

TEST_F(TaskRunnerControllerTest, theStartUpStepCreatesTheServiceAndItsCleanUpMayRunTwice)
{
    auto& registry = ServiceRegistry::instance();
    int created = 0;
    // Takes the place of the instance registered in SetUp. The counter shows that running the step
    // is what makes the registry call the factory, and that it does so once.
    registry.registerLazySingleton<TaskRunnerService>([&] {
        ++created;
        return TaskRunnerService::create(m_clock);
    });
    TaskRunnerInitTask step;
    StartupContext context {registry, IntegrationMode::unitTest, WindowMode::main, std::nullopt, {}};
    awaitDone(step.run(context));
    ASSERT_EQ(created, 1);
    const auto service = registry.get<TaskRunnerService>();
    EXPECT_TRUE(spinUntil([&] { return m_backend.requests("/api/v1/ai/today-tasks").size() == 1u; }));

    awaitDone(step.dispose());
    EXPECT_TRUE(service->isDisposed());
    EXPECT_EQ(liveTaskRunnerController(), nullptr);
    // The second call finds the service disposed and no live controller, and must still finish
    // without bringing one back.
    awaitDone(step.dispose());
    EXPECT_EQ(liveTaskRunnerController(), nullptr);
}

TEST_F(TaskRunnerControllerTest, completingAfterTheWatchdogEndedTheRunReportsNothing)
{
    addTask("late", at(10));
    awaitDone(m_service->refreshTaskList(true));
    // The task is due at 10:00 and the clock stands at 10:00, so moving it by zero is enough to
    // fire the timer.
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().isRunning; }));
    m_clock->advance(6 * 60'000);
    ASSERT_TRUE(waitForReports(2));
    // The message is read once the runner is idle and has finished loading; otherwise a late
    // change from the time-out could be mistaken for an effect of completeTask.
    ASSERT_TRUE(spinUntil([&] { return !m_service->state().isRunning && !m_service->state().isLoading; }));
    const auto message = m_controller->runnerMessage();

    awaitDone(m_controller->completeTask({{"status", "success"}, {"content", "late"}}));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 timeout"}));
    EXPECT_EQ(m_controller->runnerMessage(), message);
}

// What the runner panel's task menu does.
class TaskActionsTest : public TaskRunnerControllerTest {
protected:
    std::vector<backend::Json> statusBodies(const std::string& id) const
    {
        std::vector<backend::Json> out;
        for (const auto& request : m_backend.requests("/api/v1/ai/tasks/" + id + "/update-status"))
            out.push_back(request.json());
        return out;
    }
    // Takes the action as a member pointer so that cancelling and deleting share one driver. The
    // get() is needed because shared_ptr has no ->* operator.
    bool act(QCoro::Task<bool> (TaskRunnerController::*action)(QString), const std::string& id)
    {
        bool result = false;
        auto run = [&]() -> QCoro::Task<> { result = co_await (m_controller.get()->*action)(QString::fromStdString(id)); };
        awaitDone(run());
        return result;
    }
};

TEST_F(TaskActionsTest, cancellingAScheduledTaskSendsCancelledWithoutAResult)
{
    const std::string id = addTask("T", at(11))["id"];
    awaitDone(m_service->refreshTaskList(true));
    EXPECT_TRUE(act(&TaskRunnerController::cancelPlannedTask, id));
    ASSERT_EQ(statusBodies(id).size(), 1u);
    // The result key is sent with an explicit null rather than left out, and the comparison would
    // fail without it.
    EXPECT_EQ(statusBodies(id).front(), (backend::Json {{"status", "cancelled"}, {"executionResult", nullptr}}));
    EXPECT_EQ(m_service->state().tasks.front().status, TaskStatus::cancelled);
    EXPECT_TRUE(spinUntil([&] { return monthLoads("2024-05") >= 1; }));
}

TEST_F(TaskActionsTest, cancellingATaskThatIsNotScheduledAndNotRunningSendsNothing)
{
    // The back end says inProgress, but this runner has not started the task, so neither way of
    // cancelling applies: it is not scheduled and there is no run to stop.
    const std::string id = addTask("T", at(9), "inProgress")["id"];
    awaitDone(m_service->refreshTaskList(true));
    EXPECT_FALSE(act(&TaskRunnerController::cancelPlannedTask, id));
    EXPECT_EQ(m_controller->runnerMessage(), QStringLiteral("只有待执行的任务可以取消"));
    EXPECT_TRUE(statusBodies(id).empty());
}

TEST_F(TaskActionsTest, deletingPostsTheDeletionAndClosesThePreviewOfThatTask)
{
    const std::string id = addTask("T", at(11))["id"];
    addTask("U", at(12));
    awaitDone(m_service->refreshTaskList(true));
    ASSERT_TRUE(m_controller->setPreviewTask(m_service->state().tasks.front()));
    // Messages are gathered on each change because a later one may replace the deletion notice
    // before act returns. Repeats in a row are stored once.
    QStringList messages;
    QObject::connect(m_controller.get(), &TaskRunnerController::changed, m_controller.get(), [&] {
        if (m_controller->runnerMessage() && (messages.isEmpty() || messages.back() != *m_controller->runnerMessage()))
            messages << *m_controller->runnerMessage();
    });
    EXPECT_TRUE(act(&TaskRunnerController::deletePlannedTask, id));
    const auto posts = m_backend.requests("/api/v1/ai/tasks/" + id + "/delete");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts.front().json(), backend::Json::object());
    EXPECT_TRUE(messages.contains(QStringLiteral("已删除任务: T")));
    EXPECT_FALSE(m_controller->previewTask().has_value());
    ASSERT_EQ(m_service->state().tasks.size(), 1u);
    EXPECT_EQ(m_service->state().tasks.front().title, QStringLiteral("U"));
}

TEST_F(TaskActionsTest, theRunningTaskCannotBeDeletedAndItsCancelStopsTheRun)
{
    const std::string id = addTask("T", at(10))["id"];
    awaitDone(m_service->refreshTaskList(true));
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().isRunning; }));
    EXPECT_FALSE(act(&TaskRunnerController::deletePlannedTask, id));
    EXPECT_EQ(m_controller->runnerMessage(), QStringLiteral("正在执行的任务不能删除"));
    EXPECT_TRUE(m_backend.requests("/api/v1/ai/tasks/" + id + "/delete").empty());
    // Unlike deletion, cancelling is allowed for the running task: it ends the run and reports the
    // task as cancelled.
    EXPECT_TRUE(act(&TaskRunnerController::cancelPlannedTask, id));
    EXPECT_FALSE(m_service->state().isRunning);
    EXPECT_EQ(statusBodies(id).back().value("status", ""), "cancelled");
}

} // namespace
} // namespace ltt::tasks::test
