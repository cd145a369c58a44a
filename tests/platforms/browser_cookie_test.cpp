/*
 * Converts cookies between their JSON form and BrowserCookie and looks at the texts made from
 * them. Most tests take the complete object from fullCookieJson, change or drop one key and parse
 * the result, so a different outcome can be put down to that key. Parsing is strict about the kind
 * of a value, except for sameSite, where an unknown value just leaves the field unset.
 */
#include "platforms/browser_cookie.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

namespace {
Json fullCookieJson()
{
    return Json {{"domain", ".zhihu.com"}, {"expiresDate", 1767225600}, {"isHttpOnly", true},
                 {"isSecure", false},      {"isSessionOnly", nullptr},  {"name", "z_c0"},
                 {"path", "/"},            {"sameSite", "Strict"},      {"value", "2|1:0|secret"}};
}
} // namespace

TEST(BrowserCookieTest, readsAndWritesTheNineKeysInOrder)
{
    const Result<BrowserCookie> cookie = parseBrowserCookie(fullCookieJson());
    ASSERT_TRUE(cookie.ok()) << cookie.error().message.toStdString();
    EXPECT_EQ(cookie->domain, QStringLiteral(".zhihu.com"));
    EXPECT_EQ(cookie->expiresDate, 1767225600);
    EXPECT_EQ(cookie->isSessionOnly, std::nullopt);
    EXPECT_EQ(cookie->sameSite, CookieSameSite::strict);
    EXPECT_EQ(cookie->value, QStringLiteral("2|1:0|secret"));
    // Compared as text rather than as Json, so the written null of isSessionOnly and the order of
    // the keys count too.
    EXPECT_EQ(cookie->toJson().dump(), fullCookieJson().dump());

    // Name and value are enough, and the value may be empty. The seven keys left out are written
    // back as null, not dropped.
    const Result<BrowserCookie> bare = parseBrowserCookie(Json {{"name", "n"}, {"value", ""}});
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare->toJson().dump(),
              R"({"domain":null,"expiresDate":null,"isHttpOnly":null,"isSecure":null,"isSessionOnly":null,"name":"n","path":null,"sameSite":null,"value":""})");
}

TEST(BrowserCookieTest, sameSiteIsOneOfThreeExactTextsOrNone)
{
    // Letter case counts: Lax is read, lax is not. A text, number or null that does not match
    // still lets the whole cookie parse.
    const std::pair<Json, std::optional<CookieSameSite>> rows[] = {
        {"Lax", CookieSameSite::lax}, {"None", CookieSameSite::none}, {"Strict", CookieSameSite::strict},
        {"lax", std::nullopt},        {"", std::nullopt},             {3, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& [sameSite, expected] : rows) {
        Json json = fullCookieJson();
        json["sameSite"] = sameSite;
        const Result<BrowserCookie> cookie = parseBrowserCookie(json);
        ASSERT_TRUE(cookie.ok()) << sameSite.dump();
        EXPECT_EQ(cookie->sameSite, expected) << sameSite.dump();
    }
}

TEST(BrowserCookieTest, aValueOfAnotherKindFailsNamingTheKey)
{
    // Nothing is converted: 1.5 is no expiry date, and neither the text "true" nor the number 0 is
    // a boolean.
    const std::pair<const char*, Json> rows[] = {
        {"domain", 1},         {"expiresDate", "5"},  {"expiresDate", 1.5}, {"isHttpOnly", "true"},
        {"isSecure", 0},       {"isSessionOnly", "1"}, {"name", nullptr},   {"path", false},
        {"value", Json::array()},
    };
    for (const auto& [key, value] : rows) {
        Json json = fullCookieJson();
        json[key] = value;
        const Result<BrowserCookie> cookie = parseBrowserCookie(json);
        ASSERT_FALSE(cookie.ok()) << key << " = " << value.dump();
        EXPECT_TRUE(cookie.error().message.contains(QLatin1String(key))) << cookie.error().message.toStdString();
    }
    // The rows above cover a name that is null; here the key is gone altogether. An array in place
    // of the object fails as well.
    for (const char* required : {"name", "value"}) {
        Json json = fullCookieJson();
        json.erase(required);
        EXPECT_FALSE(parseBrowserCookie(json).ok()) << required;
    }
    EXPECT_FALSE(parseBrowserCookie(Json::array()).ok());
}

TEST(BrowserCookieTest, textFormNeverShowsTheValue)
{
    const BrowserCookie cookie = parseBrowserCookie(fullCookieJson()).value();
    // Given as a list, so the value must stay hidden for a cookie inside a container too.
    const QString text = valueText(QList<BrowserCookie> {cookie});
    EXPECT_TRUE(text.contains(QStringLiteral("name: z_c0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sameSite: Strict")));
    EXPECT_TRUE(text.contains(QStringLiteral("value: <hidden>")));
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    // Unlike valueText, the header carries the real value. Duplicates are kept: the same cookie
    // given twice is joined twice.
    EXPECT_EQ(cookieHeaderValue({cookie, cookie}), QStringLiteral("z_c0=2|1:0|secret; z_c0=2|1:0|secret"));
}

} // namespace ltt::test
