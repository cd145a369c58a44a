#pragma once

// How an embedded browser reports and matches its cookies, kept free of the engine so that the
// rules are tested without loading it.

#include "models/json.h"

class QNetworkCookie;
class QUrl;

namespace ltt::desktop {

// A cookie as EmbeddedBrowserController::getCookies answers it.
Json browserCookieToJson(const QNetworkCookie& cookie);
// Whether the browser sends `cookie` to `url`.
bool browserSendsCookie(const QNetworkCookie& cookie, const QUrl& url);
// "localhost" or an IP address: such hosts are reached over plain HTTP and may take secure cookies.
bool isIpOrLocalHost(const QString& host);

} // namespace ltt::desktop
