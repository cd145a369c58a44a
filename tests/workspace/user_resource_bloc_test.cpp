/*
 * Drives the bloc that lists a user's cloud resources against a local backend with three documents
 * and two pictures, and checks both its state and the requests it sends. Events go through send,
 * or in one test straight to add under a signal spy, and state is read only after enough
 * eventHandled signals have come. The expected lists rest on two rules: records added later are
 * listed first, and the cache keeps one list per category. The last test needs no backend and
 * checks text forms only.
 */
#include "cloud_storage_fixture.h"

#include "workspace/user_resource_bloc.h"

#include <QSignalSpy>

namespace ltt::workspace::test {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;
namespace ev = user_resource_event;

const std::string kList = "/api/v1/get-resource";

class UserResourceBlocTest : public CloudStorageTest {
protected:
    void SetUp() override
    {
        CloudStorageTest::SetUp();
        // With later records listed first, the full list is pic1, pic0, doc2, doc1, doc0. The
        // sizes all differ and add up to 324, the used capacity expected after Initial.
        for (int i = 0; i < 3; ++i)
            m_routes.addResource(backend::LocalBackend::kDemoUserId, "doc" + std::to_string(i) + ".pdf", 100 + i, "u/d" + std::to_string(i) + ".pdf");
        for (int i = 0; i < 2; ++i)
            m_routes.addResource(backend::LocalBackend::kDemoUserId, "pic" + std::to_string(i) + ".png", 10 + i, "u/p" + std::to_string(i) + ".png");
        m_bloc = std::make_unique<UserResourceBloc>();
    }
    void TearDown() override
    {
        // The bloc is closed and destroyed before the base fixture is torn down, the reverse of
        // the order in SetUp.
        m_bloc->close();
        m_bloc.reset();
        CloudStorageTest::TearDown();
    }

    // Sends the event and waits until `handlers` handlers have ended (its own and those it adds).
    void send(const UserResourceEvent& event, int handlers = 1)
    {
        // The spy must exist before the event is added, or an early signal would be lost. It
        // counts from zero on each call, so a handler count that is too low lets the test go on
        // while a follow-up handler is still running.
        QSignalSpy spy(m_bloc.get(), &UserResourceBloc::eventHandled);
        m_bloc->add(event);
        // On a timeout this ASSERT leaves only send; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(spinUntil([&] { return spy.count() >= handlers; })) << textForm(event).toStdString();
    }
    const UserResourceState& state() const { return m_bloc->state(); }
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const auto& r : state().resources)
            out.push_back(r->file_name);
        return out;
    }
    std::size_t listRequests() const { return m_backend.requests(kList).size(); }

    std::unique_ptr<UserResourceBloc> m_bloc;
};

TEST_F(UserResourceBlocTest, initialListsTheCategoryThenFetchesTheUser)
{
    // Once its list has loaded, Initial adds the event that fetches the user, hence two handlers.
    // When the list is refused only its own handler runs, as failuresKeepWhatIsShown relies on.
    send(ev::Initial {}, 2);
    EXPECT_EQ(names(), (std::vector<QString> {"pic1.png", "pic0.png", "doc2.pdf", "doc1.pdf", "doc0.pdf"}));
    EXPECT_EQ(m_backend.requests(kList).front().json(), (Json {{"before_id", 0}, {"file_type", "all"}, {"query", ""}}));
    ASSERT_TRUE(state().userInfo);
    EXPECT_EQ(state().userInfo->usedCapacity, std::optional<qint64>(100 + 101 + 102 + 10 + 11));
    EXPECT_EQ(state().hasMoreMap, (std::map<QString, bool> {{"all", false}}));
    EXPECT_EQ(state().cache.size(), 1u);
}

TEST_F(UserResourceBlocTest, tabsSwitchBackFromTheCacheWithoutRequests)
{
    send(ev::Initial {}, 2);
    send(ev::SwitchCategory {QStringLiteral("image")});
    EXPECT_EQ(names(), (std::vector<QString> {"pic1.png", "pic0.png"}));
    send(ev::SelectAllResource {});
    // Both categories have been fetched once by now, so an unchanged count at the end proves that
    // both switches were answered from the cache. The two selected pictures are there to show that
    // a switch drops the selection.
    const std::size_t before = listRequests();

    send(ev::SwitchCategory {QStringLiteral("all")});
    EXPECT_EQ(state().currentCategory, QStringLiteral("all"));
    EXPECT_EQ(names().size(), 5u);
    EXPECT_TRUE(state().selectedResources.empty());
    send(ev::SwitchCategory {QStringLiteral("image")});
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(listRequests(), before);
}

TEST_F(UserResourceBlocTest, nextPagesGoByTheLastIdAndKeepTheSelection)
{
    // Pages of two split the five records into pic1 and pic0, then doc2 and doc1, then doc0, whose
    // page ends hasMore.
    m_routes.setPageSize(2);
    send(ev::Initial {}, 2);
    ASSERT_EQ(names().size(), 2u);
    EXPECT_TRUE(state().hasMore());
    send(ev::SelectResource {state().resources.front(), false});

    const QString lastId = state().resources.back()->id;
    send(ev::LoadMore {});
    EXPECT_EQ(m_backend.requests(kList).back().json()["before_id"], lastId.toLongLong());
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(state().selectedResources.size(), 1u);
    send(ev::LoadMore {});
    EXPECT_EQ(names().size(), 5u);
    EXPECT_FALSE(state().hasMore());
    // The cached list grows with each page; if it kept only the first one, switching away and back
    // would lose the later records.
    EXPECT_EQ(state().cache.at("all").size(), 5u);
    EXPECT_FALSE(state().isLoading);
}

TEST_F(UserResourceBlocTest, loadMoreWhileLoadingOrWithoutRecordsSendsNothing)
{
    // Without a record there is no last id to page from, so the handler ends without a request.
    send(ev::LoadMore {});
    EXPECT_EQ(listRequests(), 0u);

    m_routes.setPageSize(2);
    send(ev::Initial {}, 2);
    const std::size_t before = listRequests();
    QSignalSpy spy(m_bloc.get(), &UserResourceBloc::eventHandled);
    // Added back to back, since send would wait for the first to end and the second would then be
    // an ordinary next page. The dropped event still reports its end, so two signals are awaited
    // while only one request is added.
    m_bloc->add(ev::LoadMore {});
    m_bloc->add(ev::LoadMore {}); // isLoading is set by now
    ASSERT_TRUE(spinUntil([&] { return spy.count() >= 2; }));
    EXPECT_EQ(listRequests(), before + 1);
}

TEST_F(UserResourceBlocTest, searchSendsTheTextAsFileNameAndItsNextPageAsQuery)
{
    // One record per page gives the search a second page: doc2 first, then doc1. Whole bodies are
    // compared for the search, so a query member beside file_name would fail.
    m_routes.setPageSize(1);
    send(ev::Initial {}, 2);
    send(ev::Search {QStringLiteral("doc")});
    EXPECT_EQ(m_backend.requests(kList).back().json(), (Json {{"before_id", 0}, {"file_type", "all"}, {"file_name", "doc"}}));
    EXPECT_EQ(names(), std::vector<QString> {"doc2.pdf"});
    EXPECT_EQ(state().query, QStringLiteral("doc"));
    send(ev::LoadMore {});
    const Json next = m_backend.requests(kList).back().json();
    EXPECT_EQ(next["query"], "doc");
    EXPECT_EQ(names(), (std::vector<QString> {"doc2.pdf", "doc1.pdf"}));
}

TEST_F(UserResourceBlocTest, selectionFollowsPlainAndMultipleClicks)
{
    send(ev::Initial {}, 2);
    const auto a = state().resources[0];
    const auto b = state().resources[1];
    // Each step starts from the selection the step before it left, so the rows cannot be
    // reordered. After the third step it is b, a; the fourth takes b out again and leaves a.
    struct Step {
        UserResourcePtr resource;
        bool multi;
        UserResourceList expected;
    } steps[] = {
        {a, false, {a}},   // a plain click selects only it
        {b, false, {b}},   // another plain click moves the selection
        {a, true, {b, a}}, // with control, records are added in order
        {b, true, {a}},    // and removed again
        {a, false, {}},    // a plain click on a selected record clears everything
        {a, true, {a}},
    };
    for (const Step& step : steps) {
        send(ev::SelectResource {step.resource, step.multi});
        EXPECT_EQ(state().selectedResources, step.expected);
    }
    // The table ends with a selected, so this makes it a and b. The plain click on b then clears
    // both records, not just b.
    send(ev::SelectResource {b, true});
    send(ev::SelectResource {b, false});
    EXPECT_TRUE(state().selectedResources.empty());

    send(ev::SelectAllResource {});
    EXPECT_EQ(state().selectedResources, state().resources);
    // Selecting all twice does not toggle: five records stay selected.
    send(ev::SelectAllResource {});
    EXPECT_EQ(state().selectedResources.size(), 5u);
}

TEST_F(UserResourceBlocTest, aReloadedRecordIsNotTheSelectedOne)
{
    send(ev::Initial {}, 2);
    const auto first = state().resources[0];
    send(ev::SelectResource {first, false});
    send(ev::Initial {}, 2);
    // The reloaded record has the same id, yet neither the old pointer nor the new one counts as
    // selected, so a selection is not carried over by id.
    EXPECT_FALSE(state().isSelected(first));
    EXPECT_FALSE(state().isSelected(state().resources[0]));
    EXPECT_EQ(state().resources[0]->id, first->id);
}

TEST_F(UserResourceBlocTest, deleteReloadsAndDropsTheOtherCategoriesLists)
{
    send(ev::Initial {}, 2);
    send(ev::SwitchCategory {QStringLiteral("image")});
    send(ev::SwitchCategory {QStringLiteral("all")});
    // Holds pic1 and doc2 by pointer, because the reload after the delete replaces the list and
    // the ids are still compared afterwards.
    const auto doomed = UserResourceList {state().resources[0], state().resources[2]};
    send(ev::Delete {doomed}, 3); // delete, initial, updateUserInfo

    EXPECT_EQ(m_backend.requests("/api/v1/delete-resource").front().json(),
              (Json {{"ids", Json::array({toStd(doomed[0]->id), toStd(doomed[1]->id)})}}));
    EXPECT_EQ(names(), (std::vector<QString> {"pic0.png", "doc1.pdf", "doc0.pdf"}));
    EXPECT_EQ(state().cache.size(), 1u);
    // The entry in hasMoreMap outlives the dropped list, so its presence does not mean that the
    // category is cached. Switching to image therefore costs one new request.
    EXPECT_TRUE(state().hasMoreMap.count("image"));
    const std::size_t before = listRequests();
    send(ev::SwitchCategory {QStringLiteral("image")});
    EXPECT_EQ(listRequests(), before + 1);
}

TEST_F(UserResourceBlocTest, failuresKeepWhatIsShown)
{
    m_routes.refuse("get-resource", "down");
    send(ev::Initial {});
    EXPECT_TRUE(state().resources.empty());
    EXPECT_FALSE(state().userInfo);

    // An empty message lifts the refusal, so this Initial succeeds and leaves five records for the
    // failures that follow.
    m_routes.refuse("get-resource", "");
    send(ev::Initial {}, 2);
    m_routes.refuse("get-resource", "down");
    send(ev::SwitchCategory {QStringLiteral("image")});
    EXPECT_EQ(state().currentCategory, QStringLiteral("all"));
    send(ev::Search {QStringLiteral("x")});
    EXPECT_EQ(names().size(), 5u);
    // A failed request must reset isLoading as well, since LoadMore does nothing while it is set.
    EXPECT_FALSE(state().isLoading);
    m_routes.refuse("delete-resource", "no");
    send(ev::Delete {{state().resources[0]}});
    EXPECT_EQ(names().size(), 5u);
}

TEST_F(UserResourceBlocTest, anAnswerWithoutHasMoreMeansNoMorePages)
{
    m_backend.route("POST", kList, [](const backend::Call&) {
        return backend::Reply::ok(Json {{"data", Json::array()}});
    });
    send(ev::Initial {}, 2);
    // The category must be in the map with false; leaving it out would fail this comparison.
    EXPECT_EQ(state().hasMoreMap, (std::map<QString, bool> {{"all", false}}));
}

TEST(UserResourceEventText, namesTheKindAndItsValues)
{
    EXPECT_EQ(textForm(UserResourceEvent(ev::Initial {})), QStringLiteral("UserResourceEvent.initial()"));
    EXPECT_EQ(textForm(UserResourceEvent(ev::Search {QStringLiteral("猫")})), QStringLiteral("UserResourceEvent.search(query: 猫)"));
    EXPECT_EQ(textForm(UserResourceEvent(ev::SwitchCategory {QStringLiteral("image")})),
              QStringLiteral("UserResourceEvent.switchCategory(category: image)"));
    // Only the beginning is compared, so the members printed after the cache are not pinned here.
    // A default state already stands on the category all.
    EXPECT_TRUE(textForm(UserResourceState {}).startsWith(QStringLiteral("UserResourceState(resources: [], currentCategory: all, cache: {}")));
}

} // namespace
} // namespace ltt::workspace::test
