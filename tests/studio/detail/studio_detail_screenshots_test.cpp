// Pictures of the detail page, the edit dialog, the settings tab and its confirmations in both
// themes, for a person to look at. Runs only when LTT_STUDIO_DETAIL_SCREENSHOTS names a folder.

#include "detail_fixture.h"

#include "kit/theme.h"
#include "studio/studios/ui/detail/studio_detail_page.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/studios/ui/detail/system_capability_section.h"
#include "support/screenshots.h"

#include <QStackedLayout>

namespace ltt::studio::test {
namespace {

// Uses the detail tests' ground and takes the output folder from the environment variable named in
// the constructor.
class StudioDetailScreenshots : public ltt::test::NamedFolderScreenshots<DetailTest> {
protected:
    StudioDetailScreenshots()
        : NamedFolderScreenshots("LTT_STUDIO_DETAIL_SCREENSHOTS")
    {
    }
    void save(const QString& name)
    {
        // Lets the event loop run for 600 ms first, so that transitions and pending layout work
        // can finish before the picture is taken.
        ltt::test::spinFor(600);
        // Grabs the whole window and not only the page.
        m_window->grab().save(shotPath(name));
    }
    // Called after each dialog picture so that the next one starts without a panel on top; the 400
    // ms give the closing panels time to go.
    void closeDialogs()
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        ltt::test::spinFor(400);
    }
};

TEST_F(StudioDetailScreenshots, pageDialogSettingsAndConfirmationsInBothThemes)
{
    // One layout stays on the window for both themes; only the page inside it is exchanged.
    auto* layout = new QStackedLayout(m_window.get());
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme is set before the page is built, so the page is created under the colours it
        // is pictured in.
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The navigation callback takes whatever it is given and does nothing. The page starts
        // without a parent and gets one from the layout.
        auto* page = new StudioDetailPage({QString::fromLatin1(kStudioId), WorkspacePanel::overview}, [](auto&&...) {});
        layout->addWidget(page);
        layout->setCurrentWidget(page);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return page->shownCase() == StudioDetailPage::Case::workspace; }));
        save(QStringLiteral("detail-overview-") + theme);
        page->openEditStudioDialog();
        save(QStringLiteral("detail-edit-dialog-") + theme);
        closeDialogs();
        page->selectPanel(WorkspacePanel::settings);
        // Without this wait the settings picture could show the capabilities still loading.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !page->settingsTab()->capabilities()->isLoading(); }));
        save(QStringLiteral("detail-settings-") + theme);
        page->settingsTab()->basicSettings()->maxMembersControl()->open();
        save(QStringLiteral("detail-max-members-") + theme);
        closeDialogs();
        page->settingsTab()->dangerZone()->confirmDelete();
        save(QStringLiteral("detail-confirm-delete-") + theme);
        closeDialogs();
        page->settingsTab()->dangerZone()->confirmClear();
        save(QStringLiteral("detail-confirm-clear-") + theme);
        closeDialogs();
        // The page is taken out and deleted before the next round, which builds a new one, so the
        // window never holds two.
        layout->removeWidget(page);
        delete page;
    }
}

} // namespace
} // namespace ltt::studio::test
