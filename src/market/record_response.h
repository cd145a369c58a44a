#pragma once

// The output of a finished generation as its call record keeps it: `rawResponse` is the JSON
// text of the list of event objects the run streamed. Read back for the history views.

#include "editor/ai/workflow_events.h"

#include <QString>

#include <optional>
#include <vector>

namespace ltt::market {

struct RecordResponseEvents {
    std::vector<editor::ai::TextChunkEvent> chunks;
    std::vector<editor::ai::MessageEvent> messages;
    std::optional<editor::ai::WorkflowFinishedEvent> finished; // the last one
};

enum class RecordResponseFailure { notAList, undecodable };

struct RecordResponse {
    RecordResponseEvents events;
    std::optional<RecordResponseFailure> failure;
};

// The text chunks, messages and finished event of a non-empty raw response; other elements
// are skipped. A failure writes its console line, naming the record.
[[nodiscard]] RecordResponse parseRecordResponse(const QString& recordId, const QString& rawResponse);

} // namespace ltt::market
