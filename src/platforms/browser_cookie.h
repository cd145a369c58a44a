#pragma once

// One cookie of the embedded login browser, as the cookie store keeps it inside its encrypted
// list.

#include "models/api_result.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::platforms {

// Written as "Lax", "None" and "Strict".
enum class CookieSameSite { lax, none, strict };

struct BrowserCookie {
    std::optional<QString> domain;
    std::optional<qint64> expiresDate;
    std::optional<bool> isHttpOnly;
    std::optional<bool> isSecure;
    std::optional<bool> isSessionOnly;
    QString name;
    std::optional<QString> path;
    std::optional<CookieSameSite> sameSite;
    QString value;

    // The object with its nine keys in field order, absent values as null.
    Json toJson() const;

    LTT_FIELDS(BrowserCookie, domain, expiresDate, isHttpOnly, isSecure, isSessionOnly, name, path, sameSite, value)
    friend bool operator==(const BrowserCookie&, const BrowserCookie&) = default;
};

// Field by field, the value shown as "<hidden>": the text form goes into log lines, a cookie's
// value never does.
QString textForm(const BrowserCookie& cookie);
using ltt::textForm;

// Reads {"domain", "expiresDate", "isHttpOnly", "isSecure", "isSessionOnly", "name", "path",
// "sameSite", "value"}: "name" and "value" must be texts, the others may be null or absent;
// "sameSite" other than exactly "Lax", "None" or "Strict" reads as none. A key holding a value
// of another kind fails the read, naming the key.
[[nodiscard]] Result<BrowserCookie> parseBrowserCookie(const Json& json);

// One cookie map as the embedded browser reports it ({"name", "value", "domain", "expires",
// "is_http_only", "is_secure", "is_session_only", "path", "same_site"}), read leniently: a missing
// name, value or domain is the empty text; "expires" is the whole number its text form spells, 0
// when it has a fraction or is missing; a flag holds when its text form is "true" in any letter
// case or "1"; "same_site" is exactly "Lax", "None" or "Strict", else none.
BrowserCookie browserCookieFromMap(const Json& map);
QList<BrowserCookie> browserCookiesFromMaps(const std::vector<Json>& maps);

// name=value pairs in list order joined with "; ", the value of a "Cookie" request header.
QString cookieHeaderValue(const QList<BrowserCookie>& cookies);

} // namespace ltt::platforms
