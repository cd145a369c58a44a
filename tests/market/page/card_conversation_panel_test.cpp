// A card's conversation panel: the welcome panel, the stored history in order with its paging
// controls, the records of this visit, and a generation left running that the panel restores.

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "local-backend/ai_writing_routes.h"
#include "market/form/card_config_form.h"
#include "market/page/card_list_column.h"
#include "market/page/conversation_pieces.h"
#include "market/page/market_card_grid.h"
#include "market/result_edit/ai_response_view.h"
#include "market_page_fixture.h"

#include "core/formatting.h"
#include "support/screenshots.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// Shows which items a card's conversation panel lists as history loads, records arrive and
// generations start, stop or are restored. The panel tests set the back end's answers first, then
// make the page, open a card and wait for the state to settle. shown() turns the item widgets into
// words, so a whole conversation is compared as one list. Events are put in through bloc().send(),
// and polls are fired by hand with tick(), so no test waits for a poll interval. The
// ConversationPieces cases build single widgets without a page.
QT_BEGIN_NAMESPACE
// gtest prints a failed comparison of two lists as their joined text.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << list.join(QStringLiteral(" | ")).toStdString();
}
// PrintTo sits between these macros because gtest finds it by argument-dependent lookup, and Qt
// may be built inside a namespace of its own. Outside it, gtest would fall back to its generic
// container output.
QT_END_NAMESPACE

namespace ltt::market {
namespace {

using namespace ai_market_event;
using test::historyRecord;
using test::historyRecordJson;
using test::MarketRoutes;

// Unlike the helper it forwards to, this one has no default card id, so a test has to name the
// card whose history it serves.
Json historyPage(int firstId, int count, const std::string& cardId)
{
    return test::historyPageJson(firstId, count, cardId);
}

class CardPanelTest : public test::MarketPageTest {
protected:
    AICard longText() const { return card(MarketRoutes::kLongTextCardId); }
    // Fetched from the page on each call, because switching cards replaces the panel and a kept
    // pointer would go stale.
    CardConversationPanel* panel() const { return m_page->panel(); }

    // Succeeds only when the history reached the cache and loading has ended; a test of a failed
    // load waits on historyErrors instead. The assert leaves only this helper, not the test that
    // called it.
    void openAndWaitForHistory(const AICard& c)
    {
        m_page->openCard(c);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return pageState().historyCache.contains(c.id) && !pageState().isLoadingHistory; }));
    }

    // What the list shows, one word per item.
    QStringList shown() const
    {
        QStringList words;
        for (QWidget* item : panel()->items()) {
            // Items with a type of their own are recognised first, the rest by a named child. A
            // time chip gives just "chip", since its text depends on the local time zone, while
            // the current session's label is kept. An unknown item falls back to its object name,
            // so it still disturbs the comparison instead of vanishing.
            if (auto* chip = qobject_cast<ConversationTimeChip*>(item))
                words << (chip->text() == QStringLiteral("当前会话") ? QStringLiteral("chip:当前会话") : QStringLiteral("chip"));
            else if (auto* bubble = qobject_cast<RequestBubble*>(item))
                words << (bubble->isEmpty() ? QStringLiteral("no-bubble") : QStringLiteral("bubble:") + bubble->text());
            else if (auto* record = qobject_cast<AIResponseView*>(item))
                words << QStringLiteral("record:") + record->record().id;
            else if (qobject_cast<CardWelcomePanel*>(item))
                words << QStringLiteral("welcome");
            else if (item->findChild<QWidget*>(QStringLiteral("loadMoreHistory")))
                words << QStringLiteral("load-more");
            else if (item->findChild<QWidget*>(QStringLiteral("noMoreHistory")))
                words << QStringLiteral("no-more");
            else if (item->findChild<QWidget*>(QStringLiteral("restoringView")))
                words << QStringLiteral("restoring");
            else if (item->findChild<QWidget*>(QStringLiteral("liveOutput")))
                words << QStringLiteral("live");
            else if (item->findChild<QWidget*>(QStringLiteral("processingView")))
                words << QStringLiteral("processing");
            else if (auto* error = item->findChild<AppText*>(QStringLiteral("historyErrorText")))
                words << QStringLiteral("history-error:") + error->text();
            else if (item->findChild<QWidget*>(QStringLiteral("unfetchedResult")))
                words << QStringLiteral("unfetched");
            else
                words << item->objectName();
        }
        return words;
    }
    // The button's object name is the line's name plus "Retry": "historyError" finds
    // historyErrorRetry. The result is null while that line is not shown.
    AppButton* retry(const char* line) const
    {
        return panel()->findChild<AppButton*>(QString::fromLatin1(line) + QStringLiteral("Retry"));
    }
    // The three words one stored record adds to shown(): its time chip, its theme as a bubble and
    // the record. For id 111 the last word is "record:111".
    static QStringList exchange(int id)
    {
        const QdwIMAiCardCallRecord record = historyRecord(id);
        return {QStringLiteral("chip"), QStringLiteral("bubble:") + record.theme,
                QStringLiteral("record:") + record.id};
    }
};

TEST_F(CardPanelTest, withoutHistoryOnlyTheWelcomePanelAndTheFormShow)
{
    // One page without records: the load succeeds and caches an empty list, which is different
    // from a history that failed or is still loading.
    answerHistoryPages({Json::array()});
    makePage();
    openAndWaitForHistory(longText());
    EXPECT_EQ(shown(), QStringList {QStringLiteral("welcome")});
    CardWelcomePanel* welcome = panel()->welcomePanel();
    // With nothing stored there is neither a way into the history nor a count, and shown() has no
    // paging control either.
    EXPECT_EQ(welcome->historyButton(), nullptr);
    EXPECT_EQ(welcome->cachedCountText(), nullptr);
    EXPECT_NE(welcome->icon(), nullptr);
    EXPECT_TRUE(panel()->inputArea()->form()->hasForm());
    EXPECT_EQ(count<FetchHistory>(), 1u);
}

TEST_F(CardPanelTest, openedHistoryListsOldestFirstUnderItsPagingControlAndAboveTheCurrentSession)
{
    // The first answer holds ids 120 down to 111, the second only 110 and 109.
    answerHistoryPages({historyPage(120, 10, MarketRoutes::kLongTextCardId), historyPage(110, 2, MarketRoutes::kLongTextCardId)});
    makePage();
    openAndWaitForHistory(longText());
    // The history is already loaded here but stays behind the welcome panel until its button is
    // pressed.
    ASSERT_EQ(shown(), QStringList {QStringLiteral("welcome")});
    CardWelcomePanel* welcome = panel()->welcomePanel();
    ASSERT_NE(welcome->historyButton(), nullptr);
    EXPECT_EQ(welcome->historyButton()->text(), QStringLiteral("查看历史对话"));
    EXPECT_EQ(welcome->cachedCountText()->text(), QStringLiteral("已缓存 10 条对话记录"));

    QTest::mouseClick(welcome->historyButton(), Qt::LeftButton);
    ASSERT_TRUE(panel()->historyShown());
    EXPECT_TRUE(m_page->historyOpenedByCard().at(longText().id));
    QStringList expected {QStringLiteral("load-more")};
    // The back end counts down from the newest record while the panel lists the oldest first, so
    // the expected ids count up from 111 to 120.
    for (int id = 111; id <= 120; ++id)
        expected << exchange(id);
    EXPECT_EQ(shown(), expected);
    QScrollBar* bar = panel()->list()->verticalScrollBar();
    // Opening the history must end at its newest exchange. The range of the bar is known only
    // after layout, hence the wait, and the check for a maximum above 0 keeps an unlaid list,
    // where 0 equals 0, from passing.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    // This visit's record comes after the label of the current session.
    QdwIMAiCardCallRecord fresh = historyRecord(500);
    bloc().send(AddCurrentConversation {longText().id, fresh});
    QStringList withCurrent = expected;
    withCurrent << QStringLiteral("chip:当前会话") << exchange(500);
    EXPECT_EQ(shown(), withCurrent);

    // Paging waits while the card generates.
    markGenerating(longText(), QStringLiteral("t1"));
    // The same click is made twice: while the card runs it sends no event, and after the flag is
    // cleared it sends exactly one.
    QTest::mouseClick(panel()->loadMoreButton(), Qt::LeftButton);
    EXPECT_EQ(count<LoadMoreHistory>(), 0u);
    bloc().send(SetConversationLoading {longText().id, false});

    QTest::mouseClick(panel()->loadMoreButton(), Qt::LeftButton);
    EXPECT_EQ(count<LoadMoreHistory>(), 1u);
    // The loading flag says nothing about what the panel lists, so the wait also asks for the
    // changed paging control.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !pageState().isLoadingHistory && shown().contains(QStringLiteral("no-more")); }));
    QStringList paged {QStringLiteral("no-more")};
    // The older records 109 and 110 go in above those already listed, and the current session
    // stays last although its record was added before this page came.
    for (int id = 109; id <= 120; ++id)
        paged << exchange(id);
    paged << QStringLiteral("chip:当前会话") << exchange(500);
    EXPECT_EQ(shown(), paged);
}

TEST_F(CardPanelTest, aStateThatLeavesTheConversationAsItWasKeepsEveryItem)
{
    answerHistoryPages({historyPage(120, 10, MarketRoutes::kLongTextCardId)});
    makePage();
    openAndWaitForHistory(longText());
    // A QPointer turns null when its widget is deleted, so it tells a kept item from a replacement
    // even if the new one takes the old address.
    const auto itemsNow = [this] {
        std::vector<QPointer<QWidget>> items;
        for (QWidget* item : panel()->items())
            items.emplace_back(item);
        return items;
    };
    const auto allKept = [](const std::vector<QPointer<QWidget>>& items) {
        // Widgets released with deleteLater() live on until this event is delivered. Sending it
        // now makes a dropped item show up as null; without it the item would still look kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::all_of(items.begin(), items.end(), [](const QPointer<QWidget>& item) { return !item.isNull(); });
    };
    const QString other = QString::fromLatin1(MarketRoutes::kWorkflowCardId);
    const QPointer<CardWelcomePanel> welcome = panel()->welcomePanel();
    ASSERT_TRUE(welcome);
    // The event changes the shared state but concerns another card, so this panel has no reason to
    // rebuild anything.
    bloc().send(SetConversationLoading {other, true});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(welcome) << "another card's state made the welcome panel again";
    EXPECT_EQ(panel()->welcomePanel(), welcome.data());

    panel()->openHistory();
    const std::vector<QPointer<QWidget>> history = itemsNow();
    // One paging control plus ten exchanges of three items each, chip, bubble and record, makes
    // 31.
    ASSERT_EQ(history.size(), 31u) << "paging control and ten exchanges";
    bloc().send(SetConversationLoading {other, false});
    EXPECT_TRUE(allKept(history));
    // Being alive is not enough: the same items must also stand in the same order, with none
    // added.
    EXPECT_EQ(itemsNow(), history);

    // A record of this visit adds its own items and leaves the others.
    bloc().send(AddCurrentConversation {longText().id, historyRecord(500)});
    EXPECT_TRUE(allKept(history));
    const std::vector<QPointer<QWidget>> withCurrent = itemsNow();
    // The label of the current session and the new exchange add four items, 35 in all. Only the
    // first 31 are compared, which also shows that the new ones went to the end.
    EXPECT_EQ(std::vector<QPointer<QWidget>>(withCurrent.begin(), withCurrent.begin() + 31), history);
}

TEST_F(CardPanelTest, theScrollButtonShowsFarFromTheEndAndTakesTheListThere)
{
    // A low window leaves the ten exchanges taller than the list, so that there is something to
    // scroll.
    m_window->resize(1280, 500);
    answerHistoryPages({historyPage(120, 10, MarketRoutes::kLongTextCardId)});
    makePage();
    openAndWaitForHistory(longText());
    panel()->openHistory();
    QScrollBar* bar = panel()->list()->verticalScrollBar();
    // The wait asks for more than 100 of range, so that the jump to 0 below ends up far from the
    // end and not just beside it.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->maximum() > 100 && bar->value() == bar->maximum(); }));
    EXPECT_FALSE(panel()->showScrollButton());
    bar->setValue(0);
    // Checked without a wait: setValue() reports the change directly, so the panel has already
    // reacted.
    EXPECT_TRUE(panel()->showScrollButton());
    ASSERT_TRUE(panel()->scrollButton()->isVisible());
    QTest::mouseClick(panel()->scrollButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->value() == bar->maximum(); }));
    EXPECT_FALSE(panel()->showScrollButton());
    EXPECT_FALSE(panel()->scrollButton()->isVisible());
}

TEST(ConversationPieces, theWelcomePanelShowsOnlyWhatTheCardHasAndTheHistoryLabelOfTheVisit)
{
    // A card with only a title. No icon and no history button may appear for what it lacks.
    AICard plain;
    plain.title = QStringLiteral("卡片");
    const std::vector<QdwIMAiCardCallRecord> history {historyRecord(1), historyRecord(2)};
    CardWelcomePanel bare(plain, {}, false, {});
    EXPECT_EQ(bare.icon(), nullptr);
    EXPECT_EQ(bare.historyButton(), nullptr);

    AICard pictured = plain;
    pictured.icon = QStringLiteral("assets/icons/24x/ai_icon.svg");
    // Counts the calls of the function given to the panel, since the widget itself does not open
    // the history but only reports the click.
    int opened = 0;
    CardWelcomePanel first(pictured, history, false, [&] { ++opened; });
    EXPECT_NE(first.icon(), nullptr);
    EXPECT_EQ(first.historyButton()->text(), QStringLiteral("查看历史对话"));
    EXPECT_EQ(first.cachedCountText()->text(), QStringLiteral("已缓存 2 条对话记录"));
    first.show();
    QTest::mouseClick(first.historyButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Same card and history, but the third argument is now true, and that alone changes the label
    // from viewing the history to continuing it.
    CardWelcomePanel again(pictured, history, true, {});
    EXPECT_EQ(again.historyButton()->text(), QStringLiteral("继续对话历史"));
}

TEST(ConversationPieces, chipsShowTheLabelOrTheLocalTimeAndEmptyRequestsShowNoBubble)
{
    // The time given here is valid, yet the label takes its place.
    EXPECT_EQ(ConversationTimeChip(QStringLiteral("2024-05-01T10:00:00Z"), QStringLiteral("当前会话")).text(),
              QStringLiteral("当前会话"));
    // The expected text comes from formatDateTime() instead of a literal, so the check holds in
    // whatever time zone the machine uses.
    EXPECT_EQ(ConversationTimeChip(QStringLiteral("2024-05-01T10:00:00Z")).text(),
              formatDateTime(QStringLiteral("2024-05-01T10:00:00Z")));
    EXPECT_TRUE(ConversationTimeChip(QStringLiteral("not a time")).text().isEmpty());
    EXPECT_TRUE(RequestBubble(QString()).isEmpty());
    // An empty request builds no layout at all. It can still be an item of the list, where shown()
    // calls it "no-bubble".
    EXPECT_EQ(RequestBubble(QString()).layout(), nullptr);
    EXPECT_FALSE(RequestBubble(QStringLiteral("写一篇")).isEmpty());
}

TEST_F(CardPanelTest, aCardLeftRunningShowsTheRestoringBoxUntilThePolledRecordArrives)
{
    // With the choice stored, switchToCard() below leaves the running card at once and no dialog
    // has to be answered.
    ASSERT_TRUE(m_storage->set(QString::fromLatin1(AIMarketPage::kSkipConfirmationKey), QStringLiteral("true")).ok());
    answerHistoryPages({Json::array()});
    makePage();
    openAndWaitForHistory(longText());
    markGenerating(longText(), QStringLiteral("task-9"));
    EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::streaming);
    m_page->switchToCard(card(MarketRoutes::kCompletionCardId));
    // Leaving registered the task. This is what the restore depends on: without a pending task,
    // coming back would have nothing to wait for.
    ASSERT_EQ(count<AddPendingTask>(), 1u);

    // Whatever the flag is by then, coming back turns it on for the run being restored.
    bloc().send(SetConversationLoading {longText().id, false});
    m_page->openCard(longText());
    EXPECT_TRUE(entryOf(pageState().isConversationLoading, longText().id));
    // Before leaving, the same running card showed the streaming view. After coming back it is
    // restoring, because the output is now fetched by polling.
    EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::restoring);
    EXPECT_TRUE(shown().contains(QStringLiteral("restoring")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toasts().contains(QStringLiteral("正在恢复上次未完成的会话...")); }));

    // The record has to be in place before the tick, since the poll that the tick fires asks for
    // it.
    backend::AIWritingRoutes::putTaskRecord(m_backend, "task-9", historyRecordJson(77, MarketRoutes::kLongTextCardId));
    test::tick(bloc().pollTimer(longText().id));
    // The tick only starts the request; the answer arrives through the event loop and clears the
    // running flag.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !entryOf(pageState().isConversationLoading, longText().id); }));
    EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::none);
    const QStringList items = shown();
    // The history was answered with an empty page, so record 77 can only have come from the poll.
    EXPECT_TRUE(items.contains(QStringLiteral("record:77"))) << items.join(u',').toStdString();
    EXPECT_FALSE(items.contains(QStringLiteral("restoring")));
}

TEST_F(CardPanelTest, aFailedHistoryIsShownWhereTheHistoryGoesWithARetryAndTheRestStays)
{
    m_backend.route("POST", MarketRoutes::kHistoryPath, [](const backend::Call&) { return backend::Reply::fail(1, "busy"); });
    makePage();
    m_page->openCard(longText());
    // Waits on the error and not on the cache, as openAndWaitForHistory() does, because the cache
    // would not be filled here.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return pageState().historyErrors.contains(longText().id); }));
    // The error takes the place above the welcome panel where the history would start, and the
    // welcome panel stays usable.
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("history-error:获取历史记录失败"), QStringLiteral("welcome")}));
    // The card list and the home view stay as they were.
    EXPECT_FALSE(m_page->cardList()->messageText()->isVisibleTo(m_page->cardList()));
    // The failure is kept under the card's id in historyErrors. Were it also set as the general
    // message, it would reach views that have nothing to do with this card.
    EXPECT_FALSE(pageState().errorMessage);
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("market-history-error.png")));

    // Routing the path again replaces the failing answer, so the retry meets a back end that has
    // recovered.
    answerHistoryPages({historyPage(120, 3, MarketRoutes::kLongTextCardId)});
    ASSERT_NE(retry("historyError"), nullptr);
    QTest::mouseClick(retry("historyError"), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !pageState().isLoadingHistory && pageState().historyCache.contains(longText().id); }));
    // One failed request and one from the retry button. A third would mean that the panel or the
    // holder had asked again by itself.
    EXPECT_EQ(m_backend.requests(MarketRoutes::kHistoryPath).size(), 2u);
    // After the retry the error line is gone and the three records are only cached, not opened,
    // just as after a first load that succeeds.
    EXPECT_EQ(shown(), QStringList {QStringLiteral("welcome")});
    ASSERT_NE(panel()->welcomePanel()->cachedCountText(), nullptr);
    EXPECT_EQ(panel()->welcomePanel()->cachedCountText()->text(), QStringLiteral("已缓存 3 条对话记录"));

    m_page->switchToCard(std::nullopt);
    EXPECT_EQ(m_page->grid()->mode(), MarketCardGrid::Mode::content);
}

TEST_F(CardPanelTest, aRefusedDeleteKeepsTheRecordAndSaysWhy)
{
    answerHistoryPages({historyPage(120, 2, MarketRoutes::kLongTextCardId)});
    // The back end refuses and gives its own reason. The toast below must carry that text after
    // the fixed start of the message.
    m_backend.route("POST", MarketRoutes::kDeletePath, [](const backend::Call&) { return backend::Reply::fail(1, "记录已锁定"); });
    makePage();
    openAndWaitForHistory(longText());
    panel()->openHistory();
    ASSERT_TRUE(shown().contains(QStringLiteral("record:120")));
    // Each record has its own delete button, so the view is searched by record id. Items of other
    // types give null in the cast and are passed over.
    AIResponseView* record = nullptr;
    for (QWidget* item : panel()->items())
        if (auto* view = qobject_cast<AIResponseView*>(item); view && view->record().id == u"120")
            record = view;
    ASSERT_NE(record, nullptr);
    QTest::mouseClick(record->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toasts().contains(QStringLiteral("删除记录失败: 记录已锁定")); }));
    // The request body holds the id alone, as text and not as a number.
    EXPECT_EQ(m_backend.requests(MarketRoutes::kDeletePath).back().json(), (backend::Json {{"id", "120"}}));
    // Checked after the toast, so the refusal has already been handled: the record may leave the
    // list only when the back end agrees.
    EXPECT_TRUE(shown().contains(QStringLiteral("record:120")));
    EXPECT_FALSE(pageState().errorMessage);
    EXPECT_EQ(m_page->grid()->mode(), MarketCardGrid::Mode::content);
}

TEST_F(CardPanelTest, aRunWhoseResultNeverComesSaysSoAndAsksAgainOnRetry)
{
    ASSERT_TRUE(m_storage->set(QString::fromLatin1(AIMarketPage::kSkipConfirmationKey), QStringLiteral("true")).ok());
    answerHistoryPages({Json::array()});
    makePage();
    // Allows a single poll, so that the second tick below already reaches the limit.
    bloc().setMaxPendingPolls(1);
    openAndWaitForHistory(longText());
    markGenerating(longText(), QStringLiteral("task-lost"));
    m_page->switchToCard(card(MarketRoutes::kCompletionCardId));
    m_page->openCard(longText());
    ASSERT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::restoring);

    // The collector must be in place before the tick. No record exists for task-lost, so the poll
    // fails and writes the line waited for below.
    test::ConsoleLines console;
    test::tick(bloc().pollTimer(longText().id));
    // This line marks the end of the first poll. Ticking again before it could meet a request that
    // is still under way.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return console.contains(QStringLiteral("轮询任务状态失败: ")); }));
    test::tick(bloc().pollTimer(longText().id));
    // Still one request: the second tick gave up instead of asking again. The running flag is
    // cleared and the unfetched line takes the place of the restoring box.
    EXPECT_EQ(m_backend.requests(AIMarketBloc::kTaskRecordPath).size(), 1u);
    EXPECT_FALSE(entryOf(pageState().isConversationLoading, longText().id));
    EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::none);
    EXPECT_TRUE(shown().contains(QStringLiteral("unfetched"))) << shown().join(u',').toStdString();
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("market-unfetched.png")));

    // The result now exists, but nothing looks for it until the retry button is pressed.
    backend::AIWritingRoutes::putTaskRecord(m_backend, "task-lost", historyRecordJson(78, MarketRoutes::kLongTextCardId));
    ASSERT_NE(retry("unfetchedResult"), nullptr);
    QTest::mouseClick(retry("unfetchedResult"), Qt::LeftButton);
    // The retry goes back to restoring at once, before an answer is there, and needs a poll timer
    // again for the tick that follows.
    EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::restoring);
    EXPECT_FALSE(shown().contains(QStringLiteral("unfetched")));
    test::tick(bloc().pollTimer(longText().id));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return shown().contains(QStringLiteral("record:78")); }));
    EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::none);
}

TEST_F(CardPanelTest, theGeneratingViewFollowsTheVariantOnlyWhileTheCardRuns)
{
    answerHistoryPages({Json::array()});
    makePage();
    // Long text and completion cards share the streaming view, while a workflow card shows the
    // processing view.
    const std::pair<const char*, CardConversationPanel::GeneratingView> rows[] = {
        {MarketRoutes::kLongTextCardId, CardConversationPanel::GeneratingView::streaming},
        {MarketRoutes::kCompletionCardId, CardConversationPanel::GeneratingView::streaming},
        {MarketRoutes::kWorkflowCardId, CardConversationPanel::GeneratingView::processing},
    };
    for (const auto& [id, view] : rows) {
        SCOPED_TRACE(id);
        // The one empty page is answered again for each card, and the wait looks for that card's
        // own id in the cache, so an earlier round cannot satisfy it.
        openAndWaitForHistory(card(id));
        EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::none);
        markGenerating(card(id), QStringLiteral("t"));
        EXPECT_EQ(panel()->generatingView(), view);
        // Clearing the flag must bring the view back to none, which shows that the variant only
        // picks the view and the running flag decides whether there is one.
        bloc().send(SetConversationLoading {card(id).id, false});
        EXPECT_EQ(panel()->generatingView(), CardConversationPanel::GeneratingView::none);
    }
}

} // namespace
} // namespace ltt::market
