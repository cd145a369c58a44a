/*
 * Keeps each user's planned tasks as JSON in the back end's state and serves the HTTP routes that
 * list, create, change and delete them. Routes check the request first, then do their reading and
 * writing inside one withState call, where the helpers find or build the task on the state they
 * are handed. Times arrive as ISO text and are turned into UTC milliseconds for comparing and
 * sorting, while days and months are decided by the UTC+8 calendar. Answers carry copies of tasks,
 * since pointers and references into the state hold only until its arrays change.
 */
#include "local-backend/task_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>

namespace ltt::backend {

namespace {

constexpr long long kBeijingOffsetMs = 8LL * 3600 * 1000;
// The state holds an object under this key that maps a user id to that user's array of tasks. The
// serial and the fixed date below are shared by all users.
constexpr const char* kStateKey = "plannedTasks";
constexpr const char* kSerialKey = "plannedTaskSerial";
constexpr const char* kTodayKey = "plannedTaskToday";

// The update-status route accepts these words and no others; their order has no meaning.
const char* const kStatuses[] = {"scheduled", "inProgress", "completed", "failed", "paused", "timeout", "cancelled"};
// What a create or an update may set; everything else belongs to the service.
const char* const kEditableKeys[] = {"title", "scheduledTime", "virtualHumanId", "shouldPublish", "targetPlatformIds",
                                     "targetAccountIds", "templateId", "domainId", "subDomainId", "trackId",
                                     "creationConfigs", "creationCategories", "webSearchEnabled",
                                     "imageGenerationEnabled", "imageGenerationSettings", "memoryPrompt"};

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, so a leap day is the last day of
    // its year. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down and keep
    // yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// The inverse of daysFromCivil, with the same 400-year eras and years that begin in March.
void civilFromDays(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460 of an era is the 29 February
    // closing its fourth year: 1460 / 365 would give year 4, but (1460 - 1) / 365 gives 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
    // civil year; the next line adds that year back.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yoe + era * 400 + (m <= 2));
}

long long taskClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Shifts the instant by eight hours and then splits it as if it were UTC, so 0 becomes
// 1970-01-01T08:00:00.000+08:00.
std::string beijingTimeText(long long instant)
{
    const long long local = instant + kBeijingOffsetMs;
    long long days = local / 86'400'000;
    long long rest = local % 86'400'000;
    // The remainder of a negative number is negative. A local value of -1 would be day 0 with rest
    // -1; borrowing a day makes it 23:59:59.999 on 1969-12-31.
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    int y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lld+08:00", y, m, d, rest / 3'600'000,
                  rest / 60'000 % 60, rest / 1000 % 60, rest % 1000);
    return text;
}

// Creates the user's array on first use, even for a read, and replaces a value of the wrong type,
// so callers can iterate and append without checking. The reference must not be kept after the
// withState call.
Json& tasksOf(Json& state, const std::string& userId)
{
    Json& all = state[kStateKey];
    if (!all.is_object())
        all = Json::object();
    Json& mine = all[userId];
    if (!mine.is_array())
        mine = Json::array();
    return mine;
}

// A date stored by setToday wins over the clock; an empty one counts as not set.
std::string today(const Json& state)
{
    const std::string fixed = state.value(kTodayKey, std::string());
    return fixed.empty() ? TaskRoutes::beijingDate(taskClockMs()) : fixed;
}

// A missing time or text that does not parse counts as instant 0, so such a task sorts with
// 1970-01-01.
long long instantOf(const Json& task)
{
    return TaskRoutes::instantMs(task.value("scheduledTime", std::string())).value_or(0);
}

// The user's tasks whose UTC+8 date starts with `prefix`, in time order.
Json tasksDated(Json& state, const std::string& userId, const std::string& prefix)
{
    std::vector<Json> picked;
    for (const Json& task : tasksOf(state, userId)) {
        // This is a starts-with test: a full date selects a day and "2024-05-" a month. A task at
        // 2024-05-01T23:00:00Z is listed under 2 May, because it is 07:00 there in UTC+8.
        if (TaskRoutes::beijingDate(instantOf(task)).rfind(prefix, 0) == 0)
            picked.push_back(task);
    }
    // Compares instants and not text, as stored times may carry different offsets. Tasks at the
    // same instant keep their stored order, and the stored array itself is not reordered.
    std::stable_sort(picked.begin(), picked.end(), [](const Json& a, const Json& b) { return instantOf(a) < instantOf(b); });
    return Json(picked);
}

// A refusal text for a body that cannot be stored, or "".
std::string invalidBody(const Json& body)
{
    if (!body.is_object())
        return "请求格式错误";
    // The contains test has to come first, since indexing a const object with an absent key is
    // undefined.
    if (!body.contains("title") || !body["title"].is_string())
        return "任务标题无效";
    if (!body.contains("scheduledTime") || !body["scheduledTime"].is_string()
        || !TaskRoutes::instantMs(body["scheduledTime"].get<std::string>()))
        return "计划时间无效";
    return {};
}

// Keys absent from the source leave the target untouched, which lets one function serve both
// creation over defaults and partial updates. A key present with null is copied as null.
void copyEditable(const Json& from, Json& to)
{
    for (const char* key : kEditableKeys) {
        if (from.contains(key))
            to[key] = from[key];
    }
}

Json newTask(Json& state, const std::string& userId, const Json& fields)
{
    // The serial is shared by all users and does not go back when a task is deleted, so ids are
    // not reused and a task can be found by id alone. The first task gets "1".
    const long long serial = state.value(kSerialKey, 0LL) + 1;
    state[kSerialKey] = serial;
    Json task {{"id", std::to_string(serial)},
               {"title", ""},
               {"scheduledTime", nullptr},
               {"status", "scheduled"},
               {"progress", 0.0},
               {"virtualHumanId", nullptr},
               {"lastExecutionTime", nullptr},
               {"executionResult", nullptr},
               {"executionLogs", Json::array()},
               {"shouldPublish", false},
               {"targetPlatformIds", Json::array()},
               {"targetAccountIds", Json::array()},
               {"creationConfigs", Json::object()},
               {"creationCategories", Json::object()},
               {"webSearchEnabled", false},
               {"imageGenerationEnabled", false}};
    copyEditable(fields, task);
    // Callers inside the program may preset these through addTask. The create route filters its
    // body through copyEditable first, so a client cannot.
    for (const char* key : {"status", "progress", "executionResult", "executionLogs"}) {
        if (fields.contains(key))
            task[key] = fields[key];
    }
    tasksOf(state, userId).push_back(task);
    return task;
}

// Points into the stored array, so changes through it are saved. Adding or erasing a task can
// invalidate it.
Json* findTask(Json& state, const std::string& userId, const std::string& id)
{
    for (Json& task : tasksOf(state, userId)) {
        if (task.value("id", std::string()) == id)
            return &task;
    }
    return nullptr;
}

} // namespace

// Returns UTC milliseconds, or nothing when the text has another shape or a field is out of range.
std::optional<long long> TaskRoutes::instantMs(const std::string& iso)
{
    static const std::regex pattern(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:\d{2})?$)");
    std::smatch m;
    if (!std::regex_match(iso, m, pattern))
        return std::nullopt;
    const auto num = [&](int i) { return std::stoll(m[i].str()); };
    const unsigned month = unsigned(num(2)), day = unsigned(num(3));
    // Second 60 is let through for leap seconds and carries into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || num(4) > 23 || num(5) > 59 || num(6) > 60)
        return std::nullopt;
    long long ms = daysFromCivil(num(1), month, day) * 86'400'000 + num(4) * 3'600'000 + num(5) * 60'000 + num(6) * 1000;
    // Pads and cuts the fraction to three digits: ".5" becomes 500 and ".123456" becomes 123.
    if (m[7].matched)
        ms += std::stoll((m[7].str() + "00").substr(0, 3));
    // Text without a zone is read as UTC+8, so 1970-01-01T08:00:00 is instant 0.
    long long offsetMs = kBeijingOffsetMs;
    if (m[8].matched) {
        const std::string zone = m[8].str();
        if (zone == "Z") {
            offsetMs = 0;
        } else {
            // Hours and minutes sit at fixed places after the sign: "-05:30" is 330 minutes, or
            // -19,800,000 ms, and subtracting it below moves the instant later.
            offsetMs = (std::stoll(zone.substr(1, 2)) * 60 + std::stoll(zone.substr(4, 2))) * 60'000;
            if (zone[0] == '-')
                offsetMs = -offsetMs;
        }
    }
    return ms - offsetMs;
}

std::string TaskRoutes::beijingDate(long long instant)
{
    return beijingTimeText(instant).substr(0, 10);
}

// Unlike the create route, this does not check the fields.
Json TaskRoutes::addTask(LocalBackend& backend, const std::string& userId, Json task)
{
    return backend.withState([&](Json& state) { return newTask(state, userId, task); });
}

std::optional<Json> TaskRoutes::task(LocalBackend& backend, const std::string& taskId)
{
    return backend.withState([&](Json& state) -> std::optional<Json> {
        // Tests for the key first, so a lookup does not add it to the state.
        if (!state.contains(kStateKey))
            return std::nullopt;
        for (auto& [user, tasks] : state[kStateKey].items()) {
            // The user is already a key here, so findTask inserts nothing and the iteration stays
            // valid.
            if (Json* found = findTask(state, user, taskId))
                return *found;
        }
        return std::nullopt;
    });
}

void TaskRoutes::setToday(LocalBackend& backend, const std::string& date)
{
    backend.withState([&](Json& state) { state[kTodayKey] = date; });
}

void TaskRoutes::planDemoTaskIfNone(LocalBackend& backend)
{
    // The check and the insertion share one withState call, so both see the same state.
    backend.withState([](Json& state) {
        const std::string user = LocalBackend::kDemoUserId;
        if (!tasksDated(state, user, today(state)).empty())
            return;
        newTask(state, user,
                Json {{"title", "示例计划任务"},
                      {"scheduledTime", beijingTimeText(taskClockMs() + 3'600'000)},
                      {"creationConfigs", {{"topic", "本地演示"}}}});
    });
}

void TaskRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/ai/today-tasks", [](const Call& call) {
        return Reply::ok(call.backend.withState([&](Json& state) { return tasksDated(state, call.userId, today(state)); }));
    });
    backend.route("GET", "/api/v1/ai/tasks", [](const Call& call) {
        const std::string month = call.param("month");
        // Only the shape is checked; "2024-13" passes and yields an empty list.
        if (!std::regex_match(month, std::regex(R"(^\d{4}-\d{2}$)")))
            return Reply::fail(kRefusedCode, "月份格式错误");
        return Reply::ok(call.backend.withState([&](Json& state) { return tasksDated(state, call.userId, month + "-"); }));
    });
    backend.route("GET", "/api/v1/ai/tasks/:taskId", [](const Call& call) {
        // Searches the caller's own tasks, so another user's id is answered like an unknown one.
        // The copy is made before leaving withState.
        const auto found = call.backend.withState([&](Json& state) -> std::optional<Json> {
            Json* task = findTask(state, call.userId, call.pathParam("taskId"));
            return task ? std::optional<Json>(*task) : std::nullopt;
        });
        return found ? Reply::ok(*found) : Reply::fail(kRefusedCode, kNoSuchTask);
    });
    backend.route("POST", "/api/v1/ai/tasks/create", [](const Call& call) {
        if (const std::string refusal = invalidBody(call.body); !refusal.empty())
            return Reply::fail(kRefusedCode, refusal);
        // Other keys in the body, such as id or status, are dropped here.
        Json fields = Json::object();
        copyEditable(call.body, fields);
        return Reply::ok(call.backend.withState([&](Json& state) { return newTask(state, call.userId, fields); }));
    });
    backend.route("POST", "/api/v1/ai/tasks/:taskId/update", [](const Call& call) {
        // The same check as for creation, so an update must carry title and scheduledTime even
        // when it changes something else.
        if (const std::string refusal = invalidBody(call.body); !refusal.empty())
            return Reply::fail(kRefusedCode, refusal);
        const auto updated = call.backend.withState([&](Json& state) -> std::optional<Json> {
            Json* task = findTask(state, call.userId, call.pathParam("taskId"));
            if (!task)
                return std::nullopt;
            copyEditable(call.body, *task);
            return *task;
        });
        return updated ? Reply::ok(*updated) : Reply::fail(kRefusedCode, kNoSuchTask);
    });
    backend.route("POST", "/api/v1/ai/tasks/:taskId/delete", [](const Call& call) {
        const bool removed = call.backend.withState([&](Json& state) {
            Json& tasks = tasksOf(state, call.userId);
            const std::string id = call.pathParam("taskId");
            for (auto it = tasks.begin(); it != tasks.end(); ++it) {
                if (it->value("id", std::string()) == id) {
                    // Erasing invalidates the iterator, hence the immediate return.
                    tasks.erase(it);
                    return true;
                }
            }
            return false;
        });
        return removed ? Reply::ok(Json::object()) : Reply::fail(kRefusedCode, kNoSuchTask);
    });
    backend.route("POST", "/api/v1/ai/tasks/:taskId/update-status", [](const Call& call) {
        // A body that is not an object gives an empty status, which is refused below before the
        // body is read again.
        const std::string status = call.body.is_object() ? call.body.value("status", std::string()) : std::string();
        if (std::find(std::begin(kStatuses), std::end(kStatuses), status) == std::end(kStatuses))
            return Reply::fail(kRefusedCode, "任务状态无效");
        // An absent result becomes null and replaces the stored one, so a later status change
        // without it clears the earlier result.
        const Json result = call.body.value("executionResult", Json());
        if (!result.is_null() && !result.is_object())
            return Reply::fail(kRefusedCode, "执行结果格式错误");
        const auto updated = call.backend.withState([&](Json& state) -> std::optional<Json> {
            Json* task = findTask(state, call.userId, call.pathParam("taskId"));
            if (!task)
                return std::nullopt;
            (*task)["status"] = status;
            (*task)["executionResult"] = result;
            // Any status may follow any other. Starting stamps the execution time, completing sets
            // progress to 1.0, and the other statuses leave both as they were; every change
            // appends a log line of time and status.
            if (status == "inProgress")
                (*task)["lastExecutionTime"] = beijingTimeText(taskClockMs());
            if (status == "completed")
                (*task)["progress"] = 1.0;
            (*task)["executionLogs"].push_back(beijingTimeText(taskClockMs()) + " " + status);
            return *task;
        });
        return updated ? Reply::ok(*updated) : Reply::fail(kRefusedCode, kNoSuchTask);
    });
}

} // namespace ltt::backend
