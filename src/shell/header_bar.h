#pragma once

// The strip at the right end of the main window's title bar: the planned-task status, the
// points badge, the user's avatar with its menu, and the new-version button while a newer
// version exists. While shown it refreshes the balance every 60 s; when it first appears it
// checks once, silently, for a newer version.

#include "models/api_result.h"
#include "models/user_profile.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <memory>

class QHBoxLayout;
class QTimer;

namespace ltt {

class HeaderOverlays;
class MenuUserBloc;
class NewVersionButton;
class PointsBadge;
class PointsCard;
class PointsCounter;
class UserAvatar;
class UserBloc;
class UserMenuCard;

// What the header's entries open. The features that own these screens install them at start;
// an empty one is logged and does nothing.
struct HeaderBarActions {
    std::function<void(QWidget* context, const UserProfile& profile)> openSettings;
    std::function<void(QWidget* context, std::shared_ptr<UserBloc> userBloc)> openRecharge;
    // Opens the online help document in the external browser (HELP_DOCUMENT_URL when empty).
    std::function<void()> openHelp;
    // Signs out and relaunches (relaunchAfterSignOut when empty).
    std::function<void()> signOut;
    // Hands a foreground update check to the auto-updater.
    std::function<void()> checkForAppUpdate;
    // The silent check of the header (checkAppVersion when empty).
    std::function<QCoro::Task<VersionCheckResult>()> checkAppVersion;
    // The planned-task status control, directly after the header's flexible space.
    std::function<QWidget*()> taskRunnerIndicator;
};
HeaderBarActions& headerBarActions();

struct HeaderBarMetrics {
    static constexpr int kRefreshMs = 60'000;
    static constexpr int kAvatar = 24;
    static constexpr int kGapBeforeVersion = 4;
};

class HeaderBar : public QWidget {
    Q_OBJECT
public:
    // `userBloc` is the window's points holder; without one the refresh ticks only log.
    HeaderBar(UserProfile userProfile, std::shared_ptr<UserBloc> userBloc, QWidget* parent = nullptr);
    ~HeaderBar() override;

    PointsBadge* pointsBadge() const { return m_badge; }
    QWidget* avatarButton() const { return m_avatarButton; }
    NewVersionButton* newVersionButton() const { return m_versionButton; }
    bool updateAvailable() const { return m_updateAvailable; }
    PointsCounter* counter() const { return m_counter; }
    double lastPoints() const;
    QTimer* refreshTimer() const { return m_refreshTimer; }
    std::shared_ptr<MenuUserBloc> menuUserBloc() const { return m_menuUser; }

    // Where the first visible control starts (the header is right-aligned in its room).
    int contentStart() const;

    bool userMenuShown() const;
    bool pointsCardShown() const;
    UserMenuCard* userMenu() const;
    PointsCard* pointsCard() const;
    HeaderOverlays* overlays();

    void toggleUserMenu();
    void togglePointsCard();
    // What a refresh tick does: sends the refresh event to the points holder.
    void refreshPoints();

protected:
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<void> silentVersionCheck();
    void choose(const QString& id);
    void showPoints();
    void showProfile();

    UserProfile m_userProfile;
    std::shared_ptr<UserBloc> m_userBloc;
    std::shared_ptr<MenuUserBloc> m_menuUser;
    PointsCounter* m_counter;
    PointsBadge* m_badge;
    QWidget* m_avatarButton;
    UserAvatar* m_avatar;
    NewVersionButton* m_versionButton;
    QTimer* m_refreshTimer;
    QPointer<HeaderOverlays> m_overlays;
    QPointer<UserMenuCard> m_userMenu;
    QPointer<PointsCard> m_pointsCard;
    bool m_updateAvailable = false;
};

} // namespace ltt
