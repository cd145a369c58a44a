#pragma once

// The AI writing endpoints of the local back end. The streamed workflow answers a scripted
// stream when a test queued one (scriptNextAnswer), else a small demo run: "workflow_started"
// with a new task id, the rewritten text in "text_chunk" events, "workflow_finished" and the
// "CallRecord:" block, which the service ends without a blank line. Every demo run charges the
// user's points and leaves a task record that the stop and task-record endpoints read.

#include "local-backend/local_backend.h"

#include <string>
#include <vector>

namespace ltt::backend {

class AIWritingRoutes {
public:
    static constexpr const char* kWorkflowPath = "/api/v1/llm/ai-editor-content-optimize-create-workflow";
    static constexpr const char* kStopPath = "/api/v1/llm/ai-stop-editor-content-optimize-create-workflow";
    static constexpr const char* kTaskRecordPath = "/api/v1/llm/ai-get-task-record";
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kUnknownTask = "任务不存在";

    static void install(LocalBackend& backend);

    // The next streamed request answers exactly these chunks (in order of queueing).
    static void scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs = 5);
    // The next streamed request answers `before`, then holds its stream open until the task
    // `taskId` is stopped (its record must exist), then answers `after`.
    static void scriptAnswerUntilStopped(LocalBackend& backend, const std::string& taskId,
                                         std::vector<std::string> before, std::vector<std::string> after);
    // Sets (or replaces) the record the task-record endpoint answers for `taskId`.
    static void putTaskRecord(LocalBackend& backend, const std::string& taskId, Json record);
    // A complete call record with the given status and streamed events.
    static Json taskRecord(const std::string& taskId, const std::string& status, const Json& events,
                           long long validChars = 0, double deduction = 0.0);
};

} // namespace ltt::backend
