#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace ltt::backend {

// Runs a bound server's loop on a thread of its own and returns once the loop runs: httplib
// drops a stop() that comes before it, and joining the thread would then wait for ever (a test
// that makes no request can end that soon on a loaded machine).
inline std::thread listenInBackground(httplib::Server& server)
{
    std::thread thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread;
}

} // namespace ltt::backend
