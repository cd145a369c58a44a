#pragma once

// The account tests' ground: the local back end with BASE_URL pointed at it, nobody signed in,
// a relaunch handler that counts, and a shown window for the pages, dialogs and toasts.

#include "core/relaunch.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "local-backend/account_routes.h"
#include "support/backend_test.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace ltt::test {

class AccountTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        m_relaunches = std::make_shared<int>(0);
        setRelaunchHandler([count = m_relaunches] { ++*count; });
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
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
        setRelaunchHandler({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }

    // Puts `page` into the shown window.
    template <typename W>
    W* host(W* page)
    {
        m_window->layout()->addWidget(page);
        page->show();
        return page;
    }

    int relaunches() const { return *m_relaunches; }

    std::size_t requestCount(const std::string& path) const { return m_backend.requests(path).size(); }

    bool waitForRequests(const std::string& path, std::size_t count, int timeoutMs = 5000)
    {
        return spinUntil([&] { return requestCount(path) >= count; }, timeoutMs);
    }

    std::string demoUserId() const { return backend::LocalBackend::kDemoUserId; }

    std::shared_ptr<int> m_relaunches;
    std::unique_ptr<QWidget> m_window;
};

// The panel opened last, or none.
inline ModalPanel* topPanel()
{
    const auto panels = ModalPanel::openPanels();
    return panels.empty() ? nullptr : panels.back();
}

} // namespace ltt::test
