#pragma once

// The local back end with the demo user signed in and a notification holder of its own, for the
// service, the holder and the views.

#include "studio/notifications/notification_cubit.h"
#include "support/backend_test.h"
#include "local-backend/notification_routes.h"

#include <memory>

namespace ltt::studio::test {

inline QCoro::Task<> markNotificationTaskDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// Drives a task without a value to its end on the event loop.
inline void finish(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    (void)markNotificationTaskDone(std::move(task), done);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return *done; }));
}

class NotificationTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kPath = NotificationApiService::kBasePath;

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_cubit = std::make_shared<NotificationCubit>();
        m_cubit->subscribe(m_cubit.get(), [this](const NotificationListState& s) { m_states.push_back(s); });
    }
    void TearDown() override
    {
        m_cubit->close();
        BackendTest::TearDown();
    }

    static std::string demoUser() { return backend::LocalBackend::kDemoUserId; }
    // `count` more unread notifications of the demo user, newest last.
    void addUnread(int count)
    {
        for (int i = 0; i < count; ++i)
            backend::NotificationRoutes::add(m_backend, demoUser(), {{"title", "未读 " + std::to_string(i)}});
    }
    std::vector<backend::RecordedRequest> requestsOf(const std::string& tail = {}) const
    {
        return m_backend.requests(std::string(kPath) + tail);
    }
    // The error texts of the states seen, as UTF-8 so that a failure prints them readably.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        for (const NotificationListState& s : m_states) {
            if (s.errorMessage)
                out.push_back(s.errorMessage->toStdString());
        }
        return out;
    }
    static QStringList idsOf(const std::vector<StudioNotification>& list)
    {
        QStringList ids;
        for (const StudioNotification& n : list)
            ids << n.id;
        return ids;
    }

    std::shared_ptr<NotificationCubit> m_cubit;
    std::vector<NotificationListState> m_states;
};

} // namespace ltt::studio::test
