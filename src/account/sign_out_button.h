#pragma once

// Signing out from the settings' user page: a centred button that first asks
// ("settings.menu.logoutPrompt"); confirming clears the stored user and hands over to the
// dialog's onLogout (which closes the dialog and relaunches). Cancelling changes nothing.
// The header's user menu signs out without asking (relaunchAfterSignOut).

#include <QWidget>

#include <functional>

namespace ltt {
class AppButton;
}

namespace ltt::account {

// Shows the confirmation; on ok runs AuthService::signOut, then `onLogout`.
void confirmSignOut(const QWidget* context, std::function<void()> onLogout);

class SignOutButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 160;

    explicit SignOutButton(std::function<void()> onLogout, QWidget* parent = nullptr);

    AppButton* button() const { return m_button; }

private:
    AppButton* m_button;
};

} // namespace ltt::account
