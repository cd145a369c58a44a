/*
 * Pins down the pure rules behind the runner's texts, colours, menus and choice of detail view,
 * with no widgets, service or event loop involved. Each test feeds plain values, with the present
 * time passed in as an argument where it matters, and compares exact results. Durations go in as
 * microseconds and come out as text or as value and unit boxes. The cases sit mostly at limits,
 * such as just over five minutes late, a progress outside 0 to 1, or a clock that went backwards.
 */
#include "tasks/task_runner_state.h"
#include "tasks/ui/runner_view_rules.h"

#include <gtest/gtest.h>

namespace ltt::tasks::runner {
namespace {

// Countdown inputs are in microseconds, so a second is 1'000'000; passing milliseconds would
// shrink every duration a thousandfold.
constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

struct HeaderCase {
    const char* name;
    qint64 micros;
    const char* chip;
    const char* sentence;
    std::vector<CountdownBox> boxes;
};

class HeaderCountdownTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCountdownTest, chipSentenceAndBubbleBoxes)
{
    const HeaderCountdown countdown = nextTaskCountdown(GetParam().micros);
    EXPECT_EQ(countdown.text, QString::fromUtf8(GetParam().chip));
    EXPECT_EQ(countdown.sentence, QString::fromUtf8(GetParam().sentence));
    // The boxes are derived from the countdown computed above, not from the raw microseconds, so
    // this also checks that the two functions fit together.
    EXPECT_EQ(bubbleCountdownBoxes(countdown), GetParam().boxes);
}

// The sentence drops a zero part where the boxes keep it: 2 days, 3 hours and 4 seconds reads
// without minutes, yet shows a 0 minute box. The seconds box is padded to two digits, the others
// are not. Half a second past still reads 00:00, while 1.2 seconds past switches to the "about to
// run" wording; both give no boxes. The 1.2 is written as times 12, then divided by 10, to stay in
// whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderCountdownTest,
    ::testing::Values(
        HeaderCase {"hourAndMinutes", kHour + 5 * kMinute + 9 * kSecond, "1:05", "下一个任务将在 1小时5分钟9秒 后执行",
                    {{"1", "小时"}, {"5", "分"}, {"09", "秒"}}},
        HeaderCase {"days", 2 * kDay + 3 * kHour + 4 * kSecond, "2d", "下一个任务将在 2天3小时4秒 后执行",
                    {{"2", "天"}, {"3", "小时"}, {"0", "分"}, {"04", "秒"}}},
        HeaderCase {"minutesAndSeconds", 4 * kMinute + 7 * kSecond, "04:07", "下一个任务将在 4分钟7秒 后执行",
                    {{"4", "分"}, {"07", "秒"}}},
        HeaderCase {"halfASecondPast", -kSecond / 2, "00:00", "下一个任务将在 0秒 后执行", {}},
        HeaderCase {"overASecondPast", -kSecond * 12 / 10, "即将", "即将执行", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerHeaderRules, badgeRunChipAndBubbleTitles)
{
    EXPECT_EQ(pendingBadgeText(0), QString());
    // Nine is the last count shown as it is; from ten on the badge is capped at 9+.
    EXPECT_EQ(pendingBadgeText(9), QStringLiteral("9"));
    EXPECT_EQ(pendingBadgeText(10), QStringLiteral("9+"));

    // The flag matters as well as the step: a run without a known step gets a general label and no
    // colour of its own, and the executing step without a run gets another label again.
    EXPECT_EQ(runChip(TaskExecutionStep::none, true).label, QStringLiteral("执行中"));
    EXPECT_FALSE(runChip(TaskExecutionStep::none, true).color.has_value());
    EXPECT_EQ(runChip(TaskExecutionStep::executing, true).color, QColor(0x61, 0x57, 0xCB));
    EXPECT_EQ(runChip(TaskExecutionStep::failed, true).icon, QStringLiteral("assets/icons/24x/danger-circle.svg"));
    EXPECT_EQ(runChip(TaskExecutionStep::executing, false).label, QStringLiteral("处理中"));

    // Running without a task gives the general title. Once a task and a step are known, the title
    // becomes the step's wording followed by the task's title.
    BubbleInputs running {.isRunning = true};
    EXPECT_EQ(bubbleTitle(running), QStringLiteral("正在执行AI任务"));
    PlannedTask task;
    task.title = QStringLiteral("T");
    running.currentTask = task;
    running.runStatus = TaskExecutionStep::creating;
    EXPECT_EQ(bubbleTitle(running), QStringLiteral("创建内容中: T"));
    // The persona's name only adds a second line; without it the title ends after the count of
    // waiting tasks.
    EXPECT_EQ(bubbleTitle({.pendingCount = 2, .nextVirtualHumanName = QStringLiteral("小岚")}),
              QStringLiteral("有 2 个待执行AI任务\n下一个任务由 小岚 执行"));
    EXPECT_EQ(bubbleTitle({.pendingCount = 2}), QStringLiteral("有 2 个待执行AI任务"));
    EXPECT_EQ(bubbleTitle({.isLoading = true}), QStringLiteral("正在同步任务数据..."));
    EXPECT_EQ(bubbleTitle({}), QStringLiteral("任务管理"));

    // Success or failure is read from the message text itself, so rewording a runner message can
    // change the colour it is shown in.
    EXPECT_TRUE(isRunnerErrorMessage(QStringLiteral("开始执行任务失败，请稍后再试")));
    EXPECT_TRUE(isRunnerErrorMessage(QStringLiteral("执行任务时出错: 错误")));
    EXPECT_FALSE(isRunnerErrorMessage(QStringLiteral("任务列表已更新")));
}

TEST(TaskPreviewRules, progressIsAFractionTruncatedToWholePercent)
{
    struct Row {
        TaskStatus status;
        double progress;
        const char* percent;
    };
    // Completed wins over the stored number, so 0.3 shows 100%. Otherwise the fraction is clamped
    // to 0 to 1 and cut, not rounded: 0.456 gives 45%, 40 gives 100% and -2 gives 0%.
    for (const Row& row : {Row {TaskStatus::completed, 0.3, "100%"}, Row {TaskStatus::inProgress, 0.456, "45%"},
                           Row {TaskStatus::failed, 40, "100%"}, Row {TaskStatus::scheduled, -2, "0%"}})
        EXPECT_EQ(progressPercentText(previewProgressFraction(row.status, row.progress)), QString::fromUtf8(row.percent))
            << row.progress;
    EXPECT_EQ(previewStatusColor(TaskStatus::failed), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(previewStatusLabel(TaskStatus::scheduled), QStringLiteral("计划中"));
}

TEST(TaskPreviewRules, platformLabelsCompareKeysAndLogTonesTakeTheFirstTestThatHolds)
{
    EXPECT_EQ(taskPlatformLabel(QStringLiteral("wechat")), QStringLiteral("微信"));
    EXPECT_EQ(taskPlatformLabel(QStringLiteral("xiaohongshu")), QStringLiteral("小红书"));
    // Equality, not a substring: the calendar's own labels test substrings.
    EXPECT_EQ(taskPlatformLabel(QStringLiteral("toutiao_video")), QStringLiteral("toutiao_video"));

    struct Row {
        const char* line;
        LogTone tone;
    };
    // A line can hold several telling words, so the order of tests decides. The first row speaks
    // of both success and failure and counts as an error; the second holds a warning and a
    // completion and counts as a warning.
    for (const Row& row : {Row {"发布成功但统计失败", LogTone::error}, Row {"警告: 已完成", LogTone::warning},
                           Row {"生成完成", LogTone::success}, Row {"出现错误", LogTone::error}, Row {"开始", LogTone::neutral}})
        EXPECT_EQ(logLineTone(QString::fromUtf8(row.line)), row.tone) << row.line;
}

TEST(TaskPreviewRules, logLinesShowLocalTimesAndStatusLabelsInsteadOfWireWords)
{
    // The expected text is worked out from the UTC moment through the machine's own time zone, so
    // the test passes wherever it runs. 10:00:05.123 at +08:00 is the same moment as 02:00:05Z,
    // and the milliseconds are dropped.
    const QString local = QDateTime(QDate(2024, 5, 1), QTime(2, 0, 5), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(executionLogLineText(QStringLiteral("2024-05-01T10:00:05.123+08:00 inProgress")), local + QStringLiteral(" 进行中"));
    EXPECT_EQ(executionLogLineText(QStringLiteral("2024-05-01T02:00:05Z completed")), local + QStringLiteral(" 已完成"));
    // The tone is taken from the translated line, so the Chinese label has to count as a success
    // just as a written message would.
    EXPECT_EQ(logLineTone(executionLogLineText(QStringLiteral("2024-05-01T02:00:05Z completed"))), LogTone::success);
    EXPECT_EQ(executionLogLineText(QStringLiteral("开始生成内容")), QStringLiteral("开始生成内容"));
    // A first word that starts with T but is no timestamp stays as it is, while the status word
    // after it is still replaced.
    EXPECT_EQ(executionLogLineText(QStringLiteral("Tomorrow failed")), QStringLiteral("Tomorrow 失败"));
}

TEST(RunnerTaskListRules, overdueAfterFiveMinutesAndMenusByStatus)
{
    const QDateTime now(QDate(2024, 5, 1), QTime(10, 0));
    PlannedTask task;
    // The limit is 300 seconds: 301 seconds late is overdue, 240 is still within the allowance.
    task.scheduledTime = now.addSecs(-301);
    EXPECT_TRUE(isOverdue(task, now));
    task.scheduledTime = now.addSecs(-240);
    EXPECT_FALSE(isOverdue(task, now));
    task.scheduledTime = now.addSecs(-301);
    // The same 301 seconds no longer count once the task is paused, so the status matters as well
    // as the time.
    task.status = TaskStatus::paused;
    EXPECT_FALSE(isOverdue(task, now));

    using A = TaskAction;
    // The vectors are compared whole, so the order of the menu entries is fixed too. A task in
    // progress can be cancelled but not removed, and a finished one can be removed but not run
    // again, unless it failed.
    EXPECT_EQ(taskActions(TaskStatus::scheduled), (std::vector {A::execute, A::cancel, A::remove}));
    EXPECT_EQ(taskActions(TaskStatus::paused), (std::vector {A::execute, A::remove}));
    EXPECT_EQ(taskActions(TaskStatus::inProgress), (std::vector {A::cancel}));
    EXPECT_EQ(taskActions(TaskStatus::failed), (std::vector {A::execute, A::remove}));
    for (const TaskStatus status : {TaskStatus::completed, TaskStatus::timeout, TaskStatus::cancelled})
        EXPECT_EQ(taskActions(status), (std::vector {A::remove}));
}

TEST(ScheduledCardRules, boxesCountDownAndALateTaskCountsUp)
{
    const ScheduledCountdown soon = scheduledCountdown(kHour + 2 * kMinute + 3 * kSecond);
    EXPECT_FALSE(soon.overdue);
    // Unlike the header's boxes, every number here is padded to two digits.
    EXPECT_EQ(soon.boxes, (std::vector<CountdownBox> {{"01", "时"}, {"02", "分"}, {"03", "秒"}}));
    // From a day upwards the boxes show days, hours and minutes and leave the seconds out, which
    // keeps them at three.
    EXPECT_EQ(scheduledCountdown(2 * kDay + 5 * kHour + 7 * kMinute).boxes,
              (std::vector<CountdownBox> {{"02", "天"}, {"05", "时"}, {"07", "分"}}));
    // Past the time the sign is dropped and the boxes count up: 90 seconds late reads 00, 01, 30.
    const ScheduledCountdown late = scheduledCountdown(-90 * kSecond);
    EXPECT_TRUE(late.overdue);
    EXPECT_EQ(late.boxes, (std::vector<CountdownBox> {{"00", "时"}, {"01", "分"}, {"30", "秒"}}));
}

TEST(RunnerPanelRules, theDetailAreaFollowsItsOrderAndKeepsARunWhateverTheList)
{
    PlannedTask a;
    a.id = QStringLiteral("a");
    PlannedTask b;
    b.id = QStringLiteral("b");
    TaskRunnerState state;
    state.tasks = {a, b};
    // The second argument is the previewed task and the third the next one to run. A next task
    // alone is not enough: without a next run time the placeholder is shown.
    EXPECT_EQ(chooseDetail(state, std::nullopt, a).kind, DetailKind::placeholder);
    state.nextRunTime = QDateTime(QDate(2024, 5, 1), QTime(11, 0));
    EXPECT_EQ(chooseDetail(state, std::nullopt, a).kind, DetailKind::upcoming);
    // Previewing the very task that is next gives the upcoming view, not the card that any other
    // scheduled task gets.
    EXPECT_EQ(chooseDetail(state, a, a).kind, DetailKind::upcoming);
    EXPECT_EQ(chooseDetail(state, b, a).kind, DetailKind::scheduled);

    // The list's copy finished meanwhile: its preview shows the listed copy.
    state.tasks[1].status = TaskStatus::completed;
    DetailChoice choice = chooseDetail(state, b, a);
    EXPECT_EQ(choice.kind, DetailKind::preview);
    EXPECT_EQ(choice.task->status, TaskStatus::completed);
    // Gone from the list: the controller's copy is shown.
    PlannedTask gone = b.withStatus(TaskStatus::failed);
    gone.id = QStringLiteral("gone");
    EXPECT_EQ(chooseDetail(state, gone, a).task->id, QStringLiteral("gone"));

    // A run keeps its view even when a reload's list no longer holds the task.
    state.isRunning = true;
    // The list is emptied and a preview is passed as well, so the running view has to win over
    // both.
    state.currentTask = a;
    state.tasks.clear();
    EXPECT_EQ(chooseDetail(state, gone, std::nullopt).kind, DetailKind::running);

    const QDateTime evening(QDate(2024, 5, 1), QTime(23, 59, 59));
    // Two seconds after 23:59:59 is the next day. Going back a day is not a change, so a corrected
    // clock does not count as a new day.
    EXPECT_TRUE(dayHasChanged(evening, evening.addSecs(2)));
    EXPECT_FALSE(dayHasChanged(evening, evening.addDays(-1)));
    EXPECT_FALSE(dayHasChanged(evening, evening.addSecs(-3600)));
}

} // namespace
} // namespace ltt::tasks::runner
