/*
 * Drives a studio's tasks tab with mouse clicks and direct calls against the test backend, then
 * checks what is on screen, which requests went out and which task stays selected. The fixture
 * signs the demo user in, shows one window and builds the page cubit; a test then usually calls
 * open(), which mounts the tab and waits for the seeded list. Requests are counted on the backend,
 * toasts are read from the window, and the tab's selection is compared with the process-wide
 * GlobalTaskSelectionState. That shared selection outlives a tab, so a test that opens several
 * tabs in turn has to mind what the previous one left there.
 */
#include "studio/tasks/board/studio_tasks_tab.h"

#include "studio/tasks/board/task_action_buttons.h"
#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"
#include "studio/tasks/global_task_cubit.h"
#include "studio/tasks/global_task_selection.h"
#include "studio/tasks/wizard/task_creation_view.h"
#include "studio/tasks/wizard/task_wizard_parts.h"

#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "local-backend/global_task_routes.h"
#include "local-backend/studio_routes.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "studio/studios/ai_studio_cubit.h"
#include "support/backend_test.h"
#include "support/screenshots.h"
#include "support/spin.h"
#include "support/view_lifecycle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <memory>

namespace ltt::studio::tasks::test {
namespace {

using ltt::test::spinUntil;
using Routes = backend::GlobalTaskRoutes;

// Takes the task by value so that the coroutine frame owns it while suspended. The flag is shared
// because the waiting caller may time out and return before the task ends. It is set only after
// the awaited task has finished, so a task that throws leaves it false.
QCoro::Task<> markDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// The demo user's seeded tasks assigned to the demo studio: ids 2 to 8, one per status after
// draft (2 assigned, 3 started, 4 in progress, 5 paused, 6 completed with artifacts, 7 failed,
// 8 cancelled). Task 1 is a draft without a studio and never shows in the tab.
class StudioTasksTabTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kStudioId = Routes::kDemoStudioId;
    // taskPath() appends an id and an operation to this path; the bare path is what listRequests()
    // counts.
    static constexpr const char* kListPath = GlobalTaskApiService::kBasePath;

    // The window has to exist before it becomes the overlay's default, and the process-wide theme
    // and selection are reset here because an earlier test may have changed them.
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        ThemeController::instance().setBrightness(Brightness::light, false);
        GlobalTaskSelectionState::clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 820);
        // Parented to the window, which owns the layout. With zero margins a tab added later fills
        // the whole window.
        new QVBoxLayout(m_window.get());
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        m_window->show();
        // toastTexts() looks for toasts in this window, so they have to be shown here.
        Overlay::setDefaultWindow(m_window.get());
        m_page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                 std::make_shared<VirtualHumanApiService>());
        m_studio.id = QString::fromLatin1(kStudioId);
        m_studio.name = QStringLiteral("小岚内容工作室");
    }
    // The order matters. The tab works on *m_page, so it goes while that cubit still exists. It
    // also goes before the window, which owns it as a child and would otherwise delete it first,
    // leaving m_tab dangling for a second delete.
    void TearDown() override
    {
        // Deleting null does nothing, which covers tests that never set m_tab or that reset it
        // after deleting their tab.
        delete m_tab;
        m_page->close();
        m_window.reset();
        m_page.reset();
        GlobalTaskSelectionState::clear();
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    // Mounts a new tab and spins until the seven seeded tasks are there and loading is over. The
    // wait is an EXPECT because ASSERT macros cannot be used in a function that returns a value,
    // so after a timeout the test carries on with a half-loaded tab. m_tab is overwritten without
    // a delete: a previous tab must be deleted first.
    StudioTasksTab* open()
    {
        m_tab = new StudioTasksTab(QString::fromLatin1(kStudioId), *m_page, m_studio);
        m_window->layout()->addWidget(m_tab);
        m_tab->show();
        EXPECT_TRUE(spinUntil([&] { return m_tab->tasks().size() == 7 && !m_tab->taskCubit().state().isLoading; }));
        return m_tab;
    }
    // Runs a coroutine to its end while the event loop turns. A failed ASSERT leaves only this
    // helper, not the calling test.
    void finish(QCoro::Task<> task)
    {
        auto done = std::make_shared<bool>(false);
        (void)markDone(std::move(task), done);
        ASSERT_TRUE(spinUntil([&] { return *done; }));
    }

    // Position in the tab's current list, or -1. selectByTap() and press() use it to pick a card,
    // which relies on the cards standing in the order of tasks(). For a missing id their cast to
    // size_t turns -1 into a huge index, never into some other card.
    int indexOf(const QString& id) const
    {
        const auto& tasks = m_tab->tasks();
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i].id == id)
                return int(i);
        return -1;
    }
    void selectByTap(const QString& id)
    {
        TaskCard* card = m_tab->listView()->cards().at(std::size_t(indexOf(id)));
        // The cards of a fresh list get their size once the layout has run.
        ASSERT_TRUE(spinUntil([&] { return card->isVisible() && card->width() > 100 && card->height() > 16; }));
        // The point (8, 8) is sure to lie on the card, since the wait above asks for more than 100
        // by 16 pixels.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(8, 8));
        // Checked without spinning: the tap has to select the task synchronously.
        ASSERT_TRUE(m_tab->selectedTask());
        ASSERT_EQ(m_tab->selectedTask()->id, id);
    }
    // Presses the card's button of `action`. The cards offer no cancel and no resume (a paused
    // task continues with start); those reach the tab as the host's action all the same.
    void press(const QString& id, TaskAction action)
    {
        TaskCard* card = m_tab->listView()->cards().at(std::size_t(indexOf(id)));
        ASSERT_TRUE(spinUntil([&] { return card->isVisible() && card->width() > 100 && card->height() > 16; }));
        // Buttons are matched by their action, so the test depends on neither caption nor
        // position.
        for (TaskActionButton* button : card->findChildren<TaskActionButton*>()) {
            if (button->action() == action) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                return;
            }
        }
        // Reached only when the card has no button for the action. That is accepted for cancel and
        // resume; another missing button fails here instead of being hidden by the direct call
        // below.
        ASSERT_TRUE(action == TaskAction::cancel || action == TaskAction::resume) << id.toStdString();
        m_tab->onTaskAction(id, action);
    }

    // Counts requests of whatever method on the list path, so tests compare it with a value taken
    // just before the action.
    std::size_t listRequests() const { return m_backend.requests(kListPath).size(); }
    // Requests are fetched by path alone, so the method is compared here; the comparison adds 1
    // for a match and 0 otherwise.
    std::size_t sent(const std::string& method, const std::string& path) const
    {
        std::size_t n = 0;
        for (const auto& r : m_backend.requests(path))
            n += r.method == method;
        return n;
    }
    // Reads the window afresh at each call, so it can be polled inside spinUntil().
    QStringList toastTexts() const
    {
        QStringList out;
        for (const ShownToast& t : shownToasts(m_window.get()))
            out << t.message;
        return out;
    }
    // Error toasts carry the backend's reason after a fixed prefix, so tests wait for the prefix
    // and look at the rest separately.
    bool toastStartingWith(const QString& prefix) const
    {
        for (const QString& text : toastTexts())
            if (text.startsWith(prefix))
                return true;
        return false;
    }
    // taskPath("2", "/start") gives the list path followed by /2/start; without a tail it is the
    // path of the task itself.
    static std::string taskPath(const char* id, const std::string& tail = {})
    {
        return std::string(kListPath) + "/" + id + tail;
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AIStudioCubit> m_page;
    Studio m_studio;
    // Owned by the window once it is in the layout. A test that deletes the tab must set this to
    // null, or TearDown() deletes it again.
    StudioTasksTab* m_tab = nullptr;
};

TEST_F(StudioTasksTabTest, opensWithOneListRequestForTheStudioAndShowsTheServersTotal)
{
    open();
    // open() returns after loading has ended, so a count of exactly one also shows that building
    // and showing the tab did not load the list twice.
    const auto lists = m_backend.requests(kListPath);
    ASSERT_EQ(lists.size(), 1u);
    // The query is searched for fragments, so the order of its parameters does not matter.
    EXPECT_NE(lists[0].query.find(std::string("assigned_studio_id=") + kStudioId), std::string::npos);
    EXPECT_NE(lists[0].query.find("page_size=50"), std::string::npos);
    EXPECT_EQ(m_tab->header()->badgeText(), QStringLiteral("7 个任务"));
    EXPECT_EQ(m_tab->listView()->cards().size(), 7u);
    EXPECT_FALSE(m_tab->previewPanel());
}

// Needs no backend and no tab, hence a plain TEST.
TEST(StudioTaskCount, isTheTotalUnlessItIsBelowOneThenTheLoadedTasks)
{
    struct Row {
        qint64 total;
        std::size_t loaded;
        qint64 shown;
    };
    // With 57 on the server and 50 loaded, 57 is shown. A total of 1 is the lowest that still
    // counts, even with nothing loaded; 0 and -1 fall back to the loaded tasks, giving 3 and 2,
    // and 0 when there are none.
    for (const Row& row : {Row {57, 50, 57}, Row {1, 0, 1}, Row {0, 3, 3}, Row {-1, 2, 2}, Row {0, 0, 0}})
        EXPECT_EQ(studioTaskCount(row.total, row.loaded), row.shown) << row.total << " " << row.loaded;
}

// Task 2 is assigned and gets start, task 5 is paused and gets resume; both must end in the same
// start request. The shared selection is not cleared between the passes, so in the second one it
// has to move from 2 to 5.
TEST_F(StudioTasksTabTest, startAndResumeSelectTheTaskBeforeTheStartRequest)
{
    for (const auto& [id, action] : std::vector<std::pair<QString, TaskAction>> {
             {QStringLiteral("2"), TaskAction::start}, {QStringLiteral("5"), TaskAction::resume}}) {
        SCOPED_TRACE(id.toStdString());
        open();
        const std::string start = taskPath(id.toLatin1().constData(), "/start");
        press(id, action);
        // Selected at once, while the start request has not even been sent.
        ASSERT_TRUE(m_tab->selectedTask());
        EXPECT_EQ(m_tab->selectedTask()->id, id);
        EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), id);
        EXPECT_TRUE(m_tab->previewPanel());
        // This holds only because the event loop has not turned since the click. A spin added
        // above would let the request go out.
        EXPECT_EQ(sent("POST", start), 0u);
        ASSERT_TRUE(spinUntil([&] { return m_tab->selectedTask()->status == GlobalTaskStatus::inProgress; }));
        EXPECT_EQ(sent("POST", start), 1u);
        // The success messages of create, pause, cancel and delete begin with these characters; a
        // start shows no such message.
        EXPECT_FALSE(toastStartingWith(QStringLiteral("任务")));
        delete m_tab;
        m_tab = nullptr;
        // The second pass counts its requests from zero.
        m_backend.clearRequests();
    }
}

TEST_F(StudioTasksTabTest, aRefusedStartShowsTheHoldersErrorAndStillReloads)
{
    open();
    Routes::refuse(m_backend, "start", "积分不足");
    // Taken after open(), so a higher count later can only come from a reload that followed the
    // refused start.
    const std::size_t lists = listRequests();
    press(QStringLiteral("2"), TaskAction::start);
    EXPECT_EQ(m_tab->selectedTask()->id, QStringLiteral("2"));
    ASSERT_TRUE(spinUntil([&] { return listRequests() > lists && !m_tab->taskCubit().state().isLoading; }));
    // The reason appears in exactly one toast, and the next check shows that it is not the tab's
    // own start message: the error is not reported twice.
    EXPECT_EQ(toastTexts().filter(QStringLiteral("积分不足")).size(), 1);
    EXPECT_FALSE(toastStartingWith(QStringLiteral("启动任务失败: ")));
    EXPECT_EQ(m_tab->selectedTask()->id, QStringLiteral("2"));
    EXPECT_TRUE(m_tab->previewPanel());
}

// Acts on tasks other than the selected one. Unlike start, these actions must not move the
// selection, neither right after the press nor once the backend has answered.
TEST_F(StudioTasksTabTest, pauseCancelAndDeleteAskNothingAndKeepAnotherSelectedTask)
{
    struct Row {
        const char* id;
        TaskAction action;
        std::string method;
        std::string tail;
        QString done;
    };
    open();
    selectByTap(QStringLiteral("3"));
    // Task 2 is used twice, cancelled and then deleted, so the delete has to stay last.
    for (const Row& row : {Row {"4", TaskAction::pause, "PUT", "/status", QStringLiteral("任务已暂停")},
                           Row {"2", TaskAction::cancel, "PUT", "/status", QStringLiteral("任务已取消")},
                           Row {"2", TaskAction::delete_, "DELETE", "", QStringLiteral("任务已删除")}}) {
        SCOPED_TRACE(row.id);
        press(QString::fromLatin1(row.id), row.action);
        EXPECT_EQ(m_tab->selectedTask()->id, QStringLiteral("3"));
        ASSERT_TRUE(spinUntil([&] { return toastTexts().contains(row.done); }));
        EXPECT_EQ(sent(row.method, taskPath(row.id, row.tail)), 1u);
        ASSERT_TRUE(m_tab->selectedTask());
        EXPECT_EQ(m_tab->selectedTask()->id, QStringLiteral("3"));
        // Compared with the present position instead of a fixed number, because removing a task
        // can shift the ones around it.
        EXPECT_EQ(m_tab->selectedIndex(), indexOf(QStringLiteral("3")));
        EXPECT_TRUE(m_tab->previewPanel());
        EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QStringLiteral("3"));
    }
    EXPECT_EQ(indexOf(QStringLiteral("2")), -1);
    // Asks the backend for its stored task, so the pause is proved beyond what the tab displays.
    EXPECT_EQ(Routes::task(m_backend, "4")["status"], "paused");
}

TEST_F(StudioTasksTabTest, deletingTheSelectedTaskClosesThePreviewAndClearsTheSharedSelection)
{
    open();
    selectByTap(QStringLiteral("7"));
    ASSERT_TRUE(m_tab->previewPanel());
    press(QStringLiteral("7"), TaskAction::delete_);
    ASSERT_TRUE(spinUntil([&] { return toastTexts().contains(QStringLiteral("任务已删除")); }));
    // Nothing more is awaited after the toast: by then the selection, the preview, the list and
    // the badge must already reflect the deletion.
    EXPECT_FALSE(m_tab->selectedTask());
    EXPECT_FALSE(m_tab->selectedIndex());
    EXPECT_FALSE(m_tab->previewPanel());
    EXPECT_FALSE(GlobalTaskSelectionState::selectedTaskId());
    EXPECT_EQ(m_tab->tasks().size(), 6u);
    EXPECT_EQ(m_tab->header()->badgeText(), QStringLiteral("6 个任务"));
}

// The counterpart of the refused start, which does reload. Here the list must not be requested
// again, and the selected task 3 stays as it was.
TEST_F(StudioTasksTabTest, aRefusedDeletePauseOrCancelShowsItsOwnErrorWithoutSuccessOrReload)
{
    // The operation names what the backend refuses. Pause and cancel are both status changes, so
    // they share "status" and differ only in their messages.
    struct Row {
        const char* id;
        TaskAction action;
        std::string operation;
        QString prefix;
        QString done;
    };
    open();
    selectByTap(QStringLiteral("3"));
    for (const Row& row : {Row {"2", TaskAction::delete_, "delete", QStringLiteral("删除任务失败: "), QStringLiteral("任务已删除")},
                           Row {"4", TaskAction::pause, "status", QStringLiteral("暂停任务失败: "), QStringLiteral("任务已暂停")},
                           Row {"2", TaskAction::cancel, "status", QStringLiteral("取消任务失败: "), QStringLiteral("任务已取消")}}) {
        SCOPED_TRACE(row.operation);
        Routes::refuse(m_backend, row.operation, "后端拒绝了操作");
        const std::size_t lists = listRequests();
        // A copy, so that it still describes the list from before the action if the tab changes
        // its own.
        const std::vector<GlobalTask> before = m_tab->tasks();
        press(QString::fromLatin1(row.id), row.action);
        ASSERT_TRUE(spinUntil([&] { return toastStartingWith(row.prefix); }));
        for (const QString& text : toastTexts())
            if (text.startsWith(row.prefix))
                EXPECT_TRUE(text.contains(QStringLiteral("后端拒绝了操作"))) << text.toStdString();
        EXPECT_FALSE(toastTexts().contains(row.done));
        EXPECT_EQ(listRequests(), lists);
        EXPECT_EQ(m_tab->selectedTask()->id, QStringLiteral("3"));
        EXPECT_EQ(m_tab->tasks().size(), before.size());
        Routes::refuse(m_backend, row.operation, "");
    }
}

// The page size is 50. With 7 tasks the new one is the eighth and lies on the reloaded page, so it
// gets selected. With 57 the page is already full without it, so the tab has nothing to select.
TEST_F(StudioTasksTabTest, aCreatedTaskIsSelectedOnlyWhenItIsOnTheFirstReloadedPage)
{
    for (const int extra : {0, 50}) {
        SCOPED_TRACE(extra);
        (void)Routes::task(m_backend, "2"); // seeds the demo tasks
        m_backend.withState([&](backend::Json& state) {
            backend::Json& tasks = state["global_tasks"]["tasks"];
            // Copied by value, because push_back may reallocate the array and would leave a
            // reference into it dangling.
            const backend::Json model = tasks[1];
            for (int i = 0; i < extra; ++i) {
                backend::Json copy = model;
                // Ids 1000 to 1049 stay clear of the seeded ones.
                copy["id"] = std::to_string(1000 + i);
                tasks.push_back(copy);
            }
        });
        // open() cannot be used here, as it waits for exactly seven tasks; the second pass loads
        // min(50, 57) = 50.
        m_tab = new StudioTasksTab(QString::fromLatin1(kStudioId), *m_page, m_studio);
        m_window->layout()->addWidget(m_tab);
        m_tab->show();
        ASSERT_TRUE(spinUntil([&] { return m_tab->tasks().size() == std::size_t(std::min(50, 7 + extra)); }));

        // The server's total, not tasks().size(), which a page caps at 50. The badge must grow by
        // one even when the new task is not loaded.
        const qint64 before = m_tab->taskCubit().state().total;
        CreateGlobalTaskRequest request;
        request.title = QStringLiteral("新品周报");
        request.description = QStringLiteral("整理新品一周的数据");
        request.assignedStudioId = QString::fromLatin1(kStudioId);
        finish(m_tab->createTask(request));
        EXPECT_TRUE(toastTexts().contains(QStringLiteral("任务创建成功")));
        EXPECT_EQ(m_tab->header()->badgeText(), QString::number(before + 1) + QStringLiteral(" 个任务"));
        if (extra == 0) {
            ASSERT_TRUE(m_tab->selectedTask());
            EXPECT_EQ(m_tab->selectedTask()->title, QStringLiteral("新品周报"));
            EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), m_tab->selectedTask()->id);
            EXPECT_TRUE(m_tab->previewPanel());
        } else {
            EXPECT_FALSE(m_tab->selectedTask());
            EXPECT_FALSE(m_tab->previewPanel());
        }
        delete m_tab;
        m_tab = nullptr;
        // The first pass leaves the new task as the shared selection, which the next tab would
        // otherwise look for.
        GlobalTaskSelectionState::clear();
    }
}

TEST_F(StudioTasksTabTest, theWizardOpensInPlaceAndARefusedCreationKeepsItOpenWithItsTexts)
{
    open();
    QTest::mouseClick(m_tab->header()->createButton(), Qt::LeftButton);
    ASSERT_TRUE(m_tab->isCreating());
    // Kept to compare later: after the refusal it must be the same widget, not a rebuilt one with
    // the texts filled in again.
    TaskCreationView* wizard = m_tab->creationView();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->fixedStudioMode());
    EXPECT_FALSE(m_tab->listView());
    EXPECT_FALSE(m_tab->header());

    Routes::refuse(m_backend, "create", "任务数量已达上限");
    // Sends the text one character at a time as key events. Chinese characters have no Qt key
    // code, so Key_unknown is sent and the text argument carries the character.
    auto type = [](QWidget* field, const QString& text) {
        field->setFocus();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    type(wizard->infoStep()->titleEdit(), QStringLiteral("周报汇总"));
    type(wizard->infoStep()->descriptionEdit(), QStringLiteral("整理本周的数据并写成一份报告"));
    QWidget* create = wizard->header()->createButton();
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
    ASSERT_TRUE(spinUntil([&] { return toastStartingWith(QStringLiteral("创建任务失败: ")); }));
    // The toast may come before the wizard has left its loading state, so that is awaited too
    // before the texts are checked and the button is pressed again.
    ASSERT_TRUE(spinUntil([&] { return !wizard->state().isLoading; }));
    EXPECT_TRUE(m_tab->isCreating());
    EXPECT_EQ(m_tab->creationView(), wizard);
    EXPECT_EQ(wizard->infoStep()->titleEdit()->text(), QStringLiteral("周报汇总"));
    EXPECT_EQ(wizard->infoStep()->descriptionEdit()->toPlainText(), QStringLiteral("整理本周的数据并写成一份报告"));
    EXPECT_EQ(toastTexts().filter(QStringLiteral("创建任务失败")).size(), 1);
    EXPECT_TRUE(toastTexts().filter(QStringLiteral("创建任务失败")).front().contains(QStringLiteral("任务数量已达上限")));

    // Sent again once the server accepts: the wizard gives way to the list with the new task.
    Routes::refuse(m_backend, "create", "");
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
    ASSERT_TRUE(spinUntil([&] { return !m_tab->isCreating(); }));
    // The wizard has closed, so neither wizard nor create may be used from here on.
    EXPECT_FALSE(m_tab->creationView());
    ASSERT_TRUE(m_tab->selectedTask());
    EXPECT_EQ(m_tab->selectedTask()->title, QStringLiteral("周报汇总"));
    EXPECT_EQ(m_tab->tasks().size(), 8u);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("任务创建成功")));
}

// Opens the wizard by a direct call, since the click on the header's button is covered by the test
// above.
TEST_F(StudioTasksTabTest, cancellingTheWizardReturnsToTheList)
{
    open();
    m_tab->showCreation();
    ASSERT_TRUE(m_tab->creationView());
    QTest::mouseClick(m_tab->creationView()->header()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !m_tab->isCreating(); }));
    EXPECT_TRUE(m_tab->listView());
    EXPECT_EQ(m_tab->listView()->cards().size(), 7u);
}

// An empty result does not clear the selection, whereas a loaded list that lacks the held task
// does, as the next test shows.
TEST_F(StudioTasksTabTest, aStateWithoutTasksKeepsTheSelectionThatIsHeldProcessWide)
{
    open();
    selectByTap(QStringLiteral("4"));
    GlobalTaskCriteria nothing;
    // The studio stays in the criteria, so only the search text empties the list.
    nothing.assignedStudioId = QString::fromLatin1(kStudioId);
    nothing.search = QStringLiteral("没有这样的任务");
    finish(m_tab->taskCubit().applyFilter(nothing));
    EXPECT_TRUE(m_tab->tasks().empty());
    ASSERT_TRUE(m_tab->selectedTask());
    EXPECT_EQ(m_tab->selectedTask()->id, QStringLiteral("4"));
    EXPECT_TRUE(m_tab->previewPanel());
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QStringLiteral("4"));
}

// Task 6 is in the studio's list. Task 1 is the draft without a studio, so the tab cannot find it
// and must clear the shared id as well.
TEST_F(StudioTasksTabTest, aSelectionMadeElsewhereIsFoundAgainAndOneNotInTheListIsCleared)
{
    for (const auto& [held, kept] : std::vector<std::pair<QString, bool>> {{QStringLiteral("6"), true},
                                                                           {QStringLiteral("1"), false}}) {
        SCOPED_TRACE(held.toStdString());
        // Set before open(), because the tab looks for the held task when its list arrives.
        GlobalTaskSelectionState::setSelectedTaskId(held);
        open();
        EXPECT_EQ(bool(m_tab->selectedTask()), kept);
        EXPECT_EQ(bool(m_tab->previewPanel()), kept);
        EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId().has_value(), kept);
        delete m_tab;
        m_tab = nullptr;
    }
}

TEST_F(StudioTasksTabTest, theResultsLinkIsOfferedOnlyWithArtifactsAndOpensTheKnowledgePageForThisStudio)
{
    auto page = [](const QString& path) {
        return RouteDefinition {path, path.mid(1), RoutePlacement::shell,
                                [path](const RouteExtra&) -> QWidget* { return new QLabel(path); }};
    };
    Router router({page(QStringLiteral("/my")), page(QStringLiteral("/ai_studio_v2/task_knowledge_detail"))});
    // Takes a pointer to the router, so it is declared after it and destroyed before it.
    NavigationHistory history(&router);
    open();
    selectByTap(QStringLiteral("7"));
    // Task 7 failed and has no artifacts, so the link must be missing altogether, not merely
    // disabled.
    EXPECT_FALSE(m_tab->previewPanel()->findChild<QWidget*>(QStringLiteral("outputDetails")));
    selectByTap(QStringLiteral("6"));
    auto* details = m_tab->previewPanel()->findChild<KitButtonBase*>(QStringLiteral("outputDetails"));
    ASSERT_TRUE(details);
    // The remade section gets its size once the layout has run.
    ASSERT_TRUE(spinUntil([&] { return details->height() > 0; }));
    QTest::mouseClick(details, Qt::LeftButton, {}, details->rect().center());
    ASSERT_EQ(history.backStack().back().path, QStringLiteral("/ai_studio_v2/task_knowledge_detail"));
    const QVariantMap args = history.backStack().back().extra.toMap();
    EXPECT_EQ(args.value(QStringLiteral("taskId")).toString(), QStringLiteral("6"));
    EXPECT_EQ(args.value(QStringLiteral("taskTitle")).toString(), m_tab->selectedTask()->title);
    EXPECT_EQ(args.value(QStringLiteral("returnSource")).value<TaskDetailReturnSource>(), TaskDetailReturnSource::studioDetail);
    EXPECT_EQ(args.value(QStringLiteral("studioId")).toString(), QString::fromLatin1(kStudioId));
}

TEST_F(StudioTasksTabTest, closingTheTabClosesItsHolderAndKeepsTheSharedSelection)
{
    open();
    selectByTap(QStringLiteral("3"));
    // A QPointer does not own the cubit and turns null if the cubit is destroyed.
    QPointer<GlobalTaskCubit> cubit(&m_tab->taskCubit());
    bool closed = false;
    // Connected before the delete, since the signal comes while the tab is being torn down.
    QObject::connect(cubit.data(), &StateHolderBase::closed, [&] { closed = true; });
    delete m_tab;
    m_tab = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QStringLiteral("3"));
}

TEST_F(StudioTasksTabTest, aTabClosedWhileItsTaskIsPolledLeavesNothingRunning)
{
    // Task 4 is in progress. Held before the tab exists, it is selected on load, and its preview
    // starts polling without a click.
    GlobalTaskSelectionState::setSelectedTaskId(QStringLiteral("4"));
    const QStringList left = ltt::test::leftoversOf({
        .make = [&]() -> QWidget* {
            // Kept in a local and not in m_tab, so TearDown() does not try to delete this tab as
            // well.
            auto* tab = new StudioTasksTab(QString::fromLatin1(kStudioId), *m_page, m_studio, m_window.get());
            m_window->layout()->addWidget(tab);
            return tab;
        },
        .watched = {m_page.get()},
        .opened = [](QWidget* view) {
            auto* tab = static_cast<StudioTasksTab*>(view);
            // The tab counts as open only when polling is under way and the fade is over. The
            // panel is tested first because it is null until the held task has been found.
            return tab->previewPanel() && tab->previewPanel()->isPolling() && !tab->isFading();
        },
    });
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral("; ")).toStdString();
}

// Adds nothing but a suite name of its own, so the pictures can be run or filtered apart from the
// checks.
class StudioTasksTabGallery : public StudioTasksTabTest {};

TEST_F(StudioTasksTabGallery, theListWithAPreviewAndTheWizardInBothThemes)
{
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        open();
        selectByTap(QStringLiteral("6"));
        QWidget* frame = m_tab->previewPanel()->findChild<QWidget*>(QStringLiteral("panelFrame"));
        // Waits until the panel's frame rests at x = 0 without a graphics effect; otherwise the
        // picture would catch it in mid-animation.
        ASSERT_TRUE(spinUntil([&] { return !m_tab->isFading() && frame->x() == 0 && !frame->graphicsEffect(); }));
        const QString list = ltt::test::galleryFile(QStringLiteral("studio-tasks-tab-list-%1.png").arg(theme));
        ASSERT_TRUE(m_window->grab().save(list)) << list.toStdString();

        m_tab->showCreation();
        ASSERT_TRUE(spinUntil([&] {
            if (!m_tab->creationView())
                return false;
            // Waits only for animations that end. A loop count of -1 means endless in Qt, so
            // waiting for those would run into the timeout.
            for (const QVariantAnimation* a : m_tab->creationView()->findChildren<QVariantAnimation*>())
                if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1)
                    return false;
            return true;
        }));
        const QString wizard = ltt::test::galleryFile(QStringLiteral("studio-tasks-tab-wizard-%1.png").arg(theme));
        ASSERT_TRUE(m_window->grab().save(wizard)) << wizard.toStdString();
        delete m_tab;
        m_tab = nullptr;
        GlobalTaskSelectionState::clear();
    }
}

} // namespace
} // namespace ltt::studio::tasks::test
