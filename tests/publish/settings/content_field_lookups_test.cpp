#include "publish/settings/content_field_lookups.h"

#include "publishers/lookup_stand_in_test.h"

namespace ltt::test {
namespace {

using publish::ContentFieldPlatform;

class ContentFieldLookupsTest : public LookupStandInTest {
protected:
    // The post always has one account link; passing nullopt leaves that link without an account.
    static publish::ViewDouyinEntity douyinPostOf(std::optional<platforms::PlatformEntity> account)
    {
        publish::ViewDouyinEntity post;
        post.id = QStringLiteral("dy-1");
        publish::ViewDouyinCookieEntity link;
        link.platformEntity = std::move(account);
        post.viewDouyinCookies = std::vector {link};
        return post;
    }
    std::optional<Json> run(const publish::SuggestionLookup& lookup, const QString& query)
    {
        return awaitTask(lookup(query, QString()));
    }
};

TEST_F(ContentFieldLookupsTest, aFieldLooksUpWithTheCookiesOfThePostsFirstAccount)
{
    // Split at the first "=" only: "a=b=c" would give the name "a" and the value "b=c". The header
    // checked below must equal the pair joined again.
    const QString cookie = cookieOf("douyin");
    const QString name = cookie.section(QLatin1Char('='), 0, 0);
    const platforms::PlatformEntity account = accountWith(QStringLiteral("acc-1"), QStringLiteral("douyin"),
                                                          {{name, cookie.section(QLatin1Char('='), 1)}});
    const publish::ContentFieldLookups lookups =
        publish::contentFieldLookupsFor(ContentFieldPlatform::douyin, douyinPostOf(account), {});
    const std::optional<Json> users = run(lookups.mentions, QStringLiteral("小林"));
    ASSERT_TRUE(users);
    EXPECT_EQ(users->size(), 2u);
    EXPECT_EQ(lastRequest("douyin", "/web/api/v2/discover/search/").header("cookie"), cookie.toStdString());
    EXPECT_TRUE(run(lookups.topics, QStringLiteral("旅行")).has_value());
}

TEST_F(ContentFieldLookupsTest, aLookupTheSiteRefusesIsNoneAndRaisesNothing)
{
    const publish::ContentFieldLookups lookups =
        publish::contentFieldLookupsFor(ContentFieldPlatform::douyin, douyinPostOf(std::nullopt), {});
    EXPECT_FALSE(run(lookups.mentions, QStringLiteral("小林")).has_value());
    // The missing lookup is a null function, so a caller can test for it before calling.
    EXPECT_TRUE(publish::contentFieldLookupsFor(ContentFieldPlatform::shipinhao, publish::ViewShipinhaoEntity {}, {}).topics == nullptr)
        << "WeChat Channels suggests no topics";
}

} // namespace
} // namespace ltt::test
