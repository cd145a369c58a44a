/*
 * Builds the settings box once and then swaps a single page widget inside it as the selection
 * changes. A menu choice adds an event to the bloc; the resulting state reaches rebuild, which
 * marks the menu entry and replaces the page if it differs. Pages are made from the options, whose
 * missing holders showSettingsDialog looks up before it constructs the dialog. The size follows
 * the window that hosts the dialog, so it is worked out again when the parent changes.
 */
#include "settings/settings_dialog.h"

#include "core/logging.h"
#include "core/relaunch.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "settings/appearance_page.h"
#include "settings/files_page.h"
#include "settings/notification_page.h"
#include "settings/settings_metrics.h"
#include "settings/settings_page_menu.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_page.h"
#include "settings/upgrade_page.h"
#include "settings/user_page.h"
#include "shell/appearance_settings.h"
#include "shell/notification_settings.h"
#include "shell/provided_holders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

namespace {

class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedWidth(1);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    // The colour is read at each paint, so a plain update is enough after a theme change.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().divider); }
};

} // namespace

QSize SettingsDialog::boxSize(QSize window)
{
    // A window 1200 wide would give 840 and is held at 760; one 400 wide would give 280 and is
    // raised to 320. The height has no such limits.
    const int width = qBound(M::kMinBoxWidth, int(window.width() * M::kBoxFraction), M::kMaxBoxWidth);
    return {width, int(window.height() * M::kBoxFraction)};
}

SettingsDialog::SettingsDialog(SettingsDialogOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_bloc(SettingsDialogBloc::create(m_options.userProfile))
{
    setObjectName(QStringLiteral("SettingsDialog"));
    // paintEvent fills a rounded rectangle, and the corners outside it have to let the background
    // show through.
    setAttribute(Qt::WA_TranslucentBackground);
    if (!m_options.onLogout) {
        // The callback may run after the dialog is gone; the guarded pointer then skips the
        // closing, and the relaunch is still requested.
        m_options.onLogout = [self = QPointer<SettingsDialog>(this)] {
            if (self)
                closeModalPanel(self);
            requestRelaunch();
        };
    }

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, M::kFrameTop, 0, M::kFrameBottom);
    frame->setSpacing(0);
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("settingsBox"));
    frame->addWidget(m_box);

    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppText::Options titleLook;
    titleLook.fontSize = M::kTitleSize;
    titleLook.fontWeight = 700;
    auto* title = new AppText(translate(QStringLiteral("settings.title")), titleLook, m_box);
    const auto paintTitle = [title] { title->setColor(applicationTheme().colorScheme.tertiary); };
    paintTitle();
    onThemeChanged(title, paintTitle);
    auto* titleBox = new QVBoxLayout();
    titleBox->setContentsMargins(M::kTitleHorizontal, M::kTitleTop, M::kTitleHorizontal, M::kTitleBottom);
    titleBox->addWidget(title);
    column->addLayout(titleBox);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(M::kBodyHorizontal, 0, M::kBodyHorizontal, 0);
    body->setSpacing(0);
    m_menu = new SettingsPageMenu(m_bloc->state().page, [this](SettingsPage page) {
        m_bloc->add(SettingsDialogSetSelectedPage {page});
    }, m_box);
    body->addWidget(m_menu);
    body->addWidget(new VerticalDivider(m_box));
    body->addSpacing(M::kPageGap);
    m_pageArea = new QWidget(m_box);
    m_pageArea->setObjectName(QStringLiteral("settingsPageArea"));
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_pageArea, 1);
    column->addLayout(body, 1);

    // By now the menu and the page area exist, which rebuild needs. Subscribing before the initial
    // event lets a state caused by that event reach rebuild.
    m_bloc->subscribe(this, [this](const SettingsDialogState& state) { rebuild(state); });
    m_bloc->add(SettingsDialogInitial {});
    rebuild(m_bloc->state());
    showPage(m_bloc->state().page);
    onThemeChanged(this, [this] { update(); });
}

SettingsDialog::~SettingsDialog()
{
    // The bloc is held by a shared pointer and could outlive the dialog, so it is closed
    // explicitly.
    m_bloc->close();
}

void SettingsDialog::rebuild(const SettingsDialogState& state)
{
    m_menu->setSelectedPage(state.page);
    // A state that changes something else leaves the page widget, and whatever it holds, alone.
    // m_shownPage starts as appearance, so the null check is what lets rebuild make a first page
    // when the state also says appearance.
    if (!m_page || state.page != m_shownPage)
        showPage(state.page);
}

void SettingsDialog::showPage(SettingsPage page)
{
    // Hiding takes the old page out of the layout at once. Its deletion waits for the event loop,
    // so that code of the old page still on the call stack can finish.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_shownPage = page;
    m_page = makePage(page);
    if (m_page) {
        m_page->setObjectName(QStringLiteral("settingsPage:") + enumName(page));
        m_pageArea->layout()->addWidget(m_page);
        m_page->show();
    }
}

// Makes a new widget on each call, so a page widget keeps nothing of its own between visits. The
// result is not null: appearance or notifications without their holder leave the switch and end at
// the empty widget below.
QWidget* SettingsDialog::makePage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        if (m_options.appearance)
            return new AppearancePage(m_options.appearance, m_pageArea);
        break;
    case SettingsPage::notifications:
        if (m_options.notifications)
            return new NotificationPage(m_options.notifications, m_pageArea);
        break;
    case SettingsPage::files:
        return new FilesPage(m_options.dataFolder, m_options.imageCacheMeasureDelayMs, m_pageArea);
    case SettingsPage::shortcuts:
        return new ShortcutsPage(m_options.dataFolder, m_options.shortcuts ? *m_options.shortcuts : ShortcutCatalogue::instance(),
                                 m_pageArea);
    case SettingsPage::upgrade:
        return new UpgradePage(m_pageArea);
    case SettingsPage::user:
        // The profile comes from the bloc's state at the time the page is made, not from the
        // options the dialog was opened with.
        return new UserPage(m_bloc->state().userProfile, m_options.onLogout, m_pageArea);
    }
    logWarn(QStringLiteral("[Settings] the page %1 has no holder to show").arg(enumTextForm(page)));
    // The empty widget still counts as the page on show, so rebuild does not try again at the next
    // state for the same page.
    return new QWidget(m_pageArea);
}

QSize SettingsDialog::hostSize() const
{
    // Without a parent, window() returns the dialog itself, whose size cannot serve as the host's;
    // a fixed size is used until it sits in a window.
    const QWidget* host = window();
    if (host == this || !host)
        return {1000, 700};
    return host->size();
}

QSize SettingsDialog::sizeHint() const
{
    // The frame's margins are added because the layout takes them off again above and below the
    // box.
    return boxSize(hostSize()) + QSize(0, M::kFrameTop + M::kFrameBottom);
}

QSize SettingsDialog::minimumSizeHint() const
{
    // Equal to the preferred size, so that a layout does not squeeze the box below it.
    return sizeHint();
}

bool SettingsDialog::event(QEvent* e)
{
    // A new parent can change what window() returns and with it the size hint; this makes the
    // layout ask again.
    if (e->type() == QEvent::ParentChange)
        updateGeometry();
    return QWidget::event(e);
}

void SettingsDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The surface colour: the kit's on-secondary-container role is a text colour.
    p.setBrush(applicationTheme().colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), M::kDialogRadius, M::kDialogRadius);
}

ModalPanel* showSettingsDialog(const QWidget* context, SettingsDialogOptions options)
{
    // Holders set by the caller win over those found from the context.
    if (!options.appearance)
        options.appearance = findHolder<AppearanceSettingsCubit>(context);
    if (!options.notifications)
        options.notifications = findHolder<NotificationSettingsCubit>(context);
    auto& registry = ServiceRegistry::instance();
    // The registry is the last source for notifications and is asked only when the type is
    // registered. Appearance has no such fallback.
    if (!options.notifications && registry.isRegistered<NotificationSettingsCubit>())
        options.notifications = registry.get<NotificationSettingsCubit>();
    return openModalPanel(new SettingsDialog(std::move(options)), context);
}

ModalPanel* showSettingsDialog(QWidget* context, const UserProfile& userProfile, std::function<void()> onLogout)
{
    // The holders stay empty here and are looked up by the other overload; an empty onLogout gets
    // its default in the dialog's constructor.
    SettingsDialogOptions options;
    options.userProfile = userProfile;
    options.onLogout = std::move(onLogout);
    return showSettingsDialog(static_cast<const QWidget*>(context), std::move(options));
}

} // namespace ltt::settings

#include "moc_settings_dialog.cpp"
