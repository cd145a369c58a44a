/*
 * Turns the stored JSON text of a run into typed events, sorted by kind and kept in list order.
 * Text that does not decode, a top-level value that is no list, and an element that throws while
 * being read each end in a failure with no events. An empty list is no failure: it gives a result
 * without events.
 */
#include "market/record_response.h"

#include "market/market_records.h"

#include <exception>

namespace ltt::market {

RecordResponse parseRecordResponse(const QString& recordId, const QString& rawResponse)
{
    const QString prefix = QStringLiteral("Error parsing AIResponseView data for record ") + recordId;
    RecordResponse result;
    const std::optional<Json> decoded = parseJson(rawResponse);
    if (!decoded) {
        marketConsole(prefix + QStringLiteral(": the raw response is no JSON text"));
        result.failure = RecordResponseFailure::undecodable;
        return result;
    }
    if (!decoded->is_array()) {
        marketConsole(prefix + QStringLiteral(": rawResponse is not a List after decoding."));
        result.failure = RecordResponseFailure::notAList;
        return result;
    }
    try {
        for (const Json& element : *decoded) {
            if (!element.is_object())
                continue;
            // The kind is checked before parseWorkflowEvent, so an element of another kind is
            // passed over without being parsed and cannot fail the record there.
            const QString kind = jsonString(element, "event");
            if (kind != u"text_chunk" && kind != u"message" && kind != u"workflow_finished")
                continue;
            editor::ai::WorkflowEvent event = editor::ai::parseWorkflowEvent(element);
            // The parsed type decides where an event goes. Chunks and messages pile up, while a
            // second finished event replaces the first.
            if (auto* chunk = std::get_if<editor::ai::TextChunkEvent>(&event))
                result.events.chunks.push_back(std::move(*chunk));
            else if (auto* message = std::get_if<editor::ai::MessageEvent>(&event))
                result.events.messages.push_back(std::move(*message));
            else if (auto* finished = std::get_if<editor::ai::WorkflowFinishedEvent>(&event))
                result.events.finished = std::move(*finished);
        }
    } catch (const std::exception& error) {
        marketConsole(prefix + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        // One throwing element drops the whole result: if three chunks were read and the fourth
        // throws, the caller gets none.
        result.events = {};
        result.failure = RecordResponseFailure::undecodable;
    }
    return result;
}

} // namespace ltt::market
