#pragma once

// The local back end with the demo user signed in, for the studio services and holders.

#include "global_task_fixture.h"
#include "local-backend/studio_routes.h"
#include "studio/studios/studio_api_service.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace ltt::studio::test {

class StudioTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kPath = StudioApiServiceImpl::kStudiosPath;

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
    }

    // Every request of the studio list, in order.
    std::vector<std::string> listQueries() const
    {
        std::vector<std::string> queries;
        for (const auto& r : m_backend.requests(kPath))
            if (r.method == "GET")
                queries.push_back(r.query);
        return queries;
    }

    // A route that refuses with `message`.
    void refuse(const std::string& method, const std::string& path, const std::string& message)
    {
        m_backend.route(method, path, [message](const backend::Call&) { return backend::Reply::fail(1, message); });
    }

    // Holds a server thread until `released` is set (at most 10 s), as a slow back end would.
    static void holdUntil(const std::atomic<bool>& released)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::shared_ptr<StudioApiServiceImpl> service = std::make_shared<StudioApiServiceImpl>();
};

} // namespace ltt::studio::test
