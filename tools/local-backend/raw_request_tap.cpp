/*
 * Relays TCP connections on the loopback address to an inner server and keeps the bytes each
 * client sent, exactly as they came. start opens the listener and a thread running acceptLoop,
 * which gives each client a thread of its own in pass. The bytes are filed under the local port of
 * the inner connection, which the server sees as its peer's port and can hand to request while it
 * is still answering. m_mutex guards both the bytes and the list of connections.
 */
#include "local-backend/raw_request_tap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace ltt::backend {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int localPort(int socket)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer show up as
// a failed send instead of a SIGPIPE that would end the process.
bool sendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

} // namespace

// Names keep the order and the letter case they were sent in. A line without a colon is returned
// whole.
std::vector<std::string> RawRequestTap::RawRequest::headerNames() const
{
    std::vector<std::string> names;
    for (const std::string& line : headerLines)
        names.push_back(line.substr(0, line.find(':')));
    return names;
}

RawRequestTap::~RawRequestTap()
{
    stop();
}

// Returns the port really bound, so port 0 lets the system choose a free one; -1 means failure,
// with no thread started.
int RawRequestTap::start(int port, int innerPort)
{
    m_innerPort = innerPort;
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return -1;
    const int reuse = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in address = loopback(port);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 64) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return -1;
    }
    m_acceptor = std::thread([this] { acceptLoop(); });
    return localPort(m_listener);
}

// The order matters. The acceptor is joined first, so that it neither polls a closed descriptor
// nor adds connections after the list has been taken.
void RawRequestTap::stop()
{
    if (m_stopping.exchange(true))
        return;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listener >= 0)
        ::close(m_listener);
    std::vector<Connection> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    // Joined without the lock: pass takes m_mutex to drop its bytes at the end, so waiting for it
    // under the lock would never finish.
    for (Connection& connection : connections)
        connection.thread.join();
}

// The caller holds m_mutex. Joining under it is fine here because `done` is set only after pass
// has returned and needs the lock no more.
void RawRequestTap::reapLocked()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void RawRequestTap::acceptLoop()
{
    while (!m_stopping) {
        pollfd waiting {m_listener, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stopping even when no client comes.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(m_mutex);
        reapLocked();
        // Shared by the thread and the list entry, so the flag stays in place when the vector
        // moves its entries.
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_connections.push_back({std::thread([this, client, done] {
                                     pass(client);
                                     *done = true;
                                 }),
                                 done});
    }
}

void RawRequestTap::pass(int client)
{
    const int inner = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(m_innerPort);
    if (inner < 0 || ::connect(inner, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (inner >= 0)
            ::close(inner);
        ::close(client);
        return;
    }
    const int key = localPort(inner);
    {
        std::lock_guard lock(m_mutex);
        // The system may hand out a port again, so the entry starts empty.
        m_bytes[key].clear();
    }
    bool clientOpen = true;
    char buffer[65536];
    while (!m_stopping) {
        pollfd sides[2] {{client, short(clientOpen ? POLLIN : 0), 0}, {inner, POLLIN, 0}};
        if (::poll(sides, 2, 50) <= 0)
            continue;
        if (clientOpen && (sides[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                // Only the sending half towards the server is shut; its answer can still travel
                // back to the client.
                clientOpen = false;
                ::shutdown(inner, SHUT_WR);
            } else {
                // Kept before it is passed on: by the time the server has read a request, its
                // bytes are here.
                {
                    std::lock_guard lock(m_mutex);
                    m_bytes[key].append(buffer, std::size_t(got));
                }
                if (!sendAll(inner, buffer, std::size_t(got)))
                    break;
            }
        }
        if (sides[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(inner, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(client, buffer, std::size_t(got)))
                break;
        }
    }
    ::close(inner);
    ::close(client);
    // The answer has gone out; the server is done with this request.
    std::lock_guard lock(m_mutex);
    m_bytes.erase(key);
}

// Empty when the port is unknown, the connection has ended or the blank line after the headers has
// not arrived. The body is whatever has come in so far.
std::optional<RawRequestTap::RawRequest> RawRequestTap::request(int innerConnectionPort) const
{
    std::string bytes;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_bytes.find(innerConnectionPort);
        if (found == m_bytes.end())
            return std::nullopt;
        bytes = found->second;
    }
    const std::size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return std::nullopt;
    RawRequest raw;
    std::size_t at = bytes.find("\r\n");
    raw.requestLine = bytes.substr(0, at);
    // `at` is the line break before the next header. For "GET / HTTP/1.1", a break, "A: 1" and the
    // blank line, it starts at 14, takes the 4 characters from 16 and stops at 20, where the head
    // ends.
    while (at < headEnd) {
        const std::size_t next = bytes.find("\r\n", at + 2);
        raw.headerLines.push_back(bytes.substr(at + 2, next - at - 2));
        at = next;
    }
    raw.body = bytes.substr(headEnd + 4);
    return raw;
}

} // namespace ltt::backend
