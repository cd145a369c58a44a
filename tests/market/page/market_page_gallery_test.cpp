// Pictures of the market page for a look by eye: the grid, the open category menu, a card with
// its history and live output, and the question before leaving a running card, in both themes
// and at two window sizes. Written to the build's gallery/market-page.

#include "kit/theme.h"
#include "market/card_generation_control.h"
#include "market/page/card_list_column.h"
#include "market/page/market_card_grid.h"
#include "market/page/market_search_bar.h"
#include "market/page/switch_card_confirm_dialog.h"
#include "market_page_fixture.h"
#include "studio/streaming/ui/streaming_text_view.h"
#include "support/screenshots.h"

#include <QDir>
#include <QTest>

#include <tuple>

namespace ltt::market {
namespace {

using namespace ai_market_event;
using test::MarketRoutes;

// Wraps a text as one text_chunk event. The task and run ids are the same for each call, so
// several chunks read as the output of one run.
Json chunkEvent(const std::string& text)
{
    return {{"event", "text_chunk"}, {"task_id", "t"}, {"workflow_run_id", "w"}, {"data", {{"text", text}}}};
}

// Runs each test once per pair of theme and window size. The theme controller is a single shared
// instance, so TearDown puts the light theme back; otherwise a dark run would colour the tests
// after it.
class MarketPageGallery : public test::MarketPageTest,
                          public ::testing::WithParamInterface<std::tuple<Brightness, QSize>> {
protected:
    void SetUp() override
    {
        test::MarketPageTest::SetUp();
        // The theme is set before the palette is filled, because the surface colour is read from
        // appColors() at that moment and would otherwise belong to the previous theme.
        ThemeController::instance().setBrightness(std::get<0>(GetParam()), false);
        m_window->resize(std::get<1>(GetParam()));
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, appColors().surface);
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
    }
    void TearDown() override
    {
        ThemeController::instance().setBrightness(Brightness::light, false);
        test::MarketPageTest::TearDown();
    }
    void shoot(const QString& name)
    {
        const QString theme = std::get<0>(GetParam()) == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QSize size = std::get<1>(GetParam());
        // Gives pending layout, repaints and short animations 200 ms to settle before the window
        // is grabbed.
        ltt::test::spinFor(200);
        // A name such as "grid" becomes grid-dark-900.png. Only the width goes into it, so two
        // sizes of equal width would overwrite each other's pictures.
        EXPECT_TRUE(m_window->grab().save(
            ltt::test::galleryFile(QStringLiteral("market-page/%1-%2-%3.png").arg(name, theme, QString::number(size.width())))));
    }
};

TEST_P(MarketPageGallery, gridAndMenu)
{
    makePage();
    MarketSearchBar* bar = m_page->grid()->searchBar();
    // Waits for the fade to end, or the bar would be pictured half transparent.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->opacity() >= 1.0; }));
    ltt::test::spinFor(1200); // the slogan has been typed
    shoot(QStringLiteral("grid"));
    QTest::mouseClick(bar->categorySelector(), Qt::LeftButton);
    ASSERT_TRUE(bar->isMenuOpen());
    shoot(QStringLiteral("menu"));
}

TEST_P(MarketPageGallery, cardWithHistoryAndTheQuestion)
{
    const std::string cardId = MarketRoutes::kLongTextCardId;
    Json page = Json::array();
    // The record ids count down, 30, 29, 28, while the numbers in the texts count up from 1 to 3.
    for (int i = 0; i < 3; ++i) {
        const Json events = Json::array({chunkEvent("## 第" + std::to_string(i + 1) + "篇\n\n"),
                                         chunkEvent("春天的山野里，溪水绕着石头唱歌，桃花一树一树地开。")});
        page.push_back(MarketRoutes::callRecord(std::to_string(30 - i), cardId, "写一篇春游的短文 " + std::to_string(i + 1),
                                                events));
    }
    // The history has to be in place before the card is opened, since the wait below depends on it
    // reaching the cache.
    answerHistoryPages({page});
    makePage();
    const AICard longText = card(MarketRoutes::kLongTextCardId);
    m_page->openCard(longText);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return pageState().historyCache.contains(longText.id); }));
    shoot(QStringLiteral("card-welcome"));
    m_page->panel()->openHistory();
    // Marks the card as running, then puts a chunk straight into its stream handler, so live
    // output shows beside the history without a running task on the back end.
    markGenerating(longText, QStringLiteral("task-1"));
    m_page->panel()->control()->streamHandler()->addEvent(editor::ai::TextChunkEvent {
        QStringLiteral("text_chunk"), QStringLiteral("w"), QStringLiteral("t"), QStringLiteral("清晨的山路上，薄雾还没散去。")});
    shoot(QStringLiteral("card-history"));
    // Leaving a card that is marked as running brings up the question instead of switching at
    // once, so this step depends on markGenerating() above.
    m_page->switchToCard(card(MarketRoutes::kCompletionCardId));
    ASSERT_NE(m_page->confirmDialog(), nullptr);
    shoot(QStringLiteral("dialog"));
}

// Two themes by two sizes give four runs of each test. With two pictures in the first test and
// three in the second, that makes 20 files.
INSTANTIATE_TEST_SUITE_P(Looks, MarketPageGallery,
                         ::testing::Combine(::testing::Values(Brightness::light, Brightness::dark),
                                            ::testing::Values(QSize(1280, 800), QSize(900, 700))));

} // namespace
} // namespace ltt::market
