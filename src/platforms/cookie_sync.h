#pragma once

// Saving a logged-in account: the platform's connector says whose the login browser's cookies
// are, and the cookies go to the back end encrypted, with the account's identity. An account
// counts as authorised only once the back end has stored it.

#include "platforms/browser_cookie.h"
#include "platforms/connector.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::platforms {

inline constexpr const char* kUpdateOrSaveCookiePath = "/api/v1/update-or-save-cookie";

// The account to be saved.
struct CookieSyncRecord {
    QString platform;
    QString platformUUID;
    QString platformUsername;
    QString platformAvatar;
    QString userAgent;
    qint64 expireAt = 0;          // the login cookie's expiry, 0 when it has none
    QList<BrowserCookie> cookies; // every cookie of the browser, in its order
    QString extra;                // JSON text of the connector's extra data, "{}" without

    LTT_FIELDS(CookieSyncRecord, platform, platformUUID, platformUsername, platformAvatar, userAgent, expireAt, cookies, extra)
    LTT_SECRET_FIELDS(cookies)
    friend bool operator==(const CookieSyncRecord&, const CookieSyncRecord&) = default;
};

// The record of `user` on `platform`, with the user agent the browser fingerprint holds now.
CookieSyncRecord cookieSyncRecord(const QString& platform, const AuthorizedPlatformUser& user, QList<BrowserCookie> cookies);

// The body of the save in the order the back end reads it; `encryptedCookies` is the stored
// cookie text of the record's cookies.
Json cookieSyncBody(const CookieSyncRecord& record, const QString& encryptedCookies);

// Encrypts `cookies` and posts the record. True when the back end stored it; a key failure, a
// refusal or an unreachable back end writes the error line "【同步 Cookie 失败】" + the reason.
[[nodiscard]] QCoro::Task<bool> syncCookie(CookieSyncRecord record, QList<BrowserCookie> cookies);

// syncCookie with the record's cookies; a record without a platform id sends nothing.
[[nodiscard]] QCoro::Task<bool> startCookieSync(CookieSyncRecord record);

// Whether the cookies hold a login that the platform confirms and that was saved. A platform
// without a connector raises AppException; the connector's fetch errors pass through.
[[nodiscard]] QCoro::Task<bool> authorizeConnector(QString platform, QList<BrowserCookie> cookies);

} // namespace ltt::platforms
