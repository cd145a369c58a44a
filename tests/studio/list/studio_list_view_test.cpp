/*
 * Checks what the studios segment shows for each outcome of a load and what its controls do. The
 * list tests run the real view against the local back end: they set the stored studios or a
 * refusal, refresh, and read the shown case, the cards and the footer. Clicks go through the
 * widgets and their effects are mostly awaited by turning the event loop, as loads and dialogs
 * finish later. The card tests at the end need no back end and build single cards from studios
 * made by hand.
 */
#include "studio_list_fixture.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/studio_palette.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "studio/studios/studio_format.h"
#include "studio/studios/ui/generation/auto_generate_studio_dialog.h"
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"
#include "studio/studios/ui/list/studio_card.h"
#include "studio/studios/ui/list/studio_list_parts.h"
#include "studio/studios/ui/studio_views.h"

#include <QLabel>

namespace ltt::studio::test {
namespace {

using list::StudioCard;
using Case = StudioListView::Case;

// Pins the edges between the units. The fixed `now` keeps the results independent of the day the
// test runs.
TEST(StudioUpdateTime, countsWholeUnitsOfTheElapsedTimeAndShowsTheDateFromThirtyDays)
{
    const QDateTime now(QDate(2026, 4, 6), QTime(12, 0));
    const auto ago = [&](qint64 minutes) { return now.addSecs(-minutes * 60); };
    // Units are cut, not rounded: 59 seconds are 0 minutes, and 23 hours 59 minutes are 23 hours.
    // 7 March 12:00 to 6 April 12:00 is 24 + 6 = 30 days exactly, the first age shown as a date. A
    // time two hours ahead keeps its sign and reads -2 hours.
    const struct {
        QDateTime time;
        QString text;
    } cases[] = {
        {ago(0), QStringLiteral("0分钟前")},
        {now.addSecs(-59), QStringLiteral("0分钟前")},
        {ago(59), QStringLiteral("59分钟前")},
        {ago(60), QStringLiteral("1小时前")},
        {ago(23 * 60 + 59), QStringLiteral("23小时前")},
        {ago(24 * 60), QStringLiteral("1天前")},
        {ago(29 * 24 * 60 + 23 * 60), QStringLiteral("29天前")},
        {QDateTime(QDate(2026, 3, 7), QTime(12, 0)), QStringLiteral("3/7")},
        {now.addSecs(2 * 3600), QStringLiteral("-2小时前")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatStudioUpdateTime(c.time, now), c.text) << c.time.toString(Qt::ISODate).toStdString();
}

TEST_F(StudioListTest, theGridFollowsTheWidthOfTheWindow)
{
    auto* view = showList();
    finishListTask(m_page->listCubit().refresh());
    ASSERT_EQ(view->shownCase(), Case::grid);
    // 600 is the last width with one column, 601 the first with two; the wider entries test one
    // width for each further count.
    const std::pair<int, int> cases[] = {{600, 1}, {601, 2}, {1361, 3}, {1801, 4}, {2101, 5}, {2401, 6}, {2701, 7}};
    for (const auto& [width, columns] : cases) {
        // The columns follow once the resize has been worked off by the event loop, hence the wait
        // rather than a direct comparison.
        m_window->resize(width, 860);
        EXPECT_TRUE(ltt::test::spinUntil([&] { return view->columns() == columns; })) << width;
    }
    // Two columns: the generation card and the first studio share the first row, the tiles
    // 1.3 times as wide as high.
    m_window->resize(1000, 860);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return view->columns() == 2; }));
    // Lets the layout give the first card a size before positions are read; the result is not
    // checked, since the expectations below would fail anyway.
    ltt::test::spinUntil([&] { return view->cards().front()->width() > 0; });
    StudioCard* first = view->cards().front();
    EXPECT_EQ(first->y(), view->generateCard()->y());
    EXPECT_GT(first->x(), view->generateCard()->x());
    // The tolerance absorbs the rounding of width and height to whole pixels.
    EXPECT_NEAR(double(first->width()) / first->height(), 1.3, 0.02);
}

TEST_F(StudioListTest, aFailedFirstLoadShowsTheFailureAndRetryLoadsTheStudios)
{
    // Set before the view exists, so that no load can succeed first and leave studios to show.
    refuseList("数据库不可用");
    auto* view = showList();
    finishListTask(m_page->listCubit().refresh());
    ASSERT_EQ(view->shownCase(), Case::error);
    EXPECT_TRUE(view->errorView()->isVisible());
    EXPECT_TRUE(view->errorView()->message().contains(QStringLiteral("数据库不可用")));
    EXPECT_FALSE(view->emptyState()->isVisible());

    restoreStudioRoutes();
    // The routes are back before the click, as the retry sends its request again and would
    // otherwise meet the same refusal.
    click(view->errorView()->retryButton());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return view->shownCase() == Case::grid; }));
    EXPECT_EQ(view->cards().size(), listState().items.size());
    // The demo back end starts with three studios. Comparing with the state alone would also pass
    // if both were empty.
    EXPECT_EQ(view->cards().size(), 3u);
}

TEST_F(StudioListTest, aFailedLoadMoreKeepsTheGridAndOffersLoadMoreAgain)
{
    // 25 studios make two pages, 20 and 5.
    storeStudios(25);
    auto* view = showList();
    finishListTask(m_page->listCubit().refresh());
    ASSERT_EQ(view->cards().size(), 20u);
    EXPECT_EQ(view->footer()->summary(),
              QStringList({QStringLiteral("第 1 页"), QStringLiteral("共 25 个工作室"), QStringLiteral("当前显示 20 个")}));

    // The first page is already loaded, so the refusal meets just the request for the second.
    refuseList("超时");
    click(view->footer()->loadMoreButton());
    // Both conditions are needed: isLoadingMore is also false before the request starts, and the
    // error shows that it was really sent and refused.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return listState().errorMessage.has_value() && !listState().isLoadingMore; }));
    EXPECT_EQ(view->shownCase(), Case::grid);
    EXPECT_EQ(view->cards().size(), 20u);
    EXPECT_TRUE(view->footer()->loadMoreButton()->isVisible());

    restoreStudioRoutes();
    click(view->footer()->loadMoreButton());
    // The failed attempt did not count as a page: the next click fetches the missing five, 20 + 5
    // = 25, and the footer moves to page 2, not 3.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return view->cards().size() == 25u; }));
    EXPECT_TRUE(view->footer()->showsAllLoaded());
    EXPECT_FALSE(view->footer()->loadMoreButton()->isVisible());
    EXPECT_EQ(view->footer()->summary().at(0), QStringLiteral("第 2 页"));
}

TEST_F(StudioListTest, withoutStudiosTheEmptyStateOffersBothWaysToCreate)
{
    backend::StudioRoutes::setStudios(m_backend, backend::Json::array());
    auto* view = showList();
    finishListTask(m_page->listCubit().refresh());
    ASSERT_EQ(view->shownCase(), Case::empty);
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->footer()->isVisible());
    EXPECT_EQ(view->emptyState()->generateCard()->size(), QSize(400, 200));

    // The button runs the callback given in showList(), which counts in m_manualCreations; it is
    // called within the click, so no wait is needed.
    click(view->emptyState()->manualButton());
    EXPECT_EQ(m_manualCreations, 1);

    click(view->emptyState()->generateCard());
    // Looks for the dialog by the type of the panel's content, so that another open panel cannot
    // satisfy the test. TearDown closes it.
    EXPECT_TRUE(ltt::test::spinUntil([&] {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (qobject_cast<AutoGenerateStudioDialog*>(panel->content()))
                return true;
        return false;
    }));
}

TEST_F(StudioListTest, aTapOnACardOpensItsStudioAndOnTheFirstTileStartsTheGeneration)
{
    // Makes a route whose page is just a label. The second field is the path without its slash, so
    // "/my" gives "my".
    auto page = [](const QString& path) {
        return RouteDefinition {path, path.mid(1), RoutePlacement::shell,
                                [path](const RouteExtra&) -> QWidget* { return new QLabel(path); }};
    };
    Router router({page(QStringLiteral("/my")), page(QStringLiteral("/ai_studio_detail"))});
    // Declared after the router it points to, so it is destroyed first.
    NavigationHistory history(&router);
    auto* view = showList();
    finishListTask(m_page->listCubit().refresh());
    ASSERT_GE(view->cards().size(), 2u);
    // The second card is used so that a tap which opened the first studio regardless would be
    // noticed.
    StudioCard* second = view->cards().at(1);
    // click() aims at the centre of the card, which means nothing until the layout has given it a
    // size.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return second->isVisible() && second->width() > 0; }));
    click(second);
    // Read directly after the click: the navigation is expected to happen within it, with the
    // studio's id in the route's extra data.
    EXPECT_EQ(history.backStack().back().path, QStringLiteral("/ai_studio_detail"));
    EXPECT_EQ(history.backStack().back().extra.toMap().value(QStringLiteral("studioId")).toString(),
              second->studio().id);

    click(view->generateCard());
    EXPECT_TRUE(ltt::test::spinUntil([&] { return !ModalPanel::openPanels().empty(); }));
}

// Drives the entrance with a clock set by hand, so the values at given moments are exact whatever
// the speed of the machine.
TEST_F(StudioListTest, eachCardEntersOnceAfterItsFirstFrameAndARebuildDoesNotReplay)
{
    // Shared because the view keeps the clock and lives until TearDown, after this function's
    // locals are gone.
    auto now = std::make_shared<qint64>(1000);
    auto* view = showList();
    // Set before the refresh, which creates the cards and with them their animations.
    view->setEntranceClock([now] { return *now; });
    finishListTask(m_page->listCubit().refresh());
    ASSERT_EQ(view->cards().size(), 3u);
    StudioCard* card = view->cards().front();
    auto* entry = card->findChild<virtual_humans::CardEntryAnimation*>();
    ASSERT_TRUE(entry);
    // Until its first frame a card waits in the starting pose: moved by 30, scaled to 0.95 and
    // fully transparent.
    EXPECT_EQ(card->entryValues(), (virtual_humans::CardEntryValues {30.0, 0.95, 0.0}));
    // All cards of the first frame start, each on the same clock reading.
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        for (StudioCard* other : view->cards())
            if (!other->findChild<virtual_humans::CardEntryAnimation*>()->hasStarted())
                return false;
        return true;
    }));

    // Moves the clock to `ms` after the start at 1000 and ticks once, so at(150) reads the pose at
    // clock value 1150.
    const auto at = [&](qint64 ms) {
        *now = 1000 + ms;
        entry->tick();
        return card->entryValues();
    };
    const auto start = at(0);
    EXPECT_DOUBLE_EQ(start.slide, 30.0);
    EXPECT_DOUBLE_EQ(start.scale, 0.95);
    EXPECT_DOUBLE_EQ(start.opacity, 0.0);
    // The three parts end at different times: the slide is over by 150 ms while the scale is still
    // growing, the opacity is full by 175 ms, and at 200 ms the whole card is at rest.
    EXPECT_DOUBLE_EQ(at(150).slide, 0.0);
    EXPECT_LT(card->entryValues().scale, 1.0);
    EXPECT_DOUBLE_EQ(at(175).opacity, 1.0);
    EXPECT_EQ(at(200), virtual_humans::CardEntryValues::atRest());
    // Past the end the values stay at rest instead of running beyond it.
    EXPECT_EQ(at(250), virtual_humans::CardEntryValues::atRest());
    EXPECT_FALSE(entry->isPlaying());

    // The same studios again keep their cards; a studio changed on the server gets a new card,
    // which stands at rest since that studio has entered already.
    const QString firstId = card->studio().id;
    finishListTask(m_page->listCubit().refresh());
    // The pointer itself is compared: an unchanged studio must keep its very widget, not get an
    // equal new one.
    EXPECT_EQ(view->cards().front(), card);
    backend::Json studios = backend::StudioRoutes::studios(m_backend);
    // All the studios change, so no old card can be kept. From here on `card` must not be used;
    // the studio is found again by the id saved earlier.
    for (backend::Json& s : studios)
        s["description"] = "新的简介";
    backend::StudioRoutes::setStudios(m_backend, studios);
    finishListTask(m_page->listCubit().refresh());
    ASSERT_EQ(view->cards().size(), 3u);
    StudioCard* rebuilt = nullptr;
    for (StudioCard* c : view->cards())
        if (c->studio().id == firstId)
            rebuilt = c;
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->description()->text(), QStringLiteral("新的简介"));
    EXPECT_EQ(rebuilt->entryValues(), virtual_humans::CardEntryValues::atRest());
    // An entrance begins after a card's first frame, so time is given for a wrong replay to show
    // itself before it is ruled out.
    ltt::test::spinFor(50);
    EXPECT_FALSE(rebuilt->findChild<virtual_humans::CardEntryAnimation*>()->hasStarted());
}

// Single cards without list or window. Taps are counted in the fixture, which outlives the cards a
// test holds.
class StudioCardTest : public ::testing::Test {
protected:
    std::unique_ptr<StudioCard> card(const Studio& studio)
    {
        auto made = std::make_unique<StudioCard>(studio, [this] { ++taps; });
        // About the 1.3 ratio of the grid's tiles; the tests below that measure or click rely on
        // this size.
        made->resize(480, 370);
        return made;
    }
    int taps = 0;
};

TEST_F(StudioCardTest, fiveMembersShowThreeAvatarsAndTheRestAsABadge)
{
    const auto shown = card(studioWith(QStringLiteral("s1"), 5));
    ASSERT_TRUE(shown->memberStack());
    // Five members give three avatars and a badge for the other 5 - 3 = 2.
    EXPECT_EQ(shown->memberStack()->avatars().size(), 3u);
    ASSERT_TRUE(shown->memberStack()->badge());
    EXPECT_EQ(shown->memberStack()->badge()->accessibleName(), QStringLiteral("+2"));
    EXPECT_EQ(shown->memberCount()->text(), QStringLiteral("5 成员"));
    EXPECT_EQ(shown->taskCount()->text(), QStringLiteral("12 个任务完成"));
    EXPECT_EQ(shown->timeLine()->text(), QStringLiteral("2小时前"));

    // Without members there is no stack at all, yet the count is still written, as 0.
    const auto empty = card(studioWith(QStringLiteral("s2"), 0));
    EXPECT_FALSE(empty->memberStack());
    EXPECT_EQ(empty->memberCount()->text(), QStringLiteral("0 成员"));
}

TEST_F(StudioCardTest, onlySwitchedOnCapabilitiesGiveChipsAndARecordWithoutItsCapabilityAnEmptyOne)
{
    Studio studio = studioWith(QStringLiteral("s1"), 1);
    studio.systemCapabilityEnables = {enableOf(QStringLiteral("1"), false, SystemCapabilityType::webSearch),
                                      enableOf(QStringLiteral("2"), true, SystemCapabilityType::webCrawl),
                                      enableOf(QStringLiteral("3"), true, std::nullopt)};
    const auto shown = card(studio);
    // Three records give two chips: the first is switched off and is skipped, so chips()[0]
    // belongs to record 2 and chips()[1] to record 3.
    ASSERT_EQ(shown->chips().size(), 2u);
    EXPECT_FALSE(shown->chips()[0]->isEmpty());
    EXPECT_EQ(shown->chips()[0]->toolTip(), QStringLiteral("已启用网页抓取"));
    EXPECT_TRUE(shown->chips()[1]->isEmpty());
    // The record without its capability still has a chip, but one of zero size.
    EXPECT_EQ(shown->chips()[1]->sizeHint(), QSize(0, 0));

    studio.systemCapabilityEnables = {enableOf(QStringLiteral("1"), false, SystemCapabilityType::webSearch)};
    EXPECT_TRUE(card(studio)->chips().empty());
}

TEST_F(StudioCardTest, withoutADescriptionTheBlockIsLeftOutAndTheFooterStaysAtTheBottom)
{
    const auto without = card(studioWith(QStringLiteral("s1"), 2, QString()));
    const auto with = card(studioWith(QStringLiteral("s2"), 2));
    // Showing the cards makes their layouts place the labels; the positions read below depend on
    // it.
    without->show();
    with->show();
    EXPECT_FALSE(without->description());
    ASSERT_TRUE(with->description());
    // 370 is the height set in card(). The label may end up to 12 pixels from the padding's edge,
    // but both cards must agree to the pixel, with or without a description.
    const int bottom = 370 - list::StudioCardMetrics::kPadding;
    EXPECT_NEAR(without->taskCount()->geometry().bottom(), bottom, 12);
    EXPECT_EQ(without->taskCount()->geometry().bottom(), with->taskCount()->geometry().bottom());
}

TEST_F(StudioCardTest, thePointerBrightensTheCardAndATapReportsIt)
{
    const auto shown = card(studioWith(QStringLiteral("s1"), 1));
    shown->show();
    // Kept to prove both that hovering changes the colour and that leaving brings back the very
    // same one.
    const QColor rest = shown->fillColor();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), shown->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(shown.get(), &enter);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return shown->hoverValue() == 1.0; }));
    EXPECT_NE(shown->fillColor(), rest);
    EXPECT_EQ(shown->fillColor(), studioPalette().cardHoverFill);
    EXPECT_GT(shown->shadowColor().alpha(), 0);
    EXPECT_GT(shown->borderColor().alphaF(), 0.25);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(shown.get(), &leave);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return shown->hoverValue() == 0.0; }));
    EXPECT_EQ(shown->fillColor(), rest);

    // A point inside the 480 by 370 card, halfway across and in its lower part.
    QTest::mouseClick(shown.get(), Qt::LeftButton, {}, QPoint(240, 300));
    EXPECT_EQ(taps, 1);
}

} // namespace
} // namespace ltt::studio::test
