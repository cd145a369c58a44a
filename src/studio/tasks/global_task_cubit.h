#pragma once

// The holder of a paged, filtered list of global tasks. The task board and a studio's tasks tab
// each make one with a service of its own and close it when they close.
//
// Loads are numbered: an answer is applied only when no later load (a refresh, a filter change or a
// page) has started since, so a late page of an old filter never lands on the new list; a dropped
// answer changes nothing, and the loading flag goes off only when the latest load ends.

#include "core/base_cubit.h"
#include "studio/tasks/global_task.h"
#include "studio/tasks/global_task_api_service.h"

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::studio {

// The error text is transient: every other change clears it. The items are in reply order, the
// page as the last reply states it; isLoadingMore is never set here.
struct GlobalTaskListState : PagedListState<GlobalTask> {
    GlobalTaskListState() { pageSize = GlobalTaskFilter::kPageSize; }

    std::optional<GlobalTaskFilter> filter;
    std::map<QString, qint64> statusCounts;
    // Listed tasks deleted since the last page arrived: the next page starts that many earlier.
    qint64 removedSincePage = 0;

    LTT_FIELDS(GlobalTaskListState, isLoading, errorMessage, items, page, pageSize, total, hasMore, isLoadingMore,
               filter, statusCounts, removedSincePage)
    friend bool operator==(const GlobalTaskListState&, const GlobalTaskListState&) = default;
};

// The criteria of a filter change; one left absent is removed.
struct GlobalTaskCriteria {
    std::optional<QString> assignedStudioId;
    std::optional<GlobalTaskStatus> status;
    std::optional<TaskType> type;
    std::optional<TaskPriority> priority;
    std::optional<TaskComplexity> complexity;
    std::optional<QString> search;
    std::optional<bool> isPrimaryModel;
};

class GlobalTaskCubit : public BaseCubit<GlobalTaskListState> {
public:
    explicit GlobalTaskCubit(std::shared_ptr<GlobalTaskApiService> service = nullptr, QObject* parent = nullptr);

    // Unless closed; the loading copy drops any error it is not given.
    void setLoading(bool loading) override;

    // The first page (refresh) or the page after the state's.
    QCoro::Task<> loadTasks(bool refresh = false);
    // The next page, only while more remain and nothing loads.
    QCoro::Task<> loadMore();
    QCoro::Task<> applyFilter(GlobalTaskCriteria criteria);
    QCoro::Task<> resetFilter();
    // Every listed task passing `matches` becomes `task`; order and total kept, the status counts
    // moved along with a changed status.
    void replaceTask(const GlobalTask& task, const std::function<bool(const GlobalTask&)>& matches);

    // These never throw and report through the state (with their prefixed error). They answer none
    // on success, else the service failure's text form without the holder's prefix, so that the
    // page that asked learns the outcome.
    [[nodiscard]] QCoro::Task<std::optional<QString>> deleteTask(QString taskId);
    [[nodiscard]] QCoro::Task<std::optional<QString>> updateTaskStatus(QString taskId, GlobalTaskStatus status);
    [[nodiscard]] QCoro::Task<std::optional<QString>> startTask(QString taskId);

private:
    // The guarded run of one server operation (BaseCubit::safeExecute): loading on, error cleared,
    // then on failure the failure's text form as the error, `onError`, and loading off again.
    [[nodiscard]] QCoro::Task<std::optional<QString>> runGuarded(std::function<QCoro::Task<Status>()> operation,
                                                                 std::function<void()> onSuccess,
                                                                 std::function<void(const QString&)> onError);

    void endGuardedRun();

    std::shared_ptr<GlobalTaskApiService> m_service;
    quint64 m_loadSerial = 0;
    bool m_latestLoadRunning = false;
};

} // namespace ltt::studio
