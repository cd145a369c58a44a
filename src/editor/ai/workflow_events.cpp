/*
 * Turns the JSON objects of an AI stream into typed records, and separates a model's reasoning
 * from its visible answer. parseWorkflowEvent picks a record type by the object's "event" and lets
 * the record tables read it under EventRules, while call records go through stricter hand-written
 * readers. On both paths a bad field ends in an EventDecodeError, so a caller gets a whole record
 * or none. The text half does not depend on the JSON half: two patterns find closed and merely
 * opened reasoning blocks, and the split functions cut them out.
 */
#include "editor/ai/workflow_events.h"

#include "models/record_io.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace ltt::editor::ai {

namespace {

// Callers rely on this never returning: after a failed type check they read the value without
// testing again.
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

// Stricter than wholeNumber: 3 passes, but 3.0 fails because the JSON library holds it as a
// floating-point number.
qint64 integerField(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return 0;
    if (!value.is_number_integer())
        failDecoding(key, "an integer");
    return value.get<qint64>();
}

template <typename Record>
Record eventRecord(const Json& object)
{
    // record::read reports a failure as a result; it becomes an exception here, so all decoding
    // errors reach the caller the same way.
    Result<Record> read = record::read<Record>(object);
    if (!read.ok())
        throw EventDecodeError(read.error().message.toStdString());
    return std::move(read).value();
}

// A kind without a case of its own is reported as "an object", so a new Expect value needs a case
// here to be worded otherwise.
const char* eventWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "a text";
    case record::Expect::Integer: return "an integer";
    case record::Expect::Real: return "a number";
    case record::Expect::Boolean: return "true or false";
    case record::Expect::List:
    case record::Expect::TextList:
    case record::Expect::TextListItem:
    case record::Expect::ObjectList: return "a list";
    case record::Expect::Time: return "a time in seconds";
    default: return "an object";
    }
}

} // namespace

// The last argument is ignored: the message is the same for either value of it.
std::string EventRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + eventWord(expected);
}

std::string EventRules::notAnObject(std::string_view readName)
{
    return std::string(readName) + " is not an object";
}

QDateTime EventRules::time(std::string_view key, const Json& value)
{
    constexpr qint64 kLimitMs = 8'640'000'000'000'000;
    if (!value.is_number_integer())
        failDecoding(key, "a time in seconds");
    const qint64 seconds = value.get<qint64>();
    // The range is checked in seconds, before the multiplication, so the product cannot overflow:
    // at most 8,640,000,000,000 s becomes 8.64e15 ms, well inside a qint64. A normal value such as
    // 1700000000 becomes 1700000000000 ms.
    if (seconds > kLimitMs / 1000 || seconds < -kLimitMs / 1000)
        failDecoding(key, "a time within range");
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000);
}

NodeExecutionMetadata NodeExecutionMetadata::fromJson(const Json& object)
{
    NodeExecutionMetadata metadata;
    metadata.totalTokens = integerField(object, "total_tokens");
    bool parsed = false;
    // A missing or null price parses as "0.0". An empty text does not parse and fails, and a bare
    // JSON number such as 0.25 is refused earlier by textField.
    metadata.totalPrice = textField(object, "total_price", QStringLiteral("0.0")).toDouble(&parsed);
    if (!parsed)
        failDecoding("total_price", "a number text");
    metadata.currency = textField(object, "currency");
    return metadata;
}

namespace {

// Has no fallback, unlike textField: null is not a string, so it fails too.
QString requiredText(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_string())
        failDecoding(key, "a text");
    return toQString(value.get<std::string>());
}

// Returns a reference into the given object, which must outlive its use.
const Json& requiredNumber(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_number())
        failDecoding(key, "a number");
    return value;
}

// A fractional number is cut toward zero: 12.0 gives 12 and 12.9 also gives 12.
qint64 wholeNumber(const Json& value)
{
    return value.is_number_integer() ? value.get<qint64>() : qint64(value.get<double>());
}

// The dot of A, B and C also crosses line ends: a reasoning block spans many lines.
const QString kOpening = QStringLiteral("<details[^>]*?>\\s*<summary[^>]*?>\\s*Thinking\\.\\.\\.\\s*</summary>");
// The lazy group stops at the first closing tag, so two blocks in one text match separately
// instead of swallowing the answer between them. Group 1 is the reasoning.
const QRegularExpression& completeBlockPattern()
{
    static const QRegularExpression pattern(kOpening + QStringLiteral("(.*?)</details>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}
// Matches an opening whether or not its block is closed; the caller has to compare it with the
// complete blocks.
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
            return eventRecord<WorkflowStartedEvent>(object);
        if (name == u"node_started")
            return eventRecord<NodeStartedEvent>(object);
        if (name == u"node_finished")
            return eventRecord<NodeFinishedEvent>(object);
        if (name == u"text_chunk")
            return eventRecord<TextChunkEvent>(object);
        if (name == u"workflow_finished")
            return eventRecord<WorkflowFinishedEvent>(object);
        if (name == u"ping")
            return eventRecord<PingEvent>(object);
        if (name == u"message")
            return eventRecord<MessageEvent>(object);
        if (name == u"message_end")
            return eventRecord<MessageEndEvent>(object);
    }
    // A missing "event" shows as "null" and a number as its JSON text, so 42 gives "Unknown event:
    // 42". An unknown kind is a normal result, not an error.
    const QString shown = kind.is_string() ? name : toQString(kind.dump());
    return UnknownWorkflowEvent {QStringLiteral("Unknown event: ") + shown + QLatin1Char('\n')};
}

Json messageEventToJson(const MessageEvent& event)
{
    return record::write(event);
}

Json messageEndEventToJson(const MessageEndEvent& event)
{
    return record::write(event);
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

// Writes the same keys that cardCallRecordFromJson requires; one dropped here would make the
// result unreadable there.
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
    // The error text wins whatever the status says; one made only of whitespace counts as absent.
    if (!data.error.trimmed().isEmpty())
        return data.error.trimmed();
    if (data.status == u"failed")
        return QString::fromUtf8(kWorkflowFailedText);
    return std::nullopt;
}

ThinkingSplit splitThinkingText(const QString& text)
{
    const auto blocks = allMatches(completeBlockPattern(), text);
    // Without a block the text keeps its outer whitespace; only the path below trims it.
    if (blocks.empty())
        return {collapseBlankLines(text), std::nullopt};
    QString reasoning;
    QString visible = text;
    // The pieces are joined with no separator. An empty block still yields a reasoning, an empty
    // one, unlike in splitStreamingThinkingText.
    for (const auto& block : blocks)
        reasoning += block.captured(1).trimmed();
    // Removes from the last block to the first, because each removal shifts the offsets of
    // everything after it.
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
        // An opening that lies within a complete block is already closed; only one outside them
        // all is still waiting for its end.
        const bool insideBlock = std::any_of(blocks.begin(), blocks.end(), [&](const QRegularExpressionMatch& block) {
            return last.capturedStart() >= block.capturedStart() && last.capturedEnd() <= block.capturedEnd();
        });
        if (!insideBlock)
            pending = last;
    }
    QString visible;
    QStringList reasoning;
    qsizetype cursor = 0;
    // Copies the text between blocks and moves the cursor past each one. For "Hi ", an opening and
    // "plan", there is no block yet, so the pending branch gives "Hi" and "plan". Once the closing
    // tag and "Done" arrive, this loop gives "Hi Done" with the same reasoning.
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
        // Everything after the opening was taken as reasoning, so the final append must find
        // nothing left.
        cursor = text.size();
    }
    visible += text.mid(cursor);
    ThinkingSplit split {collapseBlankLines(visible.trimmed()), std::nullopt};
    // Blank pieces were skipped above, so an opening with nothing after it leaves the reasoning
    // unset.
    if (!reasoning.isEmpty())
        split.reasoning = reasoning.join(QString());
    return split;
}

bool hasCompleteThinkingBlock(const QString& text)
{
    return completeBlockPattern().match(text).hasMatch();
}

} // namespace ltt::editor::ai
