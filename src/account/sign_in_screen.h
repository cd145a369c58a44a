#pragma once

// The page of "/SignInScreen": the sign-in page in the frame of the account screens.

#include "account/auth_screen_frame.h"
#include "account/sign_in_service.h"

namespace ltt::account {

class SignInPage;

class SignInScreen : public AuthScreenFrame {
    Q_OBJECT
public:
    explicit SignInScreen(SignInService service = {}, QWidget* parent = nullptr);

    SignInPage* page() const { return m_page; }

private:
    SignInPage* m_page;
};

} // namespace ltt::account
