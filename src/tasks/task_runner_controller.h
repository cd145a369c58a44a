#pragma once

// The one object through which the screens use the task runner: a transient message strip
// (three seconds, the newest message wins), the runner panel's visibility, the task shown in the
// panel's preview, run-now and stop with their messages, the hand-over points at which the
// running view reports progress, success and failure, and the calendar refresh after a run.
//
// Shared process-wide through sharedTaskRunnerController(); views listen to changed() and read
// the runner's state through state().

#include "tasks/planned_task.h"
#include "tasks/task_runner_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::tasks {

class RunnerTimer;
class TaskRunnerService;

class TaskRunnerController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMessageMs = 3'000;
    static constexpr qint64 kStartupRefreshMs = 500;
    static inline const QString kRefreshFailedMessage = QStringLiteral("刷新任务列表失败，请稍后再试");

    // Takes TaskRunnerService from the service registry (creating it on first use) unless given.
    explicit TaskRunnerController(std::shared_ptr<TaskRunnerService> service = {});
    ~TaskRunnerController() override;

    TaskRunnerService& service() const { return *m_service; }
    const TaskRunnerState& state() const;
    bool isDisposed() const { return m_disposed; }
    // The one reload shortly after the controller is made has yet to ask for the day's tasks.
    bool isStartupRefreshPending() const;

    // Messages.
    const std::optional<QString>& runnerMessage() const { return m_runnerMessage; }
    bool isRunnerMessageVisible() const { return m_messageVisible; }
    void showRunnerMessage(const QString& text);

    QCoro::Task<> refreshTasks(bool forceRefresh = false);
    // Stops a running task first; an id not in today's list is an error shown as a message.
    // The calendar's month is refreshed afterwards unless the running task could not be stopped.
    [[nodiscard]] QCoro::Task<bool> executeTaskNow(QString taskId);
    [[nodiscard]] QCoro::Task<bool> runTask(PlannedTask task);
    [[nodiscard]] QCoro::Task<bool> stopRunningTask();
    // The running task is stopped; any other task only while it is scheduled. Each outcome is a
    // message, and the calendar's month is refreshed unless the running task was stopped.
    [[nodiscard]] QCoro::Task<bool> cancelPlannedTask(QString taskId);
    // Never the running task. A deleted task that was previewed closes the preview.
    [[nodiscard]] QCoro::Task<bool> deletePlannedTask(QString taskId);

    // Reports of the running view.
    void updateProgress(TaskExecutionStep step, int progress);
    [[nodiscard]] QCoro::Task<> completeTask(Json result);
    [[nodiscard]] QCoro::Task<> failTask(QString message);

    // The panel.
    bool isPanelVisible() const { return m_panelVisible; }
    void togglePanel();
    void showPanel();
    void hidePanel();
    void setOnPanelVisibilityChanged(std::function<void(bool)> callback) { m_onPanelVisibilityChanged = std::move(callback); }
    const std::optional<PlannedTask>& previewTask() const { return m_previewTask; }
    // Refused with a message while that task runs; answers whether it is shown.
    bool setPreviewTask(const PlannedTask& task);
    void closeTaskPreview();

    // How the last run ended, kept until another run starts: the panel shows it while that
    // task is the one on show.
    struct RunOutcome {
        PlannedTask task;
        bool success = false;
        std::optional<QString> errorText; // a failure's reason
        std::optional<QString> title;     // a success's article title
        QStringList publishedTo;          // where a success published its article, one place each
    };
    const std::optional<RunOutcome>& lastRunOutcome() const { return m_lastOutcome; }
    // The places a completed run's result says it published to ("published_to" of its result),
    // e.g. "今日头条 账号名"; empty when it published nowhere.
    static QStringList publishedPlacesOfResult(const std::optional<Json>& executionResult);

    int pendingTaskCount() const;
    std::optional<PlannedTask> nextScheduledTask() const;

    // Reloads the calendar's current month after a run, or only forgets today's month when the
    // calendar shows another one.
    void refreshPlannedCreationMonth();
    bool isCalendarOnCurrentMonth() const;

    void disposeTaskRunnerController();
    void destroyTaskRunnerController();

Q_SIGNALS:
    void changed();

private:
    void notifyIfAlive();
    void setPanelVisible(bool visible);
    void handleTaskStarted(const PlannedTask& task);
    void handleRunnerStateChanged(const TaskRunnerState& state);
    static void clearSharedSlot(const TaskRunnerController* controller);

    std::shared_ptr<TaskRunnerService> m_service;
    bool m_disposed = false;
    bool m_panelVisible = false;
    std::optional<QString> m_runnerMessage;
    bool m_messageVisible = false;
    std::unique_ptr<RunnerTimer> m_messageTimer;
    std::unique_ptr<RunnerTimer> m_startupRefresh;
    std::optional<PlannedTask> m_previewTask;
    std::optional<PlannedTask> m_runningTask; // the task of the run under way, while one is
    std::optional<RunOutcome> m_lastOutcome;
    // The preview was put there by the end of a run, not by the user: the next run's end replaces it.
    bool m_previewIsLastRun = false;
    std::function<void(bool)> m_onPanelVisibilityChanged;

    friend std::shared_ptr<TaskRunnerController> sharedTaskRunnerController();
};

// The shared controller; a new one when none is alive or the last one was disposed. Its
// creation installs the runner's callbacks and refreshes once more, unforced, 500 ms later.
std::shared_ptr<TaskRunnerController> sharedTaskRunnerController();
// The shared controller when one is alive, else null (creates none).
std::shared_ptr<TaskRunnerController> liveTaskRunnerController();

} // namespace ltt::tasks
