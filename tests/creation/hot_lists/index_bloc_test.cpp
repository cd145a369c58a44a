/*
 * Drives the bloc of the hot lists with events against a fake backend and checks three things: the
 * state it ends in, the requests it sent and the notices it raised. Most tests add an event, let
 * it settle and then compare. Changes to favourites wait for their notice instead, as that marks
 * the end of the operation. A rule running through the failure cases is that a refused or
 * malformed reply sets an error or a notice but leaves the data already held in place.
 */
#include "hot_lists_fixture.h"

#include <gtest/gtest.h>

namespace ltt::hotlists::test {
namespace {

using backend::Call;
using backend::Reply;

TEST_F(HotListsTest, initLoadsAllSourcesThenTheFirstFavouritesPage)
{
    initAndSettle();
    const auto requests = m_backend.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/v1/hot/data");
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[1].path, "/api/v1/get-hot-collection");
    EXPECT_EQ(requests[1].query, "page=0&size=10");
    ASSERT_TRUE(bloc->state().hotData);
    EXPECT_EQ(bloc->state().hotData->lists().size(), 9u);
    EXPECT_FALSE(bloc->state().hasError);
    // No favourites: the only page is the last one.
    EXPECT_FALSE(bloc->state().hasMoreCollections);
}

// Two shapes count as malformed: a list whose data has no items, and an item that carries nothing
// but a numeric id. The held lists are compared by pointer, so even an equal rebuilt copy would
// fail.
TEST_F(HotListsTest, aMalformedReplyKeepsTheListsHeldAndStillAsksForFavourites)
{
    initAndSettle();
    const HotDataPtr held = bloc->state().hotData;
    const std::vector<std::function<Json()>> replies = {
        [] { return Json {{"zhihu", {{"name", "zhihu"}, {"data", Json::object()}}}}; },
        [] {
            return Json {{"zhihu", {{"name", "zhihu"}, {"data", {{"items", Json::array({Json {{"id", 5}}})}}}}}};
        },
    };
    for (const auto& reply : replies) {
        m_backend.route("GET", "/api/v1/hot/data", [reply](const Call&) { return Reply::ok(reply()); });
        // Clearing the log makes the count below cover this reload alone; otherwise the first
        // init's favourites request would be counted too.
        m_backend.clearRequests();
        initAndSettle();
        EXPECT_TRUE(bloc->state().hasError);
        EXPECT_EQ(bloc->state().hotData, held);
        EXPECT_EQ(requestsOf("/api/v1/get-hot-collection").size(), 1u);
    }
}

TEST_F(HotListsTest, pagesAreAskedForByNameAndTheFirstListInSourceOrderIsStored)
{
    bloc->add(index_event::FetchPage {"zhihu", 1});
    settle();
    const auto asked = requestsOf("/api/v1/hot/data");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "platform=zhihu&page=1&size=50");
    const HotPageEntry* entry = bloc->state().pageEntry("zhihu");
    ASSERT_TRUE(entry && entry->data);
    EXPECT_EQ(entry->data->page, 1);
    EXPECT_EQ(entry->data->items.size(), 50u);

    // The reply now carries two lists although one was asked for. The stored data is toutiao's,
    // yet it is filed under zhihu, the name in the request, so an entry's key and its source can
    // differ.
    backend::HotRoutes routes(m_backend);
    m_backend.route("GET", "/api/v1/hot/data", [routes](const Call&) {
        return Reply::ok(Json {{"zhihu", routes.list("zhihu", 0)}, {"toutiao", routes.list("toutiao", 0)}});
    });
    bloc->add(index_event::FetchPage {"zhihu", 0});
    settle();
    EXPECT_EQ(bloc->state().pageEntry("zhihu")->data->source, "toutiao");
}

TEST_F(HotListsTest, aFailedPageKeepsTheLastGoodOneAndLeavesOtherListsAlone)
{
    bloc->add(index_event::FetchPage {"weibo", 0});
    bloc->add(index_event::FetchPage {"zhihu", 0});
    settle();
    const HotListPtr good = bloc->state().pageEntry("zhihu")->data;
    // A copy of the entry taken before the failure, to show that an error on one list does not
    // touch another's entry.
    const auto weibo = bloc->state().paginationData.at("weibo");
    routes().refuse("hot/data", "busy");
    bloc->add(index_event::FetchPage {"zhihu", 1});
    settle();
    const HotPageEntry* entry = bloc->state().pageEntry("zhihu");
    EXPECT_TRUE(entry->hasError);
    EXPECT_EQ(entry->data, good);
    EXPECT_EQ(bloc->state().paginationData.at("weibo"), weibo);
    // Fetching single pages does not fill the combined lists; init was not run here, so they are
    // still null.
    EXPECT_TRUE(bloc->state().hotData == nullptr);
}

// With 25 favourites and a size of 10, pages 0, 1 and 2 bring 10, 10 and 5. The newest comes
// first, so number 25 leads.
TEST_F(HotListsTest, loadMoreAsksForTheNextPageAndStopsAtTheLast)
{
    seedFavourites(25);
    initAndSettle();
    EXPECT_EQ(bloc->state().collections.size(), 10u);
    EXPECT_EQ(bloc->state().collections.front()->title, "收藏25");
    bloc->add(index_event::LoadCollections {true});
    settle();
    bloc->add(index_event::LoadCollections {true});
    settle();
    const auto asked = requestsOf("/api/v1/get-hot-collection");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].query, "page=2&size=10");
    EXPECT_EQ(bloc->state().collections.size(), 25u);
    EXPECT_EQ(bloc->state().collectionsPage, 2);
    EXPECT_FALSE(bloc->state().hasMoreCollections);
    // Once hasMoreCollections is false, a further load sends no request, which the unchanged count
    // of 3 proves.
    bloc->add(index_event::LoadCollections {true});
    settle();
    EXPECT_EQ(requestsOf("/api/v1/get-hot-collection").size(), 3u);
}

// Two pages hold numbers 25 to 6, and index 3 is number 22. After its deletion the backend's list
// closes up: number 5 moves from the third page to the last place of the second. Asking for page 2
// alone would then give 4 to 1 and lose number 5, while reading page 1 again without dropping
// known ids would show its other entries twice.
TEST_F(HotListsTest, loadMoreAfterADeleteSkipsNoFavouriteAndRepeatsNone)
{
    seedFavourites(25);
    initAndSettle();
    bloc->add(index_event::LoadCollections {true});
    settle();
    ASSERT_EQ(bloc->state().collections.size(), 20u);
    const QString gone = bloc->state().collections[3]->title;
    bloc->add(index_event::DeleteCollection {bloc->state().collections[3]->id});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return notices->size() == 1; }));
    // Two loads are allowed for the rest, so the bloc may read a shifted page again before it goes
    // on to the last one.
    for (int i = 0; i < 2; ++i) {
        bloc->add(index_event::LoadCollections {true});
        settle();
    }
    QStringList titles;
    for (const HotCollectionPtr& favourite : bloc->state().collections)
        titles << favourite->title;
    QStringList expected;
    for (int n = 25; n >= 1; --n)
        if (QStringLiteral("收藏%1").arg(n) != gone)
            expected << QStringLiteral("收藏%1").arg(n);
    EXPECT_EQ(titles, expected) << "the favourite that crossed the page boundary is shown once";
    EXPECT_FALSE(bloc->state().hasMoreCollections);
}

TEST_F(HotListsTest, aFailedFavouritesPageKeepsWhatIsHeld)
{
    seedFavourites(12);
    initAndSettle();
    routes().refuse("get-hot-collection", "busy");
    bloc->add(index_event::LoadCollections {true});
    settle();
    EXPECT_TRUE(bloc->state().hasErrorCollections);
    EXPECT_EQ(bloc->state().collections.size(), 10u);
    // The page number moves only on success, so after the refusal it still names the last page
    // held and the next load can ask for page 1 again.
    EXPECT_EQ(bloc->state().collectionsPage, 0);
    EXPECT_TRUE(bloc->state().hasMoreCollections);
}

TEST_F(HotListsTest, addingAFavouriteSendsItsSixFieldsAndReloadsTheFirstPage)
{
    bloc->add(index_event::AddCollection {"zhihu", "z1", "标题", "https://a.test/c.png", "https://a.test/1", 42});
    // The notice and the reload finish separately, so the wait covers both; checking the notice
    // alone could read the collections while they are still empty.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return notices->size() == 1 && !bloc->state().isLoadingCollections && !bloc->state().collections.empty(); }));
    const auto created = requestsOf("/api/v1/create-hot-collection");
    ASSERT_EQ(created.size(), 1u);
    // Compared as parsed JSON, so key order is irrelevant, but types count: hot_value has to be a
    // number.
    EXPECT_EQ(created[0].json(), Json::parse(R"({"platform":"zhihu","hot_item_id":"z1","title":"标题","cover":"https://a.test/c.png","url":"https://a.test/1","hot_value":42})"));
    EXPECT_EQ(noticeTexts(), QStringList {"收藏成功"});
    EXPECT_EQ(bloc->state().collections.front()->title, "标题");
}

TEST_F(HotListsTest, refusedChangesOfFavouritesChangeNothing)
{
    seedFavourites(2);
    initAndSettle();
    const auto held = bloc->state().collections;
    routes().refuse("create-hot-collection", "no");
    routes().refuse("delete-hot-collection", "no");
    bloc->add(index_event::AddCollection {"zhihu", "z1", "T", "", "", 1});
    bloc->add(index_event::DeleteCollection {"1"});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return notices->size() == 2; }));
    // The two operations are both pending at once, so the texts are looked up without relying on
    // which refusal arrives first.
    EXPECT_EQ(noticeTexts().size(), 2);
    EXPECT_TRUE(noticeTexts().contains("收藏失败"));
    EXPECT_TRUE(noticeTexts().contains("删除失败"));
    EXPECT_EQ(bloc->state().collections, held);
    // The single request is the one from init: a refused change triggers no reload.
    EXPECT_EQ(requestsOf("/api/v1/get-hot-collection").size(), 1u);
}

TEST_F(HotListsTest, deletingDropsEveryHeldFavouriteOfTheIdWithoutAReload)
{
    // The same favourite appears twice in the page, around another one, so removing only the first
    // match would leave two entries instead of one.
    const Json twin {{"id", "7"}, {"title", "A"}};
    const Json other {{"id", "8"}, {"title", "B"}};
    // This route keeps returning all three items even after the delete, so a reload would bring
    // the twins back and fail the size check.
    m_backend.route("GET", "/api/v1/get-hot-collection", [=](const Call&) {
        return Reply::ok(Json {{"items", Json::array({twin, other, twin})}, {"max_page", 0}});
    });
    m_backend.route("POST", "/api/v1/delete-hot-collection", [](const Call&) { return Reply::ok(); });
    bloc->add(index_event::LoadCollections {false});
    settle();
    ASSERT_EQ(bloc->state().collections.size(), 3u);
    bloc->add(index_event::DeleteCollection {"7"});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return notices->size() == 1; }));
    EXPECT_EQ(noticeTexts(), QStringList {"删除成功"});
    ASSERT_EQ(bloc->state().collections.size(), 1u);
    EXPECT_EQ(bloc->state().collections.front()->id, "8");
    EXPECT_EQ(requestsOf("/api/v1/get-hot-collection").size(), 1u);
    EXPECT_EQ(requestsOf("/api/v1/delete-hot-collection").front().json(), (Json {{"id", "7"}}));
}

// The awaited result belongs to each run: the first succeeds, then the refused one gives false
// although earlier lists are held.
TEST_F(HotListsTest, initAndWaitTellsWhetherTheReloadSucceeded)
{
    EXPECT_TRUE(ltt::test::awaitTask(bloc->initAndWait()));
    routes().refuse("hot/data", "busy");
    EXPECT_FALSE(ltt::test::awaitTask(bloc->initAndWait()));
    EXPECT_TRUE(bloc->state().hasError);
}

} // namespace
} // namespace ltt::hotlists::test
