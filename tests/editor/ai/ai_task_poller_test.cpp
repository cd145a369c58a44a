// Resuming a block whose stream was lost: the task record is polled until the task has ended.

#include "ai_run_fixture.h"

#include "editor/ai/ai_task_poller.h"
#include "editor/ai/workflow_events.h"

namespace ltt::editor::ai {
namespace {

class AITaskPollerTest : public AIRunTest {
protected:
    void SetUp() override
    {
        AIRunTest::SetUp();
        setAttributes(Json {{"isProcessing", true}, {"taskId", "t5"}, {"resultText", "partial"}});
        m_poller.setInterval(20);
    }

    std::size_t polls() const { return m_backend.requests(AIWritingRoutes::kTaskRecordPath).size(); }

    AIAssistantPoller m_poller;
};

TEST_F(AITaskPollerTest, anEndedTaskRebuildsTheTextFromItsChunksAlone)
{
    const Json events = Json::array({
        {{"event", "text_chunk"}, {"data", {{"text", "一"}}}},
        {{"event", "message"}, {"answer", "not this"}},
        {{"event", "text_chunk"}, {"data", {{"text", "二"}}}},
    });
    AIWritingRoutes::putTaskRecord(m_backend, "t5", AIWritingRoutes::taskRecord("t5", "stopped", events, 2, 0.5));
    m_poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
    ASSERT_TRUE(test::spinUntil([&] { return !m_poller.isPolling(); }));
    EXPECT_EQ(data().resultText, QStringLiteral("一二"));
    EXPECT_TRUE(data().isCompleted);
    EXPECT_FALSE(data().isProcessing);
    EXPECT_EQ(data().validGenerateChars, 2);
    EXPECT_EQ(m_backend.requests(AIWritingRoutes::kTaskRecordPath)[0].json(), (backend::Json {{"task_id", "t5"}}));
}

TEST_F(AITaskPollerTest, aTaskStillGoingOrAFailedLookupKeepsPolling)
{
    for (const bool known : {true, false}) {
        m_backend.clearRequests();
        if (known)
            AIWritingRoutes::putTaskRecord(m_backend, "t5", AIWritingRoutes::taskRecord("t5", "running", Json::array()));
        else
            setAttributes(Json {{"taskId", "unknown"}});
        m_poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
        ASSERT_TRUE(test::spinUntil([&] { return polls() >= 3; }));
        EXPECT_TRUE(m_poller.isPolling());
        EXPECT_EQ(data().resultText, QStringLiteral("partial"));
    }
    // A node completed meanwhile (by its stream) ends the polling without a change.
    setAttributes(Json {{"isCompleted", true}});
    ASSERT_TRUE(test::spinUntil([&] { return !m_poller.isPolling(); }));
    EXPECT_EQ(data().resultText, QStringLiteral("partial"));
}

TEST_F(AITaskPollerTest, aNodeWithoutTaskIdStartsNoTimer)
{
    setAttributes(Json {{"taskId", ""}});
    m_poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
    EXPECT_FALSE(m_poller.isPolling());

    // Once completed, a late ended record changes nothing.
    setAttributes(Json {{"isCompleted", true}});
    QdwIMAiCardCallRecord record;
    record.status = QStringLiteral("succeeded");
    record.rawResponse = QStringLiteral(R"([{"event":"text_chunk","data":{"text":"late"}}])");
    m_poller.applyTaskRecord(*m_state, m_node, record);
    EXPECT_EQ(data().resultText, QStringLiteral("partial"));
}

} // namespace
} // namespace ltt::editor::ai
