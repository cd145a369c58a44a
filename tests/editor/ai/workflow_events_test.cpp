// The AI stream formats: what each event object decodes to, what fails, and the split of the
// model's reasoning from the answer.

#include "editor/ai/workflow_events.h"

#include <gtest/gtest.h>

namespace ltt::editor::ai {
namespace {

Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(WorkflowEventsTest, eachKindDecodesWithItsDefaults)
{
    const WorkflowEvent unknown = parseWorkflowEvent(parsed(R"({"event":"foo"})"));
    EXPECT_EQ(std::get<UnknownWorkflowEvent>(unknown).text, QStringLiteral("Unknown event: foo\n"));
    const WorkflowEvent missing = parseWorkflowEvent(parsed(R"({"answer":"x"})"));
    EXPECT_EQ(std::get<UnknownWorkflowEvent>(missing).text, QStringLiteral("Unknown event: null\n"));

    const WorkflowEvent chunk = parseWorkflowEvent(parsed(R"({"event":"text_chunk"})"));
    EXPECT_EQ(std::get<TextChunkEvent>(chunk), (TextChunkEvent {QStringLiteral("text_chunk"), {}, {}, {}}));

    const auto started = std::get<WorkflowStartedEvent>(
        parseWorkflowEvent(parsed(R"({"event":"workflow_started","data":{"created_at":1700000000,"sequence_number":3}})")));
    EXPECT_EQ(started.taskId, QString());
    EXPECT_EQ(started.data.sequenceNumber, 3);
    EXPECT_EQ(started.data.createdAt.toMSecsSinceEpoch(), 1'700'000'000'000);

    const auto finished = std::get<NodeFinishedEvent>(parseWorkflowEvent(parsed(
        R"({"event":"node_finished","data":{"created_at":1,"inputs":"not a list","elapsed_time":2,
            "execution_metadata":{"total_price":"0.25"}}})")));
    EXPECT_TRUE(finished.data.inputs.empty());
    EXPECT_DOUBLE_EQ(finished.data.elapsedTime, 2.0);
    EXPECT_DOUBLE_EQ(finished.data.executionMetadata.totalPrice, 0.25);

    const auto end = std::get<MessageEndEvent>(parseWorkflowEvent(
        parsed(R"({"event":"message_end","created_at":5,"metadata":{"usage":{"total_price":"0.1","latency":1}}})")));
    EXPECT_EQ(end.createdAt, 5);
    EXPECT_EQ(end.usage.totalPrice, QStringLiteral("0.1"));
    EXPECT_EQ(messageEndEventToJson(end).dump(),
              R"({"event":"message_end","message_id":"","created_at":5,"task_id":"","id":"","metadata":{"usage":)"
              R"({"prompt_tokens":0,"prompt_unit_price":"","prompt_price_unit":"","prompt_price":"","completion_tokens":0,)"
              R"("completion_unit_price":"","completion_price_unit":"","completion_price":"","total_tokens":0,)"
              R"("total_price":"0.1","currency":"","latency":1.0}}})");
}

TEST(WorkflowEventsTest, mistypedOrMissingRequiredFieldsFailTheDecoding)
{
    for (const char* text : {
             R"({"event":"ping"})",
             R"({"event":"workflow_finished","data":{"created_at":1}})",
             R"({"event":"text_chunk","task_id":7})",
             R"({"event":"node_started","data":{"created_at":1,"index":1.5}})",
             R"({"event":"node_started","data":{"created_at":1,"inputs":{}}})",
             R"({"event":"node_finished","data":{"created_at":1,"execution_metadata":{"total_price":"cheap"}}})",
             R"({"event":"workflow_started","data":{"created_at":"yesterday"}})",
         })
        EXPECT_THROW((void)parseWorkflowEvent(parsed(text)), EventDecodeError) << text;
}

TEST(WorkflowEventsTest, theCallRecordNeedsEveryKeyAndRoundsItsNumbers)
{
    Json record = parsed(R"({"id":"1","user_id":"u","card_id":"c","status":"succeeded","theme":"t","like":3.7,
        "valid_generate_chars":12,"final_deduction_power":2,"raw_request":"{}","raw_response":"[]","created_at":"now"})");
    const QdwIMAiCardCallRecord decoded = cardCallRecordFromJson(record);
    EXPECT_EQ(decoded.like, 3);
    EXPECT_EQ(decoded.validGenerateChars, 12);
    EXPECT_DOUBLE_EQ(decoded.finalDeductionPower, 2.0);
    EXPECT_TRUE(decoded.hasEnded());
    EXPECT_EQ(cardCallRecordFromJson(cardCallRecordToJson(decoded)), decoded);

    for (const char* key : {"theme", "raw_response", "valid_generate_chars"}) {
        Json without = record;
        without.erase(key);
        EXPECT_THROW((void)cardCallRecordFromJson(without), EventDecodeError) << key;
        without[key] = nullptr;
        EXPECT_THROW((void)cardCallRecordFromJson(without), EventDecodeError) << key;
    }
}

const QString kOpen = QStringLiteral("<details style=\"color:gray\"><summary>Thinking...</summary>");

TEST(WorkflowEventsTest, reasoningIsSplitFromTheAnswer)
{
    struct Case {
        QString text;
        bool streaming;
        ThinkingSplit expected;
    };
    const std::vector<Case> cases {
        {QStringLiteral("a\n\n\n\nb"), false, {QStringLiteral("a\n\nb"), std::nullopt}},
        {kOpen + QStringLiteral(" plan </details> answer "), false, {QStringLiteral("answer"), QStringLiteral("plan")}},
        {kOpen + QStringLiteral("  </details>x"), false, {QStringLiteral("x"), QString()}},
        {kOpen + QStringLiteral("step one"), true, {QString(), QStringLiteral("step one")}},
        {QStringLiteral("intro") + kOpen + QStringLiteral("step one"), true, {QStringLiteral("intro"), QStringLiteral("step one")}},
        {QStringLiteral("  plain\n\n\n text "), true, {QStringLiteral("plain\n\n text"), std::nullopt}},
        {kOpen + QStringLiteral("a</details>mid") + kOpen + QStringLiteral("b"), true,
         {QStringLiteral("mid"), QStringLiteral("ab")}},
    };
    for (const Case& c : cases) {
        const ThinkingSplit split = c.streaming ? splitStreamingThinkingText(c.text) : splitThinkingText(c.text);
        EXPECT_EQ(split.visible, c.expected.visible) << c.text.toStdString();
        EXPECT_EQ(split.reasoning, c.expected.reasoning) << c.text.toStdString();
    }
    EXPECT_FALSE(hasCompleteThinkingBlock(kOpen + QStringLiteral("still thinking")));
    EXPECT_TRUE(hasCompleteThinkingBlock(kOpen + QStringLiteral("done</details>")));
}

} // namespace
} // namespace ltt::editor::ai
