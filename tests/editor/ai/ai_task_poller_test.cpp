// Resuming a block whose stream was lost: the task record is polled until the task has ended.

#include "ai_run_fixture.h"

#include "editor/ai/ai_task_poller.h"
#include "editor/ai/workflow_events.h"

namespace ltt::editor::ai {
namespace {

// Drives the poller against a scripted back end and checks what it writes into the AI node. The
// setup leaves the node processing task t5 with the text "partial"; a test then stores a task
// record under that id, starts polling and spins until the poller stops or enough requests have
// arrived. An ended record is turned into text and a completed state, while a running or unknown
// task leaves the node alone until the poll limit is reached. A node that is already completed
// keeps its text.
class AITaskPollerTest : public AIRunTest {
protected:
    void SetUp() override
    {
        AIRunTest::SetUp();
        setAttributes(Json {{"isProcessing", true}, {"taskId", "t5"}, {"resultText", "partial"}});
        // A short interval lets several polls happen within one spinUntil wait.
        m_poller.setInterval(20);
    }

    // Counts what the back end has received since the last clearRequests, not what the poller has
    // sent, so a request still on its way is missing from it.
    std::size_t polls() const { return m_backend.requests(AIWritingRoutes::kTaskRecordPath).size(); }

    AIAssistantPoller m_poller;
};

TEST_F(AITaskPollerTest, anEndedTaskRebuildsTheTextFromItsChunksAlone)
{
    // The "message" event carries an answer between the two chunks, so a rebuild that took text
    // from other events would not give "一二". The old "partial" must be replaced, not extended.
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
    // The second round starts while the poller is still running from the first, and with a task id
    // that has no record, so the lookup itself fails.
    for (const bool known : {true, false}) {
        m_backend.clearRequests();
        if (known)
            AIWritingRoutes::putTaskRecord(m_backend, "t5", AIWritingRoutes::taskRecord("t5", "running", Json::array()));
        else
            setAttributes(Json {{"taskId", "unknown"}});
        m_poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
        // A third request shows that the earlier answers did not stop the polling.
        ASSERT_TRUE(test::spinUntil([&] { return polls() >= 3; }));
        EXPECT_TRUE(m_poller.isPolling());
        EXPECT_EQ(data().resultText, QStringLiteral("partial"));
    }
    // A node completed meanwhile (by its stream) ends the polling without a change.
    setAttributes(Json {{"isCompleted", true}});
    ASSERT_TRUE(test::spinUntil([&] { return !m_poller.isPolling(); }));
    EXPECT_EQ(data().resultText, QStringLiteral("partial"));
}

TEST_F(AITaskPollerTest, aTaskThatFailedOrCannotBeReadOrNeverEndsEndsTheNodeAsFailed)
{
    struct Case {
        const char* name;
        std::optional<Json> record; // none: the back end does not know the task
        QString errorMessage;
        QString resultText;
        // Requests expected before the node ends: 1 when the first record settles it, 3 when only
        // the limit does.
        std::size_t polls;
    };
    // The chunk before the failure must survive as the result text, and the message comes from the
    // error of workflow_finished.
    const Json failedRun = Json::array({
        {{"event", "text_chunk"}, {"data", {{"text", "半"}}}},
        {{"event", "workflow_finished"}, {"data", {{"status", "failed"}, {"error", "模型超时"}, {"created_at", 1}, {"finished_at", 2}}}},
    });
    Json unreadable = AIWritingRoutes::taskRecord("t5", "succeeded", Json::array());
    // The JSON is cut off inside a string. Although the status says succeeded, the node must end
    // as failed and keep its "partial" text.
    unreadable["raw_response"] = "[{\"event\": \"text_ch";
    const std::vector<Case> cases {
        {"failed with its error", AIWritingRoutes::taskRecord("t5", "failed", failedRun), QStringLiteral("模型超时"),
         QStringLiteral("半"), 1},
        {"failed without one", AIWritingRoutes::taskRecord("t5", "failed", Json::array()), QStringLiteral("生成失败"), {}, 1},
        {"events that cannot be read", unreadable, QString::fromUtf8(AIAssistantPoller::kUnreadableText),
         QStringLiteral("partial"), 1},
        {"still running", AIWritingRoutes::taskRecord("t5", "running", Json::array()),
         QString::fromUtf8(AIAssistantPoller::kTimedOutText), QStringLiteral("partial"), 3},
        {"never known", std::nullopt, QString::fromUtf8(AIAssistantPoller::kTimedOutText), QStringLiteral("partial"), 3},
    };
    m_poller.setMaxPolls(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the node completed and failed, and a completed node ends the
        // polling unchanged, so the flags and the text are reset each time.
        setAttributes(Json {{"isProcessing", true}, {"isCompleted", false}, {"hasError", false}, {"taskId", c.record ? "t5" : "gone"},
                            {"resultText", "partial"}});
        if (c.record)
            AIWritingRoutes::putTaskRecord(m_backend, "t5", *c.record);
        m_backend.clearRequests();
        m_poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
        ASSERT_TRUE(test::spinUntil([&] { return !m_poller.isPolling(); }));
        EXPECT_TRUE(data().hasError);
        EXPECT_EQ(data().errorMessage, c.errorMessage);
        EXPECT_EQ(data().resultText, c.resultText);
        EXPECT_FALSE(data().isProcessing);
        EXPECT_TRUE(data().isCompleted);
        // The last poll sent may reach the back end after the bound was found.
        EXPECT_TRUE(test::spinUntil([&] { return polls() >= c.polls; }));
        // The wait above only proves a lower bound; this line catches a poll too many.
        EXPECT_EQ(polls(), c.polls);
    }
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
    // The record is handed over directly, without polling, as an answer that arrives after the
    // node was completed would be.
    m_poller.applyTaskRecord(*m_state, m_node, record);
    EXPECT_EQ(data().resultText, QStringLiteral("partial"));
}

} // namespace
} // namespace ltt::editor::ai
