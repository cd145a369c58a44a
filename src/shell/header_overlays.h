#pragma once

// The header's overlays: the user menu under the avatar and the points card under the badge,
// each over a full-window transparent layer whose tap closes it.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ltt {

struct HeaderOverlayMetrics {
    static constexpr int kUserMenuWidth = 300;
    static constexpr int kUserMenuEdgeRoom = 308; // from the window's right edge when it would not fit
    static constexpr int kGap = 8;
    static constexpr int kPointsCardWidth = 240;
    static constexpr int kPointsCardHeight = 120;
    static constexpr int kPointsCardLeftShift = 178;
};

// The menu's top-left: left at the avatar (window width − 308 when avatar x + 300 passes the
// window's width), top 8 below the avatar.
QPoint userMenuPosition(const QRect& avatar, int windowWidth);
QRect pointsCardGeometry(const QRect& badge);

class HeaderOverlays : public QObject {
    Q_OBJECT
public:
    explicit HeaderOverlays(QWidget* window);
    ~HeaderOverlays() override;

    void showUserMenu(QWidget* avatar, QWidget* menuCard);
    void hideUserMenu();
    bool userMenuShown() const { return m_userMenu != nullptr; }
    QWidget* userMenu() const { return m_userMenu; }

    void showPointsCard(QWidget* badge, QWidget* card);
    void hidePointsCard();
    bool pointsCardShown() const { return m_pointsCard != nullptr; }

    // A change of the window's size or position: the menu moves under the avatar when it is
    // still laid out, else closes; the points card closes.
    void windowMetricsChanged();

Q_SIGNALS:
    void userMenuShownChanged(bool shown);
    void pointsCardShownChanged(bool shown);

private:
    void placeUserMenu();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_avatar;
    QPointer<QWidget> m_userMenu;
    QPointer<QWidget> m_userMenuLayer;
    QPointer<QWidget> m_pointsCard;
    QPointer<QWidget> m_pointsLayer;
};

} // namespace ltt
