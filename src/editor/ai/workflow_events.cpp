#include "editor/ai/workflow_events.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace ltt::editor::ai {

namespace {

[[noreturn]] void failDecoding(std::string_view key, const char* expected)
{
    throw EventDecodeError(std::string("\"") + std::string(key) + "\" is not " + expected);
}

QString textField(const Json& object, std::string_view key, const QString& fallback = {})
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return fallback;
    if (!value.is_string())
        failDecoding(key, "a text");
    return toQString(value.get<std::string>());
}

qint64 integerField(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return 0;
    if (!value.is_number_integer())
        failDecoding(key, "an integer");
    return value.get<qint64>();
}

double realField(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return 0.0;
    if (!value.is_number())
        failDecoding(key, "a number");
    return value.get<double>();
}

QDateTime timeField(const Json& object, std::string_view key)
{
    constexpr qint64 kLimitMs = 8'640'000'000'000'000;
    const Json& value = jsonMember(object, key);
    if (!value.is_number_integer())
        failDecoding(key, "a time in seconds");
    const qint64 seconds = value.get<qint64>();
    if (seconds > kLimitMs / 1000 || seconds < -kLimitMs / 1000)
        failDecoding(key, "a time within range");
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000);
}

const Json& objectField(const Json& object, std::string_view key)
{
    static const Json empty = Json::object();
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_object())
        failDecoding(key, "an object");
    return value;
}

std::vector<Json> listField(const Json& object, std::string_view key, bool strict)
{
    const Json& value = jsonMember(object, key);
    if (value.is_array())
        return std::vector<Json>(value.begin(), value.end());
    if (strict && !value.is_null())
        failDecoding(key, "a list");
    return {};
}

template <typename Event>
Event withIdentity(const Json& object)
{
    Event event;
    event.taskId = textField(object, "task_id");
    event.workflowRunId = textField(object, "workflow_run_id");
    event.event = textField(object, "event");
    return event;
}

WorkflowStartedEvent workflowStarted(const Json& object)
{
    auto event = withIdentity<WorkflowStartedEvent>(object);
    const Json& data = objectField(object, "data");
    event.data.id = textField(data, "id");
    event.data.workflowId = textField(data, "workflow_id");
    event.data.sequenceNumber = integerField(data, "sequence_number");
    event.data.createdAt = timeField(data, "created_at");
    return event;
}

NodeStartedEvent nodeStarted(const Json& object)
{
    auto event = withIdentity<NodeStartedEvent>(object);
    const Json& data = objectField(object, "data");
    NodeStartedData& d = event.data;
    d.id = textField(data, "id");
    d.nodeId = textField(data, "node_id");
    d.nodeType = textField(data, "node_type");
    d.title = textField(data, "title");
    d.index = integerField(data, "index");
    d.predecessorNodeId = textField(data, "predecessor_node_id");
    d.inputs = listField(data, "inputs", true);
    d.createdAt = timeField(data, "created_at");
    return event;
}

NodeFinishedEvent nodeFinished(const Json& object)
{
    auto event = withIdentity<NodeFinishedEvent>(object);
    const Json& data = objectField(object, "data");
    NodeFinishedData& d = event.data;
    d.id = textField(data, "id");
    d.nodeId = textField(data, "node_id");
    d.index = integerField(data, "index");
    d.predecessorNodeId = textField(data, "predecessor_node_id");
    d.inputs = listField(data, "inputs", false);
    d.processData = jsonMember(data, "process_data");
    d.outputs = jsonMember(data, "outputs");
    d.status = textField(data, "status");
    d.error = textField(data, "error");
    d.elapsedTime = realField(data, "elapsed_time");
    const Json& metadata = objectField(data, "execution_metadata");
    d.executionMetadata.totalTokens = integerField(metadata, "total_tokens");
    bool parsed = false;
    d.executionMetadata.totalPrice = textField(metadata, "total_price", QStringLiteral("0.0")).toDouble(&parsed);
    if (!parsed)
        failDecoding("total_price", "a number text");
    d.executionMetadata.currency = textField(metadata, "currency");
    d.createdAt = timeField(data, "created_at");
    return event;
}

TextChunkEvent textChunk(const Json& object)
{
    TextChunkEvent event;
    event.event = textField(object, "event");
    event.workflowRunId = textField(object, "workflow_run_id");
    event.taskId = textField(object, "task_id");
    event.text = textField(objectField(object, "data"), "text");
    return event;
}

WorkflowFinishedEvent workflowFinished(const Json& object)
{
    auto event = withIdentity<WorkflowFinishedEvent>(object);
    const Json& data = objectField(object, "data");
    WorkflowFinishedData& d = event.data;
    d.id = textField(data, "id");
    d.workflowId = textField(data, "workflow_id");
    d.status = textField(data, "status");
    d.outputs = jsonMember(data, "outputs");
    d.error = textField(data, "error");
    d.elapsedTime = realField(data, "elapsed_time");
    d.totalTokens = integerField(data, "total_tokens");
    d.totalSteps = integerField(data, "total_steps");
    d.createdAt = timeField(data, "created_at");
    d.finishedAt = timeField(data, "finished_at");
    return event;
}

template <typename Event>
Event withMessageIdentity(const Json& object)
{
    Event event;
    event.event = textField(object, "event");
    event.messageId = textField(object, "message_id");
    event.createdAt = integerField(object, "created_at");
    event.taskId = textField(object, "task_id");
    event.id = textField(object, "id");
    return event;
}

MessageEndEvent messageEnd(const Json& object)
{
    auto event = withMessageIdentity<MessageEndEvent>(object);
    const Json& usage = objectField(objectField(object, "metadata"), "usage");
    TokenUsage& u = event.usage;
    u.promptTokens = integerField(usage, "prompt_tokens");
    u.promptUnitPrice = textField(usage, "prompt_unit_price");
    u.promptPriceUnit = textField(usage, "prompt_price_unit");
    u.promptPrice = textField(usage, "prompt_price");
    u.completionTokens = integerField(usage, "completion_tokens");
    u.completionUnitPrice = textField(usage, "completion_unit_price");
    u.completionPriceUnit = textField(usage, "completion_price_unit");
    u.completionPrice = textField(usage, "completion_price");
    u.totalTokens = integerField(usage, "total_tokens");
    u.totalPrice = textField(usage, "total_price");
    u.currency = textField(usage, "currency");
    u.latency = realField(usage, "latency");
    return event;
}

QString requiredText(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_string())
        failDecoding(key, "a text");
    return toQString(value.get<std::string>());
}

const Json& requiredNumber(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_number())
        failDecoding(key, "a number");
    return value;
}

qint64 wholeNumber(const Json& value)
{
    return value.is_number_integer() ? value.get<qint64>() : qint64(value.get<double>());
}

// The dot of A, B and C also crosses line ends: a reasoning block spans many lines.
const QString kOpening = QStringLiteral("<details[^>]*?>\\s*<summary[^>]*?>\\s*Thinking\\.\\.\\.\\s*</summary>");
const QRegularExpression& completeBlockPattern()
{
    static const QRegularExpression pattern(kOpening + QStringLiteral("(.*?)</details>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}
const QRegularExpression& openingPattern()
{
    static const QRegularExpression pattern(kOpening, QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

QString collapseBlankLines(QString text)
{
    static const QRegularExpression runs(QStringLiteral("\n{3,}"));
    return text.replace(runs, QStringLiteral("\n\n"));
}

std::vector<QRegularExpressionMatch> allMatches(const QRegularExpression& pattern, const QString& text)
{
    std::vector<QRegularExpressionMatch> matches;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        matches.push_back(it.next());
    return matches;
}

} // namespace

WorkflowEvent parseWorkflowEvent(const Json& object)
{
    const Json& kind = jsonMember(object, "event");
    const QString name = kind.is_string() ? toQString(kind.get<std::string>()) : QString();
    if (kind.is_string()) {
        if (name == u"workflow_started")
            return workflowStarted(object);
        if (name == u"node_started")
            return nodeStarted(object);
        if (name == u"node_finished")
            return nodeFinished(object);
        if (name == u"text_chunk")
            return textChunk(object);
        if (name == u"workflow_finished")
            return workflowFinished(object);
        if (name == u"ping") {
            PingEvent ping;
            ping.event = textField(object, "event");
            ping.timestamp = timeField(object, "timestamp");
            return ping;
        }
        if (name == u"message") {
            auto message = withMessageIdentity<MessageEvent>(object);
            message.answer = textField(object, "answer");
            return message;
        }
        if (name == u"message_end")
            return messageEnd(object);
    }
    const QString shown = kind.is_string() ? name : toQString(kind.dump());
    return UnknownWorkflowEvent {QStringLiteral("Unknown event: ") + shown + QLatin1Char('\n')};
}

Json messageEventToJson(const MessageEvent& event)
{
    return Json {{"event", toStd(event.event)},   {"message_id", toStd(event.messageId)},
                 {"created_at", event.createdAt}, {"task_id", toStd(event.taskId)},
                 {"id", toStd(event.id)},         {"answer", toStd(event.answer)}};
}

Json messageEndEventToJson(const MessageEndEvent& event)
{
    const TokenUsage& u = event.usage;
    const Json usage {{"prompt_tokens", u.promptTokens},
                      {"prompt_unit_price", toStd(u.promptUnitPrice)},
                      {"prompt_price_unit", toStd(u.promptPriceUnit)},
                      {"prompt_price", toStd(u.promptPrice)},
                      {"completion_tokens", u.completionTokens},
                      {"completion_unit_price", toStd(u.completionUnitPrice)},
                      {"completion_price_unit", toStd(u.completionPriceUnit)},
                      {"completion_price", toStd(u.completionPrice)},
                      {"total_tokens", u.totalTokens},
                      {"total_price", toStd(u.totalPrice)},
                      {"currency", toStd(u.currency)},
                      {"latency", u.latency}};
    return Json {{"event", toStd(event.event)},   {"message_id", toStd(event.messageId)},
                 {"created_at", event.createdAt}, {"task_id", toStd(event.taskId)},
                 {"id", toStd(event.id)},         {"metadata", Json {{"usage", usage}}}};
}

QdwIMAiCardCallRecord cardCallRecordFromJson(const Json& object)
{
    if (!object.is_object())
        throw EventDecodeError("the call record is not an object");
    QdwIMAiCardCallRecord record;
    record.id = requiredText(object, "id");
    record.userId = requiredText(object, "user_id");
    record.cardId = requiredText(object, "card_id");
    record.status = requiredText(object, "status");
    record.theme = requiredText(object, "theme");
    record.like = wholeNumber(requiredNumber(object, "like"));
    record.validGenerateChars = wholeNumber(requiredNumber(object, "valid_generate_chars"));
    record.finalDeductionPower = requiredNumber(object, "final_deduction_power").get<double>();
    record.rawRequest = requiredText(object, "raw_request");
    record.rawResponse = requiredText(object, "raw_response");
    record.createdAt = requiredText(object, "created_at");
    return record;
}

Json cardCallRecordToJson(const QdwIMAiCardCallRecord& record)
{
    return Json {{"id", toStd(record.id)},
                 {"user_id", toStd(record.userId)},
                 {"card_id", toStd(record.cardId)},
                 {"status", toStd(record.status)},
                 {"theme", toStd(record.theme)},
                 {"like", record.like},
                 {"valid_generate_chars", record.validGenerateChars},
                 {"final_deduction_power", record.finalDeductionPower},
                 {"raw_request", toStd(record.rawRequest)},
                 {"raw_response", toStd(record.rawResponse)},
                 {"created_at", toStd(record.createdAt)}};
}

QdwIMAiCardCallRecord QdwIMAiCardCallRecord::fromJson(const Json& object)
{
    return cardCallRecordFromJson(object);
}

Json QdwIMAiCardCallRecord::toJson() const
{
    return cardCallRecordToJson(*this);
}

std::optional<QString> workflowFailure(const WorkflowFinishedData& data)
{
    if (!data.error.trimmed().isEmpty())
        return data.error.trimmed();
    if (data.status == u"failed")
        return QString::fromUtf8(kWorkflowFailedText);
    return std::nullopt;
}

ThinkingSplit splitThinkingText(const QString& text)
{
    const auto blocks = allMatches(completeBlockPattern(), text);
    if (blocks.empty())
        return {collapseBlankLines(text), std::nullopt};
    QString reasoning;
    QString visible = text;
    for (const auto& block : blocks)
        reasoning += block.captured(1).trimmed();
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        visible.remove(it->capturedStart(), it->capturedLength());
    return {collapseBlankLines(visible.trimmed()), reasoning};
}

ThinkingSplit splitStreamingThinkingText(const QString& text)
{
    const auto blocks = allMatches(completeBlockPattern(), text);
    const auto openings = allMatches(openingPattern(), text);
    std::optional<QRegularExpressionMatch> pending;
    if (!openings.empty()) {
        const auto& last = openings.back();
        const bool insideBlock = std::any_of(blocks.begin(), blocks.end(), [&](const QRegularExpressionMatch& block) {
            return last.capturedStart() >= block.capturedStart() && last.capturedEnd() <= block.capturedEnd();
        });
        if (!insideBlock)
            pending = last;
    }
    QString visible;
    QStringList reasoning;
    qsizetype cursor = 0;
    for (const auto& block : blocks) {
        visible += text.mid(cursor, block.capturedStart() - cursor);
        const QString content = block.captured(1).trimmed();
        if (!content.isEmpty())
            reasoning << content;
        cursor = block.capturedEnd();
    }
    if (pending && pending->capturedStart() >= cursor) {
        visible += text.mid(cursor, pending->capturedStart() - cursor);
        const QString content = text.mid(pending->capturedEnd()).trimmed();
        if (!content.isEmpty())
            reasoning << content;
        cursor = text.size();
    }
    visible += text.mid(cursor);
    ThinkingSplit split {collapseBlankLines(visible.trimmed()), std::nullopt};
    if (!reasoning.isEmpty())
        split.reasoning = reasoning.join(QString());
    return split;
}

bool hasCompleteThinkingBlock(const QString& text)
{
    return completeBlockPattern().match(text).hasMatch();
}

} // namespace ltt::editor::ai
