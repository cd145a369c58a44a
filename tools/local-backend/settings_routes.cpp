/*
 * Registers the handler that edits a user's name and icon in the back end's state. The request's
 * checks return before the state is touched, so a refused request changes nothing. The lookup and
 * the edit share one withState callback, which hands back the edited profile, or null when the
 * user has none.
 */
#include "local-backend/settings_routes.h"
#include "local-backend/text_helpers.h"

#include <algorithm>
#include <cctype>

namespace ltt::backend {

namespace {

// Characters, not bytes: the names are Chinese more often than not.
bool isIconName(const std::string& name)
{
    // An empty name passes, since all_of holds for an empty range; an unchanged icon is sent that
    // way.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

} // namespace

void SettingsRoutes::install(LocalBackend& backend)
{
    backend.route("POST", "/api/v1/update-user", [](const Call& call) {
        if (!call.body.is_object())
            return Reply::fail(kRefusedCode, "请求格式错误");
        const std::string username = call.body.value("username", std::string());
        const std::string icon = call.body.value("icon_url", std::string());
        if (utf8Length(username) > kMaxNameLength)
            return Reply::fail(kRefusedCode, kNameTooLong);
        if (!isIconName(icon))
            return Reply::fail(kRefusedCode, kBadIcon);
        const Json profile = call.backend.withState([&](Json& state) -> Json {
            const auto users = state.find("users");
            // The contains checks come first because operator[] would add an empty entry for an
            // unknown user.
            if (users == state.end() || !users->contains(call.userId) || !(*users)[call.userId].contains("profile"))
                return nullptr;
            Json& p = (*users)[call.userId]["profile"];
            if (!username.empty())
                p["username"] = username;
            if (!icon.empty())
                p["icon_url"] = icon;
            if (username.empty() && icon.empty())
                p["icon_url"] = "";
            return p;
        });
        return profile.is_null() ? Reply::fail(kRefusedCode, "用户不存在") : Reply::ok(profile);
    });
}

} // namespace ltt::backend
