#pragma once

// The one event/state holder of the AI market page: categories and the card search, and per card
// the history pages, the records of this visit, the flags of a running generation with its task
// id, and the pending tasks (generations left running when the user opened another card), each
// polled every 5 s until its call record arrives, at most kMaxPendingPolls times: a task whose
// record does not come by then becomes the card's unfetched task, which the user may poll again.
// A poll's answer counts only while its task is still the card's pending one. A failed history
// request is kept per card, beside the categories' error; a refused delete is told by
// deleteFailed.

#include "core/api_client.h"
#include "core/state_holder.h"
#include "market/ai_market_state.h"

#include <qcorotask.h>

#include <functional>
#include <map>
#include <set>

class QTimer;

namespace ltt::market {

class AIMarketBloc : public Bloc<AIMarketEvent, AIMarketState> {
    Q_OBJECT
public:
    static constexpr const char* kCategoriesPath = "/api/v1/llm/get-categories";
    static constexpr const char* kHistoryPath = "/api/v1/llm/ai-get-history";
    static constexpr const char* kDeleteHistoryPath = "/api/v1/llm/ai-delete-history";
    static constexpr const char* kTaskRecordPath = "/api/v1/llm/ai-get-task-record";
    static constexpr int kHistoryPageSize = 10;
    static constexpr int kPollIntervalMs = 5000;
    // Ten minutes at the interval.
    static constexpr int kMaxPendingPolls = 120;

    // Starts loading the categories at once.
    explicit AIMarketBloc(QObject* parent = nullptr);

    // Cancels every poll timer, then closes: nothing is emitted afterwards.
    void close() override;

    // The card's poll timer, if it has one (tests drive it by hand).
    QTimer* pollTimer(const QString& cardId) const;
    void setMaxPendingPolls(int polls) { m_maxPendingPolls = polls; }

Q_SIGNALS:
    // The back end kept the record: `message` is its refusal, empty when it gave none.
    void deleteFailed(const QString& cardId, const QString& recordId, const QString& message);

protected:
    void onEvent(const AIMarketEvent& event) override;

private:
    void handle(const ai_market_event::FetchCategories&);
    void handle(const ai_market_event::SearchCards& event);
    void handle(const ai_market_event::ClearSearch&);
    void handle(const ai_market_event::FilterByCategory& event);
    void handle(const ai_market_event::ResetCategories&);
    void handle(const ai_market_event::FetchHistory& event);
    void handle(const ai_market_event::DeleteHistoryRecord& event);
    void handle(const ai_market_event::LoadMoreHistory& event);
    void handle(const ai_market_event::AddCurrentConversation& event);
    void handle(const ai_market_event::SetConversationLoading& event);
    void handle(const ai_market_event::SetTaskId& event);
    void handle(const ai_market_event::SetConversationCompleted& event);
    void handle(const ai_market_event::PollPendingTask& event);
    void handle(const ai_market_event::AddPendingTask& event);
    void handle(const ai_market_event::RemovePendingTask& event);
    void handle(const ai_market_event::RetryPendingTask& event);

    QCoro::Task<> onFetchCategories();
    void onFetchHistory(const QString& cardId);
    void onLoadMoreHistory(const QString& cardId);
    // Takes a page of the card's history into the state (the paging flags are set beside it).
    using HistoryPageTaker =
        std::function<void(AIMarketState&, const QString& cardId, std::vector<QdwIMAiCardCallRecord> records)>;
    // One history request; a refused answer puts `failureText` in the state's errorMessage.
    QCoro::Task<> requestHistoryPage(TokenApiClient client, QString cardId, qint64 beforeId, QString failureText,
                                     HistoryPageTaker take);
    void failHistory(const QString& cardId, const QString& message);
    QCoro::Task<> onDeleteHistoryRecord(QString cardId, QString recordId);
    QCoro::Task<> onPollPendingTask(QString cardId, QString taskId);

    void startPendingTaskPolling(const QString& cardId, const QString& taskId);
    void cancelPollTimer(const QString& cardId);

    void giveUpPendingTask(const QString& cardId, const QString& taskId);

    std::map<QString, QTimer*> m_pollTimers;
    std::map<QString, int> m_pollCounts;
    int m_maxPendingPolls = kMaxPendingPolls;
    // Tasks whose poll waits for its answer: their ticks are skipped meanwhile.
    std::set<QString> m_pollsWaiting;
};

} // namespace ltt::market
