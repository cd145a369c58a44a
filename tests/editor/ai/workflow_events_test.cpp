// The AI stream formats: what each event object decodes to, what fails, and the split of the
// model's reasoning from the answer.

#include "editor/ai/workflow_events.h"

#include "support/scoped_zone.h"

#include <gtest/gtest.h>

namespace ltt::editor::ai {
namespace {

// Feeds JSON written in the tests to the decoders for workflow events and card call records, then
// checks the typed result, its text form, its rewritten JSON or the error raised. Events pass
// through parseWorkflowEvent into a variant, from which each test takes the alternative it
// expects; records go through their own pair of read and write functions. Two further functions
// split model output held in a details block into visible answer and reasoning, one for finished
// and one for streaming text. The helpers keep no state, so the cases can run in any order.
Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(WorkflowEventsTest, eachKindDecodesWithItsDefaults)
{
    // An event kind that is not recognised is still a successful decode: the result carries a line
    // of text instead of an error. When the "event" key is absent the name is printed as null,
    // even though the object holds other keys.
    const WorkflowEvent unknown = parseWorkflowEvent(parsed(R"({"event":"foo"})"));
    EXPECT_EQ(std::get<UnknownWorkflowEvent>(unknown).text, QStringLiteral("Unknown event: foo\n"));
    const WorkflowEvent missing = parseWorkflowEvent(parsed(R"({"answer":"x"})"));
    EXPECT_EQ(std::get<UnknownWorkflowEvent>(missing).text, QStringLiteral("Unknown event: null\n"));

    // A chunk without "data" or ids is accepted, and the whole-struct comparison shows that the
    // three remaining texts come out empty.
    const WorkflowEvent chunk = parseWorkflowEvent(parsed(R"({"event":"text_chunk"})"));
    EXPECT_EQ(std::get<TextChunkEvent>(chunk), (TextChunkEvent {QStringLiteral("text_chunk"), {}, {}, {}}));

    // created_at sits inside "data" and counts seconds, while the decoded time is compared in
    // milliseconds: 1700000000 becomes 1700000000000. The absent task_id reads as an empty text.
    const auto started = std::get<WorkflowStartedEvent>(
        parseWorkflowEvent(parsed(R"({"event":"workflow_started","data":{"created_at":1700000000,"sequence_number":3}})")));
    EXPECT_EQ(started.taskId, QString());
    EXPECT_EQ(started.data.sequenceNumber, 3);
    EXPECT_EQ(started.data.createdAt.toMSecsSinceEpoch(), 1'700'000'000'000);

    // A finished node is lenient about "inputs": a text there gives an empty list, whereas a
    // started node refuses an object in the same place. The whole number 2 is accepted for the
    // fractional elapsed time, and total_price is a text that is converted to the number 0.25.
    const auto finished = std::get<NodeFinishedEvent>(parseWorkflowEvent(parsed(
        R"({"event":"node_finished","data":{"created_at":1,"inputs":"not a list","elapsed_time":2,
            "execution_metadata":{"total_price":"0.25"}}})")));
    EXPECT_TRUE(finished.data.inputs.empty());
    EXPECT_DOUBLE_EQ(finished.data.elapsedTime, 2.0);
    EXPECT_DOUBLE_EQ(finished.data.executionMetadata.totalPrice, 0.25);

    // Here created_at stays a plain integer and total_price stays the text "0.1", unlike the node
    // event above, where both are converted.
    const auto end = std::get<MessageEndEvent>(parseWorkflowEvent(
        parsed(R"({"event":"message_end","created_at":5,"metadata":{"usage":{"total_price":"0.1","latency":1}}})")));
    EXPECT_EQ(end.createdAt, 5);
    EXPECT_EQ(end.usage.totalPrice, QStringLiteral("0.1"));
    // Writing fills in what the input left out: absent texts become "", absent counts become 0,
    // and latency 1 returns as 1.0. The comparison covers the exact bytes, so changing the order
    // in which keys are written fails it as well.
    EXPECT_EQ(messageEndEventToJson(end).dump(),
              R"({"event":"message_end","message_id":"","created_at":5,"task_id":"","id":"","metadata":{"usage":)"
              R"({"prompt_tokens":0,"prompt_unit_price":"","prompt_price_unit":"","prompt_price":"","completion_tokens":0,)"
              R"("completion_unit_price":"","completion_price_unit":"","completion_price":"","total_tokens":0,)"
              R"("total_price":"0.1","currency":"","latency":1.0}}})");
}

TEST(WorkflowEventsTest, mistypedOrMissingRequiredFieldsFailTheDecoding)
{
    // Each row has one defect. Two lack a required time (ping has no timestamp, workflow_finished
    // no finished_at); the others hold a value of the wrong type or an unreadable one. The row's
    // text is attached to the check so that a failure shows which input was accepted.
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
    // The fractional "like" is deliberate: 3.7 is cut to 3, not rounded up to 4. The whole number
    // 2 must also be accepted for the fractional deduction.
    Json record = parsed(R"({"id":"1","user_id":"u","card_id":"c","status":"succeeded","theme":"t","like":3.7,
        "valid_generate_chars":12,"final_deduction_power":2,"raw_request":"{}","raw_response":"[]","created_at":"now"})");
    const QdwIMAiCardCallRecord decoded = cardCallRecordFromJson(record);
    EXPECT_EQ(decoded.like, 3);
    EXPECT_EQ(decoded.validGenerateChars, 12);
    EXPECT_DOUBLE_EQ(decoded.finalDeductionPower, 2.0);
    EXPECT_TRUE(decoded.hasEnded());
    // The round trip starts from the decoded value and not from the input, because the fraction of
    // 3.7 is already gone and cannot come back.
    EXPECT_EQ(cardCallRecordFromJson(cardCallRecordToJson(decoded)), decoded);

    // Two texts and a number stand for the required keys. Unlike event fields, which mostly fall
    // back to defaults, a record key may be neither absent nor null.
    for (const char* key : {"theme", "raw_response", "valid_generate_chars"}) {
        // A fresh copy for each key keeps the earlier removals from causing the failure. The key
        // is first erased, then put back as null, so both forms are tried on the same copy.
        Json without = record;
        without.erase(key);
        EXPECT_THROW((void)cardCallRecordFromJson(without), EventDecodeError) << key;
        without[key] = nullptr;
        EXPECT_THROW((void)cardCallRecordFromJson(without), EventDecodeError) << key;
    }
}

// The exact opening markup that starts a reasoning block in these cases; the block ends at
// </details>.
const QString kOpen = QStringLiteral("<details style=\"color:gray\"><summary>Thinking...</summary>");

TEST(WorkflowEventsTest, reasoningIsSplitFromTheAnswer)
{
    // streaming selects which of the two split functions a row is run through; expected.reasoning
    // is nullopt when the text holds no reasoning block at all.
    struct Case {
        QString text;
        bool streaming;
        ThinkingSplit expected;
    };
    // Runs of three or more line breaks shrink to two, and the outer blanks are trimmed. A closed
    // block with only blanks gives an empty reasoning, which differs from the nullopt of a text
    // without a block. While streaming, an unclosed block hands everything after its opening to
    // the reasoning. Several blocks are joined without a separator: "a" from the closed one and
    // "b" from the open one give "ab", and "mid" between them stays visible.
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
        // Unclosed blocks appear only in the streaming rows, since an answer that is still
        // arriving can stop before its closing tag.
        const ThinkingSplit split = c.streaming ? splitStreamingThinkingText(c.text) : splitThinkingText(c.text);
        EXPECT_EQ(split.visible, c.expected.visible) << c.text.toStdString();
        EXPECT_EQ(split.reasoning, c.expected.reasoning) << c.text.toStdString();
    }
    // The opening markup alone does not make a block complete; only the arrival of </details>
    // changes the answer to true.
    EXPECT_FALSE(hasCompleteThinkingBlock(kOpen + QStringLiteral("still thinking")));
    EXPECT_TRUE(hasCompleteThinkingBlock(kOpen + QStringLiteral("done</details>")));
}

} // namespace
} // namespace ltt::editor::ai

namespace ltt::editor::ai {
namespace {

// Returns the message of the exception raised while parsing or decoding, or "(read)" when nothing
// is thrown. An input that is wrongly accepted therefore shows up as an ordinary text mismatch in
// the row that caused it.
std::string eventFailure(const char* text)
{
    try {
        (void)parseWorkflowEvent(Json::parse(text));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(read)";
}

// The generic lambda is compiled for each alternative of the variant, so a new event kind without
// a textForm overload stops this file from building.
QString eventText(const char* text)
{
    return std::visit([](const auto& event) { return textForm(event); }, parseWorkflowEvent(Json::parse(text)));
}

TEST(WorkflowEventBytes, everyKindReadsEachKeyAndTheWrittenOnesKeepTheirBytes)
{
    // The expected texts spell times as UTC clock time, with 1700000000 as
    // 2023-11-14T22:13:20.000. The zone is held until the end of the test so that the machine's
    // own setting does not shift them.
    const test::ScopedZone utc("UTC");
    // The values differ from key to key, so two swapped fields would show in the text. Some change
    // form on the way: the text "x" for a finished node's inputs prints as [], the elapsed time 2
    // as 2.0 and the price text "0.25" as a number, while process_data 3 is kept as it came.
    // Non-ASCII titles, chunks, errors and answers must come through unchanged.
    const std::vector<std::pair<const char*, const char*>> reads {
        {R"({"event":"workflow_started","task_id":"t","workflow_run_id":"r","data":{"id":"i","workflow_id":"w",)"
         R"("sequence_number":3,"created_at":1700000000}})",
         R"(WorkflowStartedEvent(taskId: t, workflowRunId: r, event: workflow_started, data: WorkflowRunInfo(id: i, workflowId: w, sequenceNumber: 3, createdAt: 2023-11-14T22:13:20.000)))"},
        {R"({"event":"node_started","task_id":"t","workflow_run_id":"r","data":{"id":"i","node_id":"n","node_type":"llm",)"
         R"("title":"写","index":2,"predecessor_node_id":"p","inputs":[1,{"a":"b"}],"created_at":5}})",
         R"(NodeStartedEvent(taskId: t, workflowRunId: r, event: node_started, data: NodeStartedData(id: i, nodeId: n, nodeType: llm, title: 写, index: 2, predecessorNodeId: p, inputs: [1, {"a":"b"}], createdAt: 1970-01-01T00:00:05.000)))"},
        {R"({"event":"node_finished","task_id":"t","workflow_run_id":"r","data":{"id":"i","node_id":"n","index":2,)"
         R"("predecessor_node_id":"p","inputs":"x","process_data":3,"outputs":["o"],"status":"succeeded","error":"e",)"
         R"("elapsed_time":1.5,"execution_metadata":{"total_tokens":7,"total_price":"0.25","currency":"RMB"},"created_at":6}})",
         R"(NodeFinishedEvent(taskId: t, workflowRunId: r, event: node_finished, data: NodeFinishedData(id: i, nodeId: n, index: 2, predecessorNodeId: p, inputs: [], processData: 3, outputs: ["o"], status: succeeded, error: e, elapsedTime: 1.5, executionMetadata: NodeExecutionMetadata(totalTokens: 7, totalPrice: 0.25, currency: RMB), createdAt: 1970-01-01T00:00:06.000)))"},
        {R"({"event":"text_chunk","task_id":"t","workflow_run_id":"r","data":{"text":"字"}})",
         R"(TextChunkEvent(event: text_chunk, workflowRunId: r, taskId: t, text: 字))"},
        {R"({"event":"workflow_finished","task_id":"t","workflow_run_id":"r","data":{"id":"i","workflow_id":"w",)"
         R"("status":"failed","outputs":{"a":1},"error":"坏","elapsed_time":2,"total_tokens":9,"total_steps":4,)"
         R"("created_at":7,"finished_at":8}})",
         R"(WorkflowFinishedEvent(taskId: t, workflowRunId: r, event: workflow_finished, data: WorkflowFinishedData(id: i, workflowId: w, status: failed, outputs: {"a":1}, error: 坏, elapsedTime: 2.0, totalTokens: 9, totalSteps: 4, createdAt: 1970-01-01T00:00:07.000, finishedAt: 1970-01-01T00:00:08.000)))"},
        {R"({"event":"ping","timestamp":9})", R"(PingEvent(event: ping, timestamp: 1970-01-01T00:00:09.000))"},
        {R"({"event":"message","message_id":"m","created_at":5,"task_id":"t","id":"i","answer":"答"})",
         R"(MessageEvent(event: message, messageId: m, createdAt: 5, taskId: t, id: i, answer: 答))"},
    };
    for (const auto& [text, form] : reads)
        EXPECT_EQ(eventText(text).toStdString(), form) << text;

    // This input is already in the writer's own form, with its key order and no spaces, so
    // decoding and writing it must return the same bytes.
    const char* message = R"({"event":"message","message_id":"m","created_at":5,"task_id":"t","id":"i","answer":"答"})";
    EXPECT_EQ(jsonBytes(messageEventToJson(std::get<MessageEvent>(parseWorkflowEvent(Json::parse(message))))),
              QByteArray(message));
    // The prices stay texts all the way, which keeps digits such as "0.0001" as they were sent.
    // Latency is given as 1.25 because a whole 1 would be written back as 1.0 and break the byte
    // comparison.
    const char* end = R"({"event":"message_end","message_id":"m","created_at":5,"task_id":"t","id":"i","metadata":{"usage":)"
                      R"({"prompt_tokens":1,"prompt_unit_price":"0.1","prompt_price_unit":"0.001","prompt_price":"0.0001",)"
                      R"("completion_tokens":2,"completion_unit_price":"0.2","completion_price_unit":"0.001",)"
                      R"("completion_price":"0.0004","total_tokens":3,"total_price":"0.0005","currency":"RMB","latency":1.25}}})";
    EXPECT_EQ(jsonBytes(messageEndEventToJson(std::get<MessageEndEvent>(parseWorkflowEvent(Json::parse(end))))),
              QByteArray(end));
    // "like" is whole here: a 3.7 would be cut to 3 on reading and the bytes would no longer
    // match.
    const char* record = R"({"id":"1","user_id":"u","card_id":"c","status":"succeeded","theme":"t","like":3,)"
                         R"("valid_generate_chars":12,"final_deduction_power":2.5,"raw_request":"{}","raw_response":"[]",)"
                         R"("created_at":"now"})";
    EXPECT_EQ(jsonBytes(cardCallRecordToJson(cardCallRecordFromJson(Json::parse(record)))), QByteArray(record));
}

TEST(WorkflowEventBytes, aFailedReadNamesTheKeyAndWhatItShouldHold)
{
    // An absent or null "data" is treated as having no keys, so the complaint names created_at,
    // and a created_at placed beside "data" does not help. A "data" of another type is reported
    // itself. Time has two messages: 1.5 is no count of seconds, while 10000000000000000 is an
    // integer but out of range, as its 10^19 milliseconds exceed a signed 64-bit number. For
    // total_price, the number 1 is "not a text" and "cheap" is "not a number text".
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"({"event":"ping"})", R"("timestamp" is not a time in seconds)"},
        {R"({"event":"ping","timestamp":null})", R"("timestamp" is not a time in seconds)"},
        {R"({"event":"workflow_started"})", R"("created_at" is not a time in seconds)"},
        {R"({"event":"workflow_started","data":null,"created_at":1})", R"("created_at" is not a time in seconds)"},
        {R"({"event":"workflow_started","data":{"created_at":"yesterday"}})", R"("created_at" is not a time in seconds)"},
        {R"({"event":"workflow_started","data":{"created_at":1.5}})", R"("created_at" is not a time in seconds)"},
        {R"({"event":"workflow_started","data":{"created_at":10000000000000000}})",
         R"("created_at" is not a time within range)"},
        {R"({"event":"workflow_started","data":1})", R"("data" is not an object)"},
        {R"({"event":"workflow_started","data":{"created_at":1,"sequence_number":"3"}})",
         R"("sequence_number" is not an integer)"},
        {R"({"event":"workflow_finished","data":{"created_at":1}})", R"("finished_at" is not a time in seconds)"},
        {R"({"event":"text_chunk","task_id":7})", R"("task_id" is not a text)"},
        {R"({"event":"text_chunk","data":[]})", R"("data" is not an object)"},
        {R"({"event":"text_chunk","data":{"text":1}})", R"("text" is not a text)"},
        {R"({"event":"node_started","data":{"created_at":1,"index":1.5}})", R"("index" is not an integer)"},
        {R"({"event":"node_started","data":{"created_at":1,"inputs":{}}})", R"("inputs" is not a list)"},
        {R"({"event":"node_finished","data":{"created_at":1,"execution_metadata":{"total_price":"cheap"}}})",
         R"("total_price" is not a number text)"},
        {R"({"event":"node_finished","data":{"created_at":1,"execution_metadata":{"total_price":1}}})",
         R"("total_price" is not a text)"},
        {R"({"event":"node_finished","data":{"created_at":1,"execution_metadata":2}})",
         R"("execution_metadata" is not an object)"},
        {R"({"event":"node_finished","data":{"created_at":1,"elapsed_time":"2"}})", R"("elapsed_time" is not a number)"},
        {R"({"event":"message","created_at":"5"})", R"("created_at" is not an integer)"},
        {R"({"event":"message_end","metadata":1})", R"("metadata" is not an object)"},
        {R"({"event":"message_end","metadata":{"usage":1}})", R"("usage" is not an object)"},
        {R"({"event":"message_end","metadata":{"usage":{"latency":"1"}}})", R"("latency" is not a number)"},
    };
    for (const auto& [text, message] : rows)
        EXPECT_EQ(eventFailure(text), message) << text;

    const Json record = Json::parse(R"({"id":"1","user_id":"u","card_id":"c","status":"s","theme":"t","like":3.7,)"
                                    R"("valid_generate_chars":12,"final_deduction_power":2,"raw_request":"{}",)"
                                    R"("raw_response":"[]","created_at":"now"})");
    // Works like eventFailure, but starts from a complete record and lets the caller damage a
    // copy. The shared record stays whole, so each check below sees only its own defect.
    const auto recordFailure = [&](const std::function<void(Json&)>& spoil) {
        Json spoilt = record;
        spoil(spoilt);
        try {
            (void)cardCallRecordFromJson(spoilt);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("(read)");
    };
    // An array is refused before any key is looked up, so this message names the record instead of
    // a key. Below, a missing key and a null give the same wording as a wrong type, since each
    // message says what the key should hold.
    EXPECT_EQ(recordFailure([](Json& r) { r = Json::array(); }), "the call record is not an object");
    EXPECT_EQ(recordFailure([](Json& r) { r.erase("theme"); }), R"("theme" is not a text)");
    EXPECT_EQ(recordFailure([](Json& r) { r["like"] = "3"; }), R"("like" is not a number)");
    EXPECT_EQ(recordFailure([](Json& r) { r["final_deduction_power"] = nullptr; }),
              R"("final_deduction_power" is not a number)");
}

} // namespace
} // namespace ltt::editor::ai
