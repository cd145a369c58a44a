// The application's "/ai_studio_v2": the home over the local back end, the studio notifications
// joined to its header, and a hot topic handed over to its task board.

#include "app/studio_home_install.h"
#include "creation/hot_lists/topic_hand_off.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "shell/provided_holders.h"
#include "shell/route_table.h"
#include "studio/notifications/notification_cubit.h"
#include "studio/notifications/ui/notification_button.h"
#include "studio/notifications/ui/notification_center.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/home/ai_studio_home_page.h"
#include "studio/studios/ui/home/ai_studio_root.h"
#include "studio/studios/ui/home/studio_home_header.h"
#include "support/backend_test.h"

#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace ltt {
namespace {

class StudioHomeInstallTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window.resize(1280, 820);
        m_window.show();
        Overlay::setDefaultWindow(&m_window);
        installStudioHome();
    }
    void TearDown() override
    {
        // Panels are closed before the page is deleted; the bell test ends with the notification
        // centre still open.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // m_page is a QPointer, so when a test has already deleted the page this deletes null,
        // which does nothing.
        delete m_page.data();
        // The hooks and the route entry outlive the fixture and would otherwise carry this
        // installation into later tests.
        studio::studioHomeHooks() = {};
        routePages().studioHome = {};
        BackendTest::TearDown();
    }
    studio::AIStudioRoot* open(const QString& path, const QVariant& extra)
    {
        m_page = buildRoutePage(path, extra);
        // Changing a widget's parent hides it, so show() has to come after this.
        m_page->setParent(&m_window);
        m_page->resize(m_window.size());
        m_page->show();
        // Null when the route built some other kind of page, which is why the tests assert the
        // root before using it.
        return qobject_cast<studio::AIStudioRoot*>(m_page.data());
    }

    QWidget m_window;
    QPointer<QWidget> m_page;
};

TEST_F(StudioHomeInstallTest, theHomeShowsTheDemoStudiosAndItsBellOpensTheNotificationCentre)
{
    studio::AIStudioRoot* root = open(QStringLiteral("/ai_studio_v2"), {});
    ASSERT_TRUE(root);
    QTRY_VERIFY_WITH_TIMEOUT(!root->page()->showsLoading(), 10000);
    EXPECT_FALSE(root->cubit().listCubit().state().items.empty());

    const auto holder = findHolder<studio::NotificationCubit>(root->page());
    ASSERT_TRUE(holder);
    EXPECT_EQ(root->notifications().holder, holder);
    auto* bell = qobject_cast<studio::NotificationButton*>(root->page()->header()->actionBar()->bell());
    ASSERT_TRUE(bell);
    EXPECT_EQ(bell->holder(), holder.get());
    QTest::mouseClick(bell, Qt::LeftButton, {}, bell->rect().center());
    // The macro evaluates its expression again on each try, so the lambda looks through the panels
    // that are open at that moment.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            for (ModalPanel* panel : ModalPanel::openPanels())
                if (qobject_cast<studio::NotificationCenter*>(panel->content()))
                    return true;
            return false;
        }(),
        10000);

    // Deleting the page has to close the notification cubit; the test keeps the holder so that it
    // can still be asked.
    delete m_page.data();
    EXPECT_TRUE(holder->isClosed());
}

TEST_F(StudioHomeInstallTest, aTopicHandedToTheStudiosOpensTheTasksSegmentWithItsTask)
{
    const hotlists::HandOffTarget target = hotlists::handOffTarget(hotlists::AICreationType::studio, QStringLiteral("春天"));
    studio::AIStudioRoot* root = open(target.path, target.extra);
    ASSERT_TRUE(root);
    // Read straight after open() with no wait, so the segment and the task must be in place by the
    // time the page is shown.
    EXPECT_EQ(root->page()->activeSegment(), QStringLiteral("tasks"));
    const studio::QuickCreateTaskData expected {true, QStringLiteral("春天"), QStringLiteral("春天的话题")};
    EXPECT_EQ(root->page()->quickTaskController().value(), expected);
}

} // namespace
} // namespace ltt
