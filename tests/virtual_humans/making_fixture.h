#pragma once

// The ground of the persona-making tests: the virtual-human tests' window and back end, and a
// host that provides a list holder and a points holder to the form under test, as the page and
// the root view do.

#include "core/user_bloc.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"
#include "virtual_human_fixture.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QVBoxLayout>

#include <algorithm>

namespace ltt::test {

class PersonaMakingTest : public VirtualHumanTest {
protected:
    static constexpr const char* kCreatePath = "/api/v1/ai/create-simple-virtual-human";
    static constexpr const char* kUpdatePath = "/api/v1/ai/update-simple-virtual-human";
    static constexpr const char* kGeneratePath = "/api/v1/ai/generate-complete-virtual-human";
    static constexpr const char* kPropertyPath = "/api/v1/ai/generate-virtual-human-property";
    static constexpr const char* kDomainsPath = "/api/v1/ai/get-all-creation-domains";

    void SetUp() override
    {
        VirtualHumanTest::SetUp();
        m_host = host(new QWidget);
        new QVBoxLayout(m_host);
        m_host->layout()->setContentsMargins(0, 0, 0, 0);
        HolderProvider::on(m_host)->provide(m_list);
        HolderProvider::on(m_host)->provide(m_points);
    }

    void TearDown() override
    {
        m_list->close();
        m_points->close();
        VirtualHumanTest::TearDown();
    }

    // Puts `form` into the providing host.
    template <typename W>
    W* place(W* form)
    {
        m_host->layout()->addWidget(form);
        form->show();
        return form;
    }

    bool toastShown(const QString& message) const
    {
        const std::vector<ShownToast> toasts = shownToasts(m_window.get());
        return std::any_of(toasts.begin(), toasts.end(), [&](const ShownToast& t) { return t.message == message; });
    }

    bool waitForToast(const QString& message) const
    {
        return spinUntil([&] { return toastShown(message); });
    }

    backend::Json lastBody(const std::string& path) const
    {
        const auto requests = m_backend.requests(path);
        return requests.empty() ? backend::Json() : requests.back().json();
    }

    std::shared_ptr<virtual_humans::AIVirtualHumanBloc> m_list = std::make_shared<virtual_humans::AIVirtualHumanBloc>();
    std::shared_ptr<UserBloc> m_points = std::make_shared<UserBloc>();
    QWidget* m_host = nullptr;
};

} // namespace ltt::test
