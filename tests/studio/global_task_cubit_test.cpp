/*
 * Pins how the task list holder turns loads, filters, deletions, status changes and polled copies
 * into states. The fixture subscribes before each test acts, so states holds what was emitted in
 * order, while cubit.state() shows where things ended. Requests are counted at the local back end,
 * which proves when nothing was sent. The tests on overlapping loads hold one reply back with a
 * flag, let a newer load start, and then release it.
 */
#include "studio/tasks/global_task_cubit.h"

#include "global_task_fixture.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace ltt::studio::test {
namespace {

using ltt::test::awaitTask;
using ltt::test::spinUntil;
using backend::Json;
using backend::Reply;

class GlobalTaskCubitTest : public GlobalTaskTest {
protected:
    // Subscribing does not record the state the holder already has: the first entry in states
    // comes from the first change a test causes.
    void SetUp() override
    {
        GlobalTaskTest::SetUp();
        cubit.subscribe(&cubit, [this](const GlobalTaskListState& s) { states.push_back(s); });
    }

    // Gives an empty string when no list request was made, so a comparison with an expected query
    // fails cleanly instead of reading past the end.
    std::string lastListQuery() const
    {
        const auto requests = listRequests();
        return requests.empty() ? std::string() : requests.back().query;
    }
    std::vector<QString> itemIds() const
    {
        std::vector<QString> ids;
        for (const auto& task : cubit.state().items)
            ids.push_back(task.id);
        return ids;
    }

    GlobalTaskCubit cubit;
    std::vector<GlobalTaskListState> states;
};

// Without any load before it, loadMore counts on from page 0 and asks for page 1. The first page
// comes from loadTasks(true) or a filter change, which ask for page 0.
TEST_F(GlobalTaskCubitTest, theFirstLoadMoreAsksForPageOne)
{
    finish(cubit.loadMore());
    EXPECT_EQ(lastListQuery(), "page=1&page_size=50");
}

TEST_F(GlobalTaskCubitTest, loadMoreSendsNothingWhileLoadingOrWhenNoMoreRemain)
{
    // The task starts running when it is called, so the loading flag is already on before anything
    // is awaited. The loadMore in between must end without a request, and the one after the
    // refresh too, because all 8 tasks are listed.
    QCoro::Task<> refresh = cubit.loadTasks(true);
    ASSERT_TRUE(cubit.state().isLoading);
    finish(cubit.loadMore());
    finish(std::move(refresh));
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_EQ(cubit.state().items.size(), 8u);
    ASSERT_FALSE(cubit.state().hasMore);
    finish(cubit.loadMore());
    EXPECT_EQ(listRequests().size(), 1u);
}

// The holder takes the page number from the reply and not from what it asked for. Each refresh
// asks for page 0, yet a reply that states page 1 makes the next request ask for page 2.
TEST_F(GlobalTaskCubitTest, theNextPageFollowsThePageTheReplyStates)
{
    for (const long long statedPage : {0LL, 1LL}) {
        m_backend.route("GET", kPath, [statedPage](const backend::Call&) {
            return Reply::ok({{"tasks", Json::array()}, {"page", statedPage}, {"has_more", true}});
        });
        finish(cubit.loadTasks(true));
        finish(cubit.loadMore());
        EXPECT_EQ(lastListQuery(), "page=" + std::to_string(statedPage + 1) + "&page_size=50");
    }
}

// The four states are loading, the bare error, the same error with its prefix, and the end with
// neither flag nor error. The message is gone from the final state, so a listener has to pick it
// up as it passes.
TEST_F(GlobalTaskCubitTest, aFailedRefreshReportsTheErrorTwiceThenEndsWithout)
{
    refuse("list", "M");
    finish(cubit.loadTasks(true));
    const QString text = "Exception: 获取全局任务列表失败: Exception: M";
    ASSERT_EQ(states.size(), 4u);
    EXPECT_TRUE(states[0].isLoading);
    EXPECT_FALSE(states[0].errorMessage);
    EXPECT_EQ(states[1].errorMessage, text);
    EXPECT_EQ(states[2].errorMessage, "网络错误：" + text);
    EXPECT_FALSE(states[3].isLoading);
    EXPECT_FALSE(states[3].errorMessage);
    EXPECT_TRUE(cubit.state().items.empty());
}

TEST_F(GlobalTaskCubitTest, deletingAnUnlistedTaskSendsTheRequestAndChangesNothing)
{
    finish(cubit.loadTasks(true));
    // Creates the task through a separate service, so the holder's list does not know it. Deleting
    // it must send the request but leave the total at 8, whereas deleting the listed task 2 brings
    // both list and total to 7.
    GlobalTaskApiService other;
    CreateGlobalTaskRequest request;
    request.title = "later";
    const auto created = awaitTask(other.createTask(request));
    ASSERT_TRUE(created.ok());
    const auto before = cubit.state();
    EXPECT_EQ(awaitTask(cubit.deleteTask(created->id)), std::nullopt);
    EXPECT_EQ(m_backend.requests(std::string(kPath) + "/" + created->id.toStdString()).size(), 1u);
    EXPECT_EQ(cubit.state().items, before.items);
    EXPECT_EQ(cubit.state().total, before.total);

    EXPECT_EQ(awaitTask(cubit.deleteTask("2")), std::nullopt);
    EXPECT_EQ(cubit.state().items.size(), 7u);
    EXPECT_EQ(cubit.state().total, 7);
}

// With 8 seeded and 50 new tasks there are 58, of which the first load lists 50. Once a listed
// task is deleted, the one that was 51st moves up into the first page, so simply asking for page 1
// next would miss it. All 57 remaining tasks must be listed, each once.
TEST_F(GlobalTaskCubitTest, theNextPageAfterADeletionSkipsNoTaskAndRepeatsNone)
{
    GlobalTaskApiService other;
    for (int i = 0; i < 50; ++i) {
        CreateGlobalTaskRequest request;
        request.title = QStringLiteral("批量 %1").arg(i);
        ASSERT_TRUE(awaitTask(other.createTask(request)).ok());
    }
    finish(cubit.loadTasks(true));
    ASSERT_EQ(cubit.state().items.size(), 50u);
    const qint64 total = cubit.state().total;
    const QString gone = cubit.state().items[10].id;
    EXPECT_EQ(awaitTask(cubit.deleteTask(gone)), std::nullopt);
    // The limit of five keeps the test from looping for ever if hasMore never goes off.
    for (int i = 0; i < 5 && cubit.state().hasMore; ++i)
        finish(cubit.loadMore());
    const std::vector<QString> ids = itemIds();
    EXPECT_EQ(qint64(ids.size()), total - 1);
    EXPECT_EQ(std::set<QString>(ids.begin(), ids.end()).size(), ids.size()) << "none repeated";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), gone), 0);
}

// A new set of criteria replaces the old one and is not merged into it. After the search, the
// status, studio and model flag of the first filter must be gone from the state, and resetFilter
// then brings back all 8 tasks.
TEST_F(GlobalTaskCubitTest, applyFilterWithOnlyASearchDropsTheOtherCriteria)
{
    GlobalTaskCriteria first;
    first.status = GlobalTaskStatus::paused;
    first.assignedStudioId = QString::fromLatin1(backend::GlobalTaskRoutes::kDemoStudioId);
    first.isPrimaryModel = true;
    finish(cubit.applyFilter(first));
    EXPECT_EQ(lastListQuery(), std::string("page=0&page_size=50&status=paused&assigned_studio_id=")
                                   + backend::GlobalTaskRoutes::kDemoStudioId + "&is_primary_model=true");

    GlobalTaskCriteria searchOnly;
    searchOnly.search = QString::fromUtf8("小说");
    finish(cubit.applyFilter(searchOnly));
    GlobalTaskFilter expected;
    expected.search = searchOnly.search;
    EXPECT_EQ(cubit.state().filter, expected);
    EXPECT_EQ(itemIds(), std::vector<QString> {"4"});

    finish(cubit.resetFilter());
    EXPECT_EQ(cubit.state().filter, GlobalTaskFilter {});
    EXPECT_EQ(cubit.state().items.size(), 8u);
}

TEST_F(GlobalTaskCubitTest, aPageAnswerArrivingAfterANewerRefreshIsDropped)
{
    std::atomic<bool> release {false};
    m_backend.route("GET", kPath, [&](const backend::Call& call) {
        // Only the request for page 1 is held back. The ids in the replies tell which request an
        // item came from: the first load, the late page or the search.
        const bool nextPage = call.param("page") == "1";
        if (nextPage)
            spinUntil([&] { return release.load(); });
        const std::string id = nextPage ? "old-page" : call.hasParam("search") ? "new" : "first";
        return Reply::ok({{"tasks", {{{"id", id}}}}, {"page", nextPage ? 1 : 0}, {"has_more", true},
                          {"total_count", 2}});
    });
    finish(cubit.loadTasks(true));
    ASSERT_EQ(itemIds(), std::vector<QString> {"first"});

    QCoro::Task<> page = cubit.loadMore();
    // Waits until the page request has reached the back end. Without this the filter could be
    // applied first, and the page answer would not be the older of the two.
    ASSERT_TRUE(m_backend.waitForRequests(2));
    GlobalTaskCriteria criteria;
    criteria.search = QStringLiteral("n");
    finish(cubit.applyFilter(criteria));
    EXPECT_EQ(itemIds(), std::vector<QString> {"new"});
    EXPECT_FALSE(cubit.state().isLoading);

    // Comparing the number of states shows that the late answer emits nothing at all, which is
    // stricter than finding the same items at the end.
    const auto settled = states.size();
    // Has to come before the page task is finished, since its handler is waiting for this flag.
    release = true;
    finish(std::move(page));
    EXPECT_EQ(states.size(), settled);
    EXPECT_EQ(itemIds(), std::vector<QString> {"new"});
}

// Starts a slow search and then a reset, so two loads overlap and the older one is finished first.
// Its end must not clear the flag that now belongs to the newer load, or the page would look idle
// too early.
TEST_F(GlobalTaskCubitTest, theLoadingFlagStaysOnUntilTheLatestLoadEnds)
{
    std::atomic<bool> release {false};
    m_backend.route("GET", kPath, [&](const backend::Call& call) {
        if (call.hasParam("search"))
            spinUntil([&] { return release.load(); });
        return Reply::ok({{"tasks", Json::array()}, {"page", 0}, {"has_more", true}});
    });
    GlobalTaskCriteria slow;
    slow.search = QStringLiteral("slow");
    QCoro::Task<> slowLoad = cubit.applyFilter(slow);
    QCoro::Task<> fast = cubit.resetFilter();
    // Both requests must be out before the slow one is released, or the loads would not overlap.
    ASSERT_TRUE(spinUntil([&] { return listRequests().size() == 2; }));
    release = true;
    finish(std::move(slowLoad));
    finish(std::move(fast));
    // The loop below leaves out the first state and the last one, which is where the flag may go
    // off.
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().filter, GlobalTaskFilter {});
    // The old filter's answer never switched the flag off while the newer load ran.
    for (std::size_t i = 1; i + 1 < states.size(); ++i)
        EXPECT_TRUE(states[i].isLoading) << i;
}

// The caller gets the plain error text, while the listeners get it with a prefix in a passing
// state. A refused change does not reload the list, so no list request may appear.
TEST_F(GlobalTaskCubitTest, aRefusedStatusChangeReturnsItsTextAndReportsItPrefixed)
{
    refuse("status", "M");
    const auto outcome = awaitTask(cubit.updateTaskStatus("4", GlobalTaskStatus::paused));
    const QString text = "Exception: 更新全局任务状态失败: Exception: M";
    EXPECT_EQ(outcome, text);
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [&](const GlobalTaskListState& s) {
        return s.errorMessage == "更新任务状态时发生错误：" + text;
    }));
    EXPECT_FALSE(cubit.state().errorMessage);
    EXPECT_TRUE(listRequests().empty());
}

TEST_F(GlobalTaskCubitTest, aStartRefreshesTheListAndAFailedOneCarriesNoPrefix)
{
    EXPECT_EQ(awaitTask(cubit.startTask("1")), std::nullopt);
    // startTask can return before the list refresh it sets off has ended, so the test waits for
    // items and for the loading flag to go off.
    ASSERT_TRUE(spinUntil([&] { return !cubit.state().items.empty() && !cubit.state().isLoading; }));
    EXPECT_EQ(backend::GlobalTaskRoutes::task(m_backend, "1")["status"], "in_progress");

    refuse("start", "M");
    // Drops the states of the successful start, so the search below sees just those of the refused
    // one. Here the emitted message equals the returned text, with no prefix.
    states.clear();
    const auto outcome = awaitTask(cubit.startTask("1"));
    EXPECT_EQ(outcome, "Exception: 启动任务执行失败: Exception: M");
    EXPECT_TRUE(std::any_of(states.begin(), states.end(),
                            [&](const GlobalTaskListState& s) { return s.errorMessage == outcome; }));
}

// Closing the holder while the call is out must not lose the outcome. The awaiting page still gets
// the refusal as the return value.
TEST_F(GlobalTaskCubitTest, aHolderClosedMidCallStillTellsThePageWhatWasRefused)
{
    refuse("start", "M");
    QCoro::Task<std::optional<QString>> running = cubit.startTask("1");
    cubit.close();
    EXPECT_EQ(awaitTask(std::move(running)), "Exception: 启动任务执行失败: Exception: M");
}

// The matching item is replaced where it stands, so its position and the total stay as they were.
// Once the holder is closed a replacement is ignored, even with a condition that matches every
// item.
TEST_F(GlobalTaskCubitTest, replaceTaskSwapsTheMatchingItemsInPlace)
{
    finish(cubit.loadTasks(true));
    GlobalTask polled = cubit.state().items[3];
    polled.title = QStringLiteral("polled");
    cubit.replaceTask(polled, [&](const GlobalTask& t) { return t.id == polled.id; });
    EXPECT_EQ(cubit.state().items[3], polled);
    EXPECT_EQ(cubit.state().total, 8);
    cubit.close();
    GlobalTask later = polled;
    later.title = QStringLiteral("after close");
    cubit.replaceTask(later, [](const GlobalTask&) { return true; });
    EXPECT_EQ(cubit.state().items[3], polled);
}

// The counts come with a load; a poll that finds the running task finished must not leave the
// sidebar at "进行中 1 / 已完成 1" until the next load.
TEST_F(GlobalTaskCubitTest, aReplacedTaskWithAnotherStatusMovesOneCountAcross)
{
    // The seeded list has one running and one completed task, and the item at index 3 is the
    // running one. Replacing it with a completed copy takes the counts from 1 and 1 to 0 and 2.
    finish(cubit.loadTasks(true));
    ASSERT_EQ(cubit.state().statusCounts.at("in_progress"), 1);
    ASSERT_EQ(cubit.state().statusCounts.at("completed"), 1);
    GlobalTask finished = cubit.state().items[3];
    ASSERT_EQ(finished.status, GlobalTaskStatus::inProgress);
    finished.status = GlobalTaskStatus::completed;
    cubit.replaceTask(finished, [&](const GlobalTask& t) { return t.id == finished.id; });
    EXPECT_EQ(cubit.state().statusCounts.at("in_progress"), 0);
    EXPECT_EQ(cubit.state().statusCounts.at("completed"), 2);

    // The same copy again, or one of an unlisted task, moves nothing.
    const std::map<QString, qint64> counts = cubit.state().statusCounts;
    // The listed copy is completed by now, so old and new status are equal and no count moves.
    // Counting each replacement without that comparison would drift with every poll.
    cubit.replaceTask(finished, [&](const GlobalTask& t) { return t.id == finished.id; });
    GlobalTask unlisted = finished;
    // No listed item has this id, so the failed status must not be counted although the copy
    // carries it.
    unlisted.id = QStringLiteral("99");
    unlisted.status = GlobalTaskStatus::failed;
    cubit.replaceTask(unlisted, [&](const GlobalTask& t) { return t.id == unlisted.id; });
    EXPECT_EQ(cubit.state().statusCounts, counts);
}

} // namespace
} // namespace ltt::studio::test
