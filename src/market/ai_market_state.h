#pragma once

// The state of the AI market and the events its holder takes. Every per-card map is keyed by the
// card's id; a missing key reads as false, empty or 0.

#include "market/market_records.h"
#include "models/value_record.h"

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace ltt::market {

template <typename T>
using PerCard = std::map<QString, T>;

struct AIMarketState {
    bool isLoading = false;
    bool isSearching = false;
    std::vector<AICategory> categories;       // shown: all, or the one the filter chose
    std::vector<AICategory> originCategories; // all, as last loaded
    std::vector<AICard> searchedResultCards;
    std::optional<QString> errorMessage; // of the categories: the home view and the card list show it
    bool isLoadingHistory = false; // one flag for all cards
    PerCard<std::vector<QdwIMAiCardCallRecord>> historyCache; // newest first, older pages appended
    PerCard<bool> hasMoreHistory;
    PerCard<qint64> historyPage; // the numeric id of the last loaded record: the next page's before_id
    PerCard<std::vector<QdwIMAiCardCallRecord>> currentConversation; // finished since the holder lives
    PerCard<bool> isConversationLoading;
    PerCard<bool> isConversationCompleted;
    PerCard<QString> conversationTaskIds;
    // Part of the value, but nothing fills these three.
    PerCard<double> previousScrollOffset;
    PerCard<qint64> previousHistoryLength;
    PerCard<bool> isLoadingMoreHistory;
    PerCard<QString> pendingTasks; // generations left running when the user opened another card
    PerCard<bool> isTaskPolling;
    // Why the card's last history request failed; its panel shows it with a retry.
    PerCard<QString> historyErrors;
    // The pending task whose record the polls did not bring in time; its panel offers to ask again.
    PerCard<QString> unfetchedTasks;

    LTT_FIELDS(AIMarketState, isLoading, isSearching, categories, originCategories, searchedResultCards, errorMessage,
               isLoadingHistory, historyCache, hasMoreHistory, historyPage, currentConversation,
               isConversationLoading, isConversationCompleted, conversationTaskIds, previousScrollOffset,
               previousHistoryLength, isLoadingMoreHistory, pendingTasks, isTaskPolling, historyErrors, unfetchedTasks)
    friend bool operator==(const AIMarketState&, const AIMarketState&) = default;
};

// The value a per-card map holds for the card, or the type's empty value.
template <typename T>
T entryOf(const PerCard<T>& map, const QString& cardId)
{
    const auto it = map.find(cardId);
    return it == map.end() ? T {} : it->second;
}

namespace ai_market_event {
#define LTT_MARKET_EVENT(Name, ...)                                                   \
    LTT_FIELDS_NAMED("AIMarketEvent." #Name __VA_OPT__(, ) __VA_ARGS__)
struct FetchCategories {
    LTT_MARKET_EVENT(fetchCategories)
    friend bool operator==(const FetchCategories&, const FetchCategories&) = default;
};
struct SearchCards {
    QString query;
    LTT_MARKET_EVENT(searchCards, query)
    friend bool operator==(const SearchCards&, const SearchCards&) = default;
};
struct ClearSearch {
    LTT_MARKET_EVENT(clearSearch)
    friend bool operator==(const ClearSearch&, const ClearSearch&) = default;
};
struct FilterByCategory {
    AICategory category;
    LTT_MARKET_EVENT(filterByCategory, category)
    friend bool operator==(const FilterByCategory&, const FilterByCategory&) = default;
};
struct ResetCategories {
    LTT_MARKET_EVENT(resetCategories)
    friend bool operator==(const ResetCategories&, const ResetCategories&) = default;
};
struct FetchHistory {
    QString cardId;
    LTT_MARKET_EVENT(fetchHistory, cardId)
    friend bool operator==(const FetchHistory&, const FetchHistory&) = default;
};
struct DeleteHistoryRecord {
    QString cardId;
    QString recordId;
    LTT_MARKET_EVENT(deleteHistoryRecord, cardId, recordId)
    friend bool operator==(const DeleteHistoryRecord&, const DeleteHistoryRecord&) = default;
};
struct LoadMoreHistory {
    QString cardId;
    LTT_MARKET_EVENT(loadMoreHistory, cardId)
    friend bool operator==(const LoadMoreHistory&, const LoadMoreHistory&) = default;
};
struct AddCurrentConversation {
    QString cardId;
    QdwIMAiCardCallRecord record;
    LTT_MARKET_EVENT(addCurrentConversation, cardId, record)
    friend bool operator==(const AddCurrentConversation&, const AddCurrentConversation&) = default;
};
struct SetConversationLoading {
    QString cardId;
    bool isLoading = false;
    LTT_MARKET_EVENT(setConversationLoading, cardId, isLoading)
    friend bool operator==(const SetConversationLoading&, const SetConversationLoading&) = default;
};
struct SetTaskId {
    QString cardId;
    QString taskId;
    LTT_MARKET_EVENT(setTaskId, cardId, taskId)
    friend bool operator==(const SetTaskId&, const SetTaskId&) = default;
};
struct SetConversationCompleted {
    QString cardId;
    bool isCompleted = true;
    LTT_MARKET_EVENT(setConversationCompleted, cardId, isCompleted)
    friend bool operator==(const SetConversationCompleted&, const SetConversationCompleted&) = default;
};
struct PollPendingTask {
    QString cardId;
    QString taskId;
    LTT_MARKET_EVENT(pollPendingTask, cardId, taskId)
    friend bool operator==(const PollPendingTask&, const PollPendingTask&) = default;
};
struct AddPendingTask {
    QString cardId;
    QString taskId;
    LTT_MARKET_EVENT(addPendingTask, cardId, taskId)
    friend bool operator==(const AddPendingTask&, const AddPendingTask&) = default;
};
struct RemovePendingTask {
    QString cardId;
    LTT_MARKET_EVENT(removePendingTask, cardId)
    friend bool operator==(const RemovePendingTask&, const RemovePendingTask&) = default;
};
// Polls the card's unfetched task again, as a pending task of a running generation.
struct RetryPendingTask {
    QString cardId;
    LTT_MARKET_EVENT(retryPendingTask, cardId)
    friend bool operator==(const RetryPendingTask&, const RetryPendingTask&) = default;
};
#undef LTT_MARKET_EVENT
} // namespace ai_market_event

using AIMarketEvent =
    std::variant<ai_market_event::FetchCategories, ai_market_event::SearchCards, ai_market_event::ClearSearch,
                 ai_market_event::FilterByCategory, ai_market_event::ResetCategories, ai_market_event::FetchHistory,
                 ai_market_event::DeleteHistoryRecord, ai_market_event::LoadMoreHistory,
                 ai_market_event::AddCurrentConversation, ai_market_event::SetConversationLoading,
                 ai_market_event::SetTaskId, ai_market_event::SetConversationCompleted,
                 ai_market_event::PollPendingTask, ai_market_event::AddPendingTask,
                 ai_market_event::RemovePendingTask, ai_market_event::RetryPendingTask>;

} // namespace ltt::market
