/*
 * Decides from a browser's cookies whether an account looks logged in. platformLoginProbeFor picks
 * the login cookie's name for a platform from a fixed table and returns it in a Connector;
 * hasLoginCookie then hands that name to findCookie. A hit shows that a non-empty cookie exists,
 * not that the platform still accepts it.
 */
#include "platforms/connector.h"

#include "platforms/platform_registry.h"

#include <QUrl>

#include <array>

namespace ltt::platforms {

namespace {

struct LoginCookieRow {
    const char* key;
    const char* cookieName; // empty: built from the site's host
};

// The size is fixed by hand and must follow the rows: a surplus row does not compile, but a
// missing one leaves null pointers that an empty key would match.
constexpr std::array<LoginCookieRow, 16> kLoginCookieRows {{
    {"douyin", "sessionid_ss"},
    {"toutiao", "toutiao_sso_user"},
    {"xiaohongshu", ""},
    {"zhihu", "z_c0"},
    {"shipinhao", "sessionid"},
    {"kuaishou", "userId"},
    {"baijiahao", "BDUSS"},
    {"weixin", "slave_sid"},
    {"bilibili", "SESSDATA"},
    {"acfun", "acPasstoken"},
    // The same name as AcFun's: only the profile fetch tells these two apart.
    {"miaopai", "acPasstoken"},
    {"yidianhao", "JSESSIONID"},
    {"weibo", "XSRF-TOKEN"},
    {"wangyi", "NTES_YD_SESS"},
    {"pinduoduo", "L_PASS_ID"},
    {"souhuhao", "ppinf"},
}};

// Reading the site as a URL is what drops the port: "example.com:8080" gives
// "access-token-example.com".
QString xiaohongshuLoginCookieName()
{
    // The site sets its token under a name that carries its own host (without a port).
    const QString host = QUrl(QStringLiteral("https://") + siteHost(QStringLiteral("xiaohongshu"))).host();
    return QStringLiteral("access-token-") + host;
}

QString quotedPair(const char* key, const QString& value)
{
    return QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\": \"") + value + QLatin1Char('"');
}

} // namespace

std::optional<Connector> platformLoginProbeFor(const QString& key)
{
    for (const LoginCookieRow& row : kLoginCookieRows) {
        if (key != QLatin1String(row.key))
            continue;
        const QString name = *row.cookieName ? QString::fromLatin1(row.cookieName) : xiaohongshuLoginCookieName();
        return Connector {.platform = key, .loginCookieName = name};
    }
    return std::nullopt;
}

std::optional<BrowserCookie> findCookie(const QList<BrowserCookie>& cookies, const QString& name)
{
    // Domain and path are not compared, so when two domains set the same name the list order
    // decides.
    for (const BrowserCookie& cookie : cookies) {
        if (cookie.name == name)
            return cookie.value.isEmpty() ? std::nullopt : std::optional<BrowserCookie>(cookie);
    }
    return std::nullopt;
}

bool hasLoginCookie(const Connector& connector, const QList<BrowserCookie>& cookies)
{
    return findCookie(cookies, connector.loginCookieName).has_value();
}

// Meant for reading, not parsing: the values go in unescaped, quotes included.
QString textForm(const AuthorizedPlatformUser& user)
{
    return QLatin1Char('{') + quotedPair("name", user.name) + QStringLiteral(", ") + quotedPair("avatar", user.avatar)
        + QStringLiteral(", ") + quotedPair("uid", user.uid) + QStringLiteral(", ")
        + quotedPair("extra", user.extra ? jsonText(*user.extra) : QStringLiteral("null")) + QStringLiteral(" }");
}

} // namespace ltt::platforms
