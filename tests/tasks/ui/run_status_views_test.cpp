/*
 * Checks the texts and small widgets that show a run: countdown, status and phase names, the
 * execution result, the progress header and the run and stop buttons. The first three tests call
 * the formatting functions directly with fixed inputs. The last two need the runner fixture, where
 * tasks are loaded by a refresh and time passes only when the test advances the clock, so
 * countdown texts can be compared exactly.
 */
#include "run_fixture.h"

#include "tasks/ui/execution_result_text.h"
#include "tasks/ui/run_status_views.h"
#include "tasks/ui/upcoming_task_view.h"

#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace ltt::tasks::test {
namespace {

// 90,000 seconds are 86,400 plus 3,600, hence one day and one hour. 3,661 seconds drop their last
// second because two units are already shown. A passed time isn't split into units: -90 stays 90
// negative seconds.
TEST(Countdown, readsTheLargestTwoUnitsAndCountsAPassedTimeInNegativeSeconds)
{
    const std::vector<std::pair<qint64, QString>> rows {
        {90'000, QStringLiteral("1天 1小时")}, {3'661, QStringLiteral("1小时 1分钟")}, {61, QStringLiteral("1分钟 1秒")},
        {59, QStringLiteral("59秒")},         {-5, QStringLiteral("-5秒")},           {-90, QStringLiteral("-90秒")}};
    // The function takes microseconds. The rows use a 64-bit type since 90,000 seconds become
    // 90,000,000,000, too large for 32 bits.
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(countdownText(seconds * 1'000'000), text) << seconds;
}

TEST(RunStatusText, namesEachPhaseAndLeavesTimeoutWithoutAPhaseText)
{
    EXPECT_EQ(runStatusLabelText(TaskExecutionStep::timeout), QStringLiteral("未知状态"));
    EXPECT_EQ(runStatusLabelText(TaskExecutionStep::creating), QStringLiteral("创建爆文中"));
    EXPECT_EQ(runPhaseText(TaskExecutionStep::creating), QStringLiteral("正在创建爆文"));
    EXPECT_TRUE(runPhaseText(TaskExecutionStep::timeout).isEmpty());
    // At 75 percent the fill is 450 of 1000, not 750, so the full bar is narrower than the width
    // passed in.
    EXPECT_DOUBLE_EQ(progressFillWidth(1000, 75), 450.0);
}

TEST(ExecutionResult, showsTheCreatedTextAsMarkdownOtherEntriesAsLabelledLinesAndAnEmptyMapAsNothing)
{
    using Kind = ExecutionResultContent::Kind;
    // A non-empty text under "content" wins over the other entries, so the status isn't shown.
    EXPECT_EQ(executionResultContent(Json {{"status", "success"}, {"content", "# 标题"}}),
              (ExecutionResultContent {Kind::markdown, QStringLiteral("# 标题")}));
    // A run that published nests its result under the task's id.
    EXPECT_EQ(executionResultContent(Json {{"task_id", "7"}, {"result", {{"content", "x"}, {"published", true}, {"platforms", {"发布完成"}}}}}),
              (ExecutionResultContent {Kind::markdown, QStringLiteral("x")}));
    // An empty text doesn't count as content, so the nested entries become labelled lines instead.
    // The task id and the empty content are left out, booleans read as 是, and the list is joined
    // with 、.
    EXPECT_EQ(executionResultContent(Json {{"task_id", "7"}, {"result", {{"content", ""}, {"title", "周报"}, {"published", true},
                                                                         {"platforms", {"头条发布成功", "知乎发布成功"}}, {"success", true}}}}),
              (ExecutionResultContent {Kind::plain, QStringLiteral("标题：周报\n已发布：是\n发布结果：头条发布成功、知乎发布成功\n是否成功：是")}));
    EXPECT_EQ(executionResultContent(Json {{"错误信息", "任务执行超时，系统自动终止"}}),
              (ExecutionResultContent {Kind::plain, QStringLiteral("错误信息：任务执行超时，系统自动终止")}));
    EXPECT_EQ(executionResultContent(Json {{"status", "success"}}), (ExecutionResultContent {Kind::plain, QStringLiteral("状态：成功")}));
    // Only a string is treated as Markdown; a number under the same key becomes a labelled line.
    EXPECT_EQ(executionResultContent(Json {{"content", 3}}), (ExecutionResultContent {Kind::plain, QStringLiteral("内容：3")}));
    EXPECT_EQ(executionResultContent(Json::object()).kind, Kind::nothing);
    EXPECT_EQ(executionResultContent(std::nullopt).kind, Kind::nothing);
    // The detail style prints an empty map as text where the default style shows nothing.
    EXPECT_EQ(executionResultContent(Json::object(), ExecutionResultTextStyle::plannedCreationDetail()).text, QStringLiteral("{}"));

    ExecutionResultText rendered(Json {{"content", "# 标题\n\n正文 `code`"}}, false);
    ASSERT_NE(rendered.browser(), nullptr);
    EXPECT_TRUE(rendered.browser()->toHtml().contains(QStringLiteral("标题")));
    // The heading mark is gone from the plain text, which shows that the Markdown was rendered and
    // not just inserted.
    EXPECT_FALSE(rendered.browser()->toPlainText().contains(QLatin1Char('#')));
}

TEST_F(RunViewsTest, theProgressHeaderFollowsTheRunAndTheUpcomingCardCountsDown)
{
    // Due at 10:01:01 with the clock at 10:00:00, so 61 seconds remain. Advancing 2,000 ms leaves
    // 59.
    addTask("下一个", at(10, 1, 1));
    awaitDone(m_service->refreshTaskList(true));
    UpcomingTaskView upcoming(*m_controller);
    EXPECT_EQ(upcoming.titleText(), QStringLiteral("下一个"));
    EXPECT_EQ(upcoming.countdown(), QStringLiteral("1分钟 1秒"));
    EXPECT_EQ(upcoming.plannedTimeText(), QStringLiteral("计划执行时间: 2024-05-01 10:01"));
    m_clock->advance(2'000);
    EXPECT_EQ(upcoming.countdown(), QStringLiteral("59秒"));

    // Takes the clock to 10:01:02, one second past the due time, so the timer starts the task.
    m_clock->advance(60'000);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().isRunning; }));
    m_controller->updateProgress(TaskExecutionStep::executing, 20);
    m_controller->updateProgress(TaskExecutionStep::creating, 75);
    // Built after both updates, so it has to read the controller's present state and can't rely on
    // a later change.
    RunProgressHeader header(*m_controller);
    EXPECT_EQ(header.percentText(), QStringLiteral("75%"));
    EXPECT_EQ(header.phaseText(), QStringLiteral("正在创建爆文"));
}

TEST_F(RunViewsTest, runNowStartsTheNextTaskAndTheStopButtonEndsItsRun)
{
    // Due an hour after the clock's time, and the clock isn't moved, so only the click can start
    // it.
    addTask("稍后", at(11));
    awaitDone(m_service->refreshTaskList(true));
    UpcomingTaskView upcoming(*m_controller);
    // The card gets a size and is shown so that its button is laid out; mouseClick aims at the
    // middle of the widget.
    upcoming.resize(520, 640);
    upcoming.show();
    auto* runNow = upcoming.findChild<QWidget*>(QStringLiteral("runNow"));
    ASSERT_NE(runNow, nullptr);
    QTest::mouseClick(runNow, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().isRunning; }));
    EXPECT_EQ(m_service->state().currentTask->title, QStringLiteral("稍后"));

    StopTaskButton stop(*m_controller);
    stop.show();
    auto* button = stop.findChild<QWidget*>(QStringLiteral("stopTask"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The run doesn't have to be over when the click returns, so the test waits for the service's
    // state.
    ASSERT_TRUE(spinUntil([&] { return !m_service->state().isRunning; }));
}

} // namespace
} // namespace ltt::tasks::test
