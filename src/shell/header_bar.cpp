/*
 * Builds the header row and ties its controls to the data behind them. Points go from the UserBloc
 * through showPoints() into one PointsCounter that the badge and the points card share; the
 * profile goes from the MenuUserBloc through showProfile() to the avatar. Both popups are built
 * anew at each opening and handed to a HeaderOverlays, which belongs to one window and is replaced
 * when the header turns up in another. A menu choice comes back as an id to choose(), which uses
 * the installed HeaderBarActions and otherwise falls back or logs.
 */
#include "shell/header_bar.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/translator.h"
#include "core/user_bloc.h"
#include "core/user_session.h"
#include "core/version_check.h"
#include "kit/avatars.h"
#include "kit/kit_widget.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/header_overlays.h"
#include "shell/menu_user_bloc.h"
#include "shell/new_version_button.h"
#include "shell/points_badge.h"
#include "shell/user_menu.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace ltt {

namespace {

// The avatar's tap target: a ring shows while the pointer is over it or its menu is open.
class AvatarButton : public QWidget {
public:
    AvatarButton(UserAvatar* avatar, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("headerAvatar"));
        setFixedSize(HeaderBarMetrics::kAvatar + 8, HeaderBarMetrics::kAvatar + 8);
        setAttribute(Qt::WA_Hover);
        setClickCursor(this);
        avatar->setParent(this);
        avatar->setFixedSize(HeaderBarMetrics::kAvatar, HeaderBarMetrics::kAvatar);
        // The button is 24 + 8 = 32 px square, so an offset of 4 centres the avatar and leaves a 4
        // px ring for paintEvent().
        avatar->move(4, 4);
        // Mouse events pass through the picture to the button, which needs both the press and the
        // release to see a tap.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setActive(bool active)
    {
        m_active = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hovered && !m_active)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors().hover);
        painter.drawEllipse(QRectF(rect()));
    }
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        m_pressed = false;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_pressed = e->button() == Qt::LeftButton;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A tap needs a left press and a release inside the button; dragging off before letting go
        // cancels it.
        const bool tap = m_pressed && rect().contains(e->position().toPoint());
        m_pressed = false;
        e->accept();
        if (tap && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_active = false;
};

} // namespace

// One mutable set shared by the whole process, built at the first call. The header reads
// taskRunnerIndicator and checkAppVersion while it is being constructed, so those must be
// installed earlier; the others are looked up when the user acts.
HeaderBarActions& headerBarActions()
{
    static HeaderBarActions actions;
    return actions;
}

HeaderBar::HeaderBar(UserProfile userProfile, std::shared_ptr<UserBloc> userBloc, QWidget* parent)
    : QWidget(parent), m_userProfile(std::move(userProfile)), m_userBloc(std::move(userBloc))
{
    setObjectName(QStringLiteral("HeaderBar"));
    m_counter = new PointsCounter(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    row->addStretch(1);
    if (const auto& indicator = headerBarActions().taskRunnerIndicator) {
        // The factory may return null; the row then gets no control here.
        if (QWidget* control = indicator()) {
            control->setParent(this);
            row->addWidget(control, 0, Qt::AlignVCenter);
        }
    }
    m_badge = new PointsBadge(m_counter, this);
    connect(m_badge, &PointsBadge::tapped, this, &HeaderBar::togglePointsCard);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    m_avatar = new UserAvatar(m_userProfile.iconUrl, m_userProfile.username, false);
    m_avatarButton = new AvatarButton(m_avatar, [this] { toggleUserMenu(); }, this);
    row->addWidget(m_avatarButton, 0, Qt::AlignVCenter);

    m_versionButton = new NewVersionButton(
        [] {
            try {
                if (const auto& check = headerBarActions().checkForAppUpdate)
                    check();
                else
                    logWarn(QStringLiteral("[HeaderBar] no auto-updater is installed"));
            } catch (const std::exception& error) {
                logError(QStringLiteral("Trigger update failed: "), error);
            }
        },
        this);
    m_versionButton->hide();
    // The spacer is 4 - 8 = -4, which takes the row's own spacing of 8 down to the wanted gap of
    // 4.
    row->addSpacing(HeaderBarMetrics::kGapBeforeVersion - row->spacing());
    row->addWidget(m_versionButton, 0, Qt::AlignVCenter);

    m_menuUser = std::make_shared<MenuUserBloc>(m_userProfile);
    m_menuUser->add(MenuUserEvent::initial());
    m_menuUser->subscribe(this, [this](const MenuUserState&) { showProfile(); });
    if (m_userBloc) {
        m_userBloc->subscribe(this, [this](const UserState&) { showPoints(); });
        // Shows the balance the holder already has, without waiting for its next change.
        showPoints();
    }

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(HeaderBarMetrics::kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        // A header that is no longer on screen leaves the tick alone.
        if (isVisible())
            refreshPoints();
    });
    m_refreshTimer->start();

    // Comes last because the coroutine starts running at once and may show m_versionButton, which
    // must exist by then.
    silentVersionCheck();
}

// The overlays are a child of the window, not of the header, and their menu calls back into this
// object, so they are closed and deleted here. Closing the menu still signals the avatar button,
// which is alive because child widgets are deleted after this body. If the window went first, the
// QPointer is already null.
HeaderBar::~HeaderBar()
{
    m_refreshTimer->stop();
    if (m_overlays) {
        m_overlays->hidePointsCard();
        m_overlays->hideUserMenu();
        delete m_overlays;
    }
    if (m_menuUser)
        m_menuUser->close();
}

double HeaderBar::lastPoints() const
{
    return m_counter->lastPoints();
}

// Copies the holder's powerValue() into the shared counter, or 0.0 when the header has no holder.
void HeaderBar::showPoints()
{
    m_counter->setPoints(m_userBloc ? m_userBloc->state().powerValue() : 0.0);
}

void HeaderBar::showProfile()
{
    const UserProfile& profile = m_menuUser->state().userProfile;
    m_avatar->setUser(profile.iconUrl, profile.username);
}

void HeaderBar::refreshPoints()
{
    try {
        // Thrown so that a missing holder ends in the same log line as an add() that throws.
        if (!m_userBloc)
            throw std::runtime_error("no points holder");
        m_userBloc->add(UserEvent::refresh());
        qDebug().noquote() << QStringLiteral("开始刷新用户的积分");
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("刷新用户的积分数据失败: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> HeaderBar::silentVersionCheck()
{
    // The header can be destroyed while the check is awaited. This guard lives in the coroutine's
    // own frame, so it can be tested after co_await before a member is touched.
    QPointer<HeaderBar> self(this);
    try {
        // One named task: GCC 12 mishandles a temporary task chosen by a conditional expression
        // inside co_await.
        const auto& check = headerBarActions().checkAppVersion;
        QCoro::Task<VersionCheckResult> task = check ? check() : checkAppVersion();
        const VersionCheckResult result = co_await std::move(task);
        if (!self || !result.needUpdate)
            co_return;
        m_updateAvailable = true;
        m_versionButton->show();
    } catch (const std::exception& error) {
        logError(QStringLiteral("Silent update check failed: "), error);
    }
}

// Gives the overlays of the window the header is in now. Their parent is the window they were
// built for, so a parent other than window() marks them as outdated. Call this each time instead
// of keeping the pointer.
HeaderOverlays* HeaderBar::overlays()
{
    // The header may have been built before it was put into its window.
    if (m_overlays && m_overlays->parent() != window()) {
        // Closing before the delete lets the shown-changed signals go out, which resets the
        // avatar's ring. The delete then clears the QPointer, so the next test builds a new
        // object.
        m_overlays->hidePointsCard();
        m_overlays->hideUserMenu();
        delete m_overlays;
    }
    if (!m_overlays) {
        m_overlays = new HeaderOverlays(window());
        connect(m_overlays, &HeaderOverlays::userMenuShownChanged, this,
                [this](bool shown) { static_cast<AvatarButton*>(m_avatarButton)->setActive(shown); });
    }
    return m_overlays;
}

// Takes the smallest x of the visible direct children: with a badge at 300 and an avatar at 340 it
// gives 300. When none is visible, as in a hidden header, it gives the full width. Deeper children
// are left out because their x is relative to another parent.
int HeaderBar::contentStart() const
{
    int start = width();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            start = qMin(start, child->x());
    }
    return start;
}

bool HeaderBar::userMenuShown() const
{
    return m_overlays && m_overlays->userMenuShown();
}

bool HeaderBar::pointsCardShown() const
{
    return m_overlays && m_overlays->pointsCardShown();
}

// Asks whether the menu is shown first, because a closed card waits for its deferred deletion and
// m_userMenu still points to it until then. pointsCard() does the same.
UserMenuCard* HeaderBar::userMenu() const
{
    return userMenuShown() ? m_userMenu.data() : nullptr;
}

PointsCard* HeaderBar::pointsCard() const
{
    return pointsCardShown() ? m_pointsCard.data() : nullptr;
}

void HeaderBar::toggleUserMenu()
{
    if (userMenuShown()) {
        overlays()->hideUserMenu();
        return;
    }
    // Without a help document the entry would do nothing: it is not offered.
    const bool withHelp = bool(headerBarActions().openHelp)
                          || !AppConfig::instance().value(AppConfig::kHelpDocumentUrl, QString()).isEmpty();
    auto* card = new UserMenuCard(m_menuUser->state().userProfile, [this](const QString& id) { choose(id); }, withHelp);
    m_userMenu = card;
    overlays()->showUserMenu(m_avatarButton, card);
}

void HeaderBar::togglePointsCard()
{
    if (pointsCardShown()) {
        overlays()->hidePointsCard();
        return;
    }
    // The card holds the points holder weakly, so an open card does not prolong its life. The
    // refresh locks it into a local that keeps it alive across the await; a holder that is gone or
    // was never given yields an Internal error with an empty message.
    std::weak_ptr<UserBloc> bloc = m_userBloc;
    auto* card = new PointsCard(m_counter, [bloc]() -> QCoro::Task<Status> {
        const auto holder = bloc.lock();
        if (!holder)
            co_return ApiError(ErrorCode::Internal, QString());
        co_return co_await holder->refreshAndWait();
    });
    m_pointsCard = card;
    HeaderOverlays* headerOverlays = overlays();
    connect(card, &PointsCard::pointerLeft, headerOverlays, &HeaderOverlays::hidePointsCard);
    headerOverlays->showPointsCard(m_badge, card);

    auto* arrow = new PointsCardArrow;
    Overlay::of(window())->insert(arrow, false);
    const QPoint badge = m_badge->mapTo(window(), QPoint(0, 0));
    // Placed once, in window coordinates. A change of the window's metrics closes the card, so the
    // arrow need not follow the badge.
    arrow->move(badge.x() + PointsMetrics::kArrowLeft - 1, badge.y() + m_badge->height() + PointsMetrics::kArrowTop);
    arrow->raise();
    card->setArrow(arrow);
    connect(card, &QObject::destroyed, arrow, &QObject::deleteLater);
    // The card's deletion is deferred after it closes, so the arrow is hidden on the signal and
    // deleted later with the card.
    connect(headerOverlays, &HeaderOverlays::pointsCardShownChanged, arrow, [arrow](bool shown) {
        if (!shown)
            arrow->hide();
    });
}

void HeaderBar::choose(const QString& id)
{
    // The card whose callback is running here is only hidden and deleted later from the event
    // loop, so closing it first is possible. An unknown id just closes the menu.
    overlays()->hideUserMenu();
    const HeaderBarActions& actions = headerBarActions();
    if (id == QLatin1String("settings")) {
        if (actions.openSettings)
            actions.openSettings(this, m_menuUser->state().userProfile);
        else
            logWarn(QStringLiteral("[HeaderBar] the settings dialog is not installed"));
    } else if (id == QLatin1String("help")) {
        if (actions.openHelp) {
            actions.openHelp();
        } else {
            // The same fallback that toggleUserMenu() tests before it offers the entry.
            const QString url = AppConfig::instance().value(AppConfig::kHelpDocumentUrl, QString());
            if (url.isEmpty())
                logWarn(QStringLiteral("[HeaderBar] no help document address is configured"));
            else
                QDesktopServices::openUrl(QUrl(url));
        }
    } else if (id == QLatin1String("recharge")) {
        if (actions.openRecharge)
            actions.openRecharge(this, m_userBloc);
        else
            logWarn(QStringLiteral("[HeaderBar] the recharge dialog is not installed"));
    } else if (id == QLatin1String("logout")) {
        // An installed signOut returns nothing, so a failure can be shown here for the fallback
        // alone.
        if (actions.signOut) {
            actions.signOut();
        } else if (const Status signedOut = relaunchAfterSignOut(); !signedOut.ok()) {
            showErrorToast(this, translate(QStringLiteral("settings.menu.logoutFailed"), {signedOut.error().message}));
        }
    }
}

void HeaderBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // By now the header is in its window, so the overlays are made for the right one.
    overlays();
}

} // namespace ltt

#include "moc_header_bar.cpp"
