#include "data_collection_fixture.h"

#include "local-backend/creator_data_stand_in.h"
#include "platform_data/xhs_runner.h"

#include "support/backend_test.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using backend::CreatorDataStandIn;

class XhsRunnerTest : public DataCollectionTest {
protected:
    // The cookie value is a recognisable marker, so a test can search the log for it and prove
    // that it was not written there.
    void bindXhs() { bind("42", "xiaohongshu", {{QStringLiteral("access-token-creator.xiaohongshu.com"), QStringLiteral("token-secret-3a9b")}}); }
    // The time is local text counted back from now, so a note's age in hours decides whether it
    // falls inside the recent-works window.
    Json note(const char* id, double hours) const { return Json {{"id", id}, {"time", toStd(localTextAgo(hours))}, {"likes", 3}, {"type", "normal"}}; }
    // `next` is the page number the runner should ask for after this page; -1 means there is none.
    static Json notesPage(std::vector<Json> notes, int next)
    {
        return Json {{"data", {{"notes", notes}, {"page", next}}}, {"result", 0}, {"success", true}, {"msg", "成功"}};
    }
    static Json profile(qint64 fans)
    {
        return Json {{"result", 0}, {"success", true}, {"msg", "成功"}, {"data", {{"name", "演示"}, {"fans_count", fans}}}};
    }
};

TEST_F(XhsRunnerTest, asksTheProfileTwiceAndPagesTheNotesByTheAnswersPageNumber)
{
    bindXhs();
    auto& site = m_sites.statistics();
    // The two answers differ on purpose. The first request only probes the login; the report must
    // carry 1234 from the second, not 77.
    site.queueAnswer(CreatorDataStandIn::kXhsProfilePath, profile(77));
    site.queueAnswer(CreatorDataStandIn::kXhsProfilePath, profile(1234));
    runPass();
    const std::vector<std::string> profiles = queriesOf("xiaohongshu", CreatorDataStandIn::kXhsProfilePath);
    EXPECT_EQ(profiles.size(), 2u);
    for (const auto& r : m_sites.requests("xiaohongshu"))
        EXPECT_EQ(r.refusal, "") << r.path;
    EXPECT_EQ(homeReports(), (std::vector<Json> {Json {{"platform_id", 42}, {"scopes", {"fans"}}, {"values", {"1234"}}}}));
    // The demo notes lie nine hours apart, ten a page: the second page reaches past six days.
    EXPECT_EQ(queriesOf("xiaohongshu", CreatorDataStandIn::kXhsNotesPath), (std::vector<std::string> {"tab=1", "tab=1&page=1"}));
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["scopes"],
              Json({"title", "cover", "pubtime", "openurl", "collections", "comments", "diggs", "views", "shares", "cvisibility", "ctype"}));
    EXPECT_EQ(worksReports()[0]["contents"].size(), 16u);
    const QStringList all = lines();
    EXPECT_TRUE(all.contains(QStringLiteral("XhsRunner【42】: run end")));
    EXPECT_FALSE(all.join(QLatin1Char('\n')).contains(QStringLiteral("token-secret-3a9b")));
}

TEST_F(XhsRunnerTest, aPageNumberOfMinusOneOrOneAlreadyAskedEndsThePaging)
{
    bindXhs();
    auto& site = m_sites.statistics();
    site.queueAnswer(CreatorDataStandIn::kXhsNotesPath, notesPage({note("a", 1)}, -1));
    runPass();
    EXPECT_EQ(queriesOf("xiaohongshu", CreatorDataStandIn::kXhsNotesPath), std::vector<std::string> {"tab=1"});
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 1u);

    // Both records are emptied so that the queries and reports below belong to the second pass
    // alone.
    m_sites.clearRequests();
    m_backend.clearRequests();
    // The first answer points to page 1, and page 1 points to itself. Both notes are recent, so
    // age would not end the paging; only remembering the pages already asked prevents an endless
    // loop.
    site.queueAnswer(CreatorDataStandIn::kXhsNotesPath, notesPage({note("b", 1)}, 1));
    site.queueAnswer(CreatorDataStandIn::kXhsNotesPath, notesPage({note("c", 2)}, 1));
    runPass();
    EXPECT_EQ(queriesOf("xiaohongshu", CreatorDataStandIn::kXhsNotesPath), (std::vector<std::string> {"tab=1", "tab=1&page=1"}));
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["contents"].size(), 2u);
}

TEST_F(XhsRunnerTest, notesWithOddCodesOrWithoutPicturesStillReachTheReport)
{
    bindXhs();
    Json plain = note("n1", 1);
    // An empty picture list must give an empty cover, not a failed report.
    plain["images_list"] = Json::array();
    plain["permission_code"] = 2;
    Json video = note("n2", 2);
    video["images_list"] = Json::array({Json {{"url", "https://img.example/n2.jpg"}}});
    video["type"] = "video";
    video["permission_code"] = 1;
    // A fractional count is cut, not rounded: 80.7 is reported as 80.
    video["view_count"] = 80.7;
    Json untyped = note("n3", 3);
    untyped.erase("type");
    // The last note is 150 hours old, past the 144 of the window. It is left out of the rows and
    // also ends the paging, although the answer offers page 1.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kXhsNotesPath, notesPage({plain, video, untyped, note("old", 150)}, 1));
    runPass();
    ASSERT_EQ(worksReports().size(), 1u);
    const Json rows = worksReports()[0]["contents"];
    ASSERT_EQ(rows.size(), 3u);
    // Counts missing from the note read null, while the missing title is empty. Permission code 2
    // has no name and stays as text, type normal becomes article, and the link is built from the
    // note's id.
    EXPECT_EQ(rows[0]["values"], Json({"", "", toStd(localTextAgo(1)), "https://www.xiaohongshu.com/explore/n1", "null", "null", "3", "null",
                                       "null", "2", "article"}));
    EXPECT_EQ(rows[1]["values"][1], "https://img.example/n2.jpg");
    EXPECT_EQ(rows[1]["values"][7], "80");
    EXPECT_EQ(rows[1]["values"][9], "oneself");
    EXPECT_EQ(rows[1]["values"][10], "video");
    EXPECT_EQ(rows[2]["values"][9], "null");
    EXPECT_EQ(rows[2]["values"][10], "null");
    EXPECT_EQ(queriesOf("xiaohongshu", CreatorDataStandIn::kXhsNotesPath).size(), 1u);
}

TEST_F(XhsRunnerTest, anEmptyFirstPageReportsNoWorksButAFailedOneReportsNothing)
{
    bindXhs();
    // An account without notes is a valid result, so the report is still sent, with its eleven
    // scopes and an empty list.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kXhsNotesPath, notesPage({}, -1));
    runPass();
    ASSERT_EQ(worksReports().size(), 1u);
    EXPECT_EQ(worksReports()[0]["scopes"].size(), 11u);
    EXPECT_EQ(worksReports()[0]["contents"], Json::array());

    m_backend.clearRequests();
    // The status is 200 but the body is no JSON. Reporting an empty list here would look like an
    // account without works, so nothing is sent.
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kXhsNotesPath, 200, "<html>busy</html>");
    runPass();
    EXPECT_TRUE(worksReports().empty());
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("XhsRunner【42】: reportedContentList failed: ")));
}

// The stand-in's server drops a header without a value, so the profile request is read raw here.
TEST_F(XhsRunnerTest, theProfileRequestCarriesAnEmptyAuthorizationHeader)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray head;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&head, socket] {
            head += socket->readAll();
            // TCP may deliver the request in pieces. A GET has no body, so the blank line marks
            // its end, and answering earlier could leave the head incomplete for the checks below.
            if (!head.contains("\r\n\r\n"))
                return;
            const QByteArray body = R"({"result":0,"msg":"成功","data":{"fans_count":5}})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Qt sends the bytes still waiting before it closes the socket, so the answer is not
            // cut off.
            socket->disconnectFromHost();
        });
    });
    // The runner has to be pointed at this server before it sends anything; the real site's host
    // then appears as the first part of the path.
    configure(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    data::XhsRunner runner(data::RunnerAccount {42, QStringLiteral("演示"), QStringLiteral("xiaohongshu"), QString()});
    // Server and runner share this thread, so the wait must keep the event loop turning or the
    // request would never be answered.
    const Json answer = awaitTask(runner.fetchXhsProfile(QStringLiteral("a=b")));
    EXPECT_EQ(answer["data"]["fans_count"], 5);
    EXPECT_TRUE(head.startsWith("GET /creator.xiaohongshu.com/api/galaxy/creator/home/personal_info HTTP/1.1\r\n")) << head.toStdString();
    // The header must be sent with an empty value, not left out.
    EXPECT_TRUE(head.contains("\r\nAuthorization: \r\n")) << head.toStdString();
}

// `marked` tells whether the cookie must be reported as invalid. `failure` is only the beginning
// of the logged reason, so an empty one accepts whatever follows.
struct XhsProbeCase {
    const char* name;
    int status;
    std::string body;
    bool marked;
    const char* failure;
};

class XhsProbeTest : public XhsRunnerTest, public ::testing::WithParamInterface<XhsProbeCase> {};

TEST_P(XhsProbeTest, onlyARefusedProfileMarksTheCookieInvalid)
{
    const XhsProbeCase& c = GetParam();
    bindXhs();
    m_sites.statistics().queueAnswer(CreatorDataStandIn::kXhsProfilePath, c.status, c.body);
    runPass();
    const Json mark = invalidMark();
    // The mark may reach the back end after the pass has returned, so the test waits for it
    // instead of looking once.
    if (c.marked)
        ASSERT_TRUE(spinUntil([&] { return invalidMarks() == std::vector<Json> {mark}; }));
    else
        EXPECT_TRUE(invalidMarks().empty());
    // A failed probe ends the pass for this account: neither home figures nor works are sent.
    EXPECT_TRUE(homeReports().empty());
    EXPECT_TRUE(worksReports().empty());
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("XhsRunner【42】: getUserInfo failed: ") + QString::fromUtf8(c.failure)));
}

// An error result under status 200 and a 403 both speak against the login. A 500 or an unreadable
// body says nothing about the cookie, so a passing outage must not make the user log in again. The
// names become part of the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(Probes, XhsProbeTest,
                         ::testing::Values(XhsProbeCase {"siteResult", 200, R"({"result":1,"success":false,"msg":"登录已过期"})", true,
                                                         "Failed to get data overview: 登录已过期"},
                                           XhsProbeCase {"forbidden", 403, "denied", true, "Failed to get data overview: denied"},
                                           XhsProbeCase {"outage", 500, "busy", false, "Failed to get data overview: busy"},
                                           XhsProbeCase {"noJson", 200, "<html>", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt::test
