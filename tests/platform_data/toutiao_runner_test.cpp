/*
 * Runs collection passes for a bound toutiao account against local sites and checks the queries
 * sent, the home and works reports, the log and the marks for an invalid cookie. Tests queue
 * answers for the home path or the contents path, call runPass and compare what was recorded;
 * where nothing is queued, the site's own demo data answers. A pass reads the home figures first
 * and goes on to the works if that succeeded, so a failed home answer yields no report at all,
 * while a failed works page still leaves the home report. One test binds two further platforms and
 * checks the totals over the three.
 */
#include "data_collection_fixture.h"

#include "local-backend/creator_data_stand_in.h"
#include "platform_data/toutiao_runner.h"
#include "platforms/data_overview.h"
#include "support/backend_test.h"

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using backend::CreatorDataStandIn;

class ToutiaoRunnerTest : public DataCollectionTest {
protected:
    void bindToutiao() { bind("42", "toutiao", {{QStringLiteral("toutiao_sso_user"), QStringLiteral("sso-secret-5d1e")}}); }
    std::vector<std::string> pagesAsked() const
    {
        std::vector<std::string> out;
        for (const std::string& query : queriesOf("toutiao", CreatorDataStandIn::kToutiaoContentsPath)) {
            // The marker is the URL-encoded form of "index": and is 14 characters long: 3 + 5 + 3
            // + 3. The digits after it end at the next percent sign, so index%22%3A2%2C gives "2".
            // Each query has to contain the marker.
            const std::size_t at = query.find("%22index%22%3A") + 14;
            out.push_back(query.substr(at, query.find('%', at) - at));
        }
        return out;
    }
    // The age is in hours, and the title repeats the id. The four counts differ from one another,
    // so a value in a report shows which field it was read from.
    Json work(const char* id, int type, int status, double hours) const
    {
        return Json {{"article_attr", {{"item_id", id}, {"type", type}, {"status", status}, {"create_time", secondsAgo(hours)}, {"title", id}}},
                     {"article_stat", {{"comment_count", 1}, {"digg_count", 2}, {"go_detail_count", 30}, {"play_count", 400}}}};
    }
    // has_more and total_count are set apart from the works, so a page can claim more or less than
    // it holds.
    static Json page(std::vector<Json> works, bool hasMore, int total)
    {
        return Json {{"code", 0}, {"contents", works}, {"has_more", hasMore}, {"total_count", total}};
    }
};

TEST_F(ToutiaoRunnerTest, reportsSubscribersIncomeAndTheWorksOfSixDaysWithoutAUserAgent)
{
    bindToutiao();
    runPass();
    // Checks both that the site accepted the request and that no User-Agent header was sent with
    // it.
    for (const auto& r : m_sites.requests("toutiao")) {
        EXPECT_EQ(r.refusal, "") << r.path;
        EXPECT_FALSE(r.hasHeader("user-agent")) << r.path;
    }
    EXPECT_EQ(homeReports(), (std::vector<Json> {Json {{"platform_id", 42}, {"scopes", {"fans", "earnings"}}, {"values", {"3456", "128"}}}}));
    // Page 2 reaches back past six days: the paging ends there.
    const std::vector<std::string> queries = queriesOf("toutiao", CreatorDataStandIn::kToutiaoContentsPath);
    ASSERT_EQ(queries.size(), 2u);
    // Compared as a whole, because order and encoding count too. The page number sits inside the
    // encoded page_time object, {"index":2,"time_stamp":0}, while the cursors stay at 0.
    EXPECT_EQ(queries[1], "type=0&status=8&start_cursor=0&end_cursor=0&total_end_cursor=0&size=10&mode=2&need_stat=true&wenda_type=1"
                          "&page_time=%7B%22index%22%3A2%2C%22time_stamp%22%3A0%7D&filter_params=%7B%22search_word%22%3A%22%22%2C"
                          "%22source%22%3A0%7D&wtt_need_comment=true&app_id=1231");
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["scopes"],
              Json({"title", "cover", "pubtime", "ctype", "cstatus", "comments", "diggs", "views", "cvisibility", "openurl"}));
    // At size=10 the first page can't hold sixteen works, so the second is needed; its works older
    // than six days are left out of the report.
    EXPECT_EQ(worksReports()[0]["contents"].size(), 16u);
    const QStringList all = lines();
    EXPECT_TRUE(all.contains(QStringLiteral("ToutiaoRunner【42】run")));
    EXPECT_TRUE(all.contains(QStringLiteral("ToutiaoRunner【42】: run 【account】 task")));
    EXPECT_TRUE(all.contains(QStringLiteral("ToutiaoRunner【42】: run end")));
    EXPECT_FALSE(all.contains(QStringLiteral("TaskRunner: run AccountContents task")));
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("sso-secret-5d1e")));
}

// With one work to a page, the expected pages also give the expected number of rows.
struct PagingCase {
    const char* name;
    bool hasMore;
    int total;
    std::vector<std::string> pages;
};

class ToutiaoPagingTest : public ToutiaoRunnerTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ToutiaoPagingTest, asksTheNextPageWhileMoreIsSaidAndTheTotalReachesFurther)
{
    bindToutiao();
    const PagingCase& c = GetParam();
    // Four answers are more than any case should use, so asking one page too many would show up in
    // pagesAsked. The works are one to four hours old, which keeps the six-day limit from ending
    // the paging.
    for (int i = 0; i < 4; ++i)
        m_sites.statistics().queueAnswer(CreatorDataStandIn::kToutiaoContentsPath, page({work(std::to_string(i).c_str(), 2, 2, 1 + i)}, c.hasMore, c.total));
    runPass();
    EXPECT_EQ(pagesAsked(), c.pages);
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), c.pages.size());
}

// The reach is page number times the page size of ten, not the works received. For a total of 25,
// pages 1 and 2 reach 10 and 20, and page 3 reaches 30 and is the last; for a total of 10, page 1
// is enough. Without has_more the paging ends at once, whatever the total.
INSTANTIATE_TEST_SUITE_P(Paging, ToutiaoPagingTest,
                         ::testing::Values(PagingCase {"moreOfTwentyFive", true, 25, {"1", "2", "3"}}, PagingCase {"noMore", false, 25, {"1"}},
                                           PagingCase {"moreOfTen", true, 10, {"1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToutiaoRunnerTest, worksInReviewOrWithoutFiguresStillReachTheReport)
{
    bindToutiao();
    Json bare = work("6", 2, 3, 6);
    bare.erase("article_stat");
    // The last work is 150 hours old, past the limit of 144. It is dropped from the rows and ends
    // the paging, although has_more is true and the total is 70.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kToutiaoContentsPath,
                                     page({work("1", 1, 4, 1), work("2", 2, 1, 2), work("3", 3, 2, 3), work("4", 4, 2, 4), work("5", 5, 9, 5), bare,
                                           work("old", 2, 2, 150)},
                                          true, 70));
    runPass();
    ASSERT_EQ(worksReports().size(), 1u);
    const Json rows = worksReports()[0]["contents"];
    ASSERT_EQ(rows.size(), 6u);
    // title, cover, pubtime, ctype, cstatus, comments, diggs, views, cvisibility, openurl
    const auto row = [&](int i) { return rows[i]["values"]; };
    EXPECT_EQ(rows[0]["doc_id"], "1");
    EXPECT_EQ(row(0)[2], toStd(localTextAgo(1)));
    EXPECT_EQ(row(0)[3], "microArticle");
    // Status 4 sets two columns: the work counts as published, with visibility "oneself".
    EXPECT_EQ(row(0)[4], "published");
    EXPECT_EQ(row(0)[8], "oneself");
    EXPECT_EQ(row(0)[9], "https://www.toutiao.com/w/1/");
    EXPECT_EQ(row(1)[4], "reviewing");
    // Statuses other than 2 and 4 have no visibility of their own, so the number itself is
    // reported, here 1 and further down 3.
    EXPECT_EQ(row(1)[8], "1");
    EXPECT_EQ(row(1)[9], "https://www.toutiao.com/article/2/");
    EXPECT_EQ(row(2)[3], "video");
    // For type 3 the views come from play_count, 400. Type 4 below links to the same site but
    // takes go_detail_count, 30.
    EXPECT_EQ(row(2)[7], "400");
    EXPECT_EQ(row(2)[8], "public");
    EXPECT_EQ(row(2)[9], "https://www.ixigua.com/3");
    EXPECT_EQ(row(3)[7], "30");
    EXPECT_EQ(row(3)[9], "https://www.ixigua.com/4");
    // An unknown type or status is passed through as its number, and the unknown type gets an
    // empty link; the row is kept all the same.
    EXPECT_EQ(row(4)[3], "5");
    EXPECT_EQ(row(4)[4], "9");
    EXPECT_EQ(row(4)[9], "");
    EXPECT_EQ(row(5)[4], "rejected");
    EXPECT_EQ(row(5)[8], "3");
    // Comments, diggs and views of the work without article_stat are the text "null", not zero.
    for (int column : {5, 6, 7})
        EXPECT_EQ(row(5)[column], "null");
    EXPECT_EQ(pagesAsked(), std::vector<std::string> {"1"});
}

TEST_F(ToutiaoRunnerTest, absentSubscribersAndIncomeReportZeros)
{
    bindToutiao();
    // The empty data object is a valid answer and gives zeros, unlike a figure of the wrong type,
    // which fails the probe.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kToutiaoHomePath, Json {{"code", 0}, {"data", {{"statistic", {{"data", Json::object()}}}}}});
    runPass();
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0]["values"], Json({"0", "0"}));
}

TEST_F(ToutiaoRunnerTest, anAccountWithoutWorksGetsAnEmptyReportButAFailedFirstPageNone)
{
    bindToutiao();
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kToutiaoContentsPath, page({}, false, 0));
    runPass();
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["scopes"].size(), 10u);
    EXPECT_EQ(worksReports()[0]["contents"], Json::array());

    // Forgets the first pass's reports, so that the checks below see the second pass alone.
    m_backend.clearRequests();
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kToutiaoContentsPath, 502, "<html>busy</html>");
    runPass();
    EXPECT_TRUE(worksReports().empty());
    EXPECT_EQ(homeReports().size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("ToutiaoRunner【42】: reportedContentList error: ")));
}

TEST_F(ToutiaoRunnerTest, theOverviewSumsTheReportsOfToutiaoXiaohongshuAndZhihu)
{
    bindToutiao();
    bind("43", "xiaohongshu", {{QStringLiteral("access-token-creator.xiaohongshu.com"), QStringLiteral("t")}});
    bind("44", "zhihu", {{QStringLiteral("z_c0"), QStringLiteral("z")}});
    runPass();
    for (const auto& r : m_sites.requests())
        EXPECT_EQ(r.refusal, "") << r.host << r.path;
    EXPECT_EQ(homeReports().size(), 3u);
    EXPECT_EQ(worksReports().size(), 3u);
    // Has to follow the pass, because the overview adds up what the pass reported to the backend.
    const Result<Json> overview = awaitTask(platforms::fetchDataOverview());
    ASSERT_TRUE(overview.ok());
    EXPECT_EQ((*overview)["accounts"]["total"], 3);
    EXPECT_EQ((*overview)["fans"]["total"], 3456 + 6789 + 4321);
    EXPECT_EQ((*overview)["contents"]["total"], 3 * 16);
    // Earnings have two parts, 128 + 960 = 1088, as one of the three platforms adds none; the fans
    // above have three, 14566 together.
    EXPECT_DOUBLE_EQ((*overview)["earnings"]["total"].get<double>(), 128 + 960);
    EXPECT_GT((*overview)["views"]["total"].get<long long>(), 0);
}

struct ToutiaoProbeCase {
    const char* name;
    int status;
    std::string body;
    bool marked;
    // Start of the expected failure text, used unless a case gives its own. It also fits answers
    // with status 200, because a site code or a body that isn't JSON is reported in the same form.
    const char* failure = "merge_v2 failed: HTTP ";
};

class ToutiaoProbeTest : public ToutiaoRunnerTest, public ::testing::WithParamInterface<ToutiaoProbeCase> {};

TEST_P(ToutiaoProbeTest, onlyARefusedHomeAnswerMarksTheCookieInvalid)
{
    const ToutiaoProbeCase& c = GetParam();
    bindToutiao();
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kToutiaoHomePath, c.status, c.body);
    runPass();
    const Json mark = invalidMark();
    // Comparing whole lists proves exactly one mark or none, so a second mark for the same failure
    // would be noticed.
    EXPECT_EQ(invalidMarks(), c.marked ? std::vector<Json> {mark} : std::vector<Json> {});
    EXPECT_TRUE(homeReports().empty());
    EXPECT_TRUE(worksReports().empty());
    const QStringList all = lines();
    const QString failure = QString::fromUtf8(c.failure);
    // The failure is logged twice, first as the JSON result without the account id, then as plain
    // text with it. Both are matched by their beginning, since the rest depends on the answer.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const QString& l) {
        return l.startsWith(QStringLiteral("ToutiaoRunner: getUserInfo: {\"code\":-1,\"msg\":\"") + failure);
    })) << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [&](const QString& l) { return l.startsWith(QStringLiteral("ToutiaoRunner【42】: getUserInfo failed: ") + failure); }));
    EXPECT_FALSE(all.contains(QStringLiteral("ToutiaoRunner【42】: run end")));
}

// A site code other than 0 and HTTP 401 are refusals and mark the cookie. An outage, a page that
// isn't JSON and total_income sent as text say nothing about the login, so the cookie stays
// unmarked.
INSTANTIATE_TEST_SUITE_P(Probes, ToutiaoProbeTest,
                         ::testing::Values(ToutiaoProbeCase {"siteCode", 200, R"({"code":4001,"message":"用户未登录"})", true},
                                           ToutiaoProbeCase {"unauthorized", 401, "", true},
                                           ToutiaoProbeCase {"outage", 502, "<html>502</html>", false},
                                           ToutiaoProbeCase {"noJson", 200, "<html>维护中</html>", false},
                                           ToutiaoProbeCase {"mistypedStatistic", 200,
                                                             R"({"code":0,"data":{"statistic":{"data":{"total_income":"12"}}}})", false,
                                                             "ToutiaoHomeResponse: the field data.statistic.data.total_income has another kind"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt::test
