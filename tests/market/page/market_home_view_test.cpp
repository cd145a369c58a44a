// The market's home view driven as a user would: the search field, the clear button, the
// category menu, and what the banner counts.

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "market/page/ai_card_tile.h"
#include "market/page/market_banner.h"
#include "market/page/market_card_grid.h"
#include "market/page/market_search_bar.h"
#include "market_page_fixture.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QTest>

namespace ltt::market {
namespace {

using namespace ai_market_event;

// One key press per character, as a keyboard with these characters would send them.
void typeText(QWidget* field, const QString& text)
{
    for (const QChar ch : text) {
        // The character travels as the event's text, which is what QLineEdit inserts, so Chinese
        // characters need neither a key code nor an input method.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        // Delivery is synchronous: the field has handled this character before the next one is
        // sent.
        QApplication::sendEvent(field, &press);
    }
}

// Reads the holder's recorded events by position. sent() returns what was appended after
// m_seenBefore and moves the mark to the end, while forget() moves it without reading. The record
// covers the whole page, not just the bar, so tests call forget() right before the action they
// check. A second makePage() would start a new record while the mark kept its old value, so
// forget() would have to follow it before sent() is used.
class MarketHomeViewTest : public test::MarketPageTest {
protected:
    MarketSearchBar* bar() const { return m_page->grid()->searchBar(); }
    // The events the bar sent since the last call.
    std::vector<AIMarketEvent> sent()
    {
        std::vector<AIMarketEvent> events(bloc().seen.begin() + long(m_seenBefore), bloc().seen.end());
        m_seenBefore = bloc().seen.size();
        return events;
    }
    void forget() { m_seenBefore = bloc().seen.size(); }
    std::size_t m_seenBefore = 0;
};

TEST_F(MarketHomeViewTest, typingSearchesClearingClearsAndTheBannerCountsTheHits)
{
    makePage();
    MarketCardGrid* grid = m_page->grid();
    EXPECT_EQ(grid->banner()->countLine(), QStringLiteral("✍️写文章、找灵感、脚本创作等、发现 4 个创作场景"));
    // Drops whatever was recorded while the page loaded, so the list below starts with the first
    // key press.
    forget();
    bar()->field()->setFocus();
    typeText(bar()->field(), QStringLiteral("周报"));
    // There is no waiting for a pause in typing: each key press searches at once with the whole
    // text so far, so two characters give two events.
    EXPECT_EQ(sent(), (std::vector<AIMarketEvent> {SearchCards {QStringLiteral("周")}, SearchCards {QStringLiteral("周报")}}));
    EXPECT_TRUE(pageState().isSearching);
    EXPECT_EQ(grid->tileCards().size(), pageState().searchedResultCards.size());
    EXPECT_EQ(grid->banner()->countLine(), QStringLiteral("✍️写文章、找灵感、脚本创作等、发现 ") +
                                               QString::number(pageState().searchedResultCards.size()) +
                                               QStringLiteral(" 个创作场景"));
    ASSERT_TRUE(bar()->clearButton()->isVisible());
    QTest::mouseClick(bar()->clearButton(), Qt::LeftButton);
    // One click is expected to send ClearSearch twice. The lists are compared exactly, so a single
    // event would fail.
    EXPECT_EQ(sent(), (std::vector<AIMarketEvent> {ClearSearch {}, ClearSearch {}}));
    EXPECT_TRUE(bar()->field()->text().isEmpty());
    EXPECT_FALSE(bar()->clearButton()->isVisible());
    EXPECT_EQ(grid->tileCards().size(), 4u);
}

TEST_F(MarketHomeViewTest, aCategoryChoiceFiltersThenRunsTheSearchRuleAndTheMenuKeepsEveryCategory)
{
    makePage();
    // A copy, because pageState() refers to live state that the filter events below change, while
    // the expectations need the categories as loaded.
    const std::vector<AICategory> all = pageState().originCategories;
    ASSERT_EQ(all.size(), 2u);
    QTest::mouseClick(bar()->categorySelector(), Qt::LeftButton);
    ASSERT_TRUE(bar()->isMenuOpen());
    // Two categories give three rows, since row 0 is the one that resets the choice. Category i
    // therefore sits at row i + 1, and rows()[2] picks all[1].
    ASSERT_EQ(bar()->menu()->rows().size(), 3u);
    forget();
    QTest::mouseClick(bar()->menu()->rows()[2], Qt::LeftButton);
    // The filter goes first, then the search rule runs on the field's text: empty text sends
    // ClearSearch, other text sends SearchCards. The same pair comes back below with "长" typed.
    EXPECT_EQ(sent(), (std::vector<AIMarketEvent> {FilterByCategory {all[1]}, ClearSearch {}}));
    EXPECT_EQ(bar()->selectedCategoryName(), all[1].name);
    EXPECT_FALSE(bar()->isMenuOpen());
    EXPECT_EQ(m_page->grid()->tileCards().size(), all[1].aiCards.size());

    typeText(bar()->field(), QStringLiteral("长"));
    forget();
    QTest::mouseClick(bar()->categorySelector(), Qt::LeftButton);
    ASSERT_TRUE(bar()->isMenuOpen());
    // A category is already chosen here, yet all three rows are offered, so the menu does not
    // shrink with the filtered list.
    EXPECT_EQ(bar()->menu()->rows().size(), 3u);
    QTest::mouseClick(bar()->menu()->rows()[1], Qt::LeftButton);
    EXPECT_EQ(sent(), (std::vector<AIMarketEvent> {FilterByCategory {all[0]}, SearchCards {QStringLiteral("长")}}));

    QTest::mouseClick(bar()->categorySelector(), Qt::LeftButton);
    forget();
    QTest::mouseClick(bar()->menu()->rows()[0], Qt::LeftButton);
    // Row 0 sends ResetCategories in place of a filter, but the typed text survives and is
    // searched again.
    EXPECT_EQ(sent(), (std::vector<AIMarketEvent> {ResetCategories {}, SearchCards {QStringLiteral("长")}}));
    EXPECT_EQ(bar()->selectedCategoryName(), QStringLiteral("全部"));
}

TEST_F(MarketHomeViewTest, aTapOutsideTheMenuClosesItAndSendsNothing)
{
    makePage();
    QTest::mouseClick(bar()->categorySelector(), Qt::LeftButton);
    ASSERT_TRUE(bar()->isMenuOpen());
    CategoryMenu* menu = bar()->menu();
    const QRect list = menu->list()->geometry();
    EXPECT_EQ(list.width(), bar()->width() / 2);
    EXPECT_EQ(list.height(), 300);
    forget();
    // The point is in the menu widget's own coordinates and counts as outside the list, so the
    // widget reaches beyond the list it shows.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(5, 5));
    // After a click on a row the menu is checked as closed at once; here the event loop is given
    // time to close it.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !bar()->isMenuOpen(); }));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(bar()->selectedCategoryName(), QStringLiteral("全部"));
}

TEST_F(MarketHomeViewTest, theBarFadesInAfterItsDelayAndTheTilesShowTheirCost)
{
    makePage();
    // makePage() returns when the load ends, which has to be before the fade is complete. The wait
    // below then sees it finish.
    EXPECT_LT(bar()->opacity(), 1.0);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar()->opacity() >= 1.0; }));
    const auto& tiles = m_page->grid()->grid()->tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0]->costText(), QStringLiteral("2 积分"));
    EXPECT_EQ(tiles[1]->costText(), QStringLiteral("500 字 / 1 积分"));
    // 1280 px wide: four whole 260 px columns.
    EXPECT_EQ(m_page->grid()->grid()->columnCount(), 4);
    // Equal tops put the first two tiles in the same row.
    EXPECT_EQ(tiles[1]->geometry().top(), tiles[0]->geometry().top());
}

TEST_F(MarketHomeViewTest, anEmptyTileListShowsTheEmptyStateUnderBannerAndBar)
{
    // The route is replaced before makePage(), because the page loads its categories while that
    // call runs. An empty list is a successful reply, so banner and bar stay and the count reads
    // 0, unlike the failed load in the next test.
    m_backend.route("GET", test::MarketRoutes::kCategoriesPath,
                    [](const backend::Call&) { return backend::Reply::ok(Json::array()); });
    makePage();
    EXPECT_TRUE(m_page->grid()->emptyState()->isVisible());
    EXPECT_TRUE(m_page->grid()->banner()->isVisible());
    EXPECT_TRUE(m_page->grid()->searchBar()->isVisible());
    EXPECT_EQ(m_page->grid()->banner()->countLine(), QStringLiteral("✍️写文章、找灵感、脚本创作等、发现 0 个创作场景"));
}

TEST_F(MarketHomeViewTest, aFailedLoadShowsItsMessageWithARetryThatLoadsAgain)
{
    m_backend.route("GET", test::MarketRoutes::kCategoriesPath,
                    [](const backend::Call&) { return backend::Reply::fail(1, "busy"); });
    makePage();
    MarketCardGrid* grid = m_page->grid();
    EXPECT_EQ(grid->mode(), MarketCardGrid::Mode::error);
    // The mode is already error when makePage() returns, but the message and the button may take a
    // few turns of the event loop to become visible.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return grid->errorText()->isVisible() && grid->retryButton()->isVisible(); }));
    // The text is the page's general message, not the "busy" from the reply.
    EXPECT_EQ(grid->errorText()->text(), QStringLiteral("Failed to load categories"));
    EXPECT_FALSE(grid->banner()->isVisible());
    EXPECT_FALSE(grid->searchBar()->isVisible());
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("market-categories-error.png")));

    // The good reply has to be in place before the click, or the retry would fail like the first
    // load.
    m_backend.route("GET", test::MarketRoutes::kCategoriesPath,
                    [](const backend::Call&) { return backend::Reply::ok(test::MarketRoutes::demoCategories()); });
    QTest::mouseClick(grid->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return grid->mode() == MarketCardGrid::Mode::content; }));
    // Two requests in all: the failed load and one from the retry. A retry that asked twice would
    // fail here.
    EXPECT_EQ(m_backend.requests(test::MarketRoutes::kCategoriesPath).size(), 2u);
    EXPECT_FALSE(grid->tileCards().empty());
}

} // namespace
} // namespace ltt::market
