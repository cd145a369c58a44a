/*
 * Runs collection passes for a bound shipinhao account against local sites and checks what a pass
 * requests, reports to the backend and logs. Most tests bind the account, put the wanted answers
 * in place, call runPass and then read back the recorded requests, reports and log lines, so the
 * answers have to be set before the pass starts. A pass asks auth_data first, then
 * helper_upload_params with the username from it, then post_list with the uin. The last two tests
 * do without a pass: one awaits the runner's fetches directly, the other builds the works table
 * from posts in memory.
 */
#include "data_collection_fixture.h"

#include "local-backend/shipinhao_data_stand_in.h"
#include "local-backend/shipinhao_site_stand_in.h"
#include "platform_data/shipinhao_runner.h"
#include "platforms/raw_site_server.h"
#include "support/backend_test.h"

#include <gtest/gtest.h>

#include <set>

namespace ltt::test {
namespace {

using backend::ShipinhaoDataStandIn;
using backend::ShipinhaoSiteStandIn;

constexpr const char* kSphSecret = "sph-session-secret-61b0";
constexpr const char* kAuthApi = "auth/auth_data";
constexpr const char* kParamsApi = "helper/helper_upload_params";

class ShipinhaoCollectionTest : public DataCollectionTest {
protected:
    // The id is bound as text and comes back as the number 42 in a home report's platform_id. The
    // cookie carries the secret that the first test searches the log for.
    std::string bindShipinhao(const std::string& id = "42")
    {
        return bind(id, "shipinhao", {{QStringLiteral("sessionid"), QString::fromLatin1(kSphSecret)}});
    }
    std::vector<FakeCreatorSites::Received> sent(const std::string& api) const
    {
        std::vector<FakeCreatorSites::Received> out;
        for (const auto& r : m_sites.requests("shipinhao")) {
            // The whole path has to match, so the size of the result counts the calls to this one
            // API and nothing else under the prefix.
            if (r.path == std::string("/cgi-bin/mmfinderassistant-bin/") + api)
                out.push_back(r);
        }
        return out;
    }
    std::vector<long long> pagesAsked() const
    {
        std::vector<long long> out;
        for (const auto& r : sent("post/post_list"))
            out.push_back(Json::parse(r.body)["currentPage"].get<long long>());
        return out;
    }
    ShipinhaoDataStandIn& site() { return m_sites.shipinhaoData(); }
};

// The total is independent of the posts given, so a page can announce more than it carries: a
// total of 60 with twenty posts sends the runner on to page 2.
Json sphPage(long long total, std::vector<Json> posts)
{
    return Json {{"errCode", 0}, {"errMsg", "ok"}, {"data", {{"list", posts}, {"totalCount", total}}}};
}

TEST_F(ShipinhaoCollectionTest, aPassReportsFansPostsAndThePostsOfSixDays)
{
    bindShipinhao("42");
    runPass();
    for (const auto& r : m_sites.requests("shipinhao"))
        EXPECT_EQ(r.refusal, "") << r.path << " " << r.body;
    // Comparing the whole vector also proves that there was a single home report. Scopes and
    // values pair up by position, fans with 730 and contents with 58, and the values are text
    // while platform_id is a number.
    EXPECT_EQ(homeReports(), (std::vector<Json> {Json {{"platform_id", 42}, {"scopes", {"fans", "contents"}}, {"values", {"730", "58"}}}}));
    const std::vector<Json> works = worksReports();
    ASSERT_EQ(works.size(), 1u);
    // The order matters, since a row's values follow it: indexes 0, 1, 7 and 8 below are title,
    // cover, ctype and cvisibility.
    EXPECT_EQ(works[0]["scopes"], Json({"title", "cover", "pubtime", "comments", "collections", "diggs", "views", "ctype", "cvisibility"}));
    // Twenty a page, one post every nine hours: the first page holds the sixteen of six days and
    // the older ones that end the paging.
    EXPECT_EQ(pagesAsked(), (std::vector<long long> {1}));
    // Six days are 144 hours and 144 / 9 = 16. The first and the last of the twenty posts lie 19 *
    // 9 = 171 hours apart, so the page is certain to cross the limit.
    ASSERT_EQ(works[0]["contents"].size(), 16u);
    const Json& first = works[0]["contents"][0];
    EXPECT_EQ(first["doc_id"], "export/UzFfAgtgekIEAQAAAAAA14500000000000000");
    EXPECT_EQ(first["values"][0], "岚拓拓演示视频号作品 1");
    EXPECT_EQ(first["values"][1], "https://finder.video.qq.com/demo/14500000000000000.jpg");
    EXPECT_EQ(first["values"][7], "video");
    EXPECT_EQ(first["values"][8], "public");
    EXPECT_TRUE(invalidMarks().empty());

    const auto lists = sent("post/post_list");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].header("x-wechat-uin"), std::to_string(ShipinhaoSiteStandIn::kUin));
    const QStringList all = lines();
    // The line joins results of both probes: the username comes from auth_data, the uin from
    // helper_upload_params.
    EXPECT_TRUE(all.contains(QStringLiteral("ShipinhaoRunner【42】: reportedUserHomeData: v2_finder_demo %1").arg(ShipinhaoSiteStandIn::kUin)));
    EXPECT_TRUE(all.contains(QStringLiteral("ShipinhaoRunner【42】: run end")));
    EXPECT_FALSE(all.contains(QStringLiteral("TaskRunner: run AccountContents task")));
    for (const QString& line : all)
        EXPECT_FALSE(line.contains(QLatin1String(kSphSecret))) << line.toStdString();
}

TEST_F(ShipinhaoCollectionTest, theProbesBodiesCarryANumericTimestampAndThePostListATextOne)
{
    bindShipinhao("42");
    runPass();
    const auto auth = sent(kAuthApi);
    const auto params = sent(kParamsApi);
    ASSERT_EQ(auth.size(), 1u);
    ASSERT_EQ(params.size(), 1u);
    Json authBody = Json::parse(auth[0].body);
    ASSERT_TRUE(authBody["timestamp"].is_number_integer());
    // The timestamp changes from run to run, so its type is checked and it is taken out before the
    // rest is compared as text. That comparison depends on Json keeping the insertion order of its
    // keys.
    authBody.erase("timestamp");
    EXPECT_EQ(authBody.dump(), R"({"_log_finder_uin":"","_log_finder_id":"","rawKeyBuff":null,"pluginSessionId":null,"scene":7,"reqScene":7})");
    // The erase above lost the timestamp's place, so the raw text is asked whether it begins with
    // that key.
    EXPECT_EQ(auth[0].body.rfind(R"({"timestamp":)", 0), 0u);
    // Cutting at the first comma drops the opening brace and the numeric timestamp, which holds no
    // comma itself. What remains shows the username from the auth answer passed on as
    // _log_finder_id.
    EXPECT_EQ(params[0].body.substr(params[0].body.find(',')), R"(,"_log_finder_id":"v2_finder_demo","rawKeyBuff":null})");
    EXPECT_EQ(params[0].header("accept"), "application/json, text/plain, */*");
    // The post list's body the stand-in matched byte for byte; its timestamp is text.
    EXPECT_TRUE(Json::parse(sent("post/post_list")[0].body)["timestamp"].is_string());
}

TEST_F(ShipinhaoCollectionTest, fortyPostsAreTwoPagesEachWithItsOwnFingerprint)
{
    bindShipinhao("42");
    std::vector<Json> posts;
    for (int i = 0; i < 20; ++i)
        posts.push_back(Json {{"exportId", "e" + std::to_string(i)}, {"createTime", secondsAgo(1)}});
    // After page 1 twenty of forty posts are in, so page 2 is asked; after it the total is reached
    // and the paging stops. The posts are an hour old, so the six-day limit plays no part. Both
    // pages carry the same ids e0 to e19, and the forty rows expected below mean that repeated ids
    // are not merged.
    site().queueAnswer(sphPage(40, posts));
    site().queueAnswer(sphPage(40, posts));
    runPass();
    EXPECT_EQ(pagesAsked(), (std::vector<long long> {1, 2}));
    const std::vector<std::string> prints = site().fingerprints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_NE(prints[0], prints[1]);
    for (const auto& r : sent("post/post_list"))
        EXPECT_EQ(r.header("x-wechat-uin"), std::to_string(ShipinhaoSiteStandIn::kUin));
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 40u);
}

TEST_F(ShipinhaoCollectionTest, noPostsReportTheNineColumnsAndAbsentCountsAreZero)
{
    bindShipinhao("42");
    // The answer keeps the username but has no fan or post count, and the home report then gives
    // "0" for both instead of failing.
    m_sites.shipinhao().setAnswer(kAuthApi, Json {{"errCode", 0}, {"data", {{"finderUser", {{"finderUsername", "v2_finder_demo"}}}}}});
    site().queueAnswer(sphPage(0, {}));
    runPass();
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0]["values"], Json({"0", "0"}));
    ASSERT_EQ(worksReports().size(), 1u);
    // An account without posts still gets a works report, with its full set of columns and an
    // empty array. That is how it differs from a first page that failed, which sends none.
    EXPECT_EQ(worksReports()[0]["scopes"].size(), 9u);
    EXPECT_EQ(worksReports()[0]["contents"], Json::array());
}

// The name becomes the suffix of the test's name; status and body are the raw HTTP answer to the
// first post_list request.
struct SphFirstPageCase {
    const char* name;
    int status;
    std::string body;
};

class ShipinhaoFirstPageTest : public ShipinhaoCollectionTest, public ::testing::WithParamInterface<SphFirstPageCase> {};

// The probes succeed here, so the home report goes out before the post list fails, and the failure
// leaves a log line in place of the works report.
TEST_P(ShipinhaoFirstPageTest, aFirstPageThatFailsSendsNoWorksReport)
{
    const SphFirstPageCase& c = GetParam();
    bindShipinhao("42");
    site().queueAnswer(c.status, c.body);
    runPass();
    EXPECT_TRUE(worksReports().empty());
    EXPECT_EQ(homeReports().size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("ShipinhaoRunner【42】: reportedContentList failed: ")));
}

// Three cases fail with HTTP 200, so the status alone doesn't decide. In mistypedPost one numeric
// exportId fails the whole page, whereas a post with no exportId at all is merely left out of the
// table, as the last test shows.
const SphFirstPageCase kSphFirstPageCases[] = {
    {"errCode", 200, R"({"errCode":300330,"errMsg":"no login"})"},
    {"withoutData", 200, R"({"errCode":0,"errMsg":"ok"})"},
    {"notJson", 502, "<html>502</html>"},
    {"mistypedPost", 200, R"({"errCode":0,"data":{"list":[{"exportId":5}],"totalCount":1}})"},
};

// GoogleTest takes letters, digits and underscores in these names and needs them unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(FirstPages, ShipinhaoFirstPageTest, ::testing::ValuesIn(kSphFirstPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipinhaoCollectionTest, aLaterPageThatFailsKeepsWhatWasCollected)
{
    bindShipinhao("42");
    std::vector<Json> posts;
    for (int i = 0; i < 20; ++i)
        posts.push_back(Json {{"exportId", "e" + std::to_string(i)}, {"createTime", secondsAgo(1)}});
    site().queueAnswer(sphPage(60, posts));
    // A total of 60 at twenty a page would need three pages. The error on the second ends the
    // paging, page 3 is not asked, and the twenty posts of page 1 are still reported.
    site().queueAnswer(Json {{"errCode", 1}, {"errMsg", "busy"}});
    runPass();
    EXPECT_EQ(pagesAsked(), (std::vector<long long> {1, 2}));
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 20u);
}

class ShipinhaoProbeTest : public ShipinhaoCollectionTest, public ::testing::WithParamInterface<SiteProbeCase> {};

TEST_P(ShipinhaoProbeTest, onlyARefusalMarksTheCookieInvalid)
{
    const SiteProbeCase& c = GetParam();
    bindShipinhao("42");
    // Has to come before the pass, because it changes an answer or stops the sites.
    c.arrange(m_sites);
    runPass();
    expectFailedProbe(QStringLiteral("ShipinhaoRunner"), c.marked);
}

// The flag says whether the cookie is to be marked invalid. A missing uin, a missing errCode or a
// non-zero one counts as a refusal; an errCode of the wrong type, the text "0", or a site that
// can't be reached does not, so such a failure leaves the account's login alone.
const SiteProbeCase kSphProbeCases[] = {
    {"paramsWithoutUin", [](FakeCreatorSites& s) { s.shipinhao().setAnswer(kParamsApi, Json {{"errCode", 0}, {"data", {{"authKey", "k"}}}}); }, true},
    {"paramsWithoutData", [](FakeCreatorSites& s) { s.shipinhao().setAnswer(kParamsApi, Json {{"errCode", 0}}); }, true},
    {"authErrCode", [](FakeCreatorSites& s) { s.shipinhao().setAnswer(kAuthApi, Json {{"errCode", 300330}, {"errMsg", "no login"}}); }, true},
    {"authWithoutErrCode", [](FakeCreatorSites& s) { s.shipinhao().setAnswer(kAuthApi, Json {{"data", Json::object()}}); }, true},
    {"authMistyped", [](FakeCreatorSites& s) { s.shipinhao().setAnswer(kAuthApi, Json {{"errCode", "0"}}); }, false},
    {"siteStopped", [](FakeCreatorSites& s) { s.stop(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Probes, ShipinhaoProbeTest, ::testing::ValuesIn(kSphProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipinhaoCollectionTest, aLapsedLoginIsLoggedWithItsCode)
{
    bindShipinhao("42");
    m_sites.shipinhao().setAnswer(kParamsApi, Json {{"errCode", 0}, {"data", {{"authKey", "k"}}}});
    runPass();
    EXPECT_TRUE(lines().contains(QStringLiteral("ShipinhaoRunner【42】: getUserInfo failed: 登录失效")));
    // One request means that the lapsed login is not retried.
    EXPECT_EQ(sent(kParamsApi).size(), 1u);
}

TEST_F(ShipinhaoCollectionTest, eachRequestSendsThePagesHeadersInTheirOrderAndCase)
{
    RawSiteServer raw;
    // One answer serves the three requests: finderUser is for auth_data, uin for
    // helper_upload_params, and the empty list with its total for post_list.
    raw.setAnswer(RawSiteServer::answer(
        200, "Content-Type: application/json\r\n",
        R"({"errCode":0,"data":{"finderUser":{"finderUsername":"v2_x"},"uin":7,"list":[],"totalCount":0}})"));
    configure(raw.origin());
    data::ShipinhaoRunner runner(data::RunnerAccount {42, QStringLiteral("演示"), QStringLiteral("shipinhao"), QString()});
    const data::RunnerResult user = awaitTask(runner.getUserInfo(QStringLiteral("sessionid=1")));
    // Stops the test on failure, since user.data is dereferenced in the next step to hand the
    // probe's result to the post list.
    ASSERT_EQ(user.code, 0) << user.msg.toStdString();
    const data::RunnerResult page = awaitTask(runner.fetchShipinhaoPostsPage(QStringLiteral("sessionid=1"), 1, Json {{"infoData", *user.data}}));
    EXPECT_EQ(page.code, 0) << page.msg.toStdString();
    using Names = QList<QByteArray>;
    // Rows stand in the order of sending and are matched to the raw requests by index. The names
    // are compared with their case and order, which a lookup by name would not show.
    const QList<std::pair<QByteArray, Names>> rows {
        {"auth/auth_data", {"Host", "Content-Type", "cookie", "referer", "User-Agent", "Content-Length"}},
        {"helper/helper_upload_params", {"Host", "Content-Type", "cookie", "referer", "Accept", "User-Agent", "Content-Length"}},
        {"post/post_list", {"Host", "cookie", "referer", "Origin", "Content-Type", "X-WECHAT-UIN", "finger-print-device-id", "User-Agent", "Content-Length"}},
    };
    ASSERT_EQ(raw.requests().size(), 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Searches the request line alone, so that a path inside a referer or body can't satisfy
        // the check.
        EXPECT_TRUE(raw.requests()[i].left(raw.requests()[i].indexOf('\n')).contains(rows[i].first));
        EXPECT_EQ(RawSiteServer::headerNames(raw.requests()[i]), rows[i].second) << rows[i].first.toStdString();
    }
    EXPECT_TRUE(raw.requests()[2].contains("\r\nX-WECHAT-UIN: 7\r\n"));
}

TEST_F(ShipinhaoCollectionTest, theWorksTableMapsVisibilityAndReadsTitleAndCoverWithoutFailing)
{
    // Four posts give three rows, because the last has no exportId and is skipped.
    const std::vector<Json> posts {
        Json {{"exportId", "a"}, {"createTime", 1700000000}, {"visibleType", 3}, {"likeCount", 4}, {"favCount", 6}, {"commentCount", 1}, {"readCount", 80},
              {"desc", {{"description", "说明"}, {"media", Json::array({Json {{"thumbUrl", "https://t/a.jpg"}}})}}}},
        Json {{"exportId", "b"}, {"visibleType", 9}},
        Json {{"exportId", "c"}, {"visibleType", 1}, {"desc", {{"description", "无图"}, {"media", Json::array()}}}},
        Json {{"objectId", "no export id"}},
    };
    const data::WorksAdapter adapter = data::shipinhaoWorksAdapter(posts);
    ASSERT_EQ(adapter.rows().size(), 3u);
    // Second 1700000000 is 22:13:20 UTC on 14 November, so the expected text is eight hours ahead,
    // in UTC+8. Visible type 3 becomes "oneself".
    EXPECT_EQ(adapter.rows()[0].values,
              (QStringList {QStringLiteral("说明"), QStringLiteral("https://t/a.jpg"), QStringLiteral("2023-11-15 06:13:20"), QStringLiteral("1"),
                            QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("80"), QStringLiteral("video"), QStringLiteral("oneself")}));
    // An absent desc leaves title and cover empty, while an absent time or count becomes the text
    // "null". The unmapped visible type 9 is passed through as its number.
    EXPECT_EQ(adapter.rows()[1].values,
              (QStringList {QString(), QString(), QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"),
                            QStringLiteral("null"), QStringLiteral("video"), QStringLiteral("9")}));
    EXPECT_EQ(adapter.rows()[2].values.mid(0, 2), (QStringList {QStringLiteral("无图"), QString()}));
}

} // namespace
} // namespace ltt::test
