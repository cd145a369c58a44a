#pragma once

// The topic assistant on the local back end. The streamed endpoint answers a scripted stream
// when a test queued one, else a demo answer made from the request's names: "workflow_started",
// the text in "text_chunk" pieces (a reasoning block, then ten "content:::description" topics
// joined by "|||") and "workflow_finished", for 1 point; a user without a point gets "Err:" only.

#include "local-backend/local_backend.h"

#include <string>
#include <vector>

namespace ltt::backend {

class TopicRoutes {
public:
    static constexpr const char* kStreamPath = "/api/v1/llm/ai-topic-recommendation-create-workflow";
    static constexpr double kCost = 1.0;
    static constexpr int kTopicCount = 10;

    static void install(LocalBackend& backend);

    // The next streamed request answers exactly these chunks.
    static void scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs = 5);
    // The next streamed request answers `before`, then holds until releaseHeldAnswer(), then `after`.
    static void scriptHeldAnswer(LocalBackend& backend, std::vector<std::string> before, std::vector<std::string> after);
    static void releaseHeldAnswer(LocalBackend& backend);
    // The next streamed request answers these chunks, then closes the connection mid-body.
    static void scriptDroppedAnswer(LocalBackend& backend, std::vector<std::string> chunks);
    // The next streamed request answers `status` with a plain text body.
    static void scriptNextStatus(LocalBackend& backend, int status);

    // The demo answer's text for a request body: the reasoning block and the ten topics.
    static std::string demoAnswer(const Json& body);
};

} // namespace ltt::backend
