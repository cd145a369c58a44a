/*
 * Runs whole collection passes against a local backend and fake creator sites, and checks what the
 * pass sends and logs. A test binds accounts, may queue site answers or replace the tasks answer,
 * calls runPass, and then reads the reports, invalid marks, pauses and log lines left behind.
 * Queued answers must be in place before runPass. The records build up over passes, so a test that
 * counts per pass clears them in between. The closing tests read the data overview, which is built
 * from these reports or from publish jobs.
 */
#include "data_collection_fixture.h"

#include "local-backend/creator_data_stand_in.h"
#include "local-backend/publish_job_routes.h"
#include "platforms/data_overview.h"
#include "support/backend_test.h"
#include "support/network_quiet.h"

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using backend::CreatorDataStandIn;

// The weixin account is bound like the other two, but the pass asks its site nothing, reports
// nothing for it and logs no line with its id. The counts below therefore cover the Baijiahao and
// Douyin accounts alone.
TEST_F(DataCollectionTest, aPassReportsEveryCollectedAccountAndTheOverviewSumsIt)
{
    const std::string bjhBlob = bindBjh("42");
    const std::string douyinBlob = bindDouyin("43");
    bind("44", "weixin", {{QStringLiteral("slave_sid"), QStringLiteral("wx")}});
    runPass();

    EXPECT_TRUE(m_sites.requests().size() > 0);
    for (const auto& r : m_sites.requests())
        EXPECT_EQ(r.refusal, "") << r.host << r.path;
    EXPECT_TRUE(m_sites.requests("weixin").empty());
    EXPECT_EQ(homeReports(), (std::vector<Json> {
                                 Json {{"platform_id", 42}, {"scopes", {"fans", "earnings"}}, {"values", {"2345", "88.50"}}},
                                 Json {{"platform_id", 43}, {"scopes", {"fans", "diggs", "contents"}}, {"values", {"5000", "1200", "42"}}},
                             }));
    const std::vector<Json> works = worksReports();
    ASSERT_EQ(works.size(), 2u);
    // The demo works lie nine hours apart: sixteen of them within the six days.
    EXPECT_EQ(works[0]["contents"].size(), 16u);
    EXPECT_EQ(works[1]["contents"].size(), 16u);
    EXPECT_EQ(works[1]["scopes"].size(), 12u);
    // One pause for each account whose home figures were collected: 42 and 43 make two, and weixin
    // adds none.
    EXPECT_EQ(m_pauses.size(), 2u);
    EXPECT_TRUE(invalidMarks().empty());

    const QStringList all = lines();
    EXPECT_TRUE(all.contains(QStringLiteral("BjhRunner【42】run end")));
    EXPECT_TRUE(all.contains(QStringLiteral("DouyinRunner【43】run end")));
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("【44】")));
    // No datagram of the pass holds a cookie or a cookie blob.
    for (const QString& line : all) {
        for (const std::string& secret : {std::string(kBjhSecret), std::string(kDouyinSecret), bjhBlob, douyinBlob})
            EXPECT_FALSE(line.contains(QString::fromStdString(secret))) << line.toStdString();
    }
}

// The answer has tasks but no platforms key. The complete list of lines is compared, so after the
// start line and the echo of the answer nothing more may be logged, not even a failure line.
TEST_F(DataCollectionTest, tasksWithoutPlatformsEndThePassAfterItsTwoLines)
{
    answerTasks(Json {{"tasks", Json::array({Json {{"platformId", 42}, {"type", "account"}}})}});
    runPass();
    EXPECT_EQ(lines(), (QStringList {QStringLiteral("syncAllData() -- 数据上报"),
                                     QStringLiteral(R"(syncAllData() -- {"tasks":[{"platformId":42,"type":"account"}]})})")}));
    EXPECT_TRUE(m_sites.requests().empty());
}

TEST_F(DataCollectionTest, tasksRunInTheirOrderAndTheHomeReportIsFollowedByThePause)
{
    const std::string blob = bindDouyin("42");
    // The contents task stands before the account task, so the report order expected below follows
    // the answer and not a fixed order of task types.
    answerTasks(Json {{"tasks", Json::array({Json {{"platformId", 42}, {"type", "contents"}}, Json {{"platformId", 42}, {"type", "account"}}})},
                      {"platforms", Json::array({platformEntry(42, "douyin", blob)})}});
    runPass();
    EXPECT_EQ(reportsSoFar(), (std::vector<std::string> {"contents/report", "platform/report"}));
    // An entry of m_pauses holds the pause's length and the reports sent by the time it began. The
    // single entry already lists both reports, so the pause comes after the home report, and the
    // contents report before it caused none of its own.
    ASSERT_EQ(m_pauses.size(), 1u);
    EXPECT_EQ(m_pauses[0].first, std::chrono::milliseconds(3000));
    EXPECT_EQ(m_pauses[0].second, (std::vector<std::string> {"contents/report", "platform/report"}));
    const QStringList all = lines();
    const qsizetype contentsLine = all.indexOf(QStringLiteral("DouyinRunner【42】: run 【contents】 task"));
    // indexOf gives -1 for a line that is not there, and -1 + 1 would then read the first line, so
    // the test has to stop here. Past the end of the list, value() gives an empty string instead
    // of failing.
    ASSERT_GE(contentsLine, 0);
    EXPECT_EQ(all.value(contentsLine + 1), QStringLiteral("TaskRunner: run AccountContents task"));
}

// Account 7 comes first in the list and has no task. Its error must stay with that account: the
// pass logs it and goes on to account 8, whose report is the only one expected.
TEST_F(DataCollectionTest, anAccountWithoutTasksIsLoggedAndTheNextOneStillRuns)
{
    const std::string douyin = bindDouyin("7");
    const std::string bjh = bindBjh("8");
    answerTasks(Json {{"tasks", Json::array({Json {{"platformId", 8}, {"type", "account"}}})},
                      {"platforms", Json::array({platformEntry(7, "douyin", douyin), platformEntry(8, "baijiahao", bjh)})}});
    runPass();
    EXPECT_TRUE(lines().contains(QStringLiteral("syncAllData() -- 【douyin】【7】 Error during sync: no tasks for this account")));
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0]["platform_id"], 8);
}

// Both lists start with an entry that cannot be read: a task without platformId and an account
// without platformUsername. Each costs one skip line and nothing else, so account 42 still reports
// and the line for a failed pass must not appear.
TEST_F(DataCollectionTest, anEntryThatDoesNotReadIsSkippedWithItsLineAndTheAccountsAfterItStillReport)
{
    const std::string blob = bindDouyin("42");
    answerTasks(Json {{"tasks", Json::array({Json {{"type", "account"}}, Json {{"platformId", 42}, {"type", "account"}}})},
                      {"platforms", Json::array({Json {{"platformId", 1}, {"platform", "douyin"}}, platformEntry(42, "douyin", blob)})}});
    runPass();
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("syncAllData() -- 跳过无法读取的任务: RunnerTask: platformId")));
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("syncAllData() -- 跳过无法读取的账号: RunnerAccount: platformUsername is missing")));
    EXPECT_FALSE(anyLineStartsWith(QStringLiteral("syncAllData() -- 数据上报失败")));
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0]["platform_id"], 42);
}

// Unlike a bad entry inside a list, which is skipped, a platforms value that is no list at all
// ends the whole pass with the failure line.
TEST_F(DataCollectionTest, anUnreadableTasksAnswerEndsThePassWithItsFailureLine)
{
    answerTasks(Json {{"tasks", Json::array()}, {"platforms", "not a list"}});
    runPass();
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("syncAllData() -- 数据上报失败: platforms is not a list")));
}

// One way for the account probe to fail. The arrange function prepares the fake sites after the
// account is bound and before the pass runs.
struct ProbeCase {
    const char* name;
    const char* platform;
    std::function<void(FakeCreatorSites&)> arrange;
    // Whether the failure counts as a refusal, after which the backend must receive an invalid
    // mark for the account.
    bool marked;
    // False binds the account with a cookie that has nothing to do with the login. The default
    // lets the other rows leave the field out.
    bool loginCookie = true;
};

class ProbeOutcomeTest : public DataCollectionTest, public ::testing::WithParamInterface<ProbeCase> {};

// Whatever makes the probe fail, the account sends no report, takes no pause and logs no end line.
// The only difference between the rows is the mark: a refusal by the site sends one, while an
// outage or an unreadable answer must leave the cookie valid.
TEST_P(ProbeOutcomeTest, onlyARefusalMarksTheCookieInvalid)
{
    const ProbeCase& c = GetParam();
    if (!c.loginCookie)
        bind("42", c.platform, {{QStringLiteral("lang"), QStringLiteral("zh")}});
    else if (std::string(c.platform) == "baijiahao")
        bindBjh("42");
    else
        bindDouyin("42");
    c.arrange(m_sites);
    runPass();
    const Json mark = invalidMark();
    // The mark can reach the backend after runPass has returned, so the test waits for it instead
    // of checking once.
    if (c.marked)
        ASSERT_TRUE(spinUntil([&] { return invalidMarks() == std::vector<Json> {mark}; }));
    else
        EXPECT_TRUE(invalidMarks().empty());
    EXPECT_TRUE(homeReports().empty());
    EXPECT_TRUE(worksReports().empty());
    EXPECT_TRUE(m_pauses.empty());
    // Compared as std::string, because == on two char pointers would compare addresses and not the
    // text.
    const QString tag = std::string(c.platform) == "baijiahao" ? QStringLiteral("BjhRunner【42】") : QStringLiteral("DouyinRunner【42】");
    EXPECT_TRUE(anyLineStartsWith(tag + QStringLiteral(": getUserInfo failed: ")));
    EXPECT_FALSE(lines().contains(tag + QStringLiteral("run end")));
}

// A numeric errno other than 0, a 401 and a missing login cookie are refusals. A 502, a stopped
// site and an errno sent as the text "0" say nothing certain about the login, so those rows expect
// no mark.
const ProbeCase kProbeCases[] = {
    {"bjhErrno", "baijiahao", [](FakeCreatorSites& s) { s.statistics().queueAnswer(CreatorDataStandIn::kBjhHomePath, Json {{"errno", 1}, {"errmsg", "未登录"}}); }, true},
    {"bjhUnauthorized", "baijiahao", [](FakeCreatorSites& s) { s.statistics().queueAnswer(CreatorDataStandIn::kBjhHomePath, 401, ""); }, true},
    {"bjhOutage", "baijiahao", [](FakeCreatorSites& s) { s.statistics().queueAnswer(CreatorDataStandIn::kBjhHomePath, 502, "<html>502</html>"); }, false},
    {"bjhMistypedErrno", "baijiahao", [](FakeCreatorSites& s) { s.statistics().queueAnswer(CreatorDataStandIn::kBjhHomePath, Json {{"errno", "0"}}); }, false},
    {"bjhSiteStopped", "baijiahao", [](FakeCreatorSites& s) { s.stop(); }, false},
    // The Douyin site answers a request without its login cookie with HTTP 401.
    {"douyinWithoutLoginCookie", "douyin", [](FakeCreatorSites&) {}, true, false},
    {"bjhWithoutLoginCookie", "baijiahao", [](FakeCreatorSites&) {}, true, false},
};

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Probes, ProbeOutcomeTest, ::testing::ValuesIn(kProbeCases), [](const auto& info) { return std::string(info.param.name); });

// Two passes over one account. A status_code of 8 is the site's refusal and marks the cookie. In
// the second pass the site accepts the login, but the user lacks its region key: the probe fails
// as well, yet no mark may follow.
TEST_F(DataCollectionTest, aDouyinStatusCodeIsARefusalButAUserWithoutItsKeysIsNot)
{
    bindDouyin("42");
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kDouyinUserInfoPath, Json {{"status_code", 8}, {"status_msg", "用户未登录"}});
    runPass();
    ASSERT_TRUE(spinUntil([&] { return invalidMarks().size() == 1; }));
    EXPECT_TRUE(lines().contains(QStringLiteral("DouyinRunner【42】: getUserInfo failed: 用户未登录")));

    // Drops the requests of the first pass, so that its mark is not counted in the check at the
    // end.
    m_backend.clearRequests();
    // Logged in again after the refusal marked the account, so the next pass probes it.
    m_backend.withState([](backend::Json& state) {
        for (backend::Json& account : backend::PlatformAccountRoutes::accountsOf(state, backend::LocalBackend::kDemoUserId))
            account["is_invalid"] = false;
    });
    Json user = CreatorDataStandIn::douyinDemoUser("71000000001");
    user.erase("region");
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kDouyinUserInfoPath, Json {{"status_code", 0}, {"user", user}});
    // Counts the user info requests so far; each comparison adds 0 or 1.
    const auto asked = [&] {
        std::size_t n = 0;
        for (const auto& r : m_sites.requests("douyin"))
            n += r.path == CreatorDataStandIn::kDouyinUserInfoPath;
        return n;
    };
    // The site's record still holds the first pass, so the check uses the growth by one and not
    // the total. It proves that the second pass did probe the account, without which the missing
    // mark would mean nothing.
    const std::size_t askedBefore = asked();
    runPass();
    // An absent mark can be checked only after late requests have had time to arrive.
    ASSERT_TRUE(waitForNetworkQuiet());
    EXPECT_EQ(asked(), askedBefore + 1) << "the pass read the user without its keys";
    EXPECT_TRUE(invalidMarks().empty());
    EXPECT_TRUE(homeReports().empty());
}

// A cookie that cannot be decrypted says nothing about the login on the site. The runner logs the
// failure, asks the site nothing and leaves the account unmarked.
TEST_F(DataCollectionTest, aCookieBlobThisMachineCannotDecryptIsNeitherProbedNorMarked)
{
    m_backend.withState([](backend::Json& state) {
        // The account is written straight into the backend's state, because bind would store a
        // cookie that this machine can read.
        auto& accounts = backend::PlatformAccountRoutes::accountsOf(state, backend::LocalBackend::kDemoUserId);
        accounts.push_back(backend::Json {{"id", "43"}, {"platform", "baijiahao"}, {"cookie", "bm90IGEgY2lwaGVy"}, {"is_invalid", false}});
    });
    runPass();
    EXPECT_TRUE(invalidMarks().empty());
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("BjhRunner【43】: getUserInfo failed: the stored cookie text")));
    EXPECT_TRUE(m_sites.requests("baijiahao").empty());
}

// The dashes in place of a fan count and an income answer without figures both become "0".
// Comparing the dumped text also fixes the order of the keys and the zeros being strings.
TEST_F(DataCollectionTest, baijiahaoFansDashesAndAMissingIncomeReportZeros)
{
    bindBjh("42");
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kBjhHomePath, Json {{"errno", 0}, {"data", {{"coreData", {{"fansCount", "--"}}}}}});
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kBjhIncomePath, Json {{"errno", 0}, {"data", Json::object()}});
    runPass();
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0].dump(), R"({"platform_id":42,"scopes":["fans","earnings"],"values":["0","0"]})");
}

// The probe succeeds and only the later income request is refused. The home report is then left
// out as a whole, without sending the fans alone, while the pause still takes place.
TEST_F(DataCollectionTest, aRefusedBaijiahaoIncomeSkipsTheHomeReportButNotThePause)
{
    bindBjh("42");
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kBjhIncomePath, Json {{"errno", 20}, {"errmsg", "无收益权限"}});
    runPass();
    EXPECT_TRUE(homeReports().empty());
    EXPECT_EQ(m_pauses.size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("BjhRunner【42】 getBaijiahaoUserIncome failed: HttpException: 无收益权限 (20)")));
}

// Builds a works page in the shape of the Baijiahao site. Paging goes by the current and total
// page numbers in it.
Json bjhPage(int current, int total, std::vector<Json> works)
{
    return Json {{"errno", 0}, {"data", {{"list", works}, {"page", {{"currentPage", current}, {"totalPage", total}}}}}};
}

// The first pass reads pages 1 to 3 and ends as the current page reaches the total. In the second
// pass page 1 of 3 holds a work 150 hours old, past the 144 hours of six days, so pages 2 and 3
// are not asked and only the recent work is reported.
TEST_F(DataCollectionTest, baijiahaoPagesUntilTheLastPageOrAnOldWorkAndSendsNoUserAgentForWorks)
{
    bindBjh("42");
    auto& site = m_sites.statistics();
    const auto work = [&](const char* id, double hours) { return Json {{"feed_id", id}, {"publish_at", toStd(localTextAgo(hours))}}; };
    site.queueAnswer(CreatorDataStandIn::kBjhWorksPath, bjhPage(1, 3, {work("a", 1), work("b", 2)}));
    site.queueAnswer(CreatorDataStandIn::kBjhWorksPath, bjhPage(2, 3, {work("c", 3)}));
    site.queueAnswer(CreatorDataStandIn::kBjhWorksPath, bjhPage(3, 3, {work("d", 4)}));
    runPass();
    const std::vector<std::string> queries = queriesOf("baijiahao", CreatorDataStandIn::kBjhWorksPath);
    ASSERT_EQ(queries.size(), 3u);
    // Pages count from 1 and the recorded queries from 0, hence page - 1.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(queries[page - 1], "currentPage=" + std::to_string(page) + "&pageSize=10&type=&collection=publish&search=&dynamic=1");
    for (const auto& r : m_sites.requests("baijiahao")) {
        if (r.path == CreatorDataStandIn::kBjhWorksPath)
            EXPECT_FALSE(r.hasHeader("user-agent"));
    }
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 4u);

    // Both records are cleared, the site's for the query count and the backend's for the report
    // count.
    m_sites.clearRequests();
    m_backend.clearRequests();
    site.queueAnswer(CreatorDataStandIn::kBjhWorksPath, bjhPage(1, 3, {work("e", 1), work("old", 150)}));
    runPass();
    EXPECT_EQ(queriesOf("baijiahao", CreatorDataStandIn::kBjhWorksPath).size(), 1u);
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"][0]["doc_id"], "e");
}

// Builds a works page in the shape of the Douyin site. The max_cursor of one answer is what the
// next request has to send.
Json douyinPage(qint64 maxCursor, bool hasMore, std::vector<Json> works)
{
    return Json {{"status_code", 0}, {"has_more", hasMore}, {"max_cursor", maxCursor}, {"min_cursor", 0}, {"aweme_list", works}};
}

// Cuts the cursor out of a query that must contain the parameter; 11 is the length of
// "max_cursor=". In "max_cursor=1700&x=1" the value starts at 11, the next & is at 15, and 4
// characters are taken. If no & follows, substr takes the rest.
std::string cursorOf(const std::string& query)
{
    const std::size_t at = query.find("max_cursor=") + 11;
    return query.substr(at, query.find('&', at) - at);
}

// The first request sends cursor 0 and the second the 1700 it was given. The second answer names
// 1700 again, so paging ends there although has_more is still true, and the works of both pages
// are reported.
TEST_F(DataCollectionTest, douyinPagesByTheAnswersCursorAndStopsAtARepeatedOne)
{
    bindDouyin("42");
    auto& site = m_sites.statistics();
    const auto work = [&](const char* id, double hours) { return Json {{"aweme_id", id}, {"create_time", secondsAgo(hours)}}; };
    site.queueAnswer(CreatorDataStandIn::kDouyinWorksPath, douyinPage(1700, true, {work("a", 1)}));
    site.queueAnswer(CreatorDataStandIn::kDouyinWorksPath, douyinPage(1700, true, {work("b", 2)}));
    runPass();
    std::vector<std::string> cursors;
    for (const std::string& query : queriesOf("douyin", CreatorDataStandIn::kDouyinWorksPath))
        cursors.push_back(cursorOf(query));
    EXPECT_EQ(cursors, (std::vector<std::string> {"0", "1700"}));
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 2u);
}

TEST_F(DataCollectionTest, aPagingThatNeverEndsStopsAfterTwoHundredPagesAndReportsThem)
{
    bindDouyin("42");
    auto& site = m_sites.statistics();
    // One page more than the limit is queued. The cursors run from 1 to 201, all different and
    // none equal to the 0 of the first request, so only the page limit can end the paging.
    for (int page = 0; page < 201; ++page)
        site.queueAnswer(CreatorDataStandIn::kDouyinWorksPath,
                         douyinPage(page + 1, true, {Json {{"aweme_id", std::to_string(page)}, {"create_time", secondsAgo(1)}}}));
    runPass();
    EXPECT_EQ(queriesOf("douyin", CreatorDataStandIn::kDouyinWorksPath).size(), 200u);
    EXPECT_TRUE(lines(500).contains(QStringLiteral("DouyinRunner【42】: page limit reached")));
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 200u);
}

// A failed first page and an empty one must differ in the backend. The failure sends no works
// report and leaves the home report alone. The empty page sends a report with all twelve scopes
// and no rows.
TEST_F(DataCollectionTest, aFailedFirstDouyinPageSendsNoWorksReportButAnEmptyOneDoes)
{
    bindDouyin("42");
    auto& site = m_sites.statistics();
    site.queueAnswer(CreatorDataStandIn::kDouyinWorksPath, 500, "<html>busy</html>");
    runPass();
    EXPECT_TRUE(worksReports().empty());
    EXPECT_EQ(homeReports().size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("DouyinRunner【42】: reportedContentList failed: ")));

    m_backend.clearRequests();
    site.queueAnswer(CreatorDataStandIn::kDouyinWorksPath, douyinPage(0, false, {}));
    runPass();
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"], Json::array());
    EXPECT_EQ(worksReports()[0]["scopes"].size(), 12u);
}

// The two passes report each account twice, but the totals count only the latest reports: fans are
// 2345 + 5000 = 7345. For contents the Douyin account adds the 42 of its home report, while the
// Baijiahao home report has no such figure, so its 16 reported works count instead.
TEST_F(DataCollectionTest, theOverviewSumsTheLatestReportsOfTheUsersAccounts)
{
    bindBjh("42");
    bindDouyin("43");
    runPass();
    runPass();
    auto asking = platforms::fetchDataOverview();
    const Result<Json> overview = awaitTask(std::move(asking));
    ASSERT_TRUE(overview.ok());
    EXPECT_EQ((*overview)["accounts"]["total"], 2);
    EXPECT_EQ((*overview)["fans"]["total"], 2345 + 5000);
    EXPECT_EQ((*overview)["contents"]["total"], 16 + 42);
    EXPECT_DOUBLE_EQ((*overview)["earnings"]["total"].get<double>(), 88.5);
    EXPECT_GT((*overview)["views"]["total"].get<long long>(), 0);
}

// Published videos count among the works before the hourly collection has reported the accounts.
TEST_F(DataCollectionTest, worksPublishedThroughTheServiceCountBeforeAnyReport)
{
    bindDouyin("43");
    bind("45", "shipinhao", {{QStringLiteral("sessionid"), QStringLiteral("sph")}});
    // The progress is keyed by account id and stored as JSON text inside the job. Two accounts
    // succeeded in this one job, which gives the expected 2; no pass runs, so no report can add to
    // it.
    const Json progress {{"43", {{"status", "success"}, {"platform", "douyin"}}},
                         {"45", {{"status", "success"}, {"platform", "shipinhao"}}}};
    backend::PublishJobRoutes::addJob(m_backend, backend::LocalBackend::kDemoUserId,
                                      Json {{"status", "complete"}, {"publish_data", progress.dump()}});
    // A job that failed everywhere published nothing.
    backend::PublishJobRoutes::addJob(m_backend, backend::LocalBackend::kDemoUserId,
                                      Json {{"status", "complete"}, {"publish_data", Json {{"43", {{"status", "failed"}}}}.dump()}});
    auto asking = platforms::fetchDataOverview();
    const Result<Json> overview = awaitTask(std::move(asking));
    ASSERT_TRUE(overview.ok());
    EXPECT_EQ((*overview)["contents"]["total"], 2);
}

} // namespace
} // namespace ltt::test
