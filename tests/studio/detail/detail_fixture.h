#pragma once

// The member screens' ground (local back end, demo user, window, page holder) with what the
// detail page's tests add: the recorded bodies, a held route and the buttons found by text.

#include "studio/members/members_view_fixture.h"

#include "kit/buttons.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace ltt::studio::test {

class DetailTest : public MembersViewTest {
protected:
    static std::string studioPath(const std::string& tail = {})
    {
        return std::string(StudioApiServiceImpl::kStudiosPath) + "/" + kStudioId + tail;
    }
    std::vector<backend::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        std::vector<backend::RecordedRequest> out;
        for (const auto& r : m_backend.requests(path))
            if (r.method == method)
                out.push_back(r);
        return out;
    }
    void refuse(const std::string& method, const std::string& path, const std::string& message)
    {
        m_backend.route(method, path, [message](const backend::Call&) { return backend::Reply::fail(1, message); });
    }
    // Holds the route's answer (a refusal) until `released` is set, at most 10 s.
    void holdRefusing(const std::string& method, const std::string& path, std::shared_ptr<std::atomic<bool>> released)
    {
        m_backend.route(method, path, [released](const backend::Call&) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!*released && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return backend::Reply::fail(1, "late");
        });
    }
    static AppButton* buttonWithText(const QWidget* root, const QString& text)
    {
        if (!root)
            return nullptr;
        for (AppButton* b : root->findChildren<AppButton*>())
            if (b->text() == text && b->isVisibleTo(root->window()))
                return b;
        return nullptr;
    }
    // The studio's stored record on the back end, changed by `change`.
    void changeStoredStudio(const std::function<void(backend::Json&)>& change)
    {
        backend::Json studios = backend::StudioRoutes::studios(m_backend);
        for (backend::Json& s : studios)
            if (s.value("id", std::string()) == kStudioId)
                change(s);
        backend::StudioRoutes::setStudios(m_backend, studios);
    }
};

} // namespace ltt::studio::test
