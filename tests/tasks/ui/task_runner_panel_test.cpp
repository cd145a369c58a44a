/*
 * Exercises the runner panel, its task list, the detail views and the header control inside a real
 * window, against the local backend and a clock the tests move by hand. Tasks are added on the
 * server first; opening the panel then loads them, builds the root and waits until the widgets
 * have caught up. After each change a test settles again before it looks, since rebuilding runs
 * through the event loop. Runs are held open by an embedded page that does nothing, and the tests
 * end them through the controller. The fixture's day is 1 May 2024 and starts at 10:00. The last
 * test saves pictures in both themes.
 */
#include "run_fixture.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "support/screenshots.h"
#include "tasks/ui/runner_panel_metrics.h"
#include "tasks/ui/running_task_view.h"
#include "tasks/ui/scheduled_task_view.h"
#include "tasks/ui/task_detail_preview.h"
#include "tasks/ui/task_runner_header_button.h"
#include "tasks/ui/task_runner_panel.h"
#include "tasks/ui/task_result_view.h"
#include "tasks/ui/task_runner_root.h"
#include "tasks/ui/today_task_list.h"
#include "tasks/ui/today_task_list.h"
#include "tasks/ui/upcoming_task_view.h"

#include <QDir>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt::tasks::test {
namespace {

using runner::DetailKind;
using runner::TaskAction;

// Adds a window and an optional root to the run fixture. The window is a member and so outlives
// the tear-down, which is why widgets that use the controller are deleted before that.
class TaskRunnerPanelTest : public RunViewsTest {
protected:
    void SetUp() override
    {
        RunViewsTest::SetUp();
        m_window.resize(1200, 800);
        m_window.show();
    }
    void TearDown() override
    {
        // Deleting the root takes it out of the window's children, so it is not deleted twice.
        // Tests that never made a root have a null pointer here, which delete accepts.
        delete m_root;
        RunViewsTest::TearDown();
    }

    // The root in a window, with today's list loaded and the panel rebuilt.
    TaskRunnerPanel* openPanel()
    {
        // The list is loaded before the root is made, so the panel finds today's tasks when it is
        // first shown.
        awaitDone(m_service->refreshTaskList(true));
        m_root = new TaskRunnerRoot(&m_window);
        m_controller->showPanel();
        settle();
        return m_root->panel();
    }
    void settle()
    {
        // A hidden panel counts as settled too, otherwise tests that close it would wait for a
        // root that is not coming. The passes over the event loop afterwards let work queued by
        // one pass run in the next.
        EXPECT_TRUE(spinUntil([&] { return m_root->isVisible() || !m_controller->isPanelVisible(); }));
        ltt::test::spinFor(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // A run that stays in its executing phase: the embedded page is never submitted.
    void holdRunsOpen()
    {
        // The panel ignores its arguments, so nothing calls back with a success or a failure, and
        // a run ends only when the test completes or fails it.
        creation::setCreationPanelFactory([](const creation::CreationPanelArgs&, QWidget* parent) { return new QWidget(parent); });
    }
    // Returns a copy of the task as the service now lists it, so call it again after a reload to
    // see the new status. An unknown id throws, which ends the test at once instead of going on
    // with an empty task.
    PlannedTask listed(const std::string& id) const
    {
        for (const PlannedTask& task : m_service->state().tasks)
            if (task.id == QString::fromStdString(id))
                return task;
        throw std::runtime_error("no such task");
    }
    int forcedRefreshes() const { return m_forced; }
    void countForcedRefreshes()
    {
        QObject::connect(m_controller.get(), &TaskRunnerController::changed, &m_window, [this] {
            // The runner can signal several changes while the refresh message is still up.
            // Counting only the step from not shown to shown makes one refresh count once.
            const bool shows = m_controller->runnerMessage() == QStringLiteral("正在刷新任务列表...");
            if (shows && !m_showedRefresh)
                ++m_forced;
            m_showedRefresh = shows;
        });
    }

    QWidget m_window;
    TaskRunnerRoot* m_root = nullptr;
    int m_forced = 0;
    bool m_showedRefresh = false;
};

TEST_F(TaskRunnerPanelTest, theHeaderCountsEveryTaskAndThoseThatWait)
{
    addTask("a", at(11));
    addTask("b", at(9), "completed");
    addTask("c", at(8), "failed");
    TaskRunnerPanel* panel = openPanel();
    // The count covers finished and failed tasks as well, while only the one scheduled for 11:00
    // is waiting.
    EXPECT_EQ(panel->countText(), QStringLiteral("共3个任务"));
    EXPECT_EQ(panel->pendingText(), QStringLiteral("1个待执行"));
    EXPECT_FALSE(panel->showsRunningBadge());
    EXPECT_FALSE(panel->showsEmptyState());
}

TEST_F(TaskRunnerPanelTest, theDetailAreaShowsEachOfItsCasesInOrder)
{
    const std::string next = addTask("next", at(11))["id"];
    const std::string later = addTask("later", at(12))["id"];
    const std::string done = addTask("done", at(9), "completed")["id"];
    TaskRunnerPanel* panel = openPanel();
    // With nothing previewed, the area falls to the next task, here the one at 11:00.
    EXPECT_EQ(panel->detailKind(), DetailKind::upcoming);
    EXPECT_NE(qobject_cast<UpcomingTaskView*>(panel->detailWidget()), nullptr);

    struct Case {
        std::string id;
        DetailKind kind;
    };
    // Three listed tasks lead to three different views: a finished one to its preview, a later one
    // to the countdown card, and the one that is next to the upcoming view even though it was
    // picked by hand.
    for (const Case& c : {Case {done, DetailKind::preview}, Case {later, DetailKind::scheduled}, Case {next, DetailKind::upcoming}}) {
        ASSERT_TRUE(m_controller->setPreviewTask(listed(c.id)));
        settle();
        EXPECT_EQ(panel->detailKind(), c.kind) << c.id;
    }
    ASSERT_TRUE(m_controller->setPreviewTask(listed(done)));
    settle();
    EXPECT_NE(qobject_cast<TaskDetailPreview*>(panel->detailWidget()), nullptr);
    ASSERT_TRUE(m_controller->setPreviewTask(listed(later)));
    settle();
    auto* card = qobject_cast<ScheduledTaskView*>(panel->detailWidget());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->task().title, QStringLiteral("later"));

    // The preview has to be closed first. The previewed task is about to be completed, and a
    // completed preview would be shown instead of the placeholder.
    m_controller->closeTaskPreview();
    setServerStatus(next, "completed");
    setServerStatus(later, "completed");
    awaitDone(m_service->refreshTaskList(true));
    settle();
    EXPECT_EQ(panel->detailKind(), DetailKind::placeholder);
    EXPECT_EQ(panel->detailWidget()->objectName(), QStringLiteral("detailPlaceholder"));
}

TEST_F(TaskRunnerPanelTest, aRunShowsTheRunningViewWhateverIsPreviewed)
{
    holdRunsOpen();
    addTask("now", at(10));
    const std::string done = addTask("done", at(9), "completed")["id"];
    TaskRunnerPanel* panel = openPanel();
    ASSERT_TRUE(m_controller->setPreviewTask(listed(done)));
    // Moving by zero leaves the clock at 10:00, where the task is already due, so the run starts
    // without time passing.
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    settle();
    EXPECT_EQ(panel->detailKind(), DetailKind::running);
    EXPECT_TRUE(panel->showsRunningBadge());
    EXPECT_TRUE(panel->runningView()->isVisible());
}

// A refused account load ends like an answered one: each show's holder goes, none waits for ever.
TEST_F(TaskRunnerPanelTest, aRefusedAccountLoadLeavesNoHolderWaiting)
{
    // The refusing route is set before the panel opens, because the panel asks for the accounts by
    // itself.
    m_backend.route("GET", "/api/v1/user-platforms", [](const backend::Call&) { return backend::Reply::fail(1, "服务繁忙"); });
    addTask("a", at(11));
    TaskRunnerPanel* panel = openPanel();
    // Waits for the request first. Before it is sent nothing is loading either, and the next check
    // would pass without proving anything.
    ASSERT_TRUE(spinUntil([&] { return !m_backend.requests("/api/v1/user-platforms").empty(); }));
    EXPECT_TRUE(spinUntil([&] { return !panel->isLoadingAccounts(); }));
    EXPECT_TRUE(panel->platformAccounts().empty());
}

// The run's end is shown until the user picks something else: success with its article's
// title, failure with its reason.
TEST_F(TaskRunnerPanelTest, anEndedRunLeavesItsResultOnShow)
{
    holdRunsOpen();
    addTask("成功的", at(10));
    addTask("失败的", at(10, 0, 30));
    TaskRunnerPanel* panel = openPanel();
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    // Ends the run as a published article would, with the places it went to in published_to; these
    // are the names the view joins into its last line.
    awaitDone(m_controller->completeTask(
        {{"task_id", "1"},
         {"result", {{"content", "正文"}, {"title", "成功的"}, {"published", true}, {"platforms", {"发布完成"}},
                     {"success", true}, {"published_to", {"今日头条 甲", "知乎 乙"}}}}}));
    settle();
    auto* shown = qobject_cast<TaskResultView*>(panel->detailWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isSuccess());
    // The note stays as it is; a line below it says where the article went out.
    QStringList texts;
    for (const AppText* text : shown->findChildren<AppText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(TaskResultView::kArticleNote)) << texts.join(QLatin1Char('|')).toStdString();
    const auto* published = shown->findChild<AppText*>(QStringLiteral("resultPublishedTo"));
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->text(), QStringLiteral("已发布到：今日头条 甲、知乎 乙"));

    // The second task is due at 10:00:30, so this step starts it and takes the first result off
    // the screen.
    m_clock->advance(30'000);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    awaitDone(m_controller->failTask(QStringLiteral("站点拒绝")));
    settle();
    // The view is fetched again, since the earlier pointer belonged to the first run's result and
    // may no longer be valid.
    shown = qobject_cast<TaskResultView*>(panel->detailWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isSuccess());
    EXPECT_EQ(shown->errorText(), QStringLiteral("站点拒绝"));
}

// A reload whose list lacks the running task (the new day's reload, a task deleted elsewhere)
// must not take the running view and the creation it embeds away.
TEST_F(TaskRunnerPanelTest, aListWithoutTheRunningTaskKeepsTheRunningView)
{
    holdRunsOpen();
    const std::string id = addTask("now", at(10))["id"];
    TaskRunnerPanel* panel = openPanel();
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    settle();
    // Kept to compare later: the embedded creation survives only if this very widget stays, not
    // merely one of the same kind.
    QWidget* shown = panel->runningView()->shownView();
    ASSERT_EQ(panel->runningView()->shows(), RunningTaskView::Shows::executing);

    // Empties the user's tasks on the server behind the runner's back, so only the reload below
    // brings the change in.
    m_backend.withState([&](backend::Json& state) { state["plannedTasks"][backend::LocalBackend::kDemoUserId] = backend::Json::array(); });
    awaitDone(m_service->refreshTaskList(true));
    settle();
    ASSERT_TRUE(m_service->state().tasks.empty());
    // The two empty states are separate. The list part shows its own because it has no rows, but
    // the panel as a whole must not, as that would cover the run.
    EXPECT_FALSE(panel->showsEmptyState());
    EXPECT_TRUE(panel->listShowsEmptyState());
    EXPECT_EQ(panel->detailKind(), DetailKind::running);
    EXPECT_TRUE(panel->runningView()->isVisible());
    EXPECT_EQ(panel->runningView()->shownView(), shown);
    EXPECT_TRUE(m_service->state().isRunning);
}

// Messages, loading flags and the minute timer change the runner without changing a row: the
// list the user may be scrolling or pointing at stays; a change of a row makes it anew.
TEST_F(TaskRunnerPanelTest, theListStaysThroughChangesThatTouchNoRowAndFollowsOneThatDoes)
{
    addTask("a", at(11));
    addTask("b", at(12));
    TaskRunnerPanel* panel = openPanel();
    // The personas the rows show arrive with the panel's own load: a row change.
    ASSERT_TRUE(spinUntil([&] { return !panel->virtualHumans().empty(); }));
    settle();
    // The guarded pointer turns null when the list is destroyed, which is how the test tells a
    // kept list from one made anew.
    QPointer<TodayTaskList> list = panel->findChild<TodayTaskList*>();
    ASSERT_TRUE(list);
    m_controller->showRunnerMessage(QStringLiteral("消息"));
    settle();
    awaitDone(m_service->refreshTaskList(true));
    // Two minutes are enough for the minute timer to fire, and both tasks are still far from due,
    // so no row has a reason to change.
    m_clock->advance(2 * 60'000);
    settle();
    EXPECT_TRUE(list);
    EXPECT_EQ(panel->findChild<TodayTaskList*>(), list.data());

    // The id 2 belongs to the second task added, and its new status changes a row.
    setServerStatus("2", "completed");
    awaitDone(m_service->refreshTaskList(true));
    settle();
    // The old list may be destroyed a little after the new one is in place, so its end is waited
    // for.
    ASSERT_TRUE(spinUntil([&] { return !list; }));
    ASSERT_TRUE(panel->findChild<TodayTaskList*>());
}

TEST_F(TaskRunnerPanelTest, anEmptyListWithoutARunShowsTheEmptyState)
{
    TaskRunnerPanel* panel = openPanel();
    EXPECT_TRUE(panel->showsEmptyState());
    EXPECT_EQ(panel->countText(), QStringLiteral("共0个任务"));
}

TEST_F(TaskRunnerPanelTest, theMessageStripIsRedForAFailureAndGreenOtherwise)
{
    TaskRunnerPanel* panel = openPanel();
    struct Row {
        const char* text;
        QColor color;
    };
    // The colour follows from the text alone: both failure texts give red, and a message without
    // signs of failure gives green.
    for (const Row& row : {Row {"开始执行任务失败，请稍后再试", QColor(0xFF, 0x3B, 0x30)}, Row {"执行任务时出错: 错误", QColor(0xFF, 0x3B, 0x30)},
                           Row {"任务列表已更新", QColor(0x34, 0xC7, 0x59)}}) {
        m_controller->showRunnerMessage(QString::fromUtf8(row.text));
        settle();
        EXPECT_TRUE(panel->showsMessage());
        EXPECT_EQ(panel->messageText(), QString::fromUtf8(row.text));
        EXPECT_EQ(panel->messageColor(), row.color) << row.text;
    }
    // Moves the clock by the full time a message stays up, after which the strip must be gone
    // without any click.
    m_clock->advance(TaskRunnerController::kMessageMs);
    settle();
    EXPECT_FALSE(panel->showsMessage());
}

TEST_F(TaskRunnerPanelTest, newTaskHidesThePanelAndFiftyMillisecondsLaterOpensTheEditor)
{
    TaskRunnerPanel* panel = openPanel();
    std::vector<std::pair<QString, QVariantMap>> jumps;
    bool hiddenAtJump = false;
    panel->setNavigator([&](const QWidget*, const QString& path, const RouteExtra& extra) {
        // The panel's state is noted at the moment of the jump, because looking afterwards would
        // not show which of the two came first.
        hiddenAtJump = !m_controller->isPanelVisible();
        jumps.emplace_back(path, extra.toMap());
    });
    auto* create = panel->findChild<AppButton*>(QStringLiteral("createTask"));
    ASSERT_NE(create, nullptr);
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_FALSE(m_controller->isPanelVisible());
    // 49 ms pass without a jump and the next one brings it, so the delay is exactly 50 ms by the
    // test's clock.
    m_clock->advance(49);
    EXPECT_TRUE(jumps.empty());
    m_clock->advance(1);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_TRUE(hiddenAtJump);
    EXPECT_EQ(jumps[0].first, QStringLiteral("/planned_creation"));
    const QVariantMap& extra = jumps[0].second;
    EXPECT_EQ(extra.value(QStringLiteral("autoOpenTaskEditor")), QVariant(true));
    // The clock has not moved since the jump, so the date and the timestamp handed over must both
    // match it to the millisecond.
    EXPECT_EQ(extra.value(QStringLiteral("date")).toDateTime(), m_clock->now());
    EXPECT_EQ(extra.value(QStringLiteral("timestamp")).toLongLong(), m_clock->now().toMSecsSinceEpoch());
}

TEST_F(TaskRunnerPanelTest, midnightWithThePanelHiddenRefreshesOnceAndAClockSetBackNever)
{
    // The panel is never opened up to the last step, so the day check has to work while it is
    // hidden. Refreshes are counted from here on, which leaves this first load out.
    awaitDone(m_service->refreshTaskList(true));
    m_root = new TaskRunnerRoot(&m_window);
    countForcedRefreshes();
    // To 23:58 the same day: no day change, no refresh.
    m_clock->advance(qint64(13 * 60 + 58) * 60'000);
    EXPECT_EQ(forcedRefreshes(), 0);
    // Past midnight: the first periodic check, within 180 s, reloads once.
    m_clock->advance(qint64(RunnerPanelMetrics::kDateCheckMs) + 120'000);
    EXPECT_EQ(forcedRefreshes(), 1);
    EXPECT_EQ(m_root->panel()->lastSeenDay().date(), QDate(2024, 5, 2));
    // Five more checks find the day already seen and must not reload again.
    m_clock->advance(qint64(RunnerPanelMetrics::kDateCheckMs) * 5);
    EXPECT_EQ(forcedRefreshes(), 1);

    // The clock now shows 1 May while the last day seen is 2 May. Neither the periodic check nor
    // opening the panel may take this for a new day.
    m_clock->setNow(m_clock->now().addDays(-1));
    m_root->panel()->checkDayPeriodically();
    m_controller->showPanel();
    EXPECT_EQ(forcedRefreshes(), 1);
}

// --- the list --------------------------------------------------------------------------------

TEST_F(TaskRunnerPanelTest, rowsShowOverdueAfterFiveMinutesAndOfferTheActionsOfTheirStatus)
{
    // At 10:00:00 this task is 301 seconds late, one past the limit of five minutes; the next one
    // is 240 seconds late and still counts as on time.
    const std::string late = addTask("late", at(9, 54, 59))["id"];
    const std::string recent = addTask("recent", at(9, 56))["id"];
    const std::string paused = addTask("paused", at(11), "paused")["id"];
    const std::string done = addTask("done", at(8), "completed")["id"];
    TaskRunnerPanel* panel = openPanel();
    auto* list = panel->findChild<TodayTaskList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dayHeaders(), QStringList {QStringLiteral("2024年05月01日")});
    EXPECT_TRUE(list->row(QString::fromStdString(late))->showsOverdueLine());
    EXPECT_EQ(list->row(QString::fromStdString(late))->look(), TaskRow::Look::overdue);
    EXPECT_FALSE(list->row(QString::fromStdString(recent))->showsOverdueLine());
    EXPECT_EQ(list->row(QString::fromStdString(paused))->menuActions(), (std::vector {TaskAction::execute, TaskAction::remove}));
    // The quick run button goes with the execute action: the paused task has both, the completed
    // one neither.
    EXPECT_TRUE(list->row(QString::fromStdString(paused))->hasQuickRun());
    EXPECT_EQ(list->row(QString::fromStdString(done))->menuActions(), (std::vector {TaskAction::remove}));
    EXPECT_FALSE(list->row(QString::fromStdString(done))->hasQuickRun());
    EXPECT_EQ(list->row(QString::fromStdString(done))->statusWord(), QStringLiteral("已完成"));
}

TEST_F(TaskRunnerPanelTest, tappingARowPreviewsItAndTappingItAgainClosesThePreview)
{
    const std::string done = addTask("done", at(9), "completed")["id"];
    TaskRunnerPanel* panel = openPanel();
    // Looks the row up at each use, because a list that was rebuilt after a click would leave an
    // older pointer dangling.
    auto row = [&] { return panel->findChild<TodayTaskList*>()->row(QString::fromStdString(done)); };
    QTest::mouseClick(row(), Qt::LeftButton, {}, QPoint(120, 50));
    settle();
    ASSERT_TRUE(m_controller->previewTask().has_value());
    EXPECT_EQ(panel->detailKind(), DetailKind::preview);
    EXPECT_EQ(row()->look(), TaskRow::Look::selected);
    // The same click has the opposite effect the second time, because the row is now the previewed
    // one.
    QTest::mouseClick(row(), Qt::LeftButton, {}, QPoint(120, 50));
    settle();
    EXPECT_FALSE(m_controller->previewTask().has_value());
}

TEST_F(TaskRunnerPanelTest, aTaskThatHasRunStaysSelectedWithItsResult)
{
    holdRunsOpen();
    const std::string now = addTask("now", at(10))["id"];
    addTask("later", at(11));
    TaskRunnerPanel* panel = openPanel();
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    awaitDone(m_controller->completeTask(Json {{"status", "success"}, {"content", "正文"}}));
    settle();
    // The test never picks a task itself, so the preview set here comes from the end of the run.
    // It stays on the finished task and does not move on to the one at 11:00.
    ASSERT_TRUE(m_controller->previewTask().has_value());
    EXPECT_EQ(m_controller->previewTask()->id, QString::fromStdString(now));
    EXPECT_EQ(panel->detailKind(), DetailKind::preview);
    EXPECT_EQ(listed(now).status, TaskStatus::completed);
}

TEST_F(TaskRunnerPanelTest, theRunningRowCannotBePreviewedAndQuickRunWhileRunningOnlyWarns)
{
    holdRunsOpen();
    const std::string now = addTask("now", at(10))["id"];
    const std::string other = addTask("other", at(11))["id"];
    TaskRunnerPanel* panel = openPanel();
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    settle();
    auto* list = panel->findChild<TodayTaskList*>();
    TaskRow* running = list->row(QString::fromStdString(now));
    EXPECT_EQ(running->statusWord(), QStringLiteral("执行中"));
    EXPECT_FALSE(running->hasQuickRun());
    // Tapping the row of the running task is ignored, so no preview is set that would come up once
    // the run ends.
    running->tap();
    EXPECT_FALSE(m_controller->previewTask().has_value());

    // The other row does offer a quick run, but while a task runs it must stop at a warning.
    list->row(QString::fromStdString(other))->quickRun();
    const auto toasts = shownToasts(&m_window);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front().kind, ToastKind::warning);
    EXPECT_EQ(toasts.front().message, QStringLiteral("当前有任务正在执行，请等待完成后再试"));
    // The backend has seen no request for the other task, so the warning did not come on top of a
    // start.
    EXPECT_TRUE(m_backend.requests("/api/v1/ai/tasks/" + other).empty());
}

// --- the preview and the card ------------------------------------------------------------------

TEST_F(TaskRunnerPanelTest, thePreviewShowsProgressAccountsThePlaceholderPersonaAndTheLog)
{
    // The task is built by hand and is not in the service's list, so the preview has to work from
    // what it is given. The persona and the account called missing are unknown on purpose.
    PlannedTask task;
    task.id = QStringLiteral("p");
    task.title = QStringLiteral("预览");
    task.scheduledTime = at(9);
    task.status = TaskStatus::failed;
    task.progress = 40;
    task.virtualHumanId = QStringLiteral("nobody");
    task.shouldPublish = true;
    task.targetAccountIds = {QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("missing")};
    task.executionLogs = {QStringLiteral("开始"), QStringLiteral("发布成功但统计失败")};
    platforms::PlatformEntity wechat;
    wechat.id = QStringLiteral("w");
    wechat.platform = QStringLiteral("wechat");
    platforms::PlatformEntity red;
    red.id = QStringLiteral("x");
    red.platform = QStringLiteral("xiaohongshu");
    red.platformUsername = QStringLiteral("小红");
    red.isInvalid = true;
    TaskDetailPreview preview(*m_controller, task, {}, {wechat, red});
    EXPECT_EQ(preview.statusText(), QStringLiteral("状态: 失败"));
    // The stored progress of 40 is beyond a whole, so it is clamped and shows 100% although the
    // task failed.
    EXPECT_EQ(preview.percentText(), QStringLiteral("100%"));
    EXPECT_EQ(preview.statusColor(), QColor(0xF4, 0x43, 0x36));
    // No persona matches the id, so the placeholder's letter, name and description appear instead
    // of nothing.
    EXPECT_EQ(preview.virtualHumanTexts(), (QStringList {"V", "未知虚拟人", "虚拟助手"}));
    // The user name is added in brackets only where there is one. An account that cannot be found
    // keeps its chip, with an empty label and the valid mark, so three targets give three chips.
    EXPECT_EQ(preview.platformChipTexts(), (QStringList {"微信 有效", "小红书(小红) 失效", " 有效"}));
    EXPECT_FALSE(preview.showsResult());
    EXPECT_EQ(preview.logTones(), (std::vector {runner::LogTone::neutral, runner::LogTone::error}));

    // The task is reused for the opposite case: completed, nothing to publish, no persona, no log,
    // but a result. Completed again overrules the stored 0.3.
    task.status = TaskStatus::completed;
    task.progress = 0.3;
    task.shouldPublish = false;
    task.virtualHumanId.reset();
    task.executionLogs.clear();
    task.executionResult = Json {{"status", "success"}};
    TaskDetailPreview done(*m_controller, task, {}, {});
    EXPECT_EQ(done.percentText(), QStringLiteral("100%"));
    EXPECT_TRUE(done.platformChipTexts().isEmpty());
    EXPECT_TRUE(done.virtualHumanTexts().isEmpty());
    EXPECT_TRUE(done.showsResult());
    EXPECT_NE(done.findChild<QWidget*>(QStringLiteral("emptyLog")), nullptr);
}

TEST_F(TaskRunnerPanelTest, theScheduledCardCountsDownFromTheClockAndUpOnceLate)
{
    PlannedTask task;
    task.id = QStringLiteral("s");
    task.title = QStringLiteral("稍后");
    // 3600 + 120 + 3 seconds ahead gives boxes of 01, 02 and 03, so a mix-up of hours, minutes and
    // seconds would show.
    task.scheduledTime = m_clock->now().addSecs(3600 + 120 + 3);
    ScheduledTaskView card(task, *m_controller);
    EXPECT_EQ(card.headingText(), ScheduledTaskView::kAhead);
    EXPECT_EQ(card.boxTexts(), (QStringList {"01 时", "02 分", "03 秒"}));
    EXPECT_EQ(card.countdownColor(), QColor(0x00, 0x7A, 0xFF));
    // One second on the clock is enough for the card to update itself; the test asks for no
    // refresh.
    m_clock->advance(1'000);
    EXPECT_EQ(card.boxTexts(), (QStringList {"01 时", "02 分", "02 秒"}));
    // After the first second 3722 are left, so moving by 3722 + 90 puts the task 90 seconds late.
    // The card calls that overdue at once, without the five minutes the list allows.
    m_clock->advance((3600 + 120 + 2 + 90) * 1000LL);
    EXPECT_TRUE(card.isOverdue());
    EXPECT_EQ(card.headingText(), QStringLiteral("任务已超时"));
    EXPECT_EQ(card.boxTexts(), (QStringList {"00 时", "01 分", "30 秒"}));
    EXPECT_EQ(card.countdownColor(), QColor(0xFF, 0xCC, 0x00));
}

// --- the header control ------------------------------------------------------------------------

TEST_F(TaskRunnerPanelTest, theHeaderControlCountsDownShowsTheBadgeAndTogglesThePanel)
{
    addTask("next", at(11, 5, 9));
    awaitDone(m_service->refreshTaskList(true));
    auto* button = new TaskRunnerHeaderButton(&m_window);
    button->move(600, 10);
    button->show();
    // From 10:00 to 11:05:09 is 1 hour, 5 minutes and 9 seconds. The chip leaves out the seconds
    // as long as hours are shown; ten minutes later it reads 55:09.
    EXPECT_EQ(button->countdownText(), QStringLiteral("1:05"));
    EXPECT_EQ(button->countdownSentence(), QStringLiteral("下一个任务将在 1小时5分钟9秒 后执行"));
    EXPECT_EQ(button->badgeText(), QStringLiteral("1"));
    EXPECT_EQ(button->iconKey(), QStringLiteral("icon_default"));
    m_clock->advance(10 * 60'000);
    EXPECT_EQ(button->countdownText(), QStringLiteral("55:09"));
    // Nine tasks spread from 12:00 to 14:00 bring the waiting ones to ten, which turns the badge
    // to 9+. All are later than 11:05:09, so the next task stays the same.
    for (int i = 0; i < 9; ++i)
        addTask("more", at(12 + i / 4, i % 4));
    awaitDone(m_service->refreshTaskList(true));
    EXPECT_EQ(button->badgeText(), QStringLiteral("9+"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(m_controller->isPanelVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(m_controller->isPanelVisible());
    // Deleted by hand so that the control is gone before the tear-down; as a child of the window
    // it would otherwise outlast it.
    delete button;
}

// A persona the list does not hold stays unresolved; the control must not ask for the list anew
// at every change of the runner.
TEST_F(TaskRunnerPanelTest, theHeaderLooksUpTheNextTasksPersonaOncePerTask)
{
    // The task is added through the route directly, so that it can carry a persona id that no
    // persona has.
    backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                 {{"title", "next"}, {"scheduledTime", toStd(taskWireTime(at(11)))}, {"status", "scheduled"},
                                  {"virtualHumanId", "ghost"}});
    awaitDone(m_service->refreshTaskList(true));
    auto* button = new TaskRunnerHeaderButton(&m_window);
    const auto lookups = [&] { return m_backend.requests("/api/v1/ai/virtual-humans").size(); };
    // Waits for the first lookup, so that the messages and the reload below start from a count of
    // exactly one.
    ASSERT_TRUE(spinUntil([&] { return lookups() == 1u; }));
    for (int i = 0; i < 5; ++i) {
        m_controller->showRunnerMessage(QStringLiteral("消息 %1").arg(i));
        QCoreApplication::processEvents();
    }
    // A reload brings the same task again, and even that must not set off another lookup.
    awaitDone(m_service->refreshTaskList(true));
    EXPECT_EQ(lookups(), 1u);
    EXPECT_FALSE(button->nextTaskVirtualHuman());
    delete button;
}

TEST_F(TaskRunnerPanelTest, theBubbleSitsBelowTheControlAndTurnsRedForAFailure)
{
    addTask("next", at(11));
    awaitDone(m_service->refreshTaskList(true));
    auto* button = new TaskRunnerHeaderButton(&m_window);
    button->move(600, 10);
    button->show();
    // The three points are the same spot seen from the control and, as it sits at (600, 10), from
    // further out: 600 + 5 and 10 + 5.
    QEnterEvent enter(QPointF(5, 5), QPointF(605, 15), QPointF(605, 15));
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_NE(button->bubble(), nullptr);
    EXPECT_EQ(button->bubbleColor(), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(button->bubbleText(), QStringLiteral("有 1 个待执行AI任务"));
    // Exactly one hour ahead still shows a 0 minute box, because the hours box stands before it.
    EXPECT_EQ(button->bubbleBoxes(), (std::vector<runner::CountdownBox> {{"1", "小时"}, {"0", "分"}, {"00", "秒"}}));
    const QPoint centre = button->mapTo(&m_window, QPoint(button->width() / 2, button->height()));
    // The bubble's left edge lies 100 pixels left of the control's middle and its top 6 pixels
    // below the lower edge, both in window coordinates.
    EXPECT_EQ(button->bubble()->geometry().topLeft(), QPoint(centre.x() - 100, centre.y() + 6));
    EXPECT_LE(button->bubble()->width(), 240);
    // Checks that the wrapped title is not cut off: it must not start above the bubble and needs
    // the height its text takes at this width. The title is looked up at each call, as the bubble
    // may have been filled anew.
    const auto textFits = [button] {
        const AppText* title = button->bubble()->findChild<AppText*>();
        return title->y() >= 0 && title->height() >= title->heightForWidth(title->width());
    };
    EXPECT_TRUE(textFits());

    // Open, it follows the countdown and the runner.
    m_clock->advance(1'000);
    ASSERT_NE(button->bubble(), nullptr);
    EXPECT_EQ(button->bubbleBoxes(), (std::vector<runner::CountdownBox> {{"59", "分"}, {"59", "秒"}}));
    // A message takes the place of the waiting count while the bubble is open. It is a longer text
    // in the same place, so the fit is checked again.
    m_controller->showRunnerMessage(QStringLiteral("开始执行任务失败，请稍后再试"));
    EXPECT_EQ(button->bubbleText(), QStringLiteral("开始执行任务失败，请稍后再试"));
    EXPECT_TRUE(textFits());
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->bubbleColor(), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(button->bubbleText(), QStringLiteral("开始执行任务失败，请稍后再试"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->bubble(), nullptr);
    delete button;
}

TEST_F(TaskRunnerPanelTest, whileRunningTheControlShowsThePhaseChip)
{
    holdRunsOpen();
    addTask("now", at(10));
    awaitDone(m_service->refreshTaskList(true));
    auto* button = new TaskRunnerHeaderButton(&m_window);
    m_clock->advance(0);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().isRunning; }));
    // No root is made in this test, so nothing else would show the run. The view is created by
    // hand once the run has begun, and the executing step is then waited for.
    auto* view = new RunningTaskView(*m_controller, {}, &m_window);
    ASSERT_TRUE(spinUntil([&] { return m_service->state().runStatus == TaskExecutionStep::executing; }));
    EXPECT_TRUE(button->isRunningLook());
    EXPECT_EQ(button->runChip().label, QStringLiteral("生成中"));
    EXPECT_EQ(button->labelKey(), QStringLiteral("status_executing"));
    // The phase chip replaces the countdown during a run, so its text has to be empty.
    EXPECT_TRUE(button->countdownText().isEmpty());
    delete view;
    delete button;
}

// --- screenshots -------------------------------------------------------------------------------

class TaskRunnerPanelGallery : public TaskRunnerPanelTest {};

// Saves the panel with a finished task previewed, the panel with the next task, the preview alone
// and the header with its bubble. Only saving is checked; the pictures are for looking at.
TEST_F(TaskRunnerPanelGallery, thePanelAndTheHeaderInBothThemes)
{
    addTask("城市夜跑：年轻人的新社交方式", at(11, 30));
    addTask("周末露营装备清单", at(14));
    addTask("早高峰通勤的十个小技巧", at(10, 20));
    const std::string done = addTask("咖啡店里的副业故事", at(8), "completed")["id"];
    // Fills in the server's copy of the finished task, which has to happen before the panel opens
    // and loads the list. The loop takes each task by reference, as changes to a copy would be
    // lost.
    m_backend.withState([&](backend::Json& state) {
        for (auto& task : state["plannedTasks"][backend::LocalBackend::kDemoUserId])
            if (task["id"] == done) {
                task["progress"] = 1.0;
                task["executionLogs"] = {"开始执行任务", "生成内容完成", "警告: 图片较少", "发布成功"};
                task["executionResult"] = {{"status", "success"}, {"content", "# 副业故事\n\n一杯咖啡的时间，写下第一篇。"}};
            }
    });
    TaskRunnerPanel* panel = openPanel();
    m_clock->advance(400);
    auto* header = new QWidget(&m_window);
    header->setAutoFillBackground(true);
    // The header lies over the top 40 pixels of the window, and the stretch pushes the control to
    // the right, where the cropped picture below expects it.
    header->setGeometry(0, 0, 1200, 40);
    auto* row = new QHBoxLayout(header);
    row->addStretch(1);
    auto* button = new TaskRunnerHeaderButton(header);
    row->addWidget(button);
    header->show();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = isDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light");
        // The window's own background does not follow the theme by itself here, so its palette is
        // set anew on each pass.
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, appColors().windowBackground);
        m_window.setPalette(palette);
        m_window.setAutoFillBackground(true);
        // Set on both passes, since the preview is closed again before the second picture of each
        // pass.
        m_controller->setPreviewTask(listed(done));
        settle();
        ltt::test::spinFor(350);
        {
            // A separate preview at 640 by 1000 has room for more than the panel's detail area.
            // The inner block destroys it before the window is grabbed.
            TaskDetailPreview preview(*m_controller, listed(done), {}, {});
            preview.setAutoFillBackground(true);
            preview.resize(640, 1000);
            preview.show();
            ltt::test::spinFor(50);
            EXPECT_TRUE(preview.grab().save(ltt::test::galleryFile(QStringLiteral("runner-panel/preview-%1.png").arg(theme))));
        }
        EXPECT_TRUE(m_window.grab().save(ltt::test::galleryFile(QStringLiteral("runner-panel/panel-preview-%1.png").arg(theme))));
        m_controller->closeTaskPreview();
        m_controller->showRunnerMessage(QStringLiteral("任务列表已更新"));
        settle();
        EXPECT_TRUE(m_window.grab().save(ltt::test::galleryFile(QStringLiteral("runner-panel/panel-upcoming-%1.png").arg(theme))));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        // Crops the right-hand 500 pixels and the top 160, which take in the control and the
        // bubble opening below it.
        EXPECT_TRUE(m_window.grab(QRect(700, 0, 500, 160)).save(ltt::test::galleryFile(QStringLiteral("runner-panel/header-%1.png").arg(theme))));
        // Closes the bubble, so that it does not show up in the window pictures of the next theme.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }
    // Puts the shared theme back to light, so that later tests in this process do not start in
    // dark.
    ThemeController::instance().setBrightness(Brightness::light, false);
    (void)panel;
}

} // namespace
} // namespace ltt::tasks::test
