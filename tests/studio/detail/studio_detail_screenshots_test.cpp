// Pictures of the detail page, the edit dialog, the settings tab and its confirmations in both
// themes, for a person to look at. Runs only when LTT_STUDIO_DETAIL_SCREENSHOTS names a folder.

#include "detail_fixture.h"

#include "shell/kit/theme.h"
#include "studio/studios/ui/detail/studio_detail_page.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/studios/ui/detail/system_capability_section.h"

#include <QDir>
#include <QStackedLayout>

namespace ltt::studio::test {
namespace {

class StudioDetailScreenshots : public DetailTest {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("LTT_STUDIO_DETAIL_SCREENSHOTS");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "LTT_STUDIO_DETAIL_SCREENSHOTS is not set";
        QDir().mkpath(m_folder);
        DetailTest::SetUp();
    }
    void TearDown() override
    {
        if (!m_folder.isEmpty())
            DetailTest::TearDown();
    }
    void save(const QString& name)
    {
        ltt::test::spinFor(600);
        m_window->grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png")));
    }
    void closeDialogs()
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        ltt::test::spinFor(400);
    }

    QString m_folder;
};

TEST_F(StudioDetailScreenshots, pageDialogSettingsAndConfirmationsInBothThemes)
{
    auto* layout = new QStackedLayout(m_window.get());
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* page = new StudioDetailPage({QString::fromLatin1(kStudioId), WorkspacePanel::overview}, [](auto&&...) {});
        layout->addWidget(page);
        layout->setCurrentWidget(page);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return page->shownCase() == StudioDetailPage::Case::workspace; }));
        save(QStringLiteral("detail-overview-") + theme);
        page->openEditStudioDialog();
        save(QStringLiteral("detail-edit-dialog-") + theme);
        closeDialogs();
        page->selectPanel(WorkspacePanel::settings);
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
        layout->removeWidget(page);
        delete page;
    }
}

} // namespace
} // namespace ltt::studio::test
