#pragma once

// The formats of the back end's AI streams, shared by every feature that reads them: a "data:"
// block carries one workflow event object, a "CallRecord:" block the call record of the run.
// Decoding follows the back end's loose typing: a missing or null field takes its default, a
// field of another type fails the whole decoding (EventDecodeError), and so does a missing
// time field, which has no default.

#include "models/json.h"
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

struct WorkflowRunInfo {
    static constexpr std::string_view kEventTypeName = "WorkflowStartedEvent";
    QString id;
    QString workflowId;
    qint64 sequenceNumber = 0;
    QDateTime createdAt;
    LTT_FIELDS(WorkflowRunInfo, id, workflowId, sequenceNumber, createdAt)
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
    LTT_FIELDS(NodeStartedData, id, nodeId, nodeType, title, index, predecessorNodeId, inputs, createdAt)
    friend bool operator==(const NodeStartedData&, const NodeStartedData&) = default;
};

struct NodeExecutionMetadata {
    qint64 totalTokens = 0;
    double totalPrice = 0.0;
    QString currency;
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
    LTT_FIELDS(NodeFinishedData, id, nodeId, index, predecessorNodeId, inputs, processData, outputs, status, error,
               elapsedTime, executionMetadata, createdAt)
    friend bool operator==(const NodeFinishedData&, const NodeFinishedData&) = default;
};

struct TextChunkEvent {
    QString event;
    QString workflowRunId;
    QString taskId;
    QString text; // the "text" of its "data" object: a piece of the generated answer
    LTT_FIELDS(TextChunkEvent, event, workflowRunId, taskId, text)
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
    LTT_FIELDS(WorkflowFinishedData, id, workflowId, status, outputs, error, elapsedTime, totalTokens, totalSteps,
               createdAt, finishedAt)
    friend bool operator==(const WorkflowFinishedData&, const WorkflowFinishedData&) = default;
};

// What a finished run reports of its failure: its error text, or kWorkflowFailedText for a
// "failed" status without one; none for a run that succeeded or was stopped.
inline constexpr const char* kWorkflowFailedText = "生成失败";
[[nodiscard]] std::optional<QString> workflowFailure(const WorkflowFinishedData& data);

// The four events that wrap their content in "data", beside the task and run ids; each is
// named in text forms by its content's kEventTypeName.
template <typename Data>
struct WorkflowDataEvent {
    QString taskId;
    QString workflowRunId;
    QString event;
    Data data;
    LTT_FIELDS_NAMED(Data::kEventTypeName, taskId, workflowRunId, event, data)
    friend bool operator==(const WorkflowDataEvent&, const WorkflowDataEvent&) = default;
};

using WorkflowStartedEvent = WorkflowDataEvent<WorkflowRunInfo>; // "workflow_started"
using NodeStartedEvent = WorkflowDataEvent<NodeStartedData>; // "node_started"
using NodeFinishedEvent = WorkflowDataEvent<NodeFinishedData>; // "node_finished"
using WorkflowFinishedEvent = WorkflowDataEvent<WorkflowFinishedData>; // "workflow_finished"

struct PingEvent {
    QString event;
    QDateTime timestamp;
    LTT_FIELDS(PingEvent, event, timestamp)
    friend bool operator==(const PingEvent&, const PingEvent&) = default;
};

struct MessageEvent {
    QString event;
    QString messageId;
    qint64 createdAt = 0; // kept as the number the back end sends
    QString taskId;
    QString id;
    QString answer;
    LTT_FIELDS(MessageEvent, event, messageId, createdAt, taskId, id, answer)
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
    LTT_FIELDS(TokenUsage, promptTokens, promptUnitPrice, promptPriceUnit, promptPrice, completionTokens,
               completionUnitPrice, completionPriceUnit, completionPrice, totalTokens, totalPrice, currency, latency)
    friend bool operator==(const TokenUsage&, const TokenUsage&) = default;
};

struct MessageEndEvent {
    QString event;
    QString messageId;
    qint64 createdAt = 0;
    QString taskId;
    QString id;
    TokenUsage usage; // "metadata"."usage"
    LTT_FIELDS(MessageEndEvent, event, messageId, createdAt, taskId, id, usage)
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
