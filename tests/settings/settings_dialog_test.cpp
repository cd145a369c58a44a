/*
 * Drives the settings dialog, its pages and the upgrade dialogs through real mouse and key events,
 * then checks both what the widgets show and what the state holders, the store and the clipboard
 * contain. Most cases open the dialog over the fixture's window, take the current page from it and
 * cast that page to the expected type, which also proves which page is showing. Pages can also be
 * hosted on their own, without the dialog. Asynchronous results are awaited by spinning the event
 * loop until a condition holds. Hooks placed in the shared headerBarActions() capture test locals,
 * so the tests that set them clear them again at the end.
 */
#include "kit/toggle_switch.h"
#include "settings_fixture.h"

#include "kit/buttons.h"
#include "settings/appearance_page.h"
#include "settings/files_page.h"
#include "settings/notification_page.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "settings/settings_dropdown_button.h"
#include "settings/settings_image_cache_cubit.h"
#include "settings/settings_option_row.h"
#include "settings/settings_page_menu.h"
#include "settings/upgrade_page.h"
#include "settings/user_page.h"

#include "core/app_config.h"
#include "desktop/app_updater.h"
#include "core/user_session.h"
#include "shell/header_bar.h"
#include "shell/provided_holders.h"
#include "kit/app_text.h"
#include "kit/text_fields.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace ltt::settings {
namespace {

class SettingsDialogTest : public test::SettingsTest {
protected:
    // No shortcut catalogue is set here, and the cache delay is zero so that measuring need not
    // wait. The logout callback captures this, so the dialog must not outlive the fixture.
    SettingsDialogOptions options()
    {
        SettingsDialogOptions o;
        o.userProfile = demoProfile();
        o.appearance = m_appearance;
        o.notifications = m_notifications;
        o.dataFolder = dataFolderSource();
        o.imageCacheMeasureDelayMs = 0;
        o.onLogout = [this] { ++m_logouts; };
        return o;
    }

    // Pending events are processed once so that posted layout and show work is done before a test
    // looks at the widgets. The result is null when no panel or dialog was made, so callers assert
    // on it before use.
    SettingsDialog* open()
    {
        ModalPanel* panel = showSettingsDialog(m_window.get(), options());
        EXPECT_NE(panel, nullptr);
        QCoreApplication::processEvents();
        return panel ? panel->findChild<SettingsDialog*>() : nullptr;
    }

    int m_logouts = 0;
};

struct WidthCase {
    int windowWidth;
    int boxWidth;
};
class SettingsDialogWidth : public SettingsDialogTest, public ::testing::WithParamInterface<WidthCase> {};

// The width is 70 % of the window's, held within 320 and 760, while the height stays 420 in a
// window 600 high. The static calculation and the real box are checked separately, since a correct
// boxSize() does not prove that the layout applies it.
TEST_P(SettingsDialogWidth, IsSeventyPercentOfTheWindowKeptBetween320And760)
{
    m_window->resize(GetParam().windowWidth, 600);
    SettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    test::spinFor(20);
    EXPECT_EQ(SettingsDialog::boxSize(m_window->size()), QSize(GetParam().boxWidth, 420));
    EXPECT_EQ(dialog->box()->width(), GetParam().boxWidth);
    EXPECT_EQ(dialog->box()->height(), 420);
}

// The values sit around both bounds: 400 gives 280 and is raised to 320, 456 gives 319.2 and still
// lands on 320, 800 gives 560 unchanged, 1086 gives 760.2 and is cut to 760, and 1600 gives 1120
// and is cut as well.
INSTANTIATE_TEST_SUITE_P(Windows, SettingsDialogWidth,
                         ::testing::Values(WidthCase {400, 320}, WidthCase {456, 320}, WidthCase {800, 560},
                                           WidthCase {1086, 760}, WidthCase {1600, 760}));

TEST_F(SettingsDialogTest, OpensOnTheAppearancePageAndTheMenuSwitchesPages)
{
    SettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shownPage(), SettingsPage::appearance);
    EXPECT_NE(qobject_cast<AppearancePage*>(dialog->page()), nullptr);
    EXPECT_TRUE(dialog->menu()->entry(SettingsPage::appearance)->isSelected());
    EXPECT_EQ(dialog->menu()->entries().size(), 4u);
    // entry() answers null for a page the menu does not list, so callers have to check before
    // clicking such an entry.
    EXPECT_EQ(dialog->menu()->entry(SettingsPage::shortcuts), nullptr);

    click(dialog->menu()->entry(SettingsPage::user));
    // The page is fetched again after each switch, because page() then returns a widget of another
    // type.
    auto* user = qobject_cast<UserPage*>(dialog->page());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->nameField()->field()->text(), demoProfile().username);
    EXPECT_TRUE(dialog->menu()->entry(SettingsPage::user)->isSelected());
    EXPECT_FALSE(dialog->menu()->entry(SettingsPage::appearance)->isSelected());

    // The two pages the menu does not list are shown by their page value.
    dialog->bloc()->add(SettingsDialogSetSelectedPage {SettingsPage::notifications});
    EXPECT_NE(qobject_cast<NotificationPage*>(dialog->page()), nullptr);
    // With an unlisted page showing, the entry chosen before must lose its selection too, or the
    // menu would point at the wrong page.
    EXPECT_FALSE(dialog->menu()->entry(SettingsPage::user)->isSelected());
}

// The entry is called with a child of the window, and the holders are provided on the window
// itself. Changing m_appearance and seeing the label follow, then clicking the switch and seeing
// m_notifications change, proves that the dialog works on these very objects and not on copies.
TEST_F(SettingsDialogTest, TheHeadersSettingsEntryOpensItWithTheWindowsHolders)
{
    // installSettings() has to run first, because it fills in the openSettings action that is
    // called below.
    installSettings();
    HolderProvider::on(m_window.get())->provide(m_appearance);
    HolderProvider::on(m_window.get())->provide(m_notifications);
    QWidget* header = host(new QWidget);
    ASSERT_TRUE(headerBarActions().openSettings);
    headerBarActions().openSettings(header, demoProfile());
    auto* dialog = topPanel() ? topPanel()->findChild<SettingsDialog*>() : nullptr;
    ASSERT_NE(dialog, nullptr);
    auto* appearance = qobject_cast<AppearancePage*>(dialog->page());
    ASSERT_NE(appearance, nullptr);
    m_appearance->setThemeMode(ThemeMode::light);
    EXPECT_EQ(appearance->themeModeButton()->label(), translate(QStringLiteral("settings.appearance.themeMode.light")));
    dialog->bloc()->add(SettingsDialogSetSelectedPage {SettingsPage::notifications});
    auto* notifications = qobject_cast<NotificationPage*>(dialog->page());
    ASSERT_NE(notifications, nullptr);
    click(notifications->enabledSwitch());
    EXPECT_FALSE(m_notifications->state().isNotificationsEnabled);
}

TEST_F(SettingsDialogTest, SigningOutClosesTheDialogAndRelaunches)
{
    // The pointer is guarded because signing out may delete the panel while the click is still
    // being handled. The check further down therefore accepts either a deleted panel or a closed
    // one.
    QPointer<ModalPanel> panel = showSettingsDialog(m_window.get(), demoProfile());
    auto* dialog = panel->findChild<SettingsDialog*>();
    click(dialog->menu()->entry(SettingsPage::user));
    auto* user = qobject_cast<UserPage*>(dialog->page());
    ASSERT_NE(user, nullptr);
    click(user->signOutButton());
    // The confirmation opens as a panel of its own above the settings dialog, so it is looked up
    // from the topmost panel.
    click(topPanel()->findChild<ConfirmPrompt*>()->actions()->okButton());
    EXPECT_TRUE(!panel || panel->isClosed());
    EXPECT_EQ(relaunches(), 1);
    EXPECT_FALSE(loadStoredUser().has_value());
}

TEST_F(SettingsDialogTest, EscapeAndATapOutsideCloseIt)
{
    SettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->menu(), Qt::Key_Escape);
    EXPECT_EQ(topPanel(), nullptr);

    open();
    ModalPanel* panel = topPanel();
    // The point (3, 3) is in the panel's corner, clear of the centred box, which is 700 by 420 in
    // this 1000 pixel wide window.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(topPanel(), nullptr);
}

TEST_F(SettingsDialogTest, ThemePopupListsLightDarkSystemAndChangesTheMode)
{
    SettingsDialog* dialog = open();
    auto* page = qobject_cast<AppearancePage*>(dialog->page());
    ASSERT_NE(page, nullptr);
    SettingsDropdownButton* button = page->themeModeButton();
    EXPECT_EQ(button->label(), translate(QStringLiteral("settings.appearance.themeMode.system")));
    EXPECT_TRUE(page->themeModeRow()->descriptionLabel()->text().endsWith(QStringLiteral(" : Ctrl+Shift+L")));

    // The drop-down reacts to the press, so no release is sent. Opening and closing are awaited,
    // as neither has to be complete when the event returns.
    QTest::mousePress(button->button(), Qt::LeftButton, {}, button->button()->rect().center());
    ASSERT_TRUE(test::spinUntil([&] { return button->isOpen(); }));
    QWidget* popup = button->popover()->popupEntry();
    // The checks by index below rely on findChildren() returning the entries in the order they
    // were added to their parent.
    QList<ThemeModeEntry*> entries = popup->findChildren<ThemeModeEntry*>();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->mode(), ThemeMode::light);
    EXPECT_EQ(entries[1]->mode(), ThemeMode::dark);
    EXPECT_EQ(entries[2]->mode(), ThemeMode::system);
    EXPECT_TRUE(entries[2]->showsCheckMark());
    EXPECT_FALSE(entries[0]->showsCheckMark());

    click(entries[1]);
    EXPECT_EQ(m_appearance->state().themeMode, ThemeMode::dark);
    // The mode is the stored choice and the brightness is what it resolves to, so both are
    // checked.
    EXPECT_EQ(m_appearance->effectiveBrightness(), Brightness::dark);
    ASSERT_TRUE(test::spinUntil([&] { return !button->isOpen(); }));
    EXPECT_EQ(button->label(), translate(QStringLiteral("settings.appearance.themeMode.dark")));

    // Choosing the current mode only closes the pop-up.
    QSignalSpy emitted(m_appearance.get(), &StateHolderBase::stateChanged);
    QTest::mousePress(button->button(), Qt::LeftButton, {}, button->button()->rect().center());
    ASSERT_TRUE(test::spinUntil([&] { return button->isOpen(); }));
    // Entries are looked up again for the second opening, since pointers taken from the first
    // pop-up may no longer be valid.
    entries = button->popover()->popupEntry()->findChildren<ThemeModeEntry*>();
    EXPECT_TRUE(entries[1]->showsCheckMark());
    click(entries[1]);
    ASSERT_TRUE(test::spinUntil([&] { return !button->isOpen(); }));
    EXPECT_EQ(emitted.count(), 0);

    // Resetting returns to the system mode, the same one the page started with.
    click(page->themeModeRow()->resetButton());
    EXPECT_EQ(m_appearance->state().themeMode, ThemeMode::system);
}

// The store keeps the plain words true and false. A second cubit on the same store stands for the
// next start of the application: it has to read false back, and switching it on must overwrite the
// value with true.
TEST_F(SettingsDialogTest, NotificationSwitchIsStoredAsTrueOrFalseAndSurvivesANewInstance)
{
    auto* page = host(new NotificationPage(m_notifications));
    ASSERT_TRUE(page->enabledSwitch()->value());
    click(page->enabledSwitch());
    EXPECT_FALSE(m_notifications->state().isNotificationsEnabled);
    EXPECT_EQ(m_store->value(QStringLiteral("settings.notifications")), QStringLiteral("false"));

    auto again = std::make_shared<NotificationSettingsCubit>(m_store);
    auto* second = host(new NotificationPage(again));
    EXPECT_FALSE(second->enabledSwitch()->value());
    click(second->enabledSwitch());
    EXPECT_EQ(m_store->value(QStringLiteral("settings.notifications")), QStringLiteral("true"));
}

TEST_F(SettingsDialogTest, AnUnreadableStoredNotificationValueMeansOn)
{
    // The stored text is neither of the two words the switch writes, so loading falls back to
    // notifications being on. The write is asserted first, because a failed write would leave the
    // store empty and the test would pass for the wrong reason.
    ASSERT_TRUE(m_store->set(QStringLiteral("settings.notifications"), QStringLiteral("{\"notificationsEnabled\":0}")).ok());
    NotificationPage page(std::make_shared<NotificationSettingsCubit>(m_store));
    EXPECT_TRUE(page.enabledSwitch()->value());
}

TEST_F(SettingsDialogTest, FilesPageShowsTheFolderCopiesItsPathAndClearsTheCache)
{
    QDir().mkpath(dataFolder() + QStringLiteral("/tessmund_image_cache"));
    QFile picture(dataFolder() + QStringLiteral("/tessmund_image_cache/a.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(1536, 'p'));
    // Closing flushes the 1536 bytes to disk before the page measures them. Divided by 1024 they
    // give the 1.50 KB expected below.
    picture.close();

    auto* page = host(new FilesPage(dataFolderSource(), 0));
    SettingsImageCacheSection* cache = page->imageCacheSection();
    // The size text stays hidden until a measurement has arrived, and the spinner is hidden once
    // it has.
    EXPECT_TRUE(cache->sizeText()->isHidden());
    ASSERT_TRUE(test::spinUntil([&] { return page->locationSection()->pathLabel() != nullptr; }));
    DataPathLabel* path = page->locationSection()->pathLabel();
    EXPECT_EQ(path->path(), dataFolder());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(path, &enter);
    EXPECT_TRUE(path->showsCopyHint());
    click(path);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dataFolder());
    EXPECT_TRUE(hasToast(ToastKind::success, translate(QStringLiteral("settings.files.pathCopiedSnackbar"))));

    click(page->locationSection()->openFolderButton());
    // The fixture's URL opener records the address instead of opening a file manager.
    ASSERT_EQ(m_opened->size(), 1);
    EXPECT_EQ(m_opened->front(), QUrl::fromLocalFile(dataFolder()));

    ASSERT_TRUE(test::spinUntil([&] { return cache->cubit()->state().size.has_value(); }));
    EXPECT_EQ(cache->sizeText()->text(), QStringLiteral("1.50 KB"));
    EXPECT_TRUE(cache->spinner()->isHidden());
    click(cache->clearButton());
    // Clearing runs asynchronously and is followed by a new measurement, so the text is awaited
    // before the file on disk is checked.
    ASSERT_TRUE(test::spinUntil([&] { return cache->sizeText()->text() == QLatin1String("0B"); }));
    EXPECT_FALSE(picture.exists());
}

TEST_F(SettingsDialogTest, UpgradePageShowsTheBetaVersionAndAsksTheUpdater)
{
    int checks = 0;
    // The hook is shared by the whole process and captures a local by reference. It must be
    // emptied before the test returns, or a later call would write to a dead variable.
    headerBarActions().checkForAppUpdate = [&] { ++checks; };
    UpgradePage page;
    EXPECT_EQ(page.versionText()->text(), translate(QStringLiteral("settings.upgrades.clientVersion")) + QLatin1Char(' ')
                                              + applicationVersion() + QStringLiteral("-beta"));
    // An empty version gives an error text in place of a number.
    EXPECT_EQ(versionLine(QString()), translate(QStringLiteral("settings.upgrades.clientVersion")) + QStringLiteral(": Error"));
    click(page.checkButton());
    EXPECT_EQ(checks, 1);
    headerBarActions().checkForAppUpdate = {};
}

TEST_F(SettingsDialogTest, AForcedUpgradeDialogCannotBeDismissed)
{
    int checks = 0;
    headerBarActions().checkForAppUpdate = [&] { ++checks; };
    AppConfig::instance().set(QString::fromLatin1(AppConfig::kWebsiteUrl), QStringLiteral("http://127.0.0.1:9/site"));
    // The fields are the version, whether the upgrade is forced, the content and the title. Texts
    // given here are shown as they are, without the translated defaults.
    ModalPanel* panel = showUpgradeDialog(m_window.get(), {QStringLiteral("2.0.0"), true, QStringLiteral("请升级:2.0.0"),
                                                           QStringLiteral("发现新版本")});
    ASSERT_NE(panel, nullptr);
    auto* dialog = panel->findChild<UpgradeDialog*>();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->titleText(), QStringLiteral("发现新版本"));
    EXPECT_EQ(dialog->contentText(), QStringLiteral("请升级:2.0.0"));

    // Each way out that works on the settings dialog is tried here: a tap outside, and Escape sent
    // to the panel, to the dialog and to the window. A forced panel has no close button either.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(panel, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(m_window.get(), Qt::Key_Escape); // the focus left behind in the page
    EXPECT_EQ(panel->closeButton(), nullptr);
    click(dialog->updateNowButton());
    click(dialog->officeButton());
    // Both buttons do their work and leave the panel on top: one asks the updater once, the other
    // opens the configured website.
    EXPECT_EQ(topPanel(), panel);
    EXPECT_FALSE(panel->isClosed());
    EXPECT_EQ(checks, 1);
    ASSERT_EQ(m_opened->size(), 1);
    EXPECT_EQ(m_opened->front(), QUrl(QStringLiteral("http://127.0.0.1:9/site")));
    headerBarActions().checkForAppUpdate = {};
}

TEST_F(SettingsDialogTest, ADismissibleUpgradeDialogClosesBeforeTheCheck)
{
    int checks = 0;
    // This starts as true so that the check below also fails if the hook is not called at all. The
    // hook overwrites it with whether a panel was still open at that moment, and false proves that
    // the dialog closed first.
    bool openWhenChecked = true;
    headerBarActions().checkForAppUpdate = [&] {
        ++checks;
        openWhenChecked = topPanel() != nullptr;
    };
    ModalPanel* panel = showUpgradeDialog(m_window.get(), {QStringLiteral("2.0.0"), false, {}, {}});
    auto* dialog = panel->findChild<UpgradeDialog*>();
    // With an empty title and content the dialog uses its translated texts and appends a colon and
    // the version to the content.
    EXPECT_EQ(dialog->titleText(), translate(QStringLiteral("settings.upgrades.hintTitle")));
    EXPECT_EQ(dialog->contentText(), translate(QStringLiteral("settings.upgrades.updateAvailable")) + QStringLiteral(":2.0.0"));
    click(dialog->updateNowButton());
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(openWhenChecked);

    panel = showUpgradeDialog(m_window.get(), {QStringLiteral("2.0.0"), false, {}, {}});
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(topPanel(), nullptr);
    headerBarActions().checkForAppUpdate = {};
}

TEST_F(SettingsDialogTest, TheDialogHasACloseButtonAndEscapeClosesIt)
{
    ASSERT_NE(open(), nullptr);
    ModalPanel* panel = topPanel();
    ASSERT_NE(panel->closeButton(), nullptr);
    // The close button may not be visible right after opening, and a click sent too early would
    // not be a fair check.
    ASSERT_TRUE(test::spinUntil([&] { return panel->closeButton()->isVisible(); }));
    click(panel->closeButton());
    EXPECT_EQ(topPanel(), nullptr);
    ASSERT_NE(open(), nullptr);
    // Escape goes to the window and not to the dialog, which covers the case where focus stayed
    // behind in the page.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_EQ(topPanel(), nullptr);
}

TEST_F(SettingsDialogTest, TheUpdateCheckSaysSoInTheKitsDialogWithTheVersionThePageShows)
{
    // One row pairs the outcome of a check with the message expected for it and whether a download
    // button is offered.
    struct Case {
        desktop::UpdateCheckOutcome outcome;
        QString message;
        bool download;
    };
    desktop::AppcastItem newer {QStringLiteral("0.2.0"), QStringLiteral("0.2.0"), QUrl(QStringLiteral("https://example.invalid/a.deb")), {}};
    const QString current = applicationVersion();
    // An outcome holds the current version, the newer item if there is one, and an error text. The
    // rows cover being up to date, finding 0.2.0 and failing. Only the row with a newer item
    // expects the download button, and the error's markup must come through in the message
    // unchanged.
    const std::vector<Case> cases {
        {{current, std::nullopt, {}}, QStringLiteral("当前已是最新版本（%1-beta）").arg(current), false},
        {{current, newer, {}}, QStringLiteral("发现新版本 0.2.0\n下载地址：https://example.invalid/a.deb"), true},
        {{current, std::nullopt, QStringLiteral("<b>timeout</b>")}, QStringLiteral("检查更新失败：<b>timeout</b>"), false},
    };
    for (const Case& c : cases) {
        ModalPanel* panel = showUpdateCheckOutcome(m_window.get(), c.outcome);
        ASSERT_NE(panel, nullptr);
        QCoreApplication::processEvents();
        // The widgets are found by object name, so renaming one in the dialog breaks this lookup
        // even if nothing visible changes.
        auto* message = panel->findChild<AppText*>(QStringLiteral("updateCheckMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), c.message);
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("updateCheckDownload")) != nullptr, c.download);
        auto* ok = panel->findChild<AppButton*>(QStringLiteral("updateCheckOk"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("确定"));
        click(ok);
        // The panel has to be gone before the next row, or the topmost panel would belong to the
        // wrong case.
        EXPECT_EQ(topPanel(), nullptr);
    }
    // The settings page's version line must end in the same form of the version that
    // shownVersion() gives.
    EXPECT_TRUE(versionLine(current).endsWith(shownVersion(current)));
}

} // namespace
} // namespace ltt::settings
