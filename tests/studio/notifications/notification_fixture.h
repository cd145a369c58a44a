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

#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "shell/provided_holders.h"
#include "studio/notifications/ui/notification_button.h"
#include "studio/notifications/ui/notification_center.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::studio::test {

// Stands in for the studio home's header until that page exists: it provides the holder to what
// it holds, as the home's route does, and its bell opens the centre below itself.
class StudioHeaderStandIn : public QWidget {
public:
    explicit StudioHeaderStandIn(std::shared_ptr<NotificationCubit> holder, QWidget* parent = nullptr) : QWidget(parent)
    {
        HolderProvider::on(this)->provide<NotificationCubit>(holder);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 24, 12);
        row->addStretch(1);
        m_button = createHomeNotificationButton(holder);
        row->addWidget(m_button);
    }
    NotificationButton* button() const { return m_button; }
    // The centre's panel while it is open.
    ModalPanel* centerPanel() const
    {
        for (ModalPanel* panel : ModalPanel::openPanels()) {
            if (qobject_cast<NotificationCenter*>(panel->content()))
                return panel;
        }
        return nullptr;
    }
    NotificationCenter* center() const
    {
        ModalPanel* panel = centerPanel();
        return panel ? qobject_cast<NotificationCenter*>(panel->content()) : nullptr;
    }

private:
    NotificationButton* m_button;
};

class NotificationViewTest : public NotificationTest {
protected:
    void SetUp() override
    {
        NotificationTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        auto* column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_header = new StudioHeaderStandIn(m_cubit);
        column->addWidget(m_header);
        column->addStretch(1);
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
        NotificationTest::TearDown();
    }

    std::unique_ptr<QWidget> m_window;
    StudioHeaderStandIn* m_header = nullptr;
};

} // namespace ltt::studio::test
