// The market page's modes and card switching: what leaving a running card registers, when it
// asks, what "不再提示" stores, which panel a card gets and which card a new page starts with.

#include "kit/buttons.h"
#include "kit/toggle_switch.h"
#include "local-backend/ai_writing_routes.h"
#include "market/page/ai_card_tile.h"
#include "market/page/card_list_column.h"
#include "market/page/market_card_grid.h"
#include "market/page/market_list_row.h"
#include "market/page/switch_card_confirm_dialog.h"
#include "market_page_fixture.h"
#include "shell/route_table.h"

#include <QTest>

namespace ltt::market {
namespace {

using namespace ai_market_event;
using test::MarketRoutes;

// Opens, leaves and reopens cards on the market page and checks the selection, the events the
// holder took and the panel that results. The switching cases open the long text card a(), mark it
// generating and then leave for b() or the grid. Leaving brings up a dialog unless a stored choice
// says to skip it: Continue carries the move out, Cancel drops it. The last selected card outlives
// a page, which is why a later page can start with it.
class MarketPageSwitchTest : public test::MarketPageTest {
protected:
    AICard a() const { return card(MarketRoutes::kLongTextCardId); }
    AICard b() const { return card(MarketRoutes::kCompletionCardId); }

    // Null while the page is not asking, so tests assert it before pressing one of its buttons.
    SwitchCardConfirmDialog* dialog() const { return m_page->confirmDialog(); }
    void pressContinue() { QTest::mouseClick(dialog()->continueButton(), Qt::LeftButton); }
    void pressCancel() { QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton); }
    // A read that is not ok becomes an empty list, so one comparison covers both "nothing stored"
    // and the exact stored text. A stored empty string would still give a list of one.
    QStringList storedSkip() const
    {
        const Result<QString> value = m_storage->get(QString::fromLatin1(AIMarketPage::kSkipConfirmationKey));
        return value.ok() ? QStringList {value.value()} : QStringList {};
    }
};

TEST_F(MarketPageSwitchTest, leavingARunningCardWithATaskIdAsksThenHandsItToThePollingOnce)
{
    struct Case {
        const char* name;
        bool toAnotherCard;
    };
    // Both ways out go through the same question and differ only in where the page ends up.
    for (const Case& c : {Case {"another card", true}, Case {"the back button", false}}) {
        SCOPED_TRACE(c.name);
        AIMarketPage& page = makePage();
        page.openCard(a());
        markGenerating(a(), QStringLiteral("task-a"));
        if (c.toAnotherCard)
            page.switchToCard(b());
        else
            QTest::mouseClick(page.cardList()->backButton(), Qt::LeftButton);
        ASSERT_NE(dialog(), nullptr);
        // While the question is open nothing has moved yet: the card is still selected and no task
        // is registered, so Cancel has nothing to undo.
        EXPECT_EQ(page.selectedCard(), a());
        EXPECT_EQ(count<AddPendingTask>(), 0u);

        pressContinue();
        // Comparing the whole list, not just looking for the event, makes a second registration of
        // the same task fail.
        EXPECT_EQ(bloc().seenOf<AddPendingTask>(), (std::vector {AddPendingTask {a().id, QStringLiteral("task-a")}}));
        EXPECT_EQ(pageState().pendingTasks.at(a().id), QStringLiteral("task-a"));
        // The dialog's switch was never touched, so Continue alone must not store a choice.
        EXPECT_TRUE(storedSkip().isEmpty());
        if (c.toAnotherCard) {
            EXPECT_EQ(page.selectedCard(), b());
            ASSERT_NE(page.panel(), nullptr);
            EXPECT_EQ(page.panel()->card(), b());
        } else {
            // Going back clears the remembered card as well as the selection; otherwise the next
            // page would open a() again instead of the grid.
            EXPECT_FALSE(page.selectedCard());
            EXPECT_TRUE(page.grid()->isVisible());
            EXPECT_FALSE(AIMarketPage::lastSelectedCard());
        }
    }
}

TEST_F(MarketPageSwitchTest, leavingARunningCardWithoutATaskIdRegistersNothingAndLeavesItIdle)
{
    AIMarketPage& page = makePage();
    page.openCard(a());
    // The card runs but has no task id to poll by. The page still asks before leaving, since the
    // question depends on the running state and not on the id.
    markGenerating(a(), {});
    page.switchToCard(b());
    ASSERT_NE(dialog(), nullptr);
    pressContinue();
    EXPECT_EQ(count<AddPendingTask>(), 0u);
    EXPECT_FALSE(pageState().pendingTasks.contains(a().id));
    // Otherwise the card would stay running for good: nothing polls it and stop has no task id.
    EXPECT_FALSE(entryOf(pageState().isConversationLoading, a().id));
    EXPECT_EQ(page.selectedCard(), b());
}

TEST_F(MarketPageSwitchTest, theStoredChoiceLeavesWithoutAskingAndStillRegistersTheTask)
{
    // The choice is stored as the text "true", before the page exists.
    ASSERT_TRUE(m_storage->set(QString::fromLatin1(AIMarketPage::kSkipConfirmationKey), QStringLiteral("true")).ok());
    AIMarketPage& page = makePage();
    page.openCard(a());
    markGenerating(a(), QStringLiteral("task-a"));
    page.switchToCard(b());
    EXPECT_EQ(dialog(), nullptr);
    // dialog() knows only the page's own dialog; this also rules out any other open modal panel.
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    // Skipping the question must not skip the hand-over, or the result of the run would not be
    // polled for.
    EXPECT_EQ(count<AddPendingTask>(), 1u);
    EXPECT_EQ(page.selectedCard(), b());
}

TEST_F(MarketPageSwitchTest, dontAskAgainIsStoredOnlyByContinue)
{
    AIMarketPage& page = makePage();
    page.openCard(a());
    markGenerating(a(), QStringLiteral("task-a"));

    page.switchToCard(b());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(dialog()->dontAskAgain());
    // The click is given a point on the row because QTest aims at the centre by default. It shows
    // that the row flips the switch, not only the switch itself.
    QTest::mouseClick(dialog()->dontAskRow(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(dialog()->dontAskAgain());
    pressCancel();
    // The dialog goes away through the event loop, so its end is waited for. The flipped switch is
    // then lost with it: nothing is stored and the card keeps running.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(storedSkip().isEmpty());
    EXPECT_EQ(page.selectedCard(), a());
    EXPECT_TRUE(entryOf(pageState().isConversationLoading, a().id));
    EXPECT_EQ(count<AddPendingTask>(), 0u);

    // Each opening starts with the switch off; the switch itself flips it too.
    page.switchToCard(b());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(dialog()->dontAskAgain());
    QTest::mouseClick(dialog()->dontAskSwitch(), Qt::LeftButton);
    EXPECT_TRUE(dialog()->dontAskAgain());
    pressContinue();
    EXPECT_EQ(storedSkip(), QStringList {QStringLiteral("true")});
    EXPECT_EQ(page.selectedCard(), b());
}

TEST_F(MarketPageSwitchTest, choosingTheOpenGeneratingCardAgainDoesNothing)
{
    AIMarketPage& page = makePage();
    page.openCard(a());
    // Both the pointer and the key are kept, because a rebuilt panel could land at the same
    // address and look unchanged by pointer alone.
    CardConversationPanel* panel = page.panel();
    const quint64 key = page.panelKey();
    markGenerating(a(), QStringLiteral("task-a"));
    const auto& rows = page.cardList()->rows();
    // The marked row is the one of the open card, so this click chooses the card that is already
    // showing.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](MarketListRow* r) { return r->isMarked(); });
    ASSERT_NE(row, rows.end());
    QTest::mouseClick(*row, Qt::LeftButton);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(count<AddPendingTask>(), 0u);
    EXPECT_FALSE(pageState().pendingTasks.contains(a().id));
    EXPECT_EQ(page.panel(), panel);
    EXPECT_EQ(page.panelKey(), key);
    EXPECT_EQ(panel->generatingView(), CardConversationPanel::GeneratingView::streaming);
}

TEST_F(MarketPageSwitchTest, anotherCardGetsAFreshPanelWhileTheHistoryFlagSurvives)
{
    AIMarketPage& page = makePage();
    page.openCard(a());
    const quint64 first = page.panelKey();
    page.panel()->openHistory();
    EXPECT_TRUE(page.historyOpenedByCard().at(a().id));
    page.openCard(a());
    // Opening the card that is already open keeps its panel. Further down, the way through b() and
    // back gives a() a new key, so the key belongs to the panel and not to the card.
    EXPECT_EQ(page.panelKey(), first);

    page.openCard(b());
    EXPECT_FALSE(page.panel()->historyShown());
    page.openCard(a());
    EXPECT_NE(page.panelKey(), first);
    ASSERT_NE(page.panel(), nullptr);
    EXPECT_EQ(page.panel()->card(), a());
    // The new panel shows the history at once because the page keeps that flag by card id, outside
    // the panel. It is kept apart for each card, so b() did not inherit it.
    EXPECT_TRUE(page.panel()->historyShown());
    EXPECT_TRUE(page.historyOpenedByCard().at(a().id));
}

TEST_F(MarketPageSwitchTest, thePanelVariantFollowsTheRenderModeAndAnythingElseIsAWorkflow)
{
    AIMarketPage& page = makePage();
    struct Case {
        std::optional<QString> mode;
        MarketRenderMode variant;
    };
    const Case cases[] = {{QStringLiteral("longtext"), MarketRenderMode::longtext},
                          {QStringLiteral("completion"), MarketRenderMode::completion},
                          {QStringLiteral("workflow"), MarketRenderMode::workflow},
                          {std::nullopt, MarketRenderMode::workflow},
                          {QStringLiteral("poster"), MarketRenderMode::workflow}};
    int n = 0;
    for (const Case& c : cases) {
        AICard tried = a();
        // Each round gets its own id, mode-1 to mode-5, because opening the same card again would
        // keep the panel already there.
        tried.id = QStringLiteral("mode-") + QString::number(++n);
        tried.renderMode = c.mode;
        // The collector has to exist before openCard(), which writes the line. For the absent mode
        // the expected text ends after the dash, and contains() compares only the start of a line.
        test::ConsoleLines console;
        page.openCard(tried);
        ASSERT_NE(page.panel(), nullptr);
        EXPECT_EQ(page.panel()->variant(), c.variant);
        EXPECT_TRUE(console.contains(QStringLiteral("card.renderMode: 长文写作 - ") + c.mode.value_or(QString())));
    }
}

TEST_F(MarketPageSwitchTest, aNewPageOpensTheLastCardUnlessTheGridWasShownLast)
{
    makePage().openCard(a());
    // No card is opened on this page; it takes a() from the remembered selection while it is being
    // made.
    AIMarketPage& again = makePage();
    EXPECT_EQ(again.selectedCard(), a());
    ASSERT_NE(again.panel(), nullptr);
    EXPECT_EQ(again.panel()->card(), a());
    EXPECT_FALSE(again.grid()->isVisible());

    // Passing no card shows the grid and forgets the remembered card, so the third page starts
    // there.
    again.switchToCard(std::nullopt);
    AIMarketPage& third = makePage();
    EXPECT_FALSE(third.selectedCard());
    EXPECT_TRUE(third.grid()->isVisible());
}

TEST_F(MarketPageSwitchTest, aTileOpensItsCard)
{
    AIMarketPage& page = makePage();
    // The tiles appear only after the categories have loaded, and front() on an empty list would
    // be undefined.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !page.grid()->grid()->tiles().empty(); }));
    AICardTile* tile = page.grid()->grid()->tiles().front();
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(page.selectedCard(), tile->card());
    EXPECT_TRUE(page.cardList()->isVisible());
}

TEST_F(MarketPageSwitchTest, theRouteShowsTheMarketPage)
{
    installMarketPage();
    ASSERT_TRUE(routePages().market);
    // The route entry is a function that makes the page, and the caller owns what it returns. The
    // assert before it keeps an unset entry from being called.
    const std::unique_ptr<QWidget> page(routePages().market());
    EXPECT_NE(qobject_cast<AIMarketPage*>(page.get()), nullptr);
}

} // namespace
} // namespace ltt::market
