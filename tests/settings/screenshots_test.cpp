// Pictures of the settings dialog's pages and dialogs in both themes, for a person to look at.
// Runs only when LTT_SETTINGS_SCREENSHOTS names a folder to write them to.

#include "settings_fixture.h"

#include "shell/root_app.h"
#include "settings/appearance_page.h"
#include "settings/settings_dialog.h"
#include "settings/settings_dropdown_button.h"
#include "settings/settings_image_cache_cubit.h"
#include "settings/files_page.h"
#include "settings/settings_page_menu.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_page.h"
#include "settings/upgrade_page.h"
#include "settings/user_page.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "settings/user_icons.h"

#include "editor/view/standard_shortcuts.h"
#include "support/screenshots.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace ltt::settings {
namespace {

// Painting reads appColors() at paint time, so the same widget follows whichever brightness the
// test has set. Hosted in the fixture's zero-margin layout, it gives each picture a themed
// background behind the dialog.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().windowBackground); }
};

class SettingsScreenshots : public ltt::test::NamedFolderScreenshots<test::SettingsTest> {
protected:
    SettingsScreenshots()
        : NamedFolderScreenshots("LTT_SETTINGS_SCREENSHOTS")
    {
    }

    void SetUp() override
    {
        NamedFolderScreenshots::SetUp();
        // A skip raised inside the base SetUp returns only from that call, so it has to be tested
        // here before any files are written or widgets made.
        if (IsSkipped())
            return;
        applyApplicationStyle();
        host(new Backdrop);
        QDir().mkpath(dataFolder() + QStringLiteral("/tessmund_image_cache"));
        // Only the file's size matters, not its content: 3,456,789 bytes divided by 1,048,576 is
        // about 3.30, so the files page has a size in megabytes to show.
        QFile picture(dataFolder() + QStringLiteral("/tessmund_image_cache/a.png"));
        picture.open(QIODevice::WriteOnly);
        picture.write(QByteArray(3'456'789, 'p'));
    }

    void save(const QString& name)
    {
        // The event loop runs for 450 ms before the grab, so that posted layout work and short
        // timed changes can finish. The grab covers m_window and its child widgets.
        test::spinFor(450);
        m_window->grab().save(shotPath(name));
    }

    SettingsDialog* open()
    {
        SettingsDialogOptions options;
        options.userProfile = demoProfile();
        options.appearance = m_appearance;
        options.notifications = m_notifications;
        options.dataFolder = dataFolderSource();
        options.imageCacheMeasureDelayMs = 0;
        // The dialog receives a plain pointer to a fixture member, so it must be closed and
        // deleted before the fixture goes. closeAll() and TearDown() both see to that.
        options.shortcuts = &m_catalogue;
        ModalPanel* panel = showSettingsDialog(m_window.get(), options);
        return panel->findChild<SettingsDialog*>();
    }

    void closeAll()
    {
        closePopovers();
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // Widgets released with deleteLater() are destroyed here at once, so nothing of the old
        // dialog remains when the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ShortcutCatalogue m_catalogue {CommandShortcutGroups {{}, editor::copyCommandShortcuts(editor::standardCommandShortcuts())}};
};

TEST_F(SettingsScreenshots, everyPageInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        m_window->resize(1100, 720);

        SettingsDialog* dialog = open();
        save(QStringLiteral("appearance-") + theme);
        auto* appearance = qobject_cast<AppearancePage*>(dialog->page());
        QTest::mousePress(appearance->themeModeButton()->button(), Qt::LeftButton);
        save(QStringLiteral("appearance-popup-") + theme);
        closePopovers();

        // Shortcuts must stay last in this list: the key recording step below casts the page that
        // is still showing to ShortcutsPage.
        for (SettingsPage page : {SettingsPage::files, SettingsPage::user, SettingsPage::upgrade,
                                  SettingsPage::notifications, SettingsPage::shortcuts}) {
            dialog->bloc()->add(SettingsDialogSetSelectedPage {page});
            if (page == SettingsPage::files) {
                auto* files = qobject_cast<FilesPage*>(dialog->page());
                // Both values arrive asynchronously. Without these waits the picture could be
                // taken before the cache size is known or before the path label exists.
                test::spinUntil([&] { return files->imageCacheSection()->cubit()->state().size.has_value(); });
                test::spinUntil([&] { return files->locationSection()->pathLabel() != nullptr; });
                // A hand-made enter event puts the label in its hovered state without moving the
                // real pointer.
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QCoreApplication::sendEvent(files->locationSection()->pathLabel(), &enter);
            }
            if (page == SettingsPage::user) {
                auto* user = qobject_cast<UserPage*>(dialog->page());
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QCoreApplication::sendEvent(user->avatar(), &enter);
            }
            save(enumName(page) + QLatin1Char('-') + theme);
        }

        auto* shortcuts = qobject_cast<ShortcutsPage*>(dialog->page());
        test::spinUntil([&] { return shortcuts->commandButton(QStringLiteral("undo")) != nullptr; });
        QTest::mouseClick(shortcuts->commandButton(QStringLiteral("undo")), Qt::LeftButton);
        save(QStringLiteral("key-recording-") + theme);
        closeAll();

        // A fresh dialog is opened because closeAll() destroyed the previous one, which leaves the
        // old pointer dangling.
        dialog = open();
        dialog->bloc()->add(SettingsDialogSetSelectedPage {SettingsPage::user});
        qobject_cast<UserPage*>(dialog->page())->openIconDialog();
        save(QStringLiteral("user-icons-") + theme);
        closeAll();

        // Seventy percent of 420 is 294, below the lower bound of 320, so this picture shows the
        // box at its minimum width.
        m_window->resize(420, 600);
        open();
        save(QStringLiteral("narrow-") + theme);
        closeAll();

        m_window->resize(1100, 720);
        showUpgradeDialog(m_window.get(), {QStringLiteral("2.0.0"), true,
                                           translate(QStringLiteral("settings.upgrades.hintContentForceUpdate")) + QStringLiteral(":2.0.0"),
                                           translate(QStringLiteral("settings.upgrades.hintTitleForceUpdate"))});
        save(QStringLiteral("upgrade-dialog-") + theme);
        closeAll();
    }
}

TEST_F(SettingsScreenshots, userIconsCloseUp)
{
    const QStringList icons = shippedUserIconNames();
    const int side = 96;
    const int columns = 8;
    // Each cell is 96 plus an 8 pixel gap, and one more gap closes the far edge, giving a width of
    // 8 * 104 + 8 = 840. Rows are rounded up: 12 icons give (12 + 7) / 8 = 2 rows and a height of
    // 216.
    QImage sheet(columns * (side + 8) + 8, ((int(icons.size()) + columns - 1) / columns) * (side + 8) + 8,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    // Icons fill the sheet row by row. Index 9 falls in column 1 of row 1, so it is drawn at (112,
    // 112).
    for (int i = 0; i < icons.size(); ++i)
        p.drawPixmap(8 + (i % columns) * (side + 8), 8 + (i / columns) * (side + 8),
                     renderSvgIcon(QStringLiteral("emoji/") + icons[i], QSize(side, side)));
    // Painting is ended before the image is read for saving.
    p.end();
    sheet.save(shotPath(QStringLiteral("user-icons-closeup")));
}

} // namespace
} // namespace ltt::settings
