#pragma once

// The runner of today's planned tasks. It keeps the day's list from the back end and one timer
// armed for the earliest scheduled task; when the timer fires it confirms with the back end that
// the due task may still run, marks it in progress and holds the run's phase and progress while
// the running view creates (and perhaps publishes) the content. The controller reports the end;
// the service then reports it to the back end, goes idle and reloads. A watchdog ends a run that
// takes more than five whole minutes.
//
// One instance per process, a lazy singleton of the service registry; always held by a
// shared_ptr (its coroutines keep it alive until they end). Every accepted change emits
// stateChanged() and calls the installed state callback.

#include "tasks/run_journal.h"
#include "tasks/runner_clock.h"
#include "tasks/task_runner_state.h"

#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt::tasks {

class TaskRunnerService : public QObject, public std::enable_shared_from_this<TaskRunnerService> {
    Q_OBJECT
public:
    // A task is due when its time lies strictly before now plus this.
    static constexpr qint64 kDueAheadMs = 5'000;
    // The next-task timer is never armed for longer, so a suspended machine or a changed clock
    // costs at most a minute.
    static constexpr qint64 kMaxTimerMs = 60'000;
    static constexpr qint64 kWatchdogMs = 60'000;
    // A run ends as timed out once more whole minutes than this have passed since its start.
    static constexpr qint64 kRunLimitMinutes = 5;
    // A run whose stop or time-out waits for its publishers ends all the same when their report
    // has not come this many whole minutes later (the publishing's own bounds are far shorter).
    static constexpr qint64 kPublishersGraceMinutes = 10;
    // A task whose check got no answer from the back end (or a server's error page) is tried
    // again this much later.
    static constexpr qint64 kVerifyRetryMs = 60'000;
    // From this consecutive failed reload on, the user is told.
    static constexpr int kReportedReloadFailures = 4;

    using TaskStarted = std::function<void(const PlannedTask&)>;
    using StateCallback = std::function<void(const TaskRunnerState&)>;

    // The reason a run reported at the next start, when the application went away during it.
    static inline const QString kQuitDuringRun = QStringLiteral("应用在任务执行中退出");

    // Without a journal a run and its unsent reports live only in memory.
    explicit TaskRunnerService(std::shared_ptr<RunnerClock> clock = RunnerClock::system(), std::shared_ptr<RunJournal> journal = {});
    ~TaskRunnerService() override;

    // As the registry creates it: with the forced first reload started (not awaited) and the
    // signed-in user's journal.
    static std::shared_ptr<TaskRunnerService> create(std::shared_ptr<RunnerClock> clock = RunnerClock::system());
    static std::shared_ptr<TaskRunnerService> create(std::shared_ptr<RunnerClock> clock, std::shared_ptr<RunJournal> journal);

    const TaskRunnerState& state() const { return m_state; }
    const std::shared_ptr<RunnerClock>& clock() const { return m_clock; }
    bool isDisposed() const { return m_disposed; }
    // A start is between its first check and its "inProgress" report (or the "failed" one).
    bool isStarting() const { return m_starting; }
    int refreshFailureCount() const { return m_refreshFailureCount; }
    // The back end refused this task's check (deleted elsewhere, say) or answered with a record
    // that cannot be read: the timer passes it by for the rest of this run of the application,
    // so it cannot hold back the later tasks of the day. Running it by hand is still possible.
    bool isPassedOver(const QString& taskId) const { return m_passedOver.contains(taskId); }
    // Final reports that could not be sent; each goes out again before the next idle reload.
    int unsentReportCount() const { return int(m_unsentReports.size()); }

    void setRunnerCallbacks(TaskStarted onTaskStarted, StateCallback onStateChanged);

    // Reloads today's tasks unless a reload is already on its way or a task runs (unless forced).
    // A failed request keeps the list and the timer and counts the failure; nobody signed in
    // empties the list. False when this reload failed or the service went; a skipped reload and
    // one overtaken by a newer reload (which reports for itself) give true.
    QCoro::Task<bool> refreshTaskList(bool forceRefresh = false);
    // One request for the day's tasks; unreadable items are skipped. Nobody signed in: empty.
    [[nodiscard]] QCoro::Task<Result<std::vector<PlannedTask>>> fetchTodayTasks();
    void scheduleNextTaskTimer();
    // What the timer runs: the earliest due scheduled task (server order among equal times).
    QCoro::Task<bool> runNextDueTask();
    // Checks with the back end and starts `task`; false when refused or when another run or start
    // is under way.
    [[nodiscard]] QCoro::Task<bool> executeTask(PlannedTask task);
    [[nodiscard]] QCoro::Task<bool> verifyTaskRunnable(QString taskId);

    void updateRunProgress(TaskExecutionStep step, int progress);
    [[nodiscard]] QCoro::Task<> completeRunningTask(Json result);
    [[nodiscard]] QCoro::Task<> failRunningTask(QString message);
    QCoro::Task<> handleTaskTimeout();
    [[nodiscard]] QCoro::Task<bool> cancelRunningTask();
    // The back end's answer; false also when it could not be sent or nobody is signed in.
    [[nodiscard]] QCoro::Task<bool> updateTaskStatus(QString taskId, QString status, std::optional<Json> executionResult = {});
    void setLocalTaskStatus(const QString& taskId, TaskStatus status);
    void resetRunnerState();
    // Deletes the planned task on the back end and, once it is gone there, from today's list.
    // False when nobody is signed in, when the back end refuses or when the request fails.
    [[nodiscard]] QCoro::Task<bool> deletePlannedTaskOnServer(QString taskId);
    // Today's list without the tasks of this id; the timer follows the new list.
    void removeTaskLocally(const QString& taskId);

    // What the publishers of a run had reported when the wait for them ended.
    struct PublishingSoFar {
        bool published = false; // at least one account reported success
        Json result;            // the run's execution result, with the publishers' reports
    };
    // The publishing leg of the current run, once it has begun: `stopUnlessSent` ends it when
    // nothing has gone out to a site yet and answers whether it did. Once something has gone out,
    // neither a stop nor the watchdog can take it back: the run then ends with the publishing's
    // own report, which says what went out, or, when that report does not come within
    // kPublishersGraceMinutes, with what `soFar` gives then ("completed" when an account
    // succeeded, else "failed"; never "timeout", which would run the task, and publish, again).
    void setRunPublishing(const QString& taskId, std::function<bool()> stopUnlessSent,
                          std::function<PublishingSoFar()> soFar = {});
    // The publishing report of a run that had already ended while waiting for it: a success is
    // reported once more, as "completed" with `result`. False when no such run waits for it.
    [[nodiscard]] QCoro::Task<bool> reportLatePublishing(QString taskId, Json result);
    bool awaitsLatePublishing(const QString& taskId) const { return m_latePublishing.contains(taskId); }
    static inline const QString kPublishersUnreported = QStringLiteral("发布结果未在限时内全部返回");
    // A stop or the watchdog came while the publishers were sending; the run waits for their report.
    bool isWaitingForPublishers() const { return m_waitingForPublishers.has_value(); }
    static inline const QString kStopWaitsForPublishers = QStringLiteral("发布已开始，任务将在发布结束后报告结果");

    void disposeTaskRunnerService();
    // The registry's reset and the start-up step's clean-up both call it; the second does nothing.
    void dispose() { disposeTaskRunnerService(); }

Q_SIGNALS:
    void stateChanged();

private:
    // refused: the task's own status forbids it; rejected: the back end refused the check or its
    // record cannot be read; unanswered: no answer came, or only a server's error page.
    enum class Verdict { runnable, refused, rejected, unanswered };
    enum class Delivery { accepted, refused, unsent };
    struct UnsentReport {
        QString taskId;
        QString status;
        std::optional<Json> executionResult;
    };

    void apply(TaskRunnerState next);
    void change(RunnerStateChange change);
    std::optional<QDateTime> timerTimeFor(const std::vector<PlannedTask>& tasks) const;
    void onWatchdogTick();

    QCoro::Task<bool> startWhenRunnable(PlannedTask task, bool byHand);
    // By hand, a failed task may run again; the timer only ever starts scheduled ones.
    QCoro::Task<Verdict> verifyTask(QString taskId, bool byHand = false);
    // Writes the run under way and the unsent reports; nothing without a journal.
    void saveJournal();
    // Once, before the first reload: a run the journal still holds was cut off by the
    // application's end and is reported failed; its unsent reports go out again.
    void recoverFromJournal();
    QCoro::Task<Status> startTask(PlannedTask task);
    QCoro::Task<Delivery> sendStatusReport(QString taskId, QString status, std::optional<Json> executionResult);
    // A final report lost on the way is kept and sent again before the next idle reload.
    QCoro::Task<bool> sendFinalReport(QString taskId, QString status, std::optional<Json> executionResult);
    QCoro::Task<> resendUnsentReports();
    // Reports the end of the current run, shows `ended` for a moment, goes idle and reloads.
    QCoro::Task<> endRun(TaskStatus status, Json result, RunnerStateChange ended, QString reloadLine);

    std::shared_ptr<RunnerClock> m_clock;
    std::shared_ptr<RunJournal> m_journal;
    std::optional<JournalRun> m_journalRun;
    bool m_recovered = false;
    // Set by the timer's start for the one executeTask it calls.
    bool m_timerStart = false;
    TaskRunnerState m_state;
    std::unique_ptr<RunnerTimer> m_nextTaskTimer;
    std::unique_ptr<RunnerTimer> m_watchdog;
    bool m_refreshing = false;
    // Counts the reloads started; only the answer of the latest one may replace the list, so a
    // slow reload overtaken by a forced one cannot bring an older list back.
    quint64 m_refreshGeneration = 0;
    int m_refreshFailureCount = 0;
    bool m_disposed = false;
    // Set before a start's check, cleared when executeTask returns: covers the window before
    // isRunning turns true and a refused start's "failed" report.
    bool m_starting = false;
    // An ending (completed, failed, timed out, cancelled) is reporting; a second one waits for none.
    bool m_ending = false;
    std::optional<QDateTime> m_retryNotBefore;
    QSet<QString> m_passedOver;
    std::vector<UnsentReport> m_unsentReports;
    struct RunPublishing {
        QString taskId;
        std::function<bool()> stopUnlessSent;
        std::function<PublishingSoFar()> soFar;
    };
    // Ends the current run when its publishers' report has not come within the grace.
    QCoro::Task<> endPublishersWait();
    // Runs that ended before their publishers reported; a later success reports them again.
    QSet<QString> m_latePublishing;
    std::optional<RunPublishing> m_publishing;
    // What asked the run to end while it was publishing: "cancelled" (the user) or "timeout".
    std::optional<QString> m_waitingForPublishers;
    QDateTime m_waitingSince;
    // True when the current run's publishing leg has already sent something: it is left to end.
    bool publishingHasSent();
    TaskStarted m_onTaskStarted;
    StateCallback m_onStateChanged;
};

} // namespace ltt::tasks
