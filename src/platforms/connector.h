#pragma once

// How a logged-in account is recognised on each platform: the cookie the platform sets at login.
// The profile fetch of each platform builds on this.

#include "platforms/browser_cookie.h"

#include <QList>
#include <QString>

#include <optional>

namespace ltt::platforms {

struct Connector {
    QString platform;
    QString loginCookieName; // present with a non-empty value on a logged-in account

    LTT_FIELDS(Connector, platform, loginCookieName)
    friend bool operator==(const Connector&, const Connector&) = default;
};

// Exact, case-sensitive match of the sixteen registry keys; any other key answers none.
// Xiaohongshu's cookie is "access-token-" + the host name of its configured site.
std::optional<Connector> platformLoginProbeFor(const QString& key);

// The first cookie named `name` (exact comparison); none when there is none or when that first
// one's value is empty. A later cookie of the same name is never considered.
std::optional<BrowserCookie> findCookie(const QList<BrowserCookie>& cookies, const QString& name);

bool hasLoginCookie(const Connector& connector, const QList<BrowserCookie>& cookies);

// Who the cookies belong to, as a platform's profile answer tells.
struct AuthorizedPlatformUser {
    QString name;
    QString avatar;
    QString uid; // an integer id travels as its decimal text
    BrowserCookie coreCookie;
    std::optional<Json> extra; // platform-specific data (an object); only Toutiao sets it

    LTT_FIELDS(AuthorizedPlatformUser, name, avatar, uid, coreCookie, extra)
    friend bool operator==(const AuthorizedPlatformUser&, const AuthorizedPlatformUser&) = default;
};

// {"name": "…", "avatar": "…", "uid": "…", "extra": "…" } for debug lines: the login cookie is
// not part of it.
QString textForm(const AuthorizedPlatformUser& user);

} // namespace ltt::platforms
