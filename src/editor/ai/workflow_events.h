#pragma once

// The formats of the back end's AI streams, shared by every feature that reads them: a "data:"
// block carries one workflow event object, a "CallRecord:" block the call record of the run.
// Decoding follows the back end's loose typing: a missing or null field takes its default, a
// field of another type fails the whole decoding (EventDecodeError), and so does a missing
// time field, which has no default.

#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace ltt::editor::ai {

class EventDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rules of the stream's events: a missing or null key takes its default, an integer must be
// one, a time is a whole count of seconds since the epoch and must be there; a failure names the
// key alone ("\"index\" is not an integer"), also inside "data".
struct EventRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static QDateTime time(std::string_view key, const Json& value);
    static std::string notAnObject(std::string_view readName);
};

struct WorkflowRunInfo {
    static constexpr std::string_view kEventTypeName = "WorkflowStartedEvent";
    QString id;
    QString workflowId;
    qint64 sequenceNumber = 0;
    QDateTime createdAt;
    LTT_RECORD(WorkflowRunInfo, EventRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(workflowId, "workflow_id"),
               LTT_COLUMN(sequenceNumber, "sequence_number"),
               LTT_COLUMN(createdAt, "created_at", record::required))
    friend bool operator==(const WorkflowRunInfo&, const WorkflowRunInfo&) = default;
};

struct NodeStartedData {
    static constexpr std::string_view kEventTypeName = "NodeStartedEvent";
    QString id;
    QString nodeId;
    QString nodeType;
    QString title;
    qint64 index = 0;
    QString predecessorNodeId;
    std::vector<Json> inputs;
    QDateTime createdAt;
    LTT_RECORD(NodeStartedData, EventRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(nodeId, "node_id"),
               LTT_COLUMN(nodeType, "node_type"),
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(index, "index"),
               LTT_COLUMN(predecessorNodeId, "predecessor_node_id"),
               LTT_COLUMN(inputs, "inputs"),
               LTT_COLUMN(createdAt, "created_at", record::required))
    friend bool operator==(const NodeStartedData&, const NodeStartedData&) = default;
};

struct NodeExecutionMetadata {
    qint64 totalTokens = 0;
    double totalPrice = 0.0;
    QString currency;
    // The price comes as a number text ("0.25"), read by hand.
    static NodeExecutionMetadata fromJson(const Json& object);
    LTT_FIELDS(NodeExecutionMetadata, totalTokens, totalPrice, currency)
    friend bool operator==(const NodeExecutionMetadata&, const NodeExecutionMetadata&) = default;
};

struct NodeFinishedData {
    static constexpr std::string_view kEventTypeName = "NodeFinishedEvent";
    QString id;
    QString nodeId;
    qint64 index = 0;
    QString predecessorNodeId;
    std::vector<Json> inputs;
    Json processData;
    Json outputs;
    QString status;
    QString error;
    double elapsedTime = 0.0;
    NodeExecutionMetadata executionMetadata;
    QDateTime createdAt;
    // A value of another kind than a list in "inputs" reads as none here.
    LTT_RECORD(NodeFinishedData, EventRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(nodeId, "node_id"),
               LTT_COLUMN(index, "index"),
               LTT_COLUMN(predecessorNodeId, "predecessor_node_id"),
               LTT_COLUMN(inputs, "inputs", record::otherKindAsDefault),
               LTT_COLUMN(processData, "process_data", record::anyValue),
               LTT_COLUMN(outputs, "outputs", record::anyValue),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(error, "error"),
               LTT_COLUMN(elapsedTime, "elapsed_time"),
               LTT_COLUMN(executionMetadata, "execution_metadata"),
               LTT_COLUMN(createdAt, "created_at", record::required))
    friend bool operator==(const NodeFinishedData&, const NodeFinishedData&) = default;
};

struct TextChunkEvent {
    QString event;
    QString workflowRunId;
    QString taskId;
    QString text; // the "text" of its "data" object: a piece of the generated answer
    LTT_RECORD(TextChunkEvent, EventRules,
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(workflowRunId, "workflow_run_id"),
               LTT_COLUMN(taskId, "task_id"),
               LTT_COLUMN(text, "text", record::inside("data")))
    friend bool operator==(const TextChunkEvent&, const TextChunkEvent&) = default;
};

struct WorkflowFinishedData {
    static constexpr std::string_view kEventTypeName = "WorkflowFinishedEvent";
    QString id;
    QString workflowId;
    QString status;
    Json outputs;
    QString error;
    double elapsedTime = 0.0;
    qint64 totalTokens = 0;
    qint64 totalSteps = 0;
    QDateTime createdAt;
    QDateTime finishedAt;
    LTT_RECORD(WorkflowFinishedData, EventRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(workflowId, "workflow_id"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(outputs, "outputs", record::anyValue),
               LTT_COLUMN(error, "error"),
               LTT_COLUMN(elapsedTime, "elapsed_time"),
               LTT_COLUMN(totalTokens, "total_tokens"),
               LTT_COLUMN(totalSteps, "total_steps"),
               LTT_COLUMN(createdAt, "created_at", record::required),
               LTT_COLUMN(finishedAt, "finished_at", record::required))
    friend bool operator==(const WorkflowFinishedData&, const WorkflowFinishedData&) = default;
};

// What a finished run reports of its failure: its error text, or kWorkflowFailedText for a
// "failed" status without one; none for a run that succeeded or was stopped.
inline constexpr const char* kWorkflowFailedText = "生成失败";
[[nodiscard]] std::optional<QString> workflowFailure(const WorkflowFinishedData& data);

// The four events that wrap their content in "data", beside the task and run ids; each is
// named in text forms by its content's kEventTypeName. An absent "data" reads as an empty one,
// whose times are missing.
template <typename Data>
struct WorkflowDataEvent {
    QString taskId;
    QString workflowRunId;
    QString event;
    Data data;
    LTT_RECORD_NAMED(Data::kEventTypeName, WorkflowDataEvent, EventRules,
                     LTT_COLUMN(taskId, "task_id"),
                     LTT_COLUMN(workflowRunId, "workflow_run_id"),
                     LTT_COLUMN(event, "event"),
                     LTT_COLUMN(data, "data", record::emptyWhenAbsent))
    friend bool operator==(const WorkflowDataEvent&, const WorkflowDataEvent&) = default;
};

using WorkflowStartedEvent = WorkflowDataEvent<WorkflowRunInfo>; // "workflow_started"
using NodeStartedEvent = WorkflowDataEvent<NodeStartedData>; // "node_started"
using NodeFinishedEvent = WorkflowDataEvent<NodeFinishedData>; // "node_finished"
using WorkflowFinishedEvent = WorkflowDataEvent<WorkflowFinishedData>; // "workflow_finished"

struct PingEvent {
    QString event;
    QDateTime timestamp;
    LTT_RECORD(PingEvent, EventRules,
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(timestamp, "timestamp", record::required))
    friend bool operator==(const PingEvent&, const PingEvent&) = default;
};

struct MessageEvent {
    QString event;
    QString messageId;
    qint64 createdAt = 0; // kept as the number the back end sends
    QString taskId;
    QString id;
    QString answer;
    LTT_RECORD(MessageEvent, EventRules,
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(messageId, "message_id"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(taskId, "task_id"),
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(answer, "answer"))
    friend bool operator==(const MessageEvent&, const MessageEvent&) = default;
};

// Prices stay the texts the back end sends; only the latency is a number.
struct TokenUsage {
    qint64 promptTokens = 0;
    QString promptUnitPrice;
    QString promptPriceUnit;
    QString promptPrice;
    qint64 completionTokens = 0;
    QString completionUnitPrice;
    QString completionPriceUnit;
    QString completionPrice;
    qint64 totalTokens = 0;
    QString totalPrice;
    QString currency;
    double latency = 0.0;
    LTT_RECORD(TokenUsage, EventRules,
               LTT_COLUMN(promptTokens, "prompt_tokens"),
               LTT_COLUMN(promptUnitPrice, "prompt_unit_price"),
               LTT_COLUMN(promptPriceUnit, "prompt_price_unit"),
               LTT_COLUMN(promptPrice, "prompt_price"),
               LTT_COLUMN(completionTokens, "completion_tokens"),
               LTT_COLUMN(completionUnitPrice, "completion_unit_price"),
               LTT_COLUMN(completionPriceUnit, "completion_price_unit"),
               LTT_COLUMN(completionPrice, "completion_price"),
               LTT_COLUMN(totalTokens, "total_tokens"),
               LTT_COLUMN(totalPrice, "total_price"),
               LTT_COLUMN(currency, "currency"),
               LTT_COLUMN(latency, "latency"))
    friend bool operator==(const TokenUsage&, const TokenUsage&) = default;
};

struct MessageEndEvent {
    QString event;
    QString messageId;
    qint64 createdAt = 0;
    QString taskId;
    QString id;
    TokenUsage usage;
    LTT_RECORD(MessageEndEvent, EventRules,
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(messageId, "message_id"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(taskId, "task_id"),
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(usage, "usage", record::inside("metadata")))
    friend bool operator==(const MessageEndEvent&, const MessageEndEvent&) = default;
};

// An object whose "event" names none of the eight kinds: "Unknown event: <event>\n".
struct UnknownWorkflowEvent {
    QString text;
    LTT_FIELDS(UnknownWorkflowEvent, text)
    friend bool operator==(const UnknownWorkflowEvent&, const UnknownWorkflowEvent&) = default;
};

using WorkflowEvent = std::variant<UnknownWorkflowEvent, WorkflowStartedEvent, NodeStartedEvent, NodeFinishedEvent,
                                   TextChunkEvent, WorkflowFinishedEvent, PingEvent, MessageEvent, MessageEndEvent>;

// The record named by the object's "event"; throws EventDecodeError for a field of the wrong type.
[[nodiscard]] WorkflowEvent parseWorkflowEvent(const Json& object);

[[nodiscard]] Json messageEventToJson(const MessageEvent& event);
[[nodiscard]] Json messageEndEventToJson(const MessageEndEvent& event);

// The call record of one generation (the "CallRecord:" block, and the data of a task-record
// lookup). Every key is required.
struct QdwIMAiCardCallRecord {
    QString id;
    QString userId;
    QString cardId;
    QString status; // "succeeded" and "stopped" are the end states
    QString theme;
    qint64 like = 0;
    qint64 validGenerateChars = 0;
    double finalDeductionPower = 0.0;
    QString rawRequest;
    QString rawResponse; // the JSON text of the list of event objects the run streamed
    QString createdAt;

    [[nodiscard]] bool hasEnded() const { return status == u"succeeded" || status == u"stopped"; }
    // A task the back end gave up on: polling it further finds nothing new.
    [[nodiscard]] bool hasFailed() const { return status == u"failed"; }

    // cardCallRecordFromJson and cardCallRecordToJson, for the records that hold one.
    static QdwIMAiCardCallRecord fromJson(const Json& object);
    Json toJson() const;

    LTT_FIELDS(QdwIMAiCardCallRecord, id, userId, cardId, status, theme, like, validGenerateChars,
               finalDeductionPower, rawRequest, rawResponse, createdAt)
    friend bool operator==(const QdwIMAiCardCallRecord&, const QdwIMAiCardCallRecord&) = default;
};

// Throws EventDecodeError for a missing, null or mistyped key.
[[nodiscard]] QdwIMAiCardCallRecord cardCallRecordFromJson(const Json& object);
[[nodiscard]] Json cardCallRecordToJson(const QdwIMAiCardCallRecord& record);

// The model's reasoning comes wrapped in <details><summary>Thinking...</summary>…</details>.
struct ThinkingSplit {
    QString visible;
    std::optional<QString> reasoning;
    friend bool operator==(const ThinkingSplit&, const ThinkingSplit&) = default;
};
// For a finished output.
[[nodiscard]] ThinkingSplit splitThinkingText(const QString& text);
// For an output that may still grow: an unclosed reasoning block hides what follows it.
[[nodiscard]] ThinkingSplit splitStreamingThinkingText(const QString& text);
[[nodiscard]] bool hasCompleteThinkingBlock(const QString& text);

} // namespace ltt::editor::ai
