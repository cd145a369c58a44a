#pragma once

// The settings endpoints of the local back end: the user's name and icon.
//
// "/api/v1/update-user" takes {"username", "icon_url"}; the client sends the empty text for
// the part it does not change, so a non-empty username renames, a non-empty icon_url sets the
// icon, and both empty remove the icon. A name longer than kMaxNameLength characters and an
// icon name other than letters, digits, "_" and "-" are refused with their message.

#include "local-backend/local_backend.h"

namespace ltt::backend {

class SettingsRoutes {
public:
    static constexpr std::size_t kMaxNameLength = 20;
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kNameTooLong = "昵称不能超过20个字符";
    static constexpr const char* kBadIcon = "头像图标无效";

    static void install(LocalBackend& backend);
};

} // namespace ltt::backend
