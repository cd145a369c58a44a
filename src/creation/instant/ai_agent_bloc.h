#pragma once

// The creation history of one instant-creation page: pages of past creations, the one open on
// the page, deletions and creations just produced. The page, its stream and the AI market's
// result view send it AIAgentEvent values; the page rebuilds from `openRagCreation`.

#include "core/state_holder.h"
#include "creation/instant/creation_record.h"
#include "models/value_record.h"

#include <qcorotask.h>

#include <optional>
#include <variant>
#include <vector>

namespace ltt::creation {

struct AIAgentState {
    std::vector<SearchContext> searchContexts; // empty in every state this holder emits
    std::vector<QdwIMAiRagCreation> ragCreations;
    std::optional<QdwIMAiRagCreation> openRagCreation;
    bool hasMore = false;

    LTT_FIELDS(AIAgentState, searchContexts, ragCreations, openRagCreation, hasMore)
    friend bool operator==(const AIAgentState&, const AIAgentState&) = default;
};

namespace ai_agent_event {
struct LoadRagCreations {
    LTT_FIELDS_NAMED("AIAgentEvent.loadRagCreations")
    friend bool operator==(const LoadRagCreations&, const LoadRagCreations&) = default;
};
struct OpenRagCreation {
    QString id;
    LTT_FIELDS_NAMED("AIAgentEvent.openRagCreation", id)
    friend bool operator==(const OpenRagCreation&, const OpenRagCreation&) = default;
};
struct ClearOpenRagCreation {
    LTT_FIELDS_NAMED("AIAgentEvent.clearOpenRagCreation")
    friend bool operator==(const ClearOpenRagCreation&, const ClearOpenRagCreation&) = default;
};
struct FetchAndUpdateOpenRagCreation {
    QString id;
    LTT_FIELDS_NAMED("AIAgentEvent.fetchAndUpdateOpenRagCreation", id)
    friend bool operator==(const FetchAndUpdateOpenRagCreation&, const FetchAndUpdateOpenRagCreation&) = default;
};
// The page's copy of the open creation after an action changed it (charts, media, score): the
// holder keeps it too, open and in the list, so that its next state does not bring back the
// copy from before the action.
struct ReplaceOpenRagCreation {
    QdwIMAiRagCreation ragCreation;
    LTT_FIELDS_NAMED("AIAgentEvent.replaceOpenRagCreation", ragCreation)
    friend bool operator==(const ReplaceOpenRagCreation&, const ReplaceOpenRagCreation&) = default;
};
struct InsertRagCreationAtStart {
    QdwIMAiRagCreation ragCreation;
    LTT_FIELDS_NAMED("AIAgentEvent.insertRagCreationAtStart", ragCreation)
    friend bool operator==(const InsertRagCreationAtStart&, const InsertRagCreationAtStart&) = default;
};
struct DeleteRagCreation {
    QString id;
    LTT_FIELDS_NAMED("AIAgentEvent.deleteRagCreation", id)
    friend bool operator==(const DeleteRagCreation&, const DeleteRagCreation&) = default;
};
} // namespace ai_agent_event

using AIAgentEvent = std::variant<ai_agent_event::LoadRagCreations, ai_agent_event::OpenRagCreation,
                                  ai_agent_event::ClearOpenRagCreation, ai_agent_event::FetchAndUpdateOpenRagCreation,
                                  ai_agent_event::ReplaceOpenRagCreation, ai_agent_event::InsertRagCreationAtStart,
                                  ai_agent_event::DeleteRagCreation>;

class AIAgentBloc : public Bloc<AIAgentEvent, AIAgentState> {
    Q_OBJECT
public:
    static constexpr const char* kHistoryPath = "/api/v1/rag/get-history";
    static constexpr const char* kDetailPath = "/api/v1/rag/get-history-detail";
    static constexpr const char* kDeletePath = "/api/v1/rag/get-history-delete";

    explicit AIAgentBloc(QObject* parent = nullptr);

protected:
    void onEvent(const AIAgentEvent& event) override;

private:
    QCoro::Task<> loadRagCreations();
    QCoro::Task<> openRagCreation(QString id);
    QCoro::Task<> fetchAndUpdateOpenRagCreation(QString id);
    QCoro::Task<> deleteRagCreation(QString id);

    // A load that waits for its answer makes later loads no-ops, so no page arrives twice.
    bool m_loading = false;
    // Only the latest open request may open its answer.
    quint64 m_openSerial = 0;
};

} // namespace ltt::creation
