#pragma once

// The global task board of the AI studio home's tasks segment: every task of the user across
// studios, page by page, narrowed by seven filters, with the selected task previewed beside the
// list, the task actions (start at once; pause, cancel and delete after a question), and task
// creation in place of the board. Each visit owns a fresh service, list holder and filters; only
// the selected task id outlives it (GlobalTaskSelectionState).

#include "studio/studios/quick_create_task.h"
#include "studio/tasks/board/task_board_values.h"
#include "studio/tasks/board/task_filter_sidebar.h"
#include "studio/tasks/global_task_cubit.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt::studio {
class AIStudioCubit;
class GlobalTaskApiService;
class TaskCreationView;
} // namespace ltt::studio

namespace ltt::studio::tasks {

class TaskConfirmDialog;
class TaskListView;
class TaskPreviewPanel;

// The counts the sidebar shows: the server's when it sent any, else the loaded tasks counted for
// each of the eight statuses.
std::map<QString, qint64> effectiveStatusCounts(const std::map<QString, qint64>& serverCounts,
                                                const std::vector<GlobalTask>& loaded);

struct GlobalTaskManagerMetrics {
    static constexpr int kFadeMs = 300;
    static constexpr double kDividerWidth = 0.5;
    static constexpr double kFrameRadius = 16;
};

class GlobalTaskManager : public QWidget {
    Q_OBJECT
public:
    GlobalTaskManager(AIStudioCubit& studioCubit, QuickCreateTaskData quickCreate,
                      std::function<void()> dismissQuickCreateTask, QWidget* parent = nullptr);
    ~GlobalTaskManager() override;

    // A later hand-over of the studio home: a changed value asking for the creation opens it after
    // the current frame unless it is open already; anything else changes nothing.
    void handOver(const QuickCreateTaskData& data);

    GlobalTaskCubit& cubit() const { return *m_cubit; }
    const std::vector<GlobalTask>& tasks() const { return m_tasks; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    const std::optional<GlobalTask>& selectedTask() const { return m_selectedTask; }
    const TaskFilterValues& filters() const { return m_filters; }
    const QString& searchText() const { return m_searchText; }
    const QuickCreateTaskData& quickCreate() const { return m_quickCreate; }

    TaskFilterSidebar* sidebar() const { return m_sidebar; }
    TaskListView* listView() const { return m_list; }
    TaskPreviewPanel* previewPanel() const { return m_panel; }
    TaskCreationView* creationView() const { return m_creation; }

    // Filters: an equal value does nothing, another is stored and the list reloads with all seven.
    void setStatusFilter(std::optional<GlobalTaskStatus> status);
    void setTypeFilter(std::optional<TaskType> type);
    void setPriorityFilter(std::optional<TaskPriority> priority);
    void setComplexityFilter(std::optional<TaskComplexity> complexity);
    void setStudioFilter(std::optional<QString> studioId);
    void setModelFilter(std::optional<bool> model);
    void setSearchText(const QString& text);
    [[nodiscard]] QCoro::Task<> applyTaskFilters();
    // Only when a filter or the search is set.
    void clearAllTaskFilters();
    std::map<QString, qint64> effectiveStatusCounts() const;

    void showQuickCreateTask();
    void hideQuickCreateTask();
    [[nodiscard]] QCoro::Task<> createTaskFromQuickCreate(CreateGlobalTaskRequest request);
    [[nodiscard]] QCoro::Task<> loadMoreTasks();

    // Selection: none or a position outside the list selects nothing.
    void selectTask(std::optional<int> index);
    void restoreSelection(const GlobalTaskListState& state);
    void selectAfterDelete(int deletedPosition);
    void handleTaskAction(const QString& taskId, TaskAction action);
    void openTaskKnowledge();

    [[nodiscard]] QCoro::Task<> startBoardTask(QString taskId);
    [[nodiscard]] QCoro::Task<> confirmPauseTask(QString taskId);
    [[nodiscard]] QCoro::Task<> confirmCancelTask(QString taskId);
    [[nodiscard]] QCoro::Task<> confirmDeleteTask(QString taskId);
    [[nodiscard]] QCoro::Task<> pauseBoardTask(QString taskId);
    [[nodiscard]] QCoro::Task<> cancelBoardTask(QString taskId);
    [[nodiscard]] QCoro::Task<> deleteBoardTask(QString taskId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> loadInitialTasks();
    void onTaskListStateChanged(const GlobalTaskListState& state);
    // Rebuilds and loads the list again for the changed filters.
    void filtersChanged();
    [[nodiscard]] QCoro::Task<> changeStatus(QString taskId, GlobalTaskStatus status, QString successText,
                                             QString failurePrefix);
    // Asks with the dialog made for the task and runs `flow` only on an explicit yes.
    [[nodiscard]] QCoro::Task<> confirmThen(QString taskId, std::function<TaskConfirmDialog*(const GlobalTask&)> makeDialog,
                                            QCoro::Task<> (GlobalTaskManager::*flow)(QString));
    // The selected task becomes the reloaded record of `taskId` when it is the one selected.
    void refreshSelectedTask(const QString& taskId);
    std::optional<int> positionOf(const QString& taskId) const;
    void selectPosition(int position);
    void rebuild();
    void buildBoard();
    void updateWidths();
    int windowWidth() const;
    TaskFilterSidebarInputs sidebarInputs();

    QPointer<AIStudioCubit> m_studioCubit;
    std::function<void()> m_dismissQuickCreateTask;
    std::shared_ptr<GlobalTaskApiService> m_service;
    std::shared_ptr<GlobalTaskCubit> m_cubit;

    QString m_searchText;
    TaskFilterValues m_filters;
    QuickCreateTaskData m_handedIn;
    QuickCreateTaskData m_quickCreate;
    std::optional<int> m_selectedIndex;
    std::optional<GlobalTask> m_selectedTask;
    std::vector<GlobalTask> m_tasks;

    QVariantAnimation* m_fade;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QVBoxLayout* m_root;
    QWidget* m_board = nullptr;
    QHBoxLayout* m_columns = nullptr;
    TaskFilterSidebar* m_sidebar = nullptr;
    TaskListView* m_list = nullptr;
    TaskPreviewPanel* m_panel = nullptr;
    TaskCreationView* m_creation = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace ltt::studio::tasks
