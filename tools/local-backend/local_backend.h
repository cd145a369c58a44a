#pragma once

// A stand-in for the product's back end on 127.0.0.1: the {code, msg, data} envelope, tokens,
// and in-memory state with an optional JSON snapshot file.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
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
};

class LocalBackend {
public:
    LocalBackend();
    ~LocalBackend();

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or -1.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string baseUrl() const;

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    httplib::Server& server() { return *m_server; }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
};

} // namespace ltt::backend
