// The stream handlers of the three render modes: how each block changes the card's state, what
// reaches the live view, and what a closed or unmounted handler does.

#include "market/generation_stream_handler.h"
#include "market_fixture.h"

#include <QSignalSpy>

namespace ltt::market {
namespace {

using namespace ai_market_event;
using editor::ai::MessageEvent;
using editor::ai::TextChunkEvent;
using test::dataBlock;

// Strips the line breaks around a block, as the handler is given its text without them; the spaces
// inside, as in "Err:  boom", stay.
QString block(const std::string& text)
{
    return QString::fromStdString(text).trimmed();
}

Json messageJson(const std::string& taskId, const std::string& answer)
{
    return {{"event", "message"}, {"message_id", "m"}, {"created_at", 1}, {"task_id", taskId}, {"id", "m"}, {"answer", answer}};
}

// The text sits under data here, while a message carries its answer at the top level.
Json chunkJson(const std::string& taskId, const std::string& text)
{
    return {{"event", "text_chunk"}, {"task_id", taskId}, {"data", {{"text", text}}}};
}

Json startedJson(const std::string& taskId)
{
    return {{"event", "workflow_started"}, {"task_id", taskId}, {"data", {{"id", taskId}, {"created_at", 1}}}};
}

class StreamHandlerTest : public test::MarketTest {
protected:
    // The handlers are built on the bloc, so it has to exist before a test calls handlerOf. Tests
    // with a table of cases call makeBloc again to start each case from fresh state.
    void SetUp() override
    {
        test::MarketTest::SetUp();
        makeBloc();
    }

    // A null mode leaves the card's render mode unset, which gives the workflow handler.
    std::unique_ptr<GenerationStreamHandler> handlerOf(const char* renderMode)
    {
        AICard card;
        card.id = QStringLiteral("c1");
        if (renderMode)
            card.renderMode = QString::fromLatin1(renderMode);
        return makeStreamHandler(card, m_bloc.get(), m_window.get());
    }

    // Hands over the blocks in order, with the flag that says the view is still mounted set to
    // true.
    void feed(GenerationStreamHandler& handler, const std::vector<std::string>& blocks)
    {
        for (const std::string& b : blocks)
            handler.handleStreamLine(block(b), true);
    }

    // Lists the task ids in the order they were sent, repeats included, which the final state
    // could not show.
    QStringList taskIdsSent() const
    {
        QStringList ids;
        for (const SetTaskId& e : m_bloc->seenOf<SetTaskId>())
            ids << e.taskId;
        return ids;
    }
    // An empty result means the card has no entry at all, which is different from an entry that
    // says false.
    std::optional<bool> running() const
    {
        const auto& map = state().isConversationLoading;
        return map.contains(QStringLiteral("c1")) ? std::optional(map.at(QStringLiteral("c1"))) : std::nullopt;
    }
    // Kept apart from running(): a card stopped by an error has running false and no entry here,
    // while one that ended has true.
    std::optional<bool> completed() const
    {
        const auto& map = state().isConversationCompleted;
        return map.contains(QStringLiteral("c1")) ? std::optional(map.at(QStringLiteral("c1"))) : std::nullopt;
    }
};

TEST_F(StreamHandlerTest, anErrorBlockToastsItsMessageAndStopsTheCardButReadingGoesOn)
{
    auto handler = handlerOf("completion");
    // The card is set running first, so that the false checked below can come from nothing but the
    // error block.
    m_bloc->send(SetConversationLoading {QStringLiteral("c1"), true});
    feed(*handler, {"Err:  boom \n\n", dataBlock(messageJson("t1", "after"))});
    // The spaces around the message are removed before it is shown.
    EXPECT_EQ(toasts(), QStringList {QStringLiteral("boom")});
    EXPECT_EQ(running(), false);
    // An error stops the card without marking it completed.
    EXPECT_EQ(completed(), std::nullopt);
    EXPECT_TRUE(handler->hasShownError());
    ASSERT_EQ(handler->events().size(), 1u);
    EXPECT_EQ(outputText(handler->events()[0]), QStringLiteral("after"));
}

TEST_F(StreamHandlerTest, aBrokenDataBlockEndsTheGenerationAndOtherBlocksChangeNothing)
{
    struct Case {
        const char* name;
        std::string block;
        std::optional<bool> running;
        std::optional<bool> completed;
        QString console; // a line that starts so, or none
    };
    // The first two cases end the generation as completed, since their data cannot be read as an
    // object. In the others the card goes on running, and just those with a message or record that
    // fails to decode write to the console.
    const std::vector<Case> cases {
        {"broken data", "data: {bad", false, true, QStringLiteral("解析流数据失败: ")},
        {"data that is no object", "data: [1]", false, true, QStringLiteral("解析流数据失败: ")},
        {"plain text", "hello", true, std::nullopt, {}},
        {"data without event", R"(data: {"answer":"x"})", true, std::nullopt, {}},
        {"a name the kind does not handle", R"(data: {"event":"ping"})", true, std::nullopt, {}},
        {"a message that does not decode", R"(data: {"event":"message","answer":7})", true, std::nullopt,
         QStringLiteral("解析事件失败: ")},
        {"a call record without theme", "CallRecord: " + [] {
             Json record = MarketRoutes::callRecord("5", "c1", "t");
             record.erase("theme");
             return record.dump();
         }(), true, std::nullopt, QStringLiteral("处理CallRecord事件失败: ")},
        {"a call record that is no JSON", "CallRecord: {", true, std::nullopt, QStringLiteral("解析CallRecord失败: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeBloc();
        m_bloc->send(SetConversationLoading {QStringLiteral("c1"), true});
        auto handler = handlerOf("completion");
        // Made after the setup, so it holds the lines of this one block.
        test::ConsoleLines console;
        feed(*handler, {c.block});
        EXPECT_EQ(running(), c.running);
        EXPECT_EQ(completed(), c.completed);
        EXPECT_TRUE(handler->events().empty());
        EXPECT_TRUE(state().currentConversation.empty());
        // A case without an expected line must leave the console empty, not merely lack a certain
        // text.
        if (c.console.isEmpty())
            EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(console.contains(c.console)) << console.lines().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(StreamHandlerTest, completionAndLongTextSendAChangedTaskIdOnceAndWorkflowEveryStart)
{
    auto completion = handlerOf("completion");
    // The second t1 equals the id already sent and is skipped; t2 differs and is sent, so three
    // blocks give two events.
    feed(*completion, {dataBlock(messageJson("t1", "a")), dataBlock(messageJson("t1", "b")), dataBlock(messageJson("t2", "c"))});
    EXPECT_EQ(taskIdsSent(), (QStringList {QStringLiteral("t1"), QStringLiteral("t2")}));

    m_bloc->seen.clear();
    auto longText = handlerOf("longtext");
    feed(*longText, {dataBlock(chunkJson("t3", "a")), dataBlock(chunkJson("t3", "b"))});
    EXPECT_EQ(taskIdsSent(), QStringList {QStringLiteral("t3")});
    EXPECT_EQ(longText->events().size(), 2u);

    m_bloc->seen.clear();
    auto workflow = handlerOf(nullptr);
    // This kind takes the id from the start event alone: the chunk's id, other, is not sent, and
    // the second start sends t4 again although it has not changed.
    feed(*workflow, {dataBlock(startedJson("t4")), dataBlock(chunkJson("other", "x")), dataBlock(startedJson("t4"))});
    EXPECT_EQ(taskIdsSent(), (QStringList {QStringLiteral("t4"), QStringLiteral("t4")}));
    // The starts change the state but are not output, so just the chunk is kept as an event.
    ASSERT_EQ(workflow->events().size(), 1u);
    EXPECT_EQ(outputText(workflow->events()[0]), QStringLiteral("x"));

    // A start the workflow handler cannot read fails its block.
    feed(*workflow, {R"(data: {"event":"workflow_started","task_id":5})"});
    // The task id in that start is a number where a string is expected, and the card ends up
    // completed just as with broken data.
    EXPECT_EQ(completed(), true);
}

TEST_F(StreamHandlerTest, eachKindEndsOnItsOwnEventAndTheCallRecordJoinsTheConversation)
{
    // Long text and workflow end on the same event, completion on its own message_end.
    const std::vector<std::pair<const char*, Json>> ends {
        {"completion", Json {{"event", "message_end"}, {"task_id", "t1"}}},
        {"longtext", Json {{"event", "workflow_finished"}, {"task_id", "t1"}, {"data", {{"created_at", 1}, {"finished_at", 1}}}}},
        {"workflow", Json {{"event", "workflow_finished"}, {"task_id", "t1"}, {"data", {{"created_at", 1}, {"finished_at", 1}}}}},
    };
    for (const auto& [mode, end] : ends) {
        SCOPED_TRACE(mode);
        makeBloc();
        m_bloc->send(SetConversationLoading {QStringLiteral("c1"), true});
        auto handler = handlerOf(mode);
        // The other kinds' end events mean nothing here.
        feed(*handler, {dataBlock(std::string(mode) == "completion" ? ends[1].second : ends[0].second)});
        // Still running, so the foreign end event was passed over.
        EXPECT_EQ(running(), true);
        test::ConsoleLines console;
        // One record for both sides: it carries the time it was made.
        const Json record = test::historyRecordJson(9);
        // The record arrives after the end event, so a handler has to go on reading blocks once
        // the generation is over.
        feed(*handler, {dataBlock(end), "CallRecord: " + record.dump()});
        EXPECT_EQ(running(), false);
        EXPECT_EQ(completed(), true);
        // The record is stored under the card's id, and at() throws if no conversation was made
        // for it.
        EXPECT_EQ(state().currentConversation.at(QStringLiteral("c1")), std::vector {editor::ai::cardCallRecordFromJson(record)});
        EXPECT_TRUE(console.contains(QStringLiteral("任务结束，返回 Record 9, 更新 CurrentConversation 会话对象")));
    }
}

TEST_F(StreamHandlerTest, aWorkflowThatFinishesFailedStopsTheCardWithItsErrorShown)
{
    // Builds an end event whose status and error text can be set apart from each other.
    const auto finished = [](const std::string& status, const std::string& error) {
        return Json {{"event", "workflow_finished"},
                     {"task_id", "t1"},
                     {"data", {{"status", status}, {"error", error}, {"created_at", 1}, {"finished_at", 1}}}};
    };
    struct Case {
        const char* mode;
        Json end;
        QString toast;
    };
    // The card counts as failed if the status says so or if there is an error text. A failed
    // status without text gives the general message 生成失败, and a succeeded one with text still
    // fails, with the spaces around the text removed.
    const std::vector<Case> cases {
        {"longtext", finished("failed", "额度已用完"), QStringLiteral("额度已用完")},
        {"workflow", finished("failed", ""), QStringLiteral("生成失败")},
        {nullptr, finished("succeeded", " 节点超时 "), QStringLiteral("节点超时")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "none");
        makeBloc();
        m_bloc->send(SetConversationLoading {QStringLiteral("c1"), true});
        auto handler = handlerOf(c.mode);
        // The chunk before the end shows that output already received does not turn the failure
        // into a completion.
        feed(*handler, {dataBlock(chunkJson("t1", "半")), dataBlock(c.end)});
        ASSERT_FALSE(toasts().isEmpty());
        EXPECT_EQ(toasts().front(), c.toast);
        EXPECT_EQ(running(), false);
        // Unlike a normal end, the failed one leaves the card without a completed entry.
        EXPECT_EQ(completed(), std::nullopt);
        EXPECT_TRUE(handler->hasShownError());
    }
}

TEST_F(StreamHandlerTest, aClosedHandlerDropsOutputButStillSendsStateAndAnUnmountedOneDoesNothing)
{
    auto handler = handlerOf("completion");
    QSignalSpy added(handler.get(), &GenerationStreamHandler::eventAdded);
    QSignalSpy closed(handler.get(), &GenerationStreamHandler::streamClosed);
    feed(*handler, {dataBlock(messageJson("t1", "a"))});
    handler->close();
    // The second close has no effect: streamClosed is counted once below.
    handler->close();
    // After the close this answer is neither kept nor announced, so the event count stays at 1,
    // but its task id t2 still reaches the bloc.
    feed(*handler, {dataBlock(messageJson("t2", "b"))});
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(handler->events().size(), 1u);
    EXPECT_TRUE(handler->isClosed());
    EXPECT_EQ(state().conversationTaskIds.at(QStringLiteral("c1")), QStringLiteral("t2"));

    // Empties the record of sent events, so the check below sees just what the unmounted call
    // does.
    m_bloc->seen.clear();
    // With the mounted flag false even an error block is dropped whole: no event goes to the bloc
    // and no toast appears.
    handler->handleStreamLine(QStringLiteral("Err: gone"), false);
    EXPECT_TRUE(m_bloc->seen.empty());
    EXPECT_TRUE(toasts().isEmpty());
}

} // namespace
} // namespace ltt::market
