#pragma once

// A stand-in for the product's back end on 127.0.0.1: the {code, msg, data} envelope, login
// tokens with HTTP 401 for a bad one, streamed answers, and in-memory state with an optional
// JSON snapshot file. Tests register extra routes at any time and read the recorded requests.
//
// Routes come in two kinds. Those added with route() go through the back end's own table:
// they are recorded before they run, check the token and may be added while the server runs.
// Plain httplib routes added to server() before start() keep working and take precedence.

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace ltt::backend {

using Json = nlohmann::ordered_json;

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query; // raw query string without "?"
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The body parsed as JSON, or null.
    Json json() const;
};

// What a route answers.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // When set, the body is these chunks, each written on its own with chunked transfer
    // encoding, `chunkDelayMs` apart so that they reach the client as separate reads.
    std::vector<std::string> chunks;
    int chunkDelayMs = 0;
    // Closes the connection after the chunks instead of ending the body properly.
    bool dropAfterChunks = false;
    // When set, the chunk at `holdAt` and those after it wait until `releaseWhen` answers true
    // (at most 10 s), as a stream waits for an event on the server's side.
    std::size_t holdAt = 0;
    std::function<bool()> releaseWhen;
    // When set, the body is what this answers, one chunk a call, `chunkDelayMs` apart, until it
    // answers none: a stream whose rest depends on what happens while it runs (a stop, say).
    std::function<std::optional<std::string>()> nextChunk;

    static Reply ok(Json data = nullptr, const std::string& msg = "success");
    static Reply fail(int code, const std::string& msg, Json data = nullptr);
    static Reply text(int status, std::string body, std::string contentType = "text/plain; charset=utf-8");
    static Reply stream(std::vector<std::string> chunks, int chunkDelayMs = 5);
    static Reply unauthorized();
};

// `body` cut before each of the given byte offsets (ascending), e.g. {1, 4} -> [0,1) [1,4) [4,end).
// name -> value of a raw query, each percent-decoded ("+" as a blank); a bare name has "".
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& query);

std::vector<std::string> splitAt(const std::string& body, const std::vector<std::size_t>& offsets);
// `body` in chunks of `size` bytes (the last one shorter).
std::vector<std::string> splitEvery(const std::string& body, std::size_t size);

class LocalBackend;

// Streams a test queued for a streamed endpoint, under `stateKey` of the state: the next request
// answers the oldest one exactly.
// `extra` members are kept with the queued stream for the route that takes it.
void queueScriptedStream(LocalBackend& backend, const std::string& stateKey, std::vector<std::string> chunks,
                         int chunkDelayMs, Json extra = Json::object());
// The oldest queued stream as queued ({"chunks", "delay"} and the extra members), taken off the
// queue; none when nothing is queued.
std::optional<Json> takeScript(LocalBackend& backend, const std::string& stateKey);
// The reply that streams a queued script's chunks.
Reply scriptedStreamReply(const Json& script);
// The oldest queued stream's reply, taken off the queue; none when nothing is queued.
std::optional<Reply> takeScriptedStream(LocalBackend& backend, const std::string& stateKey);

// One request as a route handler sees it.
struct Call {
    const RecordedRequest& request;
    Json body;          // the JSON body, or null when there is none or it is malformed
    std::string userId; // the token's user; empty on an open route without a valid token
    LocalBackend& backend;
    // The segments a route's ":name" parts matched ("/api/v1/ai/tasks/:taskId" -> {"taskId", "7"}).
    std::map<std::string, std::string> pathParams = {};

    // The decoded value of a query parameter ("" when absent).
    std::string param(const std::string& name) const;
    bool hasParam(const std::string& name) const;
    // A query parameter read as a whole number; `fallback` when absent or not a number.
    long long intParam(const std::string& name, long long fallback) const;
    // The segment a ":name" part of the route matched ("" when the route has none of that name).
    std::string pathParam(const std::string& name) const;
};

enum class Access {
    Token, // a missing or unknown token answers HTTP 401
    Open,  // no token needed (a known one still names the user)
};

class LocalBackend {
public:
    using Handler = std::function<Reply(const Call&)>;

    static constexpr const char* kDemoToken = "local-demo-token";
    // User uuids are 19 decimal digits, as the service gives them: with the 13 characters of the
    // cookie key piece they make the 32-byte key that encrypts a bound account's cookies.
    static constexpr const char* kDemoUserId = "7301946285513042689";
    static constexpr const char* kDemoWorkspaceId = "1";
    static constexpr const char* kUnauthorizedBody = "token is invalid or has expired";

    // Seeds the demo user; the endpoints of the core services are registered.
    LocalBackend();
    ~LocalBackend();

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or -1.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string baseUrl() const;

    // Adds or replaces the handler of `method` and `path` (without query). A segment ":name"
    // matches any one non-empty segment, handed to the handler as Call::pathParam(name); an exact
    // path wins over a pattern.
    void route(const std::string& method, const std::string& path, Handler handler, Access access = Access::Token);
    // Holds every answer of the route registered as `method` and `path` until `released` answers
    // true (at most 10 s), then answers as the route did, or refuses with `refusal` when given: a
    // slow back end, for tests that leave a page while it waits.
    void holdAnswers(const std::string& method, const std::string& path, std::function<bool()> released,
                     std::optional<std::string> refusal = std::nullopt);

    std::vector<RecordedRequest> requests() const;
    // The requests of one path, in order.
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Waits until at least `count` requests were recorded; answers whether they were.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clearRequests();

    // --- state ---------------------------------------------------------------------------
    // The whole state is one JSON document, so a snapshot is a plain file:
    // {"users": {id: {"profile": {...}, "power": n}}, "tokens": {token: id}, "version": {...}, ...}
    // Later endpoints keep their own keys in it.
    template <typename F>
    auto withState(F&& change)
    {
        std::lock_guard lock(m_stateMutex);
        return change(m_state);
    }
    Json state() const;
    void setState(Json state);
    static Json seedState();

    // Reads the snapshot when it exists and writes it after every request that may change the
    // state (anything but GET). Answers false with `error` set for an unreadable file.
    bool useSnapshotFile(const std::string& path, std::string* error = nullptr);
    bool saveSnapshot() const;

    // The user of a token, or "" for an unknown one.
    std::string userForToken(const std::string& token) const;
    // A fresh token for the user (a sign-in).
    std::string issueToken(const std::string& userId);
    void revokeToken(const std::string& token);
    // The user's profile as the back end answers it (without a token), or null.
    Json userProfile(const std::string& userId) const;
    void setPower(const std::string& userId, double power);
    // Public object addresses are the storage domain, "/" and the key. Every user gets this
    // domain: those in the state now (an empty one or one of an earlier run's stand-in on
    // 127.0.0.1 is replaced) and those who sign up later.
    void setStorageDomain(const std::string& origin);
    static constexpr const char* kStorageDomainKey = "storage_domain";

    httplib::Server& server() { return *m_server; }

private:
    struct Route {
        Handler handler;
        Access access = Access::Token;
    };

    void registerCoreRoutes();
    void dispatch(const httplib::Request& request, httplib::Response& response);
    static RecordedRequest record(const httplib::Request& request);
    void keep(RecordedRequest request);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;

    mutable std::mutex m_routesMutex;
    std::map<std::pair<std::string, std::string>, Route> m_routes;
    std::map<std::pair<std::string, std::string>, Handler> m_unheldHandlers;

    mutable std::mutex m_requestsMutex;
    std::vector<RecordedRequest> m_requests;

    mutable std::mutex m_stateMutex;
    Json m_state;
    std::string m_snapshotPath;
    // One snapshot writer at a time, each taking the state once it may write: requests served on
    // several threads share the one temporary file, and a writer holding an older copy must not
    // rename it over a newer one.
    mutable std::mutex m_snapshotWriteMutex;
    std::atomic<unsigned> m_tokenSerial {0};
};

} // namespace ltt::backend
