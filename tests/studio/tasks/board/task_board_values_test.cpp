/*
 * Checks the value functions behind the task board: fixed tasks, widths, percentages and times go
 * in, and the returned colours, texts, layouts and figures are compared with literals. The
 * functions are called directly, without building a widget. The two time formatters take the
 * current moment as an argument, so their cases use fixed dates, while the history test places its
 * times relative to the system clock. Where a threshold decides the result, rows sit on both sides
 * of it, so moving the threshold means moving those rows too.
 */
#include "studio/tasks/board/task_board_values.h"

#include "task_board_fixture.h"

#include <gtest/gtest.h>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;
using A = TaskAction;

TEST(TaskActionsTable, eachStatusOffersItsActionsInOrder)
{
    // Vectors compare element by element, so the order counts as well as the set: a paused task
    // must offer start before delete. A started or inProgress task offers pause alone, and delete
    // comes back once it is paused.
    const std::vector<std::pair<S, std::vector<A>>> table = {
        {S::draft, {A::delete_}},     {S::assigned, {A::start, A::delete_}}, {S::started, {A::pause}},
        {S::inProgress, {A::pause}},  {S::paused, {A::start, A::delete_}},   {S::completed, {A::delete_}},
        {S::failed, {A::delete_}},    {S::cancelled, {A::delete_}},
    };
    for (const auto& [status, actions] : table)
        EXPECT_EQ(availableTaskActions(status), actions) << toWire(status).toStdString();
}

TEST(TaskProgressColours, theExactValueChoosesTheColourAndTheBadgeRounds)
{
    const QColor red(0xEF, 0x44, 0x44), orange(0xF5, 0x9E, 0x0B), blue(0x3B, 0x82, 0xF6), green(0x10, 0xB9, 0x81);
    // Bands include their lower bound: 30 is already orange, 70 already blue and 100 green, while
    // 29.9, 69.9 and 99.9 still take the colour below.
    const std::vector<std::pair<double, QColor>> bar = {{29.9, red},  {30, orange}, {69.9, orange},
                                                        {70, blue},   {99.9, blue}, {100, green}};
    for (const auto& [p, colour] : bar)
        EXPECT_EQ(taskProgressColor(p), colour) << p;
    EXPECT_EQ(progressBadgeText(29.6), QStringLiteral("进度30%"));
    // 29.6 reads as 30% in the badge but lies under the bound of 30, so it stays red. Choosing the
    // colour from the rounded figure would turn it orange.
    EXPECT_EQ(taskProgressColor(29.6), red);
    EXPECT_EQ(progressBadgeText(70), QStringLiteral("进度70%"));
    EXPECT_EQ(progressBadgeText(100), QStringLiteral("进度100%"));
}

TEST(TaskListLayouts, theWindowWidthChoosesColumnsSpacingAndCardSize)
{
    using C = TaskCardSize;
    // Each row is a width, then columns, spacing and card size. The three values do not step
    // together: from 1080 to 1081 the spacing and size change but not the columns, and from 1439
    // to 1440 the columns and spacing change while the cards stay medium.
    const std::vector<std::pair<int, TaskListLayout>> table = {
        {800, {1, 6, C::small}},    {1080, {1, 6, C::small}},   {1081, {1, 8, C::medium}},
        {1439, {1, 8, C::medium}},  {1440, {2, 12, C::medium}}, {1920, {3, 16, C::large}},
        {2440, {4, 16, C::large}},  {2800, {5, 16, C::large}},  {3119, {5, 16, C::large}},
        {3120, {6, 20, C::large}},
    };
    for (const auto& [width, layout] : table)
        EXPECT_EQ(taskListLayout(width), layout) << width;
}

TEST(TaskRelativeTimes, countsAreCutTowardZero)
{
    const QDateTime now(QDate(2025, 6, 15), QTime(12, 0));
    // Takes an age in seconds, so a negative age is a moment in the future.
    const auto ago = [&](qint64 seconds) { return formatRelativeTime(now.addSecs(-seconds), now); };
    constexpr qint64 minute = 60, hour = 3600, day = 86400;
    // Remainders are dropped at each unit: 6 days 23 hours is 6 days, 29 / 7 gives 4 weeks, and
    // 364 / 30 gives 12 months although a year is not yet full. Future times, here half an hour
    // and three hours ahead, read as just now rather than as a negative count.
    const std::vector<std::pair<qint64, QString>> table = {
        {59, QStringLiteral("刚刚")},
        {60, QStringLiteral("1分钟前")},
        {23 * hour + 59 * minute, QStringLiteral("23小时前")},
        {6 * day + 23 * hour, QStringLiteral("6天前")},
        {7 * day, QStringLiteral("1周前")},
        {29 * day, QStringLiteral("4周前")},
        {30 * day, QStringLiteral("1个月前")},
        {364 * day, QStringLiteral("12个月前")},
        {365 * day, QStringLiteral("1年前")},
        {-30 * minute, QStringLiteral("刚刚")},
        {-3 * hour, QStringLiteral("刚刚")},
    };
    for (const auto& [seconds, text] : table)
        EXPECT_EQ(ago(seconds), text) << seconds;
}

TEST(TaskHistoryTimes, todayThisYearAndEarlier)
{
    const QDateTime now(QDate(2025, 6, 15), QTime(18, 0));
    EXPECT_EQ(formatHistoryTime(QDateTime(QDate(2025, 6, 15), QTime(9, 5)), now), QStringLiteral("09:05"));
    EXPECT_EQ(formatHistoryTime(QDateTime(QDate(2025, 3, 7), QTime(14, 30)), now), QStringLiteral("3/7 14:30"));
    EXPECT_EQ(formatHistoryTime(QDateTime(QDate(2024, 12, 1), QTime(8, 0)), now), QStringLiteral("2024/12/1"));
    // Midnight of the same day takes the dated form instead of a bare 00:00, so the time-only form
    // does not cover the very start of today.
    EXPECT_EQ(formatHistoryTime(QDateTime(QDate(2025, 6, 15), QTime(0, 0)), now), QStringLiteral("6/15 00:00"));
}

TEST(TaskPoints, withoutAKnowledgeCoreEverythingIsZero)
{
    // The task has progress but was not given artifacts, and must yield zeros and an empty list
    // instead of failing.
    const TaskPointsFigures figures = taskPointsFigures(makeTask("1", S::inProgress, 40));
    EXPECT_EQ(figures.total, 0);
    EXPECT_EQ(figures.count, 0);
    EXPECT_TRUE(figures.byType.empty());
}

TEST(TaskPoints, typesInOrderOfFirstAppearanceWithTheirShares)
{
    using K = KnowledgeArtifactType;
    // 5 + 1 + 2 is 8 points over three artifacts, and 8 / 3 = 2.67 shows as 2.7. Both drafts fold
    // into one row of 7 points, 7 / 8 = 87.5%, although another type stands between them, and that
    // row stays first because its type was met first.
    const GlobalTask task = withArtifacts(makeTask("1", S::completed, 100),
                                          {artifact(K::articleDraft, "初稿", 5), artifact(K::webSourceList, "来源", 1),
                                           artifact(K::articleDraft, "修订稿", 2)});
    const TaskPointsFigures figures = taskPointsFigures(task);
    EXPECT_EQ(figures.total, 8);
    EXPECT_EQ(figures.count, 3);
    EXPECT_EQ(figures.average, QStringLiteral("2.7"));
    ASSERT_EQ(figures.byType.size(), 2u);
    EXPECT_EQ(figures.byType[0], (TaskPointsByType {K::articleDraft, QStringLiteral("文章草稿"), 7, QStringLiteral("87.5")}));
    EXPECT_EQ(figures.byType[1], (TaskPointsByType {K::webSourceList, QStringLiteral("网页来源列表"), 1, QStringLiteral("12.5")}));
}

TEST(TaskPoints, allZeroPointsGiveShareZeroAndAverageZeroPointZero)
{
    using K = KnowledgeArtifactType;
    // With a total of 0 a share would be 0 / 0, so it has to be handled apart. The two texts
    // differ in form: the average keeps its decimal, the share does not.
    const TaskPointsFigures figures = taskPointsFigures(
        withArtifacts(makeTask("1", S::completed, 100), {artifact(K::scratchpad, "日志", 0), artifact(K::finalOutput, "终稿", 0)}));
    EXPECT_EQ(figures.average, QStringLiteral("0.0"));
    for (const TaskPointsByType& row : figures.byType)
        EXPECT_EQ(row.share, QStringLiteral("0"));
}

TEST(TaskHistory, entriesFollowTheirConditionsUnsorted)
{
    const auto titles = [](const GlobalTask& task) {
        QStringList list;
        for (const TaskHistoryEntry& e : taskHistoryEntries(task))
            list << e.title;
        return list;
    };
    EXPECT_EQ(titles(makeTask("1", S::draft)), QStringList {QStringLiteral("任务创建")});

    GlobalTask failed = makeTask("2", S::failed, 60);
    failed.assignments[0].startedAt = QDateTime::currentDateTime().addSecs(-600);
    // A failed status alone adds no failure entry; with just a start time the history ends at the
    // start.
    EXPECT_EQ(titles(failed), (QStringList {QStringLiteral("任务创建"), QStringLiteral("任务开始")}));
    failed.assignments[0].completedAt = QDateTime::currentDateTime().addSecs(-60);
    failed.assignments[0].lastActivityAt = QDateTime::currentDateTime().addSecs(-30);
    EXPECT_EQ(titles(failed), (QStringList {QStringLiteral("任务创建"), QStringLiteral("任务开始"),
                                            QStringLiteral("任务完成"), QStringLiteral("任务失败")}));
    // back() is the failure entry because entries keep the order in which they are added.
    EXPECT_EQ(taskHistoryEntries(failed).back().colour, QColor(0xEF, 0x44, 0x44));
}

TEST(TaskExecutingStudio, onlyFromTheFirstAssignmentsStudioRecord)
{
    EXPECT_FALSE(executingStudioSummary(makeTask("1", S::draft)));
    GlobalTask task = makeTask("1", S::inProgress, 40);
    // An assignment without a studio record still gives no summary.
    EXPECT_FALSE(executingStudioSummary(task));
    task.assignments[0].studio = studioRecord(QStringLiteral("小岚内容工作室"), "paused", 4);
    const auto summary = executingStudioSummary(task);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->toJson(), Json::parse(R"({"id":"s1","name":"小岚内容工作室","status":"paused","member_count":4})"));
    EXPECT_EQ(studioStatusLabel(summary->status), QStringLiteral("暂停"));
    EXPECT_EQ(studioCreditText(summary->name), QStringLiteral("任务由 “小岚内容工作室” 工作室创作"));
}

TEST(TaskResultsRoute, returnSourceAndStudioOnlyWhenGiven)
{
    const GlobalTask task = makeTask("7", S::completed, 100);
    const QVariantMap board = taskResultsArguments(task, std::nullopt, std::nullopt);
    // QVariantMap lists its keys sorted, and the whole list is compared, so an absent source or
    // studio must leave no key behind, not even one with a null value.
    EXPECT_EQ(board.keys(), (QStringList {QStringLiteral("taskId"), QStringLiteral("taskTitle")}));
    EXPECT_EQ(board.value(QStringLiteral("taskId")).toString(), QStringLiteral("7"));
    const QVariantMap tab = taskResultsArguments(task, TaskDetailReturnSource::studioDetail, QStringLiteral("s1"));
    EXPECT_EQ(tab.value(QStringLiteral("returnSource")).value<TaskDetailReturnSource>(), TaskDetailReturnSource::studioDetail);
    EXPECT_EQ(tab.value(QStringLiteral("studioId")).toString(), QStringLiteral("s1"));
}

TEST(TaskWorkingDots, eachDotFadesInOverItsOwnInterval)
{
    // Dot n starts 0.2 * n into the cycle and needs 0.5 to fade in: dot 1 is at 0 at 0.2, half way
    // at 0.45 and full at 0.7.
    for (int dot = 0; dot < 3; ++dot) {
        EXPECT_DOUBLE_EQ(workingDotOpacity(dot, 0.2 * dot), 0.0) << dot;
        EXPECT_NEAR(workingDotOpacity(dot, 0.2 * dot + 0.25), 0.5, 1e-3) << dot;
        EXPECT_NEAR(workingDotOpacity(dot, 0.5 + 0.2 * dot), 1.0, 1e-6) << dot;
    }
    // At 0.5 dot 2 is just 0.1 into its fade and dot 1 already 0.3, so the later dot must be
    // fainter.
    EXPECT_LT(workingDotOpacity(2, 0.5), workingDotOpacity(1, 0.5));
}

} // namespace
} // namespace ltt::studio::tasks::test
