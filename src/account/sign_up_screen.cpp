/*
 * Puts a new sign-up form into the account frame and turns its success signal into a finished
 * sign-in, with an error toast when that fails.
 */
#include "account/sign_up_screen.h"

#include "account/sign_in_service.h"
#include "account/sign_up_form.h"
#include "core/translator.h"
#include "kit/toasts.h"

namespace ltt::account {

SignUpScreen::SignUpScreen(std::shared_ptr<SignUpService> service, QWidget* parent)
    : AuthScreenFrame(new SignUpForm(std::move(service)), parent)
{
    setObjectName(QStringLiteral("SignUpScreen"));
    m_form = static_cast<SignUpForm*>(content());
    connect(m_form, &SignUpForm::signedUp, this, &SignUpScreen::signedUp);
}

void SignUpScreen::signedUp(const UserProfile& profile)
{
    // Set before finishing, so a repeated signal is dropped; a failure clears it and lets a later
    // one through.
    if (std::exchange(m_finished, true))
        return;
    const Status finished = finishSignIn(profile);
    if (!finished.ok()) {
        m_finished = false;
        showErrorToast(this, failureText(finished.error(), translate(QStringLiteral("signUp.failed"))));
    }
}

} // namespace ltt::account

#include "moc_sign_up_screen.cpp"
