#pragma once

// The planned-task endpoints of the local back end, with the tasks kept per user in the state
// under "plannedTasks". Times are ISO-8601 texts; one without a zone counts as UTC+8, and "today"
// and a month are those of UTC+8, as the service reckons them.
//
//   GET  /api/v1/ai/today-tasks                  today's tasks, ordered by time (ties: creation order)
//   GET  /api/v1/ai/tasks?month=yyyy-MM          the month's tasks, same order
//   GET  /api/v1/ai/tasks/:taskId                one task
//   POST /api/v1/ai/tasks/create                 a new task, status "scheduled"
//   POST /api/v1/ai/tasks/:taskId/update         the editable fields replaced
//   POST /api/v1/ai/tasks/:taskId/delete         {}
//   POST /api/v1/ai/tasks/:taskId/update-status  {"status", "executionResult"}: both stored
//
// A task's "progress" is a fraction from 0 to 1 (1 once completed).

#include "local-backend/local_backend.h"

#include <optional>

namespace ltt::backend {

class TaskRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kNoSuchTask = "任务不存在";

    static void install(LocalBackend& backend);

    // The instant of an ISO-8601 text in milliseconds since the epoch, or none.
    static std::optional<long long> instantMs(const std::string& iso);
    // "yyyy-MM-dd" of an instant in UTC+8.
    static std::string beijingDate(long long instantMs);

    // Stores a task for the user as a create would (missing fields get their defaults) and
    // answers it with its id.
    static Json addTask(LocalBackend& backend, const std::string& userId, Json task);
    static std::optional<Json> task(LocalBackend& backend, const std::string& taskId);
    // Fixes "today" ("2024-05-01"); empty goes back to the clock.
    static void setToday(LocalBackend& backend, const std::string& date);
    // Plans one task an hour ahead for the demo user when none of theirs is planned for today,
    // so that a development run shows the runner arming its timer.
    static void planDemoTaskIfNone(LocalBackend& backend);
};

} // namespace ltt::backend
