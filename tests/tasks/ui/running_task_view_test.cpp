/*
 * Drives whole task runs through the running view against the local backend and checks what is
 * reported to the server, what the runner says and how failures travel back. A test usually adds a
 * task that is due, makes the view, starts the run and waits for the expected number of reports.
 * Two further tests call the functions that build the embedded page's arguments directly, without
 * a run. The last one places the sheet in a window. Waiting is done by spinning the event loop,
 * since the answers arrive asynchronously.
 */
#include "run_fixture.h"

#include "tasks/ui/task_execution_view.h"
#include "tasks/ui/task_runner_root.h"
#include "tasks/ui/upcoming_task_view.h"

#include <gtest/gtest.h>

namespace ltt::tasks::test {
namespace {

TEST_F(RunViewsTest, aDueTaskWithoutPublishingRunsUnattendedToCompletedWhileTheSheetIsHidden)
{
    addTask("城市夜跑", at(10));
    m_view = std::make_unique<RunningTaskView>(*m_controller);
    // Records each new pair of step and progress and drops repeats, because the controller also
    // signals changes that touch neither. The view is the connection's context, so the lambda is
    // disconnected when the view goes.
    std::vector<std::pair<TaskExecutionStep, int>> phases;
    QObject::connect(m_controller.get(), &TaskRunnerController::changed, m_view.get(), [&] {
        const auto& state = m_controller->state();
        if (phases.empty() || phases.back() != std::pair {state.runStatus, state.progress})
            phases.emplace_back(state.runStatus, state.progress);
    });
    startDueTask();
    EXPECT_EQ(m_controller->runnerMessage(), QStringLiteral("开始执行任务: 城市夜跑"));

    ASSERT_TRUE(waitForReports(2));
    // Each report reads as task id and status, and the first task added has the id 1. Comparing
    // the whole list also rules out a repeated or extra report.
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 completed"}));
    const backend::Json result = lastResult();
    EXPECT_EQ(result.value("status", ""), "success");
    EXPECT_NE(result.value("content", "").find("城市夜跑"), std::string::npos);
    EXPECT_TRUE(spinUntil([&] { return m_controller->runnerMessage() == QStringLiteral("成功完成任务: 城市夜跑"); }));
    // Starting at 10 must be followed directly by executing at 20. The two assertions against the
    // end keep the iterator valid before it is read.
    const auto starting = std::find(phases.begin(), phases.end(), std::pair {TaskExecutionStep::starting, 10});
    ASSERT_NE(starting, phases.end());
    ASSERT_NE(starting + 1, phases.end());
    EXPECT_EQ(*(starting + 1), std::pair(TaskExecutionStep::executing, 20));
    // The view was never shown, yet the run went through to the end, so running does not depend on
    // the view being visible.
    EXPECT_FALSE(m_view->isVisible());
}

TEST_F(RunViewsTest, aCreationStreamErrorFailsTheRunWithItsText)
{
    addTask("夜跑", at(10));
    // The scripted answer has to be in place before the run starts, as it applies to the next
    // creation request.
    backend::CreationRoutes::scriptNextAnswer(m_backend, {"Err:boom\n\n"});
    QStringList failures;
    m_view = std::make_unique<RunningTaskView>(*m_controller, [&](const QString& id, const QString& message) { failures << id + " " + message; });
    startDueTask();
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 failed"}));
    // The marker before the colon and the trailing blank lines are gone; only the bare text
    // reaches the report, the callback and the message.
    EXPECT_EQ(lastResult(), backend::Json({{"错误信息", "boom"}}));
    EXPECT_EQ(failures, QStringList {QStringLiteral("1 boom")});
    EXPECT_TRUE(spinUntil([&] { return m_controller->runnerMessage() == QStringLiteral("任务执行失败: boom"); }));
}

// A planned run's panel that gives up after its page has gone still ends its run with the
// reason, but never a run that followed the one it belonged to.
TEST_F(RunViewsTest, aPlannedRunsFailureReachesOnlyItsOwnRunEvenAfterItsViewHasGone)
{
    addTask("第一", at(10));
    addTask("第二", at(10, 0, 30));
    // The factory holds its own share of the vector, so the vector stays valid even if the factory
    // is kept after the test body ends.
    auto failures = std::make_shared<std::vector<std::function<void(const QString&)>>>();
    creation::setCreationPanelFactory([failures](const creation::CreationPanelArgs& args, QWidget* parent) {
        // Keeps each run's failure callback, in the order the panels are made, so the test can
        // call it later as a panel that gives up late would.
        failures->push_back(args.failPlannedRun);
        return new QWidget(parent);
    });
    m_view = std::make_unique<RunningTaskView>(*m_controller);
    startDueTask();
    ASSERT_TRUE(spinUntil([&] { return failures->size() == 1; }));
    bool stopped = false;
    // The coroutine's captures live in the lambda object, so the lambda is named and outlives the
    // wait; a temporary could be gone while the coroutine is suspended.
    auto stop = [&]() -> QCoro::Task<> { stopped = co_await m_controller->stopRunningTask(); };
    awaitDone(stop());
    ASSERT_TRUE(stopped);
    // Moves the clock to 10:00:30, when the second task is due.
    m_clock->advance(30'000);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().currentTask && m_service->state().currentTask->id == QStringLiteral("2"); }));
    ASSERT_TRUE(spinUntil([&] { return failures->size() == 2; }));

    ASSERT_TRUE(failures->front());
    // The first run is already cancelled and the second is under way. Its late callback must
    // change nothing, so the reports are compared after giving the loop time to deliver a wrong
    // one.
    failures->front()(QStringLiteral("第一的面板已关闭"));
    ltt::test::spinFor(100);
    EXPECT_EQ(reports(), (std::vector<std::string> {"1 inProgress", "1 cancelled", "2 inProgress"}));
    EXPECT_TRUE(m_service->state().isRunning);

    // Taken as a copy and called after the view is destroyed, so the callback must not rely on the
    // view still being there.
    const std::function<void(const QString&)> second = failures->back();
    m_view.reset();
    ASSERT_TRUE(second);
    second(QStringLiteral("第二的面板已关闭"));
    ASSERT_TRUE(waitForReports(4));
    EXPECT_EQ(reports().back(), "2 failed");
    EXPECT_EQ(lastResult(), backend::Json({{"错误信息", "第二的面板已关闭"}}));
}

TEST_F(RunViewsTest, aSuccessWithEmptyContentFailsTheRunAtOnce)
{
    addTask("空", at(10));
    startDueTask();
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::starting; }));
    // No view exists yet to carry the run on, so the test moves it to executing by hand before
    // handing over a result.
    m_controller->updateProgress(TaskExecutionStep::executing, 20);
    m_view = std::make_unique<RunningTaskView>(*m_controller);
    // The result claims success but its content is empty, and the content decides: the run is
    // reported as failed with a reason of its own.
    m_view->onExecuteSuccess({{"status", "success"}, {"content", ""}}, std::nullopt);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports().back(), "1 failed");
    EXPECT_EQ(lastResult(), backend::Json({{"错误信息", "生成的内容为空，无法创建爆文"}}));
}

TEST_F(RunViewsTest, thePageIsGivenTheTaskSettingsButNotItsCategoriesMemoryOrTargets)
{
    PlannedTask task;
    task.title = QStringLiteral("题");
    task.virtualHumanId = QStringLiteral("vh");
    task.creationConfigs = {{"style", "幽默"}};
    task.creationCategories = {{"style", "语气"}};
    task.memoryPrompt = QStringLiteral("记忆");
    task.webSearchEnabled = true;
    task.templateId = QStringLiteral("t1");
    task.domainId = QStringLiteral("d1");
    task.targetAccountIds = {QStringLiteral("a1")};
    // The two empty arguments are the success and failure handlers, which this test never
    // triggers.
    const creation::InstantCreationPageArgs args = executionPageArgs(task, {}, {});
    EXPECT_EQ(args.title, QStringLiteral("题"));
    EXPECT_TRUE(args.isPlannedTask);
    EXPECT_TRUE(args.isEmbedded);
    EXPECT_EQ(args.virtualHumanId, QStringLiteral("vh"));
    EXPECT_EQ(args.creationConfigs, Json({{"style", "幽默"}}));
    EXPECT_EQ(args.webSearchEnabled, true);
    EXPECT_EQ(args.templateId, QStringLiteral("t1"));
    EXPECT_EQ(args.domainId, QStringLiteral("d1"));
    // The task names a domain but no sub-domain, and the missing value stays missing instead of
    // turning into an empty string.
    EXPECT_FALSE(args.subDomainId.has_value());
}

TEST_F(RunViewsTest, aFinishedCreationIsHandedOnWhileTheConsoleGetsOnlyItsSize)
{
    std::optional<Json> handed;
    std::optional<QStringList> pictures;
    const creation::InstantCreationPageArgs args = executionPageArgs(
        PlannedTask {},
        [&](const Json& result, const std::optional<QStringList>& images) {
            handed = result;
            pictures = images;
        },
        {});
    const Json result {{"title", "题"}, {"content", "第一段不该进日志的正文"}};
    // Only the success call is captured, so the console text checked below comes from handing the
    // result on.
    testing::internal::CaptureStdout();
    args.onSuccess(result, QStringList {QStringLiteral("https://img.example/1.png")});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(handed, result);
    EXPECT_EQ(pictures, QStringList {QStringLiteral("https://img.example/1.png")});
    EXPECT_EQ(console.find("不该进日志"), std::string::npos) << console;
    // The content has 11 characters and there is one picture, so the log line gives just these
    // sizes and none of the text.
    EXPECT_NE(console.find("11 字"), std::string::npos) << console;
    EXPECT_NE(console.find("1 张"), std::string::npos) << console;
}

TEST_F(RunViewsTest, theRootPlacesItsSheetAtTheBottomCentreOnlyWhileThePanelIsShown)
{
    addTask("稍后", at(11));
    awaitDone(m_service->refreshTaskList(true));
    QWidget body;
    body.resize(1200, 800);
    body.show();
    auto* root = new TaskRunnerRoot(&body);
    // The root is given only its parent widget, yet it must work with the same controller as the
    // fixture.
    EXPECT_EQ(&root->controller(), m_controller.get());
    EXPECT_FALSE(root->isVisible());
    m_controller->showPanel();
    ASSERT_TRUE(spinUntil([&] { return root->isVisible(); }));
    // In a body of 1200 by 800 the sheet takes 80% of the width and 70% of the height: 960 by 560.
    // Centred, it starts at x = (1200 - 960) / 2 = 120, and resting on the bottom edge at y = 800
    // - 560 = 240.
    EXPECT_EQ(root->sheetGeometry(), QRect(120, 240, 960, 560));
    // Being visible does not yet mean being in place, so the final geometry is waited for
    // separately.
    EXPECT_TRUE(spinUntil([&] { return root->geometry() == root->sheetGeometry(); }));
    m_controller->hidePanel();
    ASSERT_TRUE(spinUntil([&] { return !root->isVisible(); }));
}

} // namespace
} // namespace ltt::tasks::test
