#pragma once

// The local back end with the demo user signed in, for the task service and the task list holder.

#include "studio/tasks/global_task_api_service.h"
#include "support/backend_test.h"
#include "local-backend/global_task_routes.h"

#include <memory>

namespace ltt::studio::test {

inline QCoro::Task<> markWhenDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// Drives a task without a value to its end on the event loop.
inline void finish(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    (void)markWhenDone(std::move(task), done);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return *done; }));
}

class GlobalTaskTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kPath = GlobalTaskApiService::kBasePath;

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
    }

    std::vector<backend::RecordedRequest> listRequests() const { return m_backend.requests(kPath); }
    void refuse(const std::string& operation, const std::string& message)
    {
        backend::GlobalTaskRoutes::refuse(m_backend, operation, message);
    }
};

} // namespace ltt::studio::test
