#pragma once

// Instant creation on the local back end. The streamed endpoint answers a scripted stream when
// a test queued one (scriptNextAnswer), else a demo creation made from the request: for "pro"
// the sources (pages of this server), a crawl request and their pictures, then the text as
// workflow events (with a picture marker when pictures are on), the call record and the stored
// creation record; a user without enough points gets "Err:" only. Creations are kept per user
// under "creation" in the state and paged by before_id, 10 at a time. Generated pictures answer
// "processing" to their first two status checks, then "success" with a picture of the object
// storage stand-in. The reader stand-in "/local/reader/" + address serves only this server's own
// "/local/pages/<n>".

#include "local-backend/local_backend.h"

#include <string>
#include <vector>

namespace ltt::backend {

class CreationRoutes {
public:
    static constexpr const char* kStreamPath = "/api/v1/rag/creation-with-virtual-human-v202";
    static constexpr const char* kHistoryPath = "/api/v1/rag/get-history";
    static constexpr const char* kDetailPath = "/api/v1/rag/get-history-detail";
    static constexpr const char* kDeletePath = "/api/v1/rag/get-history-delete";
    static constexpr const char* kCrawlResultsPath = "/api/v1/rag/receive-crawling-results";
    static constexpr const char* kImageStatusPath = "/api/v1/ai/check-image-status";
    // {"id", "re_editor_text"}: sets the user's creation's "re_editor_text" ("" drops the re-edit);
    // a null or unknown id is refused.
    static constexpr const char* kReEditorPath = "/api/v1/rag/re-editor";
    static constexpr const char* kReaderPrefix = "/local/reader/";
    static constexpr const char* kPagesPrefix = "/local/pages/";
    // The object of the storage stand-in that every generated picture ends up as.
    static constexpr const char* kDemoPicturePath = "creation-pictures/demo.svg";
    static constexpr int kPageSize = 10;
    static constexpr double kCost = 5.0;
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);

    // The next streamed request answers exactly these chunks.
    static void scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs = 5);
    // Stores a creation record for `userId` as the stream would (its "id" decides the order).
    static void putCreation(LocalBackend& backend, const std::string& userId, Json creation);
    // The demo picture's bytes (an SVG).
    static std::string demoPicture();
    // The crawl results received, by request id.
    static Json crawlResults(LocalBackend& backend);
};

} // namespace ltt::backend
