/*
 * Clicks through the title bar's buttons in a real window and checks their effect on the
 * navigation history, the appearance settings and the recorded views. The influence runs both
 * ways: a click changes the shared state, and a change of route or settings alters which buttons
 * are shown or active. Tests therefore navigate first, since the current path decides what the bar
 * offers. A separate test at the end covers the width at which the sidebar body changes layout.
 */
#include "shell/shell_title_bar.h"
#include "recording_views.h"

#include "core/key_value_storage.h"
#include "shell/appearance_settings.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "shell/sidebar_body.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using test::RecordingViews;

// Builds the bar with a router of empty pages. Settings go to a file in a temporary directory of
// its own, so each test starts from the defaults and leaves nothing for the next.
class TitleBarTest : public ::testing::Test {
protected:
    TitleBarTest()
    {
        std::vector<RouteDefinition> routes;
        for (const char* path : {"/my", "/a", "/b", "/creationII", "/ai_agent"})
            routes.push_back({QString::fromLatin1(path), {}, RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }});
        router = new Router(std::move(routes), &window);
        history = new NavigationHistory(router, &window);
        // This first page becomes the start entry of the history and counts in the stack sizes
        // below: /my, /a and /b make 3.
        router->go(QStringLiteral("/my"));
        appearance = std::make_shared<AppearanceSettingsCubit>(
            std::make_shared<KeyValueStorage>(dir.filePath(QStringLiteral("settings.ini"))));
        ShellTitleBar::Holders holders {appearance, history, router, views, nullptr};
        bar = new ShellTitleBar(UserProfile {}, holders, 8, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addStretch();
        window.resize(1100, 200);
        window.show();
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    QTemporaryDir dir;
    QWidget window;
    Router* router;
    NavigationHistory* history;
    std::shared_ptr<AppearanceSettingsCubit> appearance;
    std::shared_ptr<RecordingViews> views = std::make_shared<RecordingViews>();
    ShellTitleBar* bar;
};

TEST_F(TitleBarTest, backIsGreyedAndInertWithOnlyTheStartEntry)
{
    EXPECT_FALSE(bar->backButton()->isActive());
    EXPECT_EQ(bar->backButton()->iconColor(), appColors().hint);
    // The button can still be clicked while greyed, so it is the click handling that must do
    // nothing.
    click(bar->backButton());
    EXPECT_EQ(history->backStack().size(), 1u);
    EXPECT_EQ(router->currentPath(), "/my");
}

TEST_F(TitleBarTest, backAndForwardMoveThroughTheStacks)
{
    history->navigate(QStringLiteral("/a"), QVariantMap {{QStringLiteral("k"), 1}});
    history->navigate(QStringLiteral("/b"));
    EXPECT_TRUE(bar->backButton()->isActive());
    EXPECT_EQ(bar->backButton()->iconColor(), applicationTheme().primaryColor);
    EXPECT_FALSE(bar->forwardButton()->isActive());

    click(bar->backButton());
    EXPECT_EQ(router->currentPath(), "/a");
    // Going back restores the extra given with the entry, not just its path.
    EXPECT_EQ(router->currentExtra().toMap().value("k").toInt(), 1);
    ASSERT_EQ(history->forwardStack().size(), 1u);
    EXPECT_EQ(history->forwardStack().back().path, "/b");
    EXPECT_TRUE(bar->forwardButton()->isActive());

    click(bar->forwardButton());
    EXPECT_EQ(router->currentPath(), "/b");
    EXPECT_TRUE(history->forwardStack().empty());
    EXPECT_EQ(history->backStack().back().path, "/b");
    EXPECT_FALSE(bar->forwardButton()->isActive());
    // With an empty forward stack the click must not push another entry, so the back stack stays
    // at 3.
    click(bar->forwardButton());
    EXPECT_EQ(history->backStack().size(), 3u);
}

TEST_F(TitleBarTest, viewSwitcherOnlyOnThePublishingPage)
{
    EXPECT_FALSE(bar->viewSwitcher()->isVisible());
    history->navigate(QStringLiteral("/creationII"));
    EXPECT_TRUE(bar->viewSwitcher()->isVisible());
    EXPECT_TRUE(bar->listButton()->isSelected());
    click(bar->gridButton());
    EXPECT_TRUE(appearance->state().isGridView);
    EXPECT_TRUE(bar->gridButton()->isSelected());
    int changes = 0;
    // Subscribed only now, so the earlier switch to the grid is not counted. Choosing the selected
    // view again must not emit a state.
    appearance->subscribe(&window, [&](const AppearanceSettingsState&) { ++changes; });
    click(bar->gridButton()); // already selected
    EXPECT_EQ(changes, 0);
    click(bar->listButton());
    EXPECT_FALSE(appearance->state().isGridView);
    history->navigate(QStringLiteral("/a"));
    EXPECT_FALSE(bar->viewSwitcher()->isVisible());
}

TEST_F(TitleBarTest, deleteTakesTheFirstSelectedViewOnly)
{
    history->navigate(QStringLiteral("/creationII"));
    // Nothing is in the list of views yet, so the click has no target and records no deletion.
    click(bar->deleteButton());
    EXPECT_TRUE(views->deleted.isEmpty());
    // The flag marks a view as selected: 1 is skipped, 2 is deleted, and 3 stays although it is
    // selected as well.
    views->items = {{"1", false}, {"2", true}, {"3", true}};
    click(bar->deleteButton());
    EXPECT_EQ(views->deleted, QStringList({"2"}));
}

TEST_F(TitleBarTest, panelTogglesFollowTheRoutesFlags)
{
    EXPECT_FALSE(bar->panelToggles()->isVisible());
    history->navigate(QStringLiteral("/creationII"));
    ASSERT_TRUE(bar->panelToggles()->isVisible());
    EXPECT_TRUE(bar->leftPanelButton()->isActive());
    click(bar->leftPanelButton());
    EXPECT_FALSE(appearance->state().isLeftPanelExpanded);
    // The two pages keep separate flags: collapsing the left panel on /creationII leaves the Rag
    // flag used by /ai_agent untouched.
    EXPECT_TRUE(appearance->state().isRagLeftPanelExpanded);
    EXPECT_FALSE(bar->leftPanelButton()->isActive());
    EXPECT_EQ(bar->leftPanelButton()->iconColor(), appColors().hint);

    history->navigate(QStringLiteral("/ai_agent"));
    // Active again although the panel was just collapsed, because the button now reads the other
    // page's flag.
    EXPECT_TRUE(bar->leftPanelButton()->isActive());
    click(bar->rightPanelButton());
    click(bar->bottomPanelButton());
    EXPECT_FALSE(appearance->state().isRagRightPanelExpanded);
    EXPECT_FALSE(appearance->state().isRagBottomPanelExpanded);
    EXPECT_TRUE(appearance->state().isRightPanelExpanded);
    EXPECT_TRUE(appearance->state().isBottomPanelExpanded);
}

TEST(SidebarBody, wideFrom124)
{
    // The limit itself counts as wide. The static check takes fractions, while a widget has whole
    // pixels, so 123 is the nearest narrow width for the body below.
    EXPECT_TRUE(SidebarBody::showsWideAt(124));
    EXPECT_FALSE(SidebarBody::showsWideAt(123.9));
    auto* wide = new QWidget;
    auto* compact = new QWidget;
    SidebarBody body(wide, compact);
    body.resize(124, 300);
    body.show();
    EXPECT_TRUE(body.showsWide());
    EXPECT_TRUE(wide->isVisible());
    body.resize(123, 300);
    // Lets pending events run first, so the swap of the two children has taken effect before
    // visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(body.showsWide());
    EXPECT_TRUE(compact->isVisible());
    EXPECT_FALSE(wide->isVisible());
}

} // namespace
} // namespace ltt
