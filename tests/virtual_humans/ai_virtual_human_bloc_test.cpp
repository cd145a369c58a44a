/*
 * Drives the holder of the persona list through its events and checks the states that come out,
 * against a local back end whose list answers the tests replace. A test adds Init or
 * InitWithIndex, which starts a load, then spins the event loop until loadFinished has been
 * counted, and only then reads state(). Selection events take effect at once, so they can be
 * placed before, during or after a load. The fixture shares one counter and one recorded list of
 * states, and a test that makes several holders has to reset the counter or count on from its
 * current value.
 */
#include "virtual_humans/ai_virtual_human_bloc.h"
#include "core/api_client.h"
#include "virtual_human_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ltt::virtual_humans {
namespace {

namespace ev = ai_virtual_human_event;
using backend::Json;
using backend::Reply;

class AIVirtualHumanBlocTest : public test::VirtualHumanTest {
protected:
    // Every state the holder emits, in order.
    void record(AIVirtualHumanBloc& bloc)
    {
        m_seen.clear();
        bloc.subscribe(&m_context, [this](const AIVirtualHumanState& s) { m_seen.push_back(s); });
    }
    // The count is the running total since m_finished was last zeroed, not the number of loads
    // from this call on. Waiting for a second load therefore takes 2, or the earlier total plus
    // one.
    bool waitForLoads(int count)
    {
        return test::spinUntil([&] { return m_finished >= count; });
    }
    // This must be connected before the event that starts the load, or the finish could go
    // uncounted and waitForLoads would time out.
    void countLoads(AIVirtualHumanBloc& bloc)
    {
        QObject::connect(&bloc, &AIVirtualHumanBloc::loadFinished, &m_context, [this] { ++m_finished; });
    }

    QObject m_context;
    std::vector<AIVirtualHumanState> m_seen;
    int m_finished = 0;
};

TEST_F(AIVirtualHumanBlocTest, aNewHolderStartsOnTheCreateEntryAndLoadsOnlyWhenMadeByTheFactory)
{
    AIVirtualHumanBloc plain;
    EXPECT_EQ(plain.state(), AIVirtualHumanState {});
    EXPECT_EQ(plain.state().selectedIndex, kCreateEntry);
    // Gives a stray load time to reach the back end, since a zero count right after construction
    // would prove nothing.
    test::spinFor(50);
    EXPECT_EQ(requestCount(kListPath), 0u);
    EXPECT_TRUE(textForm(plain.state()).startsWith(QStringLiteral("AIVirtualHumanState(virtualHumans: ")));
    EXPECT_EQ(textForm(AIVirtualHumanEvent(ev::Init {})), QStringLiteral("AIVirtualHumanEvent.init()"));
    EXPECT_EQ(textForm(AIVirtualHumanEvent(ev::SetSelectedIndex {-4})),
              QStringLiteral("AIVirtualHumanEvent.setSelectedIndex(selectedIndex: -4)"));
    EXPECT_EQ(textForm(AIVirtualHumanEvent(ev::InitWithIndex {2})), QStringLiteral("AIVirtualHumanEvent.initWithIndex(index: 2)"));

    // The factory returns a holder whose load is already under way, so isLoading is true before
    // the event loop runs.
    std::shared_ptr<AIVirtualHumanBloc> made = AIVirtualHumanBloc::create();
    EXPECT_TRUE(made->state().isLoading);
}

TEST_F(AIVirtualHumanBlocTest, aLoadShowsLoadingThenTheListOnTheCreateEntryAlsoWhenEmpty)
{
    for (const Json& personas : {Json::array({persona("a", "0"), persona("b", backend::LocalBackend::kDemoUserId)}), Json::array()}) {
        setPersonas(personas);
        AIVirtualHumanBloc bloc;
        record(bloc);
        countLoads(bloc);
        // Moves the index off its starting value, so that ending on kCreateEntry is the work of
        // the load. It also emits the first recorded state, which is why the loading state is
        // expected at m_seen[1] and the result at m_seen[2] or later.
        bloc.add(ev::SetSelectedIndex {kNoSelection});
        m_finished = 0;
        bloc.add(ev::Init {});
        ASSERT_TRUE(waitForLoads(1));
        ASSERT_GE(m_seen.size(), 3u);
        EXPECT_TRUE(m_seen[1].isLoading);
        EXPECT_FALSE(m_seen[1].hasError);
        EXPECT_FALSE(bloc.state().isLoading);
        EXPECT_EQ(bloc.state().selectedIndex, kCreateEntry);
        EXPECT_EQ(bloc.state().virtualHumans.size(), personas.size());
    }
}

TEST_F(AIVirtualHumanBlocTest, initWithIndexEndsOnThatIndexEvenPastTheEnd)
{
    setPersonas(Json::array({persona("a", "0"), persona("b", "0"), persona("c", "0")}));
    AIVirtualHumanBloc bloc;
    countLoads(bloc);
    // Index 7 with three personas is kept as it is and not clamped, and selected() answers null
    // for it. Callers have to check that pointer.
    bloc.add(ev::InitWithIndex {7});
    ASSERT_TRUE(waitForLoads(1));
    EXPECT_EQ(bloc.state().selectedIndex, 7);
    EXPECT_EQ(bloc.state().virtualHumans.size(), 3u);
    EXPECT_EQ(bloc.state().selected(), nullptr);
}

TEST_F(AIVirtualHumanBlocTest, aFailedLoadKeepsTheListAndIndexWithItsMessage)
{
    setPersonas(Json::array({persona("a", "0")}));
    AIVirtualHumanBloc bloc;
    countLoads(bloc);
    bloc.add(ev::Init {});
    ASSERT_TRUE(waitForLoads(1));
    const VirtualHumanList loaded = bloc.state().virtualHumans;
    // Index 0 differs from the kCreateEntry asked for by the failing loads below, so a failure
    // that took over the requested index would show.
    bloc.add(ev::SetSelectedIndex {0});

    // One refusal by the server, one list whose second entry has a number as its id, and one
    // object where a list belongs. A single bad entry fails the whole load. A null message means
    // that only the "Exception: " prefix is checked.
    struct Case {
        Reply reply;
        QString message;
    } cases[] = {
        {Reply::fail(7, "服务繁忙"), QStringLiteral("服务繁忙")},
        {Reply::ok(Json::array({persona("a", "0"), {{"id", 42}}})), QString()},
        {Reply::ok(Json::object()), QString()},
    };
    for (const Case& c : cases) {
        answerList(c.reply);
        const int before = m_finished;
        bloc.add(ev::InitWithIndex {kCreateEntry});
        ASSERT_TRUE(waitForLoads(before + 1));
        EXPECT_TRUE(bloc.state().hasError);
        EXPECT_FALSE(bloc.state().isLoading);
        EXPECT_EQ(bloc.state().virtualHumans, loaded);
        EXPECT_EQ(bloc.state().selectedIndex, 0);
        if (!c.message.isNull())
            EXPECT_EQ(bloc.state().errorMessage, c.message);
        else
            EXPECT_TRUE(bloc.state().errorMessage->startsWith(QStringLiteral("Exception: ")));
    }
}

TEST_F(AIVirtualHumanBlocTest, aReloadAfterASelectionOfNothingEndsOnTheCreateEntryOrStaysOnNothingWhenItFails)
{
    setPersonas(Json::array({persona("a", "0")}));
    for (bool fails : {false, true}) {
        if (fails)
            answerList(Reply::fail(1, "失败"));
        AIVirtualHumanBloc bloc;
        m_finished = 0;
        countLoads(bloc);
        bloc.add(ev::Init {});
        // Added while the load is still in flight. A successful load then overrides it with the
        // create entry, whereas a failed one leaves kNoSelection in place.
        bloc.add(ev::SetSelectedIndex {kNoSelection});
        EXPECT_EQ(bloc.state().selectedIndex, kNoSelection);
        ASSERT_TRUE(waitForLoads(1));
        EXPECT_EQ(bloc.state().selectedIndex, fails ? kNoSelection : kCreateEntry);
        EXPECT_EQ(bloc.state().hasError, fails);
    }
}

TEST_F(AIVirtualHumanBlocTest, everySuccessfulLoadEmitsAFreshListAndSelectingTheSameIndexEmitsNothing)
{
    setPersonas(Json::array({persona("a", "0")}));
    AIVirtualHumanBloc bloc;
    record(bloc);
    countLoads(bloc);
    bloc.add(ev::Init {});
    ASSERT_TRUE(waitForLoads(1));
    const VirtualHumanList first = bloc.state().virtualHumans;
    bloc.add(ev::Init {});
    ASSERT_TRUE(waitForLoads(2));
    // The back end answers with the same persona twice, yet the lists must compare unequal, so
    // equality here does not go by content. A reload is thus visible as a change of state.
    EXPECT_NE(bloc.state().virtualHumans, first);
    const std::size_t seen = m_seen.size();
    bloc.add(ev::SetSelectedIndex {bloc.state().selectedIndex});
    EXPECT_EQ(m_seen.size(), seen);
}

TEST_F(AIVirtualHumanBlocTest, withoutASignedInUserTheLoadFailsWithoutARequest)
{
    // The load ends before any request is sent, but it still has to emit loadFinished, or
    // waitForLoads would time out.
    ASSERT_TRUE(clearStoredUser().ok());
    AIVirtualHumanBloc bloc;
    countLoads(bloc);
    bloc.add(ev::Init {});
    ASSERT_TRUE(waitForLoads(1));
    EXPECT_TRUE(bloc.state().hasError);
    EXPECT_EQ(requestCount(kListPath), 0u);
}

TEST_F(AIVirtualHumanBlocTest, theLocalBackEndListsBuiltInPersonasThenTheUsersOwnAndItsDomainTree)
{
    AIVirtualHumanBloc bloc;
    countLoads(bloc);
    bloc.add(ev::Init {});
    ASSERT_TRUE(waitForLoads(1));
    const VirtualHumanList& list = bloc.state().virtualHumans;
    // No answer is set here, so the list is the back end's own: built-in personas first and the
    // user's own last, with its memory filled in.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0]->isSystem());
    EXPECT_FALSE(list[3]->isSystem());
    EXPECT_TRUE(list[3]->memory.has_value());
    EXPECT_EQ(list[3]->property.appearance.heightCm, 165.0);

    // The domain tree does not pass through the holder. It is fetched with a token client and
    // parsed directly.
    const Result<ApiResponse> domains = test::awaitTask(tokenApiClient(demoToken()).get(QStringLiteral("/api/v1/ai/get-all-creation-domains")));
    ASSERT_TRUE(domains.ok());
    const Result<std::vector<CreationDomain>> tree = creationDomainsFromJson(domains->data);
    ASSERT_TRUE(tree.ok());
    EXPECT_EQ(tree->at(0).subDomains.at(0).tracks.at(0).id, QStringLiteral("111"));
}

} // namespace
} // namespace ltt::virtual_humans
