/*
 * One long test walks through the hot-list screens in the light and then the dark theme and saves
 * a picture of each. It goes from the overview to a hovered favourite with its menu open, then
 * three source lists and an item's detail page. The order matters, as each step starts from the
 * overview that the step before returned to. Before a picture is taken the test waits for the
 * state it should show, and save() adds a pause for covers.
 */
#include "hot_window_fixture.h"

#include "desktop/embedded_browser_controller.h"
#include "kit/buttons.h"
#include "kit/lazy_rows.h"
#include "kit/popover.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::hotlists::test {
namespace {

// Screenshots of the hot-list screens in both themes, in the build's gallery/hot_screens.
class HotListsGallery : public HotWindowTest {
protected:
    void save(const QString& name)
    {
        // Covers come in over the loop; give them the turns they need.
        ltt::test::spinUntil([] { return false; }, 400);
        const QString folder = ltt::test::galleryFolder(QStringLiteral("hot_screens"));
        // The theme is part of the file name, so the second pass does not overwrite the first:
        // "overview" is saved as overview-light.png and then overview-dark.png.
        const QString suffix = isDarkTheme() ? QStringLiteral("-dark") : QStringLiteral("-light");
        ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png")));
    }
};

TEST_F(HotListsGallery, screensInBothThemes)
{
    seedFavourites(6);
    // Index 5 is the last of the six seeded entries and so the newest, which the back end answers
    // first. The remark has to be set after seeding, which replaces the whole list, and before the
    // window loads it.
    m_backend.withState([](Json& state) {
        state["hot_lists"]["favourites"][backend::LocalBackend::kDemoUserId][5]["remark"] = "值得写一篇深度解读";
        return 0;
    });
    open(QSize(1440, 900));
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        navigateWithHistory(root, QStringLiteral("/my"));
        flushDeletes();
        // overview() can still be null while the page is being made, so it is tested before its
        // state is read.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return overview() && overview()->shownState() == "content"; }));
        save("overview");

        FavouritesPanel* panel = overview()->favourites();
        ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->shownState() == "list"; }));
        auto* card = qobject_cast<FavouriteCard*>(panel->list()->rowWidget(0));
        ASSERT_NE(card, nullptr);
        // The enter event is sent by hand because no real pointer is over the card; the card's
        // actions show under the pointer.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)));
        QApplication::sendEvent(card, &enter);
        QTest::mouseClick(card->aiAction(), Qt::LeftButton);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return card->menu()->isOpen(); }));
        save("favourite-hovered");
        card->menu()->dismiss();

        for (const char* source : {"weibo", "zhihu", "sspai"}) {
            ASSERT_NE(openSource(QString::fromLatin1(source)), nullptr);
            save(QStringLiteral("list-") + QString::fromLatin1(source));
            back();
        }
        const HotItemPtr item = listNamed("toutiao")->items.front();
        navigateWithHistory(root, "/my/hot_detail", QVariantMap {{"item", QVariant::fromValue(item)}});
        flushDeletes();
        HotDetailPage* page = shown<HotDetailPage>();
        // The browser comes up first and the page loads after it. The second wait reads
        // page->browser(), which is dependable only once the first has ended.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return page->shownState() == "browser"; }, 30'000));
        ASSERT_TRUE(ltt::test::spinUntil(
            [&] { return page->browser()->loadingState() == desktop::BrowserLoadingState::navigationCompleted; }, 30'000));
        save("detail");
        back();
    }
}

} // namespace
} // namespace ltt::hotlists::test
