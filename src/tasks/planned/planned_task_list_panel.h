#pragma once

// The column on the left of the planned-creation page: an overview of all tasks, five filters
// and the filtered tasks grouped by day. A tap on a task opens its panel beside the row.

#include "tasks/planned/task_list_filter.h"
#include "tasks/planned/task_panel.h"

#include <QWidget>

namespace ltt::tasks::planned {

struct TaskListPanelInputs {
    std::vector<PlannedTask> tasks;
    bool focusedMonthIsCurrent = true;
    virtual_humans::VirtualHumanList virtualHumans;
    std::vector<platforms::PlatformEntity> publishAccounts;
};

struct TaskActionCallbacks {
    std::function<void(const PlannedTask&)> onSelect;
    TaskRequest onUpdate;
    std::function<void(const PlannedTask&)> onRemove;
    std::function<bool(const PlannedTask&)> mayDelete;
    std::function<void()> onShowExecutionPanel;
};

class PlannedTaskListPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    PlannedTaskListPanel(TaskActionCallbacks callbacks, QWidget* parent = nullptr);
    void setInputs(TaskListPanelInputs inputs);

    TaskListFilter filter() const { return m_filter; }
    void setFilter(TaskListFilter filter);
    void setFilterListExpanded(bool expanded);
    // The texts the list shows now: group labels, task titles and time texts, or "暂无…".
    QStringList shownTexts() const;
    bool isFilterEnabled(TaskListFilter filter) const;
    void tapTask(const QString& taskId);

private:
    void rebuild();

    TaskActionCallbacks m_callbacks;
    TaskListPanelInputs m_inputs;
    TaskListFilter m_filter = TaskListFilter::today;
    bool m_expanded = false;
    QWidget* m_overview = nullptr;
    QWidget* m_list = nullptr;
    QStringList m_shown;
    std::map<QString, QWidget*> m_rows;
};

} // namespace ltt::tasks::planned
