/*
 * Keeps task lists by month key and regroups one month at a time by day; after a list is replaced,
 * group() must run again before the days show it.
 */
#include "tasks/planned/month_task_cache.h"

#include <QSet>

namespace ltt::tasks::planned {

bool MonthTaskCache::holdsNonEmpty(const QString& monthKey) const
{
    const auto it = m_months.find(monthKey);
    return it != m_months.end() && !it->second.empty();
}

void MonthTaskCache::group(const QString& monthKey, const std::vector<PlannedTask>& tasks)
{
    m_tasksByDay.clear();
    auto cached = m_months.find(monthKey);
    // A non-empty cached list wins over the page's. Otherwise the page's list is stored, so later
    // calls for that month use it until put() replaces it.
    if ((cached == m_months.end() || cached->second.empty()) && !tasks.empty())
        cached = m_months.insert_or_assign(monthKey, tasks).first;
    const std::vector<PlannedTask>& list = cached != m_months.end() ? cached->second : tasks;
    QSet<QString> seen;
    for (const PlannedTask& task : list) {
        if (seen.contains(task.id))
            continue;
        seen.insert(task.id);
        m_tasksByDay[task.scheduledTime.date()].push_back(task);
    }
}

std::vector<PlannedTask> MonthTaskCache::tasksOfDay(const QDate& day) const
{
    const auto it = m_tasksByDay.find(day);
    return it == m_tasksByDay.end() ? std::vector<PlannedTask> {} : it->second;
}

} // namespace ltt::tasks::planned
