#pragma once

// A listener in front of a stand-in's HTTP server that keeps every connection's bytes as they
// arrived. The server's parser keeps headers in a map sorted by name and splits multipart bodies;
// the sites' checks need the order and the letter case the client wrote, and the body whole.
//
// Each accepted connection is passed byte for byte to the server on a connection of its own; the
// bytes a client sent are kept under the local port of that inner connection, which the server
// reports as the request's remote port. The server answers one request per connection, so the
// bytes kept under a port are one request.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ltt::backend {

class RawRequestTap {
public:
    // A request as it arrived: the request line, the header lines in order, the body unparsed.
    struct RawRequest {
        std::string requestLine;
        std::vector<std::string> headerLines; // "Name: value", as written
        std::string body;

        // The header names in arrival order, as written.
        std::vector<std::string> headerNames() const;
    };

    RawRequestTap() = default;
    ~RawRequestTap();
    RawRequestTap(const RawRequestTap&) = delete;
    RawRequestTap& operator=(const RawRequestTap&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free one) and passes connections to 127.0.0.1:`innerPort`.
    // Returns the port listened on, or -1.
    int start(int port, int innerPort);
    void stop();

    // The request whose inner connection has the local port `innerConnectionPort`, once its head
    // has arrived; none for another port.
    std::optional<RawRequest> request(int innerConnectionPort) const;

private:
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void acceptLoop();
    void pass(int client);
    // Joins the connections that have ended, so that a long session keeps no finished threads.
    void reapLocked();

    int m_listener = -1;
    int m_innerPort = 0;
    std::atomic<bool> m_stopping {false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<Connection> m_connections;
    std::map<int, std::string> m_bytes; // inner connection's local port -> what the client sent
};

} // namespace ltt::backend
