// Pictures of the bell, the centre and the detail dialog in both themes, for a person to look at.
// Runs only when LTT_NOTIFICATION_SCREENSHOTS names a folder to write them to.

#include "notification_fixture.h"

#include "kit/theme.h"
#include "shell/root_app.h"
#include "studio/notifications/ui/notification_detail_dialog.h"
#include "support/screenshots.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

using backend::NotificationRoutes;
using test::finish;

// Joins the notification view fixture to the screenshot base, so a test has the header, cubit,
// backend and window of the first and the skip check and shot paths of the second.
class NotificationScreenshots : public ltt::test::NamedFolderScreenshots<test::NotificationViewTest> {
protected:
    NotificationScreenshots()
        : NamedFolderScreenshots("LTT_NOTIFICATION_SCREENSHOTS")
    {
    }

    void SetUp() override
    {
        // The base goes first because it may skip the test. A skip inside it returns only from
        // that call, so it has to be asked about here before any more is set up.
        NamedFolderScreenshots::SetUp();
        if (IsSkipped())
            return;
        applyApplicationStyle();
    }

    void save(const QString& name)
    {
        // Runs the event loop for 400 ms so that pending layouts and running animations can move
        // on before the window is grabbed.
        ltt::test::spinFor(400);
        m_window->grab().save(shotPath(name));
    }
};

TEST_F(NotificationScreenshots, centreDetailAndBellInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // Holding the list reply keeps the first load unfinished, which is when the placeholders
        // show. The hold must be lifted before finish() waits for the refresh.
        NotificationRoutes::hold(m_backend, "list", true);
        auto refresh = m_cubit->refresh();
        QTest::mouseClick(m_header->button(), Qt::LeftButton);
        save(QStringLiteral("notification-centre-placeholders-") + theme);
        NotificationRoutes::hold(m_backend, "list", false);
        finish(std::move(refresh));
        NotificationRoutes::add(m_backend, demoUser(), {{"title", "新任务已完成"}, {"type", "task_completed"}});
        finish(m_cubit->refreshUnreadCounts());
        save(QStringLiteral("notification-centre-banner-") + theme);

        // Loads the unread ones only. Marking them all as read then leaves that filter nothing to
        // show, which gives the empty view.
        finish(m_cubit->loadNotifications(false));
        finish(m_cubit->markAllAsRead());
        save(QStringLiteral("notification-centre-empty-") + theme);

        finish(m_cubit->loadNotifications());
        // Opens the first deadline warning that carries a task. If none matches, the picture is
        // taken without a dialog.
        for (const StudioNotification& n : m_cubit->state().notifications) {
            if (n.task && n.type == NotificationType::taskDeadlineWarning) {
                openModalPanel(new NotificationDetailDialog(n), m_window.get());
                break;
            }
        }
        save(QStringLiteral("notification-detail-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // Everything was marked as read above, so the bell needs a new unread one to have its dot.
        NotificationRoutes::add(m_backend, demoUser(), {{"title", "再来一条"}});
        finish(m_cubit->refreshUnreadCounts());
        // The hover is sent as an event, so the picture doesn't depend on the real pointer. The
        // leave event below ends it before the next theme.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), m_header->button()->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(m_header->button(), &enter);
        save(QStringLiteral("notification-bell-") + theme);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_header->button(), &leave);
        // The next theme starts from the seeded list again.
        m_backend.setState(backend::LocalBackend::seedState());
    }
}

} // namespace
} // namespace ltt::studio
