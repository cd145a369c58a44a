#pragma once

// Sign-up with an e-mail address: a code is mailed to it, then the address, the code and the
// chosen password create the account and sign it in. The sign-up screen takes its service
// from the registry.

#include "models/api_result.h"
#include "models/user_profile.h"

#include <qcorotask.h>

namespace ltt::account {

class SignUpService {
public:
    // Checks the address (EmailFormatInvalid, nothing sent), then asks for the code.
    [[nodiscard]] QCoro::Task<Status> sendCode(QString email) const;
    // Checks the address and the password first, then creates the account: the profile with
    // its token.
    [[nodiscard]] QCoro::Task<Result<UserProfile>> signUp(QString email, QString code, QString password) const;
};

} // namespace ltt::account
