/*
 * Converts browser cookies between the stored JSON form, the maps a browser engine delivers, a log
 * text and the Cookie header. parseBrowserCookie reads the stored form strictly and reports an
 * error, while browserCookieFromMap accepts what it gets and fills gaps with defaults. The two
 * forms use different key names, such as isHttpOnly and is_http_only, so a map can't be given to
 * the other reader.
 */
#include "platforms/browser_cookie.h"

#include <cmath>

namespace ltt::platforms {

namespace {

const char* sameSiteText(CookieSameSite sameSite)
{
    switch (sameSite) {
    case CookieSameSite::lax:
        return "Lax";
    case CookieSameSite::none:
        return "None";
    case CookieSameSite::strict:
        return "Strict";
    }
    // Reached only by a value outside the three enumerators.
    return "Lax";
}

// The comparison is case-sensitive, so "lax" counts as unknown. Unknown text and other kinds give
// no value and no error, in both readers.
std::optional<CookieSameSite> sameSiteFromJson(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "Lax")
        return CookieSameSite::lax;
    if (text == "None")
        return CookieSameSite::none;
    if (text == "Strict")
        return CookieSameSite::strict;
    return std::nullopt;
}

QString cookieKindError(const char* key, const char* kind)
{
    return QStringLiteral("BrowserCookie: \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(kind));
}

// A value's text form as the browser's script side writes it: a whole number without a fraction.
// The engine reports every number as a double; an expiry of 1700000000.0 is a whole second.
QString browserValueText(const Json& value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Below 9.0e15 a double holds each whole number exactly and the cast fits qint64. Larger
        // numbers and fractions go to the next line, where 17 digits are enough to restore the
        // same double.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    // Null, lists and objects give an empty text, which callers see as no number and as a flag
    // that is not set.
    return {};
}

// Accepts the forms true, 1, 1.0 and "TRUE"; everything else, including a missing member, is
// false.
bool browserFlag(const Json& value)
{
    const QString text = browserValueText(value).toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

} // namespace

// Unset members are written as null and not left out. parseBrowserCookie reads these keys back, so
// the two have to change together.
Json BrowserCookie::toJson() const
{
    auto optionalText = [](const std::optional<QString>& v) { return v ? Json(toStd(*v)) : Json(nullptr); };
    auto optionalFlag = [](const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); };
    return Json {{"domain", optionalText(domain)},
                 {"expiresDate", expiresDate ? Json(*expiresDate) : Json(nullptr)},
                 {"isHttpOnly", optionalFlag(isHttpOnly)},
                 {"isSecure", optionalFlag(isSecure)},
                 {"isSessionOnly", optionalFlag(isSessionOnly)},
                 {"name", toStd(name)},
                 {"path", optionalText(path)},
                 {"sameSite", sameSite ? Json(sameSiteText(*sameSite)) : Json(nullptr)},
                 {"value", toStd(value)}};
}

// The value is hidden because a cookie can carry the login. Filling all places in one arg call
// keeps a "%1" inside a cookie name from being replaced.
QString textForm(const BrowserCookie& cookie)
{
    return QStringLiteral("BrowserCookie(domain: %1, expiresDate: %2, isHttpOnly: %3, isSecure: %4, isSessionOnly: %5, "
                          "name: %6, path: %7, sameSite: %8, value: <hidden>)")
        .arg(valueText(cookie.domain), valueText(cookie.expiresDate), valueText(cookie.isHttpOnly),
             valueText(cookie.isSecure), valueText(cookie.isSessionOnly), cookie.name, valueText(cookie.path),
             cookie.sameSite ? QString::fromLatin1(sameSiteText(*cookie.sameSite)) : QStringLiteral("null"));
}

Result<BrowserCookie> parseBrowserCookie(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("BrowserCookie: not a JSON object"));
    BrowserCookie cookie;
    // Holds the first problem only. Reading goes on after it, so the order of the calls below
    // decides which field is named, and the half-filled cookie is dropped at the end.
    QString error;
    auto optionalText = [&](const char* key, std::optional<QString>& out) {
        const Json& v = jsonMember(json, key);
        if (v.is_string())
            out = toQString(v.get<std::string>());
        else if (!v.is_null() && error.isEmpty())
            error = cookieKindError(key, "a text or null");
    };
    auto optionalFlag = [&](const char* key, std::optional<bool>& out) {
        const Json& v = jsonMember(json, key);
        if (v.is_boolean())
            out = v.get<bool>();
        else if (!v.is_null() && error.isEmpty())
            error = cookieKindError(key, "a boolean or null");
    };
    auto requiredText = [&](const char* key, QString& out) {
        const Json& v = jsonMember(json, key);
        if (v.is_string())
            out = toQString(v.get<std::string>());
        else if (error.isEmpty())
            error = cookieKindError(key, "a text");
    };
    optionalText("domain", cookie.domain);
    const Json& expires = jsonMember(json, "expiresDate");
    // Stricter than the map reader: 1700000000.0 is refused here because it is held as a floating
    // number.
    if (expires.is_number_integer())
        cookie.expiresDate = expires.get<qint64>();
    else if (!expires.is_null() && error.isEmpty())
        error = cookieKindError("expiresDate", "an integer or null");
    optionalFlag("isHttpOnly", cookie.isHttpOnly);
    optionalFlag("isSecure", cookie.isSecure);
    optionalFlag("isSessionOnly", cookie.isSessionOnly);
    requiredText("name", cookie.name);
    optionalText("path", cookie.path);
    cookie.sameSite = sameSiteFromJson(jsonMember(json, "sameSite"));
    requiredText("value", cookie.value);
    if (!error.isEmpty())
        return ApiError(ErrorCode::Internal, error);
    return cookie;
}

// Never fails. A missing name, value or domain becomes an empty text, so domain is always set,
// whereas path stays unset if it is no text.
BrowserCookie browserCookieFromMap(const Json& map)
{
    auto text = [&](const char* key) {
        const Json& v = jsonMember(map, key);
        return v.is_string() ? toQString(v.get<std::string>()) : QString();
    };
    BrowserCookie cookie;
    cookie.name = text("name");
    cookie.value = text("value");
    cookie.domain = text("domain");
    bool whole = false;
    // 1700000000.0 becomes "1700000000" and is taken; 1700000000.5 or a missing expiry can't be
    // read as a whole number and gives 0.
    const qint64 expires = browserValueText(jsonMember(map, "expires")).toLongLong(&whole, 10);
    cookie.expiresDate = whole ? expires : 0;
    cookie.isHttpOnly = browserFlag(jsonMember(map, "is_http_only"));
    cookie.isSecure = browserFlag(jsonMember(map, "is_secure"));
    cookie.isSessionOnly = browserFlag(jsonMember(map, "is_session_only"));
    if (const Json& path = jsonMember(map, "path"); path.is_string())
        cookie.path = toQString(path.get<std::string>());
    cookie.sameSite = sameSiteFromJson(jsonMember(map, "same_site"));
    return cookie;
}

// Keeps the order and any duplicates.
QList<BrowserCookie> browserCookiesFromMaps(const std::vector<Json>& maps)
{
    QList<BrowserCookie> cookies;
    cookies.reserve(qsizetype(maps.size()));
    for (const Json& map : maps)
        cookies << browserCookieFromMap(map);
    return cookies;
}

// Gives "a=1; b=2" for two cookies and an empty text for none. Domain, path and expiry are not
// looked at, so the caller has to pass just the cookies meant for the request.
QString cookieHeaderValue(const QList<BrowserCookie>& cookies)
{
    QStringList pairs;
    pairs.reserve(cookies.size());
    for (const BrowserCookie& cookie : cookies)
        pairs << cookie.name + QLatin1Char('=') + cookie.value;
    return pairs.join(QStringLiteral("; "));
}

} // namespace ltt::platforms
