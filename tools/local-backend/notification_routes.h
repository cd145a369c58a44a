#pragma once

// The studio notifications of each user, kept in the state under "notifications":
//
//   GET  /api/v1/notifications                   a page (page from 1, page_size, is_read, sort_by
//        "created_at", sort_order "desc" or "asc"): {notifications, total_count of the filtered set,
//        unread_count of the user, current_page, page_size, has_more}
//   POST /api/v1/notifications/delete            {"notification_ids": [...]}: a batch result
//   POST /api/v1/notifications/mark-read         {"notification_ids": [...]}: a batch result
//   POST /api/v1/notifications/mark-all-as-read  {}: a batch result over the unread ones
//   GET  /api/v1/notifications/unread-count      total_unread, studio_unread, high_priority_unread,
//        and has_new: some notification is newer than "last_notification_id" (none without one)
//
// Ids are decimal serials, so a newer notification has a larger id. The demo user starts with a
// seeded list of every type, some unread; a demo task that completes adds a "task_completed" one.

#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class NotificationRoutes {
public:
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);

    // Operations: "list" (and "list-page-N" for one page of it), "delete", "mark-read", "mark-all",
    // "counts". A refused one answers
    // {"code": 1, "msg": message}; an empty message accepts again.
    static void refuse(LocalBackend& backend, const std::string& operation, const std::string& message);
    // Answers the operation `ms` later (0: at once).
    static void delay(LocalBackend& backend, const std::string& operation, int ms);
    // While held, the operation's answers wait (at most 10 s): a test decides what lands first.
    static void hold(LocalBackend& backend, const std::string& operation, bool held);

    // Adds a notification of the user made of `fields` over the defaults (unread, "system_alert",
    // created now) and answers its id.
    static std::string add(LocalBackend& backend, const std::string& userId, const Json& fields);
    // The same inside a state change that already holds the state (a finishing task).
    static std::string addTo(Json& state, const std::string& userId, const Json& fields);
    // The "task_completed" notice of a finished global task, with its task, studio and assignment.
    static void notifyTaskCompleted(Json& state, const std::string& userId, const Json& task);
    // Every notification of the user, newest first.
    static Json notifications(LocalBackend& backend, const std::string& userId);
    // Removes every notification of the user (a test's empty start).
    static void clear(LocalBackend& backend, const std::string& userId);
};

} // namespace ltt::backend
