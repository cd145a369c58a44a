/*
 * Runs the day's planned tasks one at a time, from a timer or by hand, and keeps the back end, a
 * journal on disk and the shown state in step. A start passes through executeTask,
 * startWhenRunnable, verifyTask and startTask; an end sends a final report, goes idle and, except
 * after a cancel, reloads the list. After construction the state is replaced only in apply, which
 * also drives the signal, the callback and both timers. The work is done in coroutines, so
 * m_starting, m_ending and m_refreshGeneration guard the stretches across awaits, and m_disposed
 * voids later state changes.
 */
#include "tasks/task_runner_service.h"

#include "core/logging.h"
#include "tasks/task_api.h"

#include <algorithm>

namespace ltt::tasks {

namespace {

const QString kNoTaskRunningWarning = QStringLiteral("警告: 尝试更新非运行状态的任务进度");

Json errorResult(const QString& message)
{
    return Json {{"错误信息", toStd(message)}};
}

} // namespace

TaskRunnerService::TaskRunnerService(std::shared_ptr<RunnerClock> clock, std::shared_ptr<RunJournal> journal)
    : m_clock(std::move(clock)), m_journal(std::move(journal))
{
    m_state.updatedAt = m_clock->now();
    // The service owns its timers, so their callbacks capture a plain this; a shared_ptr here
    // would make the service own itself and never be destroyed. The task from runNextDueTask may
    // be dropped, because a QCoro task starts at once and runs on without an awaiter.
    m_nextTaskTimer = m_clock->makeTimer(false, [this] {
        logInfo(QStringLiteral("定时器触发，执行下一个任务"));
        runNextDueTask();
    });
    m_watchdog = m_clock->makeTimer(true, [this] { onWatchdogTick(); });
}

TaskRunnerService::~TaskRunnerService() = default;

std::shared_ptr<TaskRunnerService> TaskRunnerService::create(std::shared_ptr<RunnerClock> clock)
{
    // Without a path the journal is null, and saveJournal and recoverFromJournal then touch no
    // file.
    const std::optional<QString> path = RunJournal::pathForSignedInUser();
    return create(std::move(clock), path ? std::make_shared<RunJournal>(*path) : nullptr);
}

std::shared_ptr<TaskRunnerService> TaskRunnerService::create(std::shared_ptr<RunnerClock> clock, std::shared_ptr<RunJournal> journal)
{
    auto service = std::make_shared<TaskRunnerService>(std::move(clock), std::move(journal));
    // The reload calls shared_from_this, which needs a shared_ptr that already owns the service,
    // so it cannot start in the constructor. It runs to its first suspension before create
    // returns, by which time the journal has been recovered.
    service->refreshTaskList(true);
    return service;
}

void TaskRunnerService::saveJournal()
{
    if (!m_journal)
        return;
    JournalContents contents;
    contents.run = m_journalRun;
    for (const UnsentReport& report : m_unsentReports)
        contents.unsentReports.push_back({report.taskId, report.status, report.executionResult});
    (void)m_journal->write(contents);
}

void TaskRunnerService::recoverFromJournal()
{
    // Set before the early return, so that recovery is tried once per service, with or without a
    // journal.
    m_recovered = true;
    if (!m_journal)
        return;
    const JournalContents journal = m_journal->read();
    for (const JournalReport& report : journal.unsentReports) {
        // The queue holds one report per task: a later entry for the same id replaces the earlier
        // one, so an outdated status cannot reach the back end after a newer one.
        std::erase_if(m_unsentReports, [&](const UnsentReport& r) { return r.taskId == report.taskId; });
        m_unsentReports.push_back({report.taskId, report.status, report.executionResult});
    }
    if (journal.run) {
        logWarn(QStringLiteral("任务 %1 (%2) 执行中应用退出，报告为失败").arg(journal.run->taskId, journal.run->title));
        // The interrupted run outranks a queued report of the same task: an unsent "timeout" from
        // an earlier run gives way to "failed" for the run that was cut off.
        std::erase_if(m_unsentReports, [&](const UnsentReport& r) { return r.taskId == journal.run->taskId; });
        m_unsentReports.push_back({journal.run->taskId, toWire(TaskStatus::failed), errorResult(kQuitDuringRun)});
    }
    // m_journalRun is not filled from the journal, so this save turns the interrupted run into a
    // queued report, and a further restart does not find it as a run again.
    saveJournal();
}

void TaskRunnerService::setRunnerCallbacks(TaskStarted onTaskStarted, StateCallback onStateChanged)
{
    m_onTaskStarted = std::move(onTaskStarted);
    m_onStateChanged = std::move(onStateChanged);
}

// --- state --------------------------------------------------------------------------------

std::optional<QDateTime> TaskRunnerService::timerTimeFor(const std::vector<PlannedTask>& tasks) const
{
    std::vector<PlannedTask> timed;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(timed), [this](const PlannedTask& t) { return !isPassedOver(t.id); });
    auto earliest = earliestScheduledTime(timed);
    // With the earliest task at 09:00:00 and a hold-off until 09:01:00 the result is 09:01:00,
    // while a task at 09:05:00 keeps its own time. With no task left the result is empty, hold-off
    // or not.
    if (earliest && m_retryNotBefore && *earliest < *m_retryNotBefore)
        return m_retryNotBefore;
    return earliest;
}

// Stores the new state, then tells the signal's receivers, the callback and the timers, in that
// order. A state that does not count as changed is still stored, but it is not announced and
// leaves the timers as they are.
void TaskRunnerService::apply(TaskRunnerState next)
{
    if (m_disposed)
        return;
    // Every idle state carries the time of the next task, so no change of state (a loading flag,
    // a mirrored status, a refused cancel) can leave a scheduled task without an armed timer.
    if (!next.isRunning)
        next.nextRunTime = timerTimeFor(next.tasks);
    const bool changed = runnerStateChanged(m_state, next);
    const bool wasRunning = m_state.isRunning;
    m_state = std::move(next);
    if (!changed)
        return;
    // A copy, because a receiver may call back into the service and replace m_state while this
    // call is still working with it.
    const TaskRunnerState current = m_state;
    Q_EMIT stateChanged();
    if (m_onStateChanged)
        m_onStateChanged(current);
    // A receiver may have disposed the service; starting a timer after that would undo the stop
    // made there.
    if (m_disposed)
        return;
    if (std::any_of(current.tasks.begin(), current.tasks.end(), [](const PlannedTask& t) { return t.status == TaskStatus::scheduled; }))
        scheduleNextTaskTimer();
    // Only a change of isRunning touches the watchdog, so progress updates during a run do not
    // restart its interval.
    if (!wasRunning && current.isRunning)
        m_watchdog->start(kWatchdogMs);
    else if (wasRunning && !current.isRunning)
        m_watchdog->stop();
}

void TaskRunnerService::change(RunnerStateChange change)
{
    apply(copyRunnerState(m_state, std::move(change), m_clock->now()));
}

// Builds a fresh idle state that carries over nothing but the list. It also drops the publishing
// hooks and the reason for waiting, so an ending must read those before it calls this.
void TaskRunnerService::resetRunnerState()
{
    m_publishing.reset();
    m_waitingForPublishers.reset();
    TaskRunnerState idle;
    idle.tasks = m_state.tasks;
    idle.updatedAt = m_clock->now();
    apply(std::move(idle));
}

void TaskRunnerService::setLocalTaskStatus(const QString& taskId, TaskStatus status)
{
    // Works on a copy, since apply compares the old state with the new one. Each entry with this
    // id gets the status; an unknown id leaves the list as it was.
    std::vector<PlannedTask> tasks = m_state.tasks;
    for (PlannedTask& task : tasks) {
        if (task.id == taskId)
            task = task.withStatus(status);
    }
    change({.tasks = std::move(tasks)});
}

// --- timer ---------------------------------------------------------------------------------

void TaskRunnerService::scheduleNextTaskTimer()
{
    // Stopped before the early returns, so that an earlier arming does not survive when there is
    // no next task or a start is under way.
    m_nextTaskTimer->stop();
    if (m_disposed)
        return;
    const auto next = m_state.nextRunTime;
    if (!next) {
        logInfo(QStringLiteral("没有待执行的任务，不设置定时器"));
        return;
    }
    // executeTask arms the timer again when it returns.
    if (m_starting)
        return;
    const qint64 delayMs = m_clock->now().msecsTo(*next);
    logInfo(QStringLiteral("设置定时器执行下一个任务，预计在 %1 秒后").arg(delayMs / 1000));
    // A task 10 minutes away arms the timer for 60 000 ms only; when it fires, runNextDueTask
    // looks at the clock and the list afresh.
    m_nextTaskTimer->start(std::min(delayMs, kMaxTimerMs));
}

QCoro::Task<bool> TaskRunnerService::runNextDueTask()
{
    if (m_state.isRunning || m_starting) {
        logInfo(QStringLiteral("当前已有任务在执行，无法执行下一个任务"));
        co_return false;
    }
    auto keep = shared_from_this();
    const QDateTime now = m_clock->now();
    std::vector<PlannedTask> due;
    if (m_retryNotBefore && now < *m_retryNotBefore) {
        // A failed check holds the runner back for a while; the timer fired early (its cap).
    } else {
        m_retryNotBefore.reset();
        // With now at 09:00:00 the horizon is 09:00:05: a task at 09:00:04 is due, one at 09:00:05
        // exactly is not.
        const QDateTime horizon = now.addMSecs(kDueAheadMs);
        for (const PlannedTask& task : m_state.tasks) {
            if (task.status == TaskStatus::scheduled && task.scheduledTime < horizon && !isPassedOver(task.id))
                due.push_back(task);
        }
        std::stable_sort(due.begin(), due.end(),
                         [](const PlannedTask& a, const PlannedTask& b) { return a.scheduledTime < b.scheduledTime; });
    }
    if (!due.empty()) {
        // No suspension lies between this line and the exchange at the top of executeTask, so a
        // start by hand cannot pick up the flag in between.
        m_timerStart = true;
        const bool started = co_await executeTask(due.front());
        co_return started;
    }
    // Nothing is due, as when the capped timer fires early. The reset passes through apply, where
    // the next run time is worked out again.
    resetRunnerState();
    co_return false;
}

// --- start ---------------------------------------------------------------------------------

QCoro::Task<bool> TaskRunnerService::executeTask(PlannedTask task)
{
    // Read and cleared before the early return, so a timer start that is turned away cannot make
    // the next start by hand count as the timer's.
    const bool byHand = !std::exchange(m_timerStart, false);
    if (m_state.isRunning || m_starting) {
        logInfo(QStringLiteral("当前已有任务在执行，无法执行新任务"));
        co_return false;
    }
    auto keep = shared_from_this();
    // Must be set before the first await: until it is cleared, a second executeTask or
    // runNextDueTask returns false and scheduleNextTaskTimer arms nothing.
    m_starting = true;
    m_nextTaskTimer->stop();
    const bool started = co_await startWhenRunnable(std::move(task), byHand);
    // Cleared before the scheduling below, which would otherwise return early and leave the timer
    // stopped above unarmed after a start that came to nothing.
    m_starting = false;
    if (!m_disposed && !m_state.isRunning)
        scheduleNextTaskTimer();
    co_return started;
}

QCoro::Task<bool> TaskRunnerService::startWhenRunnable(PlannedTask task, bool byHand)
{
    const Verdict verdict = co_await verifyTask(task.id, byHand);
    if (m_disposed)
        co_return false;
    if (verdict != Verdict::runnable) {
        logInfo(QStringLiteral("任务 %1-%2 当前状态不允许执行").arg(task.id, enumName(task.status)));
        if (verdict == Verdict::unanswered) {
            // Without an answer no later task could be checked either: the same one goes first again.
            m_retryNotBefore = m_clock->now().addMSecs(kVerifyRetryMs);
            // The list goes in unchanged; what matters is the pass through apply, where
            // timerTimeFor reads the hold-off just set. The timer itself is armed once executeTask
            // has cleared m_starting.
            change({.tasks = m_state.tasks});
        } else if (verdict == Verdict::rejected) {
            // Asking again would be refused again and hold back every later task of the day.
            logWarn(QStringLiteral("任务 %1 的检查被拒绝，本次不再自动执行，重新加载任务列表").arg(task.id));
            // Inserted before the reload, so that the time worked out from the new list already
            // leaves this task out. The reload is forced because a plain one is skipped while
            // another is on its way.
            m_passedOver.insert(task.id);
            co_await refreshTaskList(true);
        }
        co_return false;
    }
    // A passed check makes the task eligible for the timer again. Dropping the late-publishing
    // mark keeps a report from the task's previous run from being taken once this new run begins.
    m_passedOver.remove(task.id);
    m_latePublishing.remove(task.id);
    const Status started = co_await startTask(task);
    if (m_disposed)
        co_return false;
    if (!started.ok()) {
        logInfo(QStringLiteral("开始执行任务时出错: ") + started.error().message);
        resetRunnerState();
        co_await refreshTaskList();
        co_return false;
    }
    co_return true;
}

// Checks by the timer's rules, since byHand keeps its default: a task the back end calls failed is
// not runnable here, though executeTask would start it by hand.
QCoro::Task<bool> TaskRunnerService::verifyTaskRunnable(QString taskId)
{
    auto keep = shared_from_this();
    const Verdict verdict = co_await verifyTask(std::move(taskId));
    co_return verdict == Verdict::runnable;
}

QCoro::Task<TaskRunnerService::Verdict> TaskRunnerService::verifyTask(QString taskId, bool byHand)
{
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logInfo(QStringLiteral("用户未登录，无法验证任务状态"));
        co_return Verdict::refused;
    }
    const auto answer = co_await client->get(taskApiPath(taskId));
    if (m_disposed)
        co_return Verdict::refused;
    if (!answer.ok()) {
        // The failures are split by whether asking again can help: no answer or a server error
        // puts the check off, while another error or an unreadable record gets the task passed
        // over.
        if (answer.error().isTransportFailure()) {
            logInfo(QStringLiteral("验证任务状态出错: ") + answer.error().message);
            co_return Verdict::unanswered;
        }
        // A gateway's error page is the server failing, not the back end refusing the task: the
        // next check asks again, or the task would stay scheduled for as long as the application runs.
        if (answer.error().code == ErrorCode::InternalServerError) {
            logWarn(QStringLiteral("任务 %1 的检查遇到服务器错误，下次检查时重试: %2").arg(taskId, answer.error().message));
            co_return Verdict::unanswered;
        }
        logInfo(QStringLiteral("获取任务信息失败"));
        co_return Verdict::rejected;
    }
    const auto record = PlannedTask::fromJson(answer.value().data);
    if (!record.ok()) {
        logInfo(QStringLiteral("验证任务状态出错: ") + record.error().message);
        co_return Verdict::rejected;
    }
    const TaskStatus status = record.value().status;
    // Done for a refused task too: once the list shows, say, "cancelled", runNextDueTask no longer
    // picks it, so a plain refusal needs no entry in m_passedOver.
    setLocalTaskStatus(taskId, status);
    // The back end's status decides, not the list's: a task still listed as scheduled may start
    // when the answer is "timeout" or "paused", while "completed" or "inProgress" is refused.
    const bool runnable = status == TaskStatus::scheduled || status == TaskStatus::timeout || status == TaskStatus::paused
        || (byHand && status == TaskStatus::failed);
    co_return runnable ? Verdict::runnable : Verdict::refused;
}

QCoro::Task<Status> TaskRunnerService::startTask(PlannedTask task)
{
    // Written before the server hears of it: an end of the application from here on leaves a
    // task "inProgress" there that the next start must put right.
    m_journalRun = JournalRun {task.id, task.title, enumName(TaskExecutionStep::starting), m_clock->now()};
    saveJournal();
    const bool marked = co_await updateTaskStatus(task.id, toWire(TaskStatus::inProgress));
    // Leaves the journal entry in place, so the next start finds the run and reports it as failed.
    if (m_disposed)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("TaskRunnerService disposed"));
    if (!marked) {
        // Whether the mark was refused or lost, the run has not begun. Its journal entry goes
        // first, or a restart would take it for an interrupted run.
        m_journalRun.reset();
        saveJournal();
        logInfo(QStringLiteral("更新任务状态失败，任务ID: ") + task.id);
        resetRunnerState();
        (void)co_await updateTaskStatus(task.id, toWire(TaskStatus::failed));
        setLocalTaskStatus(task.id, TaskStatus::failed);
        co_return ApiError(ErrorCode::Internal, QStringLiteral("无法将任务标记为执行中状态"));
    }
    setLocalTaskStatus(task.id, TaskStatus::inProgress);
    // Turning isRunning on makes apply start the watchdog, which measures from startTime.
    // currentTask keeps the status the task was passed in with; the list entry is what says
    // inProgress.
    change({.isRunning = true, .currentTask = task, .runStatus = TaskExecutionStep::starting, .progress = 10,
            .startTime = m_clock->now()});
    // Called once the run is in the state, because updateRunProgress and setRunPublishing turn
    // away calls made while nothing is running.
    if (m_onTaskStarted)
        m_onTaskStarted(task);
    co_return okStatus();
}

// --- reports -------------------------------------------------------------------------------

QCoro::Task<bool> TaskRunnerService::updateTaskStatus(QString taskId, QString status, std::optional<Json> executionResult)
{
    auto keep = shared_from_this();
    const Delivery delivery = co_await sendStatusReport(std::move(taskId), std::move(status), std::move(executionResult));
    co_return delivery == Delivery::accepted;
}

// Tells a report that did not get through (unsent) from one that was turned away (refused),
// because sendFinalReport queues only the first kind. isLoading is cleared on both ways out.
QCoro::Task<TaskRunnerService::Delivery> TaskRunnerService::sendStatusReport(QString taskId, QString status,
                                                                             std::optional<Json> executionResult)
{
    change({.isLoading = true});
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logInfo(QStringLiteral("用户未登录，无法更新任务状态"));
        change({.isLoading = false});
        co_return Delivery::refused;
    }
    // Both keys are sent each time; without a result, executionResult goes out as null.
    const Json body {{"status", toStd(status)}, {"executionResult", executionResult.value_or(Json())}};
    const auto answer = co_await client->post(taskApiPath(taskId, QStringLiteral("/update-status")), body);
    change({.isLoading = false});
    if (answer.ok())
        co_return Delivery::accepted;
    // A server's error page has not taken the report any more than a lost connection.
    if (answer.error().isTransportFailure() || answer.error().code == ErrorCode::InternalServerError) {
        logInfo(QStringLiteral("更新任务状态出错: ") + answer.error().message);
        co_return Delivery::unsent;
    }
    co_return Delivery::refused;
}

QCoro::Task<bool> TaskRunnerService::sendFinalReport(QString taskId, QString status, std::optional<Json> executionResult)
{
    const Delivery delivery = co_await sendStatusReport(taskId, status, executionResult);
    if (delivery == Delivery::unsent) {
        std::erase_if(m_unsentReports, [&](const UnsentReport& r) { return r.taskId == taskId; });
        m_unsentReports.push_back({taskId, status, executionResult});
    }
    // The id is compared because a late publishing report can belong to an earlier run than the
    // one now in the journal.
    if (m_journalRun && m_journalRun->taskId == taskId)
        m_journalRun.reset();
    // One save after both changes: the task leaves the journal as a run and, if unsent, enters it
    // as a queued report in the same write.
    saveJournal();
    co_return delivery == Delivery::accepted;
}

QCoro::Task<> TaskRunnerService::resendUnsentReports()
{
    // The queue is emptied first, so whatever stands in it after an await was added meanwhile and
    // is newer than the report being sent.
    std::vector<UnsentReport> pending = std::exchange(m_unsentReports, {});
    for (const UnsentReport& report : pending) {
        logInfo(QStringLiteral("重新发送任务状态: %1 %2").arg(report.taskId, report.status));
        const Delivery delivery = co_await sendStatusReport(report.taskId, report.status, report.executionResult);
        if (m_disposed)
            co_return;
        // If an ending queued its own report for this task during the await, the older one is
        // dropped instead of being put back behind it.
        const bool replaced = std::any_of(m_unsentReports.begin(), m_unsentReports.end(),
                                          [&](const UnsentReport& r) { return r.taskId == report.taskId; });
        if (delivery == Delivery::unsent && !replaced)
            m_unsentReports.push_back(report);
    }
    saveJournal();
}

// --- reload --------------------------------------------------------------------------------

QCoro::Task<bool> TaskRunnerService::refreshTaskList(bool forceRefresh)
{
    if (m_disposed)
        co_return false;
    if ((m_refreshing && !forceRefresh) || (m_state.isRunning && !forceRefresh))
        co_return true;
    auto keep = shared_from_this();
    m_refreshing = true;
    // Comes before the request for the list, and the recovered reports go out just below, so the
    // list fetched afterwards can already show the interrupted task as failed.
    if (!m_recovered)
        recoverFromJournal();
    if (!m_state.isRunning && !m_unsentReports.empty())
        co_await resendUnsentReports();
    change({.isLoading = true});
    // Taken after the resending and directly before the request, so the numbers follow the order
    // in which the lists are asked for, not the order in which the reloads began.
    const quint64 generation = ++m_refreshGeneration;
    auto list = co_await fetchTodayTasks();
    if (m_disposed) {
        m_refreshing = false;
        co_return false;
    }
    // m_refreshing and isLoading are left alone here, because they now belong to the newer reload.
    if (generation != m_refreshGeneration) {
        logInfo(QStringLiteral("丢弃过期的任务列表应答"));
        co_return true;
    }
    if (list.ok()) {
        // Counts only for a reload forced during a run: while idle, apply replaces it with its own
        // time, which also heeds the hold-off and the passed-over tasks.
        const auto next = earliestScheduledTime(list.value());
        change({.tasks = std::move(list).value(), .nextRunTime = next, .isLoading = false});
        m_refreshFailureCount = 0;
    } else {
        ++m_refreshFailureCount;
        logWarn(QStringLiteral("刷新任务列表出错 (失败次数: %1): %2").arg(m_refreshFailureCount).arg(list.error().message));
        std::optional<QString> message;
        // The first three failures in a row carry no message, the fourth and later ones do; one
        // success sets the count back to 0.
        if (m_refreshFailureCount >= kReportedReloadFailures)
            message = QStringLiteral("获取任务列表多次失败，请检查网络连接");
        change({.statusMessage = message, .isLoading = false});
    }
    m_refreshing = false;
    co_return list.ok();
}

QCoro::Task<Result<std::vector<PlannedTask>>> TaskRunnerService::fetchTodayTasks()
{
    auto keep = shared_from_this();
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logInfo(QStringLiteral("用户未登录，无法获取待处理任务"));
        // An empty success, not an error, so refreshTaskList replaces the list and resets the
        // failure count.
        co_return std::vector<PlannedTask> {};
    }
    auto getting = client->get(QStringLiteral("/api/v1/ai/today-tasks"));
    const auto answer = co_await std::move(getting);
    if (!answer.ok()) {
        logInfo(QStringLiteral("获取任务失败-API请求失败"));
        co_return answer.error();
    }
    std::vector<PlannedTask> tasks;
    const Json& data = answer.value().data;
    // Data that is not an array counts as a list without items. The conditional yields a
    // temporary, which the range-for keeps alive for the whole loop.
    for (const Json& item : data.is_array() ? data : Json::array()) {
        if (!item.is_object())
            continue;
        auto task = PlannedTask::fromJson(item);
        if (task.ok())
            tasks.push_back(std::move(task).value());
        else
            logInfo(QStringLiteral("解析任务数据出错: ") + task.error().message);
    }
    co_return tasks;
}

// --- deletion ------------------------------------------------------------------------------

QCoro::Task<bool> TaskRunnerService::deletePlannedTaskOnServer(QString taskId)
{
    auto keep = shared_from_this();
    change({.isLoading = true});
    bool deleted = false;
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        writeConsoleLine(QStringLiteral("用户未登录，无法删除任务"));
    } else {
        auto posting = client->post(taskApiPath(taskId, QStringLiteral("/delete")), Json::object());
        const auto answer = co_await std::move(posting);
        if (m_disposed)
            co_return false;
        if (answer.ok()) {
            // The local entry goes only after the back end has confirmed, so a refused or failed
            // request leaves the task listed and scheduled.
            removeTaskLocally(taskId);
            deleted = true;
        } else if (answer.error().isTransportFailure()) {
            writeConsoleLine(QStringLiteral("删除任务出错: ") + answer.error().message);
        }
    }
    change({.isLoading = false});
    co_return deleted;
}

void TaskRunnerService::removeTaskLocally(const QString& taskId)
{
    std::vector<PlannedTask> tasks = m_state.tasks;
    std::erase_if(tasks, [&](const PlannedTask& task) { return task.id == taskId; });
    const auto next = earliestScheduledTime(tasks);
    change({.tasks = std::move(tasks), .nextRunTime = next});
}

// --- the run -------------------------------------------------------------------------------

void TaskRunnerService::updateRunProgress(TaskExecutionStep step, int progress)
{
    // Progress can arrive after the run was stopped or timed out; it must not bring phases back
    // into an idle state.
    if (!m_state.isRunning || !m_state.currentTask) {
        logWarn(kNoTaskRunningWarning);
        return;
    }
    // An unexpected step is only logged and still applied below. Progress is held to its range
    // there: 130 becomes 100 and -5 becomes 0.
    if (step != m_state.runStatus && !isValidRunTransition(m_state.runStatus, step))
        logWarn(QStringLiteral("警告: 可能的无效状态转换: ") + enumTextForm(m_state.runStatus) + QStringLiteral(" -> ")
                + enumTextForm(step));
    change({.runStatus = step, .progress = std::clamp(progress, 0, 100)});
    // The journal is written only when the phase changes, so progress within one phase causes no
    // disk writes.
    if (m_journalRun && m_journalRun->phase != enumName(step)) {
        m_journalRun->phase = enumName(step);
        saveJournal();
    }
}

QCoro::Task<> TaskRunnerService::completeRunningTask(Json result)
{
    // Named first: GCC 12 destroys temporaries inside a co_await expression twice.
    RunnerStateChange ended {.runStatus = TaskExecutionStep::completed, .progress = 100, .executionResult = result, .isLoading = false};
    auto ending = endRun(TaskStatus::completed, result, std::move(ended), QStringLiteral("处理任务执行成功，刷新任务列表"));
    co_await std::move(ending);
}

QCoro::Task<> TaskRunnerService::failRunningTask(QString message)
{
    RunnerStateChange ended {.runStatus = TaskExecutionStep::failed, .statusMessage = message, .isLoading = false};
    Json result = errorResult(message);
    auto ending = endRun(TaskStatus::failed, std::move(result), std::move(ended), QStringLiteral("处理任务执行失败，刷新任务列表"));
    co_await std::move(ending);
}

QCoro::Task<> TaskRunnerService::endRun(TaskStatus status, Json result, RunnerStateChange ended, QString reloadLine)
{
    // The first ending wins: a result that comes in while a cancel or time-out is reporting is
    // dropped here.
    if (!m_state.currentTask || m_ending)
        co_return;
    auto keep = shared_from_this();
    m_ending = true;
    // Copied before the await, during which m_state may be replaced.
    const QString id = m_state.currentTask->id;
    // A run that was stopped during publishing is reported with "interruptedBy": "cancelled"
    // beside its result. `ended` already holds its own copy, so the mark reaches the back end but
    // not the shown state. A result that is not an object cannot take a key and stays as it is.
    if (m_waitingForPublishers && result.is_object())
        result["interruptedBy"] = toStd(*m_waitingForPublishers);
    change({.isLoading = true});
    const bool reported = co_await sendFinalReport(id, toWire(status), result);
    if (!reported)
        logWarn(QStringLiteral("警告：更新任务状态失败，任务ID: ") + id);
    change(std::move(ended));
    // Idle before the reload, for a failure as for a success: the reload's list then arms the
    // timer for the next task.
    resetRunnerState();
    // Cleared only after the reset has removed currentTask, so no second ending fits in between,
    // and before the reload, so that a run started during it can end.
    m_ending = false;
    logInfo(reloadLine);
    co_await refreshTaskList(true);
}

void TaskRunnerService::setRunPublishing(const QString& taskId, std::function<bool()> stopUnlessSent,
                                         std::function<PublishingSoFar()> soFar)
{
    // The hooks are kept only for the run in progress; a call that comes after its run has ended
    // is ignored.
    if (!m_state.isRunning || !m_state.currentTask || m_state.currentTask->id != taskId)
        return;
    m_publishing = RunPublishing {taskId, std::move(stopUnlessSent), std::move(soFar)};
}

QCoro::Task<> TaskRunnerService::endPublishersWait()
{
    if (!m_state.currentTask || m_ending)
        co_return;
    auto keep = shared_from_this();
    const QString id = m_state.currentTask->id;
    PublishingSoFar soFar;
    if (m_publishing && m_publishing->taskId == id && m_publishing->soFar)
        soFar = m_publishing->soFar();
    // With no hook, or one that gives no object, the report consists of the explanation alone and
    // the run counts as failed.
    Json result = soFar.result.is_object() ? soFar.result : Json::object();
    result["错误信息"] = toStd(kPublishersUnreported);
    // Entered before the final report is sent, so a publishing result that arrives during that
    // await is already accepted by reportLatePublishing.
    m_latePublishing.insert(id);
    // One account that succeeded is enough for "completed", even if others are still open; with
    // none the run is "failed".
    const TaskStatus status = soFar.published ? TaskStatus::completed : TaskStatus::failed;
    RunnerStateChange ended {.runStatus = soFar.published ? TaskExecutionStep::completed : TaskExecutionStep::failed,
                             .statusMessage = kPublishersUnreported,
                             .executionResult = result,
                             .isLoading = false};
    auto ending = endRun(status, std::move(result), std::move(ended), QStringLiteral("发布结果未返回，结束任务，刷新任务列表"));
    co_await std::move(ending);
}

QCoro::Task<bool> TaskRunnerService::reportLatePublishing(QString taskId, Json result)
{
    // The removal is also the test: the first late report takes the mark, and a second one for the
    // same run gets false.
    if (m_disposed || !m_latePublishing.remove(taskId))
        co_return false;
    auto keep = shared_from_this();
    logInfo(QStringLiteral("任务 %1 的发布结果在任务结束后返回，再次报告完成").arg(taskId));
    auto sending = sendFinalReport(taskId, toWire(TaskStatus::completed), std::move(result));
    const bool reported = co_await std::move(sending);
    if (m_disposed)
        co_return reported;
    if (!reported)
        logWarn(QStringLiteral("警告：更新任务状态失败，任务ID: ") + taskId);
    // Done whether or not the report got through, so the list shows the success without waiting
    // for a reload.
    setLocalTaskStatus(taskId, TaskStatus::completed);
    co_return reported;
}

// Asking has an effect: stopUnlessSent ends a publishing that has sent nothing yet. Call this only
// when the run is about to be ended. False means that this run has no publishing, or that it has
// just been stopped.
bool TaskRunnerService::publishingHasSent()
{
    if (!m_publishing || !m_state.currentTask || m_publishing->taskId != m_state.currentTask->id)
        return false;
    return m_publishing->stopUnlessSent && !m_publishing->stopUnlessSent();
}

QCoro::Task<> TaskRunnerService::handleTaskTimeout()
{
    if (!m_state.currentTask || m_ending || m_waitingForPublishers)
        co_return;
    if (publishingHasSent()) {
        // Reporting "timeout" now would deny an article that is going out.
        logWarn(QStringLiteral("任务执行超时，发布已开始，等待发布结果: ") + m_state.currentTask->id);
        // The run stays current and running. From here either the publishers' own result ends it,
        // or the watchdog does once the grace counted from m_waitingSince is over.
        m_waitingForPublishers = QStringLiteral("timeout");
        m_waitingSince = m_clock->now();
        change({.statusMessage = kStopWaitsForPublishers});
        co_return;
    }
    auto keep = shared_from_this();
    m_ending = true;
    // A copy, because the title and id are still needed while the state changes, and
    // resetRunnerState clears currentTask.
    const PlannedTask task = *m_state.currentTask;
    change({.runStatus = TaskExecutionStep::timeout, .statusMessage = QStringLiteral("任务执行超时: ") + task.title});
    std::optional<Json> result = errorResult(QStringLiteral("任务执行超时，系统自动终止"));
    (void)co_await sendFinalReport(task.id, toWire(TaskStatus::timeout), std::move(result));
    resetRunnerState();
    m_ending = false;
    co_await refreshTaskList(true);
}

QCoro::Task<bool> TaskRunnerService::cancelRunningTask()
{
    if (!m_state.isRunning || !m_state.currentTask || m_ending)
        co_return false;
    // Once the run is waiting, the publishing is not asked again, since the first test already
    // decides.
    if (m_waitingForPublishers || publishingHasSent()) {
        logWarn(QStringLiteral("停止任务时发布已开始，等待发布结果: ") + m_state.currentTask->id);
        // The first reason and its time stand: a stop after a time-out keeps "timeout", and
        // repeated stops cannot lengthen the grace.
        if (!m_waitingForPublishers) {
            m_waitingForPublishers = QStringLiteral("cancelled");
            m_waitingSince = m_clock->now();
        }
        change({.statusMessage = kStopWaitsForPublishers});
        co_return false;
    }
    auto keep = shared_from_this();
    m_ending = true;
    const QString id = m_state.currentTask->id;
    const bool reported = co_await sendFinalReport(id, toWire(TaskStatus::cancelled), std::nullopt);
    if (!reported)
        logInfo(QStringLiteral("取消任务失败: ") + id);
    // No reload follows a cancel, so the list entry is set by hand here, even when the report was
    // not accepted. The reset carries the list over, and with it this status.
    setLocalTaskStatus(id, TaskStatus::cancelled);
    resetRunnerState();
    m_ending = false;
    co_return true;
}

void TaskRunnerService::onWatchdogTick()
{
    if (!m_state.isRunning || !m_state.currentTask) {
        m_watchdog->stop();
        return;
    }
    if (!m_state.startTime || m_ending)
        return;
    if (m_waitingForPublishers) {
        // Whole minutes are compared: a wait of 10 min 59 s counts as 10 and goes on, one of 11
        // min ends at this tick.
        if (m_waitingSince.secsTo(m_clock->now()) / 60 > kPublishersGraceMinutes) {
            logWarn(QStringLiteral("发布结果未返回，结束任务: ") + m_state.currentTask->id);
            endPublishersWait();
        }
        return;
    }
    // Integer division again: at 5 min 59 s the value is 5 and the run continues, from 6 min on it
    // is 6 and the run times out.
    const qint64 wholeMinutes = m_state.startTime->secsTo(m_clock->now()) / 60;
    if (wholeMinutes > kRunLimitMinutes) {
        logInfo(QStringLiteral("任务执行超时: ") + m_state.currentTask->id);
        handleTaskTimeout();
    }
}

void TaskRunnerService::disposeTaskRunnerService()
{
    if (m_disposed)
        return;
    logInfo(QStringLiteral("TaskRunnerService dispose"));
    // Set first, so that coroutines still waiting for an answer change no state when they resume.
    // The journal is not cleared here, so a run cut off by the disposal can be reported at the
    // next start.
    m_disposed = true;
    m_nextTaskTimer->stop();
    m_watchdog->stop();
    // Releases whatever the callbacks had captured; coroutines may keep the service itself alive
    // for some time yet.
    m_onTaskStarted = nullptr;
    m_onStateChanged = nullptr;
    disconnect(this, nullptr, nullptr, nullptr);
}

} // namespace ltt::tasks

#include "moc_task_runner_service.cpp"
