/*
 * Runs the planned-creation page in a window against a local backend and checks its calendar,
 * panels, guide and handling of route requests. The fixture registers a task store that the page
 * and the tests share, and replaces the task editor with an opener that records each request, so a
 * test can play the editor by calling the request's callbacks. Tasks are put into the backend with
 * addTask(), usually before openPage(), which returns once the accounts and the month have loaded.
 * Results are read from the calendar, the store's state, the open panels and the requests the
 * backend received. A second fixture derived from the first saves screenshots in both themes.
 */
#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "local-backend/task_routes.h"
#include "shell/router.h"
#include "support/backend_test.h"
#include "tasks/planned/calendar_month.h"
#include "tasks/planned/planned_calendar_area.h"
#include "tasks/planned/planned_creation_guide.h"
#include "tasks/planned/planned_creation_page.h"
#include "tasks/planned/task_editor_opener.h"
#include "tasks/planned/task_panel.h"
#include "tasks/planned_creation_bloc.h"

#include "kit/theme.h"
#include "support/screenshots.h"
#include "tasks/planned/calendar_day_cell.h"
#include "tasks/planned/task_detail_dialog.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::tasks::planned {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;

// At most one page lives at a time, in m_page. A test that deletes it has to set the pointer to
// null, because TearDown() deletes it again otherwise.
class PlannedCreationPageTest : public ltt::test::BackendTest {
protected:
    // The order matters: sign in first, then create and register the store, then install the
    // opener, so that all of it is in place when a test opens the page.
    void SetUp() override
    {
        BackendTest::SetUp();
        signInOnAStoreOfItsOwn(m_folder.path());
        m_store = std::make_shared<PlannedCreationBloc>();
        ServiceRegistry::instance().registerSingleton<PlannedCreationBloc>(m_store);
        // Marked as shown by default, or the guide would lie over the page in tests that are not
        // about it.
        setGuideShown(true);
        TaskEditorOpener opener;
        // Records the request and opens nothing. The request carries the callbacks, so a test can
        // answer as the editor would.
        opener.openNewTask = [this](const QWidget*, NewTaskEditorRequest request) { m_newEditors.push_back(std::move(request)); };
        opener.openExistingTask = [this](const QWidget*, ExistingTaskEditorRequest request) { m_editEditors.push_back(std::move(request)); };
        setTaskEditorOpener(opener);
        m_window.resize(1280, 800);
        m_window.show();
    }
    // Takes things down from the outside in: panels, then the page, then the opener, store and
    // registry the page relies on, and the backend last.
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // A closed panel can stay in the list for a while, so wait until it is empty before
        // deleting the page.
        spinUntil([] { return ModalPanel::openPanels().empty(); });
        // Deleted here rather than left to its parent window, which goes only after the store has
        // been closed. Deleting null does nothing.
        delete m_page;
        setTaskEditorOpener({});
        m_store->close();
        ServiceRegistry::instance().reset();
        BackendTest::TearDown();
    }
    // Only the text true counts as shown; the other case stores the word no, with which the guide
    // is expected to appear.
    void setGuideShown(bool shown)
    {
        (void)ServiceRegistry::instance().get<KeyValueStorage>()->set(QStringLiteral("has_shown_planned_creation_tutorial"),
                                                                       shown ? QStringLiteral("true") : QStringLiteral("no"));
    }
    // Creates the page as a child of the window and waits until both loads have ended. It
    // overwrites m_page, so delete an earlier page first.
    PlannedCreationPage* openPage(std::optional<QVariantMap> extra = std::nullopt)
    {
        PlannedCreationPageDeps deps;
        // Read at each call, so a test can change m_running while the page is open.
        deps.runningTask = [this] { return m_running; };
        deps.expandRunnerPanel = [] {};
        m_page = new PlannedCreationPage(std::move(extra), deps, &m_window);
        m_page->resize(m_window.size());
        m_page->show();
        // The calendar area may be null at first, hence the check before asking it about its
        // loads.
        EXPECT_TRUE(spinUntil([&] { return m_page->calendarArea() && !m_page->calendarArea()->isLoadingAccounts()
                                           && !m_page->calendarArea()->isLoadingMonth(); }));
        return m_page;
    }
    // Writes straight into the backend, past the store, so the page learns of the task only when
    // it loads the month. Returns the new id, or an empty string if there is none.
    std::string addTask(const std::string& title, const QDateTime& when, const std::string& status = "scheduled")
    {
        const auto task = backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                                       {{"title", title}, {"scheduledTime", toStd(taskWireTime(when))}, {"status", status}});
        return task.value("id", std::string());
    }
    // Counts POST requests whose path ends in the suffix: /delete matches the deletion of whatever
    // task, while a full path narrows it to one.
    int requestsTo(const std::string& suffix) const
    {
        int count = 0;
        for (const auto& request : m_backend.requests()) {
            // The length is compared first, because subtracting a longer suffix from a shorter
            // path would wrap around in unsigned arithmetic.
            if (request.method == "POST" && request.path.size() >= suffix.size()
                && request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++count;
        }
        return count;
    }
    // Returns the first T found in an open panel, either as its content or somewhere inside it, or
    // null if there is none.
    template <typename T>
    static T* openContent()
    {
        for (ModalPanel* panel : ModalPanel::openPanels()) {
            // Panels on their way out are still listed, and counting them would report a dialog
            // the user has already dismissed.
            if (panel->isClosed())
                continue;
            if (auto* content = qobject_cast<T*>(panel->content()))
                return content;
            if (auto* inside = panel->content() ? panel->content()->findChild<T*>() : nullptr)
                return inside;
        }
        return nullptr;
    }
    // Builds what a route hands to the page. The timestamp tells one request from the next;
    // without a title the initTitle key is left out altogether.
    static QVariantMap routeExtra(bool open, qint64 timestamp, const std::optional<QString>& title = std::nullopt)
    {
        QVariantMap extra {{"autoOpenTaskEditor", open}, {"date", QDateTime::currentDateTime()}, {"timestamp", timestamp}};
        if (title)
            extra.insert(QStringLiteral("initTitle"), *title);
        return extra;
    }
    // Returns a copy from the store's current list, so changing it leaves the store alone. An
    // unknown id fails the test and gives a default task, which keeps the caller running.
    PlannedTask storedTask(const QString& id) const
    {
        for (const PlannedTask& task : m_store->state().tasks) {
            if (task.id == id)
                return task;
        }
        ADD_FAILURE() << "no task " << id.toStdString();
        return {};
    }

    // First of the members and so the last to be destroyed, after the objects that may use the
    // folder.
    QTemporaryDir m_folder;
    QWidget m_window;
    std::shared_ptr<PlannedCreationBloc> m_store;
    // Belongs to m_window as a child; null while no page is open.
    PlannedCreationPage* m_page = nullptr;
    std::vector<NewTaskEditorRequest> m_newEditors;
    std::vector<ExistingTaskEditorRequest> m_editEditors;
    // The id of the task the runner is working on, or empty when it is idle.
    std::optional<QString> m_running;
};

// A request is acted on once per timestamp: the repeat with 1 is ignored although its content is
// the same, and 2 opens the editor again.
TEST_F(PlannedCreationPageTest, routeRequestOpensTheEditorForTodayWithItsTitleOnce)
{
    openPage(routeExtra(true, 1, QStringLiteral("城市夜跑")));
    ASSERT_TRUE(spinUntil([&] { return m_newEditors.size() == 1; }));
    EXPECT_EQ(m_newEditors[0].day.date(), QDate::currentDate());
    EXPECT_EQ(m_newEditors[0].initialTitle, QStringLiteral("城市夜跑"));
    EXPECT_FALSE(m_newEditors[0].virtualHumans.empty());
    m_page->takeRouteExtra(routeExtra(true, 1, QStringLiteral("城市夜跑")));
    // That nothing opens can only be seen by waiting a while; spinUntil() has no event to wait for
    // here.
    spinFor(300);
    EXPECT_EQ(m_newEditors.size(), 1u);
    m_page->takeRouteExtra(routeExtra(true, 2, QStringLiteral("城市夜跑")));
    EXPECT_TRUE(spinUntil([&] { return m_newEditors.size() == 2; }));
}

TEST_F(PlannedCreationPageTest, aRequestNotToOpenNeverOpensTheEditor)
{
    openPage(routeExtra(false, 1));
    // The timestamp is new, so it is the flag alone that keeps the editor closed.
    m_page->takeRouteExtra(routeExtra(false, 2));
    spinFor(400);
    EXPECT_TRUE(m_newEditors.empty());
}

// Going to the same path twice has to keep the page and pass it the new extra instead of building
// a second one.
TEST_F(PlannedCreationPageTest, theRouterHandsANewExtraToTheShownPage)
{
    Router router({{QStringLiteral("/planned_creation"), QStringLiteral("planned_creation"), RoutePlacement::shell,
                    [this](const RouteExtra& extra) {
                        PlannedCreationPageDeps deps;
                        deps.expandRunnerPanel = [] {};
                        // Stored in m_page too, so TearDown() removes it before the store is
                        // closed.
                        m_page = new PlannedCreationPage(extra.toMap(), deps, &m_window);
                        return m_page;
                    }}});
    router.go(QStringLiteral("/planned_creation"), routeExtra(true, 1));
    QWidget* first = router.currentPage();
    // The limit is given here because this wait also covers the page's first load, which
    // openPage() handles in the other tests.
    ASSERT_TRUE(spinUntil([&] { return m_newEditors.size() == 1; }, 8'000));
    router.go(QStringLiteral("/planned_creation"), routeExtra(true, 2));
    EXPECT_EQ(router.currentPage(), first);
    EXPECT_TRUE(spinUntil([&] { return m_newEditors.size() == 2; }));
}

// Asks the store to remove a task that does not exist, which makes the deletion fail and replaces
// the calendar with the error view.
TEST_F(PlannedCreationPageTest, anErrorShowsTheErrorViewUntilBack)
{
    openPage();
    m_store->add(planned_creation_event::RemoveTask {QStringLiteral("missing")});
    ASSERT_TRUE(spinUntil([&] { return m_page->showsErrorView(); }));
    // Only the prefix is compared, since the rest is the reason reported for the failure.
    EXPECT_TRUE(m_page->errorViewMessage().startsWith(QStringLiteral("删除任务失败: ")));
    m_page->pressErrorBack();
    // Back has to do both: take the error view away and bring the calendar back.
    EXPECT_TRUE(spinUntil([&] { return !m_page->showsErrorView() && m_page->calendarArea(); }));
}

TEST_F(PlannedCreationPageTest, submittingANewTaskSendsOneCreate)
{
    openPage();
    m_page->calendarArea()->openTaskEditor(QDateTime::currentDateTime());
    // Asserted without a wait, because the opener is called within openTaskEditor() itself.
    ASSERT_EQ(m_newEditors.size(), 1u);
    PlannedTask task;
    task.title = QStringLiteral("新任务");
    task.scheduledTime = QDateTime::currentDateTime().addSecs(600);
    // Stands in for the user pressing create in the real editor.
    m_newEditors[0].onCreate(task);
    // Both conditions are needed: the store may still count as settled before it starts on the
    // event, and the list shows that the task has arrived.
    ASSERT_TRUE(spinUntil([&] { return m_store->isSettled() && !m_store->state().tasks.empty(); }));
    EXPECT_EQ(requestsTo("/api/v1/ai/tasks/create"), 1);
    // The calendar follows the store's state and may be a turn behind it, so this waits as well.
    EXPECT_TRUE(spinUntil([&] { return !m_page->calendarArea()->tasksByDay().empty(); }));
}

// The sheet's edit entry leads to the task panel and not directly to the editor, so no editor
// request may have been recorded.
TEST_F(PlannedCreationPageTest, editInTheLongPressSheetOpensTheTaskPanel)
{
    const QString id = QString::fromStdString(addTask("长按任务", QDateTime::currentDateTime().addSecs(3600)));
    openPage();
    ASSERT_TRUE(spinUntil([&] { return !m_store->state().tasks.empty(); }));
    m_page->calendarArea()->showTaskActions(storedTask(id));
    QWidget* edit = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // Keeps the first match over all rounds and goes on waiting until it is visible, since a
        // click needs a shown widget.
        for (ModalPanel* panel : ModalPanel::openPanels())
            edit = edit ? edit : panel->findChild<QWidget*>(QStringLiteral("sheetEdit"));
        return edit && edit->isVisible();
    }));
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return openContent<TaskPanel>() != nullptr; }));
    EXPECT_TRUE(m_editEditors.empty());
}

// Tries the three ways to delete the running task, then deletes another one to show that the block
// applies to that task alone.
TEST_F(PlannedCreationPageTest, theRunnersTaskIsNotDeletedFromThePanelOrTheSheet)
{
    const QString running = QString::fromStdString(addTask("执行中", QDateTime::currentDateTime(), "inProgress"));
    // Also in progress, so the status cannot be what decides; only the id in m_running differs.
    const QString other = QString::fromStdString(addTask("另一个", QDateTime::currentDateTime().addSecs(60), "inProgress"));
    m_running = running;
    openPage();
    ASSERT_TRUE(spinUntil([&] { return m_store->state().tasks.size() == 2; }));

    TaskPanelInputs inputs;
    inputs.task = storedTask(running);
    // Wires the panel to the page's own functions, so the rule under test is the page's and not a
    // copy in the test.
    inputs.onDelete = [this](const PlannedTask& t) { m_page->requestTaskRemoval(t); };
    inputs.mayDelete = [this](const PlannedTask& t) { return m_page->mayDeleteTask(t); };
    auto* panel = new TaskPanel(inputs);
    showTaskPanel(panel, m_page);
    panel->triggerAction(QStringLiteral("删除"));
    m_page->calendarArea()->confirmTaskDeletion(storedTask(running));
    // Third attempt, after the panel's action and the sheet's confirmation. It goes straight to
    // the page, so the guard cannot sit only in the widgets.
    m_page->requestTaskRemoval(storedTask(running));
    spinFor(200);
    EXPECT_FALSE(openContent<DangerConfirmPrompt>());
    int warnings = 0;
    // The comparison adds 1 for each matching toast and 0 for others, so three refused attempts
    // add up to 3.
    for (const ShownToast& toast : shownToasts(&m_window))
        warnings += toast.kind == ToastKind::warning && toast.message == QStringLiteral("正在执行的任务不能删除");
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(requestsTo("/delete"), 0);

    m_page->calendarArea()->confirmTaskDeletion(storedTask(other));
    DangerConfirmPrompt* prompt = nullptr;
    // Assigns while it waits, so prompt points to the visible dialog when the wait succeeds.
    ASSERT_TRUE(spinUntil([&] { return (prompt = openContent<DangerConfirmPrompt>()) && prompt->isVisible(); }));
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return requestsTo("/api/v1/ai/tasks/" + other.toStdString() + "/delete") == 1; }));
    EXPECT_TRUE(spinUntil([&] { return m_store->state().tasks.size() == 1; }));
}

// Goes to the next month and back, then reads the calendar with no wait in between.
TEST_F(PlannedCreationPageTest, aCachedMonthShowsAtOnce)
{
    addTask("本月", QDateTime::currentDateTime().addSecs(120));
    openPage();
    ASSERT_TRUE(spinUntil([&] { return !m_page->calendarArea()->tasksByDay().empty(); }));
    PlannedCalendarArea* area = m_page->calendarArea();
    const QDate today = QDate::currentDate();
    // Counts from the first of the month, so 31 January leads to 1 February.
    area->changeFocusedMonth(QDate(today.year(), today.month(), 1).addMonths(1));
    // No task was added for that month, so an empty calendar shows that the switch has taken
    // place.
    ASSERT_TRUE(spinUntil([&] { return m_store->isSettled() && area->tasksByDay().empty(); }));
    area->goToToday();
    // Read right after the call: there has been no time for a reply, so the tasks must come from
    // what the store kept.
    EXPECT_FALSE(area->tasksByDay().empty());
}

// Loads both months first, so the move has to correct two cached lists; with only one loaded, a
// fresh load could hide a stale entry.
TEST_F(PlannedCreationPageTest, aTaskMovedToAnotherMonthLeavesTheOldMonthAndShowsInTheNewOne)
{
    const QDate today = QDate::currentDate();
    // The 15th exists in every month, and five days later is the 20th, still in the same month
    // whatever today is.
    const QDate thisMonth(today.year(), today.month(), 15);
    const QDate nextMonth = thisMonth.addMonths(1);
    const QDate newDay = nextMonth.addDays(5);
    const QString moved = QString::fromStdString(addTask("搬到下月", QDateTime(thisMonth, QTime(10, 0))));
    const QString staying = QString::fromStdString(addTask("下月原有", QDateTime(nextMonth, QTime(9, 0))));
    openPage();
    PlannedCalendarArea* area = m_page->calendarArea();
    // Created after openPage(), so the signal from the first load is not counted.
    QSignalSpy settled(area, &PlannedCalendarArea::monthLoadSettled);
    // Remembers the count before switching and waits for it to rise; otherwise the signal of an
    // earlier switch would end the wait at once.
    const auto show = [&](const QDate& day) {
        const qsizetype before = settled.count();
        area->changeFocusedMonth(day);
        return spinUntil([&] { return settled.count() > before && m_store->isSettled(); });
    };
    // Looks the day up with find(), so a day without tasks gives an empty list.
    const auto idsOn = [&](const QDate& day) {
        QStringList ids;
        const auto found = area->tasksByDay().find(day);
        if (found != area->tasksByDay().end())
            for (const PlannedTask& task : found->second)
                ids << task.id;
        return ids;
    };
    // Looks into the store's lists by month rather than at the calendar, so it can check a month
    // that is not on screen. Noon is merely some time within the day.
    const auto monthHolds = [&](const QDate& day, const QString& id) {
        const auto month = m_store->state().tasksByMonth.find(monthKey(QDateTime(day, QTime(12, 0))));
        return month != m_store->state().tasksByMonth.end()
               && std::any_of(month->second.begin(), month->second.end(), [&](const PlannedTask& t) { return t.id == id; });
    };
    ASSERT_TRUE(show(thisMonth));
    ASSERT_TRUE(idsOn(thisMonth).contains(moved));
    ASSERT_TRUE(show(nextMonth)); // both months are cached from here on
    ASSERT_TRUE(show(thisMonth));

    PlannedTask task = storedTask(moved);
    task.scheduledTime = QDateTime(newDay, QTime(10, 0));
    (void)m_page->requestTaskUpdate(task);
    // Exactly one update request, and the store is done with it, before the caches are checked.
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/update") == 1 && m_store->isSettled(); }));
    EXPECT_FALSE(idsOn(thisMonth).contains(moved));
    EXPECT_FALSE(monthHolds(thisMonth, moved));
    // Checked before next month is shown again, so the entry comes from handling the update and
    // not from a reload.
    EXPECT_TRUE(monthHolds(newDay, moved));

    ASSERT_TRUE(show(nextMonth));
    // Compares whole lists: the moved task is alone on the 20th and the other one alone on the
    // 15th, with no duplicates.
    EXPECT_EQ(idsOn(newDay), QStringList {moved});
    EXPECT_EQ(idsOn(nextMonth), QStringList {staying});
    ASSERT_TRUE(show(thisMonth));
    EXPECT_FALSE(idsOn(thisMonth).contains(moved)) << "the old copy is gone from its old day";
    for (const PlannedTask& shown : m_store->state().tasks)
        EXPECT_NE(shown.id, moved) << "the old month's list no longer holds it";
}

// Skipping on the second page must store the mark, and a page opened afterwards must respect it.
TEST_F(PlannedCreationPageTest, theGuideShowsOnceAndSkippingMarksItShown)
{
    setGuideShown(false);
    openPage();
    PlannedCreationGuide* guide = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (guide = openContent<PlannedCreationGuide>()) != nullptr; }));
    guide->goToPage(1);
    QTest::mouseClick(guide->findChild<QWidget*>(QStringLiteral("guideSkip")), Qt::LeftButton);
    // Waits for the stored value itself; ok() is checked first because a failed read holds no
    // value.
    ASSERT_TRUE(spinUntil([&] {
        const auto value = ServiceRegistry::instance().get<KeyValueStorage>()->get(QStringLiteral("has_shown_planned_creation_tutorial"));
        return value.ok() && *value == QStringLiteral("true");
    }));
    // Set to null straight away, so TearDown() does not delete the old page again should the test
    // stop here.
    delete m_page;
    m_page = nullptr;
    // A second page on the same storage, as if the user came back later.
    openPage();
    spinFor(300);
    EXPECT_FALSE(openContent<PlannedCreationGuide>());
}

} // namespace
} // namespace ltt::tasks::planned

namespace ltt::tasks::planned {
namespace {

// Screenshots of the planned-creation screens in both themes, in the build's gallery/planned-gallery.
class PlannedGallery : public PlannedCreationPageTest {
protected:
    // Waits for movement to end before grabbing the whole window, panels included; month in the
    // light theme becomes month-light.png.
    void shoot(const QString& name)
    {
        spinFor(450);
        const QString theme = appColors().brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(m_window.grab().save(ltt::test::galleryFile(QStringLiteral("planned-gallery/%1-%2.png").arg(name, theme))));
    }
    // Waits until the list is empty, so a panel still closing does not appear in the next picture.
    void closePanels()
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        spinUntil([] { return ModalPanel::openPanels().empty(); });
    }
    // Takes the colour in use at the moment of the call, so it has to run after the theme is set,
    // and again after each change.
    void paintWindow()
    {
        m_window.setAutoFillBackground(true);
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, appColors().windowBackground);
        m_window.setPalette(palette);
    }
};

// Seeds one set of tasks and goes through the same screens once per theme, with a new page each
// time. The dates are chosen so that the seeded days fall in the current month whatever today is.
TEST_F(PlannedGallery, eachScreenInBothThemes)
{
    const QDate today = QDate::currentDate();
    // Day 10 gives 8 and day 4 gives 2; day 3 goes forward to 5, as two days back could leave the
    // month.
    const QDate busy = today.day() > 3 ? today.addDays(-2) : today.addDays(2);
    // Paired with the titles by index. The screens below take the first task as the completed one
    // and the third as the one in progress, so keep those places.
    const char* statuses[] = {"completed", "failed", "inProgress", "scheduled", "paused", "timeout", "cancelled", "scheduled", "scheduled", "completed"};
    const char* titles[] = {"城市夜跑：年轻人的新社交方式", "AI 绘画入门", "春季护肤指南", "周末露营清单", "家常菜十道", "读书笔记", "数码好物",
                            "健身计划", "理财小课堂", "旅行攻略"};
    // Starts at 08:15 and adds an hour per task up to 17:15, all on one day, to fill a single cell
    // past what it would normally hold.
    for (int i = 0; i < 10; ++i)
        addTask(titles[i], QDateTime(busy, QTime(8 + i, 15)), statuses[i]);
    addTask("今日头条选题", QDateTime(today, QTime(20, 30)));
    // Day 24 gives 27 and day 25 gives 21, which again stays within the month.
    addTask("小红书种草笔记", QDateTime(today.addDays(today.day() < 25 ? 3 : -4), QTime(9, 0)));
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        paintWindow();
        // The previous round ended at a width of 599 for the guide, so the full size is set again.
        m_window.resize(1280, 800);
        openPage();
        // Tasks on at least two days show that the month has really arrived and not just the empty
        // grid.
        ASSERT_TRUE(spinUntil([&] { return m_page->calendarArea()->tasksByDay().size() >= 2; }));
        shoot(QStringLiteral("month"));
        CalendarMonthGrid* grid = m_page->calendarArea()->grid();
        // Day 19 gives 24 and day 20 gives 5. An offset of 5 or -15 meets none of the seeded days,
        // which lie at 0, 2, -2, 3 or -4 from today.
        CalendarDayCell* empty = grid->cellFor(today.day() < 20 ? today.addDays(5) : today.addDays(-15));
        ASSERT_TRUE(empty);
        // Sent directly to the cell, so the picture does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(empty, &enter);
        shoot(QStringLiteral("hover"));
        CalendarDayCell* cell = grid->cellFor(busy);
        ASSERT_TRUE(cell);
        grid->openDayTasksPopup(busy, cell->inputs().tasks, cell->markerRow());
        shoot(QStringLiteral("popup"));
        closePanels();
        // A copy, dressed up with a result, logs and publishing targets for the pictures; the
        // stored task does not change.
        PlannedTask completed = cell->inputs().tasks.front();
        completed.executionResult = Json {{"content", "## 城市夜跑\n\n夜跑正在成为年轻人新的社交方式。`跑团` 每周三次。"}};
        completed.executionLogs = {QStringLiteral("开始创作"), QStringLiteral("生成文章完成"), QStringLiteral("警告：配图数量不足"),
                                   QStringLiteral("发布成功")};
        completed.shouldPublish = true;
        completed.targetPlatformIds = {QStringLiteral("toutiao")};
        completed.targetAccountIds = {QStringLiteral("acc-1")};
        // Given a cell, the panel is attached to it; the later call with null shows it as a dialog
        // instead.
        m_page->calendarArea()->showTaskPanel(completed, cell);
        shoot(QStringLiteral("anchored-panel"));
        closePanels();
        showTaskDetailDialog(new TaskDetailDialog(completed, {}, {}), m_page);
        shoot(QStringLiteral("detail-dialog"));
        closePanels();
        // The third of the seeded tasks, the one in progress, so a progress value makes sense on
        // it.
        PlannedTask running = cell->inputs().tasks[2];
        running.progress = 0.456;
        m_page->calendarArea()->showTaskPanel(running, nullptr);
        shoot(QStringLiteral("dialog-panel"));
        closePanels();
        // Takes the guide at a wide and a narrow size, to show both layouts.
        for (const int width : {1280, 599}) {
            m_window.resize(width, 800);
            // Pages count from 0 but file names from 1: page 3 at width 599 is saved as
            // guide-4-599.
            for (const int page : {0, 1, 3, 4}) {
                auto* guide = new PlannedCreationGuide;
                guide->setFixedSize(m_window.size());
                ModalPanelSettings settings;
                // Places the panel in the top left corner; with the guide fixed to the window's
                // size it covers the window completely.
                settings.position = [](QSize, QSize) { return QPoint(0, 0); };
                openModalPanel(guide, m_page, settings);
                guide->goToPage(page);
                shoot(QStringLiteral("guide-%1-%2").arg(page + 1).arg(width));
                closePanels();
            }
        }
        // The next round opens its own page, which is then built in the other theme.
        delete m_page;
        m_page = nullptr;
        // Lets requests still under way finish before the next page uses the same store.
        spinUntil([&] { return m_store->isSettled(); });
    }
    // The theme is shared by the process, so it is put back for the tests that follow.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::tasks::planned
