/*
 * Asks for confirmation and then signs the user out. A tap on the button opens the prompt through
 * confirmSignOut(); its accept handler runs AuthService::signOut and afterwards the caller's
 * onLogout, if one was given.
 */
#include "account/sign_out_button.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "core/user_session.h"
#include "shell/kit/buttons.h"
#include "shell/kit/modal_panel.h"

#include <QHBoxLayout>

namespace ltt::account {

void confirmSignOut(const QWidget* context, std::function<void()> onLogout)
{
    showConfirmPrompt(context, translate(QStringLiteral("settings.menu.logoutPrompt")), [onLogout = std::move(onLogout)] {
        auto& registry = ServiceRegistry::instance();
        // Without a registered service a default one is made for this call, so the prompt also
        // works where none was set up.
        const auto auth = registry.isRegistered<AuthService>() ? registry.get<AuthService>() : std::make_shared<AuthService>();
        const Status signedOut = auth->signOut();
        // A failed clearing is logged and does not hold back onLogout, so the caller's part of
        // signing out still runs.
        if (!signedOut.ok())
            logError(QStringLiteral("[SignOut] the stored user could not be cleared:"), signedOut.error().message);
        if (onLogout)
            onLogout();
    });
}

SignOutButton::SignOutButton(std::function<void()> onLogout, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SignOutButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    AppButton::Options look;
    look.text = translate(QStringLiteral("settings.menu.logout"));
    look.width = kWidth;
    look.mainAxisMin = false;
    m_button = new AppButton(ButtonSize::medium, ButtonType::outline, look, this);
    if (AppText* label = m_button->textLabel()) {
        label->setFontSize(13);
        label->setFontWeight(500);
    }
    m_button->setOnTap([this, onLogout = std::move(onLogout)] { confirmSignOut(this, onLogout); });
    row->addStretch(1);
    row->addWidget(m_button);
    row->addStretch(1);
}

} // namespace ltt::account

#include "moc_sign_out_button.cpp"
