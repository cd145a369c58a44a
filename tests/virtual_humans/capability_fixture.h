#pragma once

// The ability tests' ground: the virtual-human tests' window and signed-in demo user, the local
// back end's seeded persona, and helpers that set its abilities and make a route refuse.

#include "local-backend/capability_routes.h"
#include "shell/kit/toasts.h"
#include "virtual_human_fixture.h"

#include <string>

namespace ltt::test {

inline QCoro::Task<int> finishedAsValue(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return 0;
}

// awaitTask for a task without a value.
inline void awaitDone(QCoro::Task<>&& task)
{
    (void)awaitTask(finishedAsValue(std::move(task)));
}

class CapabilityTest : public VirtualHumanTest {
protected:
    static constexpr const char* kPersona = backend::CapabilityRoutes::kDemoPersonaId;
    static constexpr const char* kListPath = "/api/v1/ai/capabilities/virtual-humans/vh-own-1/soft";

    static std::string softPath(const std::string& id) { return "/api/v1/ai/capabilities/soft/" + id; }

    // `count` abilities "能力 1" … of the seeded persona, the first active and the rest alternating.
    void seedAbilities(int count)
    {
        backend::Json list = backend::Json::array();
        for (int i = 1; i <= count; ++i)
            list.push_back(backend::CapabilityRoutes::capability("c" + std::to_string(i), kPersona, "能力 " + std::to_string(i),
                                                                 "提示词内容第 " + std::to_string(i) + " 条，足够长了",
                                                                 i % 2 ? "active" : "inactive"));
        backend::CapabilityRoutes::setCapabilities(m_backend, kPersona, std::move(list));
    }

    static bool toastShown(const QString& message)
    {
        for (const ShownToast& t : shownToasts())
            if (t.message == message)
                return true;
        return false;
    }
};

} // namespace ltt::test
