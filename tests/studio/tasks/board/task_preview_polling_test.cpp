/*
 * Drives a task preview panel against a local back end and checks when it reads its task, when it
 * stops, and what each answer does to the panel, the shared task list and the points balance. The
 * fixture signs in, loads the list into one cubit and puts panels under a host that carries that
 * cubit; an answer travels from the back end through the panel into the cubit, where the tests
 * look it up again. Evidence comes from three sides: the requests the back end recorded, the
 * panel's captured console lines and its own state. The second half adds a host that feeds every
 * list state back into a list view and a panel, closing the loop. Most waiting is done by spinning
 * the event loop, because answers and ticks arrive only there.
 */
#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"

#include "task_board_fixture.h"

#include "core/network.h"
#include "core/user_bloc.h"
#include "shell/provided_holders.h"
#include "local-backend/global_task_routes.h"
#include "studio/tasks/global_task_api_service.h"
#include "support/backend_test.h"
#include "support/view_lifecycle.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;

// The panel's console lines while a test runs.
class ConsoleLines {
public:
    // Clears what an earlier test left, since the list is static and outlives each instance. The
    // handler must be a plain function pointer, so the lambda can capture nothing and reaches the
    // lines through lines(). Messages with another prefix are dropped while the handler is
    // installed; they are not passed on to the previous one.
    ConsoleLines()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.startsWith(QLatin1String("TaskPreviewPanel: ")))
                lines().push_back(message);
        });
    }
    // Puts the earlier handler back, so two instances must be destroyed in the reverse order of
    // their construction.
    ~ConsoleLines() { qInstallMessageHandler(m_previous); }

    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    // Counts by prefix, so kStarted alone counts the starts of every task while kStarted plus an
    // id counts one task's. With one-digit ids no id is the beginning of another.
    static int count(const QString& prefix)
    {
        int n = 0;
        for (const QString& line : lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// These must match the panel's wording to the letter, as the tests compare whole lines or
// prefixes. kFailed also introduces the notice that polling slows down, so a line with it need not
// mean that a request failed.
const QString kStarted = QStringLiteral("TaskPreviewPanel: 启动任务轮询 - TaskId: ");
const QString kStopped = QStringLiteral("TaskPreviewPanel: 停止任务轮询");
const QString kSucceeded = QStringLiteral("TaskPreviewPanel: 轮询成功 - Status: ");
const QString kFailed = QStringLiteral("TaskPreviewPanel: 轮询失败 - Error: ");

// The seeded demo tasks: one per status, ids 1 to 8 in the order of the statuses; 4 is in
// progress at 40 and gains 20 per read, 3 has started and stays where it is.
class TaskPreviewPollingTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_service = std::make_shared<GlobalTaskApiService>();
        m_cubit = std::make_shared<GlobalTaskCubit>(m_service);
        m_host = std::make_unique<TaskHost>(m_cubit);
        m_host->resize(480, 900);
        m_host->show();
        (void)ltt::test::awaitTask([](std::shared_ptr<GlobalTaskCubit> cubit) -> QCoro::Task<bool> {
            co_await cubit->loadTasks(true);
            co_return true;
        }(m_cubit));
        ASSERT_EQ(m_cubit->state().items.size(), 8u);
        // Drops the requests of the sign-in and the list load, so that the tests count from zero
        // and may even expect no request at all.
        m_backend.clearRequests();
    }
    // The host goes first and takes its child panels with it, so none of them is left to use the
    // cubit once it is closed or the back end once the base class tears it down.
    void TearDown() override
    {
        m_host.reset();
        m_cubit->close();
        BackendTest::TearDown();
    }

    // Returns a copy, so a test can alter it without touching the cubit's list. An unknown id
    // marks the test as failed but does not end it; the caller goes on with a default task.
    GlobalTask listed(const QString& id) const
    {
        for (const GlobalTask& task : m_cubit->state().items) {
            if (task.id == id)
                return task;
        }
        ADD_FAILURE() << "no listed task " << id.toStdString();
        return {};
    }
    // The host owns the panel, so a test deletes it only when its going is the point. The interval
    // is set before show(), as a panel polls only while it is shown. Use a short interval to see
    // ticks, or 60'000 to rule them out, so that each read seen must come from opening the panel
    // or from setTask().
    TaskPreviewPanel* open(const QString& id, int intervalMs)
    {
        auto* panel = new TaskPreviewPanel({listed(id), {}, {}, m_service}, m_host.get());
        panel->setPollInterval(intervalMs);
        panel->setGeometry(0, 0, 480, 900);
        panel->show();
        return panel;
    }
    // Counts the reads of one task's detail path as the back end recorded them, which is
    // independent of what the panel says about itself.
    std::size_t reads(const char* id) const
    {
        return m_backend.requests(std::string(GlobalTaskApiService::kBasePath) + "/" + id).size();
    }
    // Looks at direct children only, so timers inside nested widgets do not count. A restart that
    // left its old timer running would show up here as 2.
    static int activeTimers(const QObject* panel)
    {
        int n = 0;
        for (const QTimer* timer : panel->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            n += timer->isActive() ? 1 : 0;
        return n;
    }

    // Declared first and so destroyed last of these members: lines written while the others go are
    // still captured.
    ConsoleLines m_console;
    std::shared_ptr<GlobalTaskApiService> m_service;
    std::shared_ptr<GlobalTaskCubit> m_cubit;
    std::unique_ptr<TaskHost> m_host;
};

TEST_F(TaskPreviewPollingTest, aRunningTaskIsReadAtOnceAndAtEveryTick)
{
    // The checks up to the spin run before the event loop turns, so they prove that the first read
    // is sent on opening and not at the first tick. Three reads are that one and at least two
    // ticks.
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 20);
    EXPECT_TRUE(panel->isPollInFlight());
    EXPECT_TRUE(panel->isPolling());
    EXPECT_TRUE(panel->isPulsing());
    EXPECT_EQ(ConsoleLines::count(kStarted + QStringLiteral("3")), 1);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reads("3") >= 3; }));
    EXPECT_TRUE(panel->isPolling());
}

TEST_F(TaskPreviewPollingTest, aRunningTaskThatStopsChangingIsPolledSlowlyAfterTheBoundAndItsEndStillReachesTheCard)
{
    // Shared with the route's handler by pointer, so it lives as long as the route does, and
    // atomic because the handler may read it on another thread than the test's.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    const std::string path = std::string(GlobalTaskApiService::kBasePath) + "/3";
    backend::Json running = backend::GlobalTaskRoutes::task(m_backend, "3");
    // Replaces the seeded route with one that gives the same answer until the flag is set, so that
    // only the test decides when the task changes.
    m_backend.route("GET", path, [running, ended](const backend::Call&) {
        backend::Json task = running;
        if (*ended)
            task["status"] = "completed";
        return backend::Reply::ok(task);
    });
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 20);
    // Both limits are set before the event loop turns again, so no answer has been counted against
    // the defaults yet.
    panel->setMaxUnchangedPolls(3);
    panel->setSlowPollInterval(150);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->isPollingSlowly(); }));
    // Exactly three: the bound is reached on the third unchanged answer, and the next read is then
    // 150 ms away instead of 20.
    EXPECT_EQ(reads("3"), 3u);
    EXPECT_TRUE(panel->isPulsing());
    // Slow polling replaces the fast timer and does not run beside it.
    EXPECT_EQ(activeTimers(panel), 1);
    EXPECT_EQ(ConsoleLines::count(kFailed + QStringLiteral("任务长时间没有变化，放慢轮询")), 1);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reads("3") >= 4; }));

    *ended = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPolling(); }));
    EXPECT_EQ(panel->currentTask().status, S::completed);
    EXPECT_EQ(listed(QStringLiteral("3")).status, S::completed);
    EXPECT_FALSE(panel->isPulsing());
}

// The studio home keeps both segments and the detail page its tabs: a panel in one not shown
// must not keep asking, and asks again once it is shown.
TEST_F(TaskPreviewPollingTest, aPanelOnAHiddenPagePollsNothingUntilItIsShownAgain)
{
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 20);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reads("3") >= 2; }));
    // Hides the host and not the panel, as a switched page would; the panel has to notice that it
    // is no longer visible through its parent.
    m_host->hide();
    EXPECT_FALSE(panel->isPolling());
    EXPECT_FALSE(panel->isPulsing());
    // A read already sent is not called back by hiding. It has to come in before the count is
    // taken, or it could blur the comparison below.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPollInFlight(); }));
    const std::size_t before = reads("3");
    ltt::test::spinFor(200);
    EXPECT_EQ(reads("3"), before) << "ten ticks' time, and not one read";
    m_host->show();
    EXPECT_TRUE(panel->isPolling());
    EXPECT_TRUE(panel->isPulsing());
    // Two more reads and not one: a single read on being shown would not prove that the ticks are
    // back.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return reads("3") >= before + 2; }));
}

TEST_F(TaskPreviewPollingTest, tasksThatDoNotRunStartNoTimer)
{
    // Leaves out 3 and 4, the two running tasks. Each panel is deleted before the next is opened,
    // so a line or request cannot come from one left over.
    for (const char* id : {"1", "2", "5", "6", "7", "8"}) {
        TaskPreviewPanel* panel = open(QString::fromLatin1(id), 20);
        EXPECT_FALSE(panel->isPolling()) << id;
        EXPECT_FALSE(panel->isPollInFlight()) << id;
        EXPECT_FALSE(panel->isPulsing()) << id;
        delete panel;
    }
    EXPECT_EQ(ConsoleLines::count(kStarted), 0);
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(TaskPreviewPollingTest, aCompletedAnswerUpdatesTheCardStopsTheTimerAndResetsThePulse)
{
    TaskPreviewPanel* panel = open(QStringLiteral("4"), 20);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPolling(); }));
    // The task starts at 40 and gains 20 with each read: 60, 80, then 100 and completed. The third
    // answer ends the polling, so a fourth read would mean a tick came after the end.
    EXPECT_EQ(reads("4"), 3u);
    EXPECT_TRUE(ConsoleLines::lines().contains(kSucceeded + QStringLiteral("已完成, Progress: 100.0%")));
    EXPECT_EQ(panel->currentTask().status, S::completed);
    EXPECT_EQ(listed(QStringLiteral("4")).status, S::completed);
    EXPECT_EQ(listed(QStringLiteral("4")).progressPercentage(), 100.0);
    EXPECT_FALSE(panel->isPulsing());
    EXPECT_EQ(panel->pulse(), 0.0);
    EXPECT_EQ(activeTimers(panel), 0);
    // The stop has to be logged after the success line of the answer that caused it.
    EXPECT_EQ(ConsoleLines::lines().last(), kStopped);
}

// The header's balance is the window's points holder; what a finished task's outputs cost must
// reach it, and the sidebar's counts must follow the finished task.
TEST_F(TaskPreviewPollingTest, aTaskThatFinishesRefreshesTheBalanceByWhatItsOutputsCostAndMovesItsCount)
{
    auto points = std::make_shared<UserBloc>();
    // Provided on the host before the panel is opened, so the panel can find the holder among its
    // ancestors. The balance is loaded first, since the test needs a real starting value to
    // subtract from.
    HolderProvider::on(m_host.get())->provide(points);
    ASSERT_TRUE(ltt::test::awaitTask(points->refreshAndWait()).ok());
    const double before = points->state().powerValue();
    ASSERT_GT(before, 0);
    // Task 4 is the only one in progress, so its end must bring this count to 0 and raise the
    // completed count by exactly one.
    ASSERT_EQ(m_cubit->state().statusCounts.at(QStringLiteral("in_progress")), 1);
    const qint64 completedBefore = m_cubit->state().statusCounts.at(QStringLiteral("completed"));

    TaskPreviewPanel* panel = open(QStringLiteral("4"), 20);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPolling(); }));
    ASSERT_EQ(panel->currentTask().status, S::completed);
    ASSERT_TRUE(panel->currentTask().knowledgeCore);
    qint64 cost = 0;
    for (const KnowledgeArtifact& a : panel->currentTask().knowledgeCore->artifacts)
        cost += a.finalDeductionPower;
    ASSERT_GT(cost, 0);
    // The balance comes with a request of its own after the last poll, so it has to be waited for.
    // With a balance of 1000 and outputs costing 30, the holder must arrive at 970.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return points->state().powerValue() == before - double(cost); }))
        << points->state().powerValue();
    EXPECT_EQ(m_cubit->state().statusCounts.at(QStringLiteral("in_progress")), 0);
    EXPECT_EQ(m_cubit->state().statusCounts.at(QStringLiteral("completed")), completedBefore + 1);
}

// The host hands every new list state on; the shown copy stays unless id, status, progress or
// the model flag differ.
TEST_F(TaskPreviewPollingTest, handedInTasksAreAdoptedOnlyWhenTheyDiffer)
{
    // A minute between ticks keeps them out of the test, so every start and read below is the work
    // of opening or of setTask().
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 60'000);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPollInFlight(); }));
    const GlobalTask shown = panel->currentTask();

    GlobalTask sameFour = shown;
    // Only the title differs, which is not one of the compared fields. The panel must keep its old
    // title and must not start again, or every new list state would set off another read.
    sameFour.title = QStringLiteral("另一个标题");
    panel->setTask(sameFour);
    EXPECT_EQ(panel->currentTask().title, shown.title);
    EXPECT_EQ(ConsoleLines::count(kStarted), 1);
    EXPECT_FALSE(panel->isPollInFlight());

    GlobalTask moved = shown;
    // The reported progress is derived from the assignments, so it is changed there. 45 differs
    // from the shown value, so the task is adopted, polling restarts and a second read goes out at
    // once.
    moved.assignments[0].progressPercentage = 45;
    panel->setTask(moved);
    EXPECT_EQ(panel->currentTask().progressPercentage(), 45.0);
    EXPECT_EQ(ConsoleLines::count(kStarted), 2);
    EXPECT_TRUE(panel->isPollInFlight());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reads("3") == 2; }));

    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPollInFlight(); }));
    // Copied only after the answer is in, because that answer may have replaced the shown task.
    // The flag is then the only difference; an unset flag counts as false and becomes true.
    GlobalTask advanced = panel->currentTask();
    advanced.isPrimaryModel = !advanced.isPrimaryModel.value_or(false);
    panel->setTask(advanced);
    EXPECT_EQ(panel->currentTask().isPrimaryModel, advanced.isPrimaryModel);
    EXPECT_EQ(ConsoleLines::count(kStarted), 3);

    panel->setTask(listed(QStringLiteral("6")));
    EXPECT_EQ(panel->currentTask().id, QStringLiteral("6"));
    EXPECT_FALSE(panel->isPolling());
}

TEST_F(TaskPreviewPollingTest, selectingAnotherRunningTaskLeavesOneTimer)
{
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 60'000);
    EXPECT_EQ(activeTimers(panel), 1);
    panel->setTask(listed(QStringLiteral("4")));
    EXPECT_EQ(activeTimers(panel), 1);
    // One switch, yet two stop lines: a stop is logged even where no timer was running, so this
    // count is not the number of timers that were replaced.
    EXPECT_EQ(ConsoleLines::count(kStopped), 2);
    EXPECT_EQ(ConsoleLines::count(kStarted + QStringLiteral("4")), 1);
}

TEST_F(TaskPreviewPollingTest, aPanelThatGoesWhileAPollWaitsLeavesTheListUnchanged)
{
    // Once the panel is only closed and still exists, once it is destroyed. Task 4 is used because
    // each read moves it on by 20, so an answer wrongly applied would change the list.
    for (const bool destroy : {false, true}) {
        backend::GlobalTaskRoutes::delay(m_backend, "get", 150);
        int finished = 0;
        // Watches the shared network manager, because after the panel has gone nothing else tells
        // when its request is over. The slot refers to a local counter and so is disconnected
        // before the loop round ends.
        const QMetaObject::Connection counting =
            QObject::connect(&networkManager(), &QNetworkAccessManager::finished, [&](QNetworkReply*) { ++finished; });
        TaskPreviewPanel* panel = open(QStringLiteral("4"), 60'000);
        ASSERT_TRUE(panel->isPollInFlight());
        const GlobalTaskListState before = m_cubit->state();
        if (destroy)
            delete panel;
        else
            panel->close();
        ASSERT_TRUE(ltt::test::spinUntil([&] { return finished == 1; }));
        QObject::disconnect(counting);
        EXPECT_EQ(m_cubit->state(), before) << destroy;
        // The answer must not even be logged, whether the panel was destroyed or merely closed.
        EXPECT_EQ(ConsoleLines::count(kSucceeded), 0) << destroy;
        if (!destroy) {
            EXPECT_FALSE(panel->isPolling());
            delete panel;
        }
    }
}

TEST_F(TaskPreviewPollingTest, aTickWhileAnAnswerWaitsSendsNothing)
{
    backend::GlobalTaskRoutes::delay(m_backend, "get", 100);
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 5);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ConsoleLines::count(kSucceeded) >= 3; }));
    delete panel;
    // About twenty ticks of 5 ms pass during each answer of 100 ms. Three answers allow three
    // reads and perhaps a fourth already sent; without the guard there would be some sixty.
    EXPECT_LE(reads("3"), 4u);
}

// Selected another task while the old one's answer waited: that answer refreshes its card only,
// and the new task is read once the old answer is in.
TEST_F(TaskPreviewPollingTest, aLateAnswerForAnotherTaskOnlyReplacesItsListEntry)
{
    backend::GlobalTaskRoutes::delay(m_backend, "get", 100);
    TaskPreviewPanel* panel = open(QStringLiteral("4"), 60'000);
    ASSERT_TRUE(panel->isPollInFlight());
    panel->setTask(listed(QStringLiteral("3")));
    // The old answer raises task 4 from 40 to 60 in the list, although the panel has moved on to
    // task 3 and must go on showing that.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return listed(QStringLiteral("4")).progressPercentage() == 60.0; }));
    EXPECT_EQ(panel->currentTask().id, QStringLiteral("3"));
    EXPECT_EQ(panel->currentTask().status, S::started);
    EXPECT_TRUE(panel->isPolling());
    // With a minute between ticks, this read can only have been sent because the old answer came
    // in.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reads("3") == 1; }));
}

TEST_F(TaskPreviewPollingTest, aLateRunningAnswerNeverShowsAFinishedTaskRunningAgain)
{
    // Reads answer in turn, each after the last: "in_progress" 60 and 80, then "completed".
    backend::GlobalTaskRoutes::delay(m_backend, "get", 30);
    TaskPreviewPanel* panel = open(QStringLiteral("4"), 5);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPolling(); }));
    EXPECT_FALSE(panel->isPollInFlight());
    EXPECT_EQ(panel->currentTask().status, S::completed);
    EXPECT_EQ(listed(QStringLiteral("4")).status, S::completed);
    // Several ticks fall within each wait of 30 ms. Exactly three reads show that none overlapped,
    // so no older "in_progress" answer can arrive after "completed".
    EXPECT_EQ(reads("4"), 3u);
}

TEST_F(TaskPreviewPollingTest, aRunningPanelThatGoesLeavesNoTimerNorAnimationBehind)
{
    ltt::test::ViewLifecycle lifecycle({m_cubit.get()});
    GlobalTask task = listed(QStringLiteral("3"));
    task = withArtifacts(task, {artifact(KnowledgeArtifactType::articleDraft, "初稿", 5)});
    auto* panel = new TaskPreviewPanel({task, {}, [] {}, m_service}, m_host.get());
    panel->show();
    ASSERT_TRUE(panel->isPolling());
    // Lets the first answer in, so the panel is deleted with its timer running but with no request
    // waiting; deletion during a request has its own test above.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->isPollInFlight(); }));
    delete panel;
    EXPECT_EQ(lifecycle.leftovers(), QStringList());
}

TEST_F(TaskPreviewPollingTest, failuresAreOnlyLoggedAndPollingGoesOn)
{
    backend::GlobalTaskRoutes::refuse(m_backend, "get", "服务器繁忙");
    TaskPreviewPanel* panel = open(QStringLiteral("3"), 10);
    // The second failure proves that the first did not stop the timer.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ConsoleLines::count(kFailed) >= 2; }));
    EXPECT_TRUE(ConsoleLines::lines().contains(
        kFailed + QStringLiteral("Exception: 获取全局任务详情失败: Exception: 服务器繁忙")));
    EXPECT_TRUE(panel->isPolling());
    EXPECT_EQ(panel->currentTask(), listed(QStringLiteral("3")));

    TaskPreviewPanel orphan({listed(QStringLiteral("3")), {}, {}, m_service});
    orphan.show();
    // Without a host there is no list holder among the ancestors. The line is read straight after
    // show(), without spinning, so this failure must be reported at once and not after an answer.
    EXPECT_EQ(ConsoleLines::lines().last(), kFailed + QStringLiteral("Exception: 未找到任务列表"));
}

} // namespace
} // namespace ltt::studio::tasks::test

namespace ltt::studio::tasks::test {
namespace {

// A host as the board and a studio's tasks tab are: the list and, for the selected task, the
// panel, both rebuilt from every state of the task list holder.
class ListAndPanelHost : public TaskHost {
public:
    ListAndPanelHost(std::shared_ptr<GlobalTaskCubit> cubit, std::shared_ptr<GlobalTaskApiService> service)
        : TaskHost(cubit), m_service(std::move(service)), m_list(new TaskListView(this))
    {
        resize(1300, 800);
        m_list->setGeometry(0, 0, 860, 800);
        // The subscription is tied to this host. Every state leads to refresh(), including those
        // which the panel's own polls bring about.
        cubit->subscribe(this, [this](const GlobalTaskListState&) { refresh(); });
    }

    void select(int index)
    {
        m_selected = index;
        refresh();
    }
    TaskListView* list() const { return m_list; }
    TaskPreviewPanel* panel() const { return m_panel; }

private:
    // Brings list and panel in line with the current state. An answer to the panel's poll changes
    // the cubit, comes back here and is handed to setTask(), which must ignore what it already
    // shows; otherwise each answer would start the next poll at once.
    void refresh()
    {
        const GlobalTaskListState& state = cubit().state();
        TaskListInputs inputs;
        inputs.tasks = state.items;
        inputs.selectedIndex = m_selected;
        inputs.onSelect = [this](int index) { select(index); };
        inputs.loading = state.isLoading;
        inputs.hasMore = state.hasMore;
        inputs.page = state.page;
        inputs.total = state.total;
        m_list->setInputs(inputs);
        // Without a selection, or with one beyond the end of a list that has become shorter, the
        // panel stays as it is. Index 8 in a list of 8 is already out of range.
        if (!m_selected || *m_selected >= int(state.items.size()))
            return;
        const GlobalTask& task = state.items[std::size_t(*m_selected)];
        // The panel is made once and then reused. A new one for each state would lose its polling
        // and its count of unchanged answers.
        if (m_panel) {
            m_panel->setTask(task);
            return;
        }
        m_panel = new TaskPreviewPanel({task, {}, {}, m_service}, this);
        m_panel->setPollInterval(20);
        m_panel->setGeometry(860, 0, 440, 800);
        m_panel->show();
    }

    std::shared_ptr<GlobalTaskApiService> m_service;
    TaskListView* m_list;
    TaskPreviewPanel* m_panel = nullptr;
    std::optional<int> m_selected;
};

class TaskListAndPanelTest : public TaskPreviewPollingTest {};

TEST_F(TaskListAndPanelTest, aStartedTaskRisesInThePanelAndOnItsCardUntilDone)
{
    ListAndPanelHost host(m_cubit, m_service);
    host.show();
    // Index 1 is the task with id 2, which is assigned but not started, so a panel is shown
    // without polling.
    host.select(1);
    ASSERT_TRUE(host.panel());
    EXPECT_EQ(host.panel()->currentTask().status, S::assigned);
    EXPECT_FALSE(host.panel()->isPolling());

    (void)ltt::test::awaitTask([](std::shared_ptr<GlobalTaskCubit> cubit) -> QCoro::Task<bool> {
        co_await cubit->startTask(QStringLiteral("2"));
        co_return true;
    }(m_cubit));
    // The host rebuilds first (it subscribed first), so each state finds the card already redrawn.
    QStringList badges;
    // Subscribed only after the start has been awaited, so the start's own state adds no badge.
    // The cards are looked up anew for each state, as a redraw may have replaced them.
    m_cubit->subscribe(&host, [&](const GlobalTaskListState&) {
        for (TaskProgressBadge* badge : host.list()->cards()[1]->findChildren<TaskProgressBadge*>())
            badges << badge->text();
    });
    ASSERT_TRUE(ltt::test::spinUntil([&] { return host.panel()->currentTask().status == S::completed; }));
    EXPECT_FALSE(host.panel()->isPolling());
    EXPECT_EQ(host.list()->cards()[1]->task().status, S::completed);
    EXPECT_EQ(host.list()->cards()[1]->findChild<TaskStatusBadge*>()->text(), QStringLiteral("已完成"));
    // Five reads at 20 each, from 0 to 100. The whole list is compared, so a skipped step, a
    // repeated state or a second badge on the card would fail it.
    EXPECT_EQ(badges, (QStringList {QStringLiteral("进度20%"), QStringLiteral("进度40%"), QStringLiteral("进度60%"),
                                    QStringLiteral("进度80%"), QStringLiteral("进度100%")}));
}

} // namespace
} // namespace ltt::studio::tasks::test
