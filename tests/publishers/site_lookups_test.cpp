#include "lookup_stand_in_test.h"

#include "core/formatting.h"
#include "publishers/bjh_lookups.h"
#include "publishers/douyin_lookups.h"
#include "publishers/kuaishou_lookups.h"
#include "publishers/site_lookups.h"
#include "publishers/toutiao_site.h"
#include "publishers/xhs_lookups.h"
#include "publishers/zhihu_site.h"
#include "platforms/creator_sites.h"
#include "publish/state/platform_publish_config.h"
#include "support/udp_collector.h"

#include <QElapsedTimer>

namespace ltt::test {

namespace {

class SiteLookupTest : public LookupStandInTest {
protected:
    void TearDown() override
    {
        // The Kuaishou city outlives a single lookup. Left in place, it would let a later test
        // skip the city request that it expects to see.
        resetKuaishouCurrentCity();
        LookupStandInTest::TearDown();
    }
};

// Matches a part of a line, byte for byte. With no lines at all it returns false, so a check that
// some text is absent proves little by itself; the tests pair it with a check that an expected
// line did arrive.
bool anyLineContains(const QList<QByteArray>& lines, const QByteArray& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.contains(text); });
}

} // namespace

TEST_F(SiteLookupTest, douyinCollectionPagesAskFromTheLastCreateTimeAndARefreshFromZero)
{
    // A cursor of 0 asks for the newest page. The size is asserted first because the following
    // lines read the first and last entries.
    const DouyinCollectionPage first = awaitTask(fetchDouyinCollections(cookieOf("douyin"), 0));
    ASSERT_EQ(first.items.size(), 12u);
    EXPECT_EQ(first.items[0].id, QStringLiteral("74100000"));
    EXPECT_EQ(first.items[0].label, QStringLiteral("演示合集1"));
    // The next cursor is the create_time of the last entry on the page, so paging continues by
    // time and not by page number.
    EXPECT_EQ(first.cursor, first.items.back().data["create_time"].get<qint64>());

    const DouyinCollectionPage second = awaitTask(fetchDouyinCollections(cookieOf("douyin"), first.cursor));
    EXPECT_EQ(second.items.size(), 3u);
    // Asking from 0 again must give the first page once more, with nothing carried over from the
    // second page. The recorded cursors 0, first.cursor, 0 show that each of the three calls
    // reached the site.
    const DouyinCollectionPage refreshed = awaitTask(fetchDouyinCollections(cookieOf("douyin"), 0));
    EXPECT_EQ(refreshed.items, first.items);

    EXPECT_EQ(m_sites.douyin().collectionCursors(), (std::vector<long long> {0, first.cursor, 0}));
    EXPECT_EQ(firstRefusal("douyin"), "");
    const auto request = lastRequest("douyin", "/web/api/mix/list/");
    // The raw query is compared, so parameter order and percent-encoding count: the slash in the
    // browser version must arrive as %2F and the space after it as %20.
    EXPECT_NE(request.rawQuery.find("&browser_language=zh-CN&browser_platform=Win32&browser_name=Mozilla&browser_version=LttTest%2F1.0%20"),
              std::string::npos)
        << request.rawQuery;
}

TEST_F(SiteLookupTest, aFailedDouyinCollectionPageIsEmptyAndKeepsItsCursor)
{
    // These cookies lack the expected login, so the lookup fails. The failure comes back as an
    // empty page that still carries the cursor passed in, which lets a retry ask for the same page
    // instead of starting over at 0.
    const DouyinCollectionPage page = awaitTask(fetchDouyinCollections(QStringLiteral("other=1"), 1733990000));
    EXPECT_TRUE(page.items.empty());
    EXPECT_EQ(page.cursor, 1733990000);
}

TEST_F(SiteLookupTest, douyinSearchesSendTheirExactRequestsAndConvertTheAnswers)
{
    const publish::DropdownItems places = awaitTask(searchDouyinLocations(cookieOf("douyin"), QStringLiteral("三里屯 太古里")));
    ASSERT_EQ(places.size(), 2u) << "a place without poi_id is skipped";
    EXPECT_EQ(places[0].label, QStringLiteral("三里屯 太古里广场"));
    EXPECT_EQ(places[0].data["address_info"]["district"], "朝阳区");
    // The keyword must be sent as percent-encoded UTF-8, three bytes for each Chinese character,
    // with its space as %20 and not as a plus sign.
    EXPECT_NE(lastRequest("douyin", "/aweme/v1/poi/search/").rawQuery.find("keywords=%E4%B8%89%E9%87%8C%E5%B1%AF%20"), std::string::npos);

    // An empty search text does not search. It asks a different address, the one for recent
    // contacts.
    const Json recent = awaitTask(searchDouyinUsers(cookieOf("douyin"), QString()));
    ASSERT_EQ(recent.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tells whether
    // the query begins with the given parameter.
    EXPECT_EQ(lastRequest("douyin", "/web/api/v2/user/recent/contact/").rawQuery.rfind("cookie_enabled=true&", 0), 0u);

    const Json users = awaitTask(searchDouyinUsers(cookieOf("douyin"), QStringLiteral("小林")));
    ASSERT_EQ(users.size(), 2u);
    // The whole list is compared, so a missing, additional or reordered key fails the test.
    const std::vector<std::string> keys {"nickName", "headImgUrl", "secUid", "shortId", "uid", "uniqueId", "totalFavorited",
                                         "favoritingCount", "followerCount", "followingCount", "region", "awemeCount"};
    EXPECT_EQ(keysOf(users[0]), keys);
    EXPECT_EQ(users[0]["nickName"], "小林");
    EXPECT_EQ(users[0]["headImgUrl"], "https://p3.douyinpic.test/61000002.jpeg");

    const Json topics = awaitTask(searchDouyinTopics(cookieOf("douyin"), QStringLiteral("露营")));
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0]["chaName"], "露营");
    // The large count is compared with what the shared formatter gives, so this test does not fix
    // the wording of the unit. The small count, 5000, has to stay plain digits.
    EXPECT_EQ(topics[0]["viewNumFormat"], toStd(formatCountWithUnit(123450000)));
    EXPECT_EQ(topics[1]["viewNumFormat"], "5000");

    EXPECT_EQ(firstRefusal("douyin"), "");
}

TEST_F(SiteLookupTest, aDouyinUserWithoutARequiredFieldMakesTheAnswerUnreadable)
{
    // Of the fields the conversion reads, favoriting_count is the one left out here. Empty address
    // lists for the two larger avatars do not make the user unreadable.
    Json user = douyinUserSuggestion(Json::parse(R"({"avatar_larger": {"url_list": []}, "avatar_medium": {"url_list": []},
        "avatar_thumb": {"url_list": ["a"]}, "aweme_count": 1, "follower_count": 2, "following_count": 3, "nickname": "n",
        "region": "CN", "sec_uid": "s", "short_id": "0", "signature": "", "status": 1, "total_favorited": "7",
        "type_label": [], "uid": "9", "unique_id": "u", "verification_type": 0})"));
    EXPECT_EQ(user["favoritingCount"], 0) << "an absent favoriting_count is 0";
    // A user with only a nickname must raise a transport error instead of becoming a half-filled
    // suggestion. The cast to void discards the result on purpose.
    EXPECT_THROW((void)douyinUserSuggestion(Json::parse(R"({"nickname": "n"})")), platforms::SiteTransportError);
}

TEST_F(SiteLookupTest, kuaishouNearbyPlacesAskWithTheCityAsLatCommaLng)
{
    // An empty search text asks for places near the current city, while the search for 断桥 further
    // down goes by keyword.
    const publish::DropdownItems nearby = awaitTask(searchKuaishouLocations(cookieOf("kuaishou"), QString()));
    ASSERT_EQ(nearby.size(), 2u);
    EXPECT_EQ(nearby[0].id, QStringLiteral("5500001"));
    EXPECT_EQ(nearby[0].label, QStringLiteral("西湖文化广场"));
    const auto body = bodyOf("kuaishou", "/rest/zt/location/wi/poi/nearby");
    // The location is one text with the latitude first: 30.27415 is the latitude and 120.15515 the
    // longitude. Swapping them would give a latitude beyond 90 degrees.
    EXPECT_EQ(body["location"], "30.27415,120.15515");
    EXPECT_EQ(body["kuaishou.web.cp.api_ph"], kKuaishouApiPh);

    const publish::DropdownItems found = awaitTask(searchKuaishouLocations(cookieOf("kuaishou"), QStringLiteral("断桥")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].label, QStringLiteral("杭州市断桥"));
    EXPECT_EQ(firstRefusal("kuaishou"), "");
}

TEST_F(SiteLookupTest, theKuaishouCityIsAskedOnceWhileItHoldsDataAndAgainWhileItHoldsNone)
{
    struct Row {
        bool withoutData;
        // The number of city requests expected from two searches in a row. With data the first
        // search asks and the second reuses the answer, which makes 1; without data nothing usable
        // is held, so both ask, which makes 2.
        int cityRequests;
    };
    for (const Row& row : {Row {false, 1}, Row {true, 2}}) {
        // Each row has to start without a held city. Otherwise the city from the first row would
        // serve the second, which would then count 0 requests instead of 2.
        resetKuaishouCurrentCity();
        m_sites.kuaishou().setCityWithoutData(row.withoutData);
        const int before = m_sites.kuaishou().cityRequests();
        awaitTask(searchKuaishouLocations(cookieOf("kuaishou"), QStringLiteral("西湖")));
        awaitTask(searchKuaishouLocations(cookieOf("kuaishou"), QStringLiteral("西湖")));
        EXPECT_EQ(m_sites.kuaishou().cityRequests() - before, row.cityRequests) << "without data: " << row.withoutData;
        EXPECT_EQ(kuaishouCurrentCity().contains("data"), !row.withoutData);
    }
    EXPECT_EQ(firstRefusal("kuaishou"), "");
}

TEST_F(SiteLookupTest, kuaishouDomainsCollectionsFriendsAndTopicsBecomeTheirControlsEntries)
{
    // The collector has to exist before the lookups run, because it gathers the log lines they
    // send as datagrams.
    UdpCollector collector;
    const publish::SelectOptions domains = awaitTask(fetchKuaishouDomains(cookieOf("kuaishou")));
    ASSERT_EQ(domains.size(), 2u);
    EXPECT_EQ(domains[0].label, QStringLiteral("生活"));
    // Children are optional, so their presence is asserted before they are dereferenced.
    ASSERT_TRUE(domains[0].children);
    EXPECT_EQ(domains[0].children->at(1).value, "旅行");

    const publish::DropdownItems collections = awaitTask(fetchKuaishouCollections(cookieOf("kuaishou")));
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[0].id, QStringLiteral("9100001"));
    // The label joins the title and the number of videos, while the entry's data keeps both as
    // separate fields.
    EXPECT_EQ(collections[0].label, QStringLiteral("旅行日记 (3个视频)"));
    EXPECT_EQ(collections[0].data, Json::parse(R"({"collectionId": 9100001, "photoSize": 3, "title": "旅行日记"})"));

    const Json friends = awaitTask(fetchKuaishouFriends(cookieOf("kuaishou")));
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(keysOf(friends[0]), (std::vector<std::string> {"userName", "userId", "fansCount", "headUrl"}));

    const Json topics = awaitTask(searchKuaishouTopics(cookieOf("kuaishou"), QStringLiteral("美食")));
    ASSERT_EQ(topics.size(), 2u);
    // The view count is expected as text, "98000", whereas id and status remain numbers. Comparing
    // the whole object also catches additional fields.
    EXPECT_EQ(topics[0], Json::parse(R"({"id": 7700001, "name": "美食", "data": "", "status": 1, "viewCount": "98000"})"));
    EXPECT_EQ(topics[1]["viewCount"], "120");
    EXPECT_EQ(firstRefusal("kuaishou"), "");

    const QList<QByteArray> lines = collector.datagrams();
    EXPECT_TRUE(anyLineContains(lines, "Friend list: 2 entries"));
    // The log may tell how many friends were found, but neither a friend's name nor the login
    // value may appear in it.
    EXPECT_FALSE(anyLineContains(lines, "快手好友甲"));
    EXPECT_FALSE(anyLineContains(lines, "stand-in-login-7"));
}

TEST_F(SiteLookupTest, xiaohongshuSuggestionsFillTheirDefaultsAndSkipTopicsWithoutALink)
{
    UdpCollector collector;
    publish::ViewXhsEntity post;
    // The post's name is not passed to the searches. It travels with the client and must come out
    // as the title in the topic request below.
    post.name = QStringLiteral("春日野餐");
    const XhsSiteClient api = xhsApiClientFor({}, post);

    const std::optional<Json> users = awaitTask(searchXhsUsers(api, cookieOf("xiaohongshu"), QStringLiteral("野餐")));
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 2u);
    EXPECT_EQ((*users)[0]["name"], "野餐");
    EXPECT_EQ((*users)[0]["fstatus"], "fans");
    // The second user shows the defaults: a total of 0, the relation "none" and a verification
    // type of 0. The panel can then read these fields without checking whether they exist.
    EXPECT_EQ((*users)[1]["discovery_total"], 0);
    EXPECT_EQ((*users)[1]["fstatus"], "none");
    EXPECT_EQ((*users)[1]["user_base_dto"]["red_official_verify_type"], 0);
    EXPECT_EQ((*users)[1]["user_id"], "5f0000000000000000000002");

    const std::optional<Json> topics = awaitTask(searchXhsTopics(api, cookieOf("xiaohongshu"), QStringLiteral("野餐"), QStringLiteral("去野餐 #野餐")));
    ASSERT_TRUE(topics);
    ASSERT_EQ(topics->size(), 2u) << "the topic without a link is not suggested";
    EXPECT_EQ((*topics)[0]["view_num_format"], toStd(formatCountWithUnit(2340000)));
    // Both view counts end up as display text: one equals the formatter's result for 2340000, the
    // other reads 12万.
    EXPECT_EQ((*topics)[1]["view_num_format"], "12万");
    EXPECT_EQ((*topics)[0]["type"], "topic");
    // The title comes from the client's post and the description from the last argument of the
    // search, so suggestions can follow text still being edited.
    EXPECT_EQ(bodyOf("xiaohongshu", "/web_api/sns/v1/search/topic")["suggest_topic_request"],
              Json::parse(R"({"title": "春日野餐", "desc": "去野餐 #野餐"})"));
    EXPECT_EQ(firstRefusal("xiaohongshu"), "");

    const QList<QByteArray> lines = collector.datagrams();
    EXPECT_TRUE(anyLineContains(lines, "用户检索结果: 2 条"));
    // The log gives the number of users found, but must not contain a user id.
    EXPECT_FALSE(anyLineContains(lines, "5f0000000000000000000001"));
}

TEST_F(SiteLookupTest, baijiahaoCategoriesAreATreeAndAnErrnoGivesAnEmptyOne)
{
    const publish::SelectOptions tree = awaitTask(fetchBjhCategories(cookieOf("baijiahao")));
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].label, QStringLiteral("科技"));
    EXPECT_EQ(tree[0].value, 1);
    ASSERT_TRUE(tree[0].children);
    // Each level is asserted before the next one is read. The path runs from 科技 through its first
    // child to that child's second entry, 云计算.
    ASSERT_TRUE(tree[0].children->at(0).children);
    EXPECT_EQ(tree[0].children->at(0).children->at(1).label, QStringLiteral("云计算"));
    EXPECT_FALSE(tree[0].children->at(1).children) << "a node without children is a leaf";
    EXPECT_EQ(firstRefusal("baijiahao"), "");

    // An error number inside a readable answer counts as having no categories: the lookup returns
    // an empty tree and raises no error. The status failure below is treated differently and does
    // reach the caller.
    m_sites.baijiahao().setCategoryErrno(1);
    EXPECT_TRUE(awaitTask(fetchBjhCategories(cookieOf("baijiahao"))).empty());

    // The back end knows no such page: a status other than 200.
    configure(QString::fromStdString(m_backend.baseUrl()));
    // outcomeOf hands back the error next to the missing value, so the message can be checked
    // without the test ending in an exception.
    const LookupOutcome<publish::SelectOptions> refused = outcomeOf(fetchBjhCategories(cookieOf("baijiahao")));
    EXPECT_FALSE(refused.value);
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("Failed to load category list"))) << refused.error.toStdString();
}

TEST(SiteLookupBound, aLookupIsBoundedTo20SecondsUnlessTheSettingShortensIt)
{
    // AppConfig is one shared instance, so settings from an earlier test are cleared first.
    // Loading an empty text leaves the setting absent, which gives the default of 20'000 ms; the
    // text with 250 then replaces it.
    AppConfig::instance().clear();
    AppConfig::instance().loadText(QString());
    EXPECT_EQ(lookupRequestOptions().totalTimeout, std::chrono::milliseconds(20'000));
    AppConfig::instance().loadText(QStringLiteral("CREATOR_LOOKUP_TIMEOUT_MS=250"));
    EXPECT_EQ(lookupRequestOptions().totalTimeout, std::chrono::milliseconds(250));
    AppConfig::instance().clear();
}

class StalledSiteLookupTest : public LookupStandInTest {
protected:
    // The setting is handed to the base fixture on construction, so it applies before the test
    // body runs. With 300 ms the stalled lookup ends quickly instead of holding the test for the
    // default 20 seconds.
    StalledSiteLookupTest() : LookupStandInTest(QStringLiteral("CREATOR_LOOKUP_TIMEOUT_MS=300")) {}
};

TEST_F(StalledSiteLookupTest, aSiteThatNeverAnswersEndsTheLookupAtItsTimeOut)
{
    m_sites.setStalled("/web/api/v2/discover/search/", true);
    const LookupOutcome<Json> outcome = outcomeOf(searchDouyinTopics(cookieOf("douyin"), QStringLiteral("露营")));
    EXPECT_FALSE(outcome.value);
    // Running out of time is reported as a transport error with a message, and not as an empty
    // list of topics, so a caller can tell it from a search without results.
    EXPECT_TRUE(outcome.transportError);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("not answered within"))) << outcome.error.toStdString();
    m_sites.setStalled("/web/api/v2/discover/search/", false);
}

TEST_F(SiteLookupTest, theConfigurationsReadTheirLabelsAndTheTopicSearch)
{
    const std::optional<publish::ZhihuPublishConfig> zhihu = awaitTask(publish::fetchZhihuPublishConfig());
    ASSERT_TRUE(zhihu);
    EXPECT_EQ(zhihu->disclaimer(QStringLiteral("no")), QStringLiteral("无声明"));
    EXPECT_EQ(zhihu->disclaimer(QStringLiteral("medical_advice")), QStringLiteral("包含医疗建议"));
    // The topic search address must contain %s, the place where a value is filled in. Without it
    // the address would be the same for every search.
    EXPECT_TRUE(zhihu->api(QStringLiteral("bind_topics")).contains(QStringLiteral("%s")));
    const std::optional<publish::ToutiaoPublishConfig> toutiao = awaitTask(publish::fetchToutiaoPublishConfig());
    ASSERT_TRUE(toutiao);
    EXPECT_EQ(toutiao->disclaimer(QStringLiteral("network")), QStringLiteral("取材网络"));
    EXPECT_EQ(toutiao->disclaimer(QStringLiteral("spoiler")), QString()) << "another platform's key is not read";
}

TEST(PlatformConfigTest, aConfigurationNeedsBothSectionsAsObjectsWithTextsAtItsKeys)
{
    // Each row pairs a configuration text with whether it may be read. Both sections must be
    // objects, though they may be empty. At a known key null is accepted but a number is not:
    // {"no": null} is readable and {"no": 3} is not.
    struct Row {
        const char* name;
        const char* data;
        bool readable;
    };
    const std::vector<Row> rows {
        {"both", R"({"disclaimers": {"no": "无", "other": 1}, "apis": {"bind_topics": "https://z/%s"}})", true},
        {"empty sections", R"({"disclaimers": {}, "apis": {}})", true},
        {"a null label", R"({"disclaimers": {"no": null}, "apis": {}})", true},
        {"no apis", R"({"disclaimers": {}})", false},
        {"apis a list", R"({"disclaimers": {}, "apis": []})", false},
        {"a number label", R"({"disclaimers": {"no": 3}, "apis": {}})", false},
        {"not an object", R"([1])", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(publish::platformConfigFromJson(Json::parse(row.data), publish::zhihuConfigKeys()).has_value(), row.readable) << row.name;
    // The first row also holds "other": 1. That key is not among the Zhihu keys, so its number
    // neither spoils the configuration nor appears in the result, and only "no" remains.
    const auto config = publish::platformConfigFromJson(Json::parse(rows[0].data), publish::zhihuConfigKeys());
    EXPECT_EQ(config->disclaimers, (std::map<QString, QString> {{QStringLiteral("no"), QStringLiteral("无")}}));
    EXPECT_EQ(config->api(QStringLiteral("bind_topics")), QStringLiteral("https://z/%s"));
}

// Each factory must combine the right site origin with the post it was given. Distinct ids make a
// lost or replaced post visible, and three of the Xiaohongshu factories take the same post but
// must lead to different origins. The shared settings are emptied before and after, so values from
// other tests do not influence the origins.
TEST(SiteClientFactoryTest, eachPanelClientIsOnItsSiteAndCarriesItsPost)
{
    AppConfig::instance().clear();
    AppConfig::instance().loadText(QString());
    publish::ViewToutiaoEntity toutiao;
    toutiao.id = QStringLiteral("tt-1");
    publish::ViewXhsEntity xhs;
    xhs.id = QStringLiteral("xhs-1");
    publish::ViewZhihuEntity zhihu;
    zhihu.id = QStringLiteral("zh-1");
    using platforms::CreatorSite;
    EXPECT_EQ(toutiaoClientFor({}, toutiao).baseUrl(), platforms::creatorSiteOrigin(CreatorSite::toutiaoMedia));
    EXPECT_EQ(toutiaoClientFor({}, toutiao).draft().id, QStringLiteral("tt-1"));
    EXPECT_EQ(xhsClientFor({}, xhs).baseUrl(), QStringLiteral("https://www.xiaohongshu.com"));
    EXPECT_EQ(xhsCreatorClientFor({}, xhs).baseUrl(), platforms::creatorSiteOrigin(CreatorSite::xiaohongshuCreator));
    EXPECT_EQ(xhsApiClientFor({}, xhs).baseUrl(), platforms::creatorSiteOrigin(CreatorSite::xiaohongshuApi));
    // This factory takes the origin from its caller, so any address can be used here; the check is
    // that the post still comes along.
    EXPECT_EQ(newXhsClient(QStringLiteral("https://x.test"), {}, xhs).draft().id, QStringLiteral("xhs-1"));
    EXPECT_EQ(zhihuClientFor({}, zhihu).baseUrl(), platforms::creatorSiteOrigin(CreatorSite::zhihuMain));
    EXPECT_EQ(zhihuColumnClientFor({}, zhihu).baseUrl(), platforms::creatorSiteOrigin(CreatorSite::zhihuColumn));
    AppConfig::instance().clear();
}

} // namespace ltt::test
