/*
 * Exercises the HTTP client over local connections, from the request it writes to the Result it
 * returns. Several tests register handlers on m_backend, send through a client and read back the
 * recorded requests or the result; RawSiteServer takes over where raw bytes or a second origin
 * matter. An envelope with code 0 is a success, another code or an unreadable answer is an API
 * error, and a failed connection, an oversized answer or a redirect to another origin is a
 * transport failure. The logging tests also watch the log file or the UDP collector.
 */
#include "core/api_client.h"
#include "core/auth_state.h"
#include "core/logging.h"
#include "platforms/raw_site_server.h"
#include "support/backend_test.h"
#include "support/udp_collector.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using backend::Access;
using backend::Call;
using backend::Reply;

class ApiClientTest : public test::BackendTest {
protected:
    TokenApiClient client() const { return tokenApiClient(demoToken()); }
};

TEST_F(ApiClientTest, everyRequestCarriesTheStandardHeaders)
{
    m_backend.route("GET", "/api/v1/probe", [](const Call&) { return Reply::ok(); });
    m_backend.route("POST", "/api/v1/probe", [](const Call&) { return Reply::ok(); });
    m_backend.route("PUT", "/api/v1/probe", [](const Call&) { return Reply::ok(); });
    m_backend.route("DELETE", "/api/v1/probe", [](const Call&) { return Reply::ok(); });
    const QString path = QStringLiteral("/api/v1/probe");
    ASSERT_TRUE(test::awaitTask(client().get(path)).ok());
    ASSERT_TRUE(test::awaitTask(client().post(path, Json {{"x", 1}})).ok());
    ASSERT_TRUE(test::awaitTask(client().put(path, Json {{"x", 1}})).ok());
    ASSERT_TRUE(test::awaitTask(client().del(path)).ok());

    // The calls above were awaited one by one, so the recorded requests come in the order GET,
    // POST, PUT, DELETE that the indexes below rely on.
    const auto requests = m_backend.requests("/api/v1/probe");
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) {
        SCOPED_TRACE(request.method);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Authorization"), backend::LocalBackend::kDemoToken);
        EXPECT_EQ(request.header("App-Version"), applicationVersion().toStdString());
        EXPECT_EQ(request.header("App-Platform"), "windows");
    }
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[2].json(), (backend::Json {{"x", 1}}));
    EXPECT_EQ(requests[3].method, "DELETE");
    EXPECT_TRUE(requests[3].body.empty());
    // A DELETE has no body, and a client may say so with a zero length or by leaving the header
    // out; both are accepted.
    EXPECT_TRUE(!requests[3].hasHeader("Content-Length") || requests[3].header("Content-Length") == "0");
}

TEST_F(ApiClientTest, queryParametersAreAppendedToAPathThatHasItsOwnAndNoneIsWrittenBare)
{
    m_backend.route("GET", "/api/v1/probe", [](const Call&) { return Reply::ok(); });
    struct Row {
        QString path;
        QueryParams query;
        std::string expected;
    };
    // A query already in the path is kept, so ?a=1 plus b=2 gives a=1&b=2, and a parameter without
    // a value is written as flag, with no equals sign. Values are escaped as UTF-8 bytes: 中
    // becomes %E4%B8%AD, the space %20 and not a plus, and & and = become %26 and %3D so that they
    // can't split the query.
    const std::vector<Row> rows = {
        {QStringLiteral("/api/v1/probe?a=1"), {{QStringLiteral("b"), QStringLiteral("2")}}, "a=1&b=2"},
        {QStringLiteral("/api/v1/probe"), {{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("flag"), std::nullopt}}, "b=2&flag"},
        {QStringLiteral("/api/v1/probe"), {{QStringLiteral("q"), QStringLiteral("中 &=")}}, "q=%E4%B8%AD%20%26%3D"},
        {QStringLiteral("/api/v1/probe?a=1"), {}, "a=1"},
    };
    for (const Row& row : rows) {
        // Without this the count of one request would fail from the second row on.
        m_backend.clearRequests();
        ASSERT_TRUE(test::awaitTask(client().get(row.path, row.query)).ok());
        const auto requests = m_backend.requests("/api/v1/probe");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].query, row.expected) << row.path.toStdString();
    }
}

TEST_F(ApiClientTest, aByteListInsideAPostBodyTravelsAsAnArrayOfNumbers)
{
    m_backend.route("POST", "/api/v1/probe", [](const Call&) { return Reply::ok(); });
    // The byte 0xfe has to arrive as 254, not as a negative number. Json::binary and jsonByteList
    // must look alike on the wire, at the top of the body or nested.
    const Json body = {{"file", Json::binary({0, 127, 255})}, {"nested", {{"bytes", jsonByteList(QByteArray("\x01\xfe", 2))}}}};
    ASSERT_TRUE(test::awaitTask(client().post(QStringLiteral("/api/v1/probe"), body)).ok());
    const auto requests = m_backend.requests("/api/v1/probe");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].json(), backend::Json::parse(R"({"file":[0,127,255],"nested":{"bytes":[1,254]}})"));
}

TEST(JsonWireBytes, aBodyIsTheCompactTextWithEveryByteListWrittenAsNumbers)
{
    // An empty byte list is still an array, and a byte list may sit inside an array or be the
    // whole body. The middle row also fixes the rest of the format: 8.0 keeps its decimal, the
    // quote in a key is escaped, and keys keep their written order, since sorting would put list
    // before n.
    const std::vector<std::pair<Json, std::string>> rows = {
        {Json {{"a", Json::binary({})}}, R"({"a":[]})"},
        {Json {{"引\"号", 8.0}, {"n", nullptr}, {"list", Json::array({Json::binary({255, 0}), "x"})}},
         R"({"引\"号":8.0,"n":null,"list":[[255,0],"x"]})"},
        {Json::binary({9}), "[9]"},
    };
    for (const auto& [body, text] : rows)
        EXPECT_EQ(jsonWireBytes(body).toStdString(), text);
}

struct EnvelopeRow {
    const char* name;
    Reply reply;
    Result<ApiResponse> expected;
};

TEST_F(ApiClientTest, theEnvelopeDecidesTheResult)
{
    const std::string html = "<html><body>502 Bad Gateway</body></html>";
    // A readable envelope outranks the HTTP status: code 5 under HTTP 500 gives the same kind of
    // error, Internal, as code 7 does, with msg as its message. When no envelope can be read the
    // error is InternalServerError and its message names the status, even for 200, as with a JSON
    // list or an object that lacks code. A missing msg stays nullopt and does not become an empty
    // text.
    const std::vector<EnvelopeRow> rows = {
        {"code 0", Reply::ok(backend::Json {{"n", 1}}, "好"), ApiResponse {true, Json {{"n", 1}}, QStringLiteral("好")}},
        {"code 0 without msg", Reply::text(200, R"({"code":0,"data":[1]})", "application/json"),
         ApiResponse {true, Json::array({1}), std::nullopt}},
        {"code 7", Reply::fail(7, "余额不足", backend::Json {{"need", 3}}),
         ApiError(ErrorCode::Internal, QStringLiteral("余额不足"), Json {{"need", 3}})},
        {"500 with an envelope", [] { auto r = Reply::fail(5, "busy"); r.status = 500; return r; }(),
         ApiError(ErrorCode::Internal, QStringLiteral("busy"), Json())},
        {"500 with an HTML page", Reply::text(500, html, "text/html"),
         ApiError(ErrorCode::InternalServerError, QStringLiteral("服务器返回了无法识别的内容 (HTTP 500 Internal Server Error)"))},
        {"404 with an HTML page", Reply::text(404, html, "text/html"),
         ApiError(ErrorCode::InternalServerError, QStringLiteral("服务器返回了无法识别的内容 (HTTP 404 Not Found)"))},
        {"200 with a JSON list", Reply::text(200, "[1,2]", "application/json"),
         ApiError(ErrorCode::InternalServerError, QStringLiteral("服务器返回了无法识别的内容 (HTTP 200 OK)"))},
        {"object without code", Reply::text(200, R"({"msg":"x"})", "application/json"),
         ApiError(ErrorCode::InternalServerError, QStringLiteral("服务器返回了无法识别的内容 (HTTP 200 OK)"))},
    };
    for (const EnvelopeRow& row : rows) {
        // The handler gets its own copy of the reply and has to replace the one that the previous
        // row set for this path.
        m_backend.route("GET", "/api/v1/probe", [reply = row.reply](const Call&) { return reply; });
        const auto result = test::awaitTask(client().get(QStringLiteral("/api/v1/probe")));
        EXPECT_EQ(result, row.expected) << row.name << ": "
                                        << (result.ok() ? textForm(result.value()) : textForm(result.error())).toStdString();
    }
}

TEST_F(ApiClientTest, anUnreadableAnswerShowsItsStatusAndLogsOnlyTheStartOfItsBody)
{
    // The Chinese words stand before 200,000 filler letters, so the logged excerpt must keep them
    // readable and still stop early; the whole log line has to stay under 1000 bytes.
    const std::string page = "<html><body>网关出错" + std::string(200'000, 'x') + "</body></html>";
    m_backend.route("GET", "/api/v1/probe", [page](const Call&) { return Reply::text(502, page, "text/html"); });
    QTemporaryDir logs;
    const QString logFile = logs.filePath(QStringLiteral("app.log"));
    LogSink::setLocalFile(logFile);
    const auto result = test::awaitTask(client().get(QStringLiteral("/api/v1/probe")));
    LogSink::flush();
    LogSink::setLocalFile(QString());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, QStringLiteral("服务器返回了无法识别的内容 (HTTP 502 Bad Gateway)"));
    EXPECT_EQ(result.error().code, ErrorCode::InternalServerError);
    // A 502 page is still an answer, so it doesn't count as a transport failure.
    EXPECT_FALSE(result.error().isTransportFailure());

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray logged;
    // Ends with the last line that names the path; if there is none, logged stays empty and the
    // two contains checks fail.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.contains("/api/v1/probe"))
            logged = line;
    EXPECT_TRUE(logged.contains("HTTP 502 Bad Gateway")) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("<html><body>网关出错xxx").toUtf8())) << logged.toStdString();
    EXPECT_LT(logged.size(), 1000);
}

TEST_F(ApiClientTest, http401SendsOneUnauthorizedEventAndLogsTheAddressWithoutItsQuery)
{
    // The collector and the spy have to exist before the request, since neither can report what
    // happened earlier.
    test::UdpCollector collector;
    QSignalSpy unauthorized(&AuthState::instance(), &AuthState::unauthorized);
    const auto result = test::awaitTask(tokenApiClient(QStringLiteral("expired"))
                                            .get(QStringLiteral("/api/v1/get-user"),
                                                 {{QStringLiteral("token"), QStringLiteral("s3cret")}}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), ApiError(ErrorCode::UserUnauthorized, QString::fromLatin1(backend::LocalBackend::kUnauthorizedBody)));
    EXPECT_EQ(unauthorized.count(), 1);

    const QString expected = QStringLiteral("【请求路径 %1/api/v1/get-user Token 失效 401 错误】").arg(baseUrl());
    const auto lines = collector.waitFor(1);
    ASSERT_EQ(lines.size(), 1);
    // Compared as a whole datagram, colouring included, so the logged address has to end at the
    // path, before the query.
    EXPECT_EQ(QString::fromUtf8(lines[0]), colorizeLogLine(expected, QStringLiteral("debug")));
    EXPECT_FALSE(lines[0].contains("s3cret"));
}

TEST_F(ApiClientTest, aServerThatIsDownGivesATransportFailureWithoutThrowing)
{
    // With the back end stopped the connection itself fails, and the text of such an error could
    // quote the full address; the query value must not show in it.
    m_backend.stop();
    test::UdpCollector collector;
    const auto result = test::awaitTask(tokenApiClient(QStringLiteral("tok")).get(QStringLiteral("/api/v1/get-user"),
                                                                                   {{QStringLiteral("token"), QStringLiteral("s3cret")}}));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().isTransportFailure());
    EXPECT_FALSE(result.error().message.isEmpty());
    EXPECT_FALSE(result.error().message.contains(QStringLiteral("s3cret")));
    for (const QByteArray& line : collector.datagrams(100))
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

TEST_F(ApiClientTest, anAnswerPastItsBoundIsATransportFailureNotKeptWhole)
{
    const QByteArray envelope = "{\"code\":0,\"data\":\"" + QByteArray(3 * 1024 * 1024, 'a') + "\"}";
    struct Row {
        const char* name;
        QByteArray answer;
    };
    // The data is 3 MiB against a bound of 1 MiB. The first answer announces its length, but the
    // second has no Content-Length, so only counting the bytes as they come can stop it.
    const Row rows[] = {
        {"declared length", test::RawSiteServer::answer(200, "Content-Type: application/json\r\n", envelope)},
        {"until close", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + envelope},
    };
    for (const Row& row : rows) {
        test::RawSiteServer server;
        server.setAnswer(row.answer);
        TokenApiClient bounded(QStringLiteral("tok"), server.origin());
        bounded.setMaxAnswerBytes(1024 * 1024);
        const auto result = test::awaitTask(bounded.get(QStringLiteral("/api/v1/big")));
        ASSERT_FALSE(result.ok()) << row.name;
        EXPECT_TRUE(result.error().isTransportFailure()) << row.name;
        EXPECT_TRUE(result.error().message.contains(QStringLiteral("larger than 1 MiB"))) << row.name << ": " << result.error().message.toStdString();
    }
    test::RawSiteServer fitting;
    fitting.setAnswer(test::RawSiteServer::answer(200, "Content-Type: application/json\r\n", "{\"code\":0,\"data\":1}"));
    TokenApiClient bounded(QStringLiteral("tok"), fitting.origin());
    // The answer is 19 bytes, well inside 1024, which shows that setting a bound doesn't by itself
    // fail a request.
    bounded.setMaxAnswerBytes(1024);
    EXPECT_TRUE(test::awaitTask(bounded.get(QStringLiteral("/api/v1/small"))).ok());
}

TEST_F(ApiClientTest, apiClientSendsTheStoredUsersTokenOrNone)
{
    EXPECT_TRUE(test::awaitTask(apiClient().get(QStringLiteral("/api/v1/get-user"))).error().isUnauthorized());
    EXPECT_EQ(m_backend.requests().back().header("Authorization"), "");

    signInDemoUser();
    // apiClient() is called afresh after signing in; the test doesn't promise that a client made
    // earlier would take up the new token.
    EXPECT_TRUE(test::awaitTask(apiClient().get(QStringLiteral("/api/v1/get-user"))).ok());
    EXPECT_EQ(m_backend.requests().back().header("Authorization"), backend::LocalBackend::kDemoToken);
}

TEST_F(ApiClientTest, aListPageIsReadFromTheEnvelopeData)
{
    m_backend.route("GET", "/api/v1/page", [](const Call& call) {
        return Reply::ok(backend::Json {{"items", backend::Json::array({1, 2})}, {"total", 12}, {"page", 1}, {"size", 2},
                                        {"total_pages", 6}, {"max_page", 6}, {"visible", 2.7}, {"last", false},
                                        {"first", true}, {"error", nullptr}});
    });
    // readPagedResponse takes the whole result and decodes its data. visible arrives as 2.7 and is
    // cut to 2, not rounded to 3, and a null error reads as no error.
    const auto page = readPagedResponse(test::awaitTask(client().get(QStringLiteral("/api/v1/page"))));
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    EXPECT_EQ(page->items, Json::array({1, 2}));
    EXPECT_EQ(page->totalPages, 6);
    EXPECT_EQ(page->visible, 2);
    EXPECT_FALSE(page->error);

    // The envelope is still a success, but items is a number and not a list, so reading the page
    // has to fail.
    m_backend.route("GET", "/api/v1/page", [](const Call&) { return Reply::ok(backend::Json {{"items", 1}}); });
    EXPECT_FALSE(readPagedResponse(test::awaitTask(client().get(QStringLiteral("/api/v1/page")))).ok());
}

TEST(ApiClientRedirect, theTokenNeverFollowsARedirectToAnotherOrigin)
{
    // Shared by all rows, so at the end it shows whether any request got through. It would answer
    // with a valid envelope, so a followed redirect would turn up as a success below.
    test::RawSiteServer elsewhere;
    elsewhere.setAnswer(test::RawSiteServer::answer(200, "Content-Type: application/json\r\n", R"({"code":0,"msg":"","data":1})"));
    // An origin is scheme, host and port. The targets have another port than the redirecting
    // server, and the third row also spells the host as localhost. A client may turn a POST into a
    // GET on 302, while 307 and 308 keep the method and body, so both ways of following are
    // covered.
    const struct {
        int status;
        QString target;
    } rows[] = {
        {302, elsewhere.origin() + QStringLiteral("/api/v1/probe")},
        {307, elsewhere.origin() + QStringLiteral("/api/v1/probe")},
        {308, QStringLiteral("http://localhost:%1/api/v1/probe").arg(elsewhere.port())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        test::RawSiteServer first;
        first.setAnswer(test::RawSiteServer::answer(row.status, "Location: " + row.target.toUtf8() + "\r\n", QByteArray()));
        // Set before the client is made, since the client gets no origin of its own here and works
        // from BASE_URL.
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + first.origin());
        const TokenApiClient client(QStringLiteral("secret-token-7"));
        const QString path = QStringLiteral("/api/v1/probe");
        const Result<ApiResponse> answers[] = {test::awaitTask(client.get(path)), test::awaitTask(client.post(path, Json {{"x", 1}})),
                                               test::awaitTask(client.put(path, Json {{"x", 1}})), test::awaitTask(client.del(path))};
        for (const Result<ApiResponse>& answer : answers) {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error().code, ErrorCode::TransportFailure);
            EXPECT_TRUE(answer.error().message.contains(QStringLiteral("another origin"))) << answer.error().message.toStdString();
        }
        StreamHandle stream = client.postStream(path, Json::object(), {});
        const StreamStatus streamed = test::awaitTask(stream.finished());
        EXPECT_EQ(streamed.outcome, StreamOutcome::failed);
        // Four plain calls and one stream make five; a higher count would mean a retry against the
        // first server.
        EXPECT_EQ(first.requests().size(), 5);
    }
    for (const QByteArray& request : elsewhere.requests())
        EXPECT_FALSE(request.contains("secret-token-7")) << request.constData();
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(ApiClientRedirect, aRedirectWithinTheBackEndIsStillFollowed)
{
    test::RawSiteServer server;
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + server.origin());
    // Only this request is redirected; other paths, such as /moved, get the answer set next.
    server.setAnswerFor("GET /api/v1/probe", test::RawSiteServer::answer(301, "Location: " + server.origin().toUtf8() + "/api/v1/moved\r\n", QByteArray()));
    server.setAnswer(test::RawSiteServer::answer(200, "Content-Type: application/json\r\n", R"({"code":0,"msg":"","data":1})"));
    const TokenApiClient client(QStringLiteral("secret-token-7"));
    const Result<ApiResponse> answer = test::awaitTask(client.get(QStringLiteral("/api/v1/probe")));
    ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
    // One for the redirect and one for the new path, which is on the same origin and so still gets
    // the token.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[1].startsWith("GET /api/v1/moved"));
    EXPECT_TRUE(server.requests()[1].contains("secret-token-7"));
}

} // namespace
} // namespace ltt
