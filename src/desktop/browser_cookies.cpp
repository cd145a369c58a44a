/*
 * Turns browser cookies into JSON and decides whether a cookie goes with a request to a given URL.
 * The matching compares domain, path, security and expiry in turn, and the first test that fails
 * refuses the cookie. Both functions read an empty cookie path as "/".
 */
#include "desktop/browser_cookies.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QUrl>

namespace ltt::desktop {

namespace {

QString sameSiteText(QNetworkCookie::SameSite policy)
{
    switch (policy) {
    case QNetworkCookie::SameSite::None: return QStringLiteral("None");
    case QNetworkCookie::SameSite::Strict: return QStringLiteral("Strict");
    case QNetworkCookie::SameSite::Lax:
    case QNetworkCookie::SameSite::Default: break;
    }
    // Chromium treats an unspecified policy as Lax.
    return QStringLiteral("Lax");
}

} // namespace

bool isIpOrLocalHost(const QString& host)
{
    // QHostAddress is null when the text does not parse as an IPv4 or IPv6 address, so no name
    // lookup takes place.
    return host == QLatin1String("localhost") || !QHostAddress(host).isNull();
}

Json browserCookieToJson(const QNetworkCookie& cookie)
{
    const bool session = cookie.isSessionCookie();
    Json json = Json::object();
    json["name"] = toStd(QString::fromUtf8(cookie.name()));
    json["value"] = toStd(QString::fromUtf8(cookie.value()));
    json["domain"] = toStd(cookie.domain());
    // Seconds since 1970 as the browser reports them; -1 for a cookie that ends with the session.
    json["expires"] = session ? -1.0 : double(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0;
    json["is_http_only"] = cookie.isHttpOnly();
    json["is_secure"] = cookie.isSecure();
    json["is_session_only"] = session;
    json["path"] = toStd(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    json["same_site"] = toStd(sameSiteText(cookie.sameSitePolicy()));
    return json;
}

bool browserSendsCookie(const QNetworkCookie& cookie, const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    QString domain = cookie.domain().toLower();
    if (domain.isEmpty()) {
        // Host-only cookies carry no domain in some reports; without one they match nothing.
        return false;
    }
    // A leading dot covers the domain and its subdomains. ".example.com" matches "example.com"
    // through `bare` and "a.example.com" through the suffix. Keeping the dot in the suffix test is
    // what refuses "badexample.com".
    if (domain.startsWith(QLatin1Char('.'))) {
        const QString bare = domain.mid(1);
        if (host != bare && !host.endsWith(domain))
            return false;
    } else if (host != domain) {
        return false;
    }
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const QString cookiePath = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    if (!path.startsWith(cookiePath))
        return false;
    if (cookie.isSecure() && url.scheme() != QLatin1String("https") && !isIpOrLocalHost(host))
        return false;
    // Session cookies have no expiry date to compare, so they skip this test.
    if (!cookie.isSessionCookie() && cookie.expirationDate() < QDateTime::currentDateTimeUtc())
        return false;
    return true;
}

} // namespace ltt::desktop
