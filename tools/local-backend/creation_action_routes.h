#pragma once

// What the side column of a creation asks of the back end, on the stored creations of
// CreationRoutes: charts and score charts (the JSON text of one chart of every kind, stored with
// the creation, its count raised, 5 points spent), Pixabay pictures and videos (the JSON text of
// Pixabay-shaped records of the media stand-in, stored, count raised), attaching and removing
// pictures and storing the AI score. Each checks its body and refuses an unknown creation.
//
// "/local/detection" stands in for the AI-content detection page: an editor ".ql-editor", a scan
// button ".mt-1" and, a moment after a scan, the result ".mr-1" reading "73%" (another score
// with ?score=N); with ?mode=silent the scan never answers.

#include "local-backend/local_backend.h"

namespace ltt::backend {

class CreationActionRoutes {
public:
    static constexpr const char* kChartsPath = "/api/v1/rag/create-charts";
    static constexpr const char* kScoreChartsPath = "/api/v1/rag/create-score-charts";
    static constexpr const char* kPixabayPath = "/api/v1/rag/get-pixabay";
    static constexpr const char* kPixabayVideoPath = "/api/v1/rag/get-pixabay-video";
    static constexpr const char* kAddAttachmentPath = "/api/v1/rag/add-creation-attachment";
    static constexpr const char* kDeleteAttachmentPath = "/api/v1/rag/delete-creation-attachment";
    static constexpr const char* kAIScorePath = "/api/v1/rag/create-ai-score";
    static constexpr const char* kDetectionPath = "/local/detection";
    static constexpr double kChartCost = 5.0;
    static constexpr int kRefusedCode = 1;
    static constexpr int kDetectionDelayMs = 400;

    static void install(LocalBackend& backend);
    // One chart of each kind (line, bar, pie, scatter, radar), as the chart routes answer them.
    static Json demoCharts(const std::string& topic);
};

} // namespace ltt::backend
