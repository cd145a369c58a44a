/*
 * The hot-list screens are driven here as a user would drive them, with clicks, drags, wheel turns
 * and hovering, while a local back end answers. Most tests open the whole window and follow an
 * action through the bloc to the widgets, the navigation history, the toasts and the requests the
 * back end recorded. Others place a single widget in a plain host. Replies arrive through the
 * event loop, so a result that depends on one is awaited with spinUntil, while a check without a
 * wait states that the effect is immediate.
 */
#include "hot_window_fixture.h"

#include "creation/hot_lists/hot_cover_image.h"
#include "workspace/image_cache_manager.h"
#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/topic_menu.h"
#include "desktop/embedded_browser_controller.h"
#include "kit/lazy_rows.h"
#include "shell/hot_list_card.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/popover.h"
#include "kit/toasts.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace ltt::hotlists::test {
namespace {

// Counts the toasts now shown whose message equals the text exactly; each comparison adds 0 or 1.
// Tests use 0 to say that a message has not come yet.
int toastsSaying(const QWidget* window, const QString& text)
{
    int count = 0;
    for (const ShownToast& toast : shownToasts(window))
        count += toast.message == text;
    return count;
}

// Picks an entry of the hand-off menu opened by `anchor`'s popover.
void pickHandOff(AppPopover* menu, AICreationType type)
{
    ASSERT_TRUE(ltt::test::spinUntil([&] { return menu->isOpen(); }));
    // The row is found by its object name, which is built from the mode's enum name. It is looked
    // up only after the wait, once the popover has its popup.
    auto* row = menu->popupEntry()->findChild<QWidget*>(QStringLiteral("topicHandOff_") + enumName(type));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
}

TEST_F(HotWindowTest, theSidebarHomeEntryReloadsBeforeItNavigates)
{
    open();
    navigateWithHistory(root, QStringLiteral("/feedback"));
    // The record is cleared after leaving the home page, so the requests seen later come from the
    // click and not from the first load.
    m_backend.clearRequests();
    // The old page is deleted later through the event loop. Flushing that here makes the null
    // check mean that the home page is really gone.
    flushDeletes();
    EXPECT_EQ(home(), nullptr);
    SidebarEntry* entry = sidebar->entry(QStringLiteral("/my"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_EQ(path(), "/my");
    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_backend.requests().size() >= 2; }));
    EXPECT_EQ(m_backend.requests().front().path, "/api/v1/hot/data");
    // An empty query asks for all sources at once; a single source's page would name its platform.
    EXPECT_EQ(m_backend.requests().front().query, "");
}

TEST_F(HotWindowTest, pullToRefreshToastsOnlyAfterAGoodReload)
{
    open();
    HotListsHomePage* page = home();
    ASSERT_NE(page, nullptr);
    // Drags the handle from y 4 to y 120 and lets go there. The events are sent directly and
    // handled before sendEvent returns, so the indicator can be checked between move and release.
    // As Qt has it, a move names no button but reports the left one as held, and a release does
    // the opposite.
    const auto pull = [&] {
        QWidget* handle = page->pullHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 4));
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 120), handle->mapToGlobal(QPointF(100, 120)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        EXPECT_TRUE(page->showsPullIndicator());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 120), handle->mapToGlobal(QPointF(100, 120)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
    };

    // The route is made to fail first, so the first pull has to end in the error state without the
    // toast that reports success.
    routes().refuse("hot/data", "busy");
    pull();
    EXPECT_FALSE(page->showsPullIndicator());
    // Both flags are needed: hasError alone could be seen while a load is still running.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return windowBloc->state().hasError && !windowBloc->state().isLoading; }));
    EXPECT_EQ(overview()->shownState(), "error");
    EXPECT_EQ(toastsSaying(window.get(), "数据更新完成"), 0);

    routes().refuse("hot/data", "");
    pull();
    // The indicator goes away on release and does not wait for the reply, so it says nothing about
    // how the reload ended.
    EXPECT_FALSE(page->showsPullIndicator());
    // Not before the reload has come in.
    EXPECT_EQ(toastsSaying(window.get(), "数据更新完成"), 0);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toastsSaying(window.get(), "数据更新完成") == 1; }));
    EXPECT_FALSE(windowBloc->state().hasError);
    EXPECT_EQ(overview()->shownState(), "content");
}

TEST_F(HotWindowTest, aWheelTurnedUpPastTheTopAlsoRefreshes)
{
    open();
    m_backend.clearRequests();
    HotListsHomePage* page = home();
    // An angle delta of 120 is one notch of a common wheel, turned up.
    const auto turnUp = [&] {
        QWheelEvent wheel(QPointF(400, 400), page->mapToGlobal(QPointF(400, 400)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &wheel);
    };
    // The first notch only brings up the indicator and sends no request. The second one acts as
    // the release and starts the reload.
    turnUp();
    EXPECT_TRUE(page->showsPullIndicator());
    EXPECT_TRUE(m_backend.requests().empty());
    turnUp();
    EXPECT_FALSE(page->showsPullIndicator());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toastsSaying(window.get(), "数据更新完成") == 1; }));
    // The two notches together cause one reload, not one each.
    EXPECT_EQ(requestsOf("/api/v1/hot/data").size(), 1u);
}

TEST_F(HotListsTest, coversComeThroughTheCacheAndOnlyFromWebAddresses)
{
    const std::string cover = m_backend.baseUrl() + "/hot/cover.svg?source=zhihu&index=0";
    // The host owns both images as their parent and deletes them when it goes out of scope.
    QWidget host;
    auto* shown = new HotCoverImage(QString::fromStdString(cover), 4, &host);
    auto* local = new HotCoverImage(QStringLiteral("file:///etc/hostname"), 4, &host);
    shown->setGeometry(0, 0, 60, 60);
    local->setGeometry(70, 0, 60, 60);
    host.show();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return shown->hasPicture(); }));
    // Checked after the web cover has arrived, so the local address has had the same time to show
    // a picture and has not.
    EXPECT_FALSE(local->hasPicture());
    EXPECT_TRUE(hotCoverCache()->cachedFile(QString::fromStdString(cover)).has_value());
    EXPECT_FALSE(hotCoverCache()->cachedFile(QStringLiteral("file:///etc/hostname")).has_value());
    // The middle of the 60 by 60 box is sampled; it shows the grey that stands in for a picture.
    EXPECT_EQ(local->grab().toImage().pixelColor(30, 30), QColor(0x9E, 0x9E, 0x9E));
}

TEST_F(HotWindowTest, theOverviewShowsSlidesFavouritesAndACardPerSource)
{
    open();
    HotListsOverview* shownOverview = overview();
    // Fifteen slides are five sources with three items each.
    ASSERT_EQ(shownOverview->carousel()->slideCount(), 15);
    EXPECT_EQ(shownOverview->favourites()->shownState(), "empty");
    // The columns are worked out from the viewport's width, not the window's, because that is the
    // room the cards have.
    EXPECT_EQ(gridColumns(shownOverview->grid()->viewport()->width()).columns, 3);
    std::vector<HotListCard*> cards = shownOverview->cards();
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.front()->data().sourceKey, "toutiao");
    EXPECT_EQ(cards.front()->updatedText(), "3分钟前更新");

    // A failed favourites page alone is not taken: nothing shown changes.
    const int rebuilds = shownOverview->rebuildCount();
    // The refusal touches the favourites alone. The wait ends once the bloc has noted the failure,
    // so the unchanged rebuild count and the panel still saying "empty" are read after the
    // overview had its chance to react.
    routes().refuse("get-hot-collection", "busy");
    windowBloc->add(index_event::LoadCollections {false});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return windowBloc->state().hasErrorCollections; }));
    EXPECT_EQ(shownOverview->rebuildCount(), rebuilds);
    EXPECT_EQ(shownOverview->favourites()->shownState(), "empty");

    QTest::mouseClick(cards.front()->moreButton(), Qt::LeftButton);
    EXPECT_EQ(path(), "/my/paginated_list");
}

TEST_F(HotWindowTest, aCardsRowsCarryRankedBadgesAndATitleTapOpensTheSourceList)
{
    open();
    HotListCard* card = overview()->cards().front();
    auto* rows = card->findChild<LazyRows*>(QStringLiteral("sourceCardItems"));
    ASSERT_NE(rows, nullptr);
    ASSERT_GE(rows->rowCount(), 5);
    // Ranks one to three are red, orange and yellow, and from the fourth on the badge is grey.
    const QColor expected[] = {QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xEB, 0x3B),
                               QColor(0x9E, 0x9E, 0x9E), QColor(0x9E, 0x9E, 0x9E)};
    for (int i = 0; i < 5; ++i) {
        QWidget* row = rows->rowWidget(i);
        ASSERT_NE(row, nullptr) << i;
        auto* badge = row->findChild<RankBadge*>();
        ASSERT_NE(badge, nullptr) << i;
        EXPECT_EQ(badge->rank(), i + 1);
        EXPECT_EQ(badge->color(), expected[i]) << i;
        EXPECT_EQ(badge->size(), QSize(24, 24));
        const QImage disc = badge->grab().toImage();
        bool white = false;
        // The search covers the middle 12 by 12 pixels of the 24 by 24 badge and stops at the
        // first hit. The limit of 240 per channel lets smoothed edges of the digit count as white.
        for (int y = 6; y < 18 && !white; ++y)
            for (int x = 6; x < 18 && !white; ++x)
                white = disc.pixelColor(x, y).red() > 240 && disc.pixelColor(x, y).green() > 240 && disc.pixelColor(x, y).blue() > 240;
        EXPECT_TRUE(white) << "the rank number is white on the disc, row " << i;
    }

    QWidget* first = rows->rowWidget(0);
    // The badge is clicked first, while the path is still /my; after the title's click the page
    // has changed and the check would prove nothing.
    QTest::mouseClick(first->findChild<RankBadge*>(), Qt::LeftButton);
    EXPECT_EQ(path(), "/my") << "the badge does not react";
    auto* title = first->findChild<AppText*>();
    ASSERT_NE(title, nullptr);
    // The card carries its list in a QVariant. The value is a null pointer if another type is
    // stored there, which the next check catches.
    const HotListPtr list = card->data().hotList.value<HotListPtr>();
    ASSERT_TRUE(list);
    EXPECT_EQ(title->text(), list->items.front()->title);
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(path(), "/my/paginated_list");
    // Shared pointers compare by address, so the source page receives the very list the card shows
    // and not an equal copy.
    EXPECT_EQ(lastEntry().extra.toMap().value("hotData").value<HotListPtr>(), list);
}

TEST_F(HotWindowTest, hotListCardsInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // The old window is dropped and opened again after the theme is set, so the picture shows
        // widgets that were built under that theme.
        window.reset();
        open();
        QCoreApplication::processEvents();
        const QPixmap shot = overview()->cards().front()->grab();
        ASSERT_FALSE(shot.isNull());
        shot.save(brightness == Brightness::light ? ltt::test::galleryFile(QStringLiteral("ltt_hot_card_light.png")) : ltt::test::galleryFile(QStringLiteral("ltt_hot_card_dark.png")));
    }
}

TEST_F(HotWindowTest, theCarouselMovesOnItsArrowsAndASlideOpensItsItem)
{
    open();
    HotCarousel* carousel = overview()->carousel();
    QTest::mouseClick(carousel->nextButton(), Qt::LeftButton);
    // Read straight after the click, while the slide is still moving: automatic play pauses for
    // the move and is back once it has ended.
    EXPECT_FALSE(carousel->isAutoPlaying());
    // Index and movement are awaited together, because the next click should meet a carousel at
    // rest.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return carousel->currentIndex() == 1 && !carousel->isMoving(); }));
    EXPECT_TRUE(carousel->isAutoPlaying());
    QTest::mouseClick(carousel->previousButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return carousel->currentIndex() == 0 && !carousel->isMoving(); }));
    // Going back from the first slide wraps round to index 14, the last of fifteen.
    QTest::mouseClick(carousel->previousButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return carousel->currentIndex() == 14 && !carousel->isMoving(); }));
    // A dot jumps straight to its slide. The dots are painted by the carousel and are no widgets
    // of their own, so the click goes to the carousel at the dot's rectangle.
    QTest::mouseClick(carousel, Qt::LeftButton, {}, carousel->dotRect(4).center());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return carousel->currentIndex() == 4 && !carousel->isMoving(); }));
    // The item is kept before the click so that it can be compared by address with the one handed
    // to the detail page.
    const HotItemPtr item = carousel->slides()[4].item;
    QTest::mouseClick(carousel, Qt::LeftButton, {}, carousel->centreSlideRect().center());
    EXPECT_EQ(path(), "/my/hot_detail");
    EXPECT_EQ(lastEntry().extra.toMap().value("item").value<HotItemPtr>(), item);
}

TEST(HotCarouselAlone, withoutSlidesItIsAGreyBoxWithoutControls)
{
    HotCarousel carousel({});
    carousel.resize(600, 300);
    carousel.show();
    // Without slides the buttons are not created at all, so callers have to expect null here.
    EXPECT_EQ(carousel.previousButton(), nullptr);
    EXPECT_FALSE(carousel.isAutoPlaying());
    const QImage shot = carousel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 150), QColor(0x9E, 0x9E, 0x9E));
}

TEST_F(HotWindowTest, aSourcePagePagesWithItsArrows)
{
    open();
    // Cleared after the window has loaded, so the requests counted below belong to the source
    // page.
    m_backend.clearRequests();
    HotListPage* page = openSource("zhihu");
    ASSERT_NE(page, nullptr);
    // The route asks for the first page once per build.
    ASSERT_EQ(requestsOf("/api/v1/hot/data").size(), 1u);
    // The pager counts from 1 and the back end from 0: the page shown as "2 / 3" is asked for with
    // page=1.
    EXPECT_EQ(page->pagerText(), "1 / 3");
    EXPECT_FALSE(page->previousButton()->isEnabled());
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    // The new number alone is not enough; the list state tells that the rows of that page have
    // arrived as well.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return page->pagerText() == "2 / 3" && page->shownState() == "list"; }));
    EXPECT_EQ(requestsOf("/api/v1/hot/data").back().query, "platform=zhihu&page=1&size=50");
    EXPECT_TRUE(page->previousButton()->isEnabled());
    EXPECT_TRUE(page->nextButton()->isEnabled());
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return page->pagerText() == "3 / 3" && page->shownState() == "list"; }));
    EXPECT_FALSE(page->nextButton()->isEnabled());
    // Only what is in view is built.
    EXPECT_LT(page->rows()->madeRows().size(), 20u);
}

TEST_F(HotWindowTest, aSinglePageShowsOneOfOneWithBothArrowsOffAndAFailureShowsTheRetryText)
{
    open();
    // The handler below captures this object by value and so owns its copy for as long as the
    // route stays registered.
    backend::HotRoutes lists(m_backend);
    m_backend.route("GET", "/api/v1/hot/data", [lists](const backend::Call&) {
        Json one = lists.list("sspai", 0, 50);
        // max_page is the last index counted from 0, so 0 shows as "1 / 1" and both arrows are
        // off.
        one["data"]["max_page"] = 0;
        return backend::Reply::ok(Json {{"sspai", one}});
    });
    HotListPage* page = openSource("sspai");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pagerText(), "1 / 1");
    EXPECT_FALSE(page->previousButton()->isEnabled());
    EXPECT_FALSE(page->nextButton()->isEnabled());
    // sspai rows have no leading part.
    ASSERT_FALSE(page->rows()->madeRows().empty());
    // The rows already made are held by index, so the first entry is the topmost one. Taking it
    // from there does not cause another row to be built.
    QWidget* row = page->rows()->madeRows().begin()->second;
    EXPECT_EQ(row->findChild<HotCoverImage*>(), nullptr);
    EXPECT_EQ(row->findChild<RankBadge*>(), nullptr);

    // Registering the same method and path again replaces the handler above, and from here on the
    // load fails.
    m_backend.route("GET", "/api/v1/hot/data", [](const backend::Call&) { return backend::Reply::fail(1, "busy"); });
    back();
    page = openSource("zhihu");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownState(), "error");
}

TEST_F(HotWindowTest, baiduAndWeiboRowsCopyTheirTitleOthersOpenTheItem)
{
    open();
    for (const QString source : {"baidu", "weibo"}) {
        HotListPage* page = openSource(source);
        ASSERT_NE(page, nullptr);
        QWidget* first = page->rows()->rowWidget(0);
        ASSERT_NE(first, nullptr);
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2 - 200, first->height() / 2));
        // The path check that follows matters as much as the clipboard: copying must not also open
        // the item.
        EXPECT_EQ(QApplication::clipboard()->text(), listNamed(source)->items.front()->title) << source.toStdString();
        EXPECT_EQ(path(), "/my/paginated_list");
        back();
    }
    // Two rows were clicked, but the test leaves open whether the second message adds a toast or
    // takes the place of the first, so it asks for at least one.
    EXPECT_GE(toastsSaying(window.get(), "当前标题已复制"), 1);

    HotListPage* weibo = openSource("weibo");
    auto* fourth = weibo->rows()->rowWidget(3)->findChild<RankBadge*>();
    ASSERT_NE(fourth, nullptr);
    // Ranks start at 1, so the row at index 3 has rank 4 and the same grey as on the overview's
    // cards.
    EXPECT_EQ(fourth->rank(), 4);
    EXPECT_EQ(fourth->color(), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(weibo->rows()->rowWidget(0)->findChild<RankBadge*>()->color(), QColor(0xF4, 0x43, 0x36));
    back();

    HotListPage* zhihu = openSource("zhihu");
    QWidget* row = zhihu->rows()->rowWidget(0);
    // The same click on a zhihu row opens the item, which sets it apart from the two sources
    // above.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2 - 200, row->height() / 2));
    EXPECT_EQ(path(), "/my/hot_detail");
}

TEST_F(HotWindowTest, aRowsFavouriteButtonStoresTheItemAndItsMenuHandsTheTitleOn)
{
    open();
    HotListPage* page = openSource("zhihu");
    QWidget* row = page->rows()->rowWidget(0);
    const HotItemPtr item = listNamed("zhihu")->items.front();
    QTest::mouseClick(row->findChild<AppButton*>(QStringLiteral("favouriteButton")), Qt::LeftButton);
    // The toast tells that the request has been answered, so the back end's list can be read right
    // after it.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toastsSaying(window.get(), "收藏成功") == 1; }));
    ASSERT_EQ(routes().favourites(backend::LocalBackend::kDemoUserId).size(), 1u);
    // The stored entry refers to the item by hot_item_id; its own id is a separate one given by
    // the back end.
    EXPECT_EQ(routes().favourites(backend::LocalBackend::kDemoUserId).front()["hot_item_id"], item->id.toStdString());
    // The bloc learns of the new favourite separately from the toast and therefore gets a wait of
    // its own.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return windowBloc->state().collections.size() == 1; }));

    auto* ai = row->findChild<AICreationButton*>();
    ASSERT_NE(ai, nullptr);
    QTest::mouseClick(ai->button(), Qt::LeftButton);
    pickHandOff(ai->menu(), AICreationType::agent);
    EXPECT_EQ(path(), "/ai_agent");
    // The whole map is compared, so an extra key passed along would fail the check too.
    EXPECT_EQ(lastEntry().extra.toMap(), (QVariantMap {{"title", item->title}}));
}

TEST_F(HotWindowTest, theHandOffOpensEachModeWithTheTitle)
{
    open();
    // The studio mode gets more than the title: the segment to open and a description, which is
    // the title with a fixed ending.
    handOffTopic(root, AICreationType::studio, "T");
    EXPECT_EQ(lastEntry().path, "/ai_studio_v2");
    EXPECT_EQ(lastEntry().extra.toMap(),
              (QVariantMap {{"activeSegment", "tasks"}, {"quickTaskTitle", "T"}, {"quickTaskDescription", "T的话题"}}));
    handOffTopic(root, AICreationType::agent, "T");
    EXPECT_EQ(lastEntry().path, "/ai_agent");
    EXPECT_EQ(lastEntry().extra.toMap(), (QVariantMap {{"title", "T"}}));

    // The clock is shared by the whole process. The replacement refers to the local tick, so the
    // saved clock has to be put back before the function ends.
    const HandOffClock saved = handOffClock();
    qint64 tick = 1'700'000'000'000;
    handOffClock().now = [] { return QDateTime(QDate(2026, 12, 16), QTime(10, 30)); };
    // The first call gives 1700000000000 and the next one 1 more, so two hand-offs are told apart
    // even within the same millisecond of real time.
    handOffClock().epochMs = [&tick] { return tick++; };
    handOffTopic(root, AICreationType::planned, "T");
    const QVariantMap first = lastEntry().extra.toMap();
    // The same hand-off again must carry a new timestamp. It adds no entry to the history: the
    // four at the end are the starting page, the studio, the agent and one planned entry.
    handOffTopic(root, AICreationType::planned, "T");
    const QVariantMap second = lastEntry().extra.toMap();
    handOffClock() = saved;
    EXPECT_EQ(lastEntry().path, "/planned_creation");
    EXPECT_EQ(first.value("autoOpenTaskEditor"), QVariant(true));
    // The types are checked as well as the values: the date and the timestamp travel as QDateTime
    // and qint64, not as text.
    EXPECT_EQ(first.value("date").metaType(), QMetaType::fromType<QDateTime>());
    EXPECT_EQ(first.value("initTitle"), QVariant("T"));
    EXPECT_EQ(first.value("timestamp").metaType(), QMetaType::fromType<qint64>());
    EXPECT_NE(first.value("timestamp"), second.value("timestamp"));
    // A repeat of the same path replaces the last entry.
    EXPECT_EQ(root->history()->backStack().size(), 4u);
}

TEST_F(HotListsTest, aFavouriteCardOffersItsActionsUnderThePointer)
{
    // The members are set by position: id, platform, title, hot value, address, remark and time of
    // creation.
    auto favourite = std::make_shared<HotCollection>(HotCollection {"9", "zhihu", "题目", 5, "https://a.test", "备注", "2024-03-05T08:09:00"});
    QStringList deleted;
    QWidget host;
    // The card does not delete anything itself; it reports the id to this callback, and the list
    // here stands in for the owner.
    auto* card = new FavouriteCard(favourite, [&](const QString& id) { deleted << id; }, &host);
    // The height depends on the contents and the width, so heightFor is given the same 340 that
    // the card gets.
    card->setGeometry(0, 0, 340, FavouriteCard::heightFor(*favourite, 340));
    host.resize(360, 240);
    host.show();
    // The action exists from the start and is merely hidden until the pointer enters.
    EXPECT_FALSE(card->deleteAction()->isVisible());
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovered());
    EXPECT_TRUE(card->deleteAction()->isVisible());
    EXPECT_EQ(card->findChild<QLabel*>("favouriteTime")->text(), "2024-03-05 08:09");
    // The label for the remark is there because this favourite has one.
    EXPECT_NE(card->findChild<QLabel*>("favouriteRemark"), nullptr);
    QTest::mouseClick(card->deleteAction(), Qt::LeftButton);
    EXPECT_EQ(deleted, QStringList {"9"});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->isHovered());
    EXPECT_FALSE(card->aiAction()->isVisible());
}

TEST_F(HotListsTest, thePanelAsksForMoreNearTheEndOnlyWhileThereIsMore)
{
    std::vector<HotCollectionPtr> favourites;
    for (int i = 0; i < 10; ++i)
        favourites.push_back(std::make_shared<HotCollection>(HotCollection {QString::number(i), "zhihu", "标题", 0, "", "", ""}));
    int asked = 0;
    // The panel takes two callbacks: one that asks for the next page and one that deletes by id.
    // Counting the first shows when the panel wants more.
    FavouritesPanel panel({[&] { ++asked; }, [](const QString&) {}});
    panel.resize(360, 300);
    panel.show();
    // As the calls below show, the flags after the list mean, in order, that more is being loaded,
    // that the load failed and that there is more to come.
    panel.setFavourites(favourites, false, false, false);
    EXPECT_EQ(panel.shownState(), "list");
    QScrollBar* bar = panel.list()->verticalScrollBar();
    // The scroll range has to be long enough for a point 150 short of the end to lie well away
    // from the top.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(bar->maximum());
    EXPECT_EQ(asked, 0);
    // A scroll bar reports a change only when its value differs, so it is moved back before the
    // end is tried again.
    bar->setValue(0);
    panel.setFavourites(favourites, true, false, true);
    EXPECT_TRUE(panel.showsMoreProgress());
    bar->setValue(bar->maximum());
    // There is more to come, but a load is already running, so reaching the end does not ask a
    // second time.
    EXPECT_EQ(asked, 0);
    panel.setFavourites(favourites, false, false, true);
    // The end itself need not be reached: 150 pixels before it the panel already asks, and it does
    // so once.
    bar->setValue(bar->maximum() - 150);
    EXPECT_EQ(asked, 1);
    // A card keeps its state while the list changes around it.
    bar->setValue(0);
    auto* first = qobject_cast<FavouriteCard*>(panel.list()->rowWidget(0));
    ASSERT_NE(first, nullptr);
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), first->mapToGlobal(QPointF(20, 20)));
    QApplication::sendEvent(first, &enter);
    std::vector<HotCollectionPtr> longer = favourites;
    longer.push_back(std::make_shared<HotCollection>(HotCollection {"10", "zhihu", "新的", 0, "", "", ""}));
    // The list grows from ten to eleven. The widget of the first row must be the same object as
    // before, because a newly made card would lose the hover.
    panel.setFavourites(longer, false, false, true);
    EXPECT_EQ(panel.list()->rowWidget(0), first);
    EXPECT_TRUE(first->isHovered());
    EXPECT_EQ(panel.list()->rowCount(), 11);

    // An empty list has two looks: a failure shows the error and a good reply without entries
    // shows the empty state.
    panel.setFavourites({}, false, true, true);
    EXPECT_EQ(panel.shownState(), "error");
    panel.setFavourites({}, false, false, false);
    EXPECT_EQ(panel.shownState(), "empty");
}

TEST_F(HotWindowTest, deletingTheLastFavouriteShowsTheEmptyState)
{
    // Seeded before the window opens, since opening it is what loads the favourites.
    seedFavourites(1);
    open();
    FavouritesPanel* panel = overview()->favourites();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->shownState() == "list"; }));
    // findChild looks only below the widget and never at the widget itself, so the cast that
    // follows covers a row that is the card.
    auto* card = panel->list()->rowWidget(0)->findChild<FavouriteCard*>();
    if (!card)
        card = qobject_cast<FavouriteCard*>(panel->list()->rowWidget(0));
    ASSERT_NE(card, nullptr);
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)));
    QApplication::sendEvent(card, &enter);
    QTest::mouseClick(card->deleteAction(), Qt::LeftButton);
    // The panel is asked for again on each turn instead of using the pointer from above, which a
    // rebuild could have left behind.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return overview()->favourites()->shownState() == "empty"; }));
    EXPECT_EQ(toastsSaying(window.get(), "删除成功"), 1);
    EXPECT_TRUE(routes().favourites(backend::LocalBackend::kDemoUserId).empty());
}

TEST_F(HotWindowTest, theDetailPageLoadsOnlyWebAddresses)
{
    open();
    // A local file, a script, an empty address and another protocol: none of them is a web
    // address.
    const std::vector<QString> refused = {"file:///a.html", "javascript:alert(1)", "", "ftp://127.0.0.1/a"};
    for (const QString& url : refused) {
        // The detail page also accepts a favourite in place of an item, which lets the test choose
        // the address freely.
        auto favourite = std::make_shared<const HotCollection>(HotCollection {"1", "zhihu", "题目", 0, url, "", ""});
        navigateWithHistory(root, "/my/hot_detail", QVariantMap {{"item", QVariant::fromValue(favourite)}});
        HotDetailPage* page = shown<HotDetailPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->shownState(), "invalid") << url.toStdString();
        // The browser is not even created for a refused address, so there is nothing that could
        // load it.
        EXPECT_EQ(page->browser(), nullptr);
        EXPECT_FALSE(page->offersHandOff());
        back();
    }
}

TEST_F(HotWindowTest, theDetailPageShowsTheItemsPageAndLeavesNoBrowserBehind)
{
    open();
    const HotItemPtr item = listNamed("toutiao")->items.front();
    navigateWithHistory(root, "/my/hot_detail", QVariantMap {{"item", QVariant::fromValue(item)}});
    HotDetailPage* page = shown<HotDetailPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->offersFavourite());
    EXPECT_TRUE(page->offersHandOff());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return page->shownState() == "browser"; }, 30'000));
    // A QPointer becomes null when its object is deleted, which is how the end of the test can
    // tell that the browser is gone.
    QPointer<desktop::EmbeddedBrowserController> browser = page->browser();
    ASSERT_TRUE(ltt::test::spinUntil(
        [&] { return browser->loadingState() == desktop::BrowserLoadingState::navigationCompleted; }, 30'000));
    // The title is read from inside the loaded document, which proves that the item's own page is
    // shown and not just that some page finished loading.
    const std::optional<Json> title = ltt::test::awaitTask(browser->executeScript("document.getElementById('title').textContent"));
    ASSERT_TRUE(title && title->is_string());
    EXPECT_EQ(QString::fromStdString(title->get<std::string>()), item->title);
    // Opening the item fetches its page once; a second navigation to the same address would show
    // up here.
    EXPECT_EQ(m_backend.requests("/hot/page").size(), 1u);

    back();
    // The deletion is deferred and may need several turns of the loop, so pending deletes are
    // flushed on each try.
    EXPECT_TRUE(ltt::test::spinUntil([&] {
        flushDeletes();
        return browser.isNull();
    }));
}

TEST_F(HotWindowTest, aFavouriteOpensWithoutASecondFavouriteButton)
{
    open();
    // The address points to the local back end's own page, so it is a web address and the page
    // offers the hand-off.
    auto favourite = std::make_shared<const HotCollection>(HotCollection {"1", "zhihu", "题目", 0, m_backend.baseUrl().append("/hot/page?source=zhihu&index=0").c_str(), "", ""});
    navigateWithHistory(root, "/my/hot_detail", QVariantMap {{"item", QVariant::fromValue(favourite)}});
    HotDetailPage* page = shown<HotDetailPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->offersFavourite());
    EXPECT_TRUE(page->offersHandOff());
}

// The minute's tick used to run the whole overview's rebuild; it now only sets each card's age text
// again, on the cards and favourites that are there.
TEST_F(HotWindowTest, theMinutesTickSetsTheAgeTextsAgainAndRebuildsNothing)
{
    open();
    HotListsOverview* shownOverview = overview();
    const std::vector<HotListCard*> cards = shownOverview->cards();
    ASSERT_FALSE(cards.empty());
    const QString age = cards.front()->updatedText();
    AppText* ageText = nullptr;
    // The card keeps no separate handle for the text, so the label is found by what it shows now.
    for (AppText* text : cards.front()->findChildren<AppText*>())
        if (text->text() == age)
            ageText = text;
    ASSERT_NE(ageText, nullptr);
    // A wrong text is written in so that the tick has something to put right. Without it the check
    // could not tell a text that was set again from one that was left alone.
    ageText->setText(QStringLiteral("旧的时间"));
    const QPointer<HotListCard> card = cards.front();
    const QPointer<HotCarousel> carousel = shownOverview->carousel();
    const int rebuilds = shownOverview->rebuildCount();

    // The timer's signal is raised by hand, so the test does not wait a minute. With a direct
    // connection the call returns after the signal has been emitted.
    ASSERT_TRUE(QMetaObject::invokeMethod(shownOverview->refreshTimer(), "timeout", Qt::DirectConnection));
    // Had the tick replaced the card or the carousel, the old ones would be deleted here and the
    // two guarded pointers would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(card && carousel);
    EXPECT_EQ(card->updatedText(), age);
    EXPECT_EQ(shownOverview->rebuildCount(), rebuilds);
    // The vectors hold pointers, so equality means the same cards in the same order.
    EXPECT_EQ(shownOverview->cards(), cards);
    EXPECT_EQ(shownOverview->carousel(), carousel.data());
}

TEST_F(HotWindowTest, closedViewsLeaveNoTimerBehind)
{
    open();
    // Guarded pointers are needed because both objects are expected to vanish while the test still
    // looks at them.
    QPointer<QTimer> minute = overview()->refreshTimer();
    QPointer<HotCarousel> carousel = overview()->carousel();
    ASSERT_TRUE(minute && minute->isActive());
    openSource("zhihu");
    // Opening a source page takes the overview away, and with it the minute timer and the carousel
    // with its automatic play.
    EXPECT_TRUE(minute.isNull() && carousel.isNull());
    back();
    // A page that is gone takes no more states.
    windowBloc->add(index_event::FetchPage {"zhihu", 0});
    // The bloc lives longer than the page. The fetch still has to run to its end with the page
    // closed, and its new states must not reach a deleted view.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return !windowBloc->state().pageEntry("zhihu")->isLoading; }));
}

} // namespace
} // namespace ltt::hotlists::test
