#pragma once

// The encrypted form in which a bound account's cookies travel to the back end and back: the
// standard Base64 text of a random 16-byte IV followed by the AES-CBC cipher text (PKCS#7
// padding) of the JSON list of the account's cookies.
//
// The key is built for every call and never stored: the signed-in user's uuid followed by the
// deployment's 13-hex-digit piece (the setting COOKIE_KEY_PIECE), as UTF-8 bytes. Its length
// chooses AES-128, -192 or -256; a uuid whose length does not give 16, 24 or 32 bytes makes the
// cipher fail. So cookies saved by one user are readable only while that user is signed in.
//
// Nothing here logs a cookie or the key; failures come back as results for the caller to report.

#include "models/api_result.h"
#include "platforms/browser_cookie.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ltt::platforms {

inline constexpr const char* kCookieKeyPieceSetting = "COOKIE_KEY_PIECE";
inline constexpr int kCookieKeyPieceLength = 13;
// The message of a missing signed-in user (or one without a uuid).
inline constexpr const char* kMissingUserKeyMessage = "获取用户秘钥失败";

// domain -> (cookie name -> value): the seed of a login browser.
using CookiesByDomain = QMap<QString, QMap<QString, QString>>;

// The uuid of the stored signed-in user; none when nobody is signed in or the profile has none.
std::optional<QString> storedUserId();

bool isValidCookieKeyPiece(const QString& piece);

// uuid + piece; fails with kMissingUserKeyMessage without a user, and with a message naming the
// setting when the piece is absent or not 13 lower-case hexadecimal digits.
[[nodiscard]] Result<QString> cookieKeyText();

// A failure of this machine's key (no signed-in user, a missing or malformed piece, a key whose
// length no AES variant takes), as opposed to a stored text that is damaged or was made with
// another key: it says nothing about the account, whose cookies may be perfectly good.
bool isCookieKeyFault(const ApiError& error);

// A new random IV for every call.
[[nodiscard]] Result<QString> encryptCookies(const QString& plain);
// Fails on a missing key, text that is not Base64, a cipher text of another key or with damaged
// padding (PKCS#7 only: n in 1..16, all n bytes equal to n), and on plain text that is not UTF-8.
[[nodiscard]] Result<QString> decryptCookies(const QString& stored);

// The JSON list of the cookies, encrypted; and back (every element read by parseBrowserCookie).
[[nodiscard]] Result<QString> encryptCookieList(const QList<BrowserCookie>& cookies);
[[nodiscard]] Result<QList<BrowserCookie>> decryptCookieList(const QString& stored);

// The "Cookie" header value: name=value of every stored cookie in stored order, joined with "; ".
// "" for an empty text and on any failure.
QString buildCookieHeader(const QString& stored);

// The cookies by domain, cookies without a domain left out, a later cookie of the same name and
// domain replacing the earlier one. On a failure, what was built up to it.
CookiesByDomain cookiesByDomain(const QString& stored);

} // namespace ltt::platforms
