/*
 * Sends task loads, creations, changes and deletions to the back end one at a time and mirrors the
 * outcome in the state. onEvent applies events that only touch the state at once and queues the
 * rest; request queues in the same way but lets its caller wait for a status. drain takes entries
 * from the front, hands each to the coroutine for its kind, then turns m_failure into the answer.
 * These coroutines hold a QPointer to the bloc and test it after waiting, since it may be deleted
 * meanwhile.
 */
#include "tasks/planned_creation_bloc.h"

#include "core/logging.h"
#include "tasks/task_api.h"
#include "tasks/task_runner_controller.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace ltt::tasks {

namespace {

// Null data counts as an empty list, while any other value that is not an array is an error. One
// unreadable record fails the whole list, so a month is never cached with some of its tasks
// silently left out.
Result<std::vector<PlannedTask>> readTaskList(const Json& data)
{
    std::vector<PlannedTask> tasks;
    if (data.is_null())
        return tasks;
    if (!data.is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("任务列表格式错误"));
    for (const Json& item : data) {
        auto task = PlannedTask::fromJson(item);
        if (!task.ok())
            return task.error();
        tasks.push_back(std::move(task).value());
    }
    return tasks;
}

// Overwrites in place, so the list order stays. An id that is not in the list changes nothing;
// callers that need the task added must do that themselves.
void replaceById(std::vector<PlannedTask>& tasks, const PlannedTask& task)
{
    for (PlannedTask& t : tasks) {
        if (t.id == task.id)
            t = task;
    }
}

} // namespace

PlannedCreationBloc::PlannedCreationBloc(QObject* parent) : Bloc(PlannedCreationState {}, parent) {}

PlannedCreationBloc::~PlannedCreationBloc()
{
    // A request still waiting must not wait for ever on a store that is gone.
    close();
}

Json PlannedCreationBloc::createBody(const PlannedTask& task)
{
    return taskCreateBody(task);
}

Json PlannedCreationBloc::updateBody(const PlannedTask& task)
{
    return taskUpdateBody(task);
}

// Events handled here with an early return take effect even while a request is in flight. Whatever
// reaches the end is queued without an answer, so its sender learns of the outcome through the
// state and the signals.
void PlannedCreationBloc::onEvent(const PlannedCreationEvent& event)
{
    logInfo(textForm(event));
    if (const auto* select = std::get_if<planned_creation_event::SelectTask>(&event)) {
        update([&](PlannedCreationState& s) {
            s.selectedTaskId = select->taskId;
            s.isLoading = false;
        });
        return;
    }
    if (std::holds_alternative<planned_creation_event::ClearError>(event)) {
        update([](PlannedCreationState& s) {
            s.hasError = false;
            s.errorMessage.reset();
            s.isLoading = false;
        });
        return;
    }
    // Drops the visible list and every cached month, but leaves the selection and the last error
    // as they are.
    if (std::holds_alternative<planned_creation_event::ClearCache>(event)) {
        update([](PlannedCreationState& s) {
            s.tasks.clear();
            s.tasksByMonth.clear();
            s.isLoading = false;
        });
        return;
    }
    // Both flags must be true for this shortcut, and an unset flag counts as false. With only
    // forceRefresh set, the event goes to the queue and loadMonth fetches the month at once.
    if (const auto* load = std::get_if<planned_creation_event::LoadTasksByMonth>(&event); load && load->forceRefresh.value_or(false)
        && load->onlyRefreshTasksByMonth.value_or(false)) {
        // Nothing is loaded now: the month is fetched when it is next shown.
        update([&](PlannedCreationState& s) {
            s.tasksByMonth[load->monthKey] = {};
            s.isLoading = false;
        });
        return;
    }
    m_queue.push_back({event, nullptr});
    if (!m_inFlight)
        drain();
}

QCoro::Task<Status> PlannedCreationBloc::request(PlannedCreationEvent event)
{
    // Shared between this coroutine and the queue entry, so the status can still be read here
    // after the bloc is gone. Nothing after the wait may touch a member of the bloc.
    auto answer = std::make_shared<PlannedRequestAnswer>();
    if (isClosed())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("任务存储已关闭"));
    logInfo(textForm(event));
    m_queue.push_back({std::move(event), answer});
    // drain runs at once up to its first real wait. A refusal for a signed-out user can therefore
    // be given before this call returns, which is why the status is tested before waiting for a
    // signal that would not come again.
    if (!m_inFlight)
        drain();
    // Answered once, by drain or by close: the object lives as long as this wait.
    if (!answer->status)
        co_await qCoro(answer.get(), &PlannedRequestAnswer::answered);
    co_return *answer->status;
}

// May run twice, as dispose() and the destructor both lead here: the exchanges leave nothing to
// answer the second time. The base is closed before any answer is given, so a caller that resumes
// and sends another request is refused by isClosed() rather than queued.
void PlannedCreationBloc::close()
{
    const ApiError closedStore(ErrorCode::Internal, QStringLiteral("任务存储已关闭"));
    Bloc::close();
    if (const std::shared_ptr<PlannedRequestAnswer> answering = std::exchange(m_answering, nullptr))
        answering->give(closedStore);
    for (QueuedRequest& waiting : std::exchange(m_queue, {}))
        if (waiting.answer)
            waiting.answer->give(closedStore);
}

// Started only while m_inFlight is false, which keeps a single loop running. Requests queued
// during a wait are picked up by this same loop.
QCoro::Task<> PlannedCreationBloc::drain()
{
    QPointer<PlannedCreationBloc> self(this);
    m_inFlight = true;
    while (!m_queue.empty()) {
        // The entry moves into this coroutine before anything is awaited, because close() may
        // empty the queue during the wait. Its answer is also kept in m_answering, where close()
        // can find it.
        QueuedRequest queued = std::move(m_queue.front());
        m_queue.pop_front();
        PlannedCreationEvent& next = queued.event;
        m_answering = queued.answer;
        // Cleared for each request, otherwise the refusal of an earlier one would be given as the
        // answer to the next.
        m_failure.reset();
        if (auto* load = std::get_if<planned_creation_event::LoadTasksByMonth>(&next)) {
            co_await loadMonth(std::move(*load));
        } else if (auto* create = std::get_if<planned_creation_event::CreateTask>(&next)) {
            co_await createTask(std::move(create->task));
        } else if (auto* change = std::get_if<planned_creation_event::UpdateTask>(&next)) {
            co_await updateTask(std::move(change->task));
        } else if (auto* remove = std::get_if<planned_creation_event::RemoveTask>(&next)) {
            co_await removeTask(std::move(remove->taskId));
        }
        // close() has already answered the request and the queue, so the loop ends without
        // emitting settled.
        if (!self || isClosed())
            co_return;
        // m_answering is emptied before the answer is given. A caller resumed by it may send a new
        // request at once; m_inFlight is still true then, so that request joins the queue and the
        // loop takes it next.
        if (const std::shared_ptr<PlannedRequestAnswer> answering = std::exchange(m_answering, nullptr)) {
            if (m_failure)
                answering->give(ApiError(ErrorCode::Internal, *m_failure));
            else
                answering->give(okStatus());
        }
    }
    // Cleared before the signal, so a slot that checks isSettled() sees true and one that adds a
    // request starts a new drain.
    m_inFlight = false;
    Q_EMIT settled();
}

// Serves a month from the cache or fetches it. Failures are written to the state only: fail() is
// not used, so errorRaised stays silent for loads.
QCoro::Task<> PlannedCreationBloc::loadMonth(planned_creation_event::LoadTasksByMonth event)
{
    QPointer<PlannedCreationBloc> self(this);
    const QString key = event.monthKey;
    // Emptying the entry is what forces the fetch, since the lookup below treats an empty month as
    // not loaded. A month that really has no tasks is fetched each time it is asked for, for the
    // same reason.
    if (event.forceRefresh.value_or(false)) {
        update([&](PlannedCreationState& s) {
            s.tasks.clear();
            s.tasksByMonth[key] = {};
            s.isLoading = false;
        });
    }
    const auto cached = state().tasksByMonth.find(key);
    if (cached != state().tasksByMonth.end() && !cached->second.empty()) {
        // Copied before the update because the iterator points into the state that is about to
        // change.
        const std::vector<PlannedTask> tasks = cached->second;
        update([&](PlannedCreationState& s) {
            s.tasks = tasks;
            s.isLoadingTasks = false;
            s.isLoading = false;
        });
        co_return;
    }
    update([](PlannedCreationState& s) {
        s.isLoadingTasks = true;
        s.isLoading = false;
    });
    const Result<TokenApiClient> client = signedInClient();
    // Being signed out is no error for a load: the list is shown empty, and the cache entry is
    // left alone.
    if (!client) {
        update([](PlannedCreationState& s) {
            s.tasks.clear();
            s.isLoadingTasks = false;
            s.isLoading = false;
        });
        co_return;
    }
    const QueryParams month {{QString::fromLatin1("month"), key}};
    auto getting = client->get(QString::fromLatin1("/api/v1/ai/tasks"), month);
    const auto answer = co_await std::move(getting);
    if (!self)
        co_return;
    std::optional<QString> error;
    if (!answer.ok()) {
        // A transport failure reads "加载任务时出错: Exception: …", as an unreadable list does below,
        // while a refusal by the back end shows its own message after "加载任务失败: ".
        error = answer.error().isTransportFailure() ? QStringLiteral("加载任务时出错: ") + shownError(answer.error().message)
                                                    : QStringLiteral("加载任务失败: ") + answer.error().message;
    } else if (auto tasks = readTaskList(answer.value().data); !tasks.ok()) {
        error = QStringLiteral("加载任务时出错: ") + shownError(tasks.error().message);
    } else {
        update([&](PlannedCreationState& s) {
            s.tasks = tasks.value();
            s.tasksByMonth[key] = tasks.value();
            s.isLoadingTasks = false;
            s.isLoading = false;
        });
        co_return;
    }
    logInfo(*error);
    // The cache entry stays missing or empty, so the next load of this month tries again. The
    // error remains in the state until a ClearError event.
    update([&](PlannedCreationState& s) {
        s.isLoadingTasks = false;
        s.hasError = true;
        s.errorMessage = error;
        s.isLoading = false;
    });
}

// The common end of a failed create, update or delete. m_failure carries the text to drain, which
// answers the waiting caller after errorRaised has been emitted.
void PlannedCreationBloc::fail(const QString& message)
{
    m_failure = message;
    update([&](PlannedCreationState& s) {
        s.hasError = true;
        s.errorMessage = message;
        s.isLoading = false;
    });
    logError(QStringLiteral("PlannedCreationBloc: ") + message);
    Q_EMIT errorRaised(message);
}

// For a refused update with the message "x", the log line is "更新任务时出错: 更新任务失败: x" and the user
// sees "更新任务失败: Exception: 更新任务失败: x".
void PlannedCreationBloc::failLogged(const QString& logPrefix, const QString& failedPrefix, const QString& error)
{
    logInfo(logPrefix + error);
    fail(failedPrefix + shownError(error));
}

QCoro::Task<> PlannedCreationBloc::createTask(PlannedTask task)
{
    QPointer<PlannedCreationBloc> self(this);
    const QString failed = QStringLiteral("创建任务失败: ");
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        fail(failed + shownError(QStringLiteral("用户未登录，无法创建任务")));
        co_return;
    }
    const Json body = createBody(task);
    logInfo(QStringLiteral("创建任务参数: ") + jsonText(body));
    auto posting = client->post(QStringLiteral("/api/v1/ai/tasks/create"), body);
    const auto answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (!answer.ok()) {
        fail(failed + shownError(failed + answer.error().message));
        co_return;
    }
    auto created = PlannedTask::fromJson(answer.value().data);
    if (!created.ok()) {
        fail(failed + shownError(created.error().message));
        co_return;
    }
    // The record from the answer is stored rather than the one sent, because the back end gives
    // the id.
    const PlannedTask added = std::move(created).value();
    update([&](PlannedCreationState& s) {
        s.tasks.push_back(added);
        // An empty entry means "not loaded": a task put into it would pass for the whole month.
        const auto month = s.tasksByMonth.find(monthKey(added.scheduledTime));
        if (month != s.tasksByMonth.end() && !month->second.empty())
            month->second.push_back(added);
        s.isLoading = false;
    });
    notifyRunnerToRefresh();
    logInfo(QStringLiteral("任务创建成功: ") + added.id);
}

QCoro::Task<> PlannedCreationBloc::updateTask(PlannedTask task)
{
    QPointer<PlannedCreationBloc> self(this);
    const QString failed = QStringLiteral("更新任务失败: ");
    const QString logged = QStringLiteral("更新任务时出错: ");
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        failLogged(logged, failed, QStringLiteral("用户未登录，无法更新任务"));
        co_return;
    }
    const Json body = updateBody(task);
    logInfo(QStringLiteral("更新任务参数: ") + jsonText(body));
    const auto answer = co_await client->post(taskApiPath(task.id, QStringLiteral("/update")), body);
    if (!self)
        co_return;
    if (!answer.ok()) {
        failLogged(logged, failed, failed + answer.error().message);
        co_return;
    }
    auto stored = PlannedTask::fromJson(answer.value().data);
    if (!stored.ok()) {
        failLogged(logged, failed, stored.error().message);
        co_return;
    }
    const PlannedTask updated = std::move(stored).value();
    update([&](PlannedCreationState& s) {
        replaceById(s.tasks, updated);
        // A task moved to another month leaves the old month's list: a copy left there would
        // show on its old day, and saving that copy would undo the move.
        const QString newMonth = monthKey(updated.scheduledTime);
        // Example: a task moves from "2024-05" to "2024-06". It leaves the May entry, and if it
        // was the only task there, May becomes empty and is fetched again when shown. A June entry
        // with four other tasks gets it as the fifth; an empty June entry stays empty.
        for (auto& [key, tasks] : s.tasksByMonth) {
            if (key == newMonth)
                continue;
            std::erase_if(tasks, [&](const PlannedTask& t) { return t.id == updated.id; });
        }
        // An empty entry means "not loaded": the month is fetched whole when it is shown.
        const auto month = s.tasksByMonth.find(newMonth);
        if (month != s.tasksByMonth.end() && !month->second.empty()) {
            if (findTask(month->second, updated.id))
                replaceById(month->second, updated);
            else
                month->second.push_back(updated);
        }
        s.isLoading = false;
    });
    notifyRunnerToRefresh();
}

QCoro::Task<> PlannedCreationBloc::removeTask(QString taskId)
{
    QPointer<PlannedCreationBloc> self(this);
    const QString failed = QStringLiteral("删除任务失败: ");
    const QString logged = QStringLiteral("删除任务时出错: ");
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        failLogged(logged, failed, QStringLiteral("用户未登录，无法删除任务"));
        co_return;
    }
    auto posting = client->post(taskApiPath(taskId, QStringLiteral("/delete")), Json::object());
    const auto answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (!answer.ok()) {
        failLogged(logged, failed, failed + answer.error().message);
        co_return;
    }
    const PlannedTask* found = findTask(state().tasks, taskId);
    if (!found) {
        failLogged(logged, failed, QStringLiteral("未找到任务"));
        co_return;
    }
    // The month is worked out before the update, since found points into the list from which the
    // task is erased.
    const QString key = monthKey(found->scheduledTime);
    update([&](PlannedCreationState& s) {
        std::erase_if(s.tasks, [&](const PlannedTask& t) { return t.id == taskId; });
        const auto month = s.tasksByMonth.find(key);
        if (month != s.tasksByMonth.end())
            std::erase_if(month->second, [&](const PlannedTask& t) { return t.id == taskId; });
        s.isLoading = false;
    });
    notifyRunnerToRefresh();
}

// Called once the back end has taken the change and the state shows it. An exception thrown by the
// call is therefore only logged: passing it on would make a stored change look refused.
void PlannedCreationBloc::notifyRunnerToRefresh()
{
    try {
        sharedTaskRunnerController()->refreshTasks(true);
    } catch (const std::exception& error) {
        logInfo(QStringLiteral("通知 TaskRunnerController 刷新任务列表失败: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace ltt::tasks

#include "moc_planned_creation_bloc.cpp"
