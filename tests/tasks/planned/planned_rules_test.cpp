/*
 * Checks the rules behind the planned-task calendar by passing fixed inputs to them and comparing
 * exact results, with no window or event loop involved. The rules cover grid arithmetic, popup
 * placement, display tables, list filters, a month cache and the data a route carries. Fixed dates
 * around Friday 7 March 2025 stand in for today, so results do not depend on the day the tests
 * run. The cache and the route request hold state between calls, so the order of steps matters in
 * their tests; the other rules are checked call by call.
 */
#include "tasks/planned/calendar_layout.h"
#include "tasks/planned/month_task_cache.h"
#include "tasks/planned/planned_route_extra.h"
#include "tasks/planned/planned_task_display.h"
#include "tasks/planned/task_list_filter.h"

#include <gtest/gtest.h>

namespace ltt::tasks::planned {
namespace {

// Status defaults to scheduled, so a test names a status just where it matters. The id also ends
// up in the title, which keeps tasks distinguishable in output.
PlannedTask taskAt(const QString& id, const QDateTime& when, TaskStatus status = TaskStatus::scheduled)
{
    PlannedTask task;
    task.id = id;
    task.title = QStringLiteral("任务 ") + id;
    task.scheduledTime = when;
    task.status = status;
    return task;
}

TEST(CalendarGrid, placesTheMonthsDaysAfterTheSundayOffset)
{
    // March 2025 begins on a Saturday. With Sunday as column 0, six cells stay blank, so day d
    // sits in cell d + 5: the 1st in cell 6, the 31st in cell 36. The rest of the 42-cell grid
    // holds no date.
    const QDate march(2025, 3, 15);
    EXPECT_EQ(monthGridOffset(march), 6);
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_FALSE(dayForCell(march, cell)) << cell;
    EXPECT_EQ(dayForCell(march, 6), QDate(2025, 3, 1));
    EXPECT_EQ(dayForCell(march, 36), QDate(2025, 3, 31));
    for (int cell = 37; cell < 42; ++cell)
        EXPECT_FALSE(dayForCell(march, cell)) << cell;
    // February 2026 starts on a Sunday and has 28 days, the case with no leading blanks: cells 0
    // to 27 are filled and cell 28 is already empty.
    const QDate february(2026, 2, 10);
    EXPECT_EQ(monthGridOffset(february), 0);
    EXPECT_EQ(dayForCell(february, 0), QDate(2026, 2, 1));
    EXPECT_EQ(dayForCell(february, 27), QDate(2026, 2, 28));
    EXPECT_FALSE(dayForCell(february, 28));
}

TEST(CalendarGrid, stepsAcrossTheYearAndShapesCellsByTheWindowWidth)
{
    // Stepping lands on the first of the month whatever day it starts from, so the 31st cannot
    // overflow into a shorter month. Both steps here also change the year.
    EXPECT_EQ(previousMonthStart(QDate(2026, 1, 20)), QDate(2025, 12, 1));
    EXPECT_EQ(nextMonthStart(QDate(2025, 12, 31)), QDate(2026, 1, 1));
    EXPECT_DOUBLE_EQ(cellAspectRatio(1100), 0.7);
    EXPECT_DOUBLE_EQ(cellAspectRatio(1106), 1.0);
}

TEST(CalendarGrid, fitsDotsAndHintsToTheContentWidth)
{
    EXPECT_EQ(markerMaxDots(60), 7);
    EXPECT_EQ(markerMaxDots(11), 1);
    // Both limits are inclusive: 80 is the first width that gets the icon and 100 the first that
    // also gets the label.
    EXPECT_EQ(hoverHintFor(79), HoverHint::none);
    EXPECT_EQ(hoverHintFor(80), HoverHint::icon);
    EXPECT_EQ(hoverHintFor(99), HoverHint::icon);
    EXPECT_EQ(hoverHintFor(100), HoverHint::iconAndLabel);
}

TEST(DayTasksPopupPlacement, sizesByTaskCountAndKeepsInsideTheWindow)
{
    const QSizeF big(1600, 1000);
    const QRectF anchor(100, 500, 60, 12);
    // Height grows with the task count, but the window limits it: ten tasks get 480 in a window
    // 1000 high and 420, which is 70 percent, in one 600 high.
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(big, 1, anchor).height(), 120);
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(big, 5, anchor).height(), 280);
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(big, 10, anchor).height(), 480);
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(QSizeF(1600, 600), 10, anchor).height(), 420);
    // Right edge at 1000 leaves 280 < 288: left of the anchor when it fits there, else centred.
    const QSizeF window(1280, 800);
    // The popup is 280 wide with a gap of 8, so it needs 288 beside the anchor. An anchor spanning
    // 200 to 1000 has room on neither side, hence (1280 - 280) / 2 = 500. One ending at 160 has
    // room on the right, hence 168.
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(window, 3, QRectF(900, 400, 100, 12)).x(), 900 - 280 - 8);
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(window, 3, QRectF(200, 400, 800, 12)).x(), 500);
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(window, 3, QRectF(100, 400, 60, 12)).x(), 168);
    // In a window 300 wide the popup shrinks to 240, 80 percent of it, and is centred at (300 -
    // 240) / 2 = 30.
    const QRectF narrow = dayTasksPopupGeometry(QSizeF(300, 800), 3, QRectF(10, 400, 280, 12));
    EXPECT_DOUBLE_EQ(narrow.width(), 240);
    EXPECT_DOUBLE_EQ(narrow.x(), 30);
    // Vertically the popup is held 8 away from both window edges: y stops at 8 near the top, and
    // the bottom stops at 800 - 8 = 792.
    EXPECT_DOUBLE_EQ(dayTasksPopupGeometry(window, 3, QRectF(100, 10, 60, 12)).y(), 8);
    const QRectF low = dayTasksPopupGeometry(window, 3, QRectF(100, 780, 60, 12));
    EXPECT_DOUBLE_EQ(low.bottom(), 792);
}

TEST(TaskPanelPlacement, goesBesideTheAnchorOrCentres)
{
    // These figures fit a panel of 380 by 400 with a gap of 8. Right of the anchor is preferred
    // (200 + 8 = 208), then left (1000 - 380 - 8 = 612), and with room on neither side it is
    // centred (500 - 380) / 2 = 60.
    EXPECT_DOUBLE_EQ(taskPanelPosition(QSizeF(1200, 800), QRectF(1000, 300, 100, 40)).x(), 612);
    EXPECT_DOUBLE_EQ(taskPanelPosition(QSizeF(1200, 800), QRectF(100, 300, 100, 40)).x(), 208);
    EXPECT_DOUBLE_EQ(taskPanelPosition(QSizeF(500, 800), QRectF(150, 300, 200, 40)).x(), 60);
    EXPECT_DOUBLE_EQ(taskPanelPosition(QSizeF(1200, 800), QRectF(100, 30, 100, 40)).y(), 8);
    EXPECT_DOUBLE_EQ(taskPanelPosition(QSizeF(1200, 800), QRectF(100, 760, 100, 30)).y(), 800 - 400 - 8);
}

TEST(PlannedTaskDisplay, statusesPlatformsAndLogLinesReadAsTheTablesSay)
{
    EXPECT_EQ(taskStatusColor(TaskStatus::paused), taskStatusColor(TaskStatus::cancelled));
    EXPECT_NE(taskStatusLabel(TaskStatus::paused), taskStatusLabel(TaskStatus::cancelled));
    EXPECT_EQ(taskStatusColor(TaskStatus::timeout), QColor(0xFF, 0x57, 0x22));
    EXPECT_EQ(taskPlatformLabel(QStringLiteral("toutiao_weibo")), QStringLiteral("微博"));
    EXPECT_EQ(taskPlatformColor(QStringLiteral("toutiao_weibo")), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(taskPlatformLabel(QStringLiteral("xiaohongshu")), QStringLiteral("小红书"));
    // A key the tables do not know is shown unchanged as its own label, in grey, instead of coming
    // out blank.
    EXPECT_EQ(taskPlatformLabel(QStringLiteral("medium")), QStringLiteral("medium"));
    EXPECT_EQ(taskPlatformColor(QStringLiteral("medium")), QColor(0x9E, 0x9E, 0x9E));
    const QColor plain(1, 2, 3);
    struct Row {
        const char* line;
        QColor color;
    };
    // The order of the keyword checks matters. The first two lines also contain the word for
    // completed, yet failure must give red and warning orange; green is left for completion alone.
    // A line with no keyword keeps the colour passed in.
    const Row rows[] = {{"发布失败，已完成重试", QColor(0xF4, 0x43, 0x36)},
                        {"警告：生成完成", QColor(0xFF, 0x98, 0x00)},
                        {"创作完成", QColor(0x4C, 0xAF, 0x50)},
                        {"开始创作", plain}};
    for (const Row& row : rows)
        EXPECT_EQ(logEntryColor(QString::fromUtf8(row.line), plain), row.color) << row.line;
    EXPECT_EQ(formatDayWithWeekday(QDate(2025, 3, 7)), QStringLiteral("2025年03月07日 (周五)"));
    // The cell key has no zero padding, unlike the displayed date, so the two formats cannot be
    // swapped for each other.
    EXPECT_EQ(cellKeyFor(QDate(2025, 3, 7)), QStringLiteral("2025-3-7"));
}

TEST(PlannedTaskDisplay, panelActionsFollowTheStatusAndToday)
{
    struct Row {
        TaskStatus status;
        bool edit;
        bool details;
    };
    const Row rows[] = {{TaskStatus::scheduled, true, false}, {TaskStatus::inProgress, false, false},
                        {TaskStatus::completed, false, true}, {TaskStatus::failed, false, true},
                        {TaskStatus::paused, true, false},    {TaskStatus::timeout, false, true},
                        {TaskStatus::cancelled, false, true}};
    for (const Row& row : rows) {
        for (const bool today : {true, false}) {
            const TaskPanelActions actions = taskPanelActions(row.status, today);
            // The second flag follows today alone and the last two are true for each status. Edit
            // and details come from the status, and an in-progress task gets neither.
            EXPECT_EQ(actions, (TaskPanelActions {row.edit, today, row.details, true, true})) << int(row.status) << today;
        }
    }
}

TEST(PlannedTaskDisplay, progressIsRoundedInThePanelAndTruncatedInTheDetail)
{
    // The panel rounds 45.6 up to 46, while the detail view below cuts it to 45. Panel text is
    // empty at zero progress and for a scheduled task.
    EXPECT_EQ(taskPanelProgressText(TaskStatus::inProgress, 0.456), QStringLiteral("进度: 46%"));
    EXPECT_EQ(taskPanelProgressText(TaskStatus::inProgress, 0.0), QString());
    EXPECT_EQ(taskPanelProgressText(TaskStatus::scheduled, 0.5), QString());
    EXPECT_EQ(taskDetailPercent(TaskStatus::failed, 0.456), 45);
    // A completed task reads 100 whatever progress it stores, and a stored value above 1 is capped
    // at 100.
    EXPECT_EQ(taskDetailPercent(TaskStatus::completed, 0.3), 100);
    EXPECT_EQ(taskDetailPercent(TaskStatus::inProgress, 1.7), 100);
    // In binary floating point 0.29 * 100 comes out just under 29, so a bare cast to int would
    // give 28. Truncation has to tolerate that error.
    EXPECT_EQ(taskDetailPercent(TaskStatus::inProgress, 0.29), 29);
}

TEST(TaskListRules, daysAndTimesReadRelativeToToday)
{
    const QDate today(2025, 3, 7);
    EXPECT_EQ(dayGroupLabel(today.addDays(-1), today), QStringLiteral("昨天"));
    // Yesterday is a word in the group label but a plain date in the time label; the time label
    // uses words for today and tomorrow.
    EXPECT_EQ(taskTimeLabel(QDateTime(today.addDays(-1), QTime(23, 30)), today), QStringLiteral("3月6日 23:30"));
    EXPECT_EQ(taskTimeLabel(QDateTime(today, QTime(9, 5)), today), QStringLiteral("今天 09:05"));
    EXPECT_EQ(taskTimeLabel(QDateTime(today.addDays(1), QTime(9, 5)), today), QStringLiteral("明天 09:05"));
    EXPECT_EQ(dayGroupLabel(QDate(2025, 3, 17), today), QStringLiteral("3月17日"));
}

TEST(TaskListRules, filtersCountAndTheMonthRule)
{
    const QDateTime now(QDate(2025, 3, 7), QTime(12, 0)); // a Friday
    // Relative to Friday noon these fall on 7 March twice, then on 6 March, 8 March and 6 April,
    // deliberately out of day order.
    const std::vector<PlannedTask> tasks {
        taskAt("overdue", now.addSecs(-3600)),
        taskAt("later", now.addSecs(3600), TaskStatus::inProgress),
        taskAt("done", now.addDays(-1), TaskStatus::completed),
        taskAt("failed", now.addDays(1), TaskStatus::failed),
        taskAt("nextMonth", now.addDays(30)),
    };
    EXPECT_EQ(taskOverviewCounts(tasks, now), (TaskOverviewCounts {5, 2, 2, 1}));
    auto ids = [&](TaskListFilter filter) {
        QStringList out;
        for (const auto& task : filterPanelTasks(tasks, filter, now))
            out << task.id;
        return out;
    };
    EXPECT_EQ(ids(TaskListFilter::today), QStringList({"overdue", "later"}));
    // Unfinished goes by status and ignores dates: the overdue task and the one in April both
    // qualify, the failed one does not.
    EXPECT_EQ(ids(TaskListFilter::unfinished), QStringList({"overdue", "later", "nextMonth"}));
    EXPECT_EQ(ids(TaskListFilter::thisWeek), QStringList({"overdue", "later", "done", "failed"}));
    // The month filter passes the whole list, even the task of 6 April, so it does no date check
    // of its own.
    EXPECT_EQ(ids(TaskListFilter::thisMonth).size(), 5);
    // The flag says whether the current month is in view. Outside it the week filter falls back to
    // the month filter, while a filter not tied to today is kept.
    EXPECT_EQ(filterForMonth(TaskListFilter::thisWeek, false), TaskListFilter::thisMonth);
    EXPECT_EQ(filterForMonth(TaskListFilter::completed, false), TaskListFilter::completed);
    EXPECT_EQ(filterForMonth(TaskListFilter::today, true), TaskListFilter::today);
    const auto groups = groupTasksByDay(tasks, now.date());
    // Five tasks on four days. Groups are in day order, not input order: yesterday comes first
    // although its task is third in the list. The assertion also protects the indexing below.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].label, QStringLiteral("昨天"));
    EXPECT_EQ(groups[1].label, QStringLiteral("今天"));
    EXPECT_EQ(groups[1].tasks.size(), 2u);
}

TEST(MonthTaskCache, groupsByLocalDayAndTheFirstIdWins)
{
    MonthTaskCache cache;
    const QDateTime late(QDate(2025, 3, 7), QTime(23, 30));
    // Id "a" appears twice, on the 7th and the 9th. The first entry wins, so the 9th ends up
    // empty. At 23:30 local time, grouping by UTC would move the task to the 8th in zones west of
    // Greenwich.
    cache.put(QStringLiteral("2025-03"), {taskAt("a", late), taskAt("a", late.addDays(2)), taskAt("b", late.addDays(1))});
    // The month is already cached, so the empty list passed here must not replace what was put.
    cache.group(QStringLiteral("2025-03"), {});
    EXPECT_EQ(cache.tasksOfDay(QDate(2025, 3, 7)).size(), 1u);
    EXPECT_TRUE(cache.tasksOfDay(QDate(2025, 3, 9)).empty());
    EXPECT_EQ(cache.tasksOfDay(QDate(2025, 3, 8)).front().id, QStringLiteral("b"));
    // An uncached month takes the page's list and keeps it.
    cache.group(QStringLiteral("2025-04"), {taskAt("c", late.addMonths(1))});
    EXPECT_TRUE(cache.holdsNonEmpty(QStringLiteral("2025-04")));
}

TEST(PlannedRouteExtra, equalityAsksForANewTimestampAndBothOpenFlags)
{
    const QDateTime day(QDate(2025, 3, 7), QTime(10, 0));
    auto extra = [&](bool open, qint64 stamp, QDateTime date) {
        return std::optional<QVariantMap>(QVariantMap {
            {"autoOpenTaskEditor", open}, {"date", date}, {"timestamp", stamp}});
    };
    struct Row {
        std::optional<QVariantMap> a, b;
        bool equal;
    };
    // Equality needs both open flags, the same timestamp and the same calendar day; an hour's
    // difference within the day is ignored. The last row shows that two identical closed extras
    // still count as different, so this is not an ordinary reflexive comparison. Two absent extras
    // are equal.
    const Row rows[] = {
        {std::nullopt, std::nullopt, true},
        {std::nullopt, extra(true, 1, day), false},
        {extra(true, 1, day), extra(true, 1, day.addSecs(3600)), true},
        {extra(true, 1, day), extra(true, 2, day), false},
        {extra(true, 1, day), extra(true, 1, day.addDays(1)), false},
        {extra(false, 1, day), extra(false, 1, day), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(routeExtraEquals(row.a, row.b), row.equal);
}

TEST(PlannedRouteExtra, readingKeepsAbsentKeysAndIgnoresADateOfAnotherKind)
{
    // One request goes through three reads in turn, so each check also shows what earlier reads
    // left behind.
    PlannedRouteRequest request;
    const QDateTime day(QDate(2025, 3, 7), QTime(10, 0));
    EXPECT_TRUE(readPlannedCreationRouteExtra(QVariantMap {{"autoOpenTaskEditor", true}, {"date", day}, {"initTitle", "标题"}}, request));
    EXPECT_EQ(routeExtraKey(request), QStringLiteral("true_%1_标题").arg(day.toMSecsSinceEpoch()));
    // A date that is a string is rejected: the read returns false and the earlier date stays. The
    // open flag, absent from this map, keeps its value too.
    EXPECT_FALSE(readPlannedCreationRouteExtra(QVariantMap {{"date", QStringLiteral("tomorrow")}}, request));
    EXPECT_EQ(request.date, day);
    EXPECT_TRUE(request.autoOpenTaskEditor);
    // A key that is present with a null value differs from an absent one: it clears the title, and
    // the read still returns true.
    EXPECT_TRUE(readPlannedCreationRouteExtra(QVariantMap {{"initTitle", QVariant()}}, request));
    EXPECT_FALSE(request.initTitle);
}

} // namespace
} // namespace ltt::tasks::planned
