// Pictures of the members tab, its three dialogs and the overview in both themes, for a person
// to look at. Runs only when LTT_MEMBER_SCREENSHOTS names a folder to write them to.

#include "members_view_fixture.h"

#include "kit/theme.h"
#include "studio/members/ui/member_dialogs.h"
#include "studio/members/ui/members_panel.h"
#include "studio/members/ui/virtual_human_dialog.h"
#include "studio/studios/ui/studio_overview_panel.h"
#include "support/screenshots.h"

#include <QStackedLayout>

namespace ltt::studio::test {
namespace {

// Adds the folder setting to the members fixture, so the pictures show the demo studio through the
// same back end, page holder and window as the view tests.
class MemberScreenshots : public ltt::test::NamedFolderScreenshots<MembersViewTest> {
protected:
    MemberScreenshots()
        : NamedFolderScreenshots("LTT_MEMBER_SCREENSHOTS")
    {
    }
    void save(const QString& name)
    {
        // Time for the event loop to finish loads, layout and animations, as the grab takes the
        // window as it stands at that moment.
        ltt::test::spinFor(600);
        m_window->grab().save(shotPath(name));
    }
    void closeDialogs()
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // Panels need a moment to go after being closed, otherwise the next picture could still
        // show one.
        ltt::test::spinFor(400);
    }
};

TEST_F(MemberScreenshots, tabDialogsAndOverviewInBothThemes)
{
    // The stack shows one page at a time. Pages of earlier rounds stay in it, hidden, until the
    // window is destroyed.
    auto* layout = new QStackedLayout(m_window.get());
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme is set before the round's widgets are built, so they are created under it.
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* panel = new MembersPanel(studio(), *m_page);
        layout->addWidget(panel);
        layout->setCurrentWidget(panel);
        // The shots below index the first two members, which exist once the list has loaded.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->listView()->shownCase() == MemberListView::Case::list; }));
        panel->selectMember(members().state().members[0]);
        save(QStringLiteral("members-tab-") + theme);
        openMemberStatusDialog(m_window.get(), members().state().members[0], members(), {});
        save(QStringLiteral("member-status-") + theme);
        closeDialogs();
        openRemoveMemberDialog(m_window.get(), members().state().members[1], *m_page);
        save(QStringLiteral("member-remove-") + theme);
        closeDialogs();
        VirtualHumanDialog* add = openVirtualHumanDialog(m_window.get(), studio(), *m_page);
        // The dialog loads its own list after opening, so the picture has to wait for it.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return add->shownCase() == VirtualHumanDialog::Case::list; }));
        save(QStringLiteral("member-add-") + theme);
        closeDialogs();
        auto* overview = new StudioOverviewPanel(studio(), {}, {});
        layout->addWidget(overview);
        layout->setCurrentWidget(overview);
        save(QStringLiteral("studio-overview-") + theme);
    }
    // The controller is shared by the whole process, so the light theme is put back for tests that
    // run later.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::studio::test
