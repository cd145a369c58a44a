#pragma once

#include "local-backend/background_listener.h"

#include <httplib.h>

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace ltt::test {

// An HTTP server on 127.0.0.1 with an ephemeral port, for the downloads and pages of one test.
// Routes are added before start(); every request's path is counted.
class LoopbackServer {
public:
    LoopbackServer()
    {
        // Qt keeps connections open; a server waiting for them to idle out would stall each test.
        m_server.set_keep_alive_max_count(1);
        m_server.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard lock(m_mutex);
            ++m_hits[request.path];
        });
    }
    ~LoopbackServer()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    httplib::Server& server() { return m_server; }

    void start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = backend::listenInBackground(m_server);
    }

    QString url(const std::string& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromStdString(path));
    }

    int hits(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_hits;
};

} // namespace ltt::test
