/*
 * Holds the task list's state and runs the operations that change it. Loads, filters and refreshes
 * all go through loadTasks, where a serial number lets only the latest request change the list.
 * Deleting, starting and changing status go through runGuarded, which handles the loading flag and
 * returns the failure text to the caller. Both await the network, so they check that the cubit
 * still exists before touching it again.
 */
#include "studio/tasks/global_task_cubit.h"

#include "models/paged_response.h"

#include <QPointer>

namespace ltt::studio {

namespace {

// The page that asked learns the failure also when the holder closed meanwhile: the guarded run
// then skips its failure step, so the text is taken from the answer itself.
QCoro::Task<Status> notingFailure(std::function<QCoro::Task<Status>()> operation,
                                  std::shared_ptr<std::optional<QString>> failure)
{
    // A failure can arrive as a Status that is not ok or as an exception. Either way its text is
    // stored first and the outcome is then passed on unchanged, so the guarded run still sees it.
    try {
        QCoro::Task<Status> running = operation();
        Status status = co_await std::move(running);
        if (!status.ok())
            *failure = failureDisplayText(status.error());
        co_return status;
    } catch (const std::exception& error) {
        *failure = exceptionText(error);
        throw;
    }
}

} // namespace

// Without a service it makes its own, so m_service is never null and is used below without a
// check.
GlobalTaskCubit::GlobalTaskCubit(std::shared_ptr<GlobalTaskApiService> service, QObject* parent)
    : BaseCubit(GlobalTaskListState {}, parent),
      m_service(service ? std::move(service) : std::make_shared<GlobalTaskApiService>())
{
}

// Clears the state's error message whichever way the flag is set.
void GlobalTaskCubit::setLoading(bool loading)
{
    update([&](GlobalTaskListState& s) {
        s.isLoading = loading;
        s.errorMessage.reset();
    });
}

QCoro::Task<> GlobalTaskCubit::loadTasks(bool refresh)
{
    const QPointer<GlobalTaskCubit> self(this);
    // A copy of the state as it was when the request left. It decides which page to ask for and,
    // after the wait, how many removals that request had already allowed for.
    const GlobalTaskListState started = state();
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, the member
    // is 2, so the answer to load 1 finds 1 != 2 and is dropped.
    const quint64 serial = ++m_loadSerial;
    m_latestLoadRunning = true;
    // Deleted tasks make the server's later rows move up, so the next page is worked out from the
    // removals as well as from the last page and its size.
    const NextPage asked = refresh ? NextPage {} : nextPageAfterRemovals(started.page, started.pageSize, started.removedSincePage);
    const GlobalTaskFilter filter = started.filter.value_or(GlobalTaskFilter {}).withPage(asked.page);

    setLoading(true);
    clearError();
    // This local reference keeps the service alive through the wait even if the cubit is destroyed
    // meanwhile.
    const std::shared_ptr<GlobalTaskApiService> service = m_service;
    QCoro::Task<Result<GlobalTaskPage>> request = service->listTasks(filter);
    const Result<GlobalTaskPage> reply = co_await std::move(request);
    // A later load has started: its answer decides, this one changes nothing.
    if (!self || serial != m_loadSerial)
        co_return;
    // Reached by the latest load alone; clearing the flag before the serial check would let an
    // outdated answer end the loading of a newer one.
    m_latestLoadRunning = false;
    if (!reply.ok()) {
        const QString text = failureText(reply.error());
        setError(text);
        setError(QStringLiteral("网络错误：") + text);
        setLoading(false);
        co_return;
    }
    const GlobalTaskPage& page = *reply;
    // Read again after the wait, not taken from the earlier copy, so that changes made meanwhile
    // are kept.
    GlobalTaskListState next = state();
    if (refresh) {
        next.items = page.tasks;
        next.removedSincePage = 0;
    } else {
        // The held list as it is now: a task deleted while the page was on its way stays gone.
        appendNotHeld(next.items, page.tasks, asked);
        // Takes off only the removals this request knew of. With 2 at the start and one more
        // during the wait, 3 - 2 leaves 1 for the next page to allow for.
        next.removedSincePage -= started.removedSincePage;
    }
    next.page = page.page;
    next.pageSize = page.pageSize;
    next.total = page.totalCount;
    next.hasMore = page.hasMore;
    next.statusCounts = page.statusCounts;
    next.filter = filter;
    next.isLoading = false;
    next.isLoadingMore = false;
    next.errorMessage.reset();
    emitState(std::move(next));
}

// Returns without a request when there is no further page or a load is already running. The
// reference to the state is used only before the await.
QCoro::Task<> GlobalTaskCubit::loadMore()
{
    const GlobalTaskListState& s = state();
    if (!s.hasMore || s.isLoading || s.isLoadingMore)
        co_return;
    co_await loadTasks(false);
}

// Starts from an empty filter, so a criterion left unset here also drops the one held before.
QCoro::Task<> GlobalTaskCubit::applyFilter(GlobalTaskCriteria criteria)
{
    GlobalTaskFilter filter;
    filter.assignedStudioId = std::move(criteria.assignedStudioId);
    filter.status = criteria.status;
    filter.type = criteria.type;
    filter.priority = criteria.priority;
    filter.complexity = criteria.complexity;
    filter.search = std::move(criteria.search);
    filter.isPrimaryModel = criteria.isPrimaryModel;
    // The filter must be in the state before the load starts, because loadTasks takes it from
    // there.
    update([&](GlobalTaskListState& s) {
        s.filter = filter;
        s.errorMessage.reset();
    });
    co_await loadTasks(true);
}

QCoro::Task<> GlobalTaskCubit::resetFilter()
{
    update([](GlobalTaskListState& s) {
        s.filter = GlobalTaskFilter {};
        s.errorMessage.reset();
    });
    co_await loadTasks(true);
}

// Replaces every held task that the predicate accepts. With counts of 3 started and 5 completed, a
// task going from started to completed leaves 2 and 6. An old count that is missing or 0 stays at
// 0, and an empty map stays empty.
void GlobalTaskCubit::replaceTask(const GlobalTask& task, const std::function<bool(const GlobalTask&)>& matches)
{
    update([&](GlobalTaskListState& s) {
        for (GlobalTask& item : s.items) {
            if (!matches(item))
                continue;
            // The counts were the server's at the last load: a task that changed status since
            // moves from its old count to its new one, so the sidebar follows the polls.
            if (item.status != task.status && !s.statusCounts.empty()) {
                if (qint64& was = s.statusCounts[toWire(item.status)]; was > 0)
                    --was;
                ++s.statusCounts[toWire(task.status)];
            }
            // Comes after the counting, which still needs the old status.
            item = task;
        }
        s.errorMessage.reset();
    });
}

void GlobalTaskCubit::endGuardedRun()
{
    // A load started meanwhile (the refresh after a start) owns the flag until it ends.
    if (!m_latestLoadRunning)
        setLoading(false);
}

// Runs one server operation with the loading flag set and returns its failure text, or nothing on
// success.
QCoro::Task<std::optional<QString>> GlobalTaskCubit::runGuarded(std::function<QCoro::Task<Status>()> operation,
                                                                std::function<void()> onSuccess,
                                                                std::function<void(const QString&)> onError)
{
    const QPointer<GlobalTaskCubit> self(this);
    // Shared with the wrapped operation, so the text can be read at the end without touching the
    // cubit, which may be gone by then.
    auto failure = std::make_shared<std::optional<QString>>();
    const std::function<void(const std::monostate&)> succeeded = [onSuccess](const std::monostate&) {
        if (onSuccess)
            onSuccess();
    };
    // Either callback may be empty, and calling an empty std::function would throw; startTask
    // passes no error callback.
    const std::function<void(const QString&)> failed = [onError](const QString& text) {
        if (onError)
            onError(text);
    };
    const std::function<QCoro::Task<Status>()> noted = [operation, failure] { return notingFailure(operation, failure); };
    // The loading flag is this holder's own: a load started meanwhile owns it until it ends.
    setLoading(true);
    QCoro::Task<std::optional<std::monostate>> run = safeExecute<std::monostate>(noted, succeeded, failed, false);
    (void)co_await std::move(run);
    if (self)
        endGuardedRun();
    co_return *failure;
}

QCoro::Task<std::optional<QString>> GlobalTaskCubit::deleteTask(QString taskId)
{
    const std::shared_ptr<GlobalTaskApiService> service = m_service;
    // Captures the service and the id by value, so the request itself does not depend on the
    // cubit.
    auto operation = [service, taskId] { return service->deleteTask(taskId); };
    auto removeLocally = [this, taskId] {
        update([&](GlobalTaskListState& s) {
            const auto before = qint64(s.items.size());
            std::erase_if(s.items, [&](const GlobalTask& t) { return t.id == taskId; });
            // The difference is zero or negative: going from 20 held tasks to 19 adds -1 to the
            // total. A task that is not held changes neither the total nor the removal count.
            s.total += qint64(s.items.size()) - before;
            if (qint64(s.items.size()) < before)
                ++s.removedSincePage;
            s.errorMessage.reset();
        });
    };
    auto prefixed = [this](const QString& text) { setError(QStringLiteral("删除任务时发生错误：") + text); };
    QCoro::Task<std::optional<QString>> run = runGuarded(operation, removeLocally, prefixed);
    co_return co_await std::move(run);
}

QCoro::Task<std::optional<QString>> GlobalTaskCubit::updateTaskStatus(QString taskId, GlobalTaskStatus status)
{
    const std::shared_ptr<GlobalTaskApiService> service = m_service;
    auto operation = [service, taskId, status] { return service->updateTaskStatus(taskId, status); };
    // The refresh is not awaited. It runs up to its first wait at once and so marks itself as the
    // running load, which makes endGuardedRun leave the loading flag to it.
    auto refresh = [this] { (void)loadTasks(true); };
    auto prefixed = [this](const QString& text) { setError(QStringLiteral("更新任务状态时发生错误：") + text); };
    QCoro::Task<std::optional<QString>> run = runGuarded(operation, refresh, prefixed);
    co_return co_await std::move(run);
}

QCoro::Task<std::optional<QString>> GlobalTaskCubit::startTask(QString taskId)
{
    const std::shared_ptr<GlobalTaskApiService> service = m_service;
    auto operation = [service, taskId] { return service->startTask(taskId); };
    auto refresh = [this] { (void)loadTasks(true); };
    // With no error callback, no prefixed error text is set here; the caller gets the failure from
    // the returned value.
    QCoro::Task<std::optional<QString>> run = runGuarded(operation, refresh, {});
    co_return co_await std::move(run);
}

} // namespace ltt::studio
