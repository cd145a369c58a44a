/*
 * The notifications of all users share one list in the back end's JSON state, in the order they
 * were added, with ids from a rising serial; each route picks out the caller's own. A request
 * first passes the switches set through refuse, delay and hold for its operation, outside the
 * state lock, and then does its work in a single withState call. Other routes add notifications
 * through addTo or notifyTaskCompleted while they already hold the state. The first access of any
 * kind seeds the demo user's list.
 */
#include "local-backend/notification_routes.h"

#include "local-backend/capability_routes.h"
#include "local-backend/text_helpers.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ltt::backend {

namespace {

// The part under this key holds "items" (the notifications), "serial" (the last id given out) and
// the maps "refused", "delays" and "held", each keyed by operation name.
constexpr const char* kNotificationsKey = "notifications";
constexpr const char* kNotificationsPath = "/api/v1/notifications";
constexpr long long kNotificationPageSize = 20;

// A negative age gives a time ahead of now, as the seeded expiry uses. The list route compares
// these texts as plain strings, so their format has to sort in time order.
std::string notificationTimeText(long long secondsAgo = 0)
{
    return utcIsoAgo(secondsAgo);
}

// Ids are stored as text, and comparing them as text would put "10" before "9"; this gives the
// number instead. An empty id or one with anything but digits gives -1, below every serial given
// out.
long long notificationSerial(const Json& notification)
{
    const std::string id = notification.value("id", std::string());
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(id);
}

// Starts from a complete notification, so each key is present in the answer, then lays the given
// fields over it. Fields that are not an object leave the defaults as they are.
Json newNotification(const std::string& id, const std::string& userId, const Json& fields)
{
    const std::string now = notificationTimeText();
    Json n = {{"id", id},
              {"user_id", userId},
              {"studio_id", nullptr},
              {"task_id", nullptr},
              {"assignment_id", nullptr},
              {"type", "system_alert"},
              {"priority", "normal"},
              {"title", ""},
              {"content", ""},
              {"data", Json::object()},
              {"channels", Json::array({"in_app"})},
              {"is_read", false},
              {"read_at", nullptr},
              {"expires_at", nullptr},
              {"action_url", nullptr},
              {"related_entity_type", ""},
              {"related_entity_id", nullptr},
              {"status", "active"},
              {"created_at", now},
              {"updated_at", now},
              {"studio", nullptr},
              {"task", nullptr},
              {"assignment", nullptr}};
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // The id and the owner cannot be overridden: the id must match the serial it was made
            // from, and the owner decides who sees the notification. Any other key is taken over,
            // including one without a default.
            if (it.key() != "id" && it.key() != "user_id")
                n[it.key()] = it.value();
        }
    }
    return n;
}

Json demoStudioSummary()
{
    return Json {{"id", CapabilityRoutes::kDemoStudioId}, {"name", "林晓的内容工作室"}, {"status", "active"}, {"member_count", 2}};
}

// Fills the list with 23 notifications for the demo user, ids "1" to "23". The last five are
// unread. At the default page size of 20 the list needs a second page, which holds the three
// oldest.
void seedDemoNotifications(Json& s)
{
    struct Seed {
        const char* type;
        const char* priority;
        const char* title;
        const char* content;
        // Ages must fall from one seed to the next, so that a higher id is also a later time. They
        // are relative to the moment of seeding, not to a fixed date.
        long long secondsAgo;
        bool read;
        // Whether the notification carries a studio, a task and an assignment; without it those
        // fields stay null.
        bool withTask;
    };
    const Seed seeds[] = {
        {"system_alert", "normal", "系统维护通知", "本周六凌晨 2:00 至 4:00 进行系统维护，期间任务将暂停执行。", 40 * 86400, true, false},
        {"studio_created", "low", "工作室已创建", "你创建了「林晓的内容工作室」，快去添加虚拟人成员吧。", 30 * 86400, true, false},
        {"member_joined_studio", "low", "新成员加入", "虚拟人「小岚」加入了林晓的内容工作室。", 29 * 86400, true, false},
        {"member_joined_studio", "low", "新成员加入", "虚拟人「阿澈」加入了林晓的内容工作室。", 28 * 86400, true, false},
        {"task_assigned", "normal", "任务已分配", "「整理本周行业热点」已分配给林晓的内容工作室。", 20 * 86400, true, true},
        {"task_started", "normal", "任务开始执行", "「整理本周行业热点」开始执行。", 19 * 86400, true, true},
        {"capability_used", "low", "能力已调用", "成员「小岚」使用了「网页搜索」能力。", 18 * 86400, true, false},
        {"task_completed", "normal", "任务已完成", "「整理本周行业热点」已完成，共产出 6 个成果。", 17 * 86400, true, true},
        {"studio_updated", "low", "工作室设置已更新", "林晓的内容工作室的协作策略改为「顺序协作」。", 15 * 86400, true, false},
        {"task_assigned", "normal", "任务已分配", "「撰写新品发布文案」已分配给林晓的内容工作室。", 12 * 86400, true, true},
        {"task_status_changed", "normal", "任务状态变更", "「撰写新品发布文案」状态变为进行中。", 11 * 86400, true, true},
        {"task_paused", "normal", "任务已暂停", "「连载小说第三章」已暂停。", 9 * 86400, true, true},
        {"task_cancelled", "low", "任务已取消", "「取消的旧任务」已被取消。", 8 * 86400, true, true},
        {"member_left_studio", "low", "成员离开", "虚拟人「墨白」离开了林晓的内容工作室。", 6 * 86400, true, false},
        {"task_failed", "high", "任务执行失败", "「复盘失败的投放」执行失败：成员执行超时。", 5 * 86400, true, true},
        {"capability_used", "low", "能力已调用", "成员「阿澈」使用了「数据分析」能力。", 4 * 86400, true, false},
        {"task_status_changed", "normal", "任务状态变更", "「分析上月账号数据」状态变为已开始。", 3 * 86400, true, true},
        {"task_started", "normal", "任务开始执行", "「调研短视频选题」开始执行。", 2 * 86400, true, true},
        {"task_deadline_warning", "urgent", "任务即将截止", "「撰写新品发布文案」将在 2 小时后截止，请尽快确认进度。", 26 * 3600, false, true},
        {"task_completed", "normal", "任务已完成", "「制作营销海报文案」已完成，共产出 4 个成果，可在任务知识库中查看。", 5 * 3600, false, true},
        {"task_failed", "high", "任务执行失败", "「复盘失败的投放」再次执行失败。", 3 * 3600, false, true},
        {"member_joined_studio", "low", "新成员加入", "虚拟人「星野」加入了演示工作室。", 50 * 60, false, false},
        {"system_alert", "high", "积分余额不足", "你的积分余额低于 100，部分 AI 任务可能无法执行。", 10 * 60, false, false},
    };
    long long serial = 0;
    for (const Seed& seed : seeds) {
        const std::string id = std::to_string(++serial);
        // One text serves as creation, update and reading time, so a read seed counts as read the
        // moment it was created.
        const std::string at = notificationTimeText(seed.secondsAgo);
        Json fields = {{"type", seed.type},   {"priority", seed.priority}, {"title", seed.title},
                       {"content", seed.content}, {"is_read", seed.read},   {"status", seed.read ? "read" : "active"},
                       {"created_at", at},    {"updated_at", at},          {"read_at", seed.read ? Json(at) : Json(nullptr)}};
        if (seed.withTask) {
            // One fixed task and assignment serve for all seeds that have a task; the ids in the
            // nested objects repeat the flat ones beside them and have to change together.
            fields["studio_id"] = CapabilityRoutes::kDemoStudioId;
            fields["task_id"] = "2";
            fields["assignment_id"] = "a2";
            fields["related_entity_type"] = "global_task";
            fields["related_entity_id"] = "2";
            fields["studio"] = demoStudioSummary();
            fields["task"] = Json {{"id", "2"},       {"title", "撰写新品发布文案"}, {"description", "为春季新品撰写发布文案"},
                                   {"type", "content_creation"}, {"status", "in_progress"}, {"creator_id", LocalBackend::kDemoUserId},
                                   {"complexity", "medium"}, {"priority", "high"}, {"created_at", at}, {"updated_at", at},
                                   {"deadline", nullptr}};
            fields["assignment"] = Json {{"id", "a2"}, {"task_id", "2"}, {"studio_id", CapabilityRoutes::kDemoStudioId},
                                         {"assigned_by", LocalBackend::kDemoUserId}, {"assigned_at", at},
                                         {"progress_percentage", 40}, {"current_step", 2}, {"total_steps", 5},
                                         {"assigned_member_ids", Json::array({"m1", "m2"})}};
        }
        // The type is turned into a std::string because comparing two char pointers would compare
        // addresses. The expiry lies two hours after the seeding.
        if (std::string(seed.type) == "task_deadline_warning")
            fields["expires_at"] = notificationTimeText(-2 * 3600);
        s["items"].push_back(newNotification(id, LocalBackend::kDemoUserId, fields));
    }
    // The next notification added continues from here, with id "24".
    s["serial"] = serial;
}

// Gives the notification part, making whatever is missing. Callers reach the part through here and
// not by its key, so they can rely on all its members being there. The reference is for use inside
// the current withState call only.
Json& notificationState(Json& state)
{
    Json& s = state[kNotificationsKey];
    if (!s.is_object())
        s = Json::object();
    // Checked apart from the items, so a missing switch map is made empty without touching the
    // notifications.
    for (const char* key : {"refused", "delays", "held"}) {
        if (!s.contains(key) || !s[key].is_object())
            s[key] = Json::object();
    }
    // Seeding depends on the list being absent, not on its being empty: a user who deletes
    // everything does not get the demo notifications back.
    if (!s.contains("items") || !s["items"].is_array()) {
        s["items"] = Json::array();
        s["serial"] = 0;
        seedDemoNotifications(s);
    }
    return s;
}

bool notificationOf(const Json& n, const std::string& userId)
{
    return n.value("user_id", std::string()) == userId;
}

// Only a boolean true counts as read; a missing, null or non-boolean "is_read" makes the
// notification unread.
bool unreadNotification(const Json& n)
{
    const auto it = n.find("is_read");
    return !(it != n.end() && it->is_boolean() && it->get<bool>());
}

// Refusal, delay and hold of an operation, read under the state lock; the waits happen outside it.
std::optional<Reply> notificationKnobs(LocalBackend& backend, const std::string& operation)
{
    // The refusal and the delay are read once, at the start, so a change made while the request
    // waits does not affect it. The order is delay, hold, refusal: a refused request is also slow
    // if a delay is set.
    std::string refused;
    int delayMs = 0;
    // Takes the state afresh at each call, so that another thread can release the hold between two
    // looks.
    const auto held = [&] {
        return backend.withState([&](Json& state) { return notificationState(state)["held"].value(operation, false); });
    };
    backend.withState([&](Json& state) {
        Json& s = notificationState(state);
        refused = s["refused"].value(operation, std::string());
        delayMs = s["delays"].value(operation, 0);
    });
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // The limit on a hold counts from the end of the delay. After ten seconds the request goes on
    // as if released, so a forgotten hold cannot block it for good. The steady clock keeps changes
    // of the system time out of this.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (held() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!refused.empty())
        return Reply::fail(NotificationRoutes::kRefusedCode, refused);
    return std::nullopt;
}

// The ids of a batch body, or none when the body names none.
std::optional<std::vector<std::string>> batchIds(const Json& body)
{
    // The order of the tests matters: indexing a const object with a key it lacks is undefined in
    // the JSON library, so contains has to come first.
    if (!body.is_object() || !body.contains("notification_ids") || !body["notification_ids"].is_array())
        return std::nullopt;
    std::vector<std::string> ids;
    for (const Json& id : body["notification_ids"]) {
        // Both 12 and "12" name the notification "12". Entries of other types are passed over and
        // appear in neither count.
        if (id.is_string())
            ids.push_back(id.get<std::string>());
        else if (id.is_number_integer())
            ids.push_back(std::to_string(id.get<long long>()));
    }
    // A list without one usable id is treated like a missing list, and the route refuses the
    // request.
    if (ids.empty())
        return std::nullopt;
    return ids;
}

// The "errors" key appears only when an id was not found. For the ids "3" and "999", of which only
// the first exists, the result is success_count 1, failure_count 1 and one error text.
Json batchResult(long long succeeded, const std::vector<std::string>& missing)
{
    Json result = {{"success_count", succeeded}, {"failure_count", (long long)missing.size()}};
    if (!missing.empty()) {
        Json errors = Json::array();
        for (const std::string& id : missing)
            errors.push_back("通知不存在: " + id);
        result["errors"] = std::move(errors);
    }
    return result;
}

// Runs `apply` on each of the user's notifications named in the ids and answers the batch
// result; `apply` answers whether to keep the notification.
template <typename Apply>
Json applyToBatch(Json& items, const std::vector<std::string>& ids, const std::string& userId, Apply apply)
{
    long long done = 0;
    std::vector<std::string> missing;
    // Each id is searched from the start, because an erase invalidates iterators into the list. A
    // repeated id depends on what `apply` does: deleting "5" twice gives one success and one
    // failure, marking it read twice gives two successes.
    for (const std::string& id : ids) {
        const auto it = std::find_if(items.begin(), items.end(), [&](const Json& n) {
            // The owner is part of the match, so another user's notification is reported as not
            // found, just like an id that does not exist.
            return n.value("id", std::string()) == id && notificationOf(n, userId);
        });
        if (it == items.end()) {
            missing.push_back(id);
            continue;
        }
        // False from `apply` means the notification goes; it still counts as a success.
        if (!apply(*it))
            items.erase(it);
        ++done;
    }
    return batchResult(done, missing);
}

// Sets the flag, the status and both times together, since clients can read any of them. Calling
// it on a notification already read moves its reading time to now.
void markNotificationRead(Json& n)
{
    const std::string now = notificationTimeText();
    n["is_read"] = true;
    n["read_at"] = now;
    n["status"] = "read";
    n["updated_at"] = now;
}

} // namespace

// The operation names are those the routes pass to notificationKnobs: "list", "list-page-" with
// the page number, "delete", "mark-read", "mark-all" and "counts". A refusal applies to each such
// request until an empty message removes it.
void NotificationRoutes::refuse(LocalBackend& backend, const std::string& operation, const std::string& message)
{
    backend.withState([&](Json& state) {
        Json& refused = notificationState(state)["refused"];
        if (message.empty())
            refused.erase(operation);
        else
            refused[operation] = message;
    });
}

void NotificationRoutes::delay(LocalBackend& backend, const std::string& operation, int ms)
{
    // A negative delay is stored as 0, which notificationKnobs takes as no delay.
    backend.withState([&](Json& state) { notificationState(state)["delays"][operation] = std::max(0, ms); });
}

// A waiting request notices the release at its next look, 5 ms apart. The hold stays on for later
// requests until it is set to false.
void NotificationRoutes::hold(LocalBackend& backend, const std::string& operation, bool held)
{
    backend.withState([&](Json& state) { notificationState(state)["held"][operation] = held; });
}

// For callers already inside withState with the state in hand; add wraps it for the others. The
// returned id is the new serial as text.
std::string NotificationRoutes::addTo(Json& state, const std::string& userId, const Json& fields)
{
    Json& s = notificationState(state);
    // Taken from the stored serial and not from the list's size, so deleting a notification never
    // frees its id. The has_new answer of the unread count relies on newer notifications having
    // higher numbers.
    const long long serial = s.value("serial", 0LL) + 1;
    s["serial"] = serial;
    const std::string id = std::to_string(serial);
    s["items"].push_back(newNotification(id, userId, fields));
    return id;
}

std::string NotificationRoutes::add(LocalBackend& backend, const std::string& userId, const Json& fields)
{
    return backend.withState([&](Json& state) { return addTo(state, userId, fields); });
}

// Adds the completion notice for a finished task, copying what it needs out of the task, so later
// changes to the task do not show in it. The caller must already hold the state.
void NotificationRoutes::notifyTaskCompleted(Json& state, const std::string& userId, const Json& task)
{
    // The value calls here fall back only when a key is missing; a key that is present has to hold
    // text.
    const std::string taskId = task.value("id", std::string());
    const std::string title = task.value("title", std::string());
    Json fields = {{"type", "task_completed"},
                   {"title", "任务已完成"},
                   {"content", "「" + title + "」已完成，可在任务知识库中查看成果。"},
                   {"task_id", taskId},
                   {"related_entity_type", "global_task"},
                   {"related_entity_id", taskId},
                   {"task", Json {{"id", taskId},
                                  {"title", title},
                                  {"description", task.value("description", std::string())},
                                  {"type", task.value("type", std::string())},
                                  {"status", "completed"},
                                  {"creator_id", task.value("creator_id", std::string())},
                                  {"complexity", task.value("complexity", std::string())},
                                  {"priority", task.value("priority", std::string())},
                                  {"created_at", task.value("created_at", notificationTimeText())},
                                  {"updated_at", notificationTimeText()},
                                  {"deadline", nullptr}}}};
    // Only the first assignment is used. Without one, the studio and assignment fields keep their
    // null defaults and the notice is left out of the studio count.
    const auto assignments = task.find("assignments");
    if (assignments != task.end() && assignments->is_array() && !assignments->empty()) {
        const Json& a = assignments->front();
        const std::string studioId = a.value("studio_id", std::string());
        fields["studio_id"] = studioId;
        fields["assignment_id"] = a.value("id", std::string());
        // The executing studio as the answered task carries it, not a fixed one.
        if (const auto studio = a.find("studio"); studio != a.end() && studio->is_object()) {
            // The member count comes from the length of the studio's member list and is 0 when the
            // studio carries none.
            const auto members = studio->find("members");
            fields["studio"] = Json {{"id", studio->value("id", studioId)},
                                     {"name", studio->value("name", std::string())},
                                     {"status", studio->value("status", std::string("active"))},
                                     {"member_count", members != studio->end() && members->is_array() ? members->size() : 0}};
        }
        // The progress is set to 100 whatever the assignment says, since the notice reports a
        // finished task. A missing completion time becomes now.
        fields["assignment"] = Json {{"id", a.value("id", std::string())},
                                     {"task_id", taskId},
                                     {"studio_id", studioId},
                                     {"assigned_by", a.value("assigned_by", std::string())},
                                     {"assigned_at", a.value("assigned_at", notificationTimeText())},
                                     {"completed_at", a.value("completed_at", notificationTimeText())},
                                     {"progress_percentage", 100},
                                     {"current_step", a.value("current_step", 0)},
                                     {"total_steps", a.value("total_steps", 0)},
                                     {"assigned_member_ids", a.value("assigned_member_ids", Json::array())}};
    }
    addTo(state, userId, fields);
}

// Newest first by order of adding, not by "created_at": a notification added with an older time in
// its fields still comes first here, while the list route would sort it further down.
Json NotificationRoutes::notifications(LocalBackend& backend, const std::string& userId)
{
    return backend.withState([&](Json& state) {
        Json out = Json::array();
        for (const Json& n : notificationState(state)["items"]) {
            if (notificationOf(n, userId))
                out.push_back(n);
        }
        std::reverse(out.begin(), out.end());
        return out;
    });
}

// Keeps the other users' notifications and the serial. The list stays an array even when empty, so
// the demo notifications are not seeded again.
void NotificationRoutes::clear(LocalBackend& backend, const std::string& userId)
{
    backend.withState([&](Json& state) {
        Json& items = notificationState(state)["items"];
        Json kept = Json::array();
        for (const Json& n : items) {
            if (!notificationOf(n, userId))
                kept.push_back(n);
        }
        items = std::move(kept);
    });
}

void NotificationRoutes::install(LocalBackend& backend)
{
    backend.route("GET", kNotificationsPath, [](const Call& call) {
        const long long page = std::max(1LL, call.intParam("page", 1));
        // Two operations are checked, so a switch can act on every page ("list") or on one
        // ("list-page-2"). If both have a delay they add up: 100 ms and 200 ms make 300 ms.
        for (const std::string& operation : {std::string("list"), "list-page-" + std::to_string(page)}) {
            if (auto refused = notificationKnobs(call.backend, operation))
                return *refused;
        }
        // Sizes outside 1 to 100 are pulled in: 0 becomes 1 and 500 becomes 100.
        const long long size = std::clamp(call.intParam("page_size", kNotificationPageSize), 1LL, 100LL);
        // Anything but "asc", a missing parameter included, gives newest first.
        const bool ascending = call.param("sort_order") == "asc";
        return call.backend.withState([&](Json& state) {
            std::vector<Json> matching;
            long long unread = 0;
            for (const Json& n : notificationState(state)["items"]) {
                if (!notificationOf(n, call.userId))
                    continue;
                // Counted before the filter below, so unread_count covers all of the user's
                // notifications while total_count covers only those that match.
                if (unreadNotification(n))
                    ++unread;
                // Skips the state that was not asked for: with is_read=true an unread one gives
                // true == true and is passed over, with is_read=false a read one gives false ==
                // false. Any value other than "true" works like "false"; without the parameter
                // both kinds stay.
                if (call.hasParam("is_read") && unreadNotification(n) == (call.param("is_read") == "true"))
                    continue;
                matching.push_back(n);
            }
            // Sorts the copies, so the stored order of adding is untouched. Equal times are common
            // when several notifications are added at once; the serial then decides, which keeps
            // the pages from overlapping.
            std::stable_sort(matching.begin(), matching.end(), [&](const Json& a, const Json& b) {
                const std::string at = a.value("created_at", std::string());
                const std::string bt = b.value("created_at", std::string());
                if (at != bt)
                    return ascending ? at < bt : at > bt;
                return ascending ? notificationSerial(a) < notificationSerial(b)
                                 : notificationSerial(a) > notificationSerial(b);
            });
            // With 23 matches and a size of 20, page 1 has more because 20 < 23; page 2 takes
            // indexes 20 to 22 and has none, as 40 is not below 23. A page past the end gives an
            // empty list.
            const long long total = (long long)matching.size();
            Json list = Json::array();
            for (long long i = (page - 1) * size; i < std::min(total, page * size); ++i)
                list.push_back(matching[std::size_t(i)]);
            return Reply::ok(Json {{"notifications", std::move(list)},
                                   {"total_count", total},
                                   {"unread_count", unread},
                                   {"current_page", page},
                                   {"page_size", size},
                                   {"has_more", page * size < total}});
        });
    });

    backend.route("POST", std::string(kNotificationsPath) + "/delete", [](const Call& call) {
        if (auto refused = notificationKnobs(call.backend, "delete"))
            return *refused;
        const auto ids = batchIds(call.body);
        if (!ids)
            return Reply::fail(kRefusedCode, "请选择要删除的通知");
        return call.backend.withState([&](Json& state) {
            // Answering false for each one found is what makes applyToBatch erase it.
            return Reply::ok(applyToBatch(notificationState(state)["items"], *ids, call.userId,
                                          [](Json&) { return false; }));
        });
    });

    backend.route("POST", std::string(kNotificationsPath) + "/mark-read", [](const Call& call) {
        if (auto refused = notificationKnobs(call.backend, "mark-read"))
            return *refused;
        const auto ids = batchIds(call.body);
        if (!ids)
            return Reply::fail(kRefusedCode, "请选择要标记的通知");
        return call.backend.withState([&](Json& state) {
            // Marks each one and answers true to keep it in the list. Ids that are not found do
            // not fail the request; they are listed in its result.
            return Reply::ok(applyToBatch(notificationState(state)["items"], *ids, call.userId, [](Json& n) {
                markNotificationRead(n);
                return true;
            }));
        });
    });

    backend.route("POST", std::string(kNotificationsPath) + "/mark-all-as-read", [](const Call& call) {
        if (auto refused = notificationKnobs(call.backend, "mark-all"))
            return *refused;
        return call.backend.withState([&](Json& state) {
            long long marked = 0;
            for (Json& n : notificationState(state)["items"]) {
                // Those already read are skipped, so they keep their reading time and do not
                // count. The success count is therefore the number changed, 0 when nothing was
                // unread.
                if (notificationOf(n, call.userId) && unreadNotification(n)) {
                    markNotificationRead(n);
                    ++marked;
                }
            }
            return Reply::ok(batchResult(marked, {}));
        });
    });

    backend.route("GET", std::string(kNotificationsPath) + "/unread-count", [](const Call& call) {
        if (auto refused = notificationKnobs(call.backend, "counts"))
            return *refused;
        // Stays -1 when the client names no last notification; has_new is then always false.
        long long last = -1;
        // Wrapped in a small object so that the same reading of ids applies: text that is not a
        // number gives -1 and acts like no parameter.
        if (call.hasParam("last_notification_id"))
            last = notificationSerial(Json {{"id", call.param("last_notification_id")}});
        return call.backend.withState([&](Json& state) {
            long long total = 0;
            long long studio = 0;
            long long high = 0;
            bool newer = false;
            for (const Json& n : notificationState(state)["items"]) {
                if (!notificationOf(n, call.userId))
                    continue;
                // Stands before the unread test on purpose of the answer: a newer notification
                // sets has_new even if it has been read already.
                if (last >= 0 && notificationSerial(n) > last)
                    newer = true;
                if (!unreadNotification(n))
                    continue;
                ++total;
                // A notification without a studio carries the key with null, so testing for the
                // key alone would count them all.
                if (n.contains("studio_id") && !n["studio_id"].is_null())
                    ++studio;
                const std::string priority = n.value("priority", std::string());
                if (priority == "high" || priority == "urgent")
                    ++high;
            }
            // The studio and high-priority counts overlap and are both part of the total. The
            // untouched demo list gives 5 unread, 3 of them with a studio and 3 high or urgent.
            return Reply::ok(Json {{"total_unread", total},
                                   {"studio_unread", studio},
                                   {"high_priority_unread", high},
                                   {"has_new", newer}});
        });
    });
}

} // namespace ltt::backend
