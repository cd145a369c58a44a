/*
 * Drives the studio home through its route extras, header buttons, tabs and hooks, and checks what
 * reaches the list, the task board, the guide and the notifications. Most tests set the hooks, the
 * stored guide value or the backend data first, then open the root and wait for loading to end,
 * because the home takes these up while it opens and the header exists only after loading. Waits
 * and poll ticks run by hand, while animations, toasts and dialogs are awaited by spinning the
 * event loop.
 */
#include "home_fixture.h"

#include "shell/route_table.h"
#include "studio/studios/ui/detail/create_studio_dialog.h"
#include "studio/studios/ui/home/studio_home_header.h"
#include "studio/studios/ui/home/tasks_segment_view.h"
#include "studio/studios/ui/list/studio_list_view.h"

#include <QApplication>
#include <QEnterEvent>
#include <QVariantAnimation>

namespace ltt::studio::test {
namespace {

using backend::Json;
using ltt::test::spinUntil;

// A missing text and an empty one are different values here: task(false) has neither text, while a
// task opened by a title alone carries an empty description.
QuickCreateTaskData task(bool open, std::optional<QString> title = std::nullopt,
                         std::optional<QString> description = std::nullopt)
{
    return {open, std::move(title), std::move(description)};
}

// Each row runs an extra through both steps, extras to arguments and arguments to quick task. One
// text is enough to open a task, and the other then becomes empty instead of missing. Numbers in
// place of text count as absent, so segment 2 with title 3 gives "studios" and no task. An unknown
// segment text is kept as it is.
TEST(StudioHomeRouteExtras, theSegmentAndTheHandedOverTaskComeFromTextExtrasOnly)
{
    const struct {
        const char* name;
        QVariant extra;
        const char* segment;
        QuickCreateTaskData quickTask;
    } cases[] = {
        {"tasks with a title only",
         QVariantMap {{"activeSegment", QStringLiteral("tasks")}, {"quickTaskTitle", QStringLiteral("A")}}, "tasks",
         task(true, QStringLiteral("A"), QString())},
        {"a description only", QVariantMap {{"quickTaskDescription", QStringLiteral("D")}}, "studios",
         task(true, QString(), QStringLiteral("D"))},
        {"both texts", QVariantMap {{"quickTaskTitle", QStringLiteral("T")}, {"quickTaskDescription", QStringLiteral("D")}},
         "studios", task(true, QStringLiteral("T"), QStringLiteral("D"))},
        {"an empty map", QVariantMap {}, "studios", task(false)},
        {"no extra", QVariant(), "studios", task(false)},
        {"not a map", QVariant(QStringLiteral("tasks")), "studios", task(false)},
        {"values that are not text", QVariantMap {{"activeSegment", 2}, {"quickTaskTitle", 3}}, "studios", task(false)},
        {"another segment text", QVariantMap {{"activeSegment", QStringLiteral("other")}}, "other", task(false)},
    };
    for (const auto& c : cases) {
        const StudioHomeArgs args = studioHomeArgsFromExtras(c.extra);
        EXPECT_EQ(args.activeSegment, QString::fromLatin1(c.segment)) << c.name;
        // The row name and the text form of the task say which row failed and what it produced.
        EXPECT_EQ(quickTaskFromArgs(args), c.quickTask) << c.name << ": " << textForm(quickTaskFromArgs(args)).toStdString();
    }
}

TEST(StudioHomeRouteExtras, theRouteHandsTheReadExtrasToTheHomePage)
{
    std::optional<StudioHomeArgs> received;
    // The page builder is shared by the whole process and captures a local by reference, so it is
    // cleared again before this test returns. A plain widget stands for the page, which keeps the
    // test to the routing alone.
    routePages().studioHome = [&](const StudioHomeArgs& args) {
        received = args;
        return new QWidget;
    };
    // The built page has no parent here, so the test deletes it itself.
    delete buildRoutePage(QStringLiteral("/ai_studio_v2"), QVariantMap {{"activeSegment", QStringLiteral("tasks")}});
    routePages().studioHome = {};
    ASSERT_TRUE(received);
    EXPECT_EQ(received->activeSegment, QStringLiteral("tasks"));
    EXPECT_FALSE(received->quickTaskOpen);
}

using StudioHomePageTest = HomeTest;

// Follows a task the whole way: the route extra becomes the controller's value, the board is
// created with it, and the board's handled callback withdraws it again.
TEST_F(StudioHomePageTest, aTaskHandedOverByTheRouteReachesTheBoardOfTheTasksSegment)
{
    useFakeBoard();
    openRoot(QVariantMap {{"activeSegment", QStringLiteral("tasks")}, {"quickTaskTitle", QStringLiteral("A")}});
    // Checked before the event loop runs, while the first load is still pending and no header has
    // been built.
    EXPECT_TRUE(page()->showsLoading());
    EXPECT_FALSE(page()->header());
    waitForContent();
    ASSERT_EQ(m_boards.size(), 1u);
    // The task was set before the board existed, so it arrives as the initial value and not as a
    // hand-over.
    EXPECT_EQ(m_boards[0]->initial, task(true, QStringLiteral("A"), QString()));
    ASSERT_TRUE(page()->tasksView());
    EXPECT_EQ(page()->segmentBody(), page()->tasksView());
    EXPECT_EQ(page()->tasksView()->board(), m_boards[0]->widget.data());

    // The board reports the task handled: the page withdraws it and the board hears so.
    m_boards[0]->handled();
    EXPECT_EQ(page()->quickTaskController().value(), task(false));
    ASSERT_EQ(m_boards[0]->handOvers.size(), 1u);
    EXPECT_EQ(m_boards[0]->handOvers[0], task(false));
}

// An extra of 42 is read like no extra at all. The board hook is set, yet no board is made, since
// that waits until the tasks segment is shown.
TEST_F(StudioHomePageTest, anExtraThatIsNotAMapShowsTheListWithoutATaskAndWithoutABoard)
{
    useFakeBoard();
    openRoot(QVariant(42));
    waitForContent();
    EXPECT_EQ(page()->activeSegment(), QStringLiteral("studios"));
    ASSERT_TRUE(page()->listView());
    EXPECT_EQ(page()->segmentBody(), page()->listView());
    EXPECT_FALSE(page()->tasksView());
    EXPECT_TRUE(m_boards.empty());
    EXPECT_EQ(page()->quickTaskController().value(), task(false));
}

TEST_F(StudioHomePageTest, switchingFadesOnceLeavingTasksWithdrawsTheTaskAndComingBackDoesNotReopenIt)
{
    useFakeBoard();
    openRoot();
    waitForContent();
    // The first showing of the content counts as a run, so the counter stands at 1 before any
    // switch. Asking for the segment already shown adds none.
    EXPECT_EQ(page()->segmentFadeRuns(), 1);
    page()->switchSegment(QStringLiteral("studios"));
    EXPECT_EQ(page()->segmentFadeRuns(), 1);

    page()->switchSegment(QStringLiteral("tasks"));
    EXPECT_EQ(page()->segmentFadeRuns(), 2);
    EXPECT_EQ(page()->segmentFade()->duration(), 100);
    // Read straight after the switch, before the event loop can advance the 100 ms animation.
    EXPECT_EQ(page()->segmentFade()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(page()->segmentBody(), page()->tasksView());
    page()->switchSegment(QStringLiteral("tasks"));
    EXPECT_EQ(page()->segmentFadeRuns(), 2);

    // The board already exists, so the request reaches it as a hand-over. Leaving the segment then
    // withdraws the task, which gives the two entries expected below.
    page()->requestQuickCreateTask();
    ASSERT_EQ(m_boards.size(), 1u);
    page()->switchSegment(QStringLiteral("studios"));
    EXPECT_EQ(page()->quickTaskController().value(), task(false));
    const std::vector<QuickCreateTaskData> expected = {task(true), task(false)};
    EXPECT_EQ(m_boards[0]->handOvers, expected);

    // The withdrawn value must hold on return: the same two hand-overs and no third one that would
    // open the task again.
    page()->switchSegment(QStringLiteral("tasks"));
    EXPECT_EQ(page()->tasksView()->quickTask(), task(false));
    EXPECT_EQ(m_boards[0]->handOvers, expected);
    // The fade ends with the segment fully shown.
    ASSERT_TRUE(spinUntil([&] { return page()->segmentFade()->state() == QAbstractAnimation::Stopped; }));
    // The fade works through an effect on the body's parent, which has to be gone once the
    // animation has stopped.
    EXPECT_FALSE(page()->segmentBody()->parentWidget()->graphicsEffect());
}

TEST_F(StudioHomePageTest, anEqualHandOverReachesNoListenerAndTheSegmentKeepsTheLatestValue)
{
    useFakeBoard();
    openRoot(QVariantMap {{"activeSegment", QStringLiteral("tasks")}, {"quickTaskTitle", QStringLiteral("A")}});
    waitForContent();
    // Equal to the value the board was created with, so the controller notifies nobody and the
    // board's hand-overs stay empty.
    page()->quickTaskController().setValue(task(true, QStringLiteral("A"), QString()));
    EXPECT_TRUE(m_boards[0]->handOvers.empty());
    // A different value goes to both listeners: the segment keeps it and the board gets exactly
    // one hand-over.
    page()->quickTaskController().setValue(task(true, QStringLiteral("B"), QStringLiteral("b")));
    EXPECT_EQ(page()->tasksView()->quickTask(), task(true, QStringLiteral("B"), QStringLiteral("b")));
    EXPECT_EQ(m_boards[0]->handOvers.size(), 1u);
}

TEST_F(StudioHomePageTest, createTaskSwitchesToTheBoardFromTheListAndStaysOnTheBoard)
{
    useFakeBoard();
    openRoot();
    waitForContent();
    click(page()->header()->actionBar()->createTaskButton());
    EXPECT_EQ(page()->activeSegment(), QStringLiteral("tasks"));
    // One run for the first showing and one for the switch to the board.
    EXPECT_EQ(page()->segmentFadeRuns(), 2);
    ASSERT_EQ(m_boards.size(), 1u);
    // The board was made before the request and hears it as a hand-over.
    EXPECT_EQ(m_boards[0]->initial, task(false));
    EXPECT_EQ(m_boards[0]->handOvers, std::vector<QuickCreateTaskData> {task(true)});

    // Withdraws the first task. Without this the second click would set an equal value, which
    // reaches no listener, and the board would hear nothing.
    m_boards[0]->handled();
    click(page()->header()->actionBar()->createTaskButton());
    // Already on the board, so the second click adds no fade.
    EXPECT_EQ(page()->segmentFadeRuns(), 2);
    EXPECT_EQ(page()->quickTaskController().value(), task(true));
    EXPECT_EQ(m_boards[0]->handOvers.back(), task(true));
}

TEST_F(StudioHomePageTest, theTabsSwitchSegmentsAndAnotherSegmentTextShowsTheListWithNoTabSelected)
{
    // The unknown text stays the active segment, so the list is shown as the fallback while
    // neither tab matches it.
    openRoot(QVariantMap {{"activeSegment", QStringLiteral("elsewhere")}});
    waitForContent();
    EXPECT_EQ(page()->segmentBody(), page()->listView());
    // The same items are used after every switch below, so the tabs must outlive a change of
    // segment.
    const auto& items = page()->header()->segmentTabs()->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0]->isSelected());
    EXPECT_FALSE(items[1]->isSelected());
    click(items[1]);
    EXPECT_EQ(page()->activeSegment(), QStringLiteral("tasks"));
    EXPECT_TRUE(items[1]->isSelected());
    // No board joined the home: the segment says what it will hold.
    ASSERT_TRUE(page()->tasksView());
    EXPECT_TRUE(page()->tasksView()->showsPlaceholder());
    click(items[0]);
    EXPECT_EQ(page()->segmentBody(), page()->listView());
    EXPECT_TRUE(items[0]->isSelected());
    EXPECT_FALSE(items[1]->isSelected());
}

TEST_F(StudioHomePageTest, aTabGrowsSlightlyUnderThePointerAndShrinksBackWhenItLeaves)
{
    openRoot();
    waitForContent();
    SegmentTabItem* item = page()->header()->segmentTabs()->items()[1];
    // Sent by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(item, &enter);
    // Waits for the exact end value, since the scale passes through values in between while it
    // animates.
    ASSERT_TRUE(spinUntil([&] { return item->scale() == StudioHomeMetrics::kTabHoverScale; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item, &leave);
    ASSERT_TRUE(spinUntil([&] { return item->scale() == 1.0; }));
}

TEST_F(StudioHomePageTest, aFailedFirstListLoadIsLeftToTheListsErrorView)
{
    // Has to be in place before the root opens, because opening starts the first list load.
    m_backend.route("GET", StudioApiServiceImpl::kStudiosPath,
                    [](const backend::Call&) { return backend::Reply::fail(1, "列表坏了"); });
    openRoot();
    // A failed load also ends the loading state; otherwise this wait would run out.
    waitForContent();
    const StudioListState& list = m_root->cubit().listCubit().state();
    ASSERT_TRUE(list.errorMessage);
    EXPECT_TRUE(list.errorMessage->contains(QStringLiteral("列表坏了")));
    // The list shows its own error, so a toast would tell the user the same thing twice.
    EXPECT_TRUE(shownToasts(m_window.get()).empty());
    EXPECT_EQ(page()->segmentBody(), page()->listView());

    // Errors of the other holders still reach the user once, and are cleared.
    (void)m_root->cubit().detailCubit().loadStudio(QStringLiteral("missing"));
    // Waits until the detail error is really set, so the next call starts with an error waiting to
    // be reported.
    ASSERT_TRUE(spinUntil([&] { return m_root->cubit().detailCubit().state().errorMessage.has_value(); }));
    (void)m_root->cubit().selectStudio(QStringLiteral("missing"));
    ASSERT_TRUE(spinUntil([&] { return !shownToasts(m_window.get()).empty(); }));
    // Reporting clears the detail error, while the list keeps its own, because its error view
    // still needs it.
    EXPECT_FALSE(m_root->cubit().detailCubit().state().errorMessage);
    EXPECT_TRUE(m_root->cubit().listCubit().state().errorMessage);
}

TEST_F(StudioHomePageTest, theStudioFiguresAreTheServerTotalAndTheMembersOfTheLoadedStudios)
{
    // 25 studios of the demo user, studio i with i % 4 members: one page of 20 is loaded.
    Json stored = backend::StudioRoutes::studios(m_backend);
    // The demo studio serves as the pattern, so the generated studios carry the same fields as a
    // stored one. The asserts stop the test before a missing studio or member is copied.
    Json pattern;
    for (const Json& s : stored)
        if (s.value("id", std::string()) == backend::StudioRoutes::kDemoStudioId)
            pattern = s;
    ASSERT_FALSE(pattern.is_null());
    ASSERT_FALSE(pattern["members"].empty());
    const Json member = pattern["members"][0];
    Json studios = Json::array();
    int loadedMembers = 0;
    for (int i = 0; i < 25; ++i) {
        Json s = pattern;
        // Studio and member ids are made unique, such as "home-5" and "home-5-0", so that no two
        // entries can be taken for the same one.
        s["id"] = "home-" + std::to_string(i);
        s["name"] = "工作室" + std::to_string(i);
        s["members"] = Json::array();
        for (int m = 0; m < i % 4; ++m) {
            Json one = member;
            one["id"] = s["id"].get<std::string>() + "-" + std::to_string(m);
            one["studio_id"] = s["id"];
            s["members"].push_back(one);
        }
        // The first 20 studios hold five rounds of 0 + 1 + 2 + 3 members, which is 30. All 25
        // would hold 36, so the check tells a sum over the loaded page from one over everything
        // stored.
        if (i < 20)
            loadedMembers += i % 4;
        studios.push_back(s);
    }
    backend::StudioRoutes::setStudios(m_backend, studios);

    openRoot();
    waitForContent();
    ASSERT_EQ(m_root->cubit().listCubit().state().items.size(), 20u);
    const StudioStatsChip* chip = page()->header()->statsChip();
    // The total is 25 although only 20 items are loaded, so it cannot be the length of the list.
    EXPECT_EQ(chip->studioTotal(), 25);
    EXPECT_EQ(chip->memberTotal(), loadedMembers);
}

TEST_F(StudioHomePageTest, createStudioOpensTheCreationDialogOnThePagesHolder)
{
    openRoot();
    waitForContent();
    click(page()->header()->actionBar()->createStudioButton());
    CreateStudioDialog* dialog = nullptr;
    // The dialog is found by the type of a panel's content, and the search is repeated while the
    // event loop runs until it turns up.
    ASSERT_TRUE(spinUntil([&] {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (auto* shown = qobject_cast<CreateStudioDialog*>(panel->content()))
                dialog = shown;
        return dialog != nullptr;
    }));
}

// --- the guide --------------------------------------------------------------------------------

TEST_F(StudioHomePageTest, aGuideNotSeenOpensOnceAfterBothWaits)
{
    // Only the exact text "true" counts as seen: a missing value, "false" and even "TRUE" all lead
    // to the guide.
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("false")),
                                                 std::optional<QString>(QStringLiteral("TRUE"))}) {
        setGuideValue(stored);
        m_clock = {};
        openRoot();
        // The first wait starts as the root opens, without waiting for the content to load.
        ASSERT_EQ(m_clock.waitLengths, std::vector<int> {500});
        EXPECT_EQ(openGuides(), 0);
        // Ending the 500 ms wait runs the check, which starts the 300 ms wait. The same call ends
        // that one too, as it goes on until none is pending.
        m_clock.endWaits();
        EXPECT_EQ(m_clock.waitLengths, (std::vector<int> {500, 300}));
        ASSERT_TRUE(spinUntil([] { return openGuides() == 1; })) << stored.value_or(QStringLiteral("none")).toStdString();
        closeGuides();
        // Shown once during the page's life: a second check finds the flag set.
        (void)page()->showTutorial();
        EXPECT_EQ(openGuides(), 0);
        // Each pass needs a new page, because the shown flag lives in the page.
        delete m_root.data();
    }
}

TEST_F(StudioHomePageTest, aGuideSeenDoesNotOpenButTheGuideButtonOpensItAgain)
{
    setGuideValue(QStringLiteral("true"));
    openRoot();
    m_clock.endWaits();
    // The check finds the guide seen and stops there, so no 300 ms wait follows.
    EXPECT_EQ(m_clock.waitLengths, std::vector<int> {500});
    EXPECT_EQ(openGuides(), 0);
    waitForContent();
    // The button passes over the stored value, and the second click below shows that it passes
    // over the page's own shown flag as well.
    click(page()->header()->actionBar()->guideButton());
    ASSERT_TRUE(spinUntil([] { return openGuides() == 1; }));
    closeGuides();
    click(page()->header()->actionBar()->guideButton());
    ASSERT_TRUE(spinUntil([] { return openGuides() == 1; }));
}

TEST_F(StudioHomePageTest, leavingTheHomeWithinEitherWaitOpensNoGuide)
{
    // Within the first wait.
    openRoot();
    // The wait's context goes with the root, so the clock drops the wait and the check never runs.
    // The recorded lengths therefore stay at the single 500.
    delete m_root.data();
    m_clock.endWaits();
    EXPECT_EQ(m_clock.waitLengths, std::vector<int> {500});

    // Within the second: the check has run, the guide has not.
    m_clock = {};
    openRoot();
    ASSERT_EQ(m_clock.waits.size(), 1u);
    // Run by hand because endWaits would also end the 300 ms wait it starts. The copy is taken out
    // first, since running it adds to the very list it came from.
    HandClock::Wait first = m_clock.waits.front();
    m_clock.waits.clear();
    first.run();
    ASSERT_EQ(m_clock.waitLengths, (std::vector<int> {500, 300}));
    delete m_root.data();
    m_clock.endWaits();
    EXPECT_EQ(openGuides(), 0);
}

TEST_F(StudioHomePageTest, aGuideAskedForByAPageNoLongerShownSaysSoAndOpensNothing)
{
    setGuideValue(QStringLiteral("true"));
    openRoot();
    // A hidden root still exists, so the page itself has to notice that it is not on show.
    m_root->hide();
    testing::internal::CaptureStdout();
    (void)page()->showTutorial(true);
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(console.contains(QStringLiteral("❌ Widget 未 mounted，无法显示弹窗")));
    EXPECT_EQ(openGuides(), 0);
    // The refused attempt must not count as shown, or a later check would skip the guide.
    EXPECT_FALSE(page()->tutorialShown());
}

// --- the unread poll ------------------------------------------------------------------------

TEST_F(StudioHomePageTest, theUnreadCountsAreAskedForAtStartThenAtEveryTickAndNeverAfterTheHomeClosed)
{
    // The hooks hold these locals by reference, so the home is deleted further down while they
    // still exist.
    int refreshes = 0;
    bool closed = false;
    QWidget* root = nullptr;
    std::vector<QWidget*> bellsTapped;
    studioHomeHooks().notificationHolder = [&](QWidget* r) {
        root = r;
        return StudioNotifications {std::make_shared<QObject>(), [&] { ++refreshes; }, [&] { closed = true; }};
    };
    studioHomeHooks().notificationButton = [](const StudioNotifications&, std::function<void()> onTap, QWidget* parent) {
        return new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("bell"), std::move(onTap), parent);
    };
    // The centre receives the tapped bell itself, along with the notifications the holder hook
    // made.
    studioHomeHooks().notificationCenter = [&](QWidget* bell, const StudioNotifications& n) {
        EXPECT_TRUE(n.holder);
        bellsTapped.push_back(bell);
    };
    openRoot();
    EXPECT_EQ(root, m_root.data());
    waitForContent();
    // The first refresh comes with the start of the home, before any tick.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(m_clock.pollIntervals, std::vector<int> {30'000});
    testing::internal::CaptureStdout();
    m_clock.tick();
    m_clock.tick();
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    // One refresh at the start and one for each of the two ticks. Each tick also prints one line.
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(console.count(QStringLiteral("🔄 轮询")), 2);

    QWidget* bell = page()->header()->actionBar()->bell();
    click(bell);
    EXPECT_EQ(bellsTapped, std::vector<QWidget*> {bell});

    delete m_root.data();
    EXPECT_TRUE(closed);
    // The hand clock still delivers ticks after their context has gone, so the home's own callback
    // has to do nothing by then.
    m_clock.tick();
    EXPECT_EQ(refreshes, 3);
}

TEST_F(StudioHomePageTest, withoutTheNotificationsThereIsNoBellAndNoPoll)
{
    // The set-up cleared the hooks, so there is no holder to refresh and the poll is never
    // registered.
    openRoot();
    waitForContent();
    EXPECT_FALSE(page()->header()->actionBar()->bell());
    EXPECT_TRUE(m_clock.pollIntervals.empty());
}

TEST_F(StudioHomePageTest, theRealClockPollsWithARepeatingTimerThatGoesWithTheHeader)
{
    int refreshes = 0;
    studioHomeHooks().notificationHolder = [&](QWidget*) {
        return StudioNotifications {std::make_shared<QObject>(), [&] { ++refreshes; }, {}};
    };
    StudioHomeClock fast;
    // Shortens the poll from 30 seconds to 20 ms. The root is built directly because openRoot
    // would hand it the hand clock.
    fast.unreadPollMs = 20;
    m_root = new AIStudioRoot(StudioHomeArgs {}, fast, m_window.get());
    m_root->show();
    waitForContent();
    // More than the one refresh at the start, so at least two must come from the timer, which
    // shows that it repeats.
    ASSERT_TRUE(spinUntil([&] { return refreshes >= 3; }));
    // Looked up by name under the header, which has to own it. The guarded pointer turns null when
    // the timer is destroyed with the root.
    QPointer<QObject> timer = page()->header()->findChild<QObject*>(QStringLiteral("studioHomePoll"));
    ASSERT_TRUE(timer);
    delete m_root.data();
    EXPECT_FALSE(timer);
}

} // namespace
} // namespace ltt::studio::test
