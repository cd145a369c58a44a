/*
 * Records each publishing run as a job in the back end's state and serves the finished ones as a
 * history. A job starts as "pending" in createJob, updateJob moves it to another status and stores
 * the progress text, and listJobs and publishedWorksOf take account only of jobs that are
 * "complete". Access to the stored list goes through jobsState, which also holds the id counter.
 * Lookups of views and pending posts take the back end itself and are made outside this code's own
 * withState calls.
 */
#include "local-backend/publish_job_routes.h"

#include "local-backend/pending_post_routes.h"
#include "local-backend/text_helpers.h"
#include "local-backend/workspace_routes.h"

#include <algorithm>
#include <cstdlib>

namespace ltt::backend {

namespace {

// These words build the "<word>_view_id" and "<word>_view_ids" keys, so the list decides which
// platforms a job can carry.
const std::vector<std::string>& jobPlatformWords()
{
    static const std::vector<std::string> words {"zhihu", "xhs", "toutiao", "shipinhao", "douyin", "kuaishou", "bjh"};
    return words;
}

// Fills in whatever part is absent, so callers can use "jobs" and "next_id" without checks. The
// reference points into `state` and is good only while the state is held.
Json& jobsState(Json& state)
{
    Json& jobs = state["publish_jobs"];
    if (!jobs.is_object())
        jobs = Json::object();
    if (!jobs.contains("jobs") || !jobs["jobs"].is_array())
        jobs["jobs"] = Json::array();
    if (!jobs.contains("next_id"))
        jobs["next_id"] = 8000;
    return jobs;
}

// The pointer leads into the stored array, so writing through it changes the job in place. Adding
// a job may move the elements and leave it dangling.
Json* findJob(Json& state, const std::string& id)
{
    for (Json& job : jobsState(state)["jobs"]) {
        if (wireText(job.value("id", Json())) == id)
            return &job;
    }
    return nullptr;
}

Reply createJob(const Call& call)
{
    const std::string viewId = wireText(call.body.value("view_id", Json()));
    const Json& title = call.body.value("title", Json());
    const Json& cover = call.body.value("cover", Json());
    if (viewId.empty() || !title.is_string() || !cover.is_string())
        return Reply::fail(PublishJobRoutes::kRefusedCode, "view_id, title and cover are required");
    if (!WorkspaceRoutes::view(call.backend, viewId))
        return Reply::fail(PublishJobRoutes::kRefusedCode, "view not found");
    // Gathered before the state is taken below. A platform without a pending post still gets its
    // key, with null; otherwise the first post in creation order is the one recorded.
    Json firstPosts = Json::object();
    for (const std::string& word : jobPlatformWords()) {
        const std::vector<Json> posts = PendingPostRoutes::pendingPostsOfView(call.backend, word, viewId);
        firstPosts[word + "_view_id"] = posts.empty() ? Json() : posts.front()["id"];
    }
    return call.backend.withState([&](Json& state) {
        Json& jobs = jobsState(state);
        // The counter only moves forward: the first job gets "8000" and leaves 8001 for the next.
        // addJob draws from the same counter, so the two never hand out the same id.
        const long long id = jobs["next_id"].get<long long>();
        jobs["next_id"] = id + 1;
        Json job {{"id", std::to_string(id)}, {"status", "pending"}};
        for (const auto& item : firstPosts.items())
            job[item.key()] = item.value();
        job["completed_at"] = nullptr;
        job["publish_data"] = nullptr;
        job["selected"] = false;
        // Kept beside the wire keys for the history; the client reads only the keys above.
        job["user_id"] = call.userId;
        job["view_id"] = viewId;
        job["title"] = title;
        job["cover"] = cover;
        job["created_at"] = localTimeText();
        jobs["jobs"].push_back(job);
        return Reply::ok(job);
    });
}

// Changes only what the request brings: without "publish_data", or with null, the stored progress
// stays, and the platform keys are written only when present. All checks on the body come before
// the state is touched.
Reply updateJob(const Call& call)
{
    const std::string id = wireText(call.body.value("id", Json()));
    const Json& status = call.body.value("status", Json());
    const Json& data = call.body.value("publish_data", Json());
    if (id.empty() || !status.is_string())
        return Reply::fail(PublishJobRoutes::kRefusedCode, "id and status are required");
    // "complete" ends a run that published; "cancelled" closes one whose validation refused it
    // (or that failed before publishing), which then never shows in the history.
    static const std::vector<std::string> kStatuses {"pending", "complete", "cancelled"};
    if (std::find(kStatuses.begin(), kStatuses.end(), status.get<std::string>()) == kStatuses.end())
        return Reply::fail(PublishJobRoutes::kRefusedCode, "unknown status");
    // The progress must arrive as a text that parses as JSON, not as a JSON object. It is stored
    // as that text, which is why publishedWorksOf parses it again.
    if (!data.is_null() && !(data.is_string() && Json::accept(data.get<std::string>())))
        return Reply::fail(PublishJobRoutes::kRefusedCode, "publish_data must be a JSON text");
    return call.backend.withState([&](Json& state) {
        Json* job = findJob(state, id);
        // A job of another user gets the same answer as one that does not exist.
        if (!job || job->value("user_id", std::string()) != call.userId)
            return Reply::fail(PublishJobRoutes::kRefusedCode, "publish job not found");
        (*job)["status"] = status;
        if (!data.is_null())
            (*job)["publish_data"] = data;
        for (const std::string& word : jobPlatformWords()) {
            if (call.body.contains(word + "_view_id"))
                (*job)[word + "_view_id"] = call.body[word + "_view_id"];
            if (call.body.contains(word + "_view_ids"))
                (*job)[word + "_view_ids"] = call.body[word + "_view_ids"];
        }
        // Stamped with the back end's own time on each update to "complete", so repeating that
        // update renews the time.
        if (status == "complete")
            (*job)["completed_at"] = localTimeText();
        return Reply::ok(*job);
    });
}

// Each filter that is set must match, and an empty one is ignored. `view` is empty when the job's
// view no longer exists; such a job can still match a keyword by its title, but never a type.
bool jobMatches(const Json& job, const std::optional<Json>& view, const Call& call)
{
    const std::string keyword = call.param("keyword");
    if (!keyword.empty()) {
        const std::string title = job.value("title", Json()).is_string() ? job["title"].get<std::string>() : std::string();
        const std::string name = view && (*view).value("name", Json()).is_string() ? (*view)["name"].get<std::string>()
                                                                                   : std::string();
        if (title.find(keyword) == std::string::npos && name.find(keyword) == std::string::npos)
            return false;
    }
    const std::string type = call.param("type");
    if (!type.empty() && (!view || (*view).value("view_type", Json()) != type))
        return false;
    const Json& completed = job.value("completed_at", Json());
    // The first ten characters are the day. In year-month-day form, text order is date order, so
    // plain comparison works, and a job completed on the start or end day itself is kept. Without
    // a completion time the day is empty and fails either bound.
    const std::string day = completed.is_string() ? completed.get<std::string>().substr(0, 10) : std::string();
    const std::string start = call.param("start");
    const std::string end = call.param("end");
    if (!start.empty() && (day.empty() || day < start))
        return false;
    if (!end.empty() && (day.empty() || day > end))
        return false;
    return true;
}

Reply listJobs(const Call& call)
{
    // atoll gives 0 for a text that is no number, so a missing or unreadable page becomes the
    // first one and a missing size becomes 10.
    const long long page = std::max(0LL, std::atoll(call.param("page").c_str()));
    long long size = std::atoll(call.param("size").c_str());
    if (size <= 0)
        size = 10;
    const std::string sort = call.param("sort");
    if (!sort.empty() && sort != "-completed_at" && sort != "completed_at")
        return Reply::fail(PublishJobRoutes::kRefusedCode, "unknown sort");
    std::vector<Json> found;
    // Works on a copy of the jobs, so the view of each can be looked up without holding the state.
    for (const Json& job : PublishJobRoutes::jobs(call.backend)) {
        if (job.value("user_id", std::string()) != call.userId || job.value("status", Json()) != "complete")
            continue;
        const std::optional<Json> view = WorkspaceRoutes::view(call.backend, wireText(job.value("view_id", Json())));
        if (!jobMatches(job, view, call))
            continue;
        Json item = job;
        // Erased from the copy only; the stored job keeps its owner.
        item.erase("user_id");
        if (view)
            item["workspace_view"] = *view;
        found.push_back(std::move(item));
    }
    auto completedAt = [](const Json& job) {
        const Json& at = job.value("completed_at", Json());
        return at.is_string() ? at.get<std::string>() : std::string();
    };
    const bool newestFirst = sort != "completed_at";
    // Stable, so jobs completed at the same time stay in the order they were made, whichever way
    // the sort runs. A job without a completion time counts as the empty text: last when newest
    // come first, first otherwise.
    std::stable_sort(found.begin(), found.end(), [&](const Json& a, const Json& b) {
        return newestFirst ? completedAt(a) > completedAt(b) : completedAt(a) < completedAt(b);
    });
    const long long total = (long long)found.size();
    // Rounds up: 23 jobs at size 10 give (23 + 9) / 10 = 3 pages, and page 2 holds indexes 20 to
    // 22. No jobs give 0 pages, with page 0 as both first and last.
    const long long totalPages = (total + size - 1) / size;
    Json items = Json::array();
    for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i)
        items.push_back(found[std::size_t(i)]);
    const long long visible = (long long)items.size();
    return Reply::ok(Json {{"items", std::move(items)}, {"total", total}, {"page", page}, {"size", size},
                           {"total_pages", totalPages}, {"max_page", std::max(0LL, totalPages - 1)},
                           {"last", page >= totalPages - 1}, {"first", page == 0}, {"visible", visible}});
}

} // namespace

void PublishJobRoutes::install(LocalBackend& backend)
{
    backend.route("POST", "/api/v1/create-publish-job", createJob);
    backend.route("POST", "/api/v1/update-publish-job", updateJob);
    backend.route("GET", "/api/v1/get-publish-jobs", listJobs);
}

// Takes the state rather than the back end, so a caller already inside withState can use it. An
// account without a success has no entry in the map, not a zero.
std::map<std::string, long long> PublishJobRoutes::publishedWorksOf(Json& state, const std::string& userId)
{
    std::map<std::string, long long> counts;
    for (const Json& job : jobsState(state)["jobs"]) {
        if (job.value("user_id", std::string()) != userId || job.value("status", Json()) != "complete")
            continue;
        const Json data = job.value("publish_data", Json());
        // Parsing with exceptions off turns a broken text into a discarded value, which is no
        // object and is skipped below. Data that is not text, as addJob may store, is used
        // directly.
        const Json progress = data.is_string() ? Json::parse(data.get<std::string>(), nullptr, false) : data;
        if (!progress.is_object())
            continue;
        // For {"9000": {"status": "success"}, "9001": {"status": "failed"}} only 9000 goes up by
        // one. Each job adds at most one per account.
        for (const auto& [account, entry] : progress.items()) {
            if (entry.is_object() && entry.value("status", Json()) == "success")
                ++counts[account];
        }
    }
    return counts;
}

// Overwrites any "id" and "user_id" in `job` and fills in nothing else, so the job shows in the
// history only if it brings the status "complete" itself.
Json PublishJobRoutes::addJob(LocalBackend& backend, const std::string& userId, Json job)
{
    return backend.withState([&](Json& state) {
        Json& jobs = jobsState(state);
        const long long id = jobs["next_id"].get<long long>();
        jobs["next_id"] = id + 1;
        job["id"] = std::to_string(id);
        job["user_id"] = userId;
        jobs["jobs"].push_back(job);
        return job;
    });
}

std::optional<Json> PublishJobRoutes::job(LocalBackend& backend, const std::string& id)
{
    return backend.withState([&](Json& state) -> std::optional<Json> {
        const Json* found = findJob(state, id);
        return found ? std::optional<Json>(*found) : std::nullopt;
    });
}

// Returns copies, so changing them does not change the stored jobs.
std::vector<Json> PublishJobRoutes::jobs(LocalBackend& backend)
{
    return backend.withState([](Json& state) {
        const Json& list = jobsState(state)["jobs"];
        return std::vector<Json>(list.begin(), list.end());
    });
}

} // namespace ltt::backend
