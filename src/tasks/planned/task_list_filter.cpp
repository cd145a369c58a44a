/*
 * Turns a list of planned tasks into what a panel can show, through functions that keep no state
 * and take the current time or day as an argument instead of reading the clock. A filter can be
 * adjusted to the displayed month, then used to pick tasks, and the picked tasks sorted and split
 * into day groups. The overview counts depend only on the list passed in, not on a filter.
 */
#include "tasks/planned/task_list_filter.h"

#include "tasks/planned/planned_task_display.h"

#include <algorithm>

namespace ltt::tasks::planned {

QString taskListFilterLabel(TaskListFilter filter)
{
    switch (filter) {
    case TaskListFilter::today: return QStringLiteral("今日任务");
    case TaskListFilter::thisWeek: return QStringLiteral("本周任务");
    case TaskListFilter::thisMonth: return QStringLiteral("本月任务");
    case TaskListFilter::completed: return QStringLiteral("已完成");
    case TaskListFilter::unfinished: return QStringLiteral("未完成");
    }
    // Reached only by a value outside the enum. With no default branch, compilers can warn when a
    // new enumerator lacks a label.
    return {};
}

const std::vector<TaskListFilter>& allTaskListFilters()
{
    static const std::vector<TaskListFilter> filters {TaskListFilter::today, TaskListFilter::thisWeek, TaskListFilter::thisMonth,
                                                      TaskListFilter::completed, TaskListFilter::unfinished};
    return filters;
}

bool isTaskListFilterEnabled(TaskListFilter filter, bool focusedMonthIsCurrent)
{
    return focusedMonthIsCurrent || (filter != TaskListFilter::today && filter != TaskListFilter::thisWeek);
}

// With another month in focus, today and thisWeek fall back to thisMonth, while completed stays
// completed. In the current month the filter comes back unchanged.
TaskListFilter filterForMonth(TaskListFilter filter, bool focusedMonthIsCurrent)
{
    return isTaskListFilterEnabled(filter, focusedMonthIsCurrent) ? filter : TaskListFilter::thisMonth;
}

std::vector<PlannedTask> filterPanelTasks(const std::vector<PlannedTask>& tasks, TaskListFilter filter, const QDateTime& now)
{
    std::vector<PlannedTask> out;
    // The week keeps now's time of day at both ends and is widened by a day on each side.
    const QDateTime weekStart = now.addSecs(-qint64(now.date().dayOfWeek() - 1) * 24 * 3600);
    // For now on Wednesday the 10th at 15:00, weekStart is Monday the 8th and weekEnd Sunday the
    // 14th, both at 15:00. The exclusive bounds below are then Sunday the 7th and Monday the 15th
    // at 15:00.
    const QDateTime weekEnd = weekStart.addSecs(6 * 24 * 3600);
    const QDateTime after = weekStart.addSecs(-24 * 3600);
    const QDateTime before = weekEnd.addSecs(24 * 3600);
    for (const PlannedTask& task : tasks) {
        bool keep = false;
        switch (filter) {
        case TaskListFilter::today: keep = task.scheduledTime.date() == now.date(); break;
        case TaskListFilter::thisWeek: keep = task.scheduledTime > after && task.scheduledTime < before; break;
        // No date is tested here, so the list passed in decides which month is shown.
        case TaskListFilter::thisMonth: keep = true; break;
        case TaskListFilter::completed: keep = task.status == TaskStatus::completed; break;
        // A failed task matches neither this filter nor the completed one.
        case TaskListFilter::unfinished:
            keep = task.status == TaskStatus::scheduled || task.status == TaskStatus::inProgress;
            break;
        }
        if (keep)
            out.push_back(task);
    }
    return out;
}

TaskOverviewCounts taskOverviewCounts(const std::vector<PlannedTask>& tasks, const QDateTime& now)
{
    TaskOverviewCounts counts;
    counts.total = int(tasks.size());
    for (const PlannedTask& task : tasks) {
        if (task.scheduledTime.date() == now.date())
            ++counts.today;
        // The counts overlap: a task scheduled for later today raises both today and upcoming, so
        // they need not add up to total.
        if (task.scheduledTime > now && (task.status == TaskStatus::scheduled || task.status == TaskStatus::inProgress))
            ++counts.upcoming;
        if (task.status == TaskStatus::completed)
            ++counts.completed;
    }
    return counts;
}

// Takes the list by value so it can sort it and move tasks into the groups. The stable sort leaves
// tasks with equal times in their incoming order.
std::vector<TaskDayGroup> groupTasksByDay(std::vector<PlannedTask> tasks, const QDate& today)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const PlannedTask& a, const PlannedTask& b) { return a.scheduledTime < b.scheduledTime; });
    std::vector<TaskDayGroup> groups;
    for (PlannedTask& task : tasks) {
        const QString label = dayGroupLabel(task.scheduledTime.date(), today);
        // Groups are matched by label, not by date, so days that share a label end up in one
        // group.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TaskDayGroup& g) { return g.label == label; });
        if (group == groups.end())
            groups.push_back({label, {std::move(task)}});
        else
            group->tasks.push_back(std::move(task));
    }
    return groups;
}

} // namespace ltt::tasks::planned
