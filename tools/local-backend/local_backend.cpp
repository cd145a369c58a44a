/*
 * Runs an HTTP server on the loopback address whose endpoints are handlers in a table keyed by
 * method and path. A request arriving at dispatch() is recorded, matched exactly or by pattern,
 * checked for a token, handed to its handler, and answered as a plain body or in chunks. Handlers
 * work on one shared JSON state, which can be loaded from a snapshot file and is written back
 * after requests other than GET. Routes, state, recorded requests and snapshot writing each have
 * their own mutex, because requests run on a pool of threads. The constructor fills the table,
 * start() binds and listens, and stop() ends the listening thread.
 */
#include "local-backend/local_backend.h"
#include "local-backend/ai_image_routes.h"
#include "local-backend/ai_writing_routes.h"
#include "local-backend/appcast_routes.h"
#include "local-backend/background_listener.h"
#include "local-backend/capability_routes.h"
#include "local-backend/cloud_space_routes.h"
#include "local-backend/account_routes.h"
#include "local-backend/export_routes.h"
#include "local-backend/memory_routes.h"
#include "local-backend/pending_post_routes.h"
#include "local-backend/publish_job_routes.h"
#include "local-backend/publisher_config_routes.h"
#include "local-backend/platform_account_routes.h"
#include "local-backend/data_analytics_routes.h"
#include "local-backend/virtual_human_routes.h"
#include "local-backend/global_task_routes.h"
#include "local-backend/studio_routes.h"
#include "local-backend/notification_routes.h"
#include "local-backend/hot_routes.h"
#include "local-backend/creation_action_routes.h"
#include "local-backend/creation_config_routes.h"
#include "local-backend/creation_routes.h"
#include "local-backend/media_routes.h"
#include "local-backend/market_routes.h"
#include "local-backend/template_routes.h"
#include "local-backend/settings_routes.h"
#include "local-backend/task_routes.h"
#include "local-backend/topic_routes.h"
#include "local-backend/workspace_routes.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace ltt::backend {

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Set while a request runs through the back end's own table, so that the server's logger
// (which runs on the same worker thread after the answer) does not record it a second time.
// Aligned like the writable segment's first section: mold 1.10 can place a byte-aligned .tbss a few
// bytes before that segment, and the loader then fails to protect the page below it ("cannot apply
// additional memory protection after relocation") in whichever program the layout falls so.
alignas(8) thread_local bool t_recordedByDispatch = false;

// Splits at every slash and keeps empty segments: "/a/b" gives "", "a", "b", and "/a/" gives "",
// "a", "". A trailing slash therefore changes the segment count, and with it what a pattern
// matches.
std::vector<std::string> pathSegments(const std::string& path)
{
    std::vector<std::string> segments;
    std::size_t from = 0;
    // The comparison includes the end: after a trailing slash `from` equals the size, and substr
    // then yields the last, empty segment.
    while (from <= path.size()) {
        const std::size_t slash = path.find('/', from);
        const std::size_t to = slash == std::string::npos ? path.size() : slash;
        segments.push_back(path.substr(from, to - from));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    return segments;
}

// Whether `path` fits `pattern`, segment by segment; ":name" segments fill `params`.
bool matchRoutePattern(const std::string& pattern, const std::string& path, std::map<std::string, std::string>& params)
{
    // Paths without a parameter are left to the exact lookup in dispatch(), so they cost no
    // splitting here.
    if (pattern.find("/:") == std::string::npos)
        return false;
    const auto wanted = pathSegments(pattern);
    const auto given = pathSegments(path);
    if (wanted.size() != given.size())
        return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!wanted[i].empty() && wanted[i].front() == ':') {
            // A parameter needs text: "/items/:id" fits "/items/7" and sets id to "7", but does
            // not fit "/items/". On a later mismatch the parameters already set stay in `params`,
            // so the caller has to clear it between candidates.
            if (given[i].empty())
                return false;
            params[wanted[i].substr(1)] = given[i];
        } else if (wanted[i] != given[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

// Decodes one form-encoded name or value: "a%2Fb+c" becomes "a/b c". A percent sign without two
// hex digits after it is kept as it stands, so "100%" comes through unchanged and std::stoi never
// sees text it would throw on.
std::string fromHex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Splits the raw query first and decodes afterwards, so an encoded "&" or "=" stays inside its
// value. Order and repeated names are kept, and empty parts are dropped: "a=1&&b" gives ("a", "1")
// and ("b", "").
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        // For the last part find() returns npos, which min() turns into the end of the query;
        // `start` then moves past the size and ends the loop.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string part = query.substr(start, end - start);
        if (!part.empty()) {
            // Only the first "=" separates, so "t=a=b" gives the value "a=b".
            const std::size_t eq = part.find('=');
            if (eq == std::string::npos)
                pairs.emplace_back(fromHex(part), std::string());
            else
                pairs.emplace_back(fromHex(part.substr(0, eq)), fromHex(part.substr(eq + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

namespace {

} // namespace

// --- records -----------------------------------------------------------------------------------

std::string RecordedRequest::header(const std::string& name) const
{
    // The first header of that name wins. An absent header and an empty one both give an empty
    // string; hasHeader() tells them apart.
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); });
}

Json RecordedRequest::json() const
{
    // The false turns parse exceptions off, so a malformed or empty body is marked as discarded
    // and becomes a null value. Handlers therefore find null in call.body rather than being
    // skipped because of an exception.
    Json parsed = Json::parse(body, nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// Success and failure share one envelope of code, msg and data, where code 0 means success.
// Neither ok() nor fail() sets the HTTP status, so a client has to read the code in the body to
// tell them apart.
Reply Reply::ok(Json data, const std::string& msg)
{
    Reply r;
    r.body = Json {{"code", 0}, {"msg", msg}, {"data", std::move(data)}}.dump();
    return r;
}

Reply Reply::fail(int code, const std::string& msg, Json data)
{
    Reply r;
    r.body = Json {{"code", code}, {"msg", msg}, {"data", std::move(data)}}.dump();
    return r;
}

Reply Reply::text(int status, std::string body, std::string contentType)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// Appends one script to the list under the state key; takeScript() removes from the front, so
// scripts are used in the order queued. Keys in `extra` replace "chunks" or "delay" if they carry
// the same name.
void queueScriptedStream(LocalBackend& backend, const std::string& stateKey, std::vector<std::string> chunks,
                         int chunkDelayMs, Json extra)
{
    Json entry = {{"chunks", chunks}, {"delay", chunkDelayMs}};
    if (extra.is_object())
        entry.update(extra);
    backend.withState([&](Json& state) { state[stateKey]["scripts"].push_back(std::move(entry)); });
}

// Reads and removes the oldest script within a single withState() call, so that the two steps are
// not spread over separate accesses to the state. An empty or absent list gives nullopt.
std::optional<Json> takeScript(LocalBackend& backend, const std::string& stateKey)
{
    // The return type is spelled out because the branches return nullptr and a Json, which could
    // not be deduced as one type.
    Json script = backend.withState([&](Json& state) -> Json {
        Json& scripts = state[stateKey]["scripts"];
        if (!scripts.is_array() || scripts.empty())
            return nullptr;
        Json next = scripts.front();
        scripts.erase(scripts.begin());
        return next;
    });
    if (!script.is_object())
        return std::nullopt;
    return script;
}

// The script must contain "chunks" as an array of strings; the delay falls back to 5 milliseconds.
Reply scriptedStreamReply(const Json& script)
{
    return Reply::stream(script["chunks"].get<std::vector<std::string>>(), script.value("delay", 5));
}

std::optional<Reply> takeScriptedStream(LocalBackend& backend, const std::string& stateKey)
{
    if (std::optional<Json> script = takeScript(backend, stateKey))
        return scriptedStreamReply(*script);
    return std::nullopt;
}

Reply Reply::stream(std::vector<std::string> chunks, int chunkDelayMs)
{
    Reply r;
    // Exactly this type: httplib compresses other text types, and its compressor would hold
    // the chunks back until the end of the body.
    r.contentType = "text/event-stream";
    // If the list is empty, dispatch() sends the reply's body as ordinary content instead of a
    // chunked answer.
    r.chunks = std::move(chunks);
    r.chunkDelayMs = chunkDelayMs;
    return r;
}

Reply Reply::unauthorized()
{
    return text(401, LocalBackend::kUnauthorizedBody);
}

// Cuts the body at ascending offsets, and the chunks joined together give the body again. Offsets
// past the end are clamped, and those not beyond the previous cut are skipped, so no chunk is
// empty: "abcdef" at 2, 2, 9 gives "ab" and "cdef".
std::vector<std::string> splitAt(const std::string& body, const std::vector<std::size_t>& offsets)
{
    std::vector<std::string> chunks;
    std::size_t from = 0;
    for (std::size_t offset : offsets) {
        offset = std::min(offset, body.size());
        if (offset > from) {
            chunks.push_back(body.substr(from, offset - from));
            from = offset;
        }
    }
    if (from < body.size())
        chunks.push_back(body.substr(from));
    return chunks;
}

// Cuts into pieces of equal size with the rest in the last one: "abcde" by 2 gives "ab", "cd",
// "e".
std::vector<std::string> splitEvery(const std::string& body, std::size_t size)
{
    std::vector<std::string> chunks;
    for (std::size_t from = 0; from < body.size(); from += std::max<std::size_t>(size, 1))
        chunks.push_back(body.substr(from, size));
    return chunks;
}

// Parses the query anew on each call and returns the first value of that name, decoded. A missing
// parameter and an empty one look the same here; hasParam() separates them.
std::string Call::param(const std::string& name) const
{
    for (const auto& [key, value] : queryPairs(request.query)) {
        if (key == name)
            return value;
    }
    return {};
}

long long Call::intParam(const std::string& name, long long fallback) const
{
    try {
        // std::stoll throws on text without a leading number and on overflow, and both give the
        // fallback. It stops at the first character that is no digit, so "12abc" counts as 12.
        return hasParam(name) ? std::stoll(param(name)) : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string Call::pathParam(const std::string& name) const
{
    const auto it = pathParams.find(name);
    return it == pathParams.end() ? std::string() : it->second;
}

bool Call::hasParam(const std::string& name) const
{
    const auto pairs = queryPairs(request.query);
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == name; });
}

// --- server ------------------------------------------------------------------------------------

LocalBackend::LocalBackend() : m_server(std::make_unique<httplib::Server>()), m_state(seedState())
{
    // One request per connection: an idle kept-alive connection would hold a worker, and hold
    // stop() until its time-out, for nothing on a loopback server.
    m_server->set_keep_alive_max_count(1);
    // A client may also open a spare connection and never send on it; a short read time-out
    // frees its worker (and stop()) within a second instead of five.
    m_server->set_keep_alive_timeout(1);
    m_server->set_read_timeout(1, 0);
    // A request occupies one of these 16 threads until its answer is finished, including the time
    // spent waiting in holdAnswers() or between chunks. That bounds how many answers can be held
    // while others are still served.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response&) {
        // The exchange also clears the flag, so the next request on this thread is judged afresh.
        // Requests answered by plain httplib routes never pass dispatch() and are recorded here.
        if (std::exchange(t_recordedByDispatch, false))
            return;
        keep(record(request));
    });
    // These calls only fill the table and open no socket; that waits for start().
    registerCoreRoutes();
    WorkspaceRoutes::install(*this);
    CloudSpaceRoutes::install(*this);
    AccountRoutes::install(*this);
    AppcastRoutes::install(*this);
    SettingsRoutes::install(*this);
    ExportRoutes::install(*this);
    AIWritingRoutes::install(*this);
    AIImageRoutes::install(*this);
    PendingPostRoutes::install(*this);
    PublishJobRoutes::install(*this);
    PublisherConfigRoutes::install(*this);
    PlatformAccountRoutes::install(*this);
    DataAnalyticsRoutes::install(*this);
    VirtualHumanRoutes::install(*this);
    MemoryRoutes::install(*this);
    CapabilityRoutes::install(*this);
    TaskRoutes::install(*this);
    HotRoutes::install(*this);
    CreationRoutes::install(*this);
    CreationActionRoutes::install(*this);
    CreationConfigRoutes::install(*this);
    MediaRoutes::install(*this);
    TopicRoutes::install(*this);
    MarketRoutes::install(*this);
    TemplateRoutes::install(*this);
    GlobalTaskRoutes::install(*this);
    StudioRoutes::install(*this);
    NotificationRoutes::install(*this);
}

LocalBackend::~LocalBackend()
{
    stop();
}

// Port 0 lets the system choose a free port. Returns the bound port, or -1 if binding fails, in
// which case no thread is started.
int LocalBackend::start(int port)
{
    // Registered last, so that plain httplib routes added before start() are matched first.
    const auto dispatcher = [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    };
    m_server->Get(".*", dispatcher);
    m_server->Post(".*", dispatcher);
    m_server->Put(".*", dispatcher);
    m_server->Patch(".*", dispatcher);
    m_server->Delete(".*", dispatcher);

    m_port = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                       : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port < 0)
        return -1;
    // Binding comes before the thread is started, so the port is already settled when this returns
    // and baseUrl() can be used at once.
    m_thread = listenInBackground(*m_server);
    return m_port;
}

void LocalBackend::stop()
{
    // Does nothing if the server never started or has already been stopped, so the destructor can
    // call it again. The server is told to stop before the join, which would otherwise wait for a
    // listening loop that has no reason to end.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string LocalBackend::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LocalBackend::route(const std::string& method, const std::string& path, Handler handler, Access access)
{
    std::lock_guard lock(m_routesMutex);
    // A second registration for the same method and path replaces the first, so the later one
    // counts.
    m_routes[{method, path}] = Route {std::move(handler), access};
}

// Wraps the route's handler so that its answer waits until `released` returns true, or for 10
// seconds at most. Afterwards it gives the refusal if there is one, else the route's own answer,
// or 404 if the path had no handler.
void LocalBackend::holdAnswers(const std::string& method, const std::string& path, std::function<bool()> released,
                               std::optional<std::string> refusal)
{
    std::lock_guard lock(m_routesMutex);
    Route& route = m_routes[{method, path}];
    // A route held again answers as it did before the first hold.
    Handler answer = m_unheldHandlers.try_emplace({method, path}, route.handler).first->second;
    route.handler = [answer, released = std::move(released), refusal = std::move(refusal)](const Call& call) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (refusal)
            return Reply::fail(1, *refusal);
        return answer ? answer(call) : Reply::text(404, "no such endpoint");
    };
}

RecordedRequest LocalBackend::record(const httplib::Request& request)
{
    RecordedRequest r;
    r.method = request.method;
    r.path = request.path;
    // The query is kept undecoded from the request target, so tests can check the exact encoding a
    // client sent; queryPairs() decodes it when parameters are read.
    const auto q = request.target.find('?');
    if (q != std::string::npos)
        r.query = request.target.substr(q + 1);
    r.body = request.body;
    for (const auto& [k, v] : request.headers)
        r.headers.emplace_back(k, v);
    return r;
}

void LocalBackend::keep(RecordedRequest request)
{
    std::lock_guard lock(m_requestsMutex);
    m_requests.push_back(std::move(request));
}

void LocalBackend::dispatch(const httplib::Request& request, httplib::Response& response)
{
    const RecordedRequest recorded = record(request);
    // Recorded before the handler runs, so waitForRequests() can see a request whose answer is
    // still being held.
    keep(recorded);
    t_recordedByDispatch = true;

    Route route;
    std::map<std::string, std::string> pathParams;
    {
        // The route is copied out under the lock and its handler called after the lock is
        // released. A slow or held handler therefore does not block the matching of other
        // requests, and replacing a route does not disturb a call under way.
        std::lock_guard lock(m_routesMutex);
        const auto it = m_routes.find({request.method, request.path});
        if (it != m_routes.end()) {
            route = it->second;
        } else {
            // Patterns are tried only when no exact path matches, and the first fitting one in
            // table order wins.
            for (const auto& [key, candidate] : m_routes) {
                if (key.first == request.method && matchRoutePattern(key.second, request.path, pathParams)) {
                    route = candidate;
                    break;
                }
                // A failed match may have filled some parameters, which must not reach the handler
                // of the next candidate.
                pathParams.clear();
            }
        }
    }

    Reply reply;
    if (!route.handler) {
        reply = Reply::text(404, Json {{"code", 404}, {"msg", "no such endpoint: " + request.path}, {"data", nullptr}}.dump(),
                            "application/json");
    } else {
        // The whole header value is looked up as the token, with no scheme prefix removed. On open
        // routes the user id can be empty, and the handler still runs.
        const std::string userId = userForToken(recorded.header("Authorization"));
        if (route.access == Access::Token && userId.empty()) {
            reply = Reply::unauthorized();
        } else {
            // An exception from a handler, such as a JSON type error on an unexpected body,
            // becomes a 500 answer carrying its message.
            try {
                reply = route.handler(Call {recorded, recorded.json(), userId, *this, std::move(pathParams)});
            } catch (const std::exception& error) {
                reply = Reply::text(500, std::string("local back end: ") + error.what());
            }
        }
    }
    // Saved before the answer goes out, so the client's next step comes after the write attempt. A
    // failed save does not change the answer.
    if (request.method != "GET")
        saveSnapshot();

    response.status = reply.status;
    // A producer function takes precedence over a chunk list, and a chunk list over a plain body.
    // httplib calls the provider repeatedly; each call sends one chunk, and nullopt from the
    // producer ends the body.
    if (reply.nextChunk) {
        response.set_chunked_content_provider(
            reply.contentType, [produce = reply.nextChunk, delay = reply.chunkDelayMs](std::size_t, httplib::DataSink& sink) {
                std::optional<std::string> chunk;
                do
                    chunk = produce();
                while (chunk && chunk->empty()); // an empty chunk would end a chunked body
                if (!chunk) {
                    sink.done();
                    return true;
                }
                if (delay > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                return sink.write(chunk->data(), chunk->size());
            });
        return;
    }
    if (reply.chunks.empty()) {
        response.set_content(reply.body, reply.contentType.c_str());
        return;
    }
    // The position is shared through a pointer because the provider lambda is not mutable and has
    // to carry it from one call to the next.
    auto next = std::make_shared<std::size_t>(0);
    response.set_chunked_content_provider(
        reply.contentType,
        [chunks = std::move(reply.chunks), delay = reply.chunkDelayMs, drop = reply.dropAfterChunks,
         holdAt = reply.holdAt, release = reply.releaseWhen, next](std::size_t, httplib::DataSink& sink) {
            // Waits before the chunk with index `holdAt`: with 2, chunks 0 and 1 go out first.
            // After 10 seconds the stream goes on without the release.
            if (release && *next == holdAt) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!release() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            while (*next < chunks.size()) {
                const std::string& chunk = chunks[(*next)++];
                if (chunk.empty())
                    continue; // an empty chunk would end a chunked body
                if (delay > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                return sink.write(chunk.data(), chunk.size());
            }
            // Returning false cancels the transfer without the closing chunk, so the client sees a
            // broken connection rather than a complete body.
            if (drop)
                return false;
            sink.done();
            return true;
        });
}

std::vector<RecordedRequest> LocalBackend::requests() const
{
    std::lock_guard lock(m_requestsMutex);
    return m_requests;
}

std::vector<RecordedRequest> LocalBackend::requests(const std::string& path) const
{
    std::vector<RecordedRequest> matching;
    for (auto& r : requests()) {
        if (r.path == path)
            matching.push_back(std::move(r));
    }
    return matching;
}

// Counts requests to any path since the last clearRequests(). The count is checked before the
// deadline, so a zero timeout still looks once, and the lock is released between polls so that
// keep() can add requests.
bool LocalBackend::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        {
            std::lock_guard lock(m_requestsMutex);
            if (m_requests.size() >= count)
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void LocalBackend::clearRequests()
{
    std::lock_guard lock(m_requestsMutex);
    m_requests.clear();
}

// --- state -------------------------------------------------------------------------------------

void LocalBackend::setStorageDomain(const std::string& origin)
{
    withState([&](Json& state) {
        state[kStorageDomainKey] = origin;
        if (!state.contains("users") || !state["users"].is_object())
            return;
        for (auto& [id, user] : state["users"].items()) {
            if (!user.contains("profile") || !user["profile"].contains("configs") || !user["profile"]["configs"].is_object())
                continue;
            Json& configs = user["profile"]["configs"];
            const std::string domain = configs.value("aliyun_domain", std::string());
            // Replaces only an empty domain or an earlier loopback origin, whose port may differ
            // from the present one, for instance in a loaded snapshot. Any other configured domain
            // is kept.
            if (domain.empty() || domain.rfind("http://127.0.0.1:", 0) == 0)
                configs["aliyun_domain"] = origin;
        }
    });
}

Json LocalBackend::seedState()
{
    Json workspace = {{"id", kDemoWorkspaceId},
                      {"name", "我的工作空间"},
                      {"uuid", "9c1f3e7a-2b4d-4a6c-8e0f-1a2b3c4d5e6f"},
                      {"last_view_id", "0"},
                      {"opened", true}};
    Json profile = {{"uuid", kDemoUserId},
                    {"username", "演示用户"},
                    {"email", "demo@lantuotuo.local"},
                    {"icon_url", ""},
                    {"user_workspaces", Json::array({workspace})},
                    {"configs", {{"aliyun_bucket", "local-bucket"}, {"aliyun_endpoint", "127.0.0.1"}, {"aliyun_domain", ""}}},
                    {"total_capacity", 1073741824},
                    {"used_capacity", 0}};
    // Users are keyed by id, each with a profile and a power balance, and tokens map the
    // Authorization value to a user id. The empty storage domain in the profile is filled in by
    // setStorageDomain().
    Json state = Json::object();
    state["users"] = {{kDemoUserId, {{"profile", profile}, {"power", 1000.0}}}};
    state["tokens"] = {{kDemoToken, kDemoUserId}};
    // An empty latest version answers the asking client's own version: never an update.
    state["version"] = {{"latest_version", ""}, {"need_update", false}, {"update_url", ""}, {"force_update", false}};
    return state;
}

Json LocalBackend::state() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

void LocalBackend::setState(Json state)
{
    std::lock_guard lock(m_stateMutex);
    m_state = std::move(state);
}

// Loads the state if the file exists and makes the path the target of later saves. A missing file
// is no error: the present state stays and the first save creates it. If the content is not a JSON
// object, both state and path remain as they were.
bool LocalBackend::useSnapshotFile(const std::string& path, std::string* error)
{
    {
        std::ifstream in(path);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            Json loaded = Json::parse(text.str(), nullptr, false);
            if (loaded.is_discarded() || !loaded.is_object()) {
                if (error)
                    *error = "the snapshot " + path + " is not a JSON object";
                return false;
            }
            std::lock_guard lock(m_stateMutex);
            m_state = std::move(loaded);
        }
    }
    std::lock_guard lock(m_stateMutex);
    m_snapshotPath = path;
    return true;
}

bool LocalBackend::saveSnapshot() const
{
    // Writers take turns because they share one temporary file name. The state lock is held only
    // while the text is made, so requests are not kept waiting for the disk.
    std::lock_guard writer(m_snapshotWriteMutex);
    std::string path;
    std::string text;
    {
        std::lock_guard lock(m_stateMutex);
        // Without a snapshot file there is nothing to save, which counts as success.
        if (m_snapshotPath.empty())
            return true;
        path = m_snapshotPath;
        text = m_state.dump(2);
    }
    // Written beside and renamed over, so a crash never leaves half a snapshot.
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream out(temporary, std::ios::trunc);
        if (!out || !(out << text))
            return false;
    }
    // It holds the tokens.
    std::error_code ignored;
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Gives an empty string for an empty, unknown or malformed token entry, which dispatch() treats as
// not signed in.
std::string LocalBackend::userForToken(const std::string& token) const
{
    if (token.empty())
        return {};
    std::lock_guard lock(m_stateMutex);
    const Json& tokens = m_state.contains("tokens") ? m_state["tokens"] : Json();
    if (!tokens.is_object() || !tokens.contains(token) || !tokens[token].is_string())
        return {};
    return tokens[token].get<std::string>();
}

std::string LocalBackend::issueToken(const std::string& userId)
{
    static std::mt19937_64 random {std::random_device {}()};
    char text[64];
    // Gives text such as "local-1-" followed by 16 hex digits. The serial is not part of the
    // state, so the random part is what sets new tokens apart from those loaded from a snapshot.
    std::snprintf(text, sizeof text, "local-%u-%016llx", ++m_tokenSerial, static_cast<unsigned long long>(random()));
    std::lock_guard lock(m_stateMutex);
    m_state["tokens"][text] = userId;
    return text;
}

void LocalBackend::revokeToken(const std::string& token)
{
    std::lock_guard lock(m_stateMutex);
    if (m_state.contains("tokens") && m_state["tokens"].is_object())
        m_state["tokens"].erase(token);
}

Json LocalBackend::userProfile(const std::string& userId) const
{
    std::lock_guard lock(m_stateMutex);
    // Both keys are checked first because operator[] on a const JSON object must not be used with
    // a missing key. An unknown user gives null, which get-user turns into a failure.
    if (!m_state.contains("users") || !m_state["users"].contains(userId))
        return nullptr;
    return m_state["users"][userId].value("profile", Json());
}

void LocalBackend::setPower(const std::string& userId, double power)
{
    std::lock_guard lock(m_stateMutex);
    // Creates the entry if the user is unknown; it then has a balance but no profile, and
    // userProfile() still gives null for it.
    m_state["users"][userId]["power"] = power;
}

// --- the core services' endpoints ----------------------------------------------------------------

void LocalBackend::registerCoreRoutes()
{
    route("GET", "/api/v1/get-user", [](const Call& call) {
        const Json profile = call.backend.userProfile(call.userId);
        return profile.is_null() ? Reply::fail(1, "用户不存在") : Reply::ok(profile);
    });

    route("GET", "/api/v1/llm/ai-check-power", [](const Call& call) {
        const double power = call.backend.withState([&](const Json& state) {
            const auto users = state.find("users");
            // An unknown user has a balance of 0 rather than an error.
            if (users == state.end() || !users->contains(call.userId))
                return 0.0;
            return (*users)[call.userId].value("power", 0.0);
        });
        return Reply::ok(Json {{"power", power}});
    });

    route(
        "POST", "/api/v1/check-version",
        [](const Call& call) {
            Json version = call.backend.withState([](Json& state) { return state.value("version", Json::object()); });
            // The request body must be a JSON object when this branch runs; for anything else
            // value() throws, and dispatch() answers 500.
            if (version.value("latest_version", std::string()).empty())
                version["latest_version"] = call.body.value("version", std::string());
            return Reply::ok(version);
        },
        Access::Open);
}

} // namespace ltt::backend
