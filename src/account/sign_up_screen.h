#pragma once

// The page of "/SignUpScreen": the sign-up form in the frame of the account screens. A new
// account is signed in at once.

#include "account/auth_screen_frame.h"
#include "models/user_profile.h"

#include <memory>

namespace ltt::account {

class SignUpForm;
class SignUpService;

class SignUpScreen : public AuthScreenFrame {
    Q_OBJECT
public:
    // `service` comes from the service registry.
    explicit SignUpScreen(std::shared_ptr<SignUpService> service, QWidget* parent = nullptr);

    SignUpForm* form() const { return m_form; }

private:
    void signedUp(const UserProfile& profile);

    SignUpForm* m_form;
    bool m_finished = false;
};

} // namespace ltt::account
