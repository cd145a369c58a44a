#pragma once

// The artifacts of one studio task for its knowledge page, newest first. The page makes one per
// visit and closes it when it goes; an answer arriving after that changes nothing.

#include "core/base_cubit.h"
#include "studio/knowledge/knowledge_api_service.h"

#include <QDateTime>

#include <memory>

namespace ltt::studio {

struct TaskKnowledgeState : BaseState {
    std::optional<QString> taskId;
    std::vector<KnowledgeArtifact> artifacts; // latest "created_at" first
    QDateTime loadedAt;                       // the last successful fetch; invalid before

    LTT_FIELDS(TaskKnowledgeState, isLoading, errorMessage, taskId, artifacts, loadedAt)
    friend bool operator==(const TaskKnowledgeState&, const TaskKnowledgeState&) = default;
};

// Latest first; equal times keep no particular order.
void sortArtifactsNewestFirst(std::vector<KnowledgeArtifact>& artifacts);

class TaskKnowledgeCubit : public BaseCubit<TaskKnowledgeState> {
public:
    explicit TaskKnowledgeCubit(std::shared_ptr<KnowledgeApiService> service = nullptr, QObject* parent = nullptr);

    // Sets the task, then fetches its artifacts.
    QCoro::Task<> load(QString taskId);
    // Fetches again; nothing before load. A failure keeps the artifacts and leaves the error in
    // the state until the next refresh starts.
    QCoro::Task<> refresh();
    void applyLoadedArtifacts(const TaskArtifactList& items);

private:
    std::shared_ptr<KnowledgeApiService> m_service;
};

} // namespace ltt::studio
