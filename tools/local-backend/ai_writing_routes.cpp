/*
 * Registers three POST handlers that share the state under "aiWriting", where "tasks" maps task
 * ids to records and "serial" numbers the demo runs. The workflow handler answers a queued script
 * when there is one. Otherwise it builds a demo answer, stores its record, charges the user and
 * streams the same events the record holds. The stop and task-record handlers look their task up
 * in that map. A stream made by scriptAnswerUntilStopped waits for the "stopped" status written
 * there, so its record has to exist before a stop can release it.
 */
#include "local-backend/ai_writing_routes.h"

#include "local-backend/text_helpers.h"

#include <chrono>
#include <cmath>

namespace ltt::backend {

namespace {

// Takes the first non-empty text of selected_text, content and original_content, else a fixed
// phrase, so the demo has something to echo. A field that is present must be a text, because
// value() uses its default just for an absent key.
std::string aiDemoAnswer(const Json& body)
{
    const std::string type = body.value("type", std::string());
    std::string source = body.value("selected_text", std::string());
    if (source.empty())
        source = body.value("content", std::string());
    if (source.empty())
        source = body.value("original_content", std::string());
    if (source.empty())
        source = "一段新的文字";
    return "## 本地演示（" + type + "）\n\n" + source + "\n\n——由本地后端生成";
}

} // namespace

// The events go in as dumped text, so a reader of raw_response parses it a second time. The
// creation time is text as well.
Json AIWritingRoutes::taskRecord(const std::string& taskId, const std::string& status, const Json& events,
                                 long long validChars, double deduction)
{
    return Json {{"id", taskId},         {"user_id", LocalBackend::kDemoUserId},
                 {"card_id", ""},        {"status", status},
                 {"theme", ""},          {"like", 0},
                 {"valid_generate_chars", validChars}, {"final_deduction_power", deduction},
                 {"raw_request", "{}"},  {"raw_response", events.dump()},
                 {"created_at", std::to_string(epochSeconds())}};
}

void AIWritingRoutes::scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs)
{
    queueScriptedStream(backend, "aiWriting", std::move(chunks), chunkDelayMs);
}

void AIWritingRoutes::scriptAnswerUntilStopped(LocalBackend& backend, const std::string& taskId,
                                               std::vector<std::string> before, std::vector<std::string> after)
{
    // The size has to be read before the move empties the list. Two chunks before and one after
    // give holdAt 2 in a list of three.
    const std::size_t holdAt = before.size();
    std::vector<std::string> chunks = std::move(before);
    chunks.insert(chunks.end(), after.begin(), after.end());
    queueScriptedStream(backend, "aiWriting", std::move(chunks), 5, Json {{"holdUntilStopped", taskId}, {"holdAt", holdAt}});
}

void AIWritingRoutes::putTaskRecord(LocalBackend& backend, const std::string& taskId, Json record)
{
    backend.withState([&](Json& state) { state["aiWriting"]["tasks"][taskId] = std::move(record); });
}

void AIWritingRoutes::install(LocalBackend& backend)
{
    backend.route("POST", kWorkflowPath, [](const Call& call) {
        // A script is taken before the body is checked, so it answers even a malformed request.
        // This path stores no record and charges no points.
        if (const std::optional<Json> queued = takeScript(call.backend, "aiWriting")) {
            const Json& script = *queued;
            Reply reply = scriptedStreamReply(script);
            if (script.contains("holdUntilStopped")) {
                reply.holdAt = script.value("holdAt", std::size_t(0));
                // The predicate runs after this handler has returned, so it owns a copy of the
                // task id and refers to the back end itself, not to the call.
                reply.releaseWhen = [&backend = call.backend, taskId = script["holdUntilStopped"].get<std::string>()] {
                    return backend.withState([&](Json& state) {
                        const Json& tasks = state["aiWriting"]["tasks"];
                        // A task without a record counts as not stopped, which keeps the stream
                        // held.
                        return tasks.is_object() && tasks.contains(taskId) && tasks[taskId].value("status", "") == "stopped";
                    });
                };
            }
            return reply;
        }
        if (!call.body.is_object())
            return Reply::text(400, "请求格式错误");

        const std::string answer = aiDemoAnswer(call.body);
        const long long characters = static_cast<long long>(utf8Length(answer));
        // A hundred characters cost one point, with a floor of 0.1: 250 characters cost 2.5, and 4
        // characters cost 0.1 instead of 0.04. The heading and the closing line count too.
        const double deduction = std::max(0.1, std::round(double(characters)) / 100.0);
        const long long now = epochSeconds();
        const std::string taskId = call.backend.withState([&](Json& state) {
            Json& serial = state["aiWriting"]["serial"];
            serial = serial.is_number() ? serial.get<long long>() + 1 : 1;
            return "local-task-" + std::to_string(serial.get<long long>());
        });
        Json events = Json::array();
        events.push_back({{"event", "workflow_started"}, {"task_id", taskId}, {"workflow_run_id", taskId},
                          {"data", {{"id", taskId}, {"workflow_id", "local"}, {"created_at", now}}}});
        for (const std::string& piece : utf8Pieces(answer, 6))
            events.push_back({{"event", "text_chunk"}, {"task_id", taskId}, {"data", {{"text", piece}}}});
        events.push_back({{"event", "workflow_finished"}, {"task_id", taskId},
                          {"data", {{"id", taskId}, {"status", "succeeded"}, {"created_at", now}, {"finished_at", now}}}});
        const Json record = taskRecord(taskId, "succeeded", events, characters, deduction);
        // The record is stored before the stream is returned, so a client can stop or look up the
        // task while chunks still arrive. The balance ends at zero at the lowest: 0.05 points less
        // 0.1 leaves 0.
        call.backend.withState([&](Json& state) {
            state["aiWriting"]["tasks"][taskId] = record;
            Json& user = state["users"][call.userId];
            user["power"] = std::max(0.0, user.value("power", 0.0) - deduction);
        });

        std::vector<std::string> chunks;
        for (const Json& event : events)
            chunks.push_back("data: " + event.dump() + "\n\n");
        chunks.push_back("CallRecord: " + record.dump());
        return Reply::stream(std::move(chunks), 20);
    });

    backend.route("POST", kStopPath, [](const Call& call) {
        const std::string taskId = call.body.is_object() ? call.body.value("task_id", std::string()) : std::string();
        const bool known = call.backend.withState([&](Json& state) {
            Json& tasks = state["aiWriting"]["tasks"];
            if (!tasks.is_object() || !tasks.contains(taskId))
                return false;
            // Any earlier status is overwritten, "succeeded" included, and stopping a task twice
            // succeeds both times.
            tasks[taskId]["status"] = "stopped";
            return true;
        });
        return known ? Reply::ok(nullptr) : Reply::fail(kRefusedCode, kUnknownTask);
    });

    backend.route("POST", kTaskRecordPath, [](const Call& call) {
        const std::string taskId = call.body.is_object() ? call.body.value("task_id", std::string()) : std::string();
        // A null Json stands for an unknown task. The record is copied out, so the reply is built
        // after the state call has ended.
        const Json record = call.backend.withState([&](Json& state) -> Json {
            const Json& tasks = state["aiWriting"]["tasks"];
            return tasks.is_object() && tasks.contains(taskId) ? tasks[taskId] : Json();
        });
        return record.is_null() ? Reply::fail(kRefusedCode, kUnknownTask) : Reply::ok(record);
    });
}

} // namespace ltt::backend
