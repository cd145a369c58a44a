#pragma once

// The upgrade page (logo, name, version and the check for updates) and the upgrade dialog that
// the main window opens when the back end asks for a newer version.

#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
class ModalPanel;
}

namespace ltt::desktop {
struct UpdateCheckOutcome;
}

namespace ltt::settings {

// The running version as the application shows it everywhere: "1.2.3" is "1.2.3-beta".
QString shownVersion(const QString& version);
// "<clientVersion> 1.2.3-beta" for a known version; ": Error" after the label when none.
QString versionLine(const QString& version);
// A foreground update check's outcome in the kit's dialog: the newer version and a button to its
// download address, "up to date", or the failure; "确定" closes it.
ModalPanel* showUpdateCheckOutcome(const QWidget* context, const desktop::UpdateCheckOutcome& outcome);
// Hands a foreground check to the auto-updater (the header's installed action).
void checkForAppUpdate();

class UpgradePage : public QWidget {
    Q_OBJECT
public:
    explicit UpgradePage(QWidget* parent = nullptr);
    AppText* versionText() const { return m_version; }
    QWidget* checkButton() const { return m_check; }

private:
    AppText* m_version;
    QWidget* m_check;
};

struct UpgradeDialogOptions {
    QString version;
    // A forced dialog never closes by the user's hand: no tap outside, no Escape, and
    // "update now" leaves it open.
    bool forced = false;
    QString content; // "settings.upgrades.updateAvailable" + ":" + version when empty
    QString title;   // "settings.upgrades.hintTitle" when empty
};

class UpgradeDialog : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeDialog(UpgradeDialogOptions options, QWidget* parent = nullptr);
    const UpgradeDialogOptions& options() const { return m_options; }
    QWidget* officeButton() const { return m_office; }
    QWidget* updateNowButton() const { return m_updateNow; }
    QString titleText() const;
    QString contentText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    UpgradeDialogOptions m_options;
    AppText* m_title;
    AppText* m_content;
    QWidget* m_office;
    QWidget* m_updateNow;
};

ModalPanel* showUpgradeDialog(const QWidget* context, UpgradeDialogOptions options);

} // namespace ltt::settings
