#pragma once

// The AI market on the local back end: demo categories (a card of each render mode, every kind
// of form field, and "自定义撰写"; cards and categories name compiled-in pictures as their
// icons), each user's history of call records paged by before_id, the delete, the streamed
// generation and both stop endpoints.
//
// A generation answers a scripted stream when a test queued one (scriptNextAnswer), else a demo
// run of the card's render mode: blocks about 100 ms apart, a reasoning block in the text, the end
// event and the "CallRecord:" block, which the service ends without a blank line. The record is
// stored in the history and, through the AI writing routes' task store, answered by
// "/api/v1/llm/ai-get-task-record" only once the stream has ended; the points are deducted then. A
// stop ends the run at its next block with a "stopped" record.

#include "local-backend/local_backend.h"

#include <optional>
#include <string>
#include <vector>

namespace ltt::backend {

class MarketRoutes {
public:
    static constexpr const char* kCategoriesPath = "/api/v1/llm/get-categories";
    static constexpr const char* kHistoryPath = "/api/v1/llm/ai-get-history";
    static constexpr const char* kDeletePath = "/api/v1/llm/ai-delete-history";
    static constexpr const char* kGenerationPath = "/api/v1/llm/ai-create-workflow";
    static constexpr const char* kStopCompletionPath = "/api/v1/llm/ai-stop-completion";
    static constexpr const char* kStopWorkflowPath = "/api/v1/llm/ai-stop-workflow";
    // {"id", "like"}: 0 none, 1 liked, 2 disliked, kept per record id (and on the stored record).
    static constexpr const char* kLikePath = "/api/v1/llm/ai-like-history";
    static constexpr int kRefusedCode = 1;
    static constexpr int kDemoBlockDelayMs = 100;
    // The demo cards, one per render mode.
    static constexpr const char* kCompletionCardId = "market-card-completion";
    static constexpr const char* kLongTextCardId = "market-card-longtext";
    static constexpr const char* kWorkflowCardId = "market-card-workflow";
    static constexpr const char* kCustomCardId = "market-card-custom";

    static void install(LocalBackend& backend);

    // The next generation answers exactly these chunks; with a record, that record becomes the
    // answer of the task-record endpoint for `taskId` once the chunks have all been sent.
    static void scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs = 5,
                                 const std::string& taskId = {}, std::optional<Json> record = std::nullopt);
    // Stores a call record in the user's history as a generation would.
    static void putRecord(LocalBackend& backend, Json record);
    // A complete call record of a card.
    static Json callRecord(const std::string& id, const std::string& cardId, const std::string& theme,
                           const Json& events = Json::array(), const std::string& status = "succeeded");
    static Json demoCategories();
    // The feedback kept for a record id, 0 when none was given.
    static int likeOf(LocalBackend& backend, const std::string& recordId);
};

} // namespace ltt::backend
