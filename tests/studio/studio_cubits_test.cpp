/*
 * Checks the state that AIStudioCubit and its list, detail, member and management cubits publish
 * while they load, fail, page and close. Requests go through the real service to a local back end,
 * whose routes are replaced where a test needs a certain answer. Tests about timing hold a reply
 * with an atomic flag, wait until the back end has received the request, then close or refresh the
 * cubit and let the reply go. Final states are read directly, and sequences are recorded through
 * subscribe or stateChanged.
 */
#include "studio/studios/ai_studio_cubit.h"

#include "studio_fixture.h"

namespace ltt::studio::test {
namespace {

using ltt::test::spinUntil;
using backend::Call;
using backend::Json;
using backend::Reply;

// An id and a name are enough for the studio to be read.
Json studioJson(const std::string& id)
{
    return {{"id", id}, {"name", "工作室 " + id}};
}

// A list page whose ids are `prefix` + 0..count-1.
Reply studioPage(const std::string& prefix, int count, long long currentPage, bool hasMore)
{
    Json studios = Json::array();
    for (int i = 0; i < count; ++i)
        studios.push_back(studioJson(prefix + std::to_string(i)));
    // The total is 40 on every page, whatever it holds; the paging tests depend on current_page
    // and has_more.
    return Reply::ok({{"studios", studios}, {"total_count", 40}, {"current_page", currentPage}, {"has_more", hasMore}});
}

class StudioCubitTest : public StudioTest {
protected:
    std::vector<QString> itemIds() const
    {
        std::vector<QString> ids;
        for (const Studio& s : cubit.listCubit().state().items)
            ids.push_back(s.id);
        return ids;
    }

    // Built together with the fixture object, before SetUp runs, so service has to be in place
    // once the StudioTest base is constructed.
    AIStudioCubit cubit {service, std::make_shared<VirtualHumanApiService>()};
};

TEST_F(StudioCubitTest, theFirstLoadAsksForPageZeroAndLoadMoreForTheAnsweredPagePlusOne)
{
    // The answer to page 0 calls itself page 4. The next request must therefore be for page 5,
    // which shows that paging follows the answer and not a counter of its own.
    m_backend.route("GET", kPath, [](const Call& call) {
        return call.param("page") == "0" ? studioPage("a", 20, 4, true) : studioPage("b", 5, 5, false);
    });
    finish(cubit.initialize());
    EXPECT_TRUE(cubit.state().isInitialized);
    EXPECT_FALSE(cubit.state().isLoading);
    finish(cubit.listCubit().loadMore());
    EXPECT_EQ(listQueries(), (std::vector<std::string> {"page=0&page_size=20", "page=5&page_size=20"}));
    const StudioListState& list = cubit.listCubit().state();
    // The 20 items of the first page stay in front and the 5 of the second are appended, so b0
    // lands at index 20.
    ASSERT_EQ(list.items.size(), 25u);
    EXPECT_EQ(list.items[19].id, "a19");
    EXPECT_EQ(list.items[20].id, "b0");
    EXPECT_EQ(list.page, 5);
    EXPECT_FALSE(list.hasMore);

    // Nothing more to load, and the list is not empty: neither asks again.
    finish(cubit.listCubit().loadMore());
    finish(cubit.listCubit().loadIfEmpty());
    EXPECT_EQ(listQueries().size(), 2u);
}

TEST_F(StudioCubitTest, aRefreshReplacesTheItemsEvenWithAnEmptyPage)
{
    // The back end's own route lists three studios; the empty page that follows must remove them,
    // not be taken for a missing answer.
    finish(cubit.listCubit().load());
    ASSERT_EQ(cubit.listCubit().state().items.size(), 3u);
    m_backend.route("GET", kPath, [](const Call&) { return studioPage("x", 0, 0, false); });
    finish(cubit.listCubit().refresh());
    EXPECT_TRUE(cubit.listCubit().state().isEmpty());
    EXPECT_FALSE(cubit.listCubit().state().hasMore);
}

TEST_F(StudioCubitTest, aRefusalStaysInTheFinalStateOfEveryHolder)
{
    const std::string studio = std::string(kPath) + "/s1";
    refuse("GET", kPath, "M");
    refuse("GET", studio, "M");
    refuse("GET", studio + "/members", "M");
    refuse("POST", kPath, "M");
    finish(cubit.listCubit().load());
    finish(cubit.detailCubit().loadStudio("s1"));
    finish(cubit.memberCubit().loadMembers("s1"));
    const auto created = ltt::test::awaitTask(cubit.managementCubit().createStudio(
        QStringLiteral("名字"), QStringLiteral("描述描述描述描述"), std::nullopt, CollaborationMode::intelligent, {}));
    EXPECT_FALSE(created);

    // Copying into a BaseState keeps just the part the four states share, so one loop can check
    // the loading flag and the error of each.
    struct Final {
        const char* holder;
        BaseState state;
        QString text;
    };
    const Final finals[] = {
        {"list", cubit.listCubit().state(), "获取工作室列表失败"},
        {"detail", cubit.detailCubit().state(), "获取工作室详情失败"},
        {"member", cubit.memberCubit().state(), "获取工作室成员列表失败"},
        {"management", cubit.managementCubit().state(), "创建工作室失败"},
    };
    for (const Final& f : finals) {
        EXPECT_FALSE(f.state.isLoading) << f.holder;
        EXPECT_EQ(f.state.errorMessage, "Exception: " + f.text + ": Exception: M") << f.holder;
    }
    // The member cubit records the studio it was asked for even though the load failed.
    EXPECT_EQ(cubit.memberCubit().state().studioId, "s1");
    // All four cubits hold an error at this point, and the main cubit reports the list's.
    EXPECT_EQ(cubit.errorMessage(), "Exception: 获取工作室列表失败: Exception: M");
}

TEST_F(StudioCubitTest, aFailedRunEmitsLoadingThenTheErrorThenTheFailureStepThenLoadingOff)
{
    // A successful load comes first so that the failing one has members to lose.
    finish(cubit.memberCubit().loadMembers(QString::fromLatin1(backend::StudioRoutes::kDemoStudioId)));
    const auto shown = cubit.memberCubit().state().members;
    ASSERT_FALSE(shown.empty());
    refuse("GET", std::string(kPath) + "/other/members", "M");
    std::vector<VirtualMemberState> states;
    // Subscribing does not deliver the current state, so the recording starts with the loading
    // state of the second call.
    cubit.memberCubit().subscribe(&cubit, [&](const VirtualMemberState& s) { states.push_back(s); });
    finish(cubit.memberCubit().loadMembers(QStringLiteral("other")));

    const QString error = QStringLiteral("Exception: 获取工作室成员列表失败: Exception: M");
    // The three states are loading with the old error cleared, still loading with the new error,
    // and finished with the error kept.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_TRUE(states[0].isLoading);
    EXPECT_FALSE(states[0].errorMessage);
    EXPECT_TRUE(states[1].isLoading);
    EXPECT_EQ(states[1].errorMessage, error);
    EXPECT_FALSE(states[2].isLoading);
    EXPECT_EQ(states[2].errorMessage, error);
    EXPECT_EQ(states[2].studioId, "other");
    // The studio id has moved on to other, but the members shown are still those of the demo
    // studio, as a failure does not empty the list.
    EXPECT_EQ(states[2].members, shown);
}

TEST_F(StudioCubitTest, aHolderClosedMidCallEmitsNothing)
{
    std::atomic<bool> release {false};
    m_backend.route("GET", kPath, [&](const Call&) {
        holdUntil(release);
        return Reply::fail(1, "M");
    });
    m_backend.route("GET", std::string(kPath) + "/s1", [&](const Call&) {
        holdUntil(release);
        return Reply::ok(studioJson("s1"));
    });
    QCoro::Task<> list = cubit.listCubit().load();
    QCoro::Task<> detail = cubit.detailCubit().loadStudio("s1");
    // Both requests are being held now, so the loading states are already out and the counter
    // below starts after them.
    ASSERT_TRUE(m_backend.waitForRequests(2));
    int emitted = 0;
    for (StateHolderBase* holder : std::initializer_list<StateHolderBase*> {&cubit, &cubit.listCubit(), &cubit.detailCubit()})
        QObject::connect(holder, &StateHolderBase::stateChanged, [&] { ++emitted; });
    // Closing the main cubit closes its list and detail cubits as well.
    cubit.close();
    EXPECT_TRUE(cubit.listCubit().isClosed());
    release = true;
    finish(std::move(list));
    finish(std::move(detail));
    EXPECT_EQ(emitted, 0);
    // The state stays frozen as it was at closing: the answer arrives, but neither the studio nor
    // the end of loading is written.
    EXPECT_TRUE(cubit.detailCubit().state().isLoading);
    EXPECT_FALSE(cubit.detailCubit().state().studio);
}

TEST_F(StudioCubitTest, aClosedHolderSkipsItsFailureStepAndStillHandsItsValueToTheCaller)
{
    std::atomic<bool> release {false};
    m_backend.route("GET", std::string(kPath) + "/held", [&](const Call&) {
        holdUntil(release);
        return Reply::fail(1, "M");
    });
    StudioDetailCubit& detail = cubit.detailCubit();
    // The calls capture their own shared pointer to the service, and both functions stay in scope
    // until their tasks have been awaited.
    const std::shared_ptr<StudioApiServiceImpl> api = service;
    const std::function<QCoro::Task<Result<Studio>>()> failing = [api] { return api->getStudio("held"); };
    const std::function<QCoro::Task<Result<Studio>>()> succeeding = [api] {
        return api->getStudio(QString::fromLatin1(backend::StudioRoutes::kDemoStudioId));
    };
    std::vector<QString> failures;
    bool succeeded = false;
    QCoro::Task<std::optional<Studio>> failed =
        detail.safeExecute<Studio>(failing, {}, [&](const QString& text) { failures.push_back(text); });
    QCoro::Task<std::optional<Studio>> answered =
        detail.safeExecute<Studio>(succeeding, [&](const Studio&) { succeeded = true; });
    // Both calls have to be on their way before the close, or this would test starting work on a
    // closed cubit.
    ASSERT_TRUE(m_backend.waitForRequests(2));
    cubit.close();
    release = true;
    // The refused call yields no value, and the failure step is skipped because the cubit is
    // closed.
    EXPECT_FALSE(ltt::test::awaitTask(std::move(failed)));
    const std::optional<Studio> value = ltt::test::awaitTask(std::move(answered));
    EXPECT_TRUE(failures.empty());
    // The other call still returns its studio to the caller; only the success step is left out.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->id, backend::StudioRoutes::kDemoStudioId);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(detail.state().errorMessage);
}

// A refresh while a load-more is under way used to let the late load-more answer land on the
// refreshed list.
TEST_F(StudioCubitTest, aLoadMoreAnswerArrivingAfterARefreshIsDropped)
{
    // Page 1 waits for release while page 0 is answered at once, first with first0 and from the
    // second request on with fresh0. A refresh can thus overtake the load-more.
    std::atomic<bool> release {false};
    std::atomic<int> refreshes {0};
    m_backend.route("GET", kPath, [&](const Call& call) {
        if (call.param("page") == "1") {
            holdUntil(release);
            return studioPage("late", 2, 1, true);
        }
        return studioPage(refreshes++ == 0 ? "first" : "fresh", 1, 0, true);
    });
    finish(cubit.listCubit().load());
    ASSERT_EQ(itemIds(), std::vector<QString> {"first0"});

    QCoro::Task<> more = cubit.listCubit().loadMore();
    ASSERT_TRUE(m_backend.waitForRequests(2));
    finish(cubit.listCubit().refresh());
    EXPECT_EQ(itemIds(), std::vector<QString> {"fresh0"});

    std::vector<StudioListState> late;
    cubit.listCubit().subscribe(&cubit, [&](const StudioListState& s) { late.push_back(s); });
    release = true;
    finish(std::move(more));
    // The dropped answer emits no state at all, not even one that ends the loading.
    EXPECT_TRUE(late.empty());
    EXPECT_EQ(itemIds(), std::vector<QString> {"fresh0"});
    EXPECT_EQ(cubit.listCubit().state().page, 0);

    // The refreshed list pages on from its own answer.
    finish(cubit.listCubit().loadMore());
    // The flag is already set, so page 1 is answered without waiting. That this request goes out
    // also shows that the dropped one did not leave the list stuck in loading more.
    EXPECT_EQ(itemIds(), (std::vector<QString> {"fresh0", "late0", "late1"}));
}

TEST_F(StudioCubitTest, aFailedLoadMoreKeepsTheGridAndItsError)
{
    m_backend.route("GET", kPath, [](const Call& call) {
        return call.param("page") == "0" ? studioPage("a", 2, 0, true) : Reply::fail(1, "M");
    });
    finish(cubit.listCubit().load());
    finish(cubit.listCubit().loadMore());
    const StudioListState& list = cubit.listCubit().state();
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_FALSE(list.isLoadingMore);
    // hasMore stays true after the failure, so the same page can be asked for again.
    EXPECT_TRUE(list.hasMore);
    EXPECT_EQ(list.errorMessage, "Exception: 获取工作室列表失败: Exception: M");
}

TEST_F(StudioCubitTest, selectingAStudioWhoseDetailFailsStillSetsItsId)
{
    refuse("GET", std::string(kPath) + "/s9", "M");
    finish(cubit.selectStudio(QStringLiteral("s9")));
    EXPECT_EQ(cubit.state().selectedStudioId, "s9");
    // The error belongs to the detail cubit alone; the main state takes the selected id and stays
    // free of it.
    EXPECT_FALSE(cubit.state().errorMessage);
    EXPECT_EQ(cubit.detailCubit().state().errorMessage, "Exception: 获取工作室详情失败: Exception: M");

    finish(cubit.selectStudio(QString::fromLatin1(backend::StudioRoutes::kDemoStudioId)));
    ASSERT_TRUE(cubit.detailCubit().state().studio);
    EXPECT_EQ(cubit.detailCubit().state().studio->name, "林晓的内容工作室");
    // A later selection that succeeds clears the error of the earlier one.
    EXPECT_FALSE(cubit.detailCubit().state().errorMessage);
}

TEST_F(StudioCubitTest, theErrorListenerToastsTheFirstErrorAndClearsThoseItOwns)
{
    refuse("GET", std::string(kPath) + "/s1", "detail refused");
    refuse("GET", std::string(kPath) + "/s1/members", "members refused");
    finish(cubit.detailCubit().loadStudio("s1"));
    finish(cubit.memberCubit().loadMembers("s1"));

    std::vector<QString> toasts;
    const auto toast = [&](const QString& text) { toasts.push_back(text); };
    // Both cubits hold an error, but there is one toast, for the detail. With member set, the
    // member cubit's error is left in place while the detail's is cleared.
    showStudioErrors(cubit, toast, {.member = true});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].endsWith("detail refused"));
    EXPECT_FALSE(cubit.detailCubit().state().errorMessage);
    EXPECT_TRUE(cubit.memberCubit().state().errorMessage);

    finish(cubit.detailCubit().loadStudio("s1"));
    // Without the option all errors are cleared, including the member's, which had no toast of its
    // own because the detail's came first. A further call then has nothing to show.
    showStudioErrors(cubit, toast);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_TRUE(toasts[1].endsWith("detail refused"));
    EXPECT_FALSE(cubit.hasError());
    showStudioErrors(cubit, toast);
    EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(StudioCubitTest, createAndUpdateHandTheStudioToTheCallerAndTheState)
{
    const auto created = ltt::test::awaitTask(cubit.managementCubit().createStudio(
        QStringLiteral("新工作室"), QStringLiteral("一个用于测试的工作室"), std::nullopt, CollaborationMode::intelligent, {}));
    ASSERT_TRUE(created);
    // The studio returned to the caller and the one kept in the state must be the same.
    EXPECT_EQ(cubit.managementCubit().state().createdStudio, created);
    UpdateStudioRequest change;
    change.description = QStringLiteral("改过的描述文字");
    const auto updated = ltt::test::awaitTask(cubit.managementCubit().updateStudio(created->id, change));
    ASSERT_TRUE(updated);
    // The change carried a description only, so the name given at creation has to survive.
    EXPECT_EQ(updated->name, "新工作室");
    EXPECT_EQ(cubit.managementCubit().state().updatedStudio->description, "改过的描述文字");
    EXPECT_FALSE(cubit.managementCubit().state().isLoading);
}

TEST(StudioStates, copiesKeepWhatTheyAreNotGivenAndClearTheErrorButInTheList)
{
    AIStudioState main;
    main.errorMessage = QStringLiteral("e");
    main.selectedStudioId = QStringLiteral("s1");
    // copyWith keeps the selected id, which it was not given, but drops the error unless a new one
    // is passed.
    const AIStudioState copied = main.copyWith({.isLoading = true});
    EXPECT_TRUE(copied.isLoading);
    EXPECT_FALSE(copied.errorMessage);
    EXPECT_EQ(copied.selectedStudioId, "s1");

    StudioDetailState detail;
    detail.studio = Studio {};
    detail.studio->id = QStringLiteral("kept");
    // An empty optional means "not given", so copyWith cannot be used to remove the studio.
    EXPECT_EQ(detail.copyWith({.studio = std::nullopt}).studio->id, "kept");

    StudioListState list;
    list.errorMessage = QStringLiteral("e");
    // The list state is the exception: its error outlives a copy.
    EXPECT_EQ(list.copyWith({.page = 3}).errorMessage, "e");
    EXPECT_EQ(list.copyWith({.page = 3}).page, 3);
    EXPECT_TRUE(StudioListState {}.isEmpty());
    // A new list is empty yet says there is more, since nothing has been asked for so far.
    EXPECT_TRUE(StudioListState {}.hasMore);

    VirtualMemberState members;
    members.errorMessage = QStringLiteral("e");
    EXPECT_FALSE(members.copyWith({.availablePage = 2}).errorMessage);
}

} // namespace
} // namespace ltt::studio::test
