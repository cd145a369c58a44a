#pragma once

// The user's bound platform accounts in the local back end, as the accounts page and the publish
// page list them: "update-or-save-cookie" creates an account, or renews the one with the same
// platform and "platform_uuid", from what the login browser saves; "user-platforms" lists them by
// page with the accounts page's filters, "delete-user-platform" removes one, and "update-cookie"
// writes the login check's outcome. The state lives under
// "platform_accounts" (user -> list of accounts in the order they were bound).

#include "local-backend/local_backend.h"

#include <string>
#include <vector>

namespace ltt::backend {

class PlatformAccountRoutes {
public:
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);

    // The save as the route answers it (tests wrap it to refuse some saves).
    static Reply updateOrSaveCookie(const Call& call);

    // The user's list inside the state, made empty when missing.
    static Json& accountsOf(Json& state, const std::string& userId);
    static std::vector<Json> accounts(LocalBackend& backend, const std::string& userId);
};

} // namespace ltt::backend
