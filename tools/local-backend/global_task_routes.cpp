/*
 * Serves a task board from the back end's shared JSON state: listing, reading, creating, starting,
 * changing and deleting tasks, and reading their artifacts. Each route first applies the refusal
 * or delay set for its operation, then does its work inside withState, where globalTaskState
 * repairs or seeds the section on demand. No timer runs a task; reading a single one in progress
 * moves it forward. The read that completes it also creates the artifacts, charges their cost and
 * sends the notice. Answers carry studio details joined in at that moment, while the stored tasks
 * hold just the studio ids.
 */
#include "local-backend/global_task_routes.h"

#include "local-backend/notification_routes.h"
#include "local-backend/studio_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace ltt::backend {

namespace {

// The key of this section in the shared state; the refusals, delays, serial and tasks all live
// below it.
constexpr const char* kGlobalTasksKey = "global_tasks";
constexpr const char* kGlobalTasksPath = "/api/v1/ai/global-tasks/tasks";
constexpr const char* kKnowledgeTasksPath = "/api/v1/ai/knowledge/tasks";
constexpr long long kGlobalTaskPageSize = 50;

// Used twice: the seed makes one demo task per entry in this order, and the status route accepts
// no other value. The seed's titles and types are matched by position, so a new status needs an
// entry in both.
const char* const kGlobalTaskStatuses[] = {"draft",     "assigned",  "started", "in_progress",
                                           "paused",    "completed", "failed",  "cancelled"};

// UTC time as ISO 8601 text with milliseconds, moved back by `before`. The fixed width makes text
// order equal time order for these stamps.
std::string globalTaskNow(std::chrono::minutes before = std::chrono::minutes(0))
{
    const auto now = std::chrono::system_clock::now() - before;
    // Just the part below a second is kept: 1700000001234 ms leaves 234, printed as ".234Z".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, (long long)ms);
    return text;
}

// A fresh assignment that has not begun. The null started_at matters, because the start route
// fills it only while it is null; the null studio is replaced in answers by answeredTask.
// total_steps is a fixed 5, whereas advance works out current_step from kProgressStep, so look at
// both when changing either.
Json newAssignment(const std::string& id, const std::string& taskId, const std::string& studioId,
                   const std::string& userId)
{
    return Json {{"id", id},
                 {"task_id", taskId},
                 {"studio_id", studioId},
                 {"workflow_id", nullptr},
                 {"assigned_by", userId},
                 {"assigned_at", globalTaskNow()},
                 {"started_at", nullptr},
                 {"completed_at", nullptr},
                 {"progress_percentage", 0},
                 {"current_step", 0},
                 {"total_steps", 5},
                 {"assigned_member_ids", Json::array()},
                 {"result", Json::object()},
                 {"working_data", {{"status_message", nullptr}, {"status_updated_at", nullptr},
                                   {"execution_status", nullptr}, {"collaboration_mode", "intelligent"}}},
                 {"last_activity_at", nullptr},
                 {"studio", nullptr}};
}

// A task as answered: each assignment carries the executing studio as the caller's studios
// hold it now (renamed, restaffed or gone), as the back end joins it on every read.
Json answeredTask(Json& state, Json task)
{
    // The studio is looked up among the creator's studios. The task arrived by value, so what is
    // joined below goes into the answer and leaves the stored task alone.
    const std::string owner = task.value("creator_id", std::string());
    const auto assignments = task.find("assignments");
    if (assignments == task.end() || !assignments->is_array())
        return task;
    for (Json& assignment : *assignments)
        assignment["studio"] = StudioRoutes::ownStudioIn(state, owner, assignment.value("studio_id", std::string()));
    return task;
}

// The points a finished task's artifacts cost leave the creator's balance.
void chargeArtifacts(Json& state, const Json& task)
{
    // The demo artifacts add up to 3+2+1+1+4+5+5+6+0 = 27 points. A task whose knowledge core is
    // null costs nothing.
    long long cost = 0;
    const Json& core = task["knowledge_core"];
    if (core.is_object() && core.contains("artifacts") && core["artifacts"].is_array())
        for (const Json& artifact : core["artifacts"])
            cost += artifact.value("final_deduction_power", 0LL);
    // The index creates the user's entry if there is none, which can move other members of the
    // state; references into it should not be used after this call.
    Json& user = state["users"][task.value("creator_id", std::string())];
    // The balance stops at zero: 100 points less 27 leave 73, while 10 less 27 leave 0.
    user["power"] = std::max(0.0, user.value("power", 0.0) - double(cost));
}

// Builds a draft from a request body, which must be a JSON object because value() throws on other
// kinds. The caller supplies the id and adds assignments afterwards.
Json newGlobalTask(const std::string& id, const std::string& userId, const Json& body)
{
    // A missing key and a value that is not text are treated alike: a priority of 3 becomes
    // "medium" instead of failing the request.
    const auto textOf = [&](const char* key, const char* fallback) {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    };
    // Read once, so created_at and updated_at are exactly equal on a new task.
    const std::string now = globalTaskNow();
    return Json {{"id", id},
                 {"title", textOf("title", "")},
                 {"description", textOf("description", "")},
                 {"creator_id", userId},
                 {"type", textOf("type", "other")},
                 {"priority", textOf("priority", "medium")},
                 {"complexity", textOf("complexity", "medium")},
                 {"status", "draft"},
                 {"requires_internet_access", false},
                 {"requires_specialized_knowledge", false},
                 {"execution_model", body.contains("execution_model") ? body["execution_model"] : Json(nullptr)},
                 {"is_primary_model", body.value("is_primary_model", false)},
                 {"expected_deliverables", Json::array()},
                 {"configuration", body.contains("configuration") && body["configuration"].is_object()
                                       ? body["configuration"]
                                       : Json::object()},
                 {"additional_requirements", Json::object()},
                 {"is_template", false},
                 {"template_category", nullptr},
                 {"template_metadata", Json::object()},
                 {"scheduled_time", body.contains("scheduled_time") ? body["scheduled_time"] : Json(nullptr)},
                 {"created_at", now},
                 {"updated_at", now},
                 {"assignments", Json::array()},
                 {"knowledge_core", nullptr}};
}

// Returns this section with all its parts in place, creating or replacing those that are absent or
// of the wrong kind, so callers can index them without checks. The reference points into the state
// and can go stale once a key is added at the top level.
Json& globalTaskState(Json& state)
{
    Json& s = state[kGlobalTasksKey];
    if (!s.is_object())
        s = Json::object();
    for (const char* key : {"refused", "delays"}) {
        if (!s.contains(key) || !s[key].is_object())
            s[key] = Json::object();
    }
    if (!s.contains("serial") || !s["serial"].is_number_integer())
        s["serial"] = 0;
    // Seeding depends on the array being absent, not empty, so a board whose tasks were all
    // deleted stays empty.
    if (!s.contains("tasks") || !s["tasks"].is_array()) {
        s["tasks"] = Json::array();
        // The demo user's board shows every status, running ones included.
        const char* const titles[] = {"整理本周行业热点", "撰写新品发布文案", "调研短视频选题", "连载小说第三章",
                                      "分析上月账号数据", "制作营销海报文案", "复盘失败的投放",  "取消的旧任务"};
        const char* const types[] = {"research", "content_creation", "research",  "content_creation",
                                     "data_analysis", "marketing", "marketing", "other"};
        // Counts from 1 for the ids while the arrays are read at n - 1: the fourth task has id
        // "4", status "in_progress" and titles[3].
        long long n = 0;
        for (const char* status : kGlobalTaskStatuses) {
            const std::string id = std::to_string(++n);
            Json task = newGlobalTask(id, LocalBackend::kDemoUserId,
                                      Json {{"title", titles[n - 1]},
                                            {"description", std::string("演示任务：") + titles[n - 1]},
                                            {"type", types[n - 1]},
                                            {"is_primary_model", n % 2 == 0}});
            task["status"] = status;
            // A draft has no assignment, just like a task created without a studio.
            if (std::string(status) != "draft") {
                Json assignment = newAssignment("a" + id, id, GlobalTaskRoutes::kDemoStudioId, LocalBackend::kDemoUserId);
                // Every other status here, cancelled included, counts as having been started.
                const bool begun = std::string(status) != "assigned";
                if (begun)
                    assignment["started_at"] = globalTaskNow();
                // Part of the way there, so that reads of the running task continue from 40
                // percent, as does the paused one once it is started.
                if (std::string(status) == "in_progress" || std::string(status) == "paused")
                    assignment["progress_percentage"] = 40;
                if (std::string(status) == "failed")
                    assignment["working_data"]["status_message"] = "成员执行超时";
                if (std::string(status) == "completed") {
                    assignment["progress_percentage"] = 100;
                    assignment["completed_at"] = globalTaskNow();
                    // The finished demo task gets its core directly. No points are charged for it,
                    // since the charge belongs to the read that sees a task go from running to
                    // completed.
                    task["knowledge_core"] = Json {{"id", "k" + id},
                                                   {"task_id", id},
                                                   {"created_at", globalTaskNow()},
                                                   {"updated_at", globalTaskNow()},
                                                   {"artifacts", GlobalTaskRoutes::demoArtifacts("k" + id)}};
                }
                task["assignments"].push_back(std::move(assignment));
            }
            s["tasks"].push_back(std::move(task));
        }
        // The serial is the last id given out, so after the eight demo tasks the next created task
        // gets "9".
        s["serial"] = n;
    }
    return s;
}

// Finds a task by id, or returns null. Ownership is not looked at, so the routes pair this with
// ownedBy. The pointer leads into the tasks array: use it within the same withState call and
// before anything adds to or removes from that array.
Json* findGlobalTask(Json& s, const std::string& taskId)
{
    for (Json& task : s["tasks"]) {
        if (task.value("id", std::string()) == taskId)
            return &task;
    }
    return nullptr;
}

// Routes answer kNoSuchTask both for an unknown id and for another user's task, so a caller cannot
// tell the two apart.
bool ownedBy(const Json& task, const std::string& userId)
{
    return task.value("creator_id", std::string()) == userId;
}

// Refusal and delay of an operation, read under the state lock; the wait happens outside it.
std::optional<Reply> globalTaskKnobs(LocalBackend& backend, const std::string& operation)
{
    // Copies of both settings, because the section may change as soon as withState returns.
    std::string refused;
    int delayMs = 0;
    backend.withState([&](Json& state) {
        Json& s = globalTaskState(state);
        refused = s["refused"].value(operation, std::string());
        delayMs = s["delays"].value(operation, 0);
    });
    // The wait comes before the refusal, so an operation with both set is slow and then fails.
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (!refused.empty())
        return Reply::fail(GlobalTaskRoutes::kRefusedCode, refused);
    // No value means that the route goes on with its normal work.
    return std::nullopt;
}

// A plain byte search in title or description: case matters, and an empty needle matches any text
// field.
bool containsText(const Json& task, const std::string& needle)
{
    for (const char* key : {"title", "description"}) {
        const auto it = task.find(key);
        if (it != task.end() && it->is_string() && it->get<std::string>().find(needle) != std::string::npos)
            return true;
    }
    return false;
}

// Looks through all assignments, although progress is tracked on the first one alone.
bool assignedTo(const Json& task, const std::string& studioId)
{
    const auto it = task.find("assignments");
    if (it == task.end() || !it->is_array())
        return false;
    return std::any_of(it->begin(), it->end(),
                       [&](const Json& a) { return a.value("studio_id", std::string()) == studioId; });
}

// Filters combine with "and", and a parameter that was not sent restricts nothing. With
// status=failed and type=marketing, a failed research task is left out.
bool passesFilter(const Call& call, const Json& task)
{
    for (const char* key : {"status", "type", "priority", "complexity"}) {
        if (call.hasParam(key) && task.value(key, std::string()) != call.param(key))
            return false;
    }
    if (call.hasParam("assigned_studio_id") && !assignedTo(task, call.param("assigned_studio_id")))
        return false;
    if (call.hasParam("search") && !containsText(task, call.param("search")))
        return false;
    if (call.hasParam("is_primary_model")) {
        // Any value other than "true" asks for the tasks that are not primary, so "1" does too.
        const bool wanted = call.param("is_primary_model") == "true";
        const auto it = task.find("is_primary_model");
        // A flag that is absent or not a boolean counts as not primary.
        const bool primary = it != task.end() && it->is_boolean() && it->get<bool>();
        if (primary != wanted)
            return false;
    }
    return true;
}

// One GET of a task in progress moves its first assignment on; the last step finishes it.
void advance(Json& task)
{
    // A task can be in progress without an assignment, since the status route sets the status
    // alone. It then has nothing to advance and stays as it is.
    if (task.value("status", std::string()) != "in_progress" || task["assignments"].empty())
        return;
    Json& assignment = task["assignments"][0];
    // Progress is capped at 100, so a step that does not divide the remainder evenly still ends
    // exactly on the value tested below.
    const double progress =
        std::min(100.0, assignment.value("progress_percentage", 0.0) + GlobalTaskRoutes::kProgressStep);
    assignment["progress_percentage"] = progress;
    assignment["current_step"] = int(progress / GlobalTaskRoutes::kProgressStep);
    assignment["last_activity_at"] = globalTaskNow();
    task["updated_at"] = globalTaskNow();
    if (progress < 100)
        return;
    task["status"] = "completed";
    assignment["completed_at"] = globalTaskNow();
    // The core's id is "k" and the task id, so task 4 gets "k4" and its artifacts "k4-1" onwards.
    // This assignment replaces any artifacts set while the task was still running.
    const std::string coreId = "k" + task.value("id", std::string());
    task["knowledge_core"] = Json {{"id", coreId},
                                   {"task_id", task["id"]},
                                   {"created_at", globalTaskNow()},
                                   {"updated_at", globalTaskNow()},
                                   {"artifacts", GlobalTaskRoutes::demoArtifacts(coreId)}};
}

} // namespace

// Counts across all users' tasks, not one owner's. A task with several assignments to the same
// studio still counts once.
long long GlobalTaskRoutes::completedTaskCount(LocalBackend& backend, const std::string& studioId)
{
    return backend.withState([&](Json& state) {
        long long count = 0;
        for (const Json& task : globalTaskState(state)["tasks"]) {
            if (task.value("status", std::string()) == "completed" && assignedTo(task, studioId))
                ++count;
        }
        return count;
    });
}

// Makes an operation fail with this message until an empty one lifts the refusal. The names the
// routes ask for are "list", "get", "create", "status", "start", "artifacts" and "delete"; another
// name is stored without effect on them.
void GlobalTaskRoutes::refuse(LocalBackend& backend, const std::string& operation, const std::string& message)
{
    backend.withState([&](Json& state) {
        Json& refused = globalTaskState(state)["refused"];
        if (message.empty())
            refused.erase(operation);
        else
            refused[operation] = message;
    });
}

// Uses the same operation names as refuse. A negative time is stored as 0, which means no wait.
void GlobalTaskRoutes::delay(LocalBackend& backend, const std::string& operation, int ms)
{
    backend.withState([&](Json& state) { globalTaskState(state)["delays"][operation] = std::max(0, ms); });
}

// Returns a copy of the stored task, or JSON null for an unknown id. Unlike the GET route it
// neither advances the task nor checks its owner, and the studio is not joined in.
Json GlobalTaskRoutes::task(LocalBackend& backend, const std::string& taskId)
{
    return backend.withState([&](Json& state) {
        Json* found = findGlobalTask(globalTaskState(state), taskId);
        return found ? *found : Json(nullptr);
    });
}

// Replaces the task's whole knowledge core without touching its status or charging points. An
// unknown task id is ignored.
void GlobalTaskRoutes::setArtifacts(LocalBackend& backend, const std::string& taskId, Json artifacts)
{
    backend.withState([&](Json& state) {
        Json* task = findGlobalTask(globalTaskState(state), taskId);
        if (!task)
            return;
        // Null removes the core, and the artifacts route then answers null; an empty array keeps a
        // core with no artifacts in it.
        if (artifacts.is_null()) {
            (*task)["knowledge_core"] = nullptr;
            return;
        }
        (*task)["knowledge_core"] = Json {{"id", "k" + taskId},
                                          {"task_id", taskId},
                                          {"created_at", globalTaskNow()},
                                          {"updated_at", globalTaskNow()},
                                          {"artifacts", std::move(artifacts)}};
    });
}

// One sample for each artifact type, with two versions of the article draft. The ids extend
// coreId, so different cores do not share artifact ids.
Json GlobalTaskRoutes::demoArtifacts(const std::string& coreId)
{
    Json artifacts = Json::array();
    long long n = 0;
    // A minute apart in the order added, the last newest, so that the drafts have an order.
    const int count = 9;
    // count has to equal the number of add calls below, or the last artifact would not be stamped
    // with the current time.
    const auto add = [&](const char* type, const char* name, int version, Json data, int power) {
        // Must run before n is raised in the id: the first artifact has n = 0 and is dated 8
        // minutes back, the ninth has n = 8 and is dated now.
        const std::string now = globalTaskNow(std::chrono::minutes(count - 1 - n));
        artifacts.push_back(Json {{"id", coreId + "-" + std::to_string(++n)},
                                  {"core_id", coreId},
                                  {"type", type},
                                  {"name", name},
                                  {"version", version},
                                  {"data", std::move(data)},
                                  {"content_url", nullptr},
                                  {"author_member_id", "m1"},
                                  {"author_nickname", "小岚"},
                                  {"author_role", "writer"},
                                  {"final_deduction_power", power},
                                  {"created_at", now},
                                  {"updated_at", now}});
    };
    add("requirement_analysis", "创作分析", 1,
        {{"topic", "春季新品发布"}, {"keywords", {"新品", "春季"}}, {"style", "轻松"}, {"audience", "年轻用户"},
         {"emotional_tone", {{"primary_emotion", "期待"}}}},
        3);
    add("collaboration_plan", "协作计划", 1,
        {{"strategy", "sequential"},
         {"participants", {{{"member_id", "m1"}, {"role", "writer"}, {"round", 1}}}},
         {"max_rounds", 2},
         {"quality_goal", 0.85}},
        2);
    add("web_source_list", "网页来源列表", 1,
        {{"query", "春季新品"}, {"results", {{{"title", "行业报告"}, {"url", "http://127.0.0.1/report"}}}}}, 1);
    add("web_page_content", "网页内容", 1,
        {{"url", "http://127.0.0.1/report"}, {"name", "行业报告"}, {"purified", "# 行业报告\n\n要点一。"}}, 1);
    add("analysis_report", "分析报告", 1,
        {{"synthesis", "市场正在回暖。"}, {"sources", {{{"url", "http://127.0.0.1/report"}, {"name", "行业报告"}}}},
         {"source_count", 1}},
        4);
    add("article_draft", "文章草稿", 1, {{"draft", "# 春季新品\n\n初稿。"}, {"participants", 2}, {"rounds", 1}}, 5);
    // The same name with a higher version and a time one minute later, so either field shows which
    // draft is the newer.
    add("article_draft", "文章草稿", 2,
        {{"draft", "# 春季新品\n\n修订稿。"}, {"participants", 2}, {"rounds", 2}, {"modified", true}}, 5);
    add("novel_chapter", "第一章", 1, {{"draft", "第一章 春风\n\n故事开始了。"}}, 6);
    add("scratchpad", "任务日志", 1, {{"workflow_log", {"分析需求", "检索来源", "撰写初稿", "审阅修订"}}}, 0);
    return artifacts;
}

void GlobalTaskRoutes::install(LocalBackend& backend)
{
    backend.route("GET", kGlobalTasksPath, [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "list"))
            return *refused;
        // Pages count from 0, and a negative number is read as the first page.
        const long long page = std::max(0LL, call.intParam("page", 0));
        return call.backend.withState([&](Json& state) {
            // Matching tasks are copied out first, so the joins below do not depend on references
            // into the state.
            Json filtered = Json::array();
            Json counts = Json::object();
            for (const Json& task : globalTaskState(state)["tasks"]) {
                if (!ownedBy(task, call.userId) || !passesFilter(call, task))
                    continue;
                const std::string status = task.value("status", std::string());
                // Counted after filtering but before paging: the counts cover all pages, and a
                // status without a match has no key.
                counts[status] = counts.value(status, 0) + 1;
                filtered.push_back(task);
            }
            const long long total = (long long)filtered.size();
            Json tasks = Json::array();
            // With 120 matches, page 2 covers indexes 100 to 119 and has_more is false, as 150 is
            // not below 120. A page past the end gives an empty list.
            for (long long i = page * kGlobalTaskPageSize; i < std::min(total, (page + 1) * kGlobalTaskPageSize); ++i)
                tasks.push_back(answeredTask(state, filtered[std::size_t(i)]));
            return Reply::ok(Json {{"tasks", std::move(tasks)},
                                   {"total_count", total},
                                   {"page", page},
                                   {"page_size", kGlobalTaskPageSize},
                                   {"has_more", (page + 1) * kGlobalTaskPageSize < total},
                                   {"status_counts", std::move(counts)}});
        });
    });

    backend.route("GET", std::string(kGlobalTasksPath) + "/:taskId", [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "get"))
            return *refused;
        return call.backend.withState([&](Json& state) {
            Json* task = findGlobalTask(globalTaskState(state), call.pathParam("taskId"));
            if (!task || !ownedBy(*task, call.userId))
                return Reply::fail(kRefusedCode, kNoSuchTask);
            // Must be read before advance, which may change the status. It tells the read that
            // finishes a task from later reads of a finished one.
            const bool wasRunning = task->value("status", std::string()) == "in_progress";
            advance(*task);
            // A copy: the notice and the charge may add keys to the state, which moves every member.
            const Json answered = answeredTask(state, *task);
            // Reading a task that was already completed stops here, so repeated reads bring no
            // second charge or notice.
            if (!wasRunning || answered.value("status", std::string()) != "completed")
                return Reply::ok(answered);
            chargeArtifacts(state, answered);
            NotificationRoutes::notifyTaskCompleted(state, call.userId, answered);
            return Reply::ok(answered);
        });
    });

    backend.route("POST", kGlobalTasksPath, [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "create"))
            return *refused;
        // Checked before the state is touched, so a refused request uses up no serial.
        if (!call.body.is_object() || !call.body.contains("title") || !call.body["title"].is_string()
            || call.body["title"].get<std::string>().empty())
            return Reply::fail(kRefusedCode, "任务标题不能为空");
        return call.backend.withState([&](Json& state) {
            Json& s = globalTaskState(state);
            // Ids come from a growing counter and not from the number of tasks, so deleting a task
            // does not free its id for reuse.
            const long long serial = s["serial"].get<long long>() + 1;
            s["serial"] = serial;
            const std::string id = std::to_string(serial);
            Json task = newGlobalTask(id, call.userId, call.body);
            const std::string studioId = call.body.value("assigned_studio_id", std::string());
            // A studio in the request makes the task "assigned" at once; without one it stays a
            // draft. The assignment of task 9 is "a9".
            if (!studioId.empty()) {
                task["status"] = "assigned";
                task["assignments"].push_back(newAssignment("a" + id, id, studioId, call.userId));
            }
            // Stored as a copy, because the original is moved into the answer on the next line.
            s["tasks"].push_back(task);
            return Reply::ok(answeredTask(state, std::move(task)));
        });
    });

    backend.route("PUT", std::string(kGlobalTasksPath) + "/:taskId/status", [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "status"))
            return *refused;
        // A body that is not an object gives an empty status, which the list below does not
        // contain, so it is refused like an unknown one.
        const std::string status = call.body.is_object() ? call.body.value("status", std::string()) : std::string();
        if (std::find(std::begin(kGlobalTaskStatuses), std::end(kGlobalTaskStatuses), status)
            == std::end(kGlobalTaskStatuses))
            return Reply::fail(kRefusedCode, "无效的任务状态");
        // Any known status may follow any other. Only the status and update time change: setting
        // "completed" here creates no artifacts, charge or notice.
        return call.backend.withState([&](Json& state) {
            Json* task = findGlobalTask(globalTaskState(state), call.pathParam("taskId"));
            if (!task || !ownedBy(*task, call.userId))
                return Reply::fail(kRefusedCode, kNoSuchTask);
            (*task)["status"] = status;
            (*task)["updated_at"] = globalTaskNow();
            return Reply::ok(nullptr);
        });
    });

    backend.route("POST", std::string(kGlobalTasksPath) + "/:taskId/start", [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "start"))
            return *refused;
        return call.backend.withState([&](Json& state) {
            Json* task = findGlobalTask(globalTaskState(state), call.pathParam("taskId"));
            if (!task || !ownedBy(*task, call.userId))
                return Reply::fail(kRefusedCode, kNoSuchTask);
            const std::string status = task->value("status", std::string());
            // Failed and paused tasks may be started again; these two statuses are final for this
            // route.
            if (status == "completed" || status == "cancelled")
                return Reply::fail(kRefusedCode, "任务已结束，无法启动");
            const std::string id = task->value("id", std::string());
            // A task without a studio is given to the demo studio, because advance needs an
            // assignment to record progress on.
            if ((*task)["assignments"].empty())
                (*task)["assignments"].push_back(newAssignment("a" + id, id, kDemoStudioId, call.userId));
            Json& assignment = (*task)["assignments"][0];
            // A resumed task keeps its first start time, and its progress also carries on from
            // where it stood.
            if (assignment["started_at"].is_null())
                assignment["started_at"] = globalTaskNow();
            (*task)["status"] = "in_progress";
            (*task)["updated_at"] = globalTaskNow();
            return Reply::ok(nullptr);
        });
    });

    backend.route("GET", std::string(kKnowledgeTasksPath) + "/:taskId/artifacts", [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "artifacts"))
            return *refused;
        return call.backend.withState([&](Json& state) {
            Json* task = findGlobalTask(globalTaskState(state), call.pathParam("taskId"));
            if (!task || !ownedBy(*task, call.userId))
                return Reply::fail(kRefusedCode, kNoSuchTask);
            const Json& core = (*task)["knowledge_core"];
            // A task without results is a success with null data, unlike an unknown task, which is
            // refused. Reading artifacts does not advance the task.
            if (!core.is_object() || !core.contains("artifacts"))
                return Reply::ok(nullptr);
            return Reply::ok(core["artifacts"]);
        });
    });

    backend.route("DELETE", std::string(kGlobalTasksPath) + "/:taskId", [](const Call& call) {
        if (auto refused = globalTaskKnobs(call.backend, "delete"))
            return *refused;
        return call.backend.withState([&](Json& state) {
            Json& tasks = globalTaskState(state)["tasks"];
            const std::string taskId = call.pathParam("taskId");
            for (auto it = tasks.begin(); it != tasks.end(); ++it) {
                if (it->value("id", std::string()) == taskId && ownedBy(*it, call.userId)) {
                    // Erasing invalidates the iterator, so the loop has to be left right after it.
                    tasks.erase(it);
                    return Reply::ok(nullptr);
                }
            }
            return Reply::fail(kRefusedCode, kNoSuchTask);
        });
    });
}

} // namespace ltt::backend
