// Pictures of the studios segment (grid, empty state, a card under the pointer) in both themes,
// for a person to look at. Runs only when LTT_STUDIO_LIST_SCREENSHOTS names a folder.

#include "studio_list_fixture.h"

#include "kit/studio_palette.h"
#include "kit/theme.h"
#include "studio/studios/ui/list/studio_card.h"
#include "support/screenshots.h"

#include <QEnterEvent>

namespace ltt::studio::test {
namespace {

class StudioListScreenshots : public ltt::test::NamedFolderScreenshots<StudioListTest> {
protected:
    StudioListScreenshots()
        : NamedFolderScreenshots("LTT_STUDIO_LIST_SCREENSHOTS")
    {
    }
    // Waits 600 ms for running animations to settle, then paints the window in the panel colour.
    // The colour is read at each call because the tests switch the brightness between pictures.
    void save(const QString& name)
    {
        ltt::test::spinFor(600);
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, studioPalette().panelFill);
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
        m_window->grab().save(shotPath(name));
    }
};

TEST_F(StudioListScreenshots, gridEmptyStateAndHoveredCardInBothThemes)
{
    // At 1500 pixels the grid has three columns. The generation tile and four studios make five
    // tiles: the tile with cards 0 and 1 in the first row, cards 2 and 3 in the second.
    m_window->resize(1500, 860);
    storeStudios(4);
    // The copies are alike, so three of them are changed to get a paused, an archived and an
    // undescribed card beside an untouched one.
    backend::Json studios = backend::StudioRoutes::studios(m_backend);
    studios[1]["status"] = "paused";
    studios[2]["status"] = "archived";
    studios[3]["description"] = "";
    backend::StudioRoutes::setStudios(m_backend, studios);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* view = showList();
        // The refresh runs anew for each theme, as the view of the round before has been deleted.
        finishListTask(m_page->listCubit().refresh());
        save(QStringLiteral("studio-list-") + theme);

        // The first card of the second row: its shadow falls over the grid's lower and left edges.
        list::StudioCard* card = view->cards().at(2);
        // No real pointer is moved: the enter event is sent straight to the card, so the picture
        // does not depend on where the mouse is.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)));
        QCoreApplication::sendEvent(card, &enter);
        // The hover value climbs to 1.0 over time; a picture taken earlier would show a half-lit
        // card.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return card->hoverValue() == 1.0; }));
        save(QStringLiteral("studio-card-hover-") + theme);
        // Deleting the view also takes it out of the window's layout, so the next round's view has
        // the window to itself.
        delete view;
    }
    // The refusal stays in force for both themes; finishListTask waits for the end of the refresh,
    // not for its success.
    refuseList("服务暂时不可用");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        auto* view = showList();
        finishListTask(m_page->listCubit().refresh());
        save(QStringLiteral("studio-list-error-") + (brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light")));
        delete view;
    }
    // The refusal has to be lifted before the list is emptied, or the refresh would still be
    // refused and the picture would show the failure.
    restoreStudioRoutes();
    backend::StudioRoutes::setStudios(m_backend, backend::Json::array());
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* view = showList();
        finishListTask(m_page->listCubit().refresh());
        save(QStringLiteral("studio-list-empty-") + theme);
        delete view;
    }
    // The theme controller is one instance for the whole process, so the light theme is put back
    // for the tests that follow.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

// The cards stand on a plain widget with hand-made data, which allows a fuller card than the
// stored studios give: five members, two chips, a paused status and a long description.
TEST_F(StudioListScreenshots, aFullCardUnderThePointerInBothThemes)
{
    Studio studio = studioWith(QStringLiteral("s1"), 5);
    studio.status = StudioStatus::paused;
    studio.systemCapabilityEnables = {enableOf(QStringLiteral("1"), true, SystemCapabilityType::webSearch),
                                      enableOf(QStringLiteral("2"), true, SystemCapabilityType::webCrawl)};
    studio.description = QStringLiteral("围绕科技与效率工具，持续产出测评和教程内容，每周两篇深度评测，"
                                         "外加一篇效率工具清单与上手教程，覆盖多个平台。");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Made anew for each theme, after the switch, so that the palette and both cards take the
        // current colours. The cards are its children and go with it at the end of the round.
        QWidget ground;
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, studioPalette().panelFill);
        ground.setPalette(palette);
        ground.setAutoFillBackground(true);
        ground.resize(980, 420);
        // Both cards are 440 by 338, the grid's ratio of 1.3. The first ends at x = 460 and the
        // second starts at 500, so 40 pixels between them leave room for the hover shadow.
        auto* rest = new list::StudioCard(studio, {}, QDateTime::currentDateTime(), &ground);
        rest->setGeometry(20, 20, 440, 338);
        auto* hovered = new list::StudioCard(studio, {}, QDateTime::currentDateTime(), &ground);
        hovered->setGeometry(500, 20, 440, 338);
        ground.show();
        // Just the second card gets the event; the first stays at rest for comparison.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), hovered->mapToGlobal(QPointF(20, 20)));
        QCoreApplication::sendEvent(hovered, &enter);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return hovered->hoverValue() == 1.0; }));
        ltt::test::spinFor(300);
        ground.grab().save(shotPath(QStringLiteral("studio-card-full-") + theme));
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::studio::test
