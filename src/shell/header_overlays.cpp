/*
 * Places the header's two popups in the window's Overlay and closes them again. Each show call
 * closes its predecessor, inserts a tap layer and then the card, and signals; the hide calls undo
 * this. Widgets are held by QPointer, so one deleted elsewhere counts as not shown.
 */
#include "shell/header_overlays.h"

#include "kit/buttons.h"
#include "kit/overlay.h"

namespace ltt {

QPoint userMenuPosition(const QRect& avatar, int windowWidth)
{
    int left = avatar.x();
    // In a window 1000 wide, an avatar at 900 gives 1200 > 1000, so left is 1000 - 308 = 692 and
    // the menu ends 8 short of the edge. At 700 the sum is exactly 1000 and left stays 700.
    if (avatar.x() + HeaderOverlayMetrics::kUserMenuWidth > windowWidth)
        left = windowWidth - HeaderOverlayMetrics::kUserMenuEdgeRoom;
    return QPoint(left, avatar.y() + avatar.height() + HeaderOverlayMetrics::kGap);
}

QRect pointsCardGeometry(const QRect& badge)
{
    // A badge at (800, 10) with height 28 puts the card at (622, 46).
    return QRect(badge.x() - HeaderOverlayMetrics::kPointsCardLeftShift, badge.y() + badge.height() + HeaderOverlayMetrics::kGap,
                 HeaderOverlayMetrics::kPointsCardWidth, HeaderOverlayMetrics::kPointsCardHeight);
}

HeaderOverlays::HeaderOverlays(QWidget* window) : QObject(window), m_window(window)
{
    connect(Overlay::of(window), &Overlay::metricsChanged, this, &HeaderOverlays::windowMetricsChanged);
}

HeaderOverlays::~HeaderOverlays()
{
    for (QWidget* w : {m_userMenu.data(), m_userMenuLayer.data(), m_pointsCard.data(), m_pointsLayer.data()}) {
        if (w)
            w->deleteLater();
    }
}

void HeaderOverlays::showUserMenu(QWidget* avatar, QWidget* menuCard)
{
    hideUserMenu();
    Overlay* overlay = Overlay::of(m_window);
    m_avatar = avatar;
    auto* layer = new TapArea([this] { hideUserMenu(); });
    layer->setObjectName(QStringLiteral("userMenuLayer"));
    overlay->insert(layer, true);
    m_userMenuLayer = layer;
    menuCard->setFixedWidth(HeaderOverlayMetrics::kUserMenuWidth);
    overlay->insert(menuCard, false);
    m_userMenu = menuCard;
    placeUserMenu();
    Q_EMIT userMenuShownChanged(true);
}

void HeaderOverlays::placeUserMenu()
{
    if (!m_userMenu || !m_avatar || !m_window)
        return;
    const QRect avatar(m_avatar->mapTo(m_window, QPoint(0, 0)), m_avatar->size());
    m_userMenu->adjustSize();
    m_userMenu->move(userMenuPosition(avatar, m_window->width()));
}

void HeaderOverlays::hideUserMenu()
{
    // Read before the pointers are cleared, so hiding a closed menu sends no signal.
    const bool was = m_userMenu != nullptr;
    for (QWidget* w : {m_userMenu.data(), m_userMenuLayer.data()}) {
        if (w) {
            w->hide();
            // Deferred because a tap on the layer gets here from the layer's own callback.
            w->deleteLater();
        }
    }
    m_userMenu = nullptr;
    m_userMenuLayer = nullptr;
    // Sent after the clearing, so a slot that asks userMenuShown() gets false.
    if (was)
        Q_EMIT userMenuShownChanged(false);
}

void HeaderOverlays::showPointsCard(QWidget* badge, QWidget* card)
{
    hidePointsCard();
    Overlay* overlay = Overlay::of(m_window);
    auto* layer = new TapArea([this] { hidePointsCard(); });
    layer->setObjectName(QStringLiteral("pointsCardLayer"));
    overlay->insert(layer, true);
    m_pointsLayer = layer;
    overlay->insert(card, false);
    card->setGeometry(pointsCardGeometry(QRect(badge->mapTo(m_window, QPoint(0, 0)), badge->size())));
    m_pointsCard = card;
    Q_EMIT pointsCardShownChanged(true);
}

void HeaderOverlays::hidePointsCard()
{
    const bool was = m_pointsCard != nullptr;
    for (QWidget* w : {m_pointsCard.data(), m_pointsLayer.data()}) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    m_pointsCard = nullptr;
    m_pointsLayer = nullptr;
    if (was)
        Q_EMIT pointsCardShownChanged(false);
}

void HeaderOverlays::windowMetricsChanged()
{
    // Done before the early return, since the card closes whether or not a menu is open.
    hidePointsCard();
    if (!m_userMenu)
        return;
    if (m_avatar && m_avatar->isVisible())
        placeUserMenu();
    else
        hideUserMenu();
}

} // namespace ltt

#include "moc_header_overlays.cpp"
