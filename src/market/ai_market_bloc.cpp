/*
 * Turns the market page's events into changes of one AIMarketState. onEvent() sends each event to
 * its handle() overload, which either updates the state directly or starts a coroutine that asks
 * the back end and updates the state when the answer comes. The coroutines run detached, so after
 * each wait they check that the holder still exists. History is paged with the last loaded
 * record's id as cursor. Pending tasks are driven by one timer per card, whose ticks come back as
 * PollPendingTask events and are checked against the state before and after each request.
 */
#include "market/ai_market_bloc.h"

#include "core/api_client.h"
#include "market/card_search.h"

#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace ltt::market {

namespace {

using namespace ai_market_event;

// The requests of the holder fail, as an error of their own, without a stored user and token.
TokenApiClient marketClient()
{
    // Throws instead of returning an error, so callers must be inside their own try block. The
    // poll, which ends quietly without a user, asks signedInClient() itself.
    Result<TokenApiClient> client = signedInClient();
    if (!client)
        throw std::runtime_error("未找到已登录的用户");
    return std::move(client).value();
}

// A record id is a decimal integer in text; anything else gives 0.
qint64 recordCursor(const QString& id)
{
    // "1234" gives 1234 and "a12" gives 0, which onLoadMoreHistory() treats as having no cursor.
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? value : 0;
}

std::vector<QdwIMAiCardCallRecord> callRecordsFromJson(const Json& list)
{
    // Anything but a list is an error, so that a malformed answer is not taken for an empty
    // history.
    if (!list.is_array())
        throw MarketDecodeError("the history is not a list");
    std::vector<QdwIMAiCardCallRecord> records;
    for (const Json& element : list)
        records.push_back(editor::ai::cardCallRecordFromJson(element));
    return records;
}

Json historyBody(const QString& cardId, qint64 beforeId)
{
    return Json {{"card_id", toStd(cardId)}, {"before_id", beforeId}, {"limit", AIMarketBloc::kHistoryPageSize}};
}

void removeRecord(PerCard<std::vector<QdwIMAiCardCallRecord>>& lists, const QString& cardId, const QString& recordId)
{
    // operator[] creates an empty list for a card that has none, which is why the callers check
    // contains() first. An id that is not in the list changes nothing.
    std::erase_if(lists[cardId], [&](const QdwIMAiCardCallRecord& r) { return r.id == recordId; });
}

} // namespace

AIMarketBloc::AIMarketBloc(QObject* parent) : Bloc(AIMarketState {}, parent)
{
    add(FetchCategories {});
}

void AIMarketBloc::close()
{
    for (const auto& [cardId, timer] : m_pollTimers) {
        // Stopped at once because deleteLater() acts only when control is back in the event loop.
        timer->stop();
        timer->deleteLater();
    }
    m_pollTimers.clear();
    Bloc::close();
}

QTimer* AIMarketBloc::pollTimer(const QString& cardId) const
{
    // The timer stays the holder's and is deleted when the card's polling ends or starts anew, so
    // a caller should not keep the pointer.
    const auto it = m_pollTimers.find(cardId);
    return it == m_pollTimers.end() ? nullptr : it->second;
}

void AIMarketBloc::onEvent(const AIMarketEvent& event)
{
    // The overload is chosen at compile time: a new event type in the variant does not build until
    // it has a handle() of its own.
    std::visit([this](const auto& e) { handle(e); }, event);
}

// --- categories and search -----------------------------------------------------------------

void AIMarketBloc::handle(const FetchCategories&)
{
    (void)onFetchCategories();
}

QCoro::Task<> AIMarketBloc::onFetchCategories()
{
    // The holder can be deleted while the request waits. The pointer then reads null, and neither
    // the state nor any member may be touched after that, in the catch block as well.
    const QPointer<AIMarketBloc> self(this);
    update([](AIMarketState& s) { s.isLoading = true; });
    try {
        const TokenApiClient client = marketClient();
        const QString path = QString::fromLatin1(kCategoriesPath);
        const Result<ApiResponse> answer = co_await client.get(path);
        if (!self)
            co_return;
        if (!answer.ok()) {
            update([](AIMarketState& s) {
                s.isLoading = false;
                s.errorMessage = QStringLiteral("Failed to load categories");
            });
            co_return;
        }
        std::vector<AICategory> categories = categoriesFromJson(answer.value().data);
        update([&](AIMarketState& s) {
            s.isLoading = false;
            // Copied here before the move on the next line, so both lists start equal. A filter
            // chosen before a reload is thereby dropped.
            s.categories = categories;
            s.originCategories = std::move(categories);
            s.errorMessage.reset();
        });
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const QString text = QString::fromUtf8(error.what());
        update([&](AIMarketState& s) {
            s.isLoading = false;
            s.errorMessage = text;
        });
    }
}

void AIMarketBloc::handle(const SearchCards& event)
{
    // Searches the categories now shown, so an active filter narrows the search as well. The
    // result is a snapshot: later filtering or reloading does not refresh it.
    std::vector<AICard> found = onSearchCards(event.query, state().categories);
    update([&](AIMarketState& s) {
        s.isSearching = true;
        s.searchedResultCards = std::move(found);
    });
}

void AIMarketBloc::handle(const ClearSearch&)
{
    update([](AIMarketState& s) {
        s.isSearching = false;
        s.searchedResultCards.clear();
    });
}

void AIMarketBloc::handle(const FilterByCategory& event)
{
    update([&](AIMarketState& s) {
        // The entry for "all" is known by its name, the real categories by their id.
        if (event.category.name == u"全部") {
            s.categories = s.originCategories;
            return;
        }
        // Rebuilt from the full list each time, so choosing B after A shows B and not the empty
        // overlap of the two. An id that is not in the full list leaves nothing shown.
        s.categories.clear();
        for (const AICategory& category : s.originCategories)
            if (category.id == event.category.id)
                s.categories.push_back(category);
    });
}

void AIMarketBloc::handle(const ResetCategories&)
{
    update([](AIMarketState& s) { s.categories = s.originCategories; });
}

// --- history -------------------------------------------------------------------------------

void AIMarketBloc::handle(const FetchHistory& event)
{
    onFetchHistory(event.cardId);
}

void AIMarketBloc::onFetchHistory(const QString& cardId)
{
    // A card with cached records is answered from the state without a request. An empty list
    // counts as not cached, so a card without records asks the back end again on each
    // FetchHistory.
    const std::vector<QdwIMAiCardCallRecord> cached = entryOf(state().historyCache, cardId);
    if (!cached.empty()) {
        if (!state().hasMoreHistory.contains(cardId))
            update([&](AIMarketState& s) { s.hasMoreHistory[cardId] = cached.size() >= std::size_t(kHistoryPageSize); });
        return;
    }
    update([&](AIMarketState& s) {
        s.isLoadingHistory = true;
        s.historyErrors.erase(cardId);
    });
    // Only the throw of marketClient() lands in this catch, as it runs before the coroutine is
    // entered. Errors of the request itself are caught inside requestHistoryPage().
    try {
        (void)requestHistoryPage(marketClient(), cardId, 0, QStringLiteral("获取历史记录失败"),
                                 [](AIMarketState& s, const QString& card, std::vector<QdwIMAiCardCallRecord> records) {
                                     // The first page replaces the list and sets the cursor. The
                                     // id is read before the records are moved away.
                                     s.historyPage[card] = records.empty() ? 0 : recordCursor(records.back().id);
                                     s.historyCache[card] = std::move(records);
                                 });
    } catch (const std::exception& error) {
        failHistory(cardId, QString::fromUtf8(error.what()));
    }
}

void AIMarketBloc::handle(const LoadMoreHistory& event)
{
    onLoadMoreHistory(event.cardId);
}

void AIMarketBloc::onLoadMoreHistory(const QString& cardId)
{
    // A card whose first page was never loaded has no hasMoreHistory entry, reads false and is not
    // paged. The loading flag also keeps a second scroll event from asking for the same page
    // twice.
    if (!entryOf(state().hasMoreHistory, cardId) || state().isLoadingHistory)
        return;
    update([&](AIMarketState& s) {
        s.isLoadingHistory = true;
        s.historyErrors.erase(cardId);
    });
    try {
        const TokenApiClient client = marketClient();
        const std::vector<QdwIMAiCardCallRecord> cached = entryOf(state().historyCache, cardId);
        // The stored cursor comes before the list's last id, because deleting a record trims the
        // list but leaves the cursor where the paging stopped.
        qint64 beforeId = entryOf(state().historyPage, cardId);
        if (beforeId == 0 && !cached.empty())
            beforeId = recordCursor(cached.back().id);
        // 0 is what the first page is asked with, so going on would fetch that page again and
        // append its records a second time. The paging ends here instead.
        if (beforeId == 0) {
            update([&](AIMarketState& s) {
                s.hasMoreHistory[cardId] = false;
                s.isLoadingHistory = false;
            });
            return;
        }
        (void)requestHistoryPage(client, cardId, beforeId, QStringLiteral("加载更多历史记录失败"),
                                 [](AIMarketState& s, const QString& card, std::vector<QdwIMAiCardCallRecord> records) {
                                     std::vector<QdwIMAiCardCallRecord>& list = s.historyCache[card];
                                     // An empty page keeps the old cursor and adds nothing.
                                     if (!records.empty())
                                         s.historyPage[card] = recordCursor(records.back().id);
                                     list.insert(list.end(), records.begin(), records.end());
                                 });
    } catch (const std::exception& error) {
        failHistory(cardId, QString::fromUtf8(error.what()));
    }
}

// The parameters are taken by value because the coroutine outlives its caller's arguments once it
// waits for the answer. `take` decides whether the page replaces or extends the list; the flags
// around it are the same for both.
QCoro::Task<> AIMarketBloc::requestHistoryPage(TokenApiClient client, QString cardId, qint64 beforeId,
                                               QString failureText, HistoryPageTaker take)
{
    const QPointer<AIMarketBloc> self(this);
    try {
        const QString path = QString::fromLatin1(kHistoryPath);
        const Json body = historyBody(cardId, beforeId);
        const Result<ApiResponse> answer = co_await client.post(path, body);
        if (!self)
            co_return;
        if (!answer.ok()) {
            failHistory(cardId, failureText);
            co_return;
        }
        std::vector<QdwIMAiCardCallRecord> records = callRecordsFromJson(answer.value().data);
        update([&](AIMarketState& s) {
            // A full page means there may be more: 10 records keep the paging on, 7 end it. With
            // exactly 20 records in all, a third request brings 0 and ends it. The size must be
            // read before the records are moved into `take`.
            s.hasMoreHistory[cardId] = records.size() == std::size_t(kHistoryPageSize);
            take(s, cardId, std::move(records));
            s.isLoadingHistory = false;
            s.historyErrors.erase(cardId);
        });
    } catch (const std::exception& error) {
        if (self)
            failHistory(cardId, QString::fromUtf8(error.what()));
    }
}

void AIMarketBloc::failHistory(const QString& cardId, const QString& message)
{
    // The card's panel shows it where its history goes; the categories stay as they are.
    update([&](AIMarketState& s) {
        s.historyErrors[cardId] = message;
        // Must be cleared on failure too, or onLoadMoreHistory() would refuse every card from then
        // on.
        s.isLoadingHistory = false;
    });
}

void AIMarketBloc::handle(const DeleteHistoryRecord& event)
{
    (void)onDeleteHistoryRecord(event.cardId, event.recordId);
}

QCoro::Task<> AIMarketBloc::onDeleteHistoryRecord(QString cardId, QString recordId)
{
    const QPointer<AIMarketBloc> self(this);
    try {
        const TokenApiClient client = marketClient();
        const QString path = QString::fromLatin1(kDeleteHistoryPath);
        const Json body = Json {{"id", toStd(recordId)}};
        const Result<ApiResponse> answer = co_await client.post(path, body);
        if (!self)
            co_return;
        // The record leaves the state only after the back end has agreed, so a refusal needs no
        // undoing; it is only told by the signal.
        if (!answer.ok()) {
            marketConsole(QStringLiteral("删除记录失败: ") + answer.error().message);
            // An unauthorized answer is told with an empty message, other refusals with the
            // error's text.
            Q_EMIT deleteFailed(cardId, recordId, answer.error().isUnauthorized() ? QString() : answer.error().message);
            co_return;
        }
        // A record finished during this visit can also be in a history page loaded later, so both
        // lists are searched.
        if (state().historyCache.contains(cardId))
            update([&](AIMarketState& s) { removeRecord(s.historyCache, cardId, recordId); });
        if (state().currentConversation.contains(cardId))
            update([&](AIMarketState& s) { removeRecord(s.currentConversation, cardId, recordId); });
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        marketConsole(QStringLiteral("删除记录失败: ") + QString::fromUtf8(error.what()));
        Q_EMIT deleteFailed(cardId, recordId, QString::fromUtf8(error.what()));
    }
}

// --- the running generation ----------------------------------------------------------------

void AIMarketBloc::handle(const AddCurrentConversation& event)
{
    // Appended at the end, so this list runs from oldest to newest, unlike historyCache.
    update([&](AIMarketState& s) { s.currentConversation[event.cardId].push_back(event.record); });
}

void AIMarketBloc::handle(const SetConversationLoading& event)
{
    update([&](AIMarketState& s) { s.isConversationLoading[event.cardId] = event.isLoading; });
}

void AIMarketBloc::handle(const SetTaskId& event)
{
    update([&](AIMarketState& s) { s.conversationTaskIds[event.cardId] = event.taskId; });
}

void AIMarketBloc::handle(const SetConversationCompleted& event)
{
    update([&](AIMarketState& s) { s.isConversationCompleted[event.cardId] = event.isCompleted; });
}

// --- pending tasks -------------------------------------------------------------------------

void AIMarketBloc::handle(const AddPendingTask& event)
{
    if (event.taskId.isEmpty())
        return;
    // Only a card still marked as loading can get a pending task; a generation that has ended in
    // the meantime needs no polling.
    if (!entryOf(state().isConversationLoading, event.cardId)) {
        marketConsole(QStringLiteral("任务") + event.taskId + QStringLiteral("已不处于loading状态，终止挂起任务添加"));
        return;
    }
    marketConsole(QStringLiteral("添加挂起任务: cardId=") + event.cardId + QStringLiteral(", taskId=") + event.taskId);
    // A card has one pending task at most: a new one takes the place of the old. Both entries have
    // to be set for the ticks to count, since PollPendingTask drops events that do not match them.
    update([&](AIMarketState& s) {
        s.pendingTasks[event.cardId] = event.taskId;
        s.isTaskPolling[event.cardId] = true;
        s.unfetchedTasks.erase(event.cardId);
    });
    startPendingTaskPolling(event.cardId, event.taskId);
}

void AIMarketBloc::startPendingTaskPolling(const QString& cardId, const QString& taskId)
{
    // The old timer carries the former task's id, so it is replaced rather than restarted. The
    // first poll comes one interval after the start, not at once.
    cancelPollTimer(cardId);
    m_pollCounts[cardId] = 0;
    QTimer* timer = makeTimer(kPollIntervalMs);
    connect(timer, &QTimer::timeout, this, [this, cardId, taskId] { add(PollPendingTask {cardId, taskId}); });
    m_pollTimers[cardId] = timer;
    timer->start();
}

void AIMarketBloc::cancelPollTimer(const QString& cardId)
{
    const auto it = m_pollTimers.find(cardId);
    if (it == m_pollTimers.end())
        return;
    it->second->stop();
    // deleteLater() lets the timer outlive a timeout signal it may still be emitting.
    it->second->deleteLater();
    m_pollTimers.erase(it);
}

void AIMarketBloc::handle(const RemovePendingTask& event)
{
    // Leaves isConversationLoading as it is; a successful poll clears that with an event of its
    // own.
    cancelPollTimer(event.cardId);
    update([&](AIMarketState& s) {
        s.pendingTasks.erase(event.cardId);
        s.isTaskPolling[event.cardId] = false;
        s.unfetchedTasks.erase(event.cardId);
    });
}

void AIMarketBloc::handle(const RetryPendingTask& event)
{
    // Held as a copy, because AddPendingTask erases the unfetched entry while the id is still
    // needed.
    const QString taskId = entryOf(state().unfetchedTasks, event.cardId);
    if (taskId.isEmpty())
        return;
    // Has to come first, as AddPendingTask turns away a card that is not loading. Calling its
    // handler directly keeps the two steps together, and the task gets a full new count of polls.
    update([&](AIMarketState& s) { s.isConversationLoading[event.cardId] = true; });
    handle(AddPendingTask {event.cardId, taskId});
}

void AIMarketBloc::handle(const PollPendingTask& event)
{
    // Drops ticks that were sent before the task was removed, given up or replaced.
    if (event.taskId.isEmpty() || !entryOf(state().isTaskPolling, event.cardId) ||
        entryOf(state().pendingTasks, event.cardId) != event.taskId)
        return;
    // A poll that outlasts the interval would overlap the next one and could add the record twice.
    if (m_pollsWaiting.contains(event.taskId))
        return;
    // The bound counts polls asked; each ends within its call's time-out.
    if (++m_pollCounts[event.cardId] > m_maxPendingPolls) {
        // With the bound at 120, ticks 1 to 120 each ask and the next one gives up, after about
        // 605 s if no tick was skipped. Skipped ticks are not counted, so slow answers stretch
        // this time.
        giveUpPendingTask(event.cardId, event.taskId);
        return;
    }
    (void)onPollPendingTask(event.cardId, event.taskId);
}

void AIMarketBloc::giveUpPendingTask(const QString& cardId, const QString& taskId)
{
    marketConsole(QStringLiteral("轮询任务超时: cardId=") + cardId + QStringLiteral(", taskId=") + taskId);
    cancelPollTimer(cardId);
    // Ends the card's loading state and keeps the task id in unfetchedTasks, the only place
    // RetryPendingTask reads it from.
    update([&](AIMarketState& s) {
        s.pendingTasks.erase(cardId);
        s.isTaskPolling[cardId] = false;
        s.isConversationLoading[cardId] = false;
        s.unfetchedTasks[cardId] = taskId;
    });
}

QCoro::Task<> AIMarketBloc::onPollPendingTask(QString cardId, QString taskId)
{
    const QPointer<AIMarketBloc> self(this);
    const Result<TokenApiClient> client = signedInClient();
    // Leaves before the task is marked as waiting, so the next tick can try again. The attempt
    // still counts towards the bound.
    if (!client)
        co_return;
    // Set before the wait so that later ticks see it. Each path that resumes with the holder alive
    // must erase it, or the task would never be polled again.
    m_pollsWaiting.insert(taskId);
    try {
        const QString path = QString::fromLatin1(kTaskRecordPath);
        const Json body = Json {{"task_id", toStd(taskId)}};
        const Result<ApiResponse> answer = co_await client->post(path, body);
        if (!self)
            co_return;
        m_pollsWaiting.erase(taskId);
        // Stopped, given up or replaced by a new generation meanwhile: the answer is of a task
        // the card no longer waits for, and would end the card's current run.
        if (entryOf(state().pendingTasks, cardId) != taskId || !entryOf(state().isTaskPolling, cardId)) {
            marketConsole(QStringLiteral("忽略已结束的挂起任务结果: ") + taskId);
            co_return;
        }
        // A failed answer does not end the task: the timer keeps running and the next tick asks
        // again, up to the bound.
        if (!answer.ok()) {
            marketConsole(QStringLiteral("轮询任务状态失败: ") + answer.error().message);
            co_return;
        }
        // Decoded before any event is added, so a record that throws here leaves the task pending
        // and the polling goes on.
        const QdwIMAiCardCallRecord record = editor::ai::cardCallRecordFromJson(answer.value().data);
        // The record goes in first and loading ends last, so the card does not stop loading before
        // its result is there. RemovePendingTask also stops the timer.
        add(AddCurrentConversation {cardId, record});
        add(RemovePendingTask {cardId});
        add(SetConversationCompleted {cardId, true});
        add(SetConversationLoading {cardId, false});
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_pollsWaiting.erase(taskId);
        marketConsole(QStringLiteral("轮询任务状态异常: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace ltt::market

#include "moc_ai_market_bloc.cpp"
