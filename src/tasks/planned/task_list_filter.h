#pragma once

// What the task list panel shows: the five filters, the overview counts over all tasks, the month
// rule that greys today's and this week's filters, and the day groups of the filtered list.

#include "tasks/planned_task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ltt::tasks::planned {

enum class TaskListFilter { today, thisWeek, thisMonth, completed, unfinished };

QString taskListFilterLabel(TaskListFilter filter);
// In the selector's order.
const std::vector<TaskListFilter>& allTaskListFilters();
// Today's and this week's filters mean nothing while the calendar shows another month.
bool isTaskListFilterEnabled(TaskListFilter filter, bool focusedMonthIsCurrent);
// The filter kept after the calendar left the current month.
TaskListFilter filterForMonth(TaskListFilter filter, bool focusedMonthIsCurrent);

std::vector<PlannedTask> filterPanelTasks(const std::vector<PlannedTask>& tasks, TaskListFilter filter, const QDateTime& now);

struct TaskOverviewCounts {
    int total = 0;
    int today = 0;
    int upcoming = 0; // after now and scheduled or in progress
    int completed = 0;
    friend bool operator==(const TaskOverviewCounts&, const TaskOverviewCounts&) = default;
};
TaskOverviewCounts taskOverviewCounts(const std::vector<PlannedTask>& tasks, const QDateTime& now);

struct TaskDayGroup {
    QString label;
    std::vector<PlannedTask> tasks;
};
// Sorted by time, grouped by dayGroupLabel, groups in the order of their first task.
std::vector<TaskDayGroup> groupTasksByDay(std::vector<PlannedTask> tasks, const QDate& today);

} // namespace ltt::tasks::planned
