#pragma once

// The virtual-human tests' ground: the local back end with the demo user signed in, a shown
// window for the page, its dialogs and toasts, and helpers that set the personas it answers.

#include "local-backend/virtual_human_routes.h"
#include "shell/kit/modal_panel.h"
#include "shell/kit/overlay.h"
#include "support/backend_test.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace ltt::test {

class VirtualHumanTest : public BackendTest {
protected:
    static constexpr const char* kListPath = "/api/v1/ai/virtual-humans";
    static constexpr const char* kDeletePath = "/api/v1/ai/delete-simple-virtual-human";

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        new QVBoxLayout(m_window.get());
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
    }

    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        Overlay::setDefaultWindow(nullptr);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }

    template <typename W>
    W* host(W* page)
    {
        m_window->layout()->addWidget(page);
        page->show();
        return page;
    }

    // A persona in the back end's form.
    static backend::Json persona(const std::string& id, const std::string& owner, const std::string& name = "某人")
    {
        return {{"id", id}, {"owner_id", owner}, {"width", 0}, {"height", 0}, {"name", name}, {"title", "科技"},
                {"hint_text", "你好"}, {"animation", ""}, {"property", nullptr}, {"memory", nullptr}};
    }

    void setPersonas(backend::Json list) { backend::VirtualHumanRoutes::setVirtualHumans(m_backend, std::move(list)); }

    // Makes the list endpoint answer `reply` from now on.
    void answerList(backend::Reply reply)
    {
        m_backend.route("GET", kListPath, [reply](const backend::Call&) { return reply; });
    }

    std::size_t requestCount(const std::string& path) const { return m_backend.requests(path).size(); }

    std::unique_ptr<QWidget> m_window;
};

} // namespace ltt::test
