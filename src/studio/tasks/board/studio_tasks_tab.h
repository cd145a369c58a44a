#pragma once

// The tasks tab of a studio's detail page: the global tasks given to that one studio, with the
// board's task list, preview panel and actions, but without confirmations, and with the creation
// wizard opening inside the tab for this studio. The tab owns its task service and list holder;
// only the selected task id (GlobalTaskSelectionState) is shared with the board and outlives it.

#include "studio/studios/studio.h"
#include "studio/tasks/board/task_board_values.h"
#include "studio/tasks/global_task.h"

#include <qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::studio {
class AIStudioCubit;
class GlobalTaskApiService;
class GlobalTaskCubit;
class TaskCreationView;
struct GlobalTaskListState;
} // namespace ltt::studio

namespace ltt::studio::tasks {

class TaskListView;
class TaskPreviewPanel;

struct StudioTasksMetrics {
    static constexpr int kFadeMs = 300;
    static constexpr double kBoxRadius = 12;
    static constexpr int kBoxPadding = 16;
    // Room between the box and the detail page's edges, as the overview's cards have.
    static constexpr int kOuterMargin = 24;
    static constexpr int kHeaderBottomGap = 12;
    static constexpr int kTitleToBadge = 12;
    static constexpr int kIconTile = 32;
    static constexpr int kListToPanel = 12;
};

// The list's title row: the icon tile, "任务列表", the count badge and "创建任务".
class StudioTasksHeader : public QWidget {
    Q_OBJECT
public:
    explicit StudioTasksHeader(std::function<void()> onCreate, QWidget* parent = nullptr);

    void setCount(qint64 count);
    QString badgeText() const;
    AppButton* createButton() const { return m_create; }

private:
    void restyle();

    AppText* m_title;
    QWidget* m_iconTile;
    AppText* m_badge;
    AppButton* m_create;
};

// The badge's count: the server's total, or the loaded tasks while the total is below 1.
qint64 studioTaskCount(qint64 total, std::size_t loaded);

class StudioTasksTab : public QWidget {
    Q_OBJECT
public:
    StudioTasksTab(QString studioId, AIStudioCubit& studioCubit, Studio studio, QWidget* parent = nullptr);
    ~StudioTasksTab() override;

    const QString& studioId() const { return m_studioId; }
    const std::vector<GlobalTask>& tasks() const { return m_tasks; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    const std::optional<GlobalTask>& selectedTask() const { return m_selectedTask; }
    bool isCreating() const { return m_creating; }
    GlobalTaskCubit& taskCubit() const { return *m_taskCubit; }
    bool isFading() const;

    // The parts shown now; null when hidden.
    StudioTasksHeader* header() const { return m_header; }
    TaskListView* listView() const { return m_list; }
    TaskPreviewPanel* previewPanel() const { return m_preview; }
    TaskCreationView* creationView() const { return m_creation; }

    [[nodiscard]] QCoro::Task<> loadStudioTasks();
    // An index missing or outside the list selects nothing.
    void selectTask(std::optional<int> index);
    void onTaskListState(const GlobalTaskListState& state);
    // Unknown ids are ignored; no action asks for confirmation.
    void onTaskAction(const QString& taskId, TaskAction action);
    [[nodiscard]] QCoro::Task<> deleteTask(QString taskId);
    [[nodiscard]] QCoro::Task<> cancelTask(QString taskId);
    [[nodiscard]] QCoro::Task<> pauseTask(QString taskId);
    [[nodiscard]] QCoro::Task<> startTask(QString taskId);
    [[nodiscard]] QCoro::Task<> loadMoreTasks();
    // Awaited by the wizard: a refused creation keeps it open with what was typed.
    [[nodiscard]] QCoro::Task<> createTask(CreateGlobalTaskRequest request);
    void openSelectedTaskResults();
    void showCreation();
    void hideCreation();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    [[nodiscard]] QCoro::Task<> changeStatus(QString taskId, GlobalTaskStatus status, QString done, QString failed);
    // After a reload: the selected task becomes the fresh list entry with its id.
    void repickSelected(const QString& actedOn);
    void render();
    void renderList();
    void renderCreation();
    void ensureListParts();
    void dropListParts();
    void endFade();
    void placePreview();

    QString m_studioId;
    QPointer<AIStudioCubit> m_studioCubit;
    Studio m_studio;
    std::shared_ptr<GlobalTaskApiService> m_taskService;
    std::shared_ptr<GlobalTaskCubit> m_taskCubit;
    QVariantAnimation* m_fade;
    QGraphicsOpacityEffect* m_fadeEffect;

    std::vector<GlobalTask> m_tasks;
    std::optional<int> m_selectedIndex;
    std::optional<GlobalTask> m_selectedTask;
    bool m_creating = false;

    QVBoxLayout* m_boxLayout;
    QWidget* m_listPage = nullptr;
    QHBoxLayout* m_row = nullptr;
    StudioTasksHeader* m_header = nullptr;
    TaskListView* m_list = nullptr;
    TaskPreviewPanel* m_preview = nullptr;
    TaskCreationView* m_creation = nullptr;
};

} // namespace ltt::studio::tasks
