#pragma once

// The signed-in user as stored in the settings store, and the operations around it.

#include "core/state_holder.h"
#include "models/api_result.h"
#include "models/user_profile.h"

#include <qcorotask.h>

#include <optional>

namespace ltt {

inline constexpr const char* kStoredUserKey = "ukeyprod";

// The profile saved under kStoredUserKey, or none when absent or unreadable. Never fails and
// has no side effects.
std::optional<UserProfile> loadStoredUser();
// The uuid of the stored profile. Read and parsed once and then again only after storeUser or
// clearStoredUser (or another registered store): a cookie cipher asks for it on every call.
std::optional<QString> storedUserUuid();
// Writes the profile (with its token) and publishes it through UserProfileNotifier.
Status storeUser(const UserProfile& profile);
// Removes the stored profile and publishes none.
Status clearStoredUser();

// Publishes the stored profile whenever it is written or removed.
class UserProfileNotifier : public StateHolder<std::optional<UserProfile>> {
public:
    static UserProfileNotifier& instance();

    void publish(std::optional<UserProfile> profile);

private:
    UserProfileNotifier();
};

class AuthService {
public:
    // GET "/api/v1/get-user": the profile of the envelope's data. A transport failure or an
    // unreadable profile is logged and answered as UserUnauthorized. The stored user is never
    // changed here: the answer may lack the token.
    [[nodiscard]] QCoro::Task<Result<UserProfile>> fetchCurrentUser() const;
    // Clears the stored user.
    Status signOut() const;
};

// Signs out, then relaunches the application through the installed relaunch handler. When the
// stored user cannot be cleared nothing is relaunched (the application would come straight back
// signed in) and the failure is answered for the caller to show.
[[nodiscard]] Status relaunchAfterSignOut();

} // namespace ltt
