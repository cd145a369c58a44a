/*
 * Checks the header bar from its number formatting up to its overlays. The rounding and the
 * counting animation are tested alone; the other tests place a real bar in a 1000 by 600 window
 * over a test back end. The balance travels from the back end through the user bloc to the bar,
 * whose counter then runs up to it and feeds the badge. What the menu entries do is replaced
 * through headerBarActions(), which is shared state and so is reset around each test. The user
 * menu and the points card open and close independently.
 */
#include "shell/header_bar.h"

#include "core/relaunch.h"
#include "core/service_registry.h"
#include "core/user_bloc.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/header_overlays.h"
#include "shell/menu_user_bloc.h"
#include "shell/new_version_button.h"
#include "shell/points_badge.h"
#include "shell/user_menu.h"
#include "support/backend_test.h"
#include "support/hand_animation_clock.h"

#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ltt {
namespace {

TEST(PointsText, noDecimalsAndHalvesRoundUp)
{
    // Halves go towards the larger number: 12.5 gives "13", and -0.5 gives "0", neither "-1" nor
    // "-0".
    const std::vector<std::pair<double, QString>> cases = {
        {0, "0"}, {12.5, "13"}, {12.49, "12"}, {1280.5, "1281"}, {7, "7"}, {-0.5, "0"}};
    for (const auto& [points, text] : cases)
        EXPECT_EQ(pointsText(points), text) << points;
}

TEST(PointsCounter, countsFromThePreviousBalanceAndIgnoresAnEqualOne)
{
    // Time moves only when the test advances this clock, so the middle of a count can be checked
    // exactly.
    test::HandAnimationClock clock;
    PointsCounter counter;
    counter.setPoints(100);
    EXPECT_EQ(counter.restarts(), 1);
    EXPECT_TRUE(counter.isRunning());
    clock.advanceBy(PointsMetrics::kCountMs / 2);
    EXPECT_GT(counter.value(), 0);
    EXPECT_LT(counter.value(), 100);
    // One and a half times the duration has now passed, so the count must have stopped at exactly
    // 100 without overshooting.
    clock.advanceBy(PointsMetrics::kCountMs);
    EXPECT_FALSE(counter.isRunning());
    EXPECT_EQ(counter.value(), 100);
    // An equal balance must not start the animation again.
    counter.setPoints(100);
    EXPECT_EQ(counter.restarts(), 1);
    EXPECT_FALSE(counter.isRunning());
    counter.setPoints(40);
    EXPECT_EQ(counter.restarts(), 2);
    clock.advanceBy(PointsMetrics::kCountMs / 10);
    // A tenth of the way from 100 down to 40 is still between the two. A count that began at 0
    // again would climb from below 40.
    EXPECT_GT(counter.value(), 40);
    EXPECT_LT(counter.value(), 100);
}

class HeaderBarTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        // The base class comes first, as signing in needs its back end. The version check is
        // replaced before a test creates its header, and reports a newer version unless the test
        // sets its own.
        BackendTest::SetUp();
        signInDemoUser();
        headerBarActions() = {};
        headerBarActions().checkAppVersion = []() -> QCoro::Task<VersionCheckResult> {
            co_return VersionCheckResult {QStringLiteral("9.9.9"), true, {}, false};
        };
        window.resize(1000, 600);
        Overlay::setDefaultWindow(&window);
    }
    void TearDown() override
    {
        // The header goes first, while the window, the bloc and the back end still exist. Deleting
        // it also takes it out of the window's children, so the window won't delete it twice. In a
        // test that built none the pointer is null and nothing happens.
        delete header;
        headerBarActions() = {};
        Overlay::setDefaultWindow(nullptr);
        BackendTest::TearDown();
    }

    // The header laid out from `left` with `width`.
    void build(int left, int width, double power)
    {
        // The balance is set before the bloc asks for it, so the first refresh already brings
        // `power`.
        m_backend.setPower(backend::LocalBackend::kDemoUserId, power);
        bloc = std::make_shared<UserBloc>();
        bloc->add(UserEvent::refresh());
        auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
        header = new HeaderBar(*profile, bloc, &window);
        header->setGeometry(left, 0, width, 40);
        window.show();
        // Two waits, because the balance arrives first and the badge then counts up to it. Once
        // both are over the badge text is final. A failed ASSERT leaves only this helper, not the
        // test.
        ASSERT_TRUE(test::spinUntil([&] { return header->lastPoints() == power; }));
        ASSERT_TRUE(test::spinUntil([&] { return !header->counter()->isRunning(); }));
    }

    // Sends the events directly, so no real pointer has to move. The three points are the position
    // in the widget, in its window and on the screen.
    static void hover(QWidget* w, bool in)
    {
        if (in) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(w, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
        }
    }

    QWidget window;
    std::shared_ptr<UserBloc> bloc;
    // Created by build() or by the test itself, and deleted in TearDown.
    HeaderBar* header = nullptr;
};

TEST_F(HeaderBarTest, showsTheRoundedBalanceAndTheNewVersionButton)
{
    build(0, 1000, 12.5);
    EXPECT_EQ(header->pointsBadge()->shownText(), "13");
    EXPECT_TRUE(header->updateAvailable());
    EXPECT_TRUE(header->newVersionButton()->isVisible());
}

TEST_F(HeaderBarTest, stateWithoutBalanceShowsZeroAndAFailedCheckHidesTheButton)
{
    headerBarActions().checkAppVersion = []() -> QCoro::Task<VersionCheckResult> {
        // The throw makes the check fail. The co_return after it is never reached, but it makes
        // the lambda a coroutine, so the exception is held in the task rather than thrown at the
        // caller.
        throw std::runtime_error("offline");
        co_return VersionCheckResult {};
    };
    auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
    // Made by hand because build() always supplies a bloc, and this test needs a header without
    // one.
    header = new HeaderBar(*profile, nullptr, &window);
    header->setGeometry(0, 0, 1000, 40);
    window.show();
    // Lets the failing version check run to its end before the button is looked at.
    test::spinFor(50);
    EXPECT_EQ(header->pointsBadge()->shownText(), "0");
    EXPECT_FALSE(header->updateAvailable());
    EXPECT_FALSE(header->newVersionButton()->isVisible());
    header->refreshPoints(); // without a points holder: logged, nothing thrown
}

TEST_F(HeaderBarTest, refreshTickReloadsTheBalanceEveryMinute)
{
    build(0, 1000, 10);
    EXPECT_EQ(header->refreshTimer()->interval(), 60'000);
    EXPECT_TRUE(header->refreshTimer()->isActive());
    m_backend.setPower(backend::LocalBackend::kDemoUserId, 20);
    // Forgets the requests made while building, so the count of one below belongs to this refresh
    // alone.
    m_backend.clearRequests();
    // Called directly, so the test doesn't have to wait a minute for the timer.
    header->refreshPoints();
    ASSERT_TRUE(test::spinUntil([&] { return header->lastPoints() == 20; }));
    EXPECT_EQ(m_backend.requests("/api/v1/llm/ai-check-power").size(), 1u);
}

TEST_F(HeaderBarTest, userMenuOpensUnderTheAvatarAndKeepsInsideTheWindow)
{
    build(0, 1000, 1);
    QTest::mouseClick(header->avatarButton(), Qt::LeftButton);
    ASSERT_TRUE(header->userMenuShown());
    const QRect avatar(header->avatarButton()->mapTo(&window, QPoint()), header->avatarButton()->size());
    // Makes sure the case is the intended one: 300 px from the avatar's left edge would run past
    // the window.
    ASSERT_GT(avatar.x() + 300, window.width());
    // With a window of 1000 the menu starts at 692, pushed left from the avatar to stay inside.
    EXPECT_EQ(header->userMenu()->x(), window.width() - 308);
    // QRect::bottom() is the last row inside the rectangle, so 1 leads to the row below it and 8
    // is the gap.
    EXPECT_EQ(header->userMenu()->y(), avatar.bottom() + 1 + 8);
    QTest::mouseClick(header->avatarButton(), Qt::LeftButton);
    EXPECT_FALSE(header->userMenuShown());

    header->setGeometry(0, 0, 300, 40); // the avatar now sits far from the right edge
    // Lets the new layout move the avatar before it is clicked and measured.
    QCoreApplication::processEvents();
    QTest::mouseClick(header->avatarButton(), Qt::LeftButton);
    const int avatarX = header->avatarButton()->mapTo(&window, QPoint()).x();
    ASSERT_LT(avatarX + 300, window.width());
    // With enough room on the right, the menu lines up with the avatar's left edge.
    EXPECT_EQ(header->userMenu()->x(), avatarX);
}

TEST_F(HeaderBarTest, menuEntriesCloseTheMenuAndRunTheirAction)
{
    build(0, 1000, 1);
    QStringList ran;
    headerBarActions().openSettings = [&](QWidget*, const UserProfile& p) { ran << "settings " + p.username; };
    headerBarActions().openHelp = [&] { ran << "help"; };
    // Checks that the action gets the bar's own bloc; another one would record "?".
    headerBarActions().openRecharge = [&](QWidget*, std::shared_ptr<UserBloc> b) { ran << (b == bloc ? "recharge" : "?"); };
    headerBarActions().signOut = [&] { ran << "logout"; };
    for (const char* id : {"recharge", "help", "settings", "logout"}) {
        // Opened anew on each round, because choosing an entry closes the menu.
        header->toggleUserMenu();
        ASSERT_TRUE(header->userMenuShown());
        UserMenuItem* item = header->userMenu()->item(QString::fromLatin1(id));
        ASSERT_NE(item, nullptr) << id;
        QTest::mouseClick(item, Qt::LeftButton);
        EXPECT_FALSE(header->userMenuShown()) << id;
    }
    // One run for each entry, in click order, with the settings entry passing on the user's
    // profile.
    EXPECT_EQ(ran, QStringList({"recharge", "help", "settings 演示用户", "logout"}));
}

TEST_F(HeaderBarTest, aSignOutThatCannotClearTheStoredUserShowsTheErrorAndDoesNotRelaunch)
{
    build(0, 1000, 1);
    int relaunches = 0;
    // The handler refers to a local counter, so it has to be taken out again before the test ends.
    setRelaunchHandler([&] { ++relaunches; });
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("store"));
    signInOnAStoreOfItsOwn(store);
    header->toggleUserMenu();
    UserMenuItem* logout = header->userMenu()->item(QStringLiteral("logout"));
    // Blocked after the menu is open, so it is the sign-out itself that fails.
    blockTheStore(store);
    QTest::mouseClick(logout, Qt::LeftButton);
    ServiceRegistry::instance().reset();
    setRelaunchHandler({});
    EXPECT_EQ(relaunches, 0);
    ASSERT_FALSE(shownToasts(&window).empty());
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::error);
    EXPECT_TRUE(shownToasts(&window).front().message.startsWith(QStringLiteral("退出登录失败")));
}

TEST_F(HeaderBarTest, theHelpEntryIsOfferedOnlyWhenThereIsAHelpDocument)
{
    build(0, 1000, 1);
    header->toggleUserMenu();
    ASSERT_TRUE(header->userMenuShown());
    // Without an openHelp action or a configured document there is nothing to open, so the entry
    // is left out and item() gives null.
    EXPECT_EQ(header->userMenu()->item(QStringLiteral("help")), nullptr);
    EXPECT_NE(header->userMenu()->item(QStringLiteral("settings")), nullptr);
    header->toggleUserMenu();

    AppConfig::instance().loadText(QStringLiteral("BASE_URL=%1\nHELP_DOCUMENT_URL=%1/local/help").arg(baseUrl()));
    // The menu was closed and is opened again because its entries are settled on opening.
    header->toggleUserMenu();
    ASSERT_TRUE(header->userMenuShown());
    EXPECT_NE(header->userMenu()->item(QStringLiteral("help")), nullptr);
}

TEST_F(HeaderBarTest, hoveringSignOutTurnsItRedWithoutBackground)
{
    // Setting the action is enough to get the help entry, with no document configured. It serves
    // as the ordinary entry to compare with.
    headerBarActions().openHelp = [] {};
    build(0, 1000, 1);
    header->toggleUserMenu();
    UserMenuItem* logout = header->userMenu()->item("logout");
    UserMenuItem* help = header->userMenu()->item("help");
    EXPECT_FALSE(logout->hasChevron());
    EXPECT_TRUE(help->hasChevron());
    hover(logout, true);
    // Fully transparent: sign-out answers the pointer only with its label colour, while help gets
    // a background and keeps its label from turning red.
    EXPECT_EQ(logout->backgroundColor().alpha(), 0);
    EXPECT_EQ(logout->labelColor(), QColor(0xF4, 0x43, 0x36));
    hover(help, true);
    EXPECT_GT(help->backgroundColor().alpha(), 0);
    EXPECT_NE(help->labelColor(), QColor(0xF4, 0x43, 0x36));
}

TEST_F(HeaderBarTest, badgeTogglesTheCardAndLeavingOrResizingClosesIt)
{
    build(0, 1000, 1);
    QTest::mouseClick(header->pointsBadge(), Qt::LeftButton);
    ASSERT_TRUE(header->pointsCardShown());
    const QRect badge(header->pointsBadge()->mapTo(&window, QPoint()), header->pointsBadge()->size());
    // The card starts 178 px left of the badge and 8 px below it, and measures 240 by 120.
    EXPECT_EQ(header->pointsCard()->geometry(), QRect(badge.x() - 178, badge.bottom() + 1 + 8, 240, 120));
    ASSERT_NE(header->pointsCard()->arrow(), nullptr);
    // Only 3 px below the badge, so the arrow begins inside the 8 px gap above the card.
    EXPECT_EQ(header->pointsCard()->arrow()->y(), badge.bottom() + 1 + 3);
    QTest::mouseClick(header->pointsBadge(), Qt::LeftButton);
    EXPECT_FALSE(header->pointsCardShown());

    header->togglePointsCard();
    QEvent leave(QEvent::Leave);
    // The pointer leaving the card is enough to close it, without a click.
    QApplication::sendEvent(header->pointsCard(), &leave);
    EXPECT_FALSE(header->pointsCardShown());

    // Both overlays are open at once here, to show that resizing closes the card alone.
    header->togglePointsCard();
    header->toggleUserMenu();
    window.resize(1100, 600);
    ASSERT_TRUE(test::spinUntil([&] { return !header->pointsCardShown(); }));
    EXPECT_TRUE(header->userMenuShown());
}

TEST_F(HeaderBarTest, reloadSaysDoneOnlyAfterTheNewBalanceArrived)
{
    build(0, 1000, 5);
    m_backend.setPower(backend::LocalBackend::kDemoUserId, 8);
    // The answer is held back for 300 ms, which leaves time to see that no toast appears while the
    // reload is still running.
    m_backend.route("GET", "/api/v1/llm/ai-check-power", [](const backend::Call& call) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return backend::Reply::ok(backend::Json {{"power", 8}});
    });
    header->togglePointsCard();
    PointsCard* card = header->pointsCard();
    QTest::mouseClick(card->reloadButton(), Qt::LeftButton);
    EXPECT_TRUE(shownToasts(&window).empty());
    ASSERT_TRUE(test::spinUntil([&] { return !shownToasts(&window).empty(); }));
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::success);
    EXPECT_EQ(shownToasts(&window).front().message, "更新完成");
    // Checked without further waiting: by the time the toast is seen, the balance is already the
    // new one.
    EXPECT_EQ(header->lastPoints(), 8);
}

TEST_F(HeaderBarTest, failedReloadShowsTheServersMessageAndKeepsTheBalance)
{
    build(0, 1000, 5);
    // Replaced only after build(), whose own refresh needs a normal answer.
    m_backend.route("GET", "/api/v1/llm/ai-check-power",
                    [](const backend::Call&) { return backend::Reply::fail(1, "积分服务维护中"); });
    header->togglePointsCard();
    QTest::mouseClick(header->pointsCard()->reloadButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !shownToasts(&window).empty(); }));
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::error);
    EXPECT_EQ(shownToasts(&window).front().message, "积分服务维护中");
    // A failed reload changes neither the last balance nor the text on the badge.
    EXPECT_EQ(header->lastPoints(), 5);
    EXPECT_EQ(header->pointsBadge()->shownText(), "5");
}

TEST_F(HeaderBarTest, failedReloadWithoutMessageShowsTheFixedText)
{
    build(0, 1000, 5);
    // The failure carries an empty message, so the bar has to fall back on its own text.
    m_backend.route("GET", "/api/v1/llm/ai-check-power", [](const backend::Call&) { return backend::Reply::fail(1, ""); });
    header->togglePointsCard();
    QTest::mouseClick(header->pointsCard()->reloadButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !shownToasts(&window).empty(); }));
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::error);
    EXPECT_EQ(shownToasts(&window).front().message, QStringLiteral("积分更新失败"));
    EXPECT_EQ(header->lastPoints(), 5);
}

TEST_F(HeaderBarTest, menuFollowsANewlyPublishedProfile)
{
    build(0, 1000, 1);
    UserProfile renamed = header->menuUserBloc()->state().userProfile;
    renamed.username = QStringLiteral("新名字");
    UserProfileNotifier::instance().publish(renamed);
    // Read right after publishing, with no waiting, so the menu's bloc must take the new profile
    // within the publish call.
    EXPECT_EQ(header->menuUserBloc()->state().userProfile.username, "新名字");
    EXPECT_TRUE(textForm(header->menuUserBloc()->state()).startsWith("MenuUserState(userProfile: UserProfile("));
}

} // namespace
} // namespace ltt
