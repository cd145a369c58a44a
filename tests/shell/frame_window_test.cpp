// The signed-in main window as a person sees it: the whole frame under the root view against the
// local back end, driven through its controls, and pictures of it in both themes and two sizes.

#include <utility>

#include "recording_views.h"
#include "app/window_geometry.h"
#include "shell/appearance_settings.h"
#include "shell/header_bar.h"
#include "shell/home_setting_bloc.h"
#include "shell/main_frame.h"
#include "shell/navigation_history.h"
#include "shell/points_badge.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/shell_sidebar.h"
#include "shell/shell_title_bar.h"
#include "shell/sidebar_body.h"
#include "kit/app_text.h"
#include "kit/buttons.h"

#include "core/key_value_storage.h"
#include "core/user_bloc.h"
#include "kit/theme.h"
#include "support/backend_test.h"
#include "support/screenshots.h"
#include "support/view_lifecycle.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using test::RecordingViews;

// The tests share one real window: open() builds it, waits until the demo user's frame is up and
// fills in the raw pointers, and the tests then act on the controls through those. Settings go to
// an ini file in a temporary folder, so a run starts from defaults and keeps nothing for the next
// one.
class MainWindowTest : public test::BackendTest {
protected:
    // The base set-up comes first because the sign-in and the points balance both go to the back
    // end it prepares. The balance has to be in place before open(), which waits for the header to
    // show exactly 1280.5.
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_backend.setPower(backend::LocalBackend::kDemoUserId, 1280.5);
        store = std::make_shared<KeyValueStorage>(dir.filePath(QStringLiteral("settings.ini")));
        ThemeController::instance().setBrightness(Brightness::light, false);
    }
    // The window goes while the back end is still up, since its widgets talk to it. The theme
    // controller is one object for the whole process, so it is put back to light for the tests
    // that follow.
    void TearDown() override
    {
        window.reset();
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    // Returns once the frame has loaded, not merely once it is visible: first the shell phase,
    // then the points in the header. It has to return void because it uses the ASSERT macros, and
    // a failing one leaves this function only.
    void open(QSize size, std::function<QCoro::Task<VersionCheckResult>()> versionCheck = {})
    {
        // Set before the shell is built, because these actions are shared by the process and not
        // handed to the shell. Without an argument the check gives a fixed answer, so no test
        // depends on a real version lookup.
        headerBarActions().checkAppVersion = versionCheck ? versionCheck : []() -> QCoro::Task<VersionCheckResult> {
            co_return VersionCheckResult {QStringLiteral("0.2.0"), true, {}, false};
        };
        // Made without a parent and passed on as shellHost; from then on it lives under the root
        // view and ends with the window.
        shell = makeShell();
        window = std::make_unique<QWidget>();
        window->setWindowFlag(Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        RootApp::Options rootOptions;
        rootOptions.routerConfig = [] { return appRouterConfig(); };
        rootOptions.store = store;
        rootOptions.shellHost = shell;
        rootOptions.animateTheme = false;
        root = new RootApp(rootOptions, window.get());
        layout->addWidget(root);
        window->resize(size);
        window->show();
        // The title bar and sidebar are built from the user's profile, so looking for them before
        // this phase would find nothing.
        ASSERT_TRUE(test::spinUntil([&] { return shell->phase() == HomeShellScreen::Phase::shell; }));
        titleBar = shell->findChild<ShellTitleBar*>();
        sidebar = shell->findChild<ShellSidebar*>();
        ASSERT_NE(titleBar, nullptr);
        ASSERT_NE(sidebar, nullptr);
        // Comparing doubles with == holds here because 1280.5 is a whole number plus one half,
        // which binary stores exactly.
        ASSERT_TRUE(test::spinUntil([&] { return titleBar->header()->counter()->lastPoints() == 1280.5; }));
        test::spinFor(700);
    }

    // The signed-in frame: shell, title bar with its header, sidebar.
    HomeShellScreen* makeShell()
    {
        // The frame receives the same recording list that the test holds, so views->created shows
        // what a click asked for. A second shell made here shares that list.
        MainFrameOptions options;
        options.viewList = [this](HomeShellScreen&, const UserProfile&) { return views; };
        HomeShellSlots base;
        // This is the shell's own start-up check, apart from the header's check set in open(). An
        // empty result asks for no update.
        base.checkAppVersion = []() -> QCoro::Task<VersionCheckResult> { co_return VersionCheckResult {}; };
        return new HomeShellScreen(mainFrameSlots(options, base));
    }

    // Renders the window's widgets to <name>.png in the gallery folder, replacing a picture of the
    // same name. Events run for a short while first, so pending layout and repaint work is in the
    // picture.
    void save(const QString& name)
    {
        test::spinFor(100);
        const QString folder = ltt::test::galleryFolder(QStringLiteral("frame-screens"));
        ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Declared before the store, so it is destroyed after it and the folder outlasts the object
    // that writes there.
    QTemporaryDir dir;
    std::shared_ptr<KeyValueStorage> store;
    std::shared_ptr<RecordingViews> views = std::make_shared<RecordingViews>();
    // Owns the whole widget tree. The four pointers below point into it and are valid from open()
    // until window.reset(); replacing the shell host also ends shell, titleBar and sidebar.
    std::unique_ptr<QWidget> window;
    HomeShellScreen* shell = nullptr;
    RootApp* root = nullptr;
    ShellTitleBar* titleBar = nullptr;
    ShellSidebar* sidebar = nullptr;
};

// The sidebar is 210 px plus the stored offset. Dragging 100 px left asks for 110 and snaps to 64,
// which is stored as 64 - 210 = -146. Dragging 30 px right from there asks for 94 and snaps to
// 140. So the snap does not go to the nearest width: 110 is closer to 140, and 94 is closer to 64.
TEST_F(MainWindowTest, draggingTheSidebarSnapsAndKeepsTheWidth)
{
    open(QSize(1280, 800));
    SidebarResizeHandle* handle = sidebar->resizeHandle();
    const QPoint start(1, 200);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // A real drag reports no button as the cause of the move and the left one as held down, so the
    // event is put together that way, with local and global positions that agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-100, 0)), handle->mapToGlobal(QPointF(start + QPoint(-100, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(shell->sidebarWidth(), 64);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(-100, 0));
    EXPECT_EQ(root->appearance()->state().menuOffset, 0); // the state keeps its value; the store has the new one
    EXPECT_EQ(root->appearance()->stored().menuOffset, -146);
    // The width changes at once, but the body changes between its wide and compact forms later, so
    // that has to be waited for.
    ASSERT_TRUE(test::spinUntil([&] { return !sidebar->body()->showsWide(); }));

    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QMouseEvent widen(QEvent::MouseMove, QPointF(start + QPoint(30, 0)), handle->mapToGlobal(QPointF(start + QPoint(30, 0))),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &widen);
    EXPECT_EQ(shell->sidebarWidth(), 140);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(30, 0));
    ASSERT_TRUE(test::spinUntil([&] { return sidebar->body()->showsWide(); }));
}

// Both ways of moving, the entry and the new article, are recorded in the history: back returns
// from /creationII to /files, and forward leads to /creationII again.
TEST_F(MainWindowTest, sidebarEntriesNavigateAndTheNewArticleOpensThePublishingPage)
{
    open(QSize(1280, 800));
    ASSERT_NE(sidebar->entry("/files"), nullptr);
    QTest::mouseClick(sidebar->entry("/files"), Qt::LeftButton);
    EXPECT_EQ(root->router()->currentPath(), "/files");
    EXPECT_TRUE(sidebar->entry("/files")->isSelected());
    EXPECT_FALSE(sidebar->entry("/my")->isSelected());
    EXPECT_EQ(root->history()->backStack().back().path, "/files");

    sidebar->createView(QStringLiteral("article"));
    EXPECT_EQ(root->router()->currentPath(), "/creationII");
    EXPECT_EQ(views->created, QStringList({"article"}));
    EXPECT_TRUE(titleBar->viewSwitcher()->isVisible());

    QTest::mouseClick(titleBar->backButton(), Qt::LeftButton);
    EXPECT_EQ(root->router()->currentPath(), "/files");
    QTest::mouseClick(titleBar->forwardButton(), Qt::LeftButton);
    EXPECT_EQ(root->router()->currentPath(), "/creationII");
}

// Both new-work commands, wide and compact, open the publishing page on a new view of their
// own type: a video work is reached from the sidebar as an article is.
TEST_F(MainWindowTest, theNewArticleAndNewVideoCommandsCreateAViewOfTheirType)
{
    open(QSize(1280, 800));
    struct Row {
        const char* button;
        const char* viewType;
        const char* tip;
    };
    const Row rows[] {{"sidebarNewArticle", "article", "新建文章"}, {"sidebarNewVideo", "video", "新建视频"}};
    // Wide has to come first: the compact pass drags the sidebar narrow and nothing widens it
    // again.
    for (const bool compact : {false, true}) {
        if (compact) {
            SidebarResizeHandle* handle = sidebar->resizeHandle();
            const QPoint start(1, 200);
            QTest::mousePress(handle, Qt::LeftButton, {}, start);
            QMouseEvent narrow(QEvent::MouseMove, QPointF(start + QPoint(-100, 0)), handle->mapToGlobal(QPointF(start + QPoint(-100, 0))),
                               Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(handle, &narrow);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(-100, 0));
            ASSERT_TRUE(test::spinUntil([&] { return !sidebar->body()->showsWide(); }));
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.button) + (compact ? " compact" : " wide"));
            AppButton* button = nullptr;
            // More than one button can carry the same object name, so the name alone is not
            // enough; the one that is visible in the present form of the sidebar is taken.
            for (AppButton* candidate : sidebar->findChildren<AppButton*>(QString::fromLatin1(row.button))) {
                if (candidate->isVisibleTo(sidebar))
                    button = candidate;
            }
            ASSERT_NE(button, nullptr);
            // Leaves /creationII, where the previous row ended, so the path check below proves
            // that this click opened the page. Clearing the record does the same for the view
            // type.
            QTest::mouseClick(sidebar->entry("/files"), Qt::LeftButton);
            views->created.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(root->router()->currentPath(), "/creationII");
            EXPECT_EQ(views->created, QStringList({QString::fromLatin1(row.viewType)}));
            // The compact button has no room for its label and gives it as a tool tip; the wide
            // one shows it as its single text.
            if (compact)
                EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.tip));
            else
                EXPECT_TRUE(button->findChildren<AppText*>().size() == 1
                            && button->findChildren<AppText*>().front()->text() == QString::fromUtf8(row.tip));
        }
    }
}

// The root view lets a replaced shell go later; outside a loop of its own a test deletes it.
bool shellGone(const QPointer<HomeShellScreen>& shell)
{
    // Passing nullptr delivers the pending deletions of every object, not just the shell's. The
    // QPointer turns null when the shell is destroyed; if that does not happen in time the result
    // is false.
    return test::spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shell.isNull();
    });
}

// A relaunch or a sign-out replaces the shell under the root view: the frame it built (sidebar,
// title bar, header, their overlays) leaves nothing on the window and its holders.
TEST_F(MainWindowTest, aReplacedShellLeavesNoListenerTimerOrOverlayEntryBehind)
{
    open(QSize(1280, 800));
    QPointer<HomeShellScreen> first(shell);
    // A plain widget takes the shell's place, which ends the first frame. The fixture's shell,
    // titleBar and sidebar must not be used after this, so the second frame is looked up afresh
    // through next.
    root->setShellHost(new QWidget);
    ASSERT_TRUE(shellGone(first));

    // Started only after one shell has come and gone, so that what the first one sets up once for
    // the whole process does not count as left behind by the second.
    test::ViewLifecycle lifecycle({root->router(), root->history(), root->appearance().get(), &ThemeController::instance()});
    QPointer<HomeShellScreen> next(makeShell());
    root->setShellHost(next);
    ASSERT_TRUE(test::spinUntil([&] { return next->phase() == HomeShellScreen::Phase::shell && next->findChild<ShellSidebar*>(); }));
    auto* header = next->findChild<ShellTitleBar*>()->header();
    ASSERT_TRUE(test::spinUntil([&] { return header->counter()->lastPoints() == 1280.5; }));
    // The second shell is also used, not just shown, so that what a navigation connects is covered
    // too.
    QTest::mouseClick(next->findChild<ShellSidebar*>()->entry("/files"), Qt::LeftButton);
    EXPECT_EQ(root->router()->currentPath(), "/files");

    root->setShellHost(new QWidget);
    ASSERT_TRUE(shellGone(next));
    // Joined into one string so that a failure prints the names of what stayed behind.
    EXPECT_EQ(lifecycle.leftovers().join(QStringLiteral("; ")).toStdString(), "");
}

// The limit is 768 and belongs to the small side: at 769 the sidebar shows, at 768 it is hidden
// and the shared state says the screen is small.
TEST_F(MainWindowTest, narrowWindowHidesTheSidebar)
{
    open(QSize(769, 600));
    EXPECT_TRUE(shell->sidebarShown());
    window->resize(768, 600);
    ASSERT_TRUE(test::spinUntil([&] { return !shell->sidebarShown(); }));
    EXPECT_TRUE(mainFrameHolders(*shell).homeSetting->state().isScreenSmall);
}

// Every visible part of the header, in the title bar's coordinates.
std::vector<QRect> headerParts(ShellTitleBar* titleBar)
{
    // Direct children are enough, because deeper widgets are drawn inside them. Hidden ones are
    // left out, since their rectangle takes up no room on screen.
    std::vector<QRect> parts;
    for (QWidget* child : titleBar->header()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            parts.emplace_back(child->mapTo(titleBar, QPoint(0, 0)), child->size());
    }
    return parts;
}

TEST_F(MainWindowTest, atTheWindowsMinimumSizeThePanelTogglesLeaveTheHeaderClear)
{
    // The task runner's countdown badge at its widest ("23:59:59").
    headerBarActions().taskRunnerIndicator = [] {
        auto* badge = new QWidget();
        badge->setFixedSize(114, 28);
        return badge;
    };
    open(WindowGeometry::kMinimumSize);
    // The panel toggles come into view on this route, and they are what could run into the header
    // in a narrow window.
    root->history()->navigate(QStringLiteral("/creationII"));
    ASSERT_TRUE(test::spinUntil([&] { return titleBar->panelToggles()->isVisible(); }));
    test::spinFor(300);
    const QRect toggles = titleBar->panelToggles()->geometry();
    for (const QRect& part : headerParts(titleBar))
        EXPECT_FALSE(toggles.intersects(part)) << part.x() << " " << part.width() << " vs " << toggles.x();
    save(QStringLiteral("minimum-size"));
    // The actions outlive this test, so the badge is taken out again and the next window opens
    // without it.
    headerBarActions().taskRunnerIndicator = {};
}

// Eight pictures come out: for both sizes the page in light and dark, then the open menus in light
// and dark. A name is put together from size and theme, as in main-1280x800-light.
TEST_F(MainWindowTest, screenshotsInBothThemesAndSizes)
{
    for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
        open(size);
        root->history()->navigate(QStringLiteral("/creationII"));
        test::spinFor(800);
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            ThemeController::instance().setBrightness(brightness, false);
            const QString name = QStringLiteral("main-%1x%2-%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(brightness == Brightness::dark ? "dark" : "light");
            save(name);
        }
        // The loop above ended on dark, and the menu picture without a suffix is the light one.
        // Both menus stay open while the theme changes, so the dark picture shows them recoloured
        // in place.
        ThemeController::instance().setBrightness(Brightness::light, false);
        titleBar->header()->toggleUserMenu();
        titleBar->header()->togglePointsCard();
        save(QStringLiteral("menus-%1x%2").arg(size.width()).arg(size.height()));
        ThemeController::instance().setBrightness(Brightness::dark, false);
        save(QStringLiteral("menus-%1x%2-dark").arg(size.width()).arg(size.height()));
        ThemeController::instance().setBrightness(Brightness::light, false);
        // Closes this window before the next size opens its own; open() then sets the pointers
        // again.
        window.reset();
    }
}

} // namespace
} // namespace ltt
