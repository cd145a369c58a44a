// The video panels on the creator sites' stand-in: the lookups carry the first account's
// cookies and the stored choice is what the site answered.

#include "platforms/publishers/lookup_stand_in_test.h"

#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/settings/douyin_settings_panel.h"

#include <QCoreApplication>

namespace ltt::test {
namespace {

class VideoPanelsStandInTest : public LookupStandInTest {};

TEST_F(VideoPanelsStandInTest, theDouyinCollectionsComeWithTheFirstAccountsCookiesAndAChoiceStoresTheSitesEntry)
{
    const QString cookie = cookieOf("douyin");
    publish::ViewDouyinCookieEntity link;
    link.platformEntity = accountWith(QStringLiteral("acc-1"), QStringLiteral("douyin"),
                                      {{cookie.section(QLatin1Char('='), 0, 0), cookie.section(QLatin1Char('='), 1)}});
    publish::ViewDouyinEntity post;
    post.id = QStringLiteral("dy-1");
    post.viewDouyinCookies = std::vector {link};
    std::vector<Json> sent;
    publish::DouyinPanelOptions options;
    options.send = [&sent](const publish::PendingPost&, const Json& data) { sent.push_back(data); };
    publish::DouyinSettingsPanel panel(post, {}, nullptr, options);
    publish::CollectionSelector* selector = panel.collectionSelector();
    ASSERT_TRUE(spinUntil([&] { return selector->state().initialized && !selector->state().loading; }));
    ASSERT_EQ(selector->state().allItems.size(), 12u);
    EXPECT_EQ(lastRequest("douyin", "/web/api/mix/list/").header("cookie"), cookie.toStdString());
    EXPECT_EQ(panel.collectionCursor(), selector->state().allItems.back().data["create_time"].get<qint64>());

    selector->pickCollection(selector->state().allItems.front());
    ASSERT_EQ(sent.size(), 1u);
    const Json stored = Json::parse(sent[0]["collection"].get<std::string>());
    EXPECT_EQ(stored["mix_name"], "演示合集1");
    EXPECT_TRUE(publish::douyinMixJson(stored)) << "the entry reads back as a collection";
}

} // namespace
} // namespace ltt::test
