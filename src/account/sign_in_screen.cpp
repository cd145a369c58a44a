/*
 * Builds a SignInPage, hands it to the frame as its content and keeps a typed pointer to it.
 */
#include "account/sign_in_screen.h"

#include "account/sign_in_page.h"

namespace ltt::account {

SignInScreen::SignInScreen(SignInService service, QWidget* parent)
    : AuthScreenFrame(new SignInPage(service), parent)
{
    setObjectName(QStringLiteral("SignInScreen"));
    m_page = static_cast<SignInPage*>(content());
}

} // namespace ltt::account

#include "moc_sign_in_screen.cpp"
