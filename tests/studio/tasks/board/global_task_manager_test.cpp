/*
 * Drives a task board of real widgets against a local back end and checks both what the board
 * shows and which requests it sends. The tests usually open the board, empty the request log, act
 * by click, key or method call, wait until the state or a toast shows the result, and then read
 * the log. Emptying the log just before the act is what lets a request count stand for that act.
 * The selected task's id lives in static state that outlasts a board, so tests that open several
 * boards must reckon with it. Two tests call width and count functions without a board.
 */
#include "studio/tasks/board/global_task_manager.h"

#include "global_task_board_fixture.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/toast_observer.h"
#include "local-backend/studio_routes.h"
#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"
#include "studio/tasks/wizard/task_creation_view.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;
using ltt::test::spinUntil;

// The seeded tasks carry these; the back end filters by each.
struct FilterTap {
    // The section and label find the sidebar row; the key and value are the query item that a tap
    // on it must send. The struct holds bare pointers, so what they point to must outlive it, as
    // string literals do.
    const char* section;
    const char* label;
    const char* key;
    const char* value;
};

// Chinese arrives as an input method's commit, as from a user's IME.
void typeText(QWidget* field, const QString& text)
{
    // sendEvent delivers before it returns, so the event can live on the stack and the text is in
    // the field when the caller goes on.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

// Reaches the filters the way a user does, by clicks and keys on the sidebar, and reads the
// outcome from the board's state and the request log.
class GlobalTaskFilterTest : public GlobalTaskBoardTest {
protected:
    // The section is given by its key, such as "status", but the row by the Chinese label it
    // shows. A changed label therefore breaks the lookup, which tap() reports by naming both.
    TaskFilterRow* row(const char* section, const char* label) const
    {
        return m_board->sidebar()->row(QString::fromUtf8(section), QString::fromUtf8(label));
    }
    // A failed ASSERT here leaves this helper but not the test that called it, which goes on with
    // its next line.
    void tap(const char* section, const char* label)
    {
        TaskFilterSidebar* sidebar = m_board->sidebar();
        const QString name = QString::fromUtf8(section);
        // Rows of these three sections sit under a fold that has to be opened first. Checking that
        // it is still closed keeps a second tap on the same value from clicking the header again.
        if ((name == "type" || name == "priority" || name == "complexity") && !sidebar->moreFiltersExpanded()) {
            QTest::mouseClick(sidebar->moreFiltersHeader(), Qt::LeftButton);
            // The click waits for the opening to finish. The comparison is exact, so the progress
            // has to end on 1.0 itself.
            ASSERT_TRUE(spinUntil([&] { return sidebar->moreFiltersOpening() == 1.0; }));
        }
        TaskFilterRow* target = row(section, label);
        ASSERT_TRUE(target) << section << " " << label;
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Selecting the old text first makes the commit replace it instead of adding to it. Return is
    // what sends the search; typing alone does not.
    void submitSearch(const QString& text)
    {
        QLineEdit* field = m_board->sidebar()->searchField();
        field->setFocus();
        field->selectAll();
        typeText(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // With no request logged this gives an empty query, which also lacks whatever key a test
    // expects to be absent. Tests of absent keys therefore assert first that exactly one request
    // went out.
    QUrlQuery lastListQuery() const
    {
        const auto all = listRequests();
        return all.empty() ? QUrlQuery() : queryOf(all.back());
    }
    // Waits for isLoading to be false, so it returns at once if no load has begun. It relies on
    // the action before it having set the flag already, and by itself does not prove that a load
    // took place.
    void waitForListLoad()
    {
        ASSERT_TRUE(spinUntil([&] { return !m_board->cubit().state().isLoading; }));
    }
};

// The first tap on a value must send one request with its key. The second tap on the same row must
// neither change the state nor send anything, so a tap on the active value does not switch it off.
TEST_F(GlobalTaskFilterTest, theActiveValueTappedAgainSendsNothing)
{
    const std::vector<FilterTap> taps = {
        {"status", "草稿", "status", "draft"},
        {"type", "研究", "type", "research"},
        {"priority", "高", "priority", "high"},
        {"complexity", "复杂", "complexity", "complex"},
        {"studio", "林晓的内容工作室", "assigned_studio_id", backend::GlobalTaskRoutes::kDemoStudioId},
        {"model", "高级模型", "is_primary_model", "true"},
    };
    for (const FilterTap& t : taps) {
        SCOPED_TRACE(t.section);
        open();
        m_backend.clearRequests();
        tap(t.section, t.label);
        waitForListLoad();
        ASSERT_EQ(listRequests().size(), 1u);
        EXPECT_EQ(lastListQuery().queryItemValue(QString::fromUtf8(t.key)), QString::fromUtf8(t.value));
        ASSERT_TRUE(row(t.section, t.label)->isSelected());

        // This is a copy, so the comparison after the second tap covers the whole list state and
        // not just the filter.
        const GlobalTaskListState before = m_board->cubit().state();
        tap(t.section, t.label);
        EXPECT_EQ(m_board->cubit().state(), before);
        // The log has not been emptied since the first tap, so a count of 1 means the second tap
        // added nothing.
        EXPECT_EQ(listRequestsBeforeMarker(), 1u);
    }
}

// QPointer turns null when its widget is destroyed, which is how the test tells a restyled row
// from one that was replaced.
TEST_F(GlobalTaskFilterTest, aListStateRestylesTheFilterRowsInsteadOfMakingThemAgain)
{
    open();
    // The studio section swaps its loading row for the studios once they arrive. Rows noted before
    // that would vanish for a reason that has nothing to do with the filter tap.
    ASSERT_TRUE(spinUntil([&] { return !m_board->sidebar()->isLoadingStudios(); }));
    std::vector<QPointer<TaskFilterRow>> shown;
    for (TaskFilterRow* r : m_board->sidebar()->findChildren<TaskFilterRow*>())
        shown.emplace_back(r);
    ASSERT_FALSE(shown.empty());
    const QPointer<TaskFilterRow> draft = row("status", "草稿");
    ASSERT_FALSE(draft->isSelected());

    tap("status", "草稿");
    waitForListLoad();
    // A widget given to deleteLater() stays alive until its DeferredDelete event is handled.
    // Sending those events now turns the pointers of discarded rows null; without this a replaced
    // row could still look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<TaskFilterRow>& r : shown)
        EXPECT_TRUE(r) << "a filter row was made again for a list state";
    ASSERT_TRUE(draft);
    // Survival is not enough: the sidebar must also still use the old object as its draft row, and
    // not a second one beside it.
    EXPECT_EQ(row("status", "草稿"), draft.data());
    EXPECT_TRUE(draft->isSelected());
    EXPECT_FALSE(row("status", "全部状态")->isSelected());
    EXPECT_TRUE(m_board->sidebar()->clearAllActive());
}

// Filters add up: the status stays set while the model is chosen, and the search joins both. The
// final request must carry the three together and leave out the sections that were not touched.
TEST_F(GlobalTaskFilterTest, twoFiltersAndASearchGoTogetherInOneRequest)
{
    open();
    tap("status", "暂停");
    waitForListLoad();
    tap("model", "标准模型");
    waitForListLoad();
    // Typing alone filters nothing.
    QLineEdit* field = m_board->sidebar()->searchField();
    typeText(field, QStringLiteral("账号"));
    EXPECT_FALSE(m_board->cubit().state().isLoading);
    // Emptied after the typing and before Return, so the one request counted below comes from the
    // key press.
    m_backend.clearRequests();
    QTest::keyClick(field, Qt::Key_Return);
    waitForListLoad();
    ASSERT_EQ(listRequests().size(), 1u);
    const QUrlQuery query = lastListQuery();
    EXPECT_EQ(query.queryItemValue("status"), "paused");
    EXPECT_EQ(query.queryItemValue("is_primary_model"), "false");
    // Fully decoded, so the comparison is with the plain characters however they were
    // percent-encoded in the URL.
    EXPECT_EQ(query.queryItemValue("search", QUrl::FullyDecoded), QStringLiteral("账号"));
    // Pages count from 0, so a changed search asks for the first page.
    EXPECT_EQ(query.queryItemValue("page"), "0");
    for (const char* absent : {"type", "priority", "complexity", "assigned_studio_id"})
        EXPECT_FALSE(query.hasQueryItem(absent)) << absent;
}

// An empty search is left out of the query instead of being sent as an empty value. The clear
// button reloads by itself, without Return, and the list goes from the one match back to the eight
// seeded tasks.
TEST_F(GlobalTaskFilterTest, aSearchClearedToEmptySendsNoSearchKey)
{
    open();
    submitSearch(QStringLiteral("热点"));
    waitForListLoad();
    ASSERT_EQ(m_board->tasks().size(), 1u);
    EXPECT_TRUE(lastListQuery().hasQueryItem("search"));
    ASSERT_TRUE(m_board->sidebar()->searchClearButton()->isVisible());
    m_backend.clearRequests();
    QTest::mouseClick(m_board->sidebar()->searchClearButton(), Qt::LeftButton);
    waitForListLoad();
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_FALSE(lastListQuery().hasQueryItem("search"));
    EXPECT_TRUE(m_board->sidebar()->searchField()->text().isEmpty());
    EXPECT_EQ(m_board->tasks().size(), 8u);
}

// The passes build on one another: the first clear leaves the board with nothing set, which is the
// starting point the second one needs.
TEST_F(GlobalTaskFilterTest, clearAllReloadsOnlyWhenSomethingIsSet)
{
    open();
    // Only a search: the sidebar's button is inactive, the board's clear still clears it.
    submitSearch(QStringLiteral("热点"));
    waitForListLoad();
    EXPECT_FALSE(m_board->sidebar()->clearAllActive());
    m_backend.clearRequests();
    m_board->clearAllTaskFilters();
    waitForListLoad();
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_FALSE(lastListQuery().hasQueryItem("search"));
    // The board's search text and the field's text are checked apart, since clearing one without
    // the other would leave the sidebar showing a search that no longer applies.
    EXPECT_EQ(m_board->searchText(), QString());
    EXPECT_EQ(m_board->sidebar()->searchField()->text(), QString());

    // Nothing set: nothing happens.
    m_backend.clearRequests();
    const GlobalTaskListState before = m_board->cubit().state();
    m_board->clearAllTaskFilters();
    EXPECT_EQ(m_board->cubit().state(), before);
    EXPECT_EQ(listRequestsBeforeMarker(), 0u);

    // A filter set: the sidebar's button clears it and the search.
    tap("priority", "中");
    waitForListLoad();
    ASSERT_TRUE(m_board->sidebar()->clearAllActive());
    m_backend.clearRequests();
    QTest::mouseClick(m_board->sidebar()->clearAllButton(), Qt::LeftButton);
    waitForListLoad();
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_FALSE(lastListQuery().hasQueryItem("priority"));
    EXPECT_FALSE(m_board->filters().anySet());
    EXPECT_TRUE(row("status", "全部状态")->isSelected());
}

TEST_F(GlobalTaskFilterTest, theSidebarCountsTheLoadedTasksWhenTheServerSendsNoCounts)
{
    struct Case {
        Json counts;
        std::map<QString, qint64> shown; // by row label
    };
    // The replies hold two drafts and one failed task. With empty counts the board counts these
    // itself: 3 in total, 2 drafts, 1 failed. With counts from the server it uses those alone: the
    // total is 2 + 5 = 7 although total_count says 3, and failed shows 0 although a failed task is
    // loaded.
    const std::vector<Case> cases = {
        {Json::object(), {{"全部状态", 3}, {"草稿", 2}, {"失败", 1}, {"已创建", 0}, {"进行中", 0}, {"已取消", 0}}},
        // Keys outside the eight statuses count towards "全部状态" only.
        {Json {{"draft", 2}, {"archived_later", 5}}, {{"全部状态", 7}, {"草稿", 2}, {"失败", 0}}},
    };
    for (const Case& c : cases) {
        // A lambda can capture a local variable but not a member such as c.counts. The handler
        // gets its own copy and so does not depend on the loop's data.
        const Json counts = c.counts;
        m_backend.route("GET", GlobalTaskApiService::kBasePath, [counts](const backend::Call&) {
            Json tasks = Json::array();
            for (const auto& [id, status] : std::vector<std::pair<std::string, std::string>> {
                     {"1", "draft"}, {"2", "draft"}, {"3", "failed"}}) {
                tasks.push_back(Json {{"id", id}, {"title", "任务 " + id}, {"status", status}});
            }
            return backend::Reply::ok(Json {{"tasks", tasks}, {"total_count", 3}, {"page", 0}, {"page_size", 50},
                                            {"has_more", false}, {"status_counts", counts}});
        });
        // The second argument matches the number of tasks in the reply, 3 here in place of the
        // eight seeded ones.
        open({}, 3);
        for (const auto& [label, count] : c.shown) {
            // The temporary byte array lives until the end of this statement, and row() has turned
            // it into a QString by then.
            TaskFilterRow* r = row("status", label.toUtf8().constData());
            ASSERT_TRUE(r) << label.toStdString();
            EXPECT_EQ(r->count(), count) << label.toStdString();
        }
    }
}

// Holding back the replies makes the in-between states visible: the loading row before the first
// page, and the spinner on the row that loads more. The section must end with both studios and
// without that row, because the second page reports has_more as false.
TEST_F(GlobalTaskFilterTest, theStudioSectionFollowsItsLoads)
{
    // Each studio page waits until the test lets it go: the first holds one studio and more,
    // the second the last one.
    struct Gate {
        // One counts the requests that have arrived, the other how many may be answered. Both are
        // atomic because the handler sleeps on its own thread while the test goes on and changes
        // the gate.
        std::atomic<int> calls {0};
        std::atomic<int> allowed {0};
    };
    // Shared with the handler, which keeps the gate alive even if the test returns early while a
    // request is still waiting.
    auto gate = std::make_shared<Gate>();
    m_backend.route("GET", StudioApiServiceImpl::kStudiosPath, [gate](const backend::Call&) {
        // Counted before the wait, so the test can see that a request has arrived while its reply
        // is still held back.
        const int index = gate->calls++;
        QElapsedTimer waited;
        waited.start();
        // Request 0 waits until allowed is 1, request 1 until it is 2. The limit of ten seconds
        // keeps a failed test from leaving the handler waiting forever.
        while (gate->allowed <= index && waited.elapsed() < 10'000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool first = index == 0;
        Json studio {{"id", first ? "sa" : "sb"}, {"name", first ? "甲工作室" : "乙工作室"}};
        return backend::Reply::ok(Json {{"studios", Json::array({studio})}, {"total_count", 2},
                                        {"current_page", index}, {"page_size", 20}, {"has_more", first}});
    });
    const auto labels = [this] {
        QStringList out;
        for (TaskFilterRow* r : m_board->sidebar()->rows("studio"))
            out << r->label();
        return out;
    };
    // The board is made by hand and the test waits just for the first studio request, so the
    // sidebar can be read while that reply is still held back. The window is its parent and owns
    // it.
    m_board = new GlobalTaskManager(*m_studios, {}, [] {}, m_window.get());
    m_window->layout()->addWidget(m_board);
    m_board->show();
    ASSERT_TRUE(spinUntil([&] { return gate->calls == 1; }));
    EXPECT_EQ(labels(), (QStringList {"全部工作室", "加载工作室中..."}));

    gate->allowed = 1;
    ASSERT_TRUE(spinUntil([&] { return !m_board->sidebar()->isLoadingStudios(); }));
    EXPECT_EQ(labels(), (QStringList {"全部工作室", "甲工作室", "加载更多工作室"}));

    QTest::mouseClick(m_board->sidebar()->row("studio", "加载更多工作室"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return gate->calls == 2; }));
    EXPECT_TRUE(m_board->sidebar()->row("studio", "加载更多工作室")->look().spinner);
    // A second tap while the page loads asks for nothing.
    QTest::mouseClick(m_board->sidebar()->row("studio", "加载更多工作室"), Qt::LeftButton);
    gate->allowed = 2;
    ASSERT_TRUE(spinUntil([&] { return !m_board->sidebar()->isLoadingStudios(); }));
    EXPECT_EQ(labels(), (QStringList {"全部工作室", "甲工作室", "乙工作室"}));
    // Still 2, one for each page, so the second tap on the loading row asked for nothing.
    EXPECT_EQ(gate->calls, 2);

    tap("studio", "乙工作室");
    waitForListLoad();
    EXPECT_EQ(lastListQuery().queryItemValue("assigned_studio_id"), "sb");
    EXPECT_TRUE(row("studio", "乙工作室")->isSelected());
    EXPECT_FALSE(row("studio", "全部工作室")->isSelected());
}

// The sidebar pairs stand on both sides of its two steps: 899 gives 180 and 900 gives 200, 1439
// gives 200 and 1440 gives 240. The panel pairs are single samples and do not show where one width
// gives way to the next.
TEST(GlobalTaskBoardWidths, panelAndSidebarFollowTheWindow)
{
    const std::vector<std::pair<int, int>> panel = {{500, 280}, {800, 320}, {1100, 350}, {1300, 400}, {2000, 420}};
    for (const auto& [window, width] : panel)
        EXPECT_EQ(taskPreviewPanelWidth(window), width) << window;
    const std::vector<std::pair<int, int>> sidebar = {{600, 180}, {899, 180}, {900, 200}, {1439, 200}, {1440, 240}, {2400, 240}};
    for (const auto& [window, width] : sidebar)
        EXPECT_EQ(taskFilterSidebarWidth(window), width) << window;
}

// Counts from the server are returned as they are, without merging in the loaded tasks, even
// though the two disagree here. An empty map makes the function count the loaded tasks.
TEST(GlobalTaskBoardCounts, theServersCountsWinWhenPresent)
{
    std::vector<GlobalTask> loaded(2);
    loaded[0].status = S::draft;
    loaded[1].status = S::cancelled;
    const std::map<QString, qint64> server = {{"paused", 4}};
    EXPECT_EQ(effectiveStatusCounts(server, loaded), server);
    const auto own = effectiveStatusCounts({}, loaded);
    // Statuses without a task are present with 0, so at() can look one up without throwing.
    EXPECT_EQ(own.size(), 8u);
    EXPECT_EQ(own.at("draft"), 1);
    EXPECT_EQ(own.at("cancelled"), 1);
    EXPECT_EQ(own.at("in_progress"), 0);
}

// Adds a running count of deletion toasts, so a test can wait for one particular delete to finish
// even when several follow one another.
class GlobalTaskSelectionTest : public GlobalTaskBoardTest {
protected:
    void SetUp() override
    {
        GlobalTaskBoardTest::SetUp();
        // Counted as they are asked for: a toast on screen may already have expired on a slow run.
        setToastObserver([this](ToastKind, const QString& message) {
            // The comparison adds 1 for the deletion toast and 0 for other messages.
            m_deletedToasts += message == QStringLiteral("任务已删除");
        });
    }
    void TearDown() override
    {
        // The observer holds a pointer to this fixture, so it has to go before the fixture does.
        setToastObserver({});
        GlobalTaskBoardTest::TearDown();
    }
    // Waits for the count to pass its old value and not for a toast to be visible, because one
    // left from an earlier delete would end the wait too soon.
    void confirmDelete(const QString& id)
    {
        const int before = m_deletedToasts;
        m_board->handleTaskAction(id, TaskAction::delete_);
        TaskConfirmDialog* dialog = openDialog();
        // qobject_cast gives null for a null pointer as well as for another dialog type, so this
        // one check covers both.
        ASSERT_TRUE(qobject_cast<DeleteTaskDialog*>(dialog));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return m_deletedToasts > before; }));
    }
    // An empty string stands for no selection, which lets the cases compare it with their default
    // id.
    QString selectedId() const { return m_board->selectedTask() ? m_board->selectedTask()->id : QString(); }

    int m_deletedToasts = 0;
};

TEST_F(GlobalTaskSelectionTest, aDeleteSelectsTheNeighbourOrKeepsTheOtherSelection)
{
    struct Case {
        const char* name;
        QString search;          // narrows the list first
        // Positions count from 0 while the seeded ids start at 1, so position 3 is task "4".
        std::optional<int> select;
        QString deleted;
        std::optional<int> index; // afterwards
        QString id;
    };
    // Deleting selected "4" at 3 moves "5" into its place, so the position stays 3. Deleting "8"
    // at 7 leaves no next task, so "7" at 6 is taken. Deleting "2" at 1 while "6" at 5 is selected
    // shifts that one to 4, and the selection has to follow the task and not the number.
    const std::vector<Case> cases = {
        {"selected middle selects the next", {}, 3, "4", 3, "5"},
        {"selected last selects the new last", {}, 7, "8", 6, "7"},
        {"the only task clears everything", QStringLiteral("热点"), 0, "1", std::nullopt, {}},
        {"an unselected one keeps the other at its new place", {}, 5, "2", 4, "6"},
        {"nothing selected stays so", {}, std::nullopt, "3", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seeded tasks again.
        close();
        m_backend.withState([](Json& state) { state.erase("global_tasks"); });
        // The held id outlasts close(), so without this the next board could start with the task
        // selected in the case before.
        GlobalTaskSelectionState::clear();
        open();
        if (!c.search.isEmpty()) {
            m_board->setSearchText(c.search);
            ASSERT_TRUE(spinUntil([&] { return m_board->tasks().size() == 1 && !m_board->cubit().state().isLoading; }));
        }
        m_board->selectTask(c.select);
        ASSERT_EQ(m_board->selectedIndex(), c.select);
        confirmDelete(c.deleted);
        EXPECT_EQ(findTaskIndex(m_board->tasks(), c.deleted).value_or(-1), -1);
        EXPECT_EQ(m_board->selectedIndex(), c.index);
        EXPECT_EQ(selectedId(), c.id);
        EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId().value_or(QString()), c.id);
        // The preview panel must exist exactly when a task is selected.
        EXPECT_EQ(bool(m_board->previewPanel()), c.index.has_value());
    }
}

// Runs three actions with three ways of saying no, nine in all. Each must close the dialog and
// send neither a list request nor a change.
TEST_F(GlobalTaskSelectionTest, aQuestionAnsweredNoSendsNothing)
{
    enum class Answer { cancelButton, barrier, escape };
    const std::vector<std::pair<TaskAction, QString>> actions = {
        {TaskAction::pause, "4"}, {TaskAction::cancel, "3"}, {TaskAction::delete_, "6"}};
    open();
    for (const auto& [action, id] : actions) {
        for (Answer answer : {Answer::cancelButton, Answer::barrier, Answer::escape}) {
            // Packs both loop values into one number: the last digit is the answer, from 0 to 2,
            // and the digits before it are the action.
            SCOPED_TRACE(int(action) * 10 + int(answer));
            m_backend.clearRequests();
            m_board->handleTaskAction(id, action);
            TaskConfirmDialog* dialog = openDialog();
            ASSERT_TRUE(dialog);
            ModalPanel* panel = ModalPanel::containing(dialog);
            switch (answer) {
            case Answer::cancelButton: QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); break;
            // The click goes to the panel around the dialog, at a point near its corner; without a
            // point QTest would click the middle.
            case Answer::barrier: QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3)); break;
            case Answer::escape: QTest::keyClick(dialog->cancelButton(), Qt::Key_Escape); break;
            }
            ASSERT_TRUE(spinUntil([&] { return noDialogOpen(); }));
            EXPECT_FALSE(m_board->cubit().state().isLoading);
            EXPECT_EQ(listRequestsBeforeMarker(), 0u);
            EXPECT_TRUE(changeRequests().empty());
        }
    }
    EXPECT_EQ(m_board->tasks().size(), 8u);
}

TEST_F(GlobalTaskSelectionTest, theQuestionsNameTheTask)
{
    open();
    m_board->handleTaskAction("4", TaskAction::pause);
    TaskConfirmDialog* pause = openDialog();
    ASSERT_TRUE(qobject_cast<PauseTaskDialog*>(pause));
    EXPECT_EQ(pause->width(), 420);
    QStringList texts;
    for (AppText* text : pause->findChildren<AppText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("暂停任务")));
    EXPECT_TRUE(texts.contains(QStringLiteral("任务将被暂停，已完成的进度将被保存，可以随时重新启动。")));
    EXPECT_TRUE(texts.contains(QStringLiteral("当前进度: 40.0%")));
    QStringList chips;
    for (TaskSummaryChip* chip : pause->findChildren<TaskSummaryChip*>())
        chips << chip->label();
    // The lists are compared whole, so the order of the chips counts as well as their text.
    EXPECT_EQ(chips, (QStringList {"进行中", "优先级：中", "内容创作", "复杂度：中等"}));
    QTest::mouseClick(pause->cancelButton(), Qt::LeftButton);
    // The first dialog has to be gone before the next action, so that openDialog() cannot find the
    // old one.
    ASSERT_TRUE(spinUntil([&] { return noDialogOpen(); }));

    m_board->handleTaskAction("3", TaskAction::cancel);
    TaskConfirmDialog* cancel = openDialog();
    ASSERT_TRUE(qobject_cast<CancelTaskDialog*>(cancel));
    // Emptied so that a text from the pause dialog cannot satisfy the checks on the cancel dialog.
    texts.clear();
    for (AppText* text : cancel->findChildren<AppText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("确定要取消任务\"调研短视频选题\"吗？")));
    EXPECT_EQ(cancel->confirmButton()->text(), QStringLiteral("取消任务"));
    QTest::mouseClick(cancel->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return noDialogOpen(); }));
}

// Both actions must send a single request to the same "/start" path, with no question first and no
// toast after.
TEST_F(GlobalTaskSelectionTest, resumeStartsTheTaskLikeStartAndToastsNothing)
{
    for (const auto& [action, id] : std::vector<std::pair<TaskAction, QString>> {{TaskAction::resume, "5"}, {TaskAction::start, "2"}}) {
        open();
        m_backend.clearRequests();
        m_board->handleTaskAction(id, action);
        // Read straight after the call, with no wait: the action selects its task before the reply
        // can arrive.
        EXPECT_EQ(selectedId(), id);
        // The new status alone is not enough; waiting for the load to end as well keeps the reload
        // from running into the next pass.
        ASSERT_TRUE(spinUntil([&] {
            return m_board->selectedTask() && m_board->selectedTask()->status == S::inProgress
                   && !m_board->cubit().state().isLoading;
        }));
        ASSERT_EQ(changeRequests().size(), 1u);
        EXPECT_EQ(changeRequests()[0].path, GlobalTaskApiService::taskPath(id, "/start").toStdString());
        EXPECT_TRUE(noDialogOpen());
        EXPECT_TRUE(toasts().isEmpty()) << toasts().join(" | ").toStdString();
    }
}

TEST_F(GlobalTaskSelectionTest, aRefusedPauseShowsTheErrorsAndNeitherReloadsNorToastsSuccess)
{
    open();
    m_board->selectTask(3);
    // Makes the back end turn down status changes with this text. An empty text, further down,
    // lifts the refusal.
    backend::GlobalTaskRoutes::refuse(m_backend, "status", "任务正在交接，稍后再试");
    m_backend.clearRequests();
    m_board->handleTaskAction("4", TaskAction::pause);
    TaskConfirmDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return toastStartingWith(QStringLiteral("暂停任务失败: ")); }));
    EXPECT_TRUE(toastStartingWith(QStringLiteral("更新任务状态时发生错误：")));
    for (const QString& t : toasts()) {
        // The refusal raises two toasts, and this one must pass on the back end's own reason.
        if (t.startsWith(QStringLiteral("暂停任务失败: ")))
            EXPECT_TRUE(t.contains(QStringLiteral("任务正在交接，稍后再试"))) << t.toStdString();
    }
    EXPECT_FALSE(toasts().contains(QStringLiteral("任务已暂停")));
    EXPECT_TRUE(listRequests().empty());
    EXPECT_EQ(changeRequests().size(), 1u);
    EXPECT_EQ(m_board->selectedTask()->status, S::inProgress);

    // Accepted again, the same question pauses, reloads and says so.
    backend::GlobalTaskRoutes::refuse(m_backend, "status", "");
    m_board->handleTaskAction("4", TaskAction::pause);
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return toasts().contains(QStringLiteral("任务已暂停")); }));
    EXPECT_EQ(m_board->selectedTask()->status, S::paused);
    // The log was still empty after the refusal and has not been cleared since, so a list request
    // here belongs to the accepted pause.
    EXPECT_FALSE(listRequests().empty());
}

TEST_F(GlobalTaskSelectionTest, theHeldIdFollowsTheListsThatHoldTasks)
{
    // A list with tasks but without the held id clears it.
    GlobalTaskSelectionState::setSelectedTaskId("999");
    // The board picks up the held id when it opens, and its first list shows that "999" is not
    // there.
    open();
    EXPECT_FALSE(GlobalTaskSelectionState::selectedTaskId());
    EXPECT_FALSE(m_board->selectedTask());

    // A list with no tasks keeps the selection and the preview.
    m_board->selectTask(1);
    m_board->setSearchText(QStringLiteral("没有这样的任务"));
    ASSERT_TRUE(spinUntil([&] { return m_board->tasks().empty() && !m_board->cubit().state().isLoading; }));
    // The selection holds the task itself and not just a place in the list, so it can outlast a
    // search without matches.
    EXPECT_EQ(selectedId(), "2");
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QString("2"));
    EXPECT_TRUE(m_board->previewPanel());

    // Opened again, the board finds the held task on its first unfiltered page.
    close();
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QString("2"));
    open();
    EXPECT_EQ(m_board->selectedIndex(), 1);
    EXPECT_EQ(selectedId(), "2");
    ASSERT_TRUE(m_board->previewPanel());
    // The expected widths are those for a window 1440 wide, which is also the first width that
    // gives the sidebar 240.
    EXPECT_EQ(m_board->previewPanel()->width(), taskPreviewPanelWidth(1440));
    EXPECT_EQ(m_board->sidebar()->width(), 240);
    // A task the first page does not hold is forgotten.
    close();
    m_backend.route("GET", GlobalTaskApiService::kBasePath, [](const backend::Call&) {
        Json tasks = Json::array();
        tasks.push_back(Json {{"id", "7"}, {"title", "第一页的任务"}, {"status", "draft"}});
        return backend::Reply::ok(Json {{"tasks", tasks}, {"total_count", 51}, {"page", 0}, {"page_size", 50},
                                        {"has_more", true}, {"status_counts", Json::object()}});
    });
    open({}, 1);
    // The reply holds one task of 51, so "2" might be on a later page. The board forgets it all
    // the same and does not go on to look there.
    EXPECT_FALSE(GlobalTaskSelectionState::selectedTaskId());
    EXPECT_FALSE(m_board->selectedTask());
}

TEST_F(GlobalTaskSelectionTest, theCardsAndThePanelDriveTheSelection)
{
    open();
    ASSERT_EQ(m_board->listView()->cards().size(), 8u);
    // Clicks near the card's corner instead of the default middle.
    QTest::mouseClick(m_board->listView()->cards()[2], Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(spinUntil([&] { return m_board->selectedIndex() == 2; }));
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), QString("3"));
    ASSERT_TRUE(m_board->previewPanel());
    EXPECT_EQ(m_board->previewPanel()->currentTask().id, "3");
    // In this scope the name hides the fixture's close(), so the board cannot be closed by that
    // call here.
    auto* close = m_board->previewPanel()->findChild<AppIconButton*>(QStringLiteral("closePanel"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !m_board->previewPanel(); }));
    EXPECT_FALSE(GlobalTaskSelectionState::selectedTaskId());
}

class GlobalTaskQuickCreateTest : public GlobalTaskBoardTest {
protected:
    // A request with a fixed description, where the title is what tells one created task from
    // another.
    static CreateGlobalTaskRequest request(const QString& title)
    {
        CreateGlobalTaskRequest r;
        r.title = title;
        r.description = QStringLiteral("写一篇面向新用户的上手指南，覆盖注册、创作与发布。");
        return r;
    }
};

TEST_F(GlobalTaskQuickCreateTest, aCreatedTaskBeyondTheFirstPageLeavesNothingSelected)
{
    // The wizard for a topic handed over opens later than the call, hence the wait below.
    open({true, QStringLiteral("上手指南"), std::nullopt});
    ASSERT_TRUE(spinUntil([&] { return m_board->creationView() != nullptr; }));
    EXPECT_EQ(m_board->creationView()->state().data.title, QStringLiteral("上手指南"));
    // Something must be selected beforehand, or the checks for an empty selection would hold
    // without the creation having cleared anything.
    m_board->selectTask(0);
    // The first page the back end answers now is the seeded tasks only.
    m_backend.route("GET", GlobalTaskApiService::kBasePath, [](const backend::Call& call) {
        Json tasks = Json::array();
        // The inner lambda returns the array by value, so the loop works on a copy of the back
        // end's state.
        for (const Json& task : call.backend.withState([](Json& state) { return state["global_tasks"]["tasks"]; })) {
            // Lets the ids "1" to "8" through, which keeps the new task off this page. The length
            // check is needed because ids are compared as text, where "10" sorts before "8".
            if (task.value("id", std::string()).size() == 1 && task.value("id", std::string()) <= "8")
                tasks.push_back(task);
        }
        return backend::Reply::ok(Json {{"tasks", tasks}, {"total_count", 51}, {"page", 0}, {"page_size", 50},
                                        {"has_more", true}, {"status_counts", Json::object()}});
    });
    // The coroutine starts with the call and goes on while spinUntil turns the event loop; the
    // test follows it through its toasts.
    QCoro::Task<> create = m_board->createTaskFromQuickCreate(request(QStringLiteral("上手指南")));
    ASSERT_TRUE(spinUntil([&] { return toasts().contains(QStringLiteral("任务创建成功")); }));
    EXPECT_FALSE(m_board->selectedTask());
    EXPECT_FALSE(GlobalTaskSelectionState::selectedTaskId());
    EXPECT_FALSE(m_board->quickCreate().showDialog);
    EXPECT_TRUE(m_board->sidebar());
    EXPECT_EQ(m_dismissed, 1);
}

TEST_F(GlobalTaskQuickCreateTest, aCreatedTaskOnTheFirstPageIsSelected)
{
    open();
    QTest::mouseClick(m_board->sidebar()->createButton(), Qt::LeftButton);
    // Needs no wait, unlike a topic handed over at opening: the sidebar's button shows the wizard
    // within the click.
    ASSERT_TRUE(m_board->creationView());
    QCoro::Task<> create = m_board->createTaskFromQuickCreate(request(QStringLiteral("新手指南")));
    ASSERT_TRUE(spinUntil([&] { return toasts().contains(QStringLiteral("任务创建成功")); }));
    ASSERT_TRUE(m_board->selectedTask());
    EXPECT_EQ(m_board->selectedTask()->title, QStringLiteral("新手指南"));
    EXPECT_EQ(GlobalTaskSelectionState::selectedTaskId(), m_board->selectedTask()->id);
}

TEST_F(GlobalTaskQuickCreateTest, aCreatedTaskShowsTheStudioItWasCreatedFor)
{
    const std::vector<std::pair<QString, QString>> studios = {
        {QString::fromLatin1(backend::StudioRoutes::kDemoStudioId), QStringLiteral("林晓的内容工作室")},
        {QStringLiteral("studio-demo-3"), QStringLiteral("周末旅行工作室")},
    };
    for (const auto& [id, name] : studios) {
        SCOPED_TRACE(id.toStdString());
        // The first pass has no board yet and expects the eight seeded tasks. The second takes the
        // count from the board of the pass before, whose list includes the task created there.
        open({}, m_board ? m_board->tasks().size() : 8);
        QTest::mouseClick(m_board->sidebar()->createButton(), Qt::LeftButton);
        CreateGlobalTaskRequest r = request(QStringLiteral("为") + name + QStringLiteral("写选题"));
        r.assignedStudioId = id;
        QCoro::Task<> create = m_board->createTaskFromQuickCreate(r);
        // The title contains the studio's name, so in the second pass the task left selected by
        // the first cannot end this wait.
        ASSERT_TRUE(spinUntil([&] { return m_board->selectedTask() && m_board->selectedTask()->title == r.title; }));
        ASSERT_EQ(m_board->selectedTask()->assignments.size(), 1u);
        EXPECT_EQ(m_board->selectedTask()->assignments[0].studioId, id);
        ASSERT_TRUE(m_board->previewPanel());
        QStringList shown;
        for (const AppText* text : m_board->previewPanel()->findChildren<AppText*>(QStringLiteral("studioName")))
            shown << text->text();
        // Comparing the whole list also proves that the name appears once, in its quotation marks.
        EXPECT_EQ(shown, QStringList {QStringLiteral("“") + name + QStringLiteral("”")});
    }
}

TEST_F(GlobalTaskQuickCreateTest, aBoardHandedATopicOpensTheWizardWithoutBuildingASidebarFirst)
{
    open({true, QStringLiteral("上手指南"), std::nullopt});
    ASSERT_TRUE(spinUntil([&] { return m_board->creationView() != nullptr; }));
    EXPECT_FALSE(m_board->sidebar());
    // The tasks have been listed since: a sidebar's reload of the studios would have gone out first.
    EXPECT_TRUE(m_backend.requests(StudioApiServiceImpl::kStudiosPath).empty());
    // The studio list must be untouched as well as unrequested: nothing loaded and nothing under
    // way.
    EXPECT_TRUE(m_studios->listCubit().state().items.empty());
    EXPECT_FALSE(m_studios->listCubit().state().isLoading);
}

TEST_F(GlobalTaskQuickCreateTest, aRefusedCreateKeepsTheWizardAndItsInput)
{
    open({true, QStringLiteral("上手指南"), QStringLiteral("写给新用户")});
    ASSERT_TRUE(spinUntil([&] { return m_board->creationView() != nullptr; }));
    // Kept to check later that the very same view is still there; a new one with the same title
    // would not do.
    TaskCreationView* view = m_board->creationView();
    backend::GlobalTaskRoutes::refuse(m_backend, "create", "今日创建次数已用完");
    QCoro::Task<> create = m_board->createTaskFromQuickCreate(request(QStringLiteral("上手指南")));
    ASSERT_TRUE(spinUntil([&] { return toastStartingWith(QStringLiteral("创建任务失败: ")); }));
    EXPECT_TRUE(toasts().join(" ").contains(QStringLiteral("今日创建次数已用完")));
    EXPECT_FALSE(toasts().contains(QStringLiteral("任务创建成功")));
    EXPECT_EQ(m_board->creationView(), view);
    EXPECT_EQ(view->state().data.title, QStringLiteral("上手指南"));
    // The refused request carried a different description, so this shows that the wizard kept its
    // own input and did not take over the request's.
    EXPECT_EQ(view->state().data.description, QStringLiteral("写给新用户"));
    EXPECT_EQ(m_dismissed, 0);
    EXPECT_EQ(m_board->tasks().size(), 8u);
}

// Handing over a value equal to the last one does nothing, so the board reacts to changes and not
// to calls. Two equal calls before the loop turns must open one wizard.
TEST_F(GlobalTaskQuickCreateTest, aChangedHandOverAskingForCreationOpensTheWizardOnce)
{
    open();
    const QuickCreateTaskData data {true, QStringLiteral("选题"), QStringLiteral("来自工作室")};
    m_board->handOver(data);
    m_board->handOver(data);
    ASSERT_TRUE(spinUntil([&] { return m_board->creationView() != nullptr; }));
    EXPECT_EQ(m_board->creationView()->state().data.title, QStringLiteral("选题"));
    m_board->hideQuickCreateTask();
    EXPECT_EQ(m_dismissed, 1);
    EXPECT_TRUE(m_board->sidebar());
    // The queued opening ran once: after a turn of the loop the board stays.
    (void)listRequestsBeforeMarker();
    EXPECT_FALSE(m_board->creationView());

    // The home's dismissal hands over showDialog false: nothing; the same value again: nothing.
    m_board->handOver({});
    m_board->handOver({});
    (void)listRequestsBeforeMarker();
    EXPECT_FALSE(m_board->creationView());
    // The same data opens the wizard again because an empty value came in between, which makes
    // this a change once more.
    m_board->handOver(data);
    ASSERT_TRUE(spinUntil([&] { return m_board->creationView() != nullptr; }));
}

} // namespace
} // namespace ltt::studio::tasks::test
