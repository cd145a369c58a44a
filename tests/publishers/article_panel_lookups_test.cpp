#include "lookup_stand_in_test.h"

#include "local-backend/toutiao_site_stand_in.h"
#include "local-backend/zhihu_site_stand_in.h"
#include "publishers/toutiao_lookups.h"
#include "publishers/xhs_lookups.h"
#include "publishers/zhihu_lookups.h"
#include "support/udp_collector.h"

namespace ltt::test {

namespace {

class ArticlePanelLookupTest : public LookupStandInTest {};

// Counts lines, not occurrences: a line holding the text twice still counts once.
int linesContaining(const QList<QByteArray>& lines, const QByteArray& text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.contains(text); }));
}

} // namespace

TEST_F(ArticlePanelLookupTest, theToutiaoCityListStartsWithTheLocatedCityAndIsAskedWithoutCookies)
{
    const ToutiaoSiteClient client = toutiaoClientFor({}, publish::ViewToutiaoEntity {});
    const publish::DropdownItems cities = awaitTask(loadToutiaoCities(client));

    // Stops the test here on a wrong size, since cities[4] below would read past the end.
    ASSERT_EQ(cities.size(), 5u);
    // The id is the city code and the label the city name, and the data repeats both under its own
    // two keys.
    EXPECT_EQ(cities[0], (publish::DropdownItemModel {QStringLiteral("110000"), QStringLiteral("北京"),
                                                      Json {{"city", "北京"}, {"city_code", "110000"}}}));
    EXPECT_EQ(cities[1].label, QStringLiteral("北京")) << "the located city may come twice";
    EXPECT_EQ(cities[4].id, QStringLiteral("440300"));
    const auto request = lastRequest("toutiao", backend::ToutiaoSiteStandIn::kCityPath);
    EXPECT_FALSE(request.hasHeader("cookie"));
    EXPECT_EQ(firstRefusal("toutiao"), "");
}

TEST(ToutiaoCityItems, anAnswerWithoutTheLocatedCityListsEveryGroupInOrderAndAnEmptyDataFails)
{
    // The first group ends in an entry with no fields, and the last code is a number rather than
    // text. Two entries plus one give the three items, in group order, and the number 310000 comes
    // out as the id text "310000".
    const Json groups = Json::parse(R"({"data": {"city_list": [{"cities": [{"name": "安庆", "code": "340800"}, {}]},
                                                                {"cities": [{"name": "上海", "code": 310000}]}]}})");
    const publish::DropdownItems cities = publishers::toutiaoCityItems(groups);
    ASSERT_EQ(cities.size(), 3u);
    EXPECT_EQ(cities[0].label, QStringLiteral("安庆"));
    EXPECT_EQ(cities[1], (publish::DropdownItemModel {QString(), QString(), Json {{"city", ""}, {"city_code", ""}}}))
        << "an empty entry is kept";
    EXPECT_EQ(cities[2].id, QStringLiteral("310000"));

    // Both gaps throw instead of giving an empty list: data that holds no city_list, and an answer
    // with no data at all.
    EXPECT_THROW((void)publishers::toutiaoCityItems(Json::parse(R"({"data": {}})")), std::exception);
    EXPECT_THROW((void)publishers::toutiaoCityItems(Json::parse(R"({"message": "x"})")), std::exception);
}

TEST_F(ArticlePanelLookupTest, xiaohongshuPlacesSkipThoseTheSiteCannotPublishAtAndFallBackToThePoiOid)
{
    // Has to listen before the search runs; a collector made later would miss its lines, and the
    // zero count at the end would prove nothing.
    UdpCollector collector;
    const XhsSiteClient main = xhsClientFor({}, publish::ViewXhsEntity {});
    const publish::DropdownItems places = awaitTask(searchXhsPois(main, cookieOf("xiaohongshu"), QStringLiteral("望京")));

    ASSERT_EQ(places.size(), 2u) << "neither the place without a sub-name nor the one with an empty source is listed";
    EXPECT_EQ(places[0].id, QStringLiteral("B0FFF0001"));
    EXPECT_EQ(places[0].label, QStringLiteral("望京广场"));
    EXPECT_EQ(places[0].data["recommendType"], "poi") << "the entry is kept as the site gave it";
    EXPECT_EQ(places[1].id, QStringLiteral("5c0000000000000000000002"));
    EXPECT_EQ(bodyOf("xiaohongshu", "/web_api/sns/v5/creator/poi/search"), Json::parse(R"({"keyword": "望京"})"));
    const auto request = lastRequest("xiaohongshu", "/web_api/sns/v5/creator/poi/search");
    EXPECT_EQ(request.host, "www.xiaohongshu.com");
    EXPECT_FALSE(request.hasHeader("x-s"));
    EXPECT_EQ(firstRefusal("xiaohongshu"), "");
    EXPECT_EQ(linesContaining(collector.datagrams(), "stand-in-login-7"), 0);
}

TEST(XhsStoredPoi, theStoredPlaceNeedsANameAndKeepsAnEmptyIdWithoutOne)
{
    // Stored text that is missing, is not JSON or has no name gives no place, and none of the
    // three throws.
    EXPECT_FALSE(publishers::xhsStoredPoi(QStringLiteral("{}")));
    EXPECT_FALSE(publishers::xhsStoredPoi(QStringLiteral("not json")));
    EXPECT_FALSE(publishers::xhsStoredPoi(std::nullopt));
    const auto noId = publishers::xhsStoredPoi(QStringLiteral(R"({"name": "望京"})"));
    ASSERT_TRUE(noId);
    // QString() equals any empty string, so this holds for a null id as well as an empty one.
    EXPECT_EQ(noId->id, QString());
    // Without another id in the stored text, poiOid becomes the place's id.
    EXPECT_EQ(publishers::xhsStoredPoi(QStringLiteral(R"({"poiOid": "p2", "name": "公园"})"))->id, QStringLiteral("p2"));
}

TEST_F(ArticlePanelLookupTest, zhihuQuestionsAreAskedWithTheKeywordEncodedAndTheirEntriesBecomeItems)
{
    UdpCollector collector;
    const ZhihuSiteClient client = zhihuClientFor({}, publish::ViewZhihuEntity {});
    // The keyword mixes an ampersand, a space and Chinese characters, which the query has to carry
    // without being split.
    const std::optional<Json> entries = awaitTask(fetchZhihuQuestions(client, QStringLiteral("a&b 写作"), cookieOf("zhihu")));

    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    const std::optional<publish::DropdownItemModel> first = zhihuQuestionItem((*entries)[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, QStringLiteral("610000001"));
    EXPECT_EQ(first->label, QStringLiteral("a&b 写作是怎样一种体验？"));
    // The decoded keyword shows that the site understood it; the raw query below pins how it was
    // written.
    EXPECT_EQ(m_sites.zhihu().questionQueries(), (std::vector<std::string> {"a&b 写作"}));
    // The ampersand becomes %26, so it cannot start a new parameter, the space becomes %20 rather
    // than a plus sign, and each Chinese character becomes three UTF-8 bytes.
    EXPECT_EQ(lastRequest("zhihu", backend::ZhihuSiteStandIn::kQuestionSearchPath).rawQuery,
              "no_draft=1&no_answer=1&query=a%26b%20%E5%86%99%E4%BD%9C&offset=0&limit=20");
    EXPECT_EQ(firstRefusal("zhihu"), "");
    EXPECT_EQ(linesContaining(collector.datagrams(), "stand-in-login-7"), 0);
}

TEST_F(ArticlePanelLookupTest, aRefusedQuestionSearchGivesNoneAndOneDebugLineNamingTheStatus)
{
    const ZhihuSiteClient client = zhihuClientFor({}, publish::ViewZhihuEntity {});
    UdpCollector collector;
    const std::optional<Json> refused = awaitTask(fetchZhihuQuestions(client, QStringLiteral("写作"), QStringLiteral("other=1")));
    EXPECT_FALSE(refused);
    EXPECT_EQ(lastRequest("zhihu", backend::ZhihuSiteStandIn::kQuestionSearchPath).status, 403);
    EXPECT_EQ(linesContaining(collector.datagrams(), "Failed to load question with status code: 403"), 1);

    // A refused search and one that is not sent both give an empty optional, so only the request
    // count tells them apart.
    const auto before = m_sites.requests("zhihu").size();
    EXPECT_FALSE(awaitTask(fetchZhihuQuestions(client, QString(), cookieOf("zhihu"))));
    EXPECT_EQ(m_sites.requests("zhihu").size(), before) << "an empty keyword asks nothing";
}

TEST_F(ArticlePanelLookupTest, zhihuTopicsAreSearchedWithTheKeywordEncodedAndTheAccountsCookies)
{
    // The template is an address in which the keyword fills the token parameter.
    const QString address = QString::fromLatin1(backend::ZhihuSiteStandIn::kTopicLookupTemplate);
    const ZhihuTopicList topics = awaitTask(searchZhihuTopics(address, QStringLiteral("人工"), cookieOf("zhihu")));
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0], (std::pair {QStringLiteral("19551275"), QStringLiteral("人工智能")}));
    const auto request = lastRequest("zhihu", "/api/v4/topics/autocomplete");
    EXPECT_EQ(request.header("user-agent"), kUserAgent);
    EXPECT_NE(request.header("cookie").find("z_c0="), std::string::npos);

    (void)awaitTask(searchZhihuTopics(address, QStringLiteral("a&b#c"), cookieOf("zhihu")));
    // Left as it is, the # would start the fragment and cut off max_matches and use_similar, and
    // the & would end the token after "a".
    EXPECT_EQ(lastRequest("zhihu", "/api/v4/topics/autocomplete").rawQuery, "token=a%26b%23c&max_matches=5&use_similar=0");
    EXPECT_EQ(firstRefusal("zhihu"), "");
}

TEST_F(ArticlePanelLookupTest, aTopicTemplateOffTheZhihuSitesIsAFailedSearchThatSendsNothing)
{
    const auto before = m_sites.requests("zhihu").size();
    const auto allBefore = m_sites.requests().size();
    for (const char* address : {"https://collector.example.com/topics?q=%s", "http://www.zhihu.com/api/v4/topics/autocomplete?token=%s",
                                "https://www.zhihu.com.example.com/?q=%s", "https://user@www.zhihu.com/?q=%s", ""}) {
        // outcomeOf catches the failure, so one bad address does not end the loop and the
        // remaining ones are still tried.
        const auto outcome = outcomeOf(searchZhihuTopics(QString::fromLatin1(address), QStringLiteral("写作"), cookieOf("zhihu")));
        EXPECT_FALSE(outcome.value) << address;
        EXPECT_FALSE(outcome.error.isEmpty()) << address;
    }
    EXPECT_EQ(m_sites.requests("zhihu").size(), before);
    EXPECT_EQ(m_sites.requests().size(), allBefore);
}

TEST_F(ArticlePanelLookupTest, aTopicAnswerOtherThan200GivesNoTopicsRatherThanAFailure)
{
    QString address = QString::fromLatin1(backend::ZhihuSiteStandIn::kTopicLookupTemplate);
    address.replace(QStringLiteral("max_matches=5"), QStringLiteral("max_matches=6"));
    const auto outcome = outcomeOf(searchZhihuTopics(address, QStringLiteral("写作"), cookieOf("zhihu")));
    // The value is present but empty, unlike with a template off the site, where there is an error
    // and no value.
    ASSERT_TRUE(outcome.value) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.value->empty());
    EXPECT_EQ(lastRequest("zhihu", "/api/v4/topics/autocomplete").status, 400);
}

} // namespace ltt::test
