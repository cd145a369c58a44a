/*
 * Runs the whole life of a demo creation: it streams one, stores it per user, and then lists,
 * shows, edits and deletes it. The stream route builds all messages and stores the finished record
 * before the first message goes out. Each user's list is kept in ascending order of numeric id,
 * and the history route relies on that order to page from the newest backwards. Polling for
 * pictures advances counters in the state and finally updates the stored record. The remaining
 * routes serve fixed pages and a picture for the addresses that demo sources carry or a reader
 * asks for.
 */
#include "local-backend/creation_routes.h"

#include "local-backend/media_routes.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>

namespace ltt::backend {

namespace {

// Accepts strings only: a number or null under the key gives the fallback, just like a missing
// key.
std::string creationTextOr(const Json& body, const char* key, const std::string& fallback)
{
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : fallback;
}

// Turns a missing or malformed entry into an empty array, so callers can loop over it or append
// without a check. The reference points into the state and must not leave the withState call.
Json& userCreationsOf(Json& state, const std::string& userId)
{
    Json& list = state["creation"]["users"][userId];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Gives the id as a number for sorting and paging. A missing id, one of another JSON type or a
// text such as "abc" counts as 0, so a badly formed record sorts first instead of breaking the
// request.
long long creationIdNumber(const Json& creation)
{
    try {
        return std::stoll(creation.value("id", std::string("0")));
    } catch (const std::exception&) {
        return 0;
    }
}

std::string creationPageText(int n)
{
    return "本地来源网页 " + std::to_string(n) + "\n\n这是本地后端提供的第 " + std::to_string(n)
           + " 个来源网页的正文，供爬取演示使用。";
}

// The page addresses are built from the back end's own origin and kPagesPrefix, the same prefix
// the reader route checks. There are three sources and three pictures, so raise the loop limit and
// the array together.
Json demoCreationSources(const std::string& origin, const std::string& topic)
{
    static const char* const pictures[] = {"picture.png", "picture.jpg", "picture.gif"};
    Json sources = Json::array();
    for (int n = 1; n <= 3; ++n)
        sources.push_back({{"name", topic + " 来源 " + std::to_string(n)},
                           {"url", origin + CreationRoutes::kPagesPrefix + std::to_string(n)},
                           {"snippet", "关于「" + topic + "」的第 " + std::to_string(n) + " 条资料"},
                           {"index", n},
                           {"images", Json::array({MediaRoutes::address(origin, pictures[n - 1])})}});
    return sources;
}

// One demo creation of the request: the messages of the stream and the stored record.
std::vector<std::string> demoCreation(const Call& call)
{
    const Json& body = call.body;
    const std::string topic = creationTextOr(body, "q", "未命名话题");
    const std::string mode = creationTextOr(body, "creation_mode", "normal");
    const bool pictures = body.value("enable_image_generation", false) == true;
    const std::string origin = call.backend.baseUrl();

    const double power = call.backend.withState([&](Json& state) { return state["users"][call.userId].value("power", 0.0); });
    // Too low a balance yields a single error message. No id is used up, no points are spent and
    // nothing is stored.
    if (power < CreationRoutes::kCost)
        return {"Err: 积分不足，请充值后再试\n\n"};

    const long long id = call.backend.withState([&](Json& state) {
        Json& next = state["creation"]["next_id"];
        // Numbering starts at 1001 and goes on from the stored counter. The same number goes into
        // the task, image, call record and creation ids, which ties the records of one request
        // together.
        next = next.is_number() ? next.get<long long>() + 1 : 1001;
        Json& user = state["users"][call.userId];
        user["power"] = std::max(0.0, user.value("power", 0.0) - CreationRoutes::kCost);
        return next.get<long long>();
    });
    const std::string idText = std::to_string(id);
    const std::string taskId = "creation-task-" + idText;
    const std::string imageId = "img-" + idText;

    std::string text = "# " + topic + "\n\n这是本地后端根据话题「" + topic + "」生成的演示文章。\n\n";
    // The mark in the text carries the same image id as the generation_images entry below, which
    // is how a picture is matched to its place in the article.
    if (pictures)
        text += "[type:image,id:" + imageId + ",prompt:" + topic + "的配图]\n\n";
    text += "## 要点\n\n- 第一点\n- 第二点\n\n——由本地后端生成";

    std::vector<std::string> messages;
    Json sources = Json::array();
    if (mode == "pro") {
        sources = demoCreationSources(origin, topic);
        messages.push_back("Contexts: " + sources.dump() + "\n\n");
        messages.push_back("RequestID: " + Json("5:crawl-" + idText).dump() + "\n\n");
        messages.push_back("ImageData: "
                           + Json::array({{{"url", MediaRoutes::address(origin, "picture.webp")}, {"website", origin + "/local/pages/1"}}}).dump()
                           + "\n\n");
    }
    // Taken once, so the events and the call record carry the same time.
    const long long now = epochSeconds();
    // The events are collected in an array first because they are used twice: each one is streamed
    // as a "data" message, and the whole array is kept as text in the call record's raw_response.
    Json events = Json::array();
    events.push_back({{"event", "workflow_started"}, {"task_id", taskId}, {"workflow_run_id", taskId},
                      {"data", {{"id", taskId}, {"workflow_id", "local-creation"}, {"created_at", now}}}});
    for (const std::string& piece : utf8Pieces(text, 8))
        events.push_back({{"event", "text_chunk"}, {"task_id", taskId}, {"data", {{"text", piece}}}});
    events.push_back({{"event", "workflow_finished"}, {"task_id", taskId},
                      {"data", {{"id", taskId}, {"status", "succeeded"}, {"created_at", now}, {"finished_at", now}}}});
    for (const Json& event : events)
        messages.push_back("data: " + event.dump() + "\n\n");

    // Every body field except the topic is passed on as an input, since the topic is already in
    // raw_text. The model is filled in only when the request names none.
    Json inputs = Json::object();
    if (body.is_object())
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != "q")
                inputs[it.key()] = it.value();
    if (!inputs.contains("model"))
        inputs["model"] = "DeepSeek-V3";
    const Json request = {{"card_id", "instant-creation"}, {"raw_text", topic}, {"inputs", inputs},
                          {"response_mode", "streaming"}, {"user", call.userId}};
    // The nested request and events are stored as JSON text, not as objects. The length is taken
    // from the full article, including its heading and any image mark.
    const Json callRecord = {{"id", "call-" + idText}, {"user_id", call.userId}, {"card_id", "instant-creation"},
                             {"status", "succeeded"}, {"theme", topic}, {"like", 0},
                             {"valid_generate_chars", static_cast<long long>(utf8Length(text))},
                             {"final_deduction_power", CreationRoutes::kCost}, {"raw_request", request.dump()},
                             {"raw_response", events.dump()}, {"created_at", std::to_string(now)}};
    messages.push_back("CallRecord: " + callRecord.dump() + "\n\n");

    // Stays null when no pictures were asked for, and the status route skips such creations.
    // Otherwise the entry starts as "processing" without an address, and that route completes it.
    Json images = nullptr;
    if (pictures)
        images = Json::array({{{"id", "gen-" + idText}, {"user_id", call.userId}, {"rag_creation_id", idText},
                               {"image_id", imageId}, {"prompt", topic + "的配图"}, {"status", "processing"},
                               {"task_id", nullptr}, {"image_url", nullptr}, {"error_message", nullptr},
                               {"width", 1024}, {"height", 768}, {"retry_count", 0}, {"last_retry_time", nullptr},
                               {"created_at", utcIsoNow()}, {"updated_at", utcIsoNow()}}});
    // Starts with null texts, counters at 0 and a score of -1, the values in place until a later
    // action fills them. In a mode other than "pro" the contexts are the text "[]", not null.
    const Json creation = {{"id", idText}, {"user_id", call.userId}, {"call_record_id", "call-" + idText},
                           {"status", "completed"}, {"creation_mode", mode}, {"original_theme", topic},
                           {"optimize_theme", topic}, {"pixabay_images", nullptr}, {"output_text", text},
                           {"re_editor_text", nullptr}, {"pixabay_search_count", 0}, {"pixabay_videos", nullptr},
                           {"pixabay_search_video_count", 0}, {"contexts", sources.dump()},
                           {"optimize_contexts", sources.dump()}, {"created_at", utcIsoNow()},
                           {"charts", nullptr}, {"charts_create_count", 0}, {"ai_score", -1},
                           {"chart_call_record_id", nullptr}, {"score_charts", nullptr},
                           {"score_charts_create_count", 0}, {"score_chart_call_record_id", nullptr},
                           {"enable_image_generation", pictures}, {"call_record", callRecord},
                           {"attachments", Json::array()}, {"generation_images", images}};
    // Stored before the messages are returned, so a detail request made while the stream is still
    // running already finds the creation.
    CreationRoutes::putCreation(call.backend, call.userId, creation);
    messages.push_back("RagCreation: " + creation.dump() + "\n\n");
    return messages;
}

// A number is dumped to text, so 1001 and "1001" name the same creation. A missing id gives an
// empty string.
std::string creationIdOfBody(const Call& call)
{
    if (!call.body.is_object() || !call.body.contains("id"))
        return {};
    const Json& id = call.body["id"];
    return id.is_string() ? id.get<std::string>() : id.dump();
}

} // namespace

std::string CreationRoutes::demoPicture()
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="240"><rect width="320" height="240" fill="#7c9cff"/>)"
           R"(<circle cx="160" cy="120" r="60" fill="#ffd36e"/></svg>)";
}

// Queues under the name "creation", the one the stream route asks for before it does anything
// else.
void CreationRoutes::scriptNextAnswer(LocalBackend& backend, std::vector<std::string> chunks, int chunkDelayMs)
{
    queueScriptedStream(backend, "creation", std::move(chunks), chunkDelayMs);
}

void CreationRoutes::putCreation(LocalBackend& backend, const std::string& userId, Json creation)
{
    backend.withState([&](Json& state) {
        Json& list = userCreationsOf(state, userId);
        list.push_back(std::move(creation));
        // Compares numbers because text order would put "1001" before "999". An id that is already
        // in the list is not replaced: both entries stay.
        std::sort(list.begin(), list.end(), [](const Json& a, const Json& b) { return creationIdNumber(a) < creationIdNumber(b); });
    });
}

// Returns a copy, so the caller's result does not change with later posts. Before any post it is
// an empty object, never null.
Json CreationRoutes::crawlResults(LocalBackend& backend)
{
    return backend.withState([](Json& state) -> Json {
        const Json& crawls = state["creation"]["crawls"];
        return crawls.is_object() ? crawls : Json::object();
    });
}

void CreationRoutes::install(LocalBackend& backend)
{
    backend.route("POST", kStreamPath, [](const Call& call) {
        // A queued answer wins over everything else: the body is not checked, no points are spent
        // and no creation is stored.
        if (std::optional<Reply> scripted = takeScriptedStream(call.backend, "creation"))
            return *scripted;
        if (!call.body.is_object())
            return Reply::text(400, "请求格式错误");
        return Reply::stream(demoCreation(call), 30);
    });

    backend.route("POST", kHistoryPath, [](const Call& call) {
        // 0 asks for the newest page and a positive id for creations with smaller ids. A missing,
        // negative or non-integer value ends up below 0 and is refused.
        const long long before = call.body.is_object() && call.body.contains("before_id") && call.body["before_id"].is_number_integer()
                                     ? call.body["before_id"].get<long long>()
                                     : -1;
        if (before < 0)
            return Reply::fail(kRefusedCode, "before_id 无效");
        return call.backend.withState([&](Json& state) {
            const Json& list = userCreationsOf(state, call.userId);
            Json page = Json::array();
            bool more = false;
            // Walks from the back because the list is in ascending order, so the newest come
            // first. With ids 1001 to 1003 and before_id 1003, the page starts at 1002.
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (before > 0 && creationIdNumber(*it) >= before)
                    continue;
                // The flag is set only when a further matching creation turns up after the page is
                // full. A page that is exactly full with nothing left behind it therefore reports
                // no more.
                if (page.size() == std::size_t(kPageSize)) {
                    more = true;
                    break;
                }
                page.push_back(*it);
            }
            return Reply::ok(Json {{"data", page}, {"has_more", more}});
        });
    });

    backend.route("POST", kDetailPath, [](const Call& call) {
        const std::string id = creationIdOfBody(call);
        // Only the caller's own list is searched, so another user's creation gets the same answer
        // as one that does not exist.
        return call.backend.withState([&](Json& state) {
            for (const Json& creation : userCreationsOf(state, call.userId))
                if (creation.value("id", std::string()) == id)
                    return Reply::ok(creation);
            return Reply::fail(kRefusedCode, "创作不存在");
        });
    });

    backend.route("POST", kDeletePath, [](const Call& call) {
        const std::string id = creationIdOfBody(call);
        return call.backend.withState([&](Json& state) {
            Json& list = userCreationsOf(state, call.userId);
            // An unchanged size means that no id matched, and the request is refused.
            const auto before = list.size();
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& c) { return c.value("id", std::string()) == id; }),
                       list.end());
            return list.size() == before ? Reply::fail(kRefusedCode, "创作不存在") : Reply::ok(nullptr);
        });
    });

    backend.route("POST", kReEditorPath, [](const Call& call) {
        const std::string id = creationTextOr(call.body, "id", "");
        // Unlike the detail and delete routes, this one takes the id as a string only; a number is
        // refused. The new text may be empty, in which case the empty text is stored.
        if (id.empty() || !call.body.contains("re_editor_text") || !call.body["re_editor_text"].is_string())
            return Reply::fail(kRefusedCode, "参数错误");
        return call.backend.withState([&](Json& state) {
            for (Json& creation : userCreationsOf(state, call.userId))
                if (creation.value("id", std::string()) == id) {
                    creation["re_editor_text"] = call.body["re_editor_text"];
                    return Reply::ok(nullptr);
                }
            return Reply::fail(kRefusedCode, "创作不存在");
        });
    });

    backend.route("POST", kCrawlResultsPath, [](const Call& call) {
        if (!call.body.is_object() || !call.body.contains("request_id") || !call.body["request_id"].is_string()
            || !call.body.contains("data") || !call.body["data"].is_object())
            return Reply::fail(kRefusedCode, "爬虫结果格式错误");
        call.backend.withState([&](Json& state) {
            // Results are kept by request id and shared by all users. A second post with the same
            // id replaces the first, and the id is not compared with those handed out in streams.
            state["creation"]["crawls"][call.body["request_id"].get<std::string>()] = call.body["data"];
        });
        return Reply::ok(nullptr);
    });

    backend.route("POST", kImageStatusPath, [](const Call& call) {
        if (!call.body.is_object() || !call.body.contains("image_ids") || !call.body["image_ids"].is_array())
            return Reply::fail(kRefusedCode, "image_ids 无效");
        const std::string creationId = creationTextOr(call.body, "rag_creation_id", "");
        return call.backend.withState([&](Json& state) {
            Json statuses = Json::array();
            for (const Json& asked : call.body["image_ids"]) {
                if (!asked.is_string())
                    continue;
                const std::string imageId = asked.get<std::string>();
                // The counter belongs to the image id alone, so requests from different users or
                // for different creations add to the same count, and an id listed twice in one
                // request counts twice.
                Json& checks = state["creation"]["image_checks"][imageId];
                checks = checks.is_number() ? checks.get<int>() + 1 : 1;
                // The first two checks answer "processing" and the third answers "success", so a
                // client has to poll. Ids that belong to no creation go through the same steps.
                const bool done = checks.get<int>() > 2;
                Json entry = {{"image_id", imageId}, {"status", done ? "success" : "processing"}};
                if (done)
                    entry["image_url"] = kDemoPicturePath;
                statuses.push_back(entry);
                // Copies the finished state into the stored creation, so later detail and history
                // answers show the picture too. If rag_creation_id names no creation of the user,
                // the statuses are still answered but nothing stored is updated.
                for (Json& creation : userCreationsOf(state, call.userId)) {
                    if (creation.value("id", std::string()) != creationId || !creation["generation_images"].is_array())
                        continue;
                    for (Json& image : creation["generation_images"])
                        if (image.value("image_id", std::string()) == imageId && done) {
                            image["status"] = "success";
                            image["image_url"] = kDemoPicturePath;
                        }
                }
            }
            return Reply::ok(Json {{"status_list", statuses}});
        });
    });

    backend.route("GET", "/local/pages/:n", [](const Call& call) {
        const std::string n = call.pathParam("n");
        // One to three digits keep std::stoi within range. Any number from 0 to 999 has a page,
        // though the demo sources link to the first three only, and "002" is the same page as "2".
        if (n.empty() || n.size() > 3 || !std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); }))
            return Reply::text(404, "not found");
        return Reply::text(200, creationPageText(std::stoi(n)));
    }, Access::Open);

    // The name is ignored: each one gets the same SVG, even if it ends in .png or .jpg.
    backend.route("GET", "/local/pictures/:name", [](const Call&) {
        return Reply::text(200, demoPicture(), "image/svg+xml");
    }, Access::Open);

    // The reader takes the page address unencoded after its prefix, so it cannot be one path
    // segment of the back end's own table.
    LocalBackend* self = &backend;
    // Registered directly on the httplib server, so no Call is built and no Access value applies.
    // The handler keeps a pointer to the back end, which must live as long as the server answers
    // requests.
    backend.server().Get(std::string(kReaderPrefix) + "(.*)", [self](const httplib::Request& request, httplib::Response& response) {
        const std::string target = request.matches[1];
        // The base address is asked for on each request and not when the route is installed, so
        // the check follows the address in use at that time.
        const std::string own = self->baseUrl() + kPagesPrefix;
        static const std::regex number("[0-9]{1,3}");
        // Nothing is fetched: the target must be one of this back end's own pages, and its text is
        // built here. The own prefix followed by "2" gives page 2, while "2/x", "1234" or a
        // foreign address gives 404.
        if (target.rfind(own, 0) != 0 || !std::regex_match(target.substr(own.size()), number)) {
            response.status = 404;
            response.set_content("not found", "text/plain; charset=utf-8");
            return;
        }
        response.set_content(creationPageText(std::stoi(target.substr(own.size()))), "text/plain; charset=utf-8");
    });
}

} // namespace ltt::backend
