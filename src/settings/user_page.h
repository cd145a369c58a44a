#pragma once

// The user page: the avatar that opens the icon picker, the name field, and signing out. A
// name or icon change that the back end takes shows the success toast and relaunches the
// application a second later, so every view shows the new profile; a refused one shows the
// back end's message and changes nothing.

#include "models/api_result.h"
#include "models/user_profile.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt {
class AppButton;
class KitTextField;
class UserAvatar;
}

namespace ltt::settings {

class SettingsUserBloc;

// Relaunches the application after `delayMs`, whatever happens to the view that asked; the new
// window opens on the page the window showed then (a profile change moves the user nowhere).
void relaunchSoon(int delayMs);

// The large avatar; while hovered, a circle in the accent colour with the icon-picker sign.
class UserAvatarControl : public QWidget {
    Q_OBJECT
public:
    UserAvatarControl(const UserProfile& profile, std::function<void()> onTap, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool m_hasIcon;
    UserAvatar* m_avatar;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
};

// The name: sent when the field loses the focus with a text other than the last one sent.
class UserNameField : public QWidget {
    Q_OBJECT
public:
    // `onCommit` gets the new name and the one sent before it.
    UserNameField(QString initialName, std::function<void(const QString& name, const QString& previous)> onCommit,
                  QWidget* parent = nullptr);
    KitTextField* field() const { return m_field; }
    QString lastSentName() const { return m_lastSent; }
    // After a refused rename: the name counts as not sent, so leaving the field again retries.
    void forgetSent(const QString& previous) { m_lastSent = previous; }

private:
    void commit();

    KitTextField* m_field;
    QString m_lastSent;
    std::function<void(const QString&, const QString&)> m_onCommit;
};

class UserPage : public QWidget {
    Q_OBJECT
public:
    UserPage(UserProfile userProfile, std::function<void()> onLogout, QWidget* parent = nullptr);
    ~UserPage() override;

    SettingsUserBloc* bloc() const { return m_bloc.get(); }
    UserAvatarControl* avatar() const { return m_avatar; }
    UserNameField* nameField() const { return m_name; }
    AppButton* signOutButton() const { return m_signOut; }

    void openIconDialog();

Q_SIGNALS:
    // A name or icon change has been answered (for the tests).
    void changeAnswered(bool ok);

private:
    QCoro::Task<void> rename(QString name, QString previous);
    QCoro::Task<void> changeIcon(QString icon);
    void confirmSignOut();

    UserProfile m_profile;
    std::function<void()> m_onLogout;
    std::shared_ptr<SettingsUserBloc> m_bloc;
    UserAvatarControl* m_avatar;
    UserNameField* m_name;
    AppButton* m_signOut;
};

} // namespace ltt::settings
