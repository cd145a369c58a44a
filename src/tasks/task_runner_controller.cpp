/*
 * Links the screens to the runner service. Operations are coroutines that ask the service, turn
 * the outcome into a message and, in many cases, refresh the calendar. In the other direction, the
 * service's callbacks deliver state changes, from which the last outcome and the automatic preview
 * are derived. The controller can vanish during any await, so an operation checks a QPointer
 * before it touches members again. One process-wide slot holds the shared instance, and disposing
 * or destroying it makes way for a new one.
 */
#include "tasks/task_runner_controller.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "tasks/planned_creation_bloc.h"
#include "tasks/task_runner_service.h"

#include <QPointer>

#include <algorithm>

namespace ltt::tasks {

namespace {

// Returned by reference so that callers can fill or reset the slot itself; it is created empty on
// first use.
std::shared_ptr<TaskRunnerController>& sharedSlot()
{
    static std::shared_ptr<TaskRunnerController> slot;
    return slot;
}

} // namespace

TaskRunnerController::TaskRunnerController(std::shared_ptr<TaskRunnerService> service)
    : m_service(service ? std::move(service) : ltt::service<TaskRunnerService>())
{
    const auto& clock = *m_service->clock();
    // Both timers are members and end with the controller, so their callbacks may capture this
    // directly.
    m_messageTimer = clock.makeTimer(false, [this] {
        m_runnerMessage.reset();
        m_messageVisible = false;
        notifyIfAlive();
    });
    m_startupRefresh = clock.makeTimer(false, [this] {
        if (!m_disposed)
            refreshTasks();
    });
    // The service is shared and can outlive this controller, so its callbacks hold a QPointer. The
    // m_disposed check covers a controller that is disposed but still owned by someone.
    QPointer<TaskRunnerController> self(this);
    m_service->setRunnerCallbacks(
        [self](const PlannedTask& task) {
            if (self && !self->m_disposed)
                self->handleTaskStarted(task);
        },
        [self](const TaskRunnerState& state) {
            if (self && !self->m_disposed)
                self->handleRunnerStateChanged(state);
        });
    m_startupRefresh->start(kStartupRefreshMs);
}

// Defaulted here because the header only declares RunnerTimer, and a unique_ptr needs the complete
// type to delete it.
TaskRunnerController::~TaskRunnerController() = default;

bool TaskRunnerController::isStartupRefreshPending() const
{
    return m_startupRefresh->isActive();
}

const TaskRunnerState& TaskRunnerController::state() const
{
    return m_service->state();
}

void TaskRunnerController::notifyIfAlive()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void TaskRunnerController::showRunnerMessage(const QString& text)
{
    if (m_disposed)
        return;
    // The old countdown must not clear the new text: with one message at 0 s and another at 2 s,
    // the second stays until 5 s.
    m_messageTimer->stop();
    m_runnerMessage = text;
    m_messageVisible = true;
    notifyIfAlive();
    m_messageTimer->start(kMessageMs);
}

void TaskRunnerController::handleTaskStarted(const PlannedTask& task)
{
    showRunnerMessage(QStringLiteral("开始执行任务: ") + task.title);
    notifyIfAlive();
}

// Takes every state the service reports. While a run is under way it tracks the task and, at the
// completed or failed step, stores the outcome; the first idle state afterwards moves the task
// into the preview.
void TaskRunnerController::handleRunnerStateChanged(const TaskRunnerState& state)
{
    // The task that ran stays the one on show once it has ended (its result and log), unless
    // the user picked another meanwhile.
    if (state.isRunning && state.currentTask) {
        // Progress within one run keeps the same id and changes nothing here. m_runningTask is
        // empty after an idle state, so running the same task a second time also drops the old
        // outcome.
        if (!m_runningTask || m_runningTask->id != state.currentTask->id)
            m_lastOutcome.reset();
        m_runningTask = state.currentTask;
        // The ended phase lasts only until the runner goes idle, at once: its outcome is kept here.
        if (state.runStatus == TaskExecutionStep::completed || state.runStatus == TaskExecutionStep::failed) {
            RunOutcome outcome {*state.currentTask, state.runStatus == TaskExecutionStep::completed, std::nullopt, std::nullopt};
            if (outcome.success) {
                // The conditional makes a temporary, which this reference keeps alive to the end
                // of the block; the inner pointer relies on that.
                const Json& result = state.executionResult ? *state.executionResult : Json();
                // The result may come wrapped or bare: {"result": {"title": "A"}} and {"title":
                // "A"} both give "A". A missing title, or one that is not a string, falls back to
                // the task's own.
                const Json* inner = result.is_object() && result.contains("result") ? &result["result"] : &result;
                outcome.title = inner->is_object() && inner->contains("title") && (*inner)["title"].is_string()
                    ? QString::fromStdString((*inner)["title"].get<std::string>())
                    : state.currentTask->title;
                outcome.publishedTo = publishedPlacesOfResult(state.executionResult);
            } else {
                outcome.errorText = state.statusMessage;
            }
            m_lastOutcome = std::move(outcome);
        }
    } else if (m_runningTask) {
        // Reached once per run, since m_runningTask is reset below. Later idle states therefore do
        // not reopen a preview the user has closed.
        if (!m_previewTask || m_previewIsLastRun) {
            m_previewTask = m_runningTask;
            m_previewIsLastRun = true;
        }
        m_runningTask.reset();
    }
    notifyIfAlive();
    if (state.statusMessage && !state.statusMessage->isEmpty())
        showRunnerMessage(*state.statusMessage);
}

// --- operations ----------------------------------------------------------------------------

QCoro::Task<> TaskRunnerController::refreshTasks(bool forceRefresh)
{
    // The QPointer tells after the await whether the controller still exists, and the local
    // shared_ptr keeps the service alive even if the controller's own reference is gone. The other
    // operations follow the same pattern.
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    // Only a forced refresh shows messages; the start-up one stays silent.
    if (forceRefresh)
        showRunnerMessage(QStringLiteral("正在刷新任务列表..."));
    const bool reloaded = co_await service->refreshTaskList(forceRefresh);
    if (!self)
        co_return;
    // A failed reload must not end on the green "updated"; the service's own text for repeated
    // failures, shown already, is the more telling one and stays.
    if (forceRefresh && reloaded)
        showRunnerMessage(QStringLiteral("任务列表已更新"));
    else if (forceRefresh && !service->state().statusMessage)
        showRunnerMessage(kRefreshFailedMessage);
    notifyIfAlive();
}

// Runs in three steps: stop whatever is running, look the task up, start it through runTask(). The
// result is true only if the service accepted the start.
QCoro::Task<bool> TaskRunnerController::executeTaskNow(QString taskId)
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    if (service->state().isRunning) {
        const bool stopped = co_await stopRunningTask();
        if (!self)
            co_return false;
        if (!stopped) {
            // While publishers are being waited for, stopRunningTask() has already shown the
            // reason, which this more general text would replace.
            if (!service->isWaitingForPublishers())
                showRunnerMessage(QStringLiteral("无法停止当前任务，请稍后再试"));
            co_return false;
        }
    }
    // Looked up only after the stop, because a successful stop reloads the list and a pointer
    // taken earlier could dangle.
    const PlannedTask* found = findTask(service->state().tasks, taskId);
    bool started = false;
    if (!found) {
        showRunnerMessage(QStringLiteral("执行任务时出错: ") + shownError(QStringLiteral("找不到指定任务")));
    } else {
        // Copied because the list that holds it may change while the start is awaited.
        const PlannedTask task = *found;
        started = co_await runTask(task);
        if (!self)
            co_return started;
    }
    refreshPlannedCreationMonth();
    co_return started;
}

QCoro::Task<bool> TaskRunnerController::runTask(PlannedTask task)
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    // Unlike executeTaskNow(), a direct call does not stop the running task; it is refused.
    if (service->state().isRunning) {
        showRunnerMessage(QStringLiteral("当前有任务正在执行，请等待完成后再试"));
        co_return false;
    }
    const bool started = co_await service->executeTask(std::move(task));
    if (self && !started)
        showRunnerMessage(QStringLiteral("开始执行任务失败，请稍后再试"));
    co_return started;
}

QCoro::Task<bool> TaskRunnerController::stopRunningTask()
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    if (!service->state().isRunning)
        co_return false;
    // Taken before the await, as the current task may be gone once the run is cancelled.
    const QString title = service->state().currentTask ? service->state().currentTask->title : QString();
    const bool cancelled = co_await service->cancelRunningTask();
    if (!self)
        co_return cancelled;
    if (cancelled) {
        showRunnerMessage(QStringLiteral("已停止任务: ") + title);
        co_await refreshTasks(true);
    } else if (service->isWaitingForPublishers()) {
        showRunnerMessage(TaskRunnerService::kStopWaitsForPublishers);
    } else {
        showRunnerMessage(QStringLiteral("停止任务失败，请稍后再试"));
    }
    co_return cancelled;
}

QCoro::Task<bool> TaskRunnerController::cancelPlannedTask(QString taskId)
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    // This reference follows the service's live state, so neither it nor a pointer found through
    // it is used after an await.
    const TaskRunnerState& state = service->state();
    // The running task has no status to change here: stopRunningTask() does the work, shows the
    // messages and reloads the list.
    if (state.isRunning && state.currentTask && state.currentTask->id == taskId) {
        const bool stopped = co_await stopRunningTask();
        co_return stopped;
    }
    bool cancelled = false;
    // An id that is not in the list gives false without a message.
    if (const PlannedTask* found = findTask(state.tasks, taskId)) {
        if (found->status != TaskStatus::scheduled) {
            showRunnerMessage(QStringLiteral("只有待执行的任务可以取消"));
        } else {
            const QString title = found->title;
            auto updating = service->updateTaskStatus(taskId, QStringLiteral("cancelled"), std::nullopt);
            const bool accepted = co_await std::move(updating);
            // The service's answer still reaches the caller when the controller is gone; only the
            // messages and the reloads are left out.
            if (!self)
                co_return accepted;
            if (!accepted) {
                showRunnerMessage(QStringLiteral("取消任务失败，请稍后再试"));
            } else {
                showRunnerMessage(QStringLiteral("已取消任务: ") + title);
                co_await refreshTasks(true);
                if (!self)
                    co_return true;
                // Set once the change was accepted and the reload has ended, whether or not that
                // reload succeeded.
                cancelled = true;
            }
        }
    }
    refreshPlannedCreationMonth();
    co_return cancelled;
}

QCoro::Task<bool> TaskRunnerController::deletePlannedTask(QString taskId)
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    const TaskRunnerState& state = service->state();
    // Checked before the lookup, so that the running task is refused whatever the list says about
    // it.
    if (state.isRunning && state.currentTask && state.currentTask->id == taskId) {
        showRunnerMessage(QStringLiteral("正在执行的任务不能删除"));
        co_return false;
    }
    bool deleted = false;
    if (const PlannedTask* found = findTask(state.tasks, taskId)) {
        const QString title = found->title;
        const bool removed = co_await service->deletePlannedTaskOnServer(taskId);
        if (!self)
            co_return removed;
        if (!removed) {
            showRunnerMessage(QStringLiteral("删除任务失败"));
        } else {
            showRunnerMessage(QStringLiteral("已删除任务: ") + title);
            co_await refreshTasks(true);
            if (!self)
                co_return true;
            // The preview is a copy that the reload does not touch, so it has to be closed by id.
            if (m_previewTask && m_previewTask->id == taskId)
                closeTaskPreview();
            deleted = true;
        }
    }
    refreshPlannedCreationMonth();
    co_return deleted;
}

void TaskRunnerController::updateProgress(TaskExecutionStep step, int progress)
{
    m_service->updateRunProgress(step, progress);
}

// Accepts the same wrapped or bare result as the outcome's title. {"result": {"published_to":
// ["A", 3, "B"]}} gives A and B: entries that are not strings are skipped, and any other shape
// gives an empty list.
QStringList TaskRunnerController::publishedPlacesOfResult(const std::optional<Json>& executionResult)
{
    QStringList places;
    if (!executionResult || !executionResult->is_object())
        return places;
    // operator[] on a const Json must not be given a missing key, hence contains() before each
    // access.
    const Json& result = executionResult->contains("result") ? (*executionResult)["result"] : *executionResult;
    if (!result.is_object() || !result.contains("published_to") || !result["published_to"].is_array())
        return places;
    for (const Json& place : result["published_to"]) {
        if (place.is_string())
            places << QString::fromStdString(place.get<std::string>());
    }
    return places;
}

QCoro::Task<> TaskRunnerController::completeTask(Json result)
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    // Without a current task there is no run to complete, so the report is dropped without a
    // message.
    if (!service->state().currentTask)
        co_return;
    // Copied first, because the service may clear its current task while completing the run and
    // the message below needs the title.
    const PlannedTask task = *service->state().currentTask;
    co_await service->completeRunningTask(std::move(result));
    if (!self)
        co_return;
    showRunnerMessage(QStringLiteral("成功完成任务: ") + task.title);
    refreshPlannedCreationMonth();
    notifyIfAlive();
}

QCoro::Task<> TaskRunnerController::failTask(QString message)
{
    QPointer<TaskRunnerController> self(this);
    auto service = m_service;
    if (!service->state().currentTask)
        co_return;
    // The text is passed without being moved, since the message after the await uses it again.
    co_await service->failRunningTask(message);
    if (!self)
        co_return;
    showRunnerMessage(QStringLiteral("任务执行失败: ") + message);
    refreshPlannedCreationMonth();
}

// --- panel ---------------------------------------------------------------------------------

void TaskRunnerController::setPanelVisible(bool visible)
{
    // The order matters to listeners: the flag is set before changed() is emitted, and the
    // optional callback runs last. showPanel() and hidePanel() come here only on a real change, so
    // repeated calls notify nobody.
    m_panelVisible = visible;
    notifyIfAlive();
    if (m_onPanelVisibilityChanged)
        m_onPanelVisibilityChanged(visible);
}

void TaskRunnerController::togglePanel()
{
    setPanelVisible(!m_panelVisible);
}

void TaskRunnerController::showPanel()
{
    if (!m_panelVisible)
        setPanelVisible(true);
}

void TaskRunnerController::hidePanel()
{
    if (m_panelVisible)
        setPanelVisible(false);
}

bool TaskRunnerController::setPreviewTask(const PlannedTask& task)
{
    const auto& running = state().currentTask;
    if (state().isRunning && running && running->id == task.id) {
        showRunnerMessage(QStringLiteral("该任务正在执行中，无法预览"));
        return false;
    }
    m_previewTask = task;
    // Marks the preview as the user's choice, which the end of a run then leaves in place.
    m_previewIsLastRun = false;
    notifyIfAlive();
    return true;
}

void TaskRunnerController::closeTaskPreview()
{
    // With the preview empty, the end of the next run may fill it again.
    m_previewTask.reset();
    m_previewIsLastRun = false;
    notifyIfAlive();
}

int TaskRunnerController::pendingTaskCount() const
{
    const auto& tasks = state().tasks;
    return int(std::count_if(tasks.begin(), tasks.end(), [](const PlannedTask& t) { return t.status == TaskStatus::scheduled; }));
}

std::optional<PlannedTask> TaskRunnerController::nextScheduledTask() const
{
    std::optional<PlannedTask> next;
    for (const PlannedTask& task : state().tasks) {
        // The card names the task the timer is armed for, not one the runner passes by.
        if (m_service->isPassedOver(task.id))
            continue;
        // The strict comparison keeps the earlier entry on a tie: of tasks at 10:00, 09:00 and
        // 09:00, the second one is returned.
        if (task.status == TaskStatus::scheduled && (!next || task.scheduledTime < next->scheduledTime))
            next = task;
    }
    return next;
}

// --- calendar ------------------------------------------------------------------------------

bool TaskRunnerController::isCalendarOnCurrentMonth() const
{
    try {
        const auto& shown = ltt::service<PlannedCreationBloc>()->state().tasks;
        // The month on show is judged by the first task listed. An empty calendar has none and
        // counts as the current month, so it gets a full reload; a failed lookup is treated the
        // same way.
        if (shown.empty())
            return true;
        return monthKey(shown.front().scheduledTime) == monthKey(m_service->clock()->now());
    } catch (const std::exception& error) {
        logInfo(QStringLiteral("检查当前月份时出错: ") + QString::fromUtf8(error.what()));
        return true;
    }
}

void TaskRunnerController::refreshPlannedCreationMonth()
{
    if (!ServiceRegistry::instance().isRegistered<PlannedCreationBloc>())
        return;
    const QString today = monthKey(m_service->clock()->now());
    // With May on show and the clock in June, this is true and the event names June, the month of
    // the clock and not the one on show.
    const bool onlyForget = !isCalendarOnCurrentMonth();
    ltt::service<PlannedCreationBloc>()->add(planned_creation_event::LoadTasksByMonth {today, true, onlyForget});
}

// --- end of life ---------------------------------------------------------------------------

void TaskRunnerController::disposeTaskRunnerController()
{
    // A second call does nothing. The shared slot is left as it is; sharedTaskRunnerController()
    // replaces a disposed controller at the next request.
    if (m_disposed)
        return;
    m_messageTimer->stop();
    m_startupRefresh->stop();
    m_disposed = true;
    // Drops every listener of changed(), so views that still hold the controller hear nothing more
    // from it.
    disconnect(this, &TaskRunnerController::changed, nullptr, nullptr);
}

// Goes further than disposing: it also lets go of the panel callback and gives up the shared slot.
// It has no early return, so it still does this for a controller that was disposed before.
void TaskRunnerController::destroyTaskRunnerController()
{
    logInfo(QStringLiteral("TaskRunnerController destroy"));
    m_onPanelVisibilityChanged = nullptr;
    m_messageTimer->stop();
    // A destroyed controller's pending start-up refresh is void.
    m_startupRefresh->stop();
    m_disposed = true;
    // Must stay last: the slot may hold the last reference, and resetting it then deletes this
    // object.
    clearSharedSlot(this);
}

void TaskRunnerController::clearSharedSlot(const TaskRunnerController* controller)
{
    auto& slot = sharedSlot();
    // Destroying an older controller late must not throw out the newer one that has taken its
    // place.
    if (slot.get() == controller)
        slot.reset();
}

std::shared_ptr<TaskRunnerController> sharedTaskRunnerController()
{
    auto& slot = sharedSlot();
    // A disposed controller is only released here; it lives on for as long as a view still holds
    // it.
    if (!slot || slot->isDisposed())
        slot = std::make_shared<TaskRunnerController>();
    return slot;
}

std::shared_ptr<TaskRunnerController> liveTaskRunnerController()
{
    auto& slot = sharedSlot();
    return slot && !slot->isDisposed() ? slot : nullptr;
}

} // namespace ltt::tasks

#include "moc_task_runner_controller.cpp"
