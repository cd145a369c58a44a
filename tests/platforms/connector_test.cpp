/*
 * Looks up login cookies in lists built in memory and checks the text form of an authorized user.
 * platformLoginProbeFor gives the Connector of a platform, and hasLoginCookie searches a list for
 * the cookie name that Connector expects, under the same rules as findCookie. No request is sent.
 */
#include "platforms/connector.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

namespace {
BrowserCookie namedCookie(const char* name, const char* value)
{
    BrowserCookie cookie;
    cookie.name = QString::fromLatin1(name);
    cookie.value = QString::fromLatin1(value);
    return cookie;
}
} // namespace

TEST(ConnectorTest, findCookieConsidersOnlyTheFirstCookieOfTheName)
{
    const BrowserCookie empty = namedCookie("sessionid_ss", "");
    const BrowserCookie first = namedCookie("sessionid_ss", "first");
    const BrowserCookie second = namedCookie("sessionid_ss", "second");
    const BrowserCookie other = namedCookie("sid_tt", "x");
    // An empty value counts as no cookie, and the search stops at the first match by name: first
    // would do, but stands behind empty and is not reached.
    EXPECT_EQ(findCookie({empty, first}, QStringLiteral("sessionid_ss")), std::nullopt);
    EXPECT_EQ(findCookie({other, first, second}, QStringLiteral("sessionid_ss")), first);
    EXPECT_EQ(findCookie({other}, QStringLiteral("sessionid_ss")), std::nullopt);
    EXPECT_EQ(findCookie({}, QStringLiteral("sessionid_ss")), std::nullopt);

    const Connector douyin = *platformLoginProbeFor(QStringLiteral("douyin"));
    // The same rule decides the login: an emptied login cookie means logged out, even with a
    // filled one of that name behind it.
    EXPECT_FALSE(hasLoginCookie(douyin, {empty, first}));
    EXPECT_TRUE(hasLoginCookie(douyin, {other, first}));
}

TEST(ConnectorTest, cookieNamesAreComparedExactly)
{
    const Connector bilibili = *platformLoginProbeFor(QStringLiteral("bilibili"));
    // Two spellings that differ from SESSDATA in letter case alone, both with a value, so the name
    // must be what fails.
    EXPECT_FALSE(hasLoginCookie(bilibili, {namedCookie("SessData", "v"), namedCookie("sessdata", "v")}));
    EXPECT_TRUE(hasLoginCookie(bilibili, {namedCookie("SESSDATA", "v")}));
    // AcFun and Miaopai share the name: the cookie alone does not tell them apart.
    const QList<BrowserCookie> acfunCookies {namedCookie("acPasstoken", "t")};
    EXPECT_TRUE(hasLoginCookie(*platformLoginProbeFor(QStringLiteral("acfun")), acfunCookies));
    EXPECT_TRUE(hasLoginCookie(*platformLoginProbeFor(QStringLiteral("miaopai")), acfunCookies));
}

TEST(ConnectorTest, authorizedUserTextFormLeavesTheLoginCookieOut)
{
    AuthorizedPlatformUser user {QStringLiteral("小岚"), QStringLiteral("https://a.test/1.png"), QStringLiteral("42"),
                                 namedCookie("toutiao_sso_user", "sso-secret"), std::nullopt};
    // The text resembles JSON but is not meant to be parsed: extra always stands in quotes, null
    // when unset, and its own quotes are not escaped once it is set.
    EXPECT_EQ(textForm(user), QStringLiteral(R"({"name": "小岚", "avatar": "https://a.test/1.png", "uid": "42", "extra": "null" })"));
    user.extra = Json {{"id_str", "7"}};
    EXPECT_EQ(valueText(user), QStringLiteral(R"({"name": "小岚", "avatar": "https://a.test/1.png", "uid": "42", "extra": "{"id_str":"7"}" })"));
    // A user inside a container goes through the same text form, so the login cookie must stay out
    // there too.
    EXPECT_FALSE(valueText(std::vector<AuthorizedPlatformUser> {user}).contains(QStringLiteral("sso-secret")));
}

} // namespace ltt::test
