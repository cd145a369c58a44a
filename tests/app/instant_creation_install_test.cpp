// The application's "/ai_agent" page starts with the virtual-human creation panel, which reads
// the page's own virtual humans from the local back end.

#include "app/instant_creation_page_install.h"
#include "creation/input/ui/virtual_human_creation_panel.h"
#include "creation/instant/ui/instant_creation_page.h"
#include "shell/route_table.h"
#include "support/backend_test.h"

#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// Installing the page fills the process-wide panel factory and route slot. Both are emptied after
// each test, before the back end fixture is torn down.
class InstantCreationInstallTest : public test::BackendTest {
protected:
    void TearDown() override
    {
        creation::setCreationPanelFactory({});
        routePages().instantCreation = {};
        BackendTest::TearDown();
    }
};

TEST_F(InstantCreationInstallTest, thePageOpensOnTheVirtualHumanPanelWithTheDemoUsersVirtualHumans)
{
    signInDemoUser();
    installInstantCreationPage();
    ASSERT_TRUE(routePages().instantCreation);
    // The page is built without a parent, so this pointer owns it; the typed pointer below only
    // borrows it.
    std::unique_ptr<QWidget> widget(routePages().instantCreation(QStringLiteral("春天的诗")));
    auto* page = qobject_cast<creation::InstantCreationPage*>(widget.get());
    ASSERT_NE(page, nullptr);
    page->resize(1280, 800);
    page->show();

    // The panel is fetched anew on each try, since it may appear only after the page is shown. On
    // timeout the macro returns from the test, so the panel below is not null.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<creation::VirtualHumanCreationPanel*>(page->panel()) != nullptr, 10000);
    auto* panel = qobject_cast<creation::VirtualHumanCreationPanel*>(page->panel());
    // The list comes from the back end and may fill later than the panel appears.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->virtualHumans().empty(), 10000);
}

} // namespace
} // namespace ltt
