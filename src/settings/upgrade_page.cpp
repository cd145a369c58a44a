/*
 * Builds the version page, the dialog that announces a newer version and the panel that reports
 * what an update check found. The page's button and the dialog's update button both go to
 * checkForAppUpdate(), which calls the action set for the header bar and takes no result back; an
 * outcome is shown by a separate call to showUpdateCheckOutcome(). Theme colours kept in child
 * widgets are set by a paint lambda, run once at construction and again when the theme changes.
 */
#include "settings/upgrade_page.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/translator.h"
#include "desktop/app_updater.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "settings/settings_metrics.h"
#include "settings/settings_page_scroll.h"
#include "settings/url_opener.h"
#include "shell/header_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

// Adds the suffix to whatever it is given: "1.2.0" becomes "1.2.0-beta". A version that may be
// empty has to be checked first, as versionLine() does.
QString shownVersion(const QString& version)
{
    return version + QStringLiteral("-beta");
}

// With a label of "Client version", "1.2.0" gives "Client version 1.2.0-beta" and an empty version
// gives "Client version: Error".
QString versionLine(const QString& version)
{
    const QString label = translate(QStringLiteral("settings.upgrades.clientVersion"));
    if (version.isEmpty())
        return label + QStringLiteral(": Error");
    return label + QLatin1Char(' ') + shownVersion(version);
}

ModalPanel* showUpdateCheckOutcome(const QWidget* context, const desktop::UpdateCheckOutcome& outcome)
{
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("updateCheckOutcome"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppText::Options titleLook;
    titleLook.fontSize = 18;
    titleLook.fontWeight = 600;
    column->addWidget(new AppText(translate(QStringLiteral("updater.title")), titleLook, body));
    column->addSpacing(16);
    // The error and the feed's version are outside text: plain, as AppText shows everything.
    QString message;
    // Stays empty unless a newer version brings an address; that alone decides whether the link
    // line and the download button appear.
    QUrl download;
    // The order matters: an error wins even if a newer version is set as well, and up to date is
    // reported only when neither is present. The feed's version is shown as it came, the running
    // one through shownVersion().
    if (!outcome.error.isEmpty()) {
        message = translate(QStringLiteral("updater.failed"), {outcome.error});
    } else if (outcome.newer) {
        message = translate(QStringLiteral("updater.newVersion"), {outcome.newer->version});
        download = outcome.newer->downloadUrl;
        // Fully encoded, so the address reads as one unbroken piece: a space in a file name shows
        // as %20.
        if (!download.isEmpty())
            message += QLatin1Char('\n') + translate(QStringLiteral("updater.download"))
                + download.toString(QUrl::FullyEncoded);
    } else {
        message = translate(QStringLiteral("updater.upToDate"), {shownVersion(outcome.currentVersion)});
    }
    AppText::Options lines;
    lines.fontSize = 14;
    lines.maxLines = 6;
    lines.overflow = TextOverflow::ellipsis;
    lines.textAlign = Qt::AlignLeft | Qt::AlignTop;
    auto* text = new AppText(message, lines, body);
    text->setObjectName(QStringLiteral("updateCheckMessage"));
    text->setMaximumWidth(480);
    column->addWidget(text);
    column->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    if (!download.isEmpty()) {
        // The handler outlives this call, so it keeps its own copy of the address and names the
        // panel by its body. It opens the link first, since closing takes away the panel that the
        // button belongs to.
        auto* open = new AppButton(ButtonSize::medium, ButtonType::outline,
                                   translate(QStringLiteral("settings.upgrades.updateOffice")),
                                   [body, download] {
                                       openUrl(download);
                                       closeModalPanel(body);
                                   },
                                   body);
        open->setObjectName(QStringLiteral("updateCheckDownload"));
        row->addWidget(open);
    }
    auto* ok = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("button.ok")),
                             [body] { closeModalPanel(body); }, body);
    ok->setObjectName(QStringLiteral("updateCheckOk"));
    row->addWidget(ok);
    column->addLayout(row);
    return openModalPanel(new DialogPanel(body), context);
}

// The action is a callable that may be empty, when no updater was installed; a click then leaves
// only a warning in the log.
void checkForAppUpdate()
{
    if (const auto& check = headerBarActions().checkForAppUpdate)
        check();
    else
        logWarn(QStringLiteral("[Settings] no auto-updater is installed for the update check"));
}

UpgradePage::UpgradePage(QWidget* parent) : QWidget(parent)
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);
    auto* logo = new SvgIcon(QStringLiteral("assets/images/logo/app_logo.svg"), M::kLogo, std::nullopt,
                             IconBlendMode::none, content);
    logo->setFixedSize(M::kLogo, M::kLogo);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    AppText::Options nameLook;
    nameLook.fontSize = M::kAppNameSize;
    nameLook.fontWeight = M::kAppNameWeight;
    nameLook.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(translate(QStringLiteral("appName")), nameLook, content), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    AppText::Options versionLook;
    versionLook.textAlign = Qt::AlignCenter;
    versionLook.overflow = TextOverflow::ellipsis;
    // The version is compiled in: it is there at once, or it is missing.
    m_version = new AppText(versionLine(applicationVersion()), versionLook, content);
    m_version->setObjectName(QStringLiteral("upgradeVersion"));
    column->addWidget(m_version, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* check = new AppButton(ButtonSize::small, ButtonType::primary,
                                translate(QStringLiteral("settings.upgrades.checkForUpdates")), [] { checkForAppUpdate(); },
                                content);
    m_check = check;
    column->addWidget(m_check, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SettingsPageScroll(content, this));
    const auto paint = [this] { m_version->setColor(appColors().secondaryText); };
    paint();
    onThemeChanged(this, paint);
}

UpgradeDialog::UpgradeDialog(UpgradeDialogOptions options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("UpgradeDialog"));
    // paintEvent() fills a rounded shape, and the corners outside it must let what lies behind
    // show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 14);
    column->setSpacing(0);
    AppText::Options titleLook;
    titleLook.fontSize = 18;
    titleLook.fontWeight = 600;
    titleLook.overflow = TextOverflow::ellipsis;
    m_title = new AppText(m_options.title.isEmpty() ? translate(QStringLiteral("settings.upgrades.hintTitle")) : m_options.title,
                          titleLook, this);
    column->addWidget(m_title);
    column->addSpacing(14);
    AppText::Options contentLook;
    contentLook.overflow = TextOverflow::ellipsis;
    // Content given by the caller replaces the default whole, version included. The default joins
    // its parts with a colon and no space, so "Update available" and "1.2.0" give "Update
    // available:1.2.0".
    m_content = new AppText(m_options.content.isEmpty()
                                ? translate(QStringLiteral("settings.upgrades.updateAvailable")) + QLatin1Char(':') + m_options.version
                                : m_options.content,
                            contentLook, this);
    column->addWidget(m_content);
    column->addSpacing(18);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    FlatTextButton::Options look;
    look.minimumSize = QSize(0, 0);
    m_office = new FlatTextButton(translate(QStringLiteral("settings.upgrades.updateOffice")), [] {
        openUrl(QUrl(AppConfig::instance().value(AppConfig::kWebsiteUrl, QString())));
    }, look, this);
    buttons->addWidget(m_office);
    buttons->addSpacing(4);
    QPointer<UpgradeDialog> self = this;
    // A forced dialog stays open during the check; any other closes itself first. The check needs
    // nothing from the dialog and runs even if that is already gone, so only the closing depends
    // on the guarded pointer.
    m_updateNow = new FlatTextButton(translate(QStringLiteral("settings.upgrades.updateNow")), [self] {
        if (self && !self->m_options.forced)
            closeModalPanel(self);
        checkForAppUpdate();
    }, look, this);
    buttons->addWidget(m_updateNow);
    column->addLayout(buttons);

    const auto paint = [this] {
        // The cast holds because the button was created as a FlatTextButton just above; another
        // kind of button there would need a change here too.
        static_cast<FlatTextButton*>(m_updateNow)->label()->setColor(applicationTheme().primaryColor);
        m_title->setColor(applicationTheme().colorScheme.tertiary);
        // The background colour is read in paintEvent(), so it needs a repaint where the texts
        // need a setter.
        update();
    };
    paint();
    onThemeChanged(this, paint);
}

// Returns the text as shown, which is the translated default when the options gave no title.
QString UpgradeDialog::titleText() const
{
    return m_title->text();
}

QString UpgradeDialog::contentText() const
{
    return m_content->text();
}

void UpgradeDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), M::kDialogRadius, M::kDialogRadius);
}

ModalPanel* showUpgradeDialog(const QWidget* context, UpgradeDialogOptions options)
{
    // Read before the options are moved into the dialog.
    const bool forced = options.forced;
    ModalPanelSettings settings;
    // A forced dialog ignores both a click on the barrier and Escape, and its own update button
    // does not close it either, so it stays until other code removes it.
    settings.barrierDismissible = !forced;
    settings.escapeDismissible = !forced;
    return openModalPanel(new UpgradeDialog(std::move(options)), context, settings);
}

} // namespace ltt::settings

#include "moc_upgrade_page.cpp"
