#pragma once

// The global tasks of the studios, kept in the state under "global_tasks":
//
//   GET    /api/v1/ai/global-tasks/tasks              a page of 50 of the user's tasks, with every
//          filter (page from 0, status, type, priority, complexity, assigned_studio_id, search in
//          title and description, is_primary_model) and "status_counts" of the filtered set
//   GET    /api/v1/ai/global-tasks/tasks/:taskId      one task; a running one advances (below)
//   POST   /api/v1/ai/global-tasks/tasks              a new task ("assigned" with a studio, else "draft")
//   PUT    /api/v1/ai/global-tasks/tasks/:taskId/status  {"status": wire value}
//   POST   /api/v1/ai/global-tasks/tasks/:taskId/start   {} : "in_progress" (a first start or a continue)
//   DELETE /api/v1/ai/global-tasks/tasks/:taskId
//   GET    /api/v1/ai/knowledge/tasks/:taskId/artifacts  the artifacts of the task's knowledge core,
//          data null while it has none
//
// A task in progress gains 20 points on its first assignment per GET of that task; at 100 it is
// "completed" with "completed_at" and a knowledge core of demo artifacts, whose points leave the
// creator's balance. Every answered assignment carries its studio as the studio routes store it
// (null once that studio is gone). The demo user's tasks are seeded in every status on
// kDemoStudioId.

#include "local-backend/capability_routes.h"
#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class GlobalTaskRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kNoSuchTask = "任务不存在";
    // The demo studio the seeded tasks are assigned to: the one whose abilities are mounted.
    static constexpr const char* kDemoStudioId = CapabilityRoutes::kDemoStudioId;
    static constexpr int kProgressStep = 20;

    static void install(LocalBackend& backend);

    // Operations: "list", "get", "create", "status", "start", "delete", "artifacts". A refused one answers
    // {"code": 1, "msg": message}; an empty message accepts again.
    static void refuse(LocalBackend& backend, const std::string& operation, const std::string& message);
    // Answers the operation `ms` later (0: at once), for `make run` to show the waits.
    static void delay(LocalBackend& backend, const std::string& operation, int ms);

    // How many of the user's tasks assigned to the studio have completed (a studio card's
    // "completed_tasks_count").
    static long long completedTaskCount(LocalBackend& backend, const std::string& studioId);
    // The stored task, or null.
    static Json task(LocalBackend& backend, const std::string& taskId);
    // Gives the task a knowledge core holding `artifacts`; null removes the core.
    static void setArtifacts(LocalBackend& backend, const std::string& taskId, Json artifacts);
    // The artifacts a finished demo task holds: each typed kind once, two article drafts and a
    // novel chapter.
    static Json demoArtifacts(const std::string& coreId);
};

} // namespace ltt::backend
