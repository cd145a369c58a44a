/*
 * Runs collection passes over Kuaishou accounts and checks the requests, signatures, paging,
 * reports and log lines. The fixture adds the signing service and Kuaishou helpers to the shared
 * collection fixture. A pass probes the account, reads the home figures from two requests and then
 * pages through the works; apart from the probe, these requests carry a signature of their body.
 * Signatures are kept between passes, so they are reset around each test. The closing tests check
 * header order, the overview totals and the conversion of works into table rows.
 */
#include "data_collection_fixture.h"

#include "local-backend/kuaishou_data_stand_in.h"
#include "local-backend/kuaishou_site_stand_in.h"
#include "local-backend/shipinhao_data_stand_in.h"
#include "platform_data/kuaishou_runner.h"
#include "platforms/data_overview.h"
#include "platforms/raw_site_server.h"
#include "publishers/kuaishou_site.h"
#include "support/backend_test.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using backend::KuaishouDataStandIn;

// Bound as the userId cookie, so that a test can search the log lines for it.
constexpr const char* kKuaishouSecret = "ks-user-secret-3d9a";

class KuaishouCollectionTest : public DataCollectionTest {
protected:
    void SetUp() override
    {
        // The base class sets up first and cleans up last. Kept signatures outlive a single pass,
        // so without the reset a test could reuse those of an earlier one and ask the signing
        // service less often than it expects.
        DataCollectionTest::SetUp();
        AppConfig::instance().set(QString::fromLatin1(AppConfig::kSigningServiceUrl), QStringLiteral("http://kuaishou-sign.test"));
        publishers::resetKuaishouSigning();
    }
    void TearDown() override
    {
        publishers::resetKuaishouSigning();
        DataCollectionTest::TearDown();
    }

    // Binds an account with the secret and the api_ph cookie. The runner copies api_ph into its
    // request bodies, so the default ab12cd turns up in the expected texts below.
    std::string bindKuaishou(const std::string& id = "42", const QString& apiPh = QStringLiteral("ab12cd"))
    {
        return bind(id, "kuaishou", {{QStringLiteral("userId"), QString::fromLatin1(kKuaishouSecret)}, {QStringLiteral("kuaishou.web.cp.api_ph"), apiPh}});
    }
    // The recorded requests for one path, in the order they arrived. Calls to the signing service
    // are among the Kuaishou requests too, so this also finds /Sign/GetSign.
    std::vector<FakeCreatorSites::Received> sent(const std::string& path) const
    {
        std::vector<FakeCreatorSites::Received> out;
        for (const auto& r : m_sites.requests("kuaishou")) {
            if (r.path == path)
                out.push_back(r);
        }
        return out;
    }
    // The works requests as parsed bodies, one for each page asked. A body that is not JSON throws
    // and fails the test.
    std::vector<Json> worksBodies() const
    {
        std::vector<Json> out;
        for (const auto& r : sent(KuaishouDataStandIn::kWorksPath))
            out.push_back(Json::parse(r.body));
        return out;
    }
    KuaishouDataStandIn& site() { return m_sites.kuaishouData(); }
};

// Builds a works page that the runner accepts: result 1 stands for success, and currentTime must
// be there even though its value does not matter here. The total is only the number of works on
// this page.
Json ksPage(const std::string& nextCursor, std::vector<Json> works)
{
    return Json {{"result", 1}, {"message", "成功"}, {"currentTime", 1}, {"data", {{"list", works}, {"nextCursor", nextCursor}, {"total", works.size()}}}};
}

// The MD5 of the text's UTF-8 bytes as 32 lower-case hex digits, the form in which a body is
// handed to the signing service.
std::string md5Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

TEST_F(KuaishouCollectionTest, aPassReportsTheHomeFiguresAndTheWorksOfSixDays)
{
    bindKuaishou("42");
    runPass();
    for (const auto& r : m_sites.requests("kuaishou"))
        EXPECT_EQ(r.refusal, "") << r.path << " " << r.body;
    EXPECT_EQ(homeReports(), (std::vector<Json> {Json {{"platform_id", 42}, {"scopes", {"fans", "earnings", "diggs"}}, {"values", {"1860", "36.5", "3200"}}}}));
    // The works are 0.5, 9.5, 18.5 hours old and so on. The sixteenth is 0.5 + 15 * 9 = 135.5
    // hours old; the next, at 144.5, is past the 144 hours of six days.
    const std::vector<Json> works = worksReports();
    ASSERT_EQ(works.size(), 1u);
    EXPECT_EQ(works[0]["scopes"], Json({"title", "cover", "pubtime", "comments", "diggs", "views", "cvisibility", "ctype", "openurl"}));
    // One work every nine hours, the newest half an hour old: sixteen lie within six days.
    ASSERT_EQ(works[0]["contents"].size(), 16u);
    EXPECT_EQ(works[0]["contents"][0]["doc_id"], "3xdemo5200000");
    // Index 8 is openurl, the last of the nine scopes above; values stand in the order of the
    // scopes.
    EXPECT_EQ(works[0]["contents"][0]["values"][8],
              "https://www.kuaishou.com/short-video/3xdemo5200000?utm_source=video&utm_medium=video&utm_campaign=video");
    // More than one request shows that the demo works are read over several pages.
    EXPECT_GT(worksBodies().size(), 1u);
    EXPECT_TRUE(invalidMarks().empty());

    // The account check is unsigned; both home requests carry one body text and one signature.
    ASSERT_EQ(sent(KuaishouDataStandIn::kCurrentAccountPath).size(), 1u);
    EXPECT_EQ(sent(KuaishouDataStandIn::kCurrentAccountPath)[0].rawQuery, "");
    const auto info = sent(KuaishouDataStandIn::kHomeInfoPath);
    const auto overview = sent(KuaishouDataStandIn::kOverviewPath);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(overview.size(), 1u);
    EXPECT_EQ(info[0].body, R"({"kuaishou.web.cp.api_ph":"ab12cd"})");
    EXPECT_EQ(info[0].body, overview[0].body);
    EXPECT_EQ(info[0].rawQuery, overview[0].rawQuery);
    // The signature is made from the hash of the body text, so the bytes sent must be exactly the
    // bytes signed; even another key order would give a different signature.
    EXPECT_EQ(info[0].rawQuery, "__NS_sig3=" + backend::KuaishouSiteStandIn::signatureFor(md5Hex(info[0].body)));

    const QStringList all = lines();
    EXPECT_TRUE(all.contains(QStringLiteral("KuaishouRunner【42】run")));
    EXPECT_TRUE(all.contains(QStringLiteral("KuaishouRunner【42】: run end")));
    const qsizetype contents = all.indexOf(QStringLiteral("KuaishouRunner【42】: run 【contents】 task"));
    // A missing line gives -1, and the next check would then read the first line of the log by
    // mistake.
    ASSERT_GE(contents, 0);
    EXPECT_EQ(all.value(contents + 1), QStringLiteral("TaskRunner: run AccountContents task"));
    EXPECT_TRUE(all.contains(QStringLiteral(R"(TaskRunner: getUserInfo: {"code":0,"msg":"success","data":{"userName":"岚拓拓演示·快手","userId":880001,"userKwaiId":"ltt_demo"}})")));
    for (const QString& line : all)
        EXPECT_FALSE(line.contains(QLatin1String(kKuaishouSecret))) << line.toStdString();
}

// Signatures are kept by body. The two home requests share one body and the works request has its
// own, which makes two calls to the signing service. The second pass sends the same bodies again
// and needs none, which works only because the start time in the works body is a midnight and not
// the current time.
TEST_F(KuaishouCollectionTest, eachBodyIsSignedOnceAndASecondPassAsksNoSignature)
{
    bindKuaishou("42");
    // One empty last page for each pass, so that each sends a single works body.
    site().queueAnswer(KuaishouDataStandIn::kWorksPath, ksPage("no_more", {}));
    site().queueAnswer(KuaishouDataStandIn::kWorksPath, ksPage("no_more", {}));
    runPass();
    const auto signs = sent("/Sign/GetSign");
    ASSERT_EQ(signs.size(), 2u);
    // The cookie field of the signing request carries the hash of the body, not a cookie.
    EXPECT_EQ(signs[0].body, Json({{"url", ""}, {"cookie", md5Hex(R"({"kuaishou.web.cp.api_ph":"ab12cd"})")}, {"signType", "browser"}, {"signCommand", "kuaishou"}}).dump());
    const std::string worksBody = sent(KuaishouDataStandIn::kWorksPath).at(0).body;
    EXPECT_EQ(signs[1].body, Json({{"url", ""}, {"cookie", md5Hex(worksBody)}, {"signType", "browser"}, {"signCommand", "kuaishou"}}).dump());

    // Only the sites' record is cleared, so the counts below belong to the second pass while the
    // kept signatures stay.
    m_sites.clearRequests();
    runPass();
    EXPECT_TRUE(sent("/Sign/GetSign").empty());
    EXPECT_EQ(sent(KuaishouDataStandIn::kHomeInfoPath).size(), 1u);
    EXPECT_EQ(sent(KuaishouDataStandIn::kWorksPath).size(), 1u);
}

// The body is compared as text, because it is what gets signed. Note the kinds: queryType and
// cursor are strings, while startTime, endTime and limit are numbers.
TEST_F(KuaishouCollectionTest, theWorksBodyIsExactlyTheSitesTextFromLocalMidnightSixDaysBack)
{
    bindKuaishou("42");
    site().queueAnswer(KuaishouDataStandIn::kWorksPath, ksPage("no_more", {}));
    runPass();
    const auto works = sent(KuaishouDataStandIn::kWorksPath);
    ASSERT_EQ(works.size(), 1u);
    // Start of the local day six days back, in milliseconds, taken from the test's clock so that
    // both sides use the same day.
    const qint64 midnight = m_clock->now().date().addDays(-6).startOfDay().toMSecsSinceEpoch();
    EXPECT_EQ(works[0].body, R"({"queryType":"0","cursor":"9007199254740991","startTime":)" + std::to_string(midnight)
                                 + R"(,"endTime":9007199254740991,"limit":30,"kuaishou.web.cp.api_ph":"ab12cd"})");
    // A first page with no works still reports the nine columns.
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"], Json::array());
    EXPECT_EQ(worksReports()[0]["scopes"].size(), 9u);
}

struct CursorCase {
    const char* name;
    std::vector<std::string> nextCursors; // one page each, one recent work per page
    // The cursors the requests must carry, in order, beginning with the fixed start value.
    std::vector<std::string> asked;
};

class KuaishouCursorTest : public KuaishouCollectionTest, public ::testing::WithParamInterface<CursorCase> {};

// Queues one page for each cursor of the row, runs a pass and compares the cursors asked for.
// Every page asked holds one recent work, so the number of reported works must equal the number of
// requests; a page read twice or lost would show up there.
TEST_P(KuaishouCursorTest, pagingFollowsNextCursorAndEndsAtNoMoreOrARepeat)
{
    const CursorCase& c = GetParam();
    bindKuaishou("42");
    int serial = 0;
    for (const std::string& next : c.nextCursors) {
        // The works are 1, 2, 3 hours old, well inside six days, so age never ends the paging
        // here. uploadTime is in milliseconds, hence the factor 1000.
        const Json work {{"workId", "w" + std::to_string(++serial)}, {"uploadTime", (secondsAgo(serial) * 1000)}};
        site().queueAnswer(KuaishouDataStandIn::kWorksPath, ksPage(next, {work}));
    }
    runPass();
    std::vector<std::string> asked;
    for (const Json& body : worksBodies())
        asked.push_back(body["cursor"].get<std::string>());
    EXPECT_EQ(asked, c.asked);
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), c.asked.size());
}

// In repeatedCursor the first answer leads to 1700 and the second names 1700 again. Asking once
// more would bring the same page, so paging ends after two requests.
const CursorCase kCursorCases[] = {
    {"untilNoMore", {"1700", "1600", "no_more"}, {"9007199254740991", "1700", "1600"}},
    {"repeatedCursor", {"1700", "1700"}, {"9007199254740991", "1700"}},
    // "0" names the first page again.
    {"zeroRestarts", {"1700", "0"}, {"9007199254740991", "1700"}},
};

INSTANTIATE_TEST_SUITE_P(Cursors, KuaishouCursorTest, ::testing::ValuesIn(kCursorCases), [](const auto& info) { return std::string(info.param.name); });

// The page names a next cursor, so only the work of 150 hours can end the paging. The recent work
// of the same page is still reported.
TEST_F(KuaishouCollectionTest, aPageWithAnOldWorkIsTheLastAndTheOldWorkIsDropped)
{
    bindKuaishou("42");
    site().queueAnswer(KuaishouDataStandIn::kWorksPath,
                       ksPage("1700", {Json {{"workId", "new"}, {"uploadTime", secondsAgo(1) * 1000}, {"durationSecond", 0}},
                                       Json {{"workId", "old"}, {"uploadTime", secondsAgo(150) * 1000}}}));
    runPass();
    EXPECT_EQ(worksBodies().size(), 1u);
    ASSERT_EQ(worksReports().size(), 1u);
    ASSERT_EQ(worksReports()[0]["contents"].size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"][0]["doc_id"], "new");
    // Index 7 is ctype. A durationSecond of 0 still makes the work a video; what counts is that
    // the key is there.
    EXPECT_EQ(worksReports()[0]["contents"][0]["values"][7], "video");
}

// A first works answer that cannot be used, given as HTTP status and raw body so that broken JSON
// can be sent too.
struct FirstPageCase {
    const char* name;
    int status;
    std::string body;
};

class KuaishouFirstPageTest : public KuaishouCollectionTest, public ::testing::WithParamInterface<FirstPageCase> {};

// A broken first page must not be reported as an account without works. Only the works report is
// lost: the home report goes out and the runner still reaches its end line.
TEST_P(KuaishouFirstPageTest, aFirstPageThatFailsSendsNoWorksReport)
{
    const FirstPageCase& c = GetParam();
    bindKuaishou("42");
    site().queueAnswer(KuaishouDataStandIn::kWorksPath, c.status, c.body);
    runPass();
    EXPECT_TRUE(worksReports().empty());
    EXPECT_EQ(homeReports().size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("TaskRunner: reportedContentList error: ")));
    EXPECT_TRUE(lines().contains(QStringLiteral("KuaishouRunner【42】: run end")));
}

// Besides the HTTP error these are answers with status 200 that do not read: a page that is no
// JSON, a missing currentTime, a workId that is a number, and a refusal without data. One bad work
// is enough to fail the page.
const FirstPageCase kFirstPageCases[] = {
    {"serverError", 500, "<html>busy</html>"},
    {"notJson", 200, "<html>login</html>"},
    {"missingCurrentTime", 200, R"({"result":1,"message":"成功","data":{"list":[],"nextCursor":"no_more","total":0}})"},
    {"mistypedWork", 200, R"({"result":1,"message":"成功","currentTime":1,"data":{"list":[{"workId":7}],"nextCursor":"no_more","total":1}})"},
    {"withoutData", 200, R"({"result":109,"message":"未登录","currentTime":1})"},
};

INSTANTIATE_TEST_SUITE_P(FirstPages, KuaishouFirstPageTest, ::testing::ValuesIn(kFirstPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cookie holds ab12CD and the bodies must carry ab12: the value is cut at the first upper-case
// letter, while digits belong to it. The cookie stands between two others, so it has to be found
// by its name.
TEST_F(KuaishouCollectionTest, theApiPhIsTheCookiesLeadingLowerCaseRunInEveryBody)
{
    bind("42", "kuaishou", {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("kuaishou.web.cp.api_ph"), QStringLiteral("ab12CD")},
                            {QStringLiteral("userId"), QString::fromLatin1(kKuaishouSecret)}});
    site().queueAnswer(KuaishouDataStandIn::kWorksPath, ksPage("no_more", {}));
    runPass();
    const auto requests = m_sites.requests("kuaishou");
    int bodies = 0;
    for (const auto& r : requests) {
        EXPECT_EQ(r.refusal, "") << r.path;
        // Signing requests go to another host and have a body of their own, so they are left out.
        // What remains is the account check, the two home requests and one works page, four in
        // all.
        if (r.host == KuaishouDataStandIn::kHost) {
            ++bodies;
            EXPECT_EQ(Json::parse(r.body)["kuaishou.web.cp.api_ph"], "ab12") << r.path;
        }
    }
    EXPECT_EQ(bodies, 4);
}

// An answer without the like count still gives a report, with the text "null" in that place; the
// earnings come from the other home request. If one of the two requests fails outright, the home
// report is not sent at all, but the pause still takes place.
TEST_F(KuaishouCollectionTest, absentHomeFiguresAreReportedAsNullAndAFailedHomeRequestIsAnErrorLine)
{
    bindKuaishou("42");
    site().queueAnswer(KuaishouDataStandIn::kHomeInfoPath, Json {{"result", 1}, {"data", {{"fansCnt", 5}}}});
    runPass();
    ASSERT_EQ(homeReports().size(), 1u);
    EXPECT_EQ(homeReports()[0]["values"], Json({"5", "36.5", "null"}));

    m_backend.clearRequests();
    // The pauses are recorded in the fixture and not in the backend, so they have to be cleared
    // separately.
    m_pauses.clear();
    site().queueAnswer(KuaishouDataStandIn::kOverviewPath, 502, "<html>502</html>");
    runPass();
    EXPECT_TRUE(homeReports().empty());
    EXPECT_EQ(m_pauses.size(), 1u);
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("KuaishouRunner【42】: reportedUserHomeData failed: Exception: 请求收入信息失败")));
}

// A pass must not stop when no signature can be had. The requests still go out with the __NS_sig3
// parameter present but empty, for the home figures and the works alike.
TEST_F(KuaishouCollectionTest, anUnreachableSigningServiceSendsTheRequestWithAnEmptySignature)
{
    bindKuaishou("42");
    // Replaces the address from SetUp, and has to happen before the pass asks for its first
    // signature.
    AppConfig::instance().set(QString::fromLatin1(AppConfig::kSigningServiceUrl), QStringLiteral("http://sign-down.test"));
    runPass();
    const auto info = sent(KuaishouDataStandIn::kHomeInfoPath);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].rawQuery, "__NS_sig3=");
    ASSERT_FALSE(worksBodies().empty());
    EXPECT_EQ(sent(KuaishouDataStandIn::kWorksPath)[0].rawQuery, "__NS_sig3=");
}

class KuaishouProbeTest : public KuaishouCollectionTest, public ::testing::WithParamInterface<SiteProbeCase> {};

// As with the other platforms, a failed probe ends the account's run before its end line. The
// shared check takes the runner's name for the log lines and whether a mark is expected.
TEST_P(KuaishouProbeTest, onlyARefusalMarksTheCookieInvalid)
{
    const SiteProbeCase& c = GetParam();
    bindKuaishou("42");
    c.arrange(m_sites);
    runPass();
    expectFailedProbe(QStringLiteral("KuaishouRunner"), c.marked);
    EXPECT_FALSE(lines().contains(QStringLiteral("KuaishouRunner【42】: run end")));
}

// A numeric result other than 1, zero included, and a 401 are refusals. The text "1", a missing
// result, a 502 and a stopped site leave the login undecided, so they must not mark the cookie.
const SiteProbeCase kKuaishouProbeCases[] = {
    {"resultNotOne", [](FakeCreatorSites& s) { s.kuaishouData().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, Json {{"result", 109}, {"message", "未登录"}}); }, true},
    {"resultZero", [](FakeCreatorSites& s) { s.kuaishouData().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, Json {{"result", 0}, {"message", "未登录"}}); }, true},
    {"unauthorized", [](FakeCreatorSites& s) { s.kuaishouData().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, 401, ""); }, true},
    {"outage", [](FakeCreatorSites& s) { s.kuaishouData().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, 502, "<html>502</html>"); }, false},
    {"mistypedResult", [](FakeCreatorSites& s) { s.kuaishouData().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, Json {{"result", "1"}}); }, false},
    {"withoutResult", [](FakeCreatorSites& s) { s.kuaishouData().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, Json {{"message", "?"}}); }, false},
    {"siteStopped", [](FakeCreatorSites& s) { s.stop(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Probes, KuaishouProbeTest, ::testing::ValuesIn(kKuaishouProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The site's own code and message go into the logged result unchanged, with data null, and the
// message alone follows in the runner's failure line.
TEST_F(KuaishouCollectionTest, aRefusedProbeLogsTheSitesCodeAndMessage)
{
    bindKuaishou("42");
    site().queueAnswer(KuaishouDataStandIn::kCurrentAccountPath, Json {{"result", 109}, {"message", "未登录"}});
    runPass();
    const QStringList all = lines();
    EXPECT_TRUE(all.contains(QStringLiteral(R"(TaskRunner: getUserInfo: {"code":109,"msg":"未登录","data":null})")));
    EXPECT_TRUE(all.contains(QStringLiteral("KuaishouRunner【42】: getUserInfo failed: 未登录")));
}

// The raw server keeps the request bytes, so the order and the upper or lower case of the header
// names can be compared. The runner's requests are called directly, without a pass.
TEST_F(KuaishouCollectionTest, eachRequestSendsThePagesHeadersInTheirOrderAndCase)
{
    RawSiteServer raw;
    // One answer serves every request: result and data for the creator paths, signature for the
    // signing service.
    raw.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", R"({"result":1,"data":{},"signature":"s1"})"));
    configure(raw.origin());
    AppConfig::instance().set(QString::fromLatin1(AppConfig::kSigningServiceUrl), QStringLiteral("http://kuaishou-sign.test"));
    // The account's own cookie stays empty, because the calls below are given the cookie text.
    data::KuaishouRunner runner(data::RunnerAccount {42, QStringLiteral("演示"), QStringLiteral("kuaishou"), QString()});
    const QString cookie = QStringLiteral("userId=1; kuaishou.web.cp.api_ph=ab12cd");
    (void)awaitTask(runner.fetchKuaishouCurrentAccount(cookie));
    (void)awaitTask(runner.fetchKuaishouHomeData(cookie));
    (void)awaitTask(runner.fetchKuaishouWorksPage(cookie, data::KuaishouRunner::kuaishouWindowStart(), QStringLiteral("0")));
    using Names = QList<QByteArray>;
    // The rows differ on purpose: the account check sends Referer and the others referer, and Host
    // stands in a different place on the works path. Sorting or unifying the names would break the
    // test.
    const QList<std::pair<QByteArray, Names>> rows {
        {"/rest/v2/creator/pc/authority/account/current", {"Host", "cookie", "X-Requested-With", "Referer", "Content-Type", "User-Agent", "Content-Length"}},
        {"/rest/cp/creator/pc/home/infoV2", {"cookie", "referer", "Origin", "Host", "Content-Type", "X-Requested-With", "User-Agent", "Content-Length"}},
        {"/rest/cp/creator/pc/home/account/overviewV2", {"cookie", "referer", "Origin", "Host", "Content-Type", "X-Requested-With", "User-Agent", "Content-Length"}},
        {"/rest/cp/works/v2/video/pc/photo/list", {"cookie", "referer", "Origin", "Content-Type", "Host", "User-Agent", "Content-Length"}},
    };
    for (const auto& [path, names] : rows) {
        // Looks only at the first line of each request. The path must be followed by a space, as
        // in the unsigned account check, or by the ? before the signature, so that a longer path
        // with the same beginning does not match.
        const auto found = std::find_if(raw.requests().begin(), raw.requests().end(),
                                        [&](const QByteArray& request) { return request.left(request.indexOf('\n')).contains(path + ' ') || request.left(request.indexOf('\n')).contains(path + '?'); });
        // Stops here if the request was never sent, since the next line reads through the
        // iterator.
        ASSERT_NE(found, raw.requests().end()) << path.toStdString();
        EXPECT_EQ(RawSiteServer::headerNames(*found), names) << path.toStdString();
    }
}

TEST_F(KuaishouCollectionTest, theOverviewSumsTheKuaishouAndChannelsReports)
{
    bindKuaishou("42");
    // An account bound through the login page has no api_ph cookie: each body gets a fresh one.
    bind("43", "kuaishou", {{QStringLiteral("userId"), QStringLiteral("stand-in-kuaishou-1")}});
    bind("44", "shipinhao", {{QStringLiteral("sessionid"), QStringLiteral("stand-in-shipinhao-1")}});
    runPass();
    // Covers account 43 as well: its bodies must be accepted although its cookie has no api_ph.
    for (const auto& r : m_sites.requests())
        EXPECT_EQ(r.refusal, "") << r.path;
    EXPECT_EQ(homeReports().size(), 3u);
    EXPECT_EQ(worksReports().size(), 3u);
    auto asking = platforms::fetchDataOverview();
    const Result<Json> overview = awaitTask(std::move(asking));
    ASSERT_TRUE(overview.ok());
    EXPECT_EQ((*overview)["accounts"]["total"], 3);
    // Both Kuaishou accounts get the same demo figures, hence the factor 2. Their home reports
    // have no contents figure, so the 16 reported works of each are counted. The Channels account
    // adds to fans and contents but nothing to the earnings.
    EXPECT_EQ((*overview)["fans"]["total"], 2 * KuaishouDataStandIn::kFans + backend::ShipinhaoDataStandIn::kFans);
    EXPECT_EQ((*overview)["contents"]["total"], 2 * 16 + backend::ShipinhaoDataStandIn::kFeeds);
    EXPECT_DOUBLE_EQ((*overview)["earnings"]["total"].get<double>(), 2 * KuaishouDataStandIn::kIncomes);
}

// The first work has all its values, the second only an id and a status, and the third has no id
// and gets no row. A missing title or cover becomes an empty text, while a missing time or count
// becomes "null". Status 3 turns into friendly, and the unknown 7 stays as its number.
TEST_F(KuaishouCollectionTest, theWorksTableTurnsCodesAndMissingValuesIntoTexts)
{
    const std::vector<Json> works {
        Json {{"workId", "a"}, {"title", "标题"}, {"uploadTime", 1700000000000LL}, {"durationSecond", 0}, {"photoStatus", 3},
              {"commentCount", 2}, {"likeCount", 5}, {"playCount", 9}, {"publishCoverUrl", "https://c/a.jpg"}},
        Json {{"workId", "b"}, {"photoStatus", 7}},
        Json {{"title", "no id"}},
    };
    const data::WorksAdapter adapter = data::kuaishouWorksAdapter(works);
    ASSERT_EQ(adapter.rows().size(), 2u);
    // 1700000000000 milliseconds are 2023-11-14 22:13:20 UTC, which is 06:13:20 on the next day at
    // UTC+8.
    EXPECT_EQ(adapter.rows()[0].values,
              (QStringList {QStringLiteral("标题"), QStringLiteral("https://c/a.jpg"), QStringLiteral("2023-11-15 06:13:20"), QStringLiteral("2"),
                            QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("friendly"), QStringLiteral("video"),
                            QStringLiteral("https://www.kuaishou.com/short-video/a?utm_source=video&utm_medium=video&utm_campaign=video")}));
    // The second work has no durationSecond, so it counts as an article. Only the first eight
    // values are compared, which leaves out the link.
    EXPECT_EQ(adapter.rows()[1].values.mid(0, 8),
              (QStringList {QString(), QString(), QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"),
                            QStringLiteral("7"), QStringLiteral("article")}));
}

} // namespace
} // namespace ltt::test
