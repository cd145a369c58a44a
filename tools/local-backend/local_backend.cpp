#include "local-backend/local_backend.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cctype>

namespace ltt::backend {

std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size()
            && std::equal(key.begin(), key.end(), name.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
            return value;
    }
    return {};
}

LocalBackend::LocalBackend() : m_server(std::make_unique<httplib::Server>())
{
    m_server->set_logger([this](const httplib::Request& req, const httplib::Response&) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        const auto q = req.target.find('?');
        if (q != std::string::npos)
            r.query = req.target.substr(q + 1);
        r.body = req.body;
        for (const auto& [k, v] : req.headers)
            r.headers.emplace_back(k, v);
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(r));
    });
}

LocalBackend::~LocalBackend()
{
    stop();
}

int LocalBackend::start(int port)
{
    m_port = port == 0 ? m_server->bind_to_any_port("127.0.0.1") : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port < 0)
        return -1;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void LocalBackend::stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string LocalBackend::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<RecordedRequest> LocalBackend::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LocalBackend::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace ltt::backend
