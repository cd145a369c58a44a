/*
 * Tests the shell's parts below the full window: the settings cubits on a key-value store, the
 * home shell's phases, the expired login, the header overlays and the theme hot key.
 * HomeShellScreen gets its surroundings as slots; slotsFor() fills them with immediate answers,
 * and a test swaps single slots to fail, count or hold back a reply. The answer for the user
 * decides the phase: shell, noWorkspace or userLoadFailed. Tests with a back end empty fetchUser,
 * so the shell sends its own request. Theme, default overlay window and hot key registrar are
 * shared by the process, so tests that change them put them back.
 */
#include "shell/appearance_settings.h"
#include "shell/expired_login_reaction.h"
#include "shell/header_overlays.h"
#include "shell/home_shell_screen.h"
#include "shell/notification_settings.h"
#include "shell/root_app.h"
#include "shell/theme_toggle_hot_key.h"

#include "core/auth_state.h"
#include "core/key_value_storage.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include "support/backend_test.h"
#include "support/spin.h"
#include "support/view_lifecycle.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "desktop/signal_waiter.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

// The folder is declared first because the store's path is taken from it, and so that it is
// removed after the store has gone.
struct Store {
    QTemporaryDir dir;
    std::shared_ptr<KeyValueStorage> store = std::make_shared<KeyValueStorage>(dir.filePath(QStringLiteral("s.ini")));
};

TEST(AppearanceSettingsCubit, SetGridViewEmitsResetsTheFormatsAndStoresJson)
{
    Store s;
    // Has to be written before the cubit exists, which reads its state when it is constructed.
    ASSERT_TRUE(s.store->set(QStringLiteral("settings.appearance"),
                             QStringLiteral(R"({"isGridView": true, "dateFormat": "US", "timezoneId": "Asia/Shanghai",
                                                "themeMode": "Dark", "menuOffset": -70})")).ok());
    AppearanceSettingsCubit cubit(s.store);
    EXPECT_TRUE(cubit.state().isGridView);
    EXPECT_EQ(cubit.state().themeMode, ThemeMode::dark);
    EXPECT_EQ(cubit.state().menuOffset, -70);
    QSignalSpy emitted(&cubit, &StateHolderBase::stateChanged);
    QSignalSpy saved(&cubit, &AppearanceSettingsCubit::saved);

    // Changing the grid view also sets the date, time and zone formats back: the stored "US"
    // becomes Locally and the time zone becomes empty. Theme mode is kept.
    cubit.setGridView(false);
    ASSERT_EQ(emitted.count(), 1);
    EXPECT_FALSE(cubit.state().isGridView);
    EXPECT_EQ(cubit.state().dateFormat, UserDateFormatEntity::Locally);
    EXPECT_EQ(cubit.state().timeFormat, UserTimeFormatEntity::TwelveHour);
    EXPECT_TRUE(cubit.state().timezoneId.isEmpty());

    ASSERT_TRUE(test::spinUntil([&] { return saved.count() > 0; })); // the save runs after the event
    const auto stored = parseJson(s.store->value(QStringLiteral("settings.appearance")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["isGridView"], false);
    EXPECT_EQ((*stored)["themeMode"], "Dark");
    // This key was not in the JSON written above: a save writes the full state, not just the field
    // that changed.
    EXPECT_EQ((*stored)["layoutDirection"], "ltrLayout");
}

TEST(AppearanceSettingsCubit, DefaultsWhenNothingIsStored)
{
    Store s;
    AppearanceSettingsCubit cubit(s.store);
    const AppearanceSettingsState& st = cubit.state();
    EXPECT_EQ(st.themeMode, ThemeMode::system);
    EXPECT_EQ(st.layoutDirection, LayoutDirection::ltrLayout);
    EXPECT_TRUE(st.isLeftPanelExpanded && st.isRightPanelExpanded && st.isBottomPanelExpanded);
    EXPECT_TRUE(st.isRagLeftPanelExpanded && st.isRagRightPanelExpanded && st.isRagBottomPanelExpanded);
    EXPECT_FALSE(st.isGridView);
    EXPECT_FALSE(st.isMenuCollapsed);
    EXPECT_EQ(st.menuOffset, 0);
    // The text form has fixed spellings: enum values carry their type's name, and an offset of 0
    // is printed as 0.0.
    EXPECT_TRUE(textForm(st).startsWith(QStringLiteral("AppearanceSettingsState(appTheme: Default, themeMode: ThemeMode.system")));
    EXPECT_TRUE(textForm(st).contains(QStringLiteral("menuOffset: 0.0, dateFormat:")));
}

TEST(AppearanceSettingsCubit, AFailingStoreEndsAsAnErrorResultAndNoException)
{
    QTemporaryDir dir;
    // A folder where the settings file should be: every write fails.
    QDir().mkpath(dir.filePath(QStringLiteral("s.ini")));
    auto store = std::make_shared<KeyValueStorage>(dir.filePath(QStringLiteral("s.ini")));
    AppearanceSettingsCubit cubit(store);
    cubit.setGridView(true);
    // A failed write comes back as a Status with code Internal and does not undo the change: the
    // grid view stays on in memory.
    const Status result = cubit.save();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::Internal);
    EXPECT_TRUE(cubit.state().isGridView);
    // setGridView() has queued a save of its own. Running events here lets that one fail as well
    // while the cubit still exists.
    QTest::qWait(10);
}

// System is only where the sequence starts; after the first toggle it moves between light and
// dark. The store is read without running events, so a toggle, unlike setGridView(), has saved by
// the time it returns.
TEST(AppearanceSettingsCubit, ToggleGoesFromSystemToLightThenDarkThenLight)
{
    Store s;
    AppearanceSettingsCubit cubit(s.store);
    std::vector<ThemeMode> modes;
    for (int i = 0; i < 3; ++i) {
        cubit.toggleThemeMode();
        modes.push_back(cubit.state().themeMode);
    }
    EXPECT_EQ(modes, (std::vector<ThemeMode> {ThemeMode::light, ThemeMode::dark, ThemeMode::light}));
    const auto stored = parseJson(s.store->value(QStringLiteral("settings.appearance")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["themeMode"], "Light");
}

// The reset of the formats is not special to the grid view: a panel setter also turns the stored
// TwentyFourHour back into TwelveHour.
TEST(AppearanceSettingsCubit, PanelSettersResetTheFormatsToo)
{
    Store s;
    ASSERT_TRUE(s.store->set(QStringLiteral("settings.appearance"), QStringLiteral(R"({"timeFormat": "TwentyFourHour"})")).ok());
    AppearanceSettingsCubit cubit(s.store);
    cubit.setRagBottomPanelExpanded(false);
    EXPECT_FALSE(cubit.state().isRagBottomPanelExpanded);
    EXPECT_EQ(cubit.state().timeFormat, UserTimeFormatEntity::TwelveHour);
}

TEST(NotificationSettingsCubit, StartsOnAndStoresItsToggle)
{
    Store s;
    NotificationSettingsCubit cubit(s.store);
    EXPECT_TRUE(cubit.state().isNotificationsEnabled);
    EXPECT_TRUE(cubit.toggle().ok());
    EXPECT_FALSE(cubit.state().isNotificationsEnabled);
    EXPECT_EQ(s.store->value(QStringLiteral("settings.notifications")), QStringLiteral("false"));
    // A second cubit on the same store shows that the value is read back, not just written.
    NotificationSettingsCubit again(s.store);
    EXPECT_FALSE(again.state().isNotificationsEnabled);
}

// Without the list, userWorkspaces keeps its initial state, which is not the same as a list with
// no entries; the shell answers it with a screen of its own.
UserProfile userWithWorkspaces(bool withList)
{
    UserProfile user;
    user.username = QStringLiteral("测试用户");
    if (withList)
        user.userWorkspaces = std::vector<UserWorkspace> {UserWorkspace {.id = QStringLiteral("1"), .name = QStringLiteral("默认")}};
    return user;
}

// Passing no user makes the request fail with "no user". The lambdas hold copies of the arguments,
// so the slots can outlive the call that made them.
HomeShellSlots slotsFor(std::optional<UserProfile> user, VersionCheckResult version = {})
{
    HomeShellSlots slots;
    slots.fetchUser = [user]() -> QCoro::Task<Result<UserProfile>> {
        if (!user)
            co_return ApiError(ErrorCode::Internal, QStringLiteral("no user"));
        co_return *user;
    };
    slots.checkAppVersion = [version]() -> QCoro::Task<VersionCheckResult> { co_return version; };
    slots.applicationVersion = [] { return QStringLiteral("1.2.3"); };
    slots.relaunch = [] {};
    return slots;
}

// 768 is the last width without a sidebar. The offset is set while the sidebar is still hidden and
// takes effect when it appears: 210 - 70 = 140.
TEST(HomeShellScreen, HidesTheSidebarAtWidth768AndShowsIt210PlusOffsetAbove)
{
    HomeShellScreen shell(slotsFor(userWithWorkspaces(true)));
    shell.resize(768, 600);
    shell.show();
    QApplication::processEvents();
    ASSERT_EQ(shell.phase(), HomeShellScreen::Phase::shell);
    EXPECT_FALSE(shell.sidebarShown());
    shell.setResizeOffset(-70);
    shell.resize(769, 600);
    QApplication::processEvents();
    EXPECT_TRUE(shell.sidebarShown());
    EXPECT_EQ(shell.sidebarArea()->width(), 140);
    EXPECT_NE(shell.pageArea(), nullptr);
}

TEST(HomeShellScreen, AUserWithoutAWorkspaceListGetsTheNoWorkspaceScreen)
{
    HomeShellScreen shell(slotsFor(userWithWorkspaces(false)));
    shell.resize(1000, 700);
    shell.show();
    QApplication::processEvents();
    EXPECT_EQ(shell.phase(), HomeShellScreen::Phase::noWorkspace);
    EXPECT_NE(shell.findChild<NoWorkspaceScreen*>(), nullptr);
    // No page area exists in this phase, so callers have to expect null here.
    EXPECT_EQ(shell.pageArea(), nullptr);
}

// Gives null until the error view has been built, so callers that wait for the button test the
// pointer first.
AppButton* retryButton(const QWidget& shell)
{
    return shell.findChild<AppButton*>(QStringLiteral("shellUserRetry"));
}

// Hidden labels do not count, because the test is about what a person can read; the needle may be
// just a part of the text.
bool showsText(const QWidget& shell, const QString& needle)
{
    for (const AppText* text : shell.findChildren<AppText*>()) {
        if (text->isVisible() && text->text().contains(needle))
            return true;
    }
    return false;
}

TEST(HomeShellScreen, AFailedUserRequestShowsTheErrorAndARetryThatBuildsTheShell)
{
    HomeShellSlots slots = slotsFor(userWithWorkspaces(true));
    // Shared, because the slot is copied into the shell: a counter held by value would count in
    // the copy and leave the test's own at 0.
    auto calls = std::make_shared<int>(0);
    slots.fetchUser = [calls]() -> QCoro::Task<Result<UserProfile>> {
        if (++*calls == 1)
            co_return ApiError(ErrorCode::Internal, QStringLiteral("服务器开小差了"));
        co_return userWithWorkspaces(true);
    };
    HomeShellScreen shell(slots);
    shell.resize(1000, 700);
    shell.show();
    ASSERT_TRUE(test::spinUntil([&] { return retryButton(shell) && retryButton(shell)->isVisible(); }));
    EXPECT_EQ(shell.phase(), HomeShellScreen::Phase::userLoadFailed);
    EXPECT_TRUE(showsText(shell, QStringLiteral("服务器开小差了")));
    // The wait has ended with an error, so no spinner may go on turning beside it.
    for (const Spinner* spinner : shell.findChildren<Spinner*>())
        EXPECT_FALSE(spinner->isVisible());

    QTest::mouseClick(retryButton(shell), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return shell.phase() == HomeShellScreen::Phase::shell; }));
    // One request failed and the retry made one more; a higher count would mean that the shell
    // also asks by itself.
    EXPECT_EQ(*calls, 2);
    EXPECT_NE(shell.pageArea(), nullptr);
}

class HomeShellBackendTest : public test::BackendTest {};

TEST_F(HomeShellBackendTest, AnExpiredLoginWhileAskingForTheUserGoesThroughTheExpiredLoginReaction)
{
    auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
    // A profile with a token the back end does not accept is stored as the signed-in user, so the
    // refusal comes from a real request.
    profile->token = QStringLiteral("expired-token");
    ASSERT_TRUE(storeUser(*profile).ok());
    HomeShellSlots slots = slotsFor(std::nullopt);
    // An empty slot makes the shell use its own request instead of the "no user" answer from
    // slotsFor().
    slots.fetchUser = {};
    auto relaunches = std::make_shared<int>(0);
    slots.relaunch = [relaunches] { ++*relaunches; };
    QWidget window;
    window.resize(1000, 700);
    // Toasts are looked for on this window below. It is a local, so the default is cleared again
    // at the end of the test.
    Overlay::setDefaultWindow(&window);
    auto* shell = new HomeShellScreen(slots, &window);
    shell->resize(1000, 700);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return shell->phase() == HomeShellScreen::Phase::userLoadFailed; }));
    ASSERT_NE(shell->expiredLoginReaction(), nullptr);
    EXPECT_TRUE(shell->expiredLoginReaction()->hasReacted());
    bool toasted = false;
    for (const ShownToast& toast : shownToasts(&window))
        toasted = toasted || toast.message == ExpiredLoginReaction::kMessage;
    EXPECT_TRUE(toasted);
    // The relaunch follows the toast after a delay, so that there is time to read it; hence the
    // wait on the real clock.
    EXPECT_TRUE(test::spinUntil([&] { return *relaunches == 1; }));
    Overlay::setDefaultWindow(nullptr);
}

// Counts the requests at the back end, so a repeat would show wherever in the shell it came from.
// The widths lie on both sides of 768, so the sidebar goes and comes back in between.
TEST_F(HomeShellBackendTest, TheShellAsksForItsUserOnceAndRebuildingItAsksNoMore)
{
    signInDemoUser();
    HomeShellSlots slots = slotsFor(std::nullopt);
    slots.fetchUser = {};
    slots.sidebar = [](HomeShellScreen&, const UserProfile&) { return new QWidget; };
    HomeShellScreen shell(slots);
    shell.resize(1000, 700);
    shell.show();
    ASSERT_TRUE(test::spinUntil([&] { return shell.phase() == HomeShellScreen::Phase::shell; }));
    // Layout and look changes rebuild the frame around the pages, never the user future.
    for (const int width : {700, 1200, 900})
        shell.updateForWindowWidth(width);
    shell.setResizeOffset(40);
    ThemeController::instance().setBrightness(Brightness::dark, false);
    // Ends on light, as the theme controller is shared with the tests that follow.
    ThemeController::instance().setBrightness(Brightness::light, false);
    shell.resize(1300, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_backend.requests("/api/v1/get-user").size(), 1u);
    EXPECT_EQ(shell.phase(), HomeShellScreen::Phase::shell);
}

TEST(HomeShellScreen, AForcedUpdateOpensTheUpgradeDialogOnceWithTheVersion)
{
    VersionCheckResult version;
    version.latestVersion = QStringLiteral("2.0.0");
    version.needUpdate = true;
    version.forceUpdate = true;
    HomeShellSlots slots = slotsFor(userWithWorkspaces(true), version);
    std::vector<UpgradeDialogRequest> requests;
    // Records the request in place of opening a dialog, so the test can count how often it was
    // asked for.
    slots.openUpgradeDialog = [&](const UpgradeDialogRequest& r) { requests.push_back(r); };
    HomeShellScreen shell(slots);
    shell.resize(1000, 700);
    shell.show();
    QApplication::processEvents();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].forced);
    EXPECT_EQ(requests[0].version, QStringLiteral("2.0.0"));
    EXPECT_TRUE(requests[0].message.endsWith(QStringLiteral(":2.0.0")));
    // The message is a fixed sentence, a colon and the latest version, here 2.0.0.
    EXPECT_EQ(requests[0].message, QStringLiteral("当前版本已停止使用，请升级到最新版本:2.0.0"));
    EXPECT_EQ(requests[0].title, QStringLiteral("发现新版本"));
}

// Waits for the gate's timeout, counts itself as answered and then returns the answer. The
// parameters are pointers and a value, so the coroutine's frame has what it needs once the slot
// that called it has gone; the timer and the counter must outlive it. Calls that share a gate are
// released by the same timeout.
template <typename T>
QCoro::Task<T> heldAnswer(QTimer* gate, int* answered, T answer)
{
    auto opened = waitForSignal(gate, &QTimer::timeout);
    co_await std::move(opened);
    ++*answered;
    co_return answer;
}

TEST(HomeShellScreen, ClosedBeforeItsUserAndVersionAnswerItChangesNothingWhenTheyArriveAndLeavesNothing)
{
    // Both start-up answers are held until the shell has gone.
    QTimer gate;
    // One shot is enough, since both requests wait on this timer.
    gate.setSingleShot(true);
    VersionCheckResult forced;
    forced.latestVersion = QStringLiteral("2.0.0");
    forced.needUpdate = true;
    forced.forceUpdate = true;
    HomeShellSlots slots = slotsFor(userWithWorkspaces(true));
    int answered = 0;
    // Through functions of their own: the frame of a coroutine lambda would outlive the slot
    // that holds its captures, which ends with the shell.
    slots.fetchUser = [&] { return heldAnswer(&gate, &answered, Result<UserProfile>(userWithWorkspaces(true))); };
    slots.checkAppVersion = [&] { return heldAnswer(&gate, &answered, forced); };
    int upgradeDialogs = 0;
    int holdersMade = 0;
    // Either counter going up would mean that a late answer still reached the closed shell: the
    // version opens the dialog, the user creates the holders.
    slots.openUpgradeDialog = [&](const UpgradeDialogRequest&) { ++upgradeDialogs; };
    slots.createHolders = [&](HomeShellScreen&, const UserProfile&) { ++holdersMade; };
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // The shell counts as opened while it is still waiting for the user, so it is closed with both
    // requests under way.
    const QStringList left = test::leftoversOf({.make = [&] { return new HomeShellScreen(slots, &window); },
                                                .opened = [](QWidget* shell) {
                                                    return static_cast<HomeShellScreen*>(shell)->phase()
                                                        == HomeShellScreen::Phase::waitingForUser;
                                                },
                                                .settled = [&] {
                                                    // This condition is asked repeatedly. The gate
                                                    // starts at the first call and not again, because by
                                                    // then it is either running or has been answered;
                                                    // the check is done when both answers have come.
                                                    if (!gate.isActive() && answered == 0)
                                                        gate.start(0);
                                                    return answered == 2;
                                                }});
    EXPECT_EQ(left.join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(upgradeDialogs, 0);
    EXPECT_EQ(holdersMade, 0);
}

// The ordinary case beside the one above: the shell has its user and its full frame before it
// ends.
TEST(HomeShellScreen, AShownShellLeavesNothingInItsWindowWhenItEnds)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    const HomeShellSlots slots = slotsFor(userWithWorkspaces(true));
    const QStringList left = test::leftoversOf({.make = [&] { return new HomeShellScreen(slots, &window); },
                                                .opened = [](QWidget* shell) {
                                                    return static_cast<HomeShellScreen*>(shell)->phase()
                                                        == HomeShellScreen::Phase::shell;
                                                }});
    EXPECT_EQ(left.join(QStringLiteral("; ")).toStdString(), "");
}

TEST(RootApp, BuildsItsRouteTableOnceAndLeavesNoListenerOnTheThemeWhenItEnds)
{
    Store s;
    int builds = 0;
    RootApp::Options options;
    options.store = s.store;
    options.routerConfig = [&] {
        ++builds;
        // The root view starts at /my, so a table with this one route is enough.
        return std::vector<RouteDefinition> {
            {QStringLiteral("/my"), QStringLiteral("my"), RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }}};
    };
    options.animateTheme = false;
    // The root view is made and ended by the helper. The pointer lets the opened step reach it and
    // turns null when it is destroyed.
    QPointer<RootApp> root;
    const QStringList left = test::leftoversOf({.make = [&] {
                                                    root = new RootApp(options);
                                                    root->resize(800, 600);
                                                    return root.data();
                                                },
                                                .watched = {&ThemeController::instance()},
                                                .opened = [&](QWidget*) {
                                                    // Appearance changes rebuild the view, never the route table.
                                                    // System, light, dark and back to light.
                                                    for (int i = 0; i < 3; ++i)
                                                        root->appearance()->toggleThemeMode();
                                                    QApplication::processEvents();
                                                    return root->routerBuilds() == 1;
                                                }});
    EXPECT_EQ(left.join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(builds, 1);
    // The root view must not stay behind as the default window for overlays, or a later toast
    // would go to a destroyed widget.
    EXPECT_EQ(Overlay::defaultWindow(), nullptr);
}

// The third argument replaces the timer: it notes the delay and the action, so the test sees the
// 3000 ms without waiting and runs the action itself. The second event finds the reaction already
// under way and adds neither a toast nor a relaunch.
TEST(ExpiredLoginReaction, TwoUnauthorizedEventsGiveOneToastAndOneRelaunchThreeSecondsLater)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    int relaunches = 0;
    std::vector<std::pair<int, std::function<void()>>> scheduled; // the test clock
    ExpiredLoginReaction reaction(&window, [&] { ++relaunches; },
                                  [&](int ms, QObject*, std::function<void()> action) { scheduled.emplace_back(ms, action); });
    AuthState::instance().sendUnauthorized();
    AuthState::instance().sendUnauthorized();

    const auto toasts = shownToasts(&window);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, QStringLiteral("账号登录已失效，请重新登录~"));
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, 3000);
    EXPECT_EQ(relaunches, 0);
    scheduled[0].second();
    EXPECT_EQ(relaunches, 1);
}

// The menu starts at the avatar's left edge, 8 px below it: 8 + 24 + 8 = 40. If 300 px do not fit,
// it moves to 308 px from the right: 800 + 300 is past 1000, which gives 692. The card also hangs
// 8 px below its badge, 6 + 28 + 8 = 42, and ends at 322 + 240 = 562, 2 px past the badge's right
// edge.
TEST(HeaderOverlays, UserMenuSitsUnderTheAvatarAndMovesInFromTheRightEdge)
{
    const int W = 1000;
    EXPECT_EQ(userMenuPosition(QRect(W - 200, 8, 24, 24), W), QPoint(W - 308, 40));
    EXPECT_EQ(userMenuPosition(QRect(100, 8, 24, 24), W), QPoint(100, 40));
    EXPECT_EQ(userMenuPosition(QRect(700, 10, 24, 30), W), QPoint(700, 48)); // 700 + 300 is not past 1000
    EXPECT_EQ(pointsCardGeometry(QRect(500, 6, 60, 28)), QRect(322, 42, 240, 120));
}

TEST(HeaderOverlays, AMetricsChangeClosesThePointsCardAndMovesTheMenu)
{
    QWidget window;
    window.resize(1000, 600);
    auto* avatar = new QWidget(&window);
    avatar->setGeometry(900, 8, 24, 24);
    auto* badge = new QWidget(&window);
    badge->setGeometry(700, 6, 60, 28);
    window.show();
    HeaderOverlays overlays(&window);
    auto* menu = new QWidget();
    menu->setFixedHeight(200);
    overlays.showUserMenu(avatar, menu);
    overlays.showPointsCard(badge, new QWidget());
    EXPECT_TRUE(overlays.userMenuShown());
    EXPECT_TRUE(overlays.pointsCardShown());
    EXPECT_EQ(menu->pos(), QPoint(1000 - 308, 40));

    // At 1000 px the menu had been moved in to 692. At 1200 px, 900 + 300 just fits, so it returns
    // to the avatar's own x. The card is closed instead of moved.
    window.resize(1200, 600);
    QApplication::processEvents();
    EXPECT_FALSE(overlays.pointsCardShown());
    ASSERT_TRUE(overlays.userMenuShown());
    EXPECT_EQ(overlays.userMenu()->pos(), QPoint(900, 40));

    auto* layer = window.findChild<QWidget*>(QStringLiteral("userMenuLayer"));
    ASSERT_NE(layer, nullptr);
    // The layer lies behind the menu. The point is far left of the menu and below its 200 px, so
    // the click lands on the layer and closes the menu.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 500));
    EXPECT_FALSE(overlays.userMenuShown());
}

TEST(ThemeToggleHotKey, RegistersOncePerWindowLifetimeAndUnregistersAtTearDown)
{
    int registered = 0, unregistered = 0;
    std::function<void()> handler;
    QKeySequence keys;
    // Takes the place of the system's registration and keeps the handler, so the test can press
    // the key by calling it. The function it returns is what the shell calls to unregister.
    ThemeToggleHotKey::setSystemRegistrar([&](const QKeySequence& k, const QString& id, std::function<void()> onKeyDown) {
        ++registered;
        keys = k;
        handler = onKeyDown;
        EXPECT_FALSE(id.isEmpty());
        return std::function<void()>([&] { ++unregistered; });
    });
    Store s;
    // Lives outside the block below because the shell's toggleTheme slot refers to it. The block
    // ends the shell, so that the unregistering can be counted after it.
    AppearanceSettingsCubit cubit(s.store);
    {
        HomeShellSlots slots = slotsFor(userWithWorkspaces(true));
        slots.toggleTheme = [&] { cubit.toggleThemeMode(); };
        HomeShellScreen shell(slots);
        shell.resize(1000, 700);
        shell.show();
        QApplication::processEvents();
        shell.update();
        shell.resize(1100, 700); // rebuilding the layout registers nothing more
        QApplication::processEvents();
        EXPECT_EQ(registered, 1);
        EXPECT_EQ(keys, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        // Goes through the slot to the cubit, from system to light, and to dark with the second
        // press.
        handler();
        EXPECT_EQ(cubit.state().themeMode, ThemeMode::light);
        handler();
        EXPECT_EQ(cubit.state().themeMode, ThemeMode::dark);
        EXPECT_EQ(unregistered, 0);
    }
    EXPECT_EQ(unregistered, 1);
    // The registrar is kept on the class and refers to locals of this test, so it must not remain
    // set after the test returns.
    ThemeToggleHotKey::setSystemRegistrar({});
}

} // namespace
} // namespace ltt
