#pragma once

// The column on the left of the planned-creation page: an overview of all tasks, five filters
// and the filtered tasks grouped by day. A tap on a task opens its panel beside the row. New
// inputs from the page rebuild only the part whose content they change; the list keeps its
// scroll position.

#include "tasks/planned/task_list_filter.h"
#include "tasks/planned/task_panel.h"

#include <QWidget>

class QScrollArea;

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
    // The scroll area of the task list (none while the list is empty).
    QScrollArea* listScrollArea() const;

private:
    void rebuild();
    void rebuildOverview();
    void rebuildList();
    void openTaskPanel(const QString& taskId, QWidget* row);

    TaskActionCallbacks m_callbacks;
    TaskListPanelInputs m_inputs;
    TaskListFilter m_filter = TaskListFilter::today;
    bool m_expanded = false;
    QWidget* m_overview = nullptr;
    QString m_overviewKey;
    QWidget* m_list = nullptr;
    QWidget* m_listHeading = nullptr;
    QWidget* m_emptyView = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_items = nullptr;
    QString m_listKey;
    int m_keptScroll = -1; // the scroll position a refill takes up again, -1 for none
    QStringList m_shown;
    std::map<QString, QWidget*> m_rows;
};

} // namespace ltt::tasks::planned
