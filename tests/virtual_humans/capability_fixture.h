#pragma once

// The ability tests' ground: the virtual-human tests' window and signed-in demo user, the local
// back end's seeded persona and demo studio, and helpers that set its abilities and the studio's
// mount records.

#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "local-backend/capability_routes.h"
#include "virtual_human_fixture.h"

#include <QTest>

#include <initializer_list>
#include <string>
#include <tuple>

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

// A left click in the middle of a shown widget.
inline void clickShown(QWidget* widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The content of the panel opened last, when it is a T.
template <typename T>
T* topContent()
{
    ModalPanel* panel = topPanel();
    return panel ? qobject_cast<T*>(panel->content()) : nullptr;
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

    static constexpr const char* kStudio = backend::CapabilityRoutes::kDemoStudioId;
    static constexpr const char* kStudioName = "林晓的内容工作室";
    static constexpr const char* kMountsPath = "/api/v1/ai/studio-v2/studios/studio-demo-1/soft-capabilities";

    // The demo studio's mount records from now on: (mount id, ability id, enabled), of the
    // seeded persona unless another is named.
    void setMounts(std::initializer_list<std::tuple<std::string, std::string, bool>> records,
                   const std::string& persona = kPersona)
    {
        backend::Json list = backend::Json::array();
        for (const auto& [id, ability, enabled] : records)
            list.push_back(backend::CapabilityRoutes::mount(id, kStudio, persona, ability, enabled));
        backend::CapabilityRoutes::setMounts(m_backend, kStudio, std::move(list));
    }

    void addMount(const std::string& id, const std::string& ability, bool enabled, const std::string& persona)
    {
        backend::Json list = backend::CapabilityRoutes::mounts(m_backend, kStudio);
        for (backend::Json& m : list)
            m.erase("soft_capability");
        list.push_back(backend::CapabilityRoutes::mount(id, kStudio, persona, ability, enabled));
        backend::CapabilityRoutes::setMounts(m_backend, kStudio, std::move(list));
    }

    static int toastCount(ToastKind kind)
    {
        int n = 0;
        for (const ShownToast& t : shownToasts())
            n += t.kind == kind;
        return n;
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
