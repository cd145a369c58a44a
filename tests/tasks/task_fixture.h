#pragma once

// The planned-task tests: the local back end with its task routes, the demo user signed in, the
// machine zone set for the test, "today" fixed on the back end and a runner clock that moves only
// when told.

#include "fake_runner_clock.h"
#include "local-backend/task_routes.h"
#include "support/backend_test.h"
#include "support/scoped_zone.h"
#include "support/spin.h"
#include "tasks/task_runner_service.h"

#include <QDateTime>
#include <QTimeZone>

#include <ctime>

namespace ltt::tasks::test {

using ltt::test::spinUntil;

using ltt::test::ScopedZone;

inline QCoro::Task<> finishInto(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

inline QCoro::Task<> finishInto(QCoro::Task<bool> task, std::shared_ptr<bool> done)
{
    (void)co_await std::move(task);
    *done = true;
}

// Drives a task without a value to its end on the event loop.
inline void awaitDone(QCoro::Task<>&& task)
{
    auto done = std::make_shared<bool>(false);
    finishInto(std::move(task), done);
    if (!spinUntil([&] { return *done; }))
        throw std::runtime_error("task did not finish in time");
}

// The same for a task whose value the test does not read.
inline void awaitDone(QCoro::Task<bool>&& task)
{
    auto done = std::make_shared<bool>(false);
    finishInto(std::move(task), done);
    if (!spinUntil([&] { return *done; }))
        throw std::runtime_error("task did not finish in time");
}

class TaskTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kToday = "2024-05-01";

    void SetUp() override
    {
        BackendTest::SetUp();
        backend::TaskRoutes::setToday(m_backend, kToday);
        signInDemoUser();
    }

    // 10:00 on the fixed day, local time.
    static QDateTime at(int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second));
    }

    backend::Json addTask(const std::string& title, const QDateTime& when, const std::string& status = "scheduled")
    {
        return backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                            {{"title", title}, {"scheduledTime", toStd(taskWireTime(when))}, {"status", status}});
    }
    void setServerStatus(const std::string& id, const std::string& status)
    {
        m_backend.withState([&](backend::Json& state) {
            for (auto& task : state["plannedTasks"][backend::LocalBackend::kDemoUserId]) {
                if (task["id"] == id)
                    task["status"] = status;
            }
        });
    }
    std::string serverStatus(const std::string& id) { return backend::TaskRoutes::task(m_backend, id)->value("status", std::string()); }

    // The status reports the back end received, as "<id> <status>", in order.
    std::vector<std::string> reports() const
    {
        std::vector<std::string> out;
        for (const auto& request : m_backend.requests()) {
            const auto at = request.path.rfind("/update-status");
            if (request.method == "POST" && at != std::string::npos) {
                const std::string id = request.path.substr(std::string("/api/v1/ai/tasks/").size(),
                                                           at - std::string("/api/v1/ai/tasks/").size());
                out.push_back(id + " " + request.json().value("status", std::string()));
            }
        }
        return out;
    }
    bool waitForReports(std::size_t count) const
    {
        return spinUntil([&] { return reports().size() >= count; });
    }

    ScopedZone m_zone {"Asia/Shanghai"};
};

} // namespace ltt::tasks::test
