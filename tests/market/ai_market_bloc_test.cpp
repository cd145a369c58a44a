// The market state holder against the local back end: categories, history paging and deletes,
// pending tasks polled by their timers (driven by hand here), close, and the text forms.

#include "local-backend/ai_writing_routes.h"
#include "market_fixture.h"

#include <QSignalSpy>

#include <atomic>

namespace ltt::market {
namespace {

using namespace ai_market_event;
using test::historyRecord;
using test::historyRecordJson;
using test::MarketRoutes;

class MarketBlocTest : public test::MarketTest {
protected:
    std::vector<backend::RecordedRequest> historyRequests() const { return m_backend.requests(MarketRoutes::kHistoryPath); }

    // The number counts all history requests since the test began, so successive calls pass 1, 2,
    // 3. A request is recorded before its answer reaches the state, which is why the loading flag
    // must be down as well.
    void waitForHistory(std::size_t requests)
    {
        ASSERT_TRUE(ltt::test::spinUntil([&] { return historyRequests().size() >= requests && !state().isLoadingHistory; }));
    }

    // Ids count down from firstId: page(120, 10) holds 120 to 111, so its last record has the
    // lowest id.
    static Json page(int firstId, int count, const std::string& cardId = "c1")
    {
        return test::historyPageJson(firstId, count, cardId);
    }
};

TEST_F(MarketBlocTest, theCategoriesLoadAtOnceAndAFailureSaysWhy)
{
    makeBloc();
    EXPECT_EQ(state().categories, categoriesFromJson(MarketRoutes::demoCategories()));
    EXPECT_EQ(state().originCategories, state().categories);
    EXPECT_FALSE(state().errorMessage);

    struct Case {
        const char* name;
        backend::Reply reply;
        QString error; // a prefix
    };
    // A single card in the second category loses its key. The whole answer is then refused, so the
    // list stays empty instead of being filled in part.
    Json withoutCategory = MarketRoutes::demoCategories();
    withoutCategory[1]["ai_cards"][0].erase("category");
    const std::vector<Case> cases {
        {"refused", backend::Reply::fail(1, "busy"), QStringLiteral("Failed to load categories")},
        {"one card without category", backend::Reply::ok(withoutCategory), QStringLiteral("AICard: \"category\"")},
    };
    // The categories are asked for when a bloc is made, so the failing route has to be in place
    // before the old bloc is closed and a new one built.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backend.route("GET", MarketRoutes::kCategoriesPath, [reply = c.reply](const backend::Call&) { return reply; });
        m_bloc->close();
        makeBloc();
        ASSERT_TRUE(state().errorMessage);
        EXPECT_TRUE(state().errorMessage->startsWith(c.error)) << state().errorMessage->toStdString();
        EXPECT_TRUE(state().categories.empty());
    }
}

TEST_F(MarketBlocTest, historyPagesFollowTheLastIdUntilAShortPage)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    // The first page is as long as the limit of ten, so more may follow. The second is empty and
    // ends the paging.
    answerHistoryPages({page(120, 10), Json::array()});
    bloc.send(FetchHistory {QStringLiteral("c1")});
    waitForHistory(1);
    EXPECT_EQ(historyRequests()[0].body, R"({"card_id":"c1","before_id":0,"limit":10})");
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 10u);
    EXPECT_TRUE(state().hasMoreHistory.at(QStringLiteral("c1")));
    // The last id of the page, 111, is kept as the before_id of the next request.
    EXPECT_EQ(state().historyPage.at(QStringLiteral("c1")), 111);

    bloc.send(LoadMoreHistory {QStringLiteral("c1")});
    waitForHistory(2);
    EXPECT_EQ(historyRequests()[1].body, R"({"card_id":"c1","before_id":111,"limit":10})");
    EXPECT_FALSE(state().hasMoreHistory.at(QStringLiteral("c1")));
    // An empty page has no last id, so the position stays at 111 and the ten cached records
    // remain.
    EXPECT_EQ(state().historyPage.at(QStringLiteral("c1")), 111);
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 10u);

    // No more: nothing is asked.
    bloc.send(LoadMoreHistory {QStringLiteral("c1")});
    // A plain fetch asks nothing either once the card's history is in the cache.
    bloc.send(FetchHistory {QStringLiteral("c1")});
    // A request that must not happen cannot be waited for, so a stray one gets 50 ms to turn up
    // before the count.
    ltt::test::spinFor(50);
    EXPECT_EQ(historyRequests().size(), 2u);
}

TEST_F(MarketBlocTest, aShortOrUnnumberedHistoryAsksNoFurtherPage)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    // Ten records make a full page, but an id such as "r-110" is not a number and gives no
    // position to continue from.
    Json unnumbered = page(110, 10, "c2");
    for (Json& record : unnumbered)
        record["id"] = "r-" + record["id"].get<std::string>();
    // c1 gets nine records, one below the limit, and c2 gets the full page without usable ids.
    m_backend.route("POST", MarketRoutes::kHistoryPath, [&](const backend::Call& call) {
        return backend::Reply::ok(call.body["card_id"] == "c1" ? page(109, 9) : unnumbered);
    });
    bloc.send(FetchHistory {QStringLiteral("c1")});
    waitForHistory(1);
    bloc.send(FetchHistory {QStringLiteral("c2")});
    waitForHistory(2);
    EXPECT_FALSE(state().hasMoreHistory.at(QStringLiteral("c1")));
    // Only the length of the page decides this flag, so c2 still claims more although its position
    // stayed at 0.
    EXPECT_TRUE(state().hasMoreHistory.at(QStringLiteral("c2")));
    EXPECT_EQ(state().historyPage.at(QStringLiteral("c2")), 0);

    bloc.send(FetchHistory {QStringLiteral("c1")});
    bloc.send(LoadMoreHistory {QStringLiteral("c1")});
    bloc.send(LoadMoreHistory {QStringLiteral("c2")});
    // With no position to ask from, loading more for c2 just lowers its flag. The total stays at
    // the two first fetches, so neither card sent anything further.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state().hasMoreHistory.at(QStringLiteral("c2")); }));
    EXPECT_EQ(historyRequests().size(), 2u);
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 9u);
}

TEST_F(MarketBlocTest, aHistoryFailureStaysWithItsCardAndLeavesTheCategoriesAlone)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    const std::vector<AICategory> categories = state().categories;
    answerHistoryPages({page(120, 10)});
    bloc.send(FetchHistory {QStringLiteral("c1")});
    waitForHistory(1);
    // From here on every history request fails, while the ten records of c1 are already in the
    // cache.
    m_backend.route("POST", MarketRoutes::kHistoryPath, [](const backend::Call&) { return backend::Reply::fail(1, "busy"); });
    bloc.send(LoadMoreHistory {QStringLiteral("c1")});
    waitForHistory(2);
    EXPECT_EQ(state().historyErrors.at(QStringLiteral("c1")), QStringLiteral("加载更多历史记录失败"));
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 10u);
    // Nothing was loaded for c9 before, so this failure takes the first fetch path and leaves a
    // different message from the one for c1.
    bloc.send(FetchHistory {QStringLiteral("c9")});
    waitForHistory(3);
    EXPECT_EQ(state().historyErrors.at(QStringLiteral("c9")), QStringLiteral("获取历史记录失败"));
    EXPECT_FALSE(state().errorMessage) << "the home view and the card list read this one";
    EXPECT_EQ(state().categories, categories);
    answerHistoryPages({page(50, 2)});
    // A failed first fetch does not count as loaded, so the same event asks again. Success clears
    // the error of c9 only; the one of c1 stays.
    bloc.send(FetchHistory {QStringLiteral("c9")});
    waitForHistory(4);
    EXPECT_FALSE(state().historyErrors.contains(QStringLiteral("c9")));
    EXPECT_EQ(state().historyErrors.at(QStringLiteral("c1")), QStringLiteral("加载更多历史记录失败"));
}

TEST_F(MarketBlocTest, aDeleteRemovesTheRecordFromHistoryAndConversationOnlyWhenTheServerDid)
{
    MarketRoutes::putRecord(m_backend, historyRecordJson(7));
    MarketRoutes::putRecord(m_backend, historyRecordJson(8));
    test::RecordingMarketBloc& bloc = makeBloc();
    bloc.send(FetchHistory {QStringLiteral("c1")});
    waitForHistory(1);
    ASSERT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 2u);
    // Record 7 now stands in both the history and the conversation, so the delete has two places
    // to clear.
    bloc.send(AddCurrentConversation {QStringLiteral("c1"), historyRecord(7)});

    QSignalSpy refused(&bloc, &AIMarketBloc::deleteFailed);
    // The back end holds only records 7 and 8. The refusal arrives as a signal with card id,
    // record id and reason, and both the cache and the general error stay untouched.
    bloc.send(DeleteHistoryRecord {QStringLiteral("c1"), QStringLiteral("404")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return refused.count() == 1; }));
    EXPECT_EQ(refused.front(), (QVariantList {QStringLiteral("c1"), QStringLiteral("404"), QStringLiteral("记录不存在")}));
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 2u);
    EXPECT_FALSE(state().errorMessage);

    bloc.send(DeleteHistoryRecord {QStringLiteral("c1"), QStringLiteral("7")});
    // The card keeps its entry with an empty list, which at() relies on here.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return state().currentConversation.at(QStringLiteral("c1")).empty(); }));
    EXPECT_EQ(m_backend.requests(MarketRoutes::kDeletePath).back().body, R"({"id":"7"})");
    ASSERT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 1u);
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1"))[0].id, QStringLiteral("8"));

    // Without a stored user the delete is refused before send() returns, so the count is checked
    // with no wait, and record 8 stays in the cache.
    ASSERT_TRUE(clearStoredUser().ok());
    bloc.send(DeleteHistoryRecord {QStringLiteral("c1"), QStringLiteral("8")});
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.back()[1], QStringLiteral("8"));
    EXPECT_FALSE(state().errorMessage);
    EXPECT_EQ(state().historyCache.at(QStringLiteral("c1")).size(), 1u);
}

class MarketPendingTest : public MarketBlocTest {
protected:
    // A pending task is taken only for a card whose conversation is loading, so this has to come
    // before AddPendingTask.
    void startRunning(test::RecordingMarketBloc& bloc)
    {
        bloc.send(SetConversationLoading {QStringLiteral("c1"), true});
        bloc.send(SetTaskId {QStringLiteral("c1"), QStringLiteral("t1")});
    }
    // Counts polls that reached the back end, including those still waiting for their answer.
    std::size_t polls() const { return m_backend.requests(AIMarketBloc::kTaskRecordPath).size(); }
};

TEST_F(MarketPendingTest, thePollStartsAfterFiveSecondsAndItsRecordFinishesTheCard)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    startRunning(bloc);
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
    // The tests fire this timer by hand, so none has to wait the real five seconds.
    QTimer* timer = bloc.pollTimer(QStringLiteral("c1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(state().pendingTasks.at(QStringLiteral("c1")), QStringLiteral("t1"));
    EXPECT_TRUE(state().isTaskPolling.at(QStringLiteral("c1")));
    // Adding the task must not poll by itself; the first request belongs to the first tick.
    ltt::test::spinFor(50);
    EXPECT_EQ(polls(), 0u);

    // The task runs on: its record is not there yet, and the timer goes on.
    test::ConsoleLines console;
    test::tick(timer);
    // The logged failure is the sign that the answer is back. Only then does the unchanged timer
    // show that one failed poll does not end the polling.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return console.contains(QStringLiteral("轮询任务状态失败: ")); }));
    EXPECT_EQ(m_backend.requests(AIMarketBloc::kTaskRecordPath)[0].body, R"({"task_id":"t1"})");
    EXPECT_EQ(bloc.pollTimer(QStringLiteral("c1")), timer);

    // One record for both sides: it carries the time it was made.
    const Json record = historyRecordJson(31);
    backend::AIWritingRoutes::putTaskRecord(m_backend, "t1", record);
    // Drops the events of the setup and the failed poll, so the order checked below starts with
    // this tick.
    bloc.seen.clear();
    test::tick(timer);
    // The conversation is filled by the second of the five events listed below. The checks follow
    // without another wait, so the remaining events must be handled by then too.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state().currentConversation.empty(); }));
    EXPECT_EQ(state().currentConversation.at(QStringLiteral("c1")), std::vector {editor::ai::cardCallRecordFromJson(record)});
    EXPECT_EQ(bloc.pollTimer(QStringLiteral("c1")), nullptr);
    EXPECT_FALSE(state().pendingTasks.contains(QStringLiteral("c1")));
    EXPECT_FALSE(state().isTaskPolling.at(QStringLiteral("c1")));
    EXPECT_TRUE(state().isConversationCompleted.at(QStringLiteral("c1")));
    EXPECT_FALSE(state().isConversationLoading.at(QStringLiteral("c1")));
    QStringList order;
    // Keeps what stands before the first bracket: "AIMarketEvent.setTaskId(cardId: c1, taskId:
    // t1)" becomes "AIMarketEvent.setTaskId".
    for (const AIMarketEvent& event : bloc.seen)
        order << textForm(event).section(QLatin1Char('('), 0, 0);
    EXPECT_EQ(order, (QStringList {QStringLiteral("AIMarketEvent.pollPendingTask"),
                                   QStringLiteral("AIMarketEvent.addCurrentConversation"),
                                   QStringLiteral("AIMarketEvent.removePendingTask"),
                                   QStringLiteral("AIMarketEvent.setConversationCompleted"),
                                   QStringLiteral("AIMarketEvent.setConversationLoading")}));
}

TEST_F(MarketPendingTest, aSecondTaskReplacesTheTimerAndAnIdleCardTakesNone)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    {
        test::ConsoleLines console;
        // startRunning() has not been called yet, so c1 is idle and the task is turned down with a
        // log line, leaving neither timer nor pending entry.
        bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
        EXPECT_EQ(console.lines(), QStringList {QStringLiteral("任务t1已不处于loading状态，终止挂起任务添加")});
        EXPECT_EQ(bloc.pollTimer(QStringLiteral("c1")), nullptr);
        EXPECT_TRUE(state().pendingTasks.empty());
    }
    startRunning(bloc);
    // The card is loading now, so it is the empty task id alone that keeps a timer from starting.
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("")});
    EXPECT_EQ(bloc.pollTimer(QStringLiteral("c1")), nullptr);
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
    // A QPointer turns null when its object is destroyed, so the wait below proves that the first
    // timer was deleted and not merely stopped.
    const QPointer<QTimer> first = bloc.pollTimer(QStringLiteral("c1"));
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t2")});
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        // Objects given to deleteLater() normally wait for the event loop to remove them, so their
        // deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    // One timer for each card: t2 took the place of t1 instead of running beside it.
    EXPECT_EQ(bloc.findChildren<QTimer*>().size(), 1u);
    EXPECT_EQ(state().pendingTasks.at(QStringLiteral("c1")), QStringLiteral("t2"));

    // Removing a card without a timer still turns its polling off.
    bloc.send(RemovePendingTask {QStringLiteral("c7")});
    // at() throws on a missing key, so this also shows that an entry was written for a card never
    // seen before.
    EXPECT_FALSE(state().isTaskPolling.at(QStringLiteral("c7")));
}

TEST_F(MarketPendingTest, aTickWhileThePollWaitsIsSkipped)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    // The handler blocks on this flag while the test goes on, so it is atomic, and shared so that
    // the handler's copy sees the release.
    auto release = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("POST", AIMarketBloc::kTaskRecordPath, [release](const backend::Call&) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return backend::Reply::fail(1, "任务不存在");
    });
    startRunning(bloc);
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
    test::tick(bloc.pollTimer(QStringLiteral("c1")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return polls() == 1; }));
    // The first poll is still held in the handler, so this tick must pass without a second
    // request.
    test::tick(bloc.pollTimer(QStringLiteral("c1")));
    ltt::test::spinFor(50);
    *release = true;
    test::ConsoleLines console;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return console.contains(QStringLiteral("轮询任务状态失败: 任务不存在")); }));
    EXPECT_EQ(polls(), 1u);
    // Once the answer is in, a tick polls again: the skipping lasts only as long as the wait.
    test::tick(bloc.pollTimer(QStringLiteral("c1")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return polls() == 2; }));
}

TEST_F(MarketPendingTest, aTaskWhoseRecordNeverComesIsGivenUpAndCanBeAskedForAgain)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    // With a limit of 3, three ticks send a request each and the fourth gives up without sending
    // one.
    bloc.setMaxPendingPolls(3);
    startRunning(bloc);
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
    test::ConsoleLines console;
    // One failure line is logged for each answer that came back. Waiting for it matters because a
    // tick during an open poll is skipped and would upset the count.
    const auto answered = [&] {
        const QStringList lines = console.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const QString& line) { return line.startsWith(QStringLiteral("轮询任务状态失败: ")); });
    };
    for (int poll = 1; poll <= 3; ++poll) {
        test::tick(bloc.pollTimer(QStringLiteral("c1")));
        // Each answer (no record yet) has come back before the next tick.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return answered() == poll; }));
    }
    // Giving up removes the timer and the pending entry, ends the loading and keeps the task id in
    // unfetchedTasks for a later retry.
    test::tick(bloc.pollTimer(QStringLiteral("c1")));
    EXPECT_EQ(polls(), 3u);
    EXPECT_EQ(bloc.pollTimer(QStringLiteral("c1")), nullptr);
    EXPECT_FALSE(state().pendingTasks.contains(QStringLiteral("c1")));
    EXPECT_FALSE(state().isConversationLoading.at(QStringLiteral("c1")));
    EXPECT_EQ(state().unfetchedTasks.at(QStringLiteral("c1")), QStringLiteral("t1"));

    // Asked again, the task is pending once more; its record then finishes the card.
    backend::AIWritingRoutes::putTaskRecord(m_backend, "t1", historyRecordJson(40));
    // The event names only the card; the task id comes from unfetchedTasks, whose entry is used
    // up. The card is set to loading again, and a new timer is there to tick.
    bloc.send(RetryPendingTask {QStringLiteral("c1")});
    EXPECT_TRUE(state().isConversationLoading.at(QStringLiteral("c1")));
    EXPECT_FALSE(state().unfetchedTasks.contains(QStringLiteral("c1")));
    test::tick(bloc.pollTimer(QStringLiteral("c1")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !state().currentConversation.empty(); }));
    EXPECT_EQ(m_backend.requests(AIMarketBloc::kTaskRecordPath).back().body, R"({"task_id":"t1"})");
    EXPECT_FALSE(state().isConversationLoading.at(QStringLiteral("c1")));
}

TEST_F(MarketPendingTest, theAnswerOfAPollForATaskTheCardNoLongerWaitsForChangesNothing)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    auto release = std::make_shared<std::atomic<bool>>(false);
    const Json record = historyRecordJson(31);
    // The late answer carries a complete record, so only the changed state of the card can keep it
    // out of the conversation.
    m_backend.route("POST", AIMarketBloc::kTaskRecordPath, [release, record](const backend::Call&) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return backend::Reply::ok(record);
    });
    startRunning(bloc);
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
    test::tick(bloc.pollTimer(QStringLiteral("c1")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return polls() == 1; }));
    // Stopped meanwhile, and a new generation of the card runs.
    bloc.send(RemovePendingTask {QStringLiteral("c1")});
    // The poll for t1 is still open while the card already waits for t2.
    bloc.send(SetConversationLoading {QStringLiteral("c1"), true});
    bloc.send(SetTaskId {QStringLiteral("c1"), QStringLiteral("t2")});
    test::ConsoleLines console;
    *release = true;
    // The line names t1, so its answer has been handled by the time the state is checked.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return console.contains(QStringLiteral("忽略已结束的挂起任务结果: t1")); }));
    EXPECT_TRUE(state().isConversationLoading.at(QStringLiteral("c1")));
    // The old record must not even create an entry, and the loading flag that now belongs to t2
    // stays up.
    EXPECT_FALSE(state().currentConversation.contains(QStringLiteral("c1")));
    EXPECT_FALSE(state().isConversationCompleted.contains(QStringLiteral("c1")));
}

TEST_F(MarketPendingTest, closingCancelsEveryTimerAndEmitsNothingMore)
{
    test::RecordingMarketBloc& bloc = makeBloc();
    startRunning(bloc);
    // An idle card would be refused its pending task, so c2 is marked as loading as well.
    bloc.send(SetConversationLoading {QStringLiteral("c2"), true});
    bloc.send(AddPendingTask {QStringLiteral("c1"), QStringLiteral("t1")});
    bloc.send(AddPendingTask {QStringLiteral("c2"), QStringLiteral("t2")});
    const QPointer<QTimer> one = bloc.pollTimer(QStringLiteral("c1"));
    const QPointer<QTimer> two = bloc.pollTimer(QStringLiteral("c2"));
    const AIMarketState before = state();
    bloc.close();
    // A timer may be gone already or stopped and waiting for deletion; either is accepted, as long
    // as it cannot fire.
    EXPECT_FALSE(one && one->isActive());
    EXPECT_FALSE(two && two->isActive());
    EXPECT_EQ(bloc.pollTimer(QStringLiteral("c1")), nullptr);
    // On an open bloc this event would store a new task id. Equality with the earlier copy of the
    // whole state shows that a closed one ignores it.
    bloc.send(SetTaskId {QStringLiteral("c1"), QStringLiteral("t9")});
    EXPECT_EQ(state(), before);
}

TEST(MarketValues, eventsAndTheStateNameThemselvesAndTheirFields)
{
    EXPECT_EQ(textForm(AIMarketEvent {SetTaskId {QStringLiteral("c1"), QStringLiteral("t1")}}),
              QStringLiteral("AIMarketEvent.setTaskId(cardId: c1, taskId: t1)"));
    EXPECT_EQ(textForm(AIMarketEvent {FetchCategories {}}), QStringLiteral("AIMarketEvent.fetchCategories()"));
    const QString state = textForm(AIMarketState {});
    EXPECT_TRUE(state.startsWith(QStringLiteral("AIMarketState(isLoading: false, isSearching: false, categories: []")));
    EXPECT_TRUE(state.endsWith(QStringLiteral("pendingTasks: {}, isTaskPolling: {}, historyErrors: {}, unfetchedTasks: {})")));
    // Each field prints as its name, a colon, a space and its value, so this counts the fields. A
    // field added to the state changes the number.
    EXPECT_EQ(state.count(QStringLiteral(": ")), 21);
}

} // namespace
} // namespace ltt::market
