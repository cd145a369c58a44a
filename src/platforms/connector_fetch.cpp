/*
 * Routes a profile fetch to the group of platforms that handles it, and holds the helpers for
 * building the resulting user and parsing an answer. A refused login comes back as an empty
 * optional, while a missing login cookie or an unreadable body is thrown.
 */
#include "platforms/connector_fetch.h"

#include "core/logging.h"
#include "models/errors.h"

namespace ltt::platforms {

// Both parameters are taken by value, so the coroutine owns them while suspended. The platform
// test must come before the moves, which give connector away.
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchUser(Connector connector, QList<BrowserCookie> cookies)
{
    if (detail::isPublishingPlatform(connector.platform)) {
        auto fetching = detail::fetchPublishingPlatformUser(std::move(connector), std::move(cookies));
        auto user = co_await std::move(fetching);
        co_return user;
    }
    auto fetching = detail::fetchOtherPlatformUser(std::move(connector), std::move(cookies));
    auto user = co_await std::move(fetching);
    co_return user;
}

void logConnectorFailure(const QString& text, const QString& ending)
{
    logDebug(QStringLiteral("【Connector 拉取用户信息失败: ") + text + ending);
}

namespace detail {

AuthorizedPlatformUser authorizedUser(const Connector& connector, const QList<BrowserCookie>& cookies, QString name,
                                      QString avatar, QString uid, std::optional<Json> extra)
{
    // findCookie also answers none for an empty value, so a login cookie that is present but blank
    // raises too.
    const std::optional<BrowserCookie> loginCookie = findCookie(cookies, connector.loginCookieName);
    if (!loginCookie)
        throw AppException(QStringLiteral("the cookies of %1 lack the login cookie %2").arg(connector.platform, connector.loginCookieName));
    return AuthorizedPlatformUser {std::move(name), std::move(avatar), std::move(uid), *loginCookie, std::move(extra)};
}

Json parseAnswer(const QString& text, const QString& what)
{
    std::optional<Json> parsed = parseJson(text);
    if (!parsed)
        throw SiteTransportError(what + QStringLiteral(" answered a body that is not JSON"));
    return std::move(*parsed);
}

} // namespace detail

} // namespace ltt::platforms
