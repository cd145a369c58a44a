#pragma once

// The signed-in main window's shell around the shell routes' pages: it waits for the user
// (showing the error and a retry when the user cannot be read), shows the no-workspace screen when the user has no workspace list, and otherwise lays out the
// sidebar (210 + offset wide, hidden at a window width of 768 or less), the title bar with its
// caption buttons and the page area. The frame's pieces (title bar content, sidebar content,
// header, task runner) plug into its slots.

#include "models/api_result.h"
#include "models/user_profile.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QStackedWidget;

namespace ltt {

class ExpiredLoginReaction;
class ThemeToggleHotKey;

struct UpgradeDialogRequest {
    QString version;
    bool forced = false;
    QString message; // "settings.upgrades.hintContentForceUpdate" translated + ":" + version
    QString title;   // "settings.upgrades.hintTitleForceUpdate" translated
};

struct ShellMetrics {
    static constexpr int kSidebarWidth = 210;
    static constexpr int kHideSidebarAtOrBelow = 768;
    static constexpr int kTitleBarHeight = 40;
};

class HomeShellScreen;

struct HomeShellSlots {
    // The signed-in user (GET "/api/v1/get-user"); asked once per shell and again at each
    // retry after a failure.
    std::function<QCoro::Task<Result<UserProfile>>()> fetchUser;
    // The version check of the start; a forced update opens the upgrade dialog.
    std::function<QCoro::Task<VersionCheckResult>()> checkAppVersion;
    std::function<void(const UpgradeDialogRequest&)> openUpgradeDialog;
    // Made once the user is known: the shell's holders (ViewListBloc with the current
    // workspace, HomeSettingBloc) and the frame's pieces. Empty slots stay empty.
    std::function<void(HomeShellScreen&, const UserProfile&)> createHolders;
    std::function<QWidget*(HomeShellScreen&, const UserProfile&)> titleBar;
    std::function<QWidget*(HomeShellScreen&, const UserProfile&)> sidebar;
    std::function<QWidget*(HomeShellScreen&, const UserProfile&)> taskRunnerRoot;
    // The application version for the no-workspace screen.
    std::function<QString()> applicationVersion;
    // The expired-login relaunch; requestRelaunch() when empty.
    std::function<void()> relaunch;
    // Toggles the theme on Ctrl+Shift+L.
    std::function<void()> toggleTheme;
};

class HomeShellScreen : public QWidget {
    Q_OBJECT
public:
    enum class Phase { waitingForUser, userLoadFailed, noWorkspace, shell };

    explicit HomeShellScreen(HomeShellSlots slots, QWidget* parent = nullptr);
    ~HomeShellScreen() override;

    Phase phase() const { return m_phase; }
    std::optional<UserProfile> user() const { return m_user; }

    // Where the router puts the shell routes' pages.
    QStackedWidget* pageArea() const { return m_pageArea; }
    QWidget* sidebarArea() const { return m_sidebar; }
    QWidget* titleBarArea() const { return m_titleBar; }
    bool sidebarShown() const;
    int sidebarWidth() const;
    // The sidebar's width change (HomeSettingBloc's resizeOffset).
    void setResizeOffset(double offset);
    double resizeOffset() const { return m_resizeOffset; }
    // Lays the sidebar out for a window width (called at each layout of the body).
    void updateForWindowWidth(int width);
    ExpiredLoginReaction* expiredLoginReaction() const { return m_expiredLogin; }

Q_SIGNALS:
    // At each layout of the body, with the window width (HomeSettingBloc's checkScreenSize).
    void bodyLaidOut(double windowWidth);
    void phaseChanged(Phase phase);
    void pageAreaReady(QStackedWidget* pageArea);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> loadUser();
    QCoro::Task<void> runVersionCheck();
    void showUser(const UserProfile& user);
    void showUserFailure(const ApiError& error);
    void buildShell(const UserProfile& user);
    void setPhase(Phase phase);
    void setContent(QWidget* content);

    HomeShellSlots m_slots;
    Phase m_phase = Phase::waitingForUser;
    std::optional<UserProfile> m_user;
    QPointer<QWidget> m_content;
    QStackedWidget* m_pageArea = nullptr;
    QWidget* m_sidebar = nullptr;
    QWidget* m_titleBar = nullptr;
    double m_resizeOffset = 0;
    ExpiredLoginReaction* m_expiredLogin = nullptr;
    ThemeToggleHotKey* m_hotKey = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

// The full screen for a user without any workspace: a note and the application version.
class NoWorkspaceScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoWorkspaceScreen(QString version, QWidget* parent = nullptr);
};

// The frameless window's caption buttons: minimise, maximise or restore, close.
class CaptionButtons : public QWidget {
    Q_OBJECT
public:
    explicit CaptionButtons(QWidget* parent = nullptr);
};

// A strip that moves its window when dragged and maximises or restores it on a double click.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
};

// Makes a top-level window frameless with resize edges of 6 px around it.
void enableFramelessWindow(QWidget* window);
void toggleMaximized(QWidget* window);

} // namespace ltt
