/*
 * Drives the agent bloc against a local backend and checks its state, the requests it sent and its
 * log. Tests seed creations over the backend route, add events to the bloc and then spin the event
 * loop until the awaited state shows, since loads, opens and deletes are answered asynchronously.
 * The later tests need no page or backend: they pin the text form of events and states and the day
 * grouping of the history.
 */
#include "instant_creation_fixture.h"

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

class AIAgentBlocTest : public InstantCreationTest {
protected:
    // Creations 1001 … 1000 + count of the demo user, each created `i` days ago.
    void seed(int count)
    {
        for (int i = 1; i <= count; ++i)
            CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId,
                                        Json {{"id", std::to_string(1000 + i)}, {"original_theme", "话题" + std::to_string(i)}});
    }
    // Keeps the order of the bloc's list, so front() is the row shown first.
    std::vector<QString> ids() const
    {
        std::vector<QString> out;
        for (const auto& c : agent->state().ragCreations)
            out.push_back(c.id);
        return out;
    }
};

// The second event is added before the first is answered and has to be dropped; had it been sent,
// three history requests would be counted below instead of two. The first page holds 1012 down to
// 1003, so the next one asks for ids before 1003 and brings the remaining two, 1002 and 1001.
TEST_F(AIAgentBlocTest, pagesAreAskedForBeforeTheLastListedIdAndALoadWhileOneWaitsIsIgnored)
{
    seed(12);
    m_backend.clearRequests();
    agent->add(ai_agent_event::LoadRagCreations {});
    agent->add(ai_agent_event::LoadRagCreations {});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().ragCreations.size() == 10; }));
    EXPECT_TRUE(agent->state().hasMore);
    agent->add(ai_agent_event::LoadRagCreations {});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().ragCreations.size() == 12; }));
    EXPECT_FALSE(agent->state().hasMore);
    const auto pages = requestsOf(AIAgentBloc::kHistoryPath);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].body, R"({"before_id":0})");
    EXPECT_EQ(pages[1].body, R"({"before_id":1003})");
    EXPECT_EQ(ids().front(), QStringLiteral("1012"));
}

TEST_F(AIAgentBlocTest, openingFetchesTheDetailOnceAndDeletingTheOpenCreationEmitsTwoStates)
{
    seed(3);
    agent->add(ai_agent_event::LoadRagCreations {});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().ragCreations.size() == 3; }));
    agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1002")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().openRagCreation.has_value(); }));
    // Cleared after the first open, so a detail request seen from here on could only come from
    // opening the same creation again.
    m_backend.clearRequests();
    agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1002")});
    // A request that must not happen cannot be awaited, so the loop runs for a fixed time before
    // the log is read.
    ltt::test::spinFor(30);
    EXPECT_TRUE(requestsOf(AIAgentBloc::kDetailPath).empty());

    // States are collected in order. Deleting 1001, which is not open, gives states[0]. Deleting
    // the open 1002 gives states[1], where the row is gone but the creation is still open, and
    // then states[2], where it is closed.
    std::vector<AIAgentState> states;
    agent->subscribe(page.get(), [&](const AIAgentState& s) { states.push_back(s); });
    agent->add(ai_agent_event::DeleteRagCreation {QStringLiteral("1001")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return states.size() == 1; }));
    EXPECT_EQ(agent->state().openRagCreation->id, QStringLiteral("1002"));
    agent->add(ai_agent_event::DeleteRagCreation {QStringLiteral("1002")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return states.size() == 3; }));
    EXPECT_EQ(states[1].ragCreations.size(), 1u);
    EXPECT_TRUE(states[1].openRagCreation);
    EXPECT_FALSE(states[2].openRagCreation);
    EXPECT_EQ(ids(), std::vector<QString> {QStringLiteral("1003")});
}

TEST_F(AIAgentBlocTest, aFreshCopyReplacesTheListedOneAndOpensIt)
{
    seed(2);
    agent->add(ai_agent_event::LoadRagCreations {});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().ragCreations.size() == 2; }));
    m_backend.withState([](Json& s) {
        // Index 0 of the stored array is 1001, the first one seeded, while the bloc lists newest
        // first and has the same creation at index 1.
        s["creation"]["users"][backend::LocalBackend::kDemoUserId][0]["re_editor_text"] = "{}";
        return 0;
    });
    agent->add(ai_agent_event::FetchAndUpdateOpenRagCreation {QStringLiteral("1001")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().openRagCreation.has_value(); }));
    EXPECT_EQ(agent->state().openRagCreation->reEditorText, QStringLiteral("{}"));
    EXPECT_EQ(agent->state().ragCreations[1].reEditorText, QStringLiteral("{}"));

    // No creation has this id. The failure is awaited through the log.
    agent->add(ai_agent_event::FetchAndUpdateOpenRagCreation {QStringLiteral("404")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return log.text().contains(QStringLiteral("Failed to fetch updated RagCreation: ")); }));

    QdwIMAiRagCreation inserted;
    inserted.id = QStringLiteral("2000");
    // The loop is not spun between these two events and the checks, so both must take effect
    // before add returns.
    agent->add(ai_agent_event::InsertRagCreationAtStart {inserted});
    agent->add(ai_agent_event::ClearOpenRagCreation {});
    EXPECT_EQ(ids().front(), QStringLiteral("2000"));
    EXPECT_FALSE(agent->state().openRagCreation);
    EXPECT_TRUE(agent->state().searchContexts.empty());
}

TEST_F(AIAgentBlocTest, ofTwoOverlappingOpensTheLaterOneOpens)
{
    // The earlier request is answered only after the later one has opened.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto answeredLate = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("POST", AIAgentBloc::kDetailPath, [release, answeredLate](const Call& call) {
        const std::string id = call.body.value("id", std::string());
        // Only the request for 1001 waits. The limit of 500 turns of 10 ms ends the wait after
        // about five seconds if the flag is never raised, so a failed assertion cannot block the
        // handler for good.
        for (int i = 0; id == "1001" && !*release && i < 500; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        *answeredLate = id == "1001";
        return Reply::ok(Json {{"id", id}});
    });
    agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1001")});
    agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1002")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return agent->state().openRagCreation.has_value(); }));
    EXPECT_EQ(agent->state().openRagCreation->id, QStringLiteral("1002"));
    *release = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return answeredLate->load(); }));
    // The flag is set just before the reply is returned, so the late answer still needs time to
    // reach the bloc before the open creation is checked again.
    ltt::test::spinFor(100);
    EXPECT_EQ(agent->state().openRagCreation->id, QStringLiteral("1002"));
}

TEST(AIAgentEventTest, eventsAndStatesNameThemselves)
{
    EXPECT_EQ(textForm(AIAgentEvent(ai_agent_event::LoadRagCreations {})), QStringLiteral("AIAgentEvent.loadRagCreations()"));
    EXPECT_EQ(textForm(AIAgentEvent(ai_agent_event::DeleteRagCreation {QStringLiteral("7")})),
              QStringLiteral("AIAgentEvent.deleteRagCreation(id: 7)"));
    EXPECT_TRUE(textForm(AIAgentState {}).startsWith(QStringLiteral("AIAgentState(searchContexts: [], ragCreations: [], openRagCreation: null, hasMore: false)")));
}

// Days are counted as full 24 hour spans, not by calendar date: 23 h 59 min before noon falls on
// the previous date and still reads 今天. From 30 days on the label is the date itself, and a
// creation without a time counts as today.
TEST(CreationHistoryTest, creationsAreGroupedByWholeDaysSinceTheyWereMade)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-31T12:00:00"), Qt::ISODate);
    const auto ago = [&](qint64 minutes) { return now.addSecs(-minutes * 60).toUTC().toString(Qt::ISODate); };
    struct Row {
        std::optional<QString> createdAt;
        QString label;
    };
    const std::vector<Row> rows = {
        {ago(23 * 60 + 59), QString::fromUtf8("今天")},
        {ago(24 * 60), QString::fromUtf8("昨天")},
        {ago(29 * 24 * 60), QString::fromUtf8("29天前")},
        {ago(30 * 24 * 60), QStringLiteral("2024-05-01")},
        {std::nullopt, QString::fromUtf8("今天")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(historyDayLabel(row.createdAt, now), row.label) << row.createdAt.value_or(QStringLiteral("none")).toStdString();

    // The ages alternate between the two days, so rows 0 and 2 must meet in the first group and 1
    // and 3 in the second, each in list order, although they are not neighbours.
    std::vector<QdwIMAiRagCreation> list(4);
    list[0].createdAt = ago(10);
    list[1].createdAt = ago(25 * 60);
    list[2].createdAt = ago(20);
    list[3].createdAt = ago(26 * 60);
    for (int i = 0; i < 4; ++i)
        list[i].id = QString::number(i);
    const std::vector<CreationDayGroup> groups = groupCreationsByDay(list, now);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].label, QString::fromUtf8("今天"));
    EXPECT_EQ(groups[0].creations[1].id, QStringLiteral("2"));
    EXPECT_EQ(groups[1].creations[1].id, QStringLiteral("3"));
}

} // namespace
} // namespace ltt::creation::test
