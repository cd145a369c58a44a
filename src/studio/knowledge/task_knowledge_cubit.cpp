/*
 * Loads a task's artifacts through the service and publishes them as state: load stores the task
 * id, refresh fetches for that id, and a successful answer is sorted before it replaces the old
 * list.
 */
#include "studio/knowledge/task_knowledge_cubit.h"

#include <algorithm>

namespace ltt::studio {

void sortArtifactsNewestFirst(std::vector<KnowledgeArtifact>& artifacts)
{
    // Swapping the operands gives descending order with a strict comparison, which the sort
    // requires.
    std::stable_sort(artifacts.begin(), artifacts.end(),
                     [](const KnowledgeArtifact& a, const KnowledgeArtifact& b) { return b.createdAt < a.createdAt; });
}

TaskKnowledgeCubit::TaskKnowledgeCubit(std::shared_ptr<KnowledgeApiService> service, QObject* parent)
    : BaseCubit<TaskKnowledgeState>(TaskKnowledgeState {}, parent),
      m_service(service ? std::move(service) : std::make_shared<KnowledgeApiService>())
{
}

QCoro::Task<> TaskKnowledgeCubit::load(QString taskId)
{
    update([&](TaskKnowledgeState& s) { s.taskId = taskId; });
    co_await refresh();
}

QCoro::Task<> TaskKnowledgeCubit::refresh()
{
    if (!state().taskId)
        co_return;
    const QString taskId = *state().taskId;
    // The fetch captures its own copies of the service pointer and the id, so it does not depend
    // on this object while it is suspended.
    std::shared_ptr<KnowledgeApiService> service = m_service;
    std::function<QCoro::Task<Result<TaskArtifactList>>()> fetch = [service, taskId] {
        return service->getTaskArtifacts(taskId);
    };
    std::function<void(const TaskArtifactList&)> apply = [this](const TaskArtifactList& items) {
        applyLoadedArtifacts(items);
    };
    auto run = safeExecute<TaskArtifactList>(std::move(fetch), std::move(apply));
    (void)co_await std::move(run);
}

void TaskKnowledgeCubit::applyLoadedArtifacts(const TaskArtifactList& items)
{
    TaskArtifactList sorted = items;
    sortArtifactsNewestFirst(sorted);
    // One update sets list and time together, so observers don't see one without the other.
    update([&](TaskKnowledgeState& s) {
        s.artifacts = std::move(sorted);
        s.loadedAt = QDateTime::currentDateTime();
    });
}

} // namespace ltt::studio
