#pragma once

// The calendar's own copy of the months it has shown, and the shown month's tasks by day (local
// midnight). A task id met twice in one month lands once, on the day of the first.

#include "tasks/planned_task.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace ltt::tasks::planned {

class MonthTaskCache {
public:
    void put(const QString& monthKey, std::vector<PlannedTask> tasks) { m_months[monthKey] = std::move(tasks); }
    bool holdsNonEmpty(const QString& monthKey) const;
    // Regroups `monthKey` from the cache, or from `tasks` (the page's list) when the month is not
    // cached or cached empty while the page holds tasks.
    void group(const QString& monthKey, const std::vector<PlannedTask>& tasks);

    const std::map<QDate, std::vector<PlannedTask>>& tasksByDay() const { return m_tasksByDay; }
    std::vector<PlannedTask> tasksOfDay(const QDate& day) const;

private:
    std::map<QString, std::vector<PlannedTask>> m_months;
    std::map<QDate, std::vector<PlannedTask>> m_tasksByDay;
};

} // namespace ltt::tasks::planned
