#include "data_collection_fixture.h"

#include "local-backend/creator_data_stand_in.h"
#include "platform_data/zhihu_runner.h"

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using backend::CreatorDataStandIn;

class ZhihuRunnerTest : public DataCollectionTest {
protected:
    void bindZhihu() { bind("42", "zhihu", {{QStringLiteral("z_c0"), QStringLiteral("zc0-secret-8e4f")}}); }
    // Half past midnight in Shanghai, still the day before in UTC.
    void fixNow()
    {
        // QDateTime reads date and time in the local zone. The moment is 16:30 UTC on 9 June, so a
        // runner that took the day from UTC would ask for 2024-06-09.
        m_clock = std::make_shared<StillCollectionClock>(QDateTime(QDate(2024, 6, 10), QTime(0, 30)));
        // Replacing the member alone changes nothing for the runner; the new clock has to be
        // installed as well.
        data::setCollectionClock(m_clock);
    }
    // Gives path and query together in the order of arrival, so tests can check the sequence of
    // requests as well as their content.
    std::vector<std::string> zhihuPaths() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_sites.requests("zhihu"))
            out.push_back(r.path + (r.rawQuery.empty() ? "" : "?" + r.rawQuery));
        return out;
    }
    Json creation(const char* id, double hours) const
    {
        // The time lies under data and the counts under reaction, so a test can remove the counts
        // without touching the age.
        return Json {{"type", "article"},
                     {"data", {{"id", id}, {"title", id}, {"created_time", secondsAgo(hours)}}},
                     {"reaction", {{"read_count", 9}, {"comment_count", 1}, {"collect_count", 2}, {"vote_up_count", 3}}}};
    }
    // `totals` is the number of creations the site claims to have, independent of how many this
    // page holds.
    static Json creationsPage(std::vector<Json> creations, int totals)
    {
        return Json {{"paging", {{"totals", totals}}}, {"data", creations}};
    }
};

TEST_F(ZhihuRunnerTest, homeFiguresSumTheRealtimeCountsOfVideosAndArticlesOfTheLocalDay)
{
    bindZhihu();
    fixNow();
    auto& site = m_sites.statistics();
    // The first answer goes to the video request and the second to the article request, as the
    // order of paths below confirms.
    site.queueAnswer(CreatorDataStandIn::kZhihuRealtimePath, Json {{"upvote", 3}, {"comment", 1}, {"collect", 2}});
    site.queueAnswer(CreatorDataStandIn::kZhihuRealtimePath, Json {{"upvote", 5}, {"comment", 4}, {"collect", 0}, {"share", 6}});
    // This list has no entry for fans, which is why the report shows null for them.
    site.queueAnswer(CreatorDataStandIn::kZhihuHomepagePath, Json {{"msg", ""}, {"list", Json::array({Json {{"token", "income"}}})}});
    runPass();
    for (const auto& r : m_sites.requests("zhihu"))
        EXPECT_EQ(r.refusal, "") << r.path;
    const std::vector<std::string> paths = zhihuPaths();
    // Must stop the test on failure, because the iterators below reach five elements into the
    // list.
    ASSERT_GE(paths.size(), 5u);
    // Skips the account record, which is asked first, and takes the four requests of the account
    // task.
    const std::vector<std::string> home(paths.begin() + 1, paths.begin() + 5);
    EXPECT_EQ(home, (std::vector<std::string> {"/api/v4/creators/money/card", "/api/v4/creators/new_task/homepage_card",
                                               "/api/v4/creators/analysis/realtime/member/aggr?tab=zvideo&end=2024-06-10&start=",
                                               "/api/v4/creators/analysis/realtime/member/aggr?tab=article&end=2024-06-10&start="}));
    // Diggs are 3 + 5 = 8, comments 1 + 4 = 5 and collections 2 + 0 = 2. Only the article answer
    // has shares; the missing video figure counts as 0, so the sum is 6 and not null.
    EXPECT_EQ(homeReports(), (std::vector<Json> {Json {{"platform_id", 42},
                                                       {"scopes", {"diggs", "comments", "collections", "shares", "earnings", "fans"}},
                                                       {"values", {"8", "5", "2", "6", "960", "null"}}}}));
    // The browser's own spelling: lower case on the creations list only.
    for (const auto& r : m_sites.requests("zhihu")) {
        const bool creations = r.path == CreatorDataStandIn::kZhihuCreationsPath;
        const auto& names = r.headerNames;
        // Both spellings are counted for each request, so one that carried the header twice in
        // different case would fail too.
        EXPECT_EQ(std::count(names.begin(), names.end(), "user-agent"), creations ? 1 : 0) << r.path;
        EXPECT_EQ(std::count(names.begin(), names.end(), "User-Agent"), creations ? 0 : 1) << r.path;
    }
    const QStringList all = lines();
    EXPECT_TRUE(all.contains(QStringLiteral("ZhihuRunner【42】 run")));
    EXPECT_TRUE(all.contains(QStringLiteral("ZhihuRunner【42】: run 【account】task")));
    EXPECT_TRUE(all.contains(QStringLiteral("ZhihuRunner【42】: run 【contents】task")));
    // Unlike the Xiaohongshu runner, this one writes no closing line.
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("run end")));
}

TEST_F(ZhihuRunnerTest, theAccountRecordLineHidesTheEmailAndThePlace)
{
    bindZhihu();
    runPass();
    const QStringList all = lines();
    // The search runs over the local copy of the lines, which must stay alive as long as the
    // iterator is used.
    const auto found = std::find_if(all.begin(), all.end(), [](const QString& l) { return l.startsWith(QStringLiteral("TaskRunner: getUserInfo: {")); });
    ASSERT_NE(found, all.end());
    EXPECT_TRUE(found->contains(QStringLiteral(R"("email":"***")"))) << found->toStdString();
    EXPECT_TRUE(found->contains(QStringLiteral(R"("ip_info":"***")")));
    EXPECT_TRUE(found->contains(QStringLiteral(R"("uid":"1234567890")")));
    // The masked fields alone do not prove enough, so the address and the cookie value are
    // searched for in the whole log.
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("demo@example.invalid")));
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("zc0-secret-8e4f")));
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0]["values"], Json({"42", "11", "10", "3", "960", "4321"}));
}

TEST_F(ZhihuRunnerTest, aFailedVideoAggregateSendsNoHomeReportAndNoLine)
{
    bindZhihu();
    // One queued failure meets the first realtime request, the one for videos. A sum of articles
    // alone would be wrong, so no home report is sent at all.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kZhihuRealtimePath, 500, "{}");
    runPass();
    EXPECT_TRUE(homeReports().empty());
    EXPECT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(m_pauses.size(), 1u);
    // This failure is expected to pass without an error line; a test that waited for one would not
    // end well.
    EXPECT_FALSE(anyLineStartsWith(QStringLiteral("ZhihuRunner【42】: reportedUserHomeData error")));
}

struct ZhihuPagingCase {
    const char* name;
    int totals;
    std::vector<std::string> offsets;
};

class ZhihuPagingTest : public ZhihuRunnerTest, public ::testing::WithParamInterface<ZhihuPagingCase> {};

TEST_P(ZhihuPagingTest, pagesByOffsetWhileTheTotalsReachFurther)
{
    bindZhihu();
    const ZhihuPagingCase& c = GetParam();
    // Four answers are more than either case needs, so a runner that pages too far is noticed by
    // its extra offset. The creations are one to four hours old, so age does not end the paging.
    for (int i = 0; i < 4; ++i)
        m_sites.statistics().queueAnswer(CreatorDataStandIn::kZhihuCreationsPath, creationsPage({creation(std::to_string(i).c_str(), 1 + i)}, c.totals));
    runPass();
    std::vector<std::string> offsets;
    for (const std::string& query : queriesOf("zhihu", CreatorDataStandIn::kZhihuCreationsPath)) {
        // Seven is the length of "offset=". If the parameter is the last one, find returns npos
        // and substr simply takes the rest of the text.
        const std::size_t at = query.find("offset=") + 7;
        offsets.push_back(query.substr(at, query.find('&', at) - at));
    }
    EXPECT_EQ(offsets, c.offsets);
    ASSERT_EQ(worksReports().size(), 1u);
    // Each page holds one creation, so the number of rows equals the number of pages asked.
    EXPECT_EQ(worksReports()[0]["contents"].size(), c.offsets.size());
}

// The offset grows by ten whatever the page holds. With 25 in total, 20 is still below it and 30
// is not; with 10, the next offset equals the total, so one page is enough.
INSTANTIATE_TEST_SUITE_P(Paging, ZhihuPagingTest,
                         ::testing::Values(ZhihuPagingCase {"totals25", 25, {"0", "10", "20"}}, ZhihuPagingCase {"totals10", 10, {"0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZhihuRunnerTest, creationsWithoutReactionOrTypeStillReachTheReport)
{
    bindZhihu();
    Json bare = creation("b", 2);
    bare.erase("reaction");
    bare.erase("type");
    // The total of 90 would allow further pages, but the creation of 150 hours ago lies outside
    // the window and ends the paging after one request.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kZhihuCreationsPath, creationsPage({creation("a", 1), bare, creation("old", 150)}, 90));
    runPass();
    EXPECT_EQ(queriesOf("zhihu", CreatorDataStandIn::kZhihuCreationsPath).size(), 1u);
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["scopes"], Json({"title", "cover", "pubtime", "views", "comments", "collections", "diggs", "ctype", "openurl"}));
    const Json rows = worksReports()[0]["contents"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["values"], Json({"a", "", toStd(localTextAgo(1)), "9", "1", "2", "3", "article", ""}));
    // Without reaction and type the row is kept, with null in the four counts and the type.
    EXPECT_EQ(rows[1]["values"], Json({"b", "", toStd(localTextAgo(2)), "null", "null", "null", "null", "null", ""}));
}

TEST_F(ZhihuRunnerTest, aFailedFirstCreationsPageReportsNoWorks)
{
    bindZhihu();
    // These bytes cannot occur in UTF-8. The status is 200, so the failure arises only when the
    // body is read, and it must not turn into an empty works report.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kZhihuCreationsPath, 200, "\xff\xfe{");
    runPass();
    EXPECT_TRUE(worksReports().empty());
    EXPECT_EQ(homeReports().size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("ZhihuRunner【42】: reportedContentList error: ZhihuCreationsAnswer is no UTF-8")));
}

// `failure` is compared as the beginning of the logged reason; an empty one checks only that the
// failure was logged.
struct ZhihuProbeCase {
    const char* name;
    int status;
    std::string body;
    bool marked;
    const char* failure;
};

class ZhihuProbeTest : public ZhihuRunnerTest, public ::testing::WithParamInterface<ZhihuProbeCase> {};

TEST_P(ZhihuProbeTest, onlyARefusedAccountRecordMarksTheCookieInvalid)
{
    const ZhihuProbeCase& c = GetParam();
    bindZhihu();
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kZhihuMePath, c.status, c.body);
    runPass();
    const Json mark {{"user_cookie_update_batch", Json::array({Json {{"id", "42"}, {"is_invalid", true}}})}};
    // Compares the complete list, so a second mark for the same account would fail as well.
    EXPECT_EQ(invalidMarks(), c.marked ? std::vector<Json> {mark} : std::vector<Json> {});
    EXPECT_TRUE(homeReports().empty());
    EXPECT_TRUE(worksReports().empty());
    // The refused account record is the only request; neither task may start after it.
    EXPECT_EQ(zhihuPaths().size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("ZhihuRunner【42】: getUserInfo failed: ") + QString::fromUtf8(c.failure)));
}

// An error object counts as a refusal even under status 200, as does a 401. A 503 or a body that
// is no UTF-8 leaves the cookie unmarked, because neither tells whether the login still holds.
INSTANTIATE_TEST_SUITE_P(Probes, ZhihuProbeTest,
                         ::testing::Values(ZhihuProbeCase {"errorObject", 200, R"({"error":{"code":100,"name":"AuthenticationInvalidRequest","message":"请先登录"}})",
                                                           true, "请先登录"},
                                           ZhihuProbeCase {"unauthorized", 401, "{}", true, ""},
                                           ZhihuProbeCase {"unavailable", 503, "busy", false, ""},
                                           ZhihuProbeCase {"notUtf8", 200, "{\"name\":\"\xff\"}", false, "ZhihuMe is no UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt::test
