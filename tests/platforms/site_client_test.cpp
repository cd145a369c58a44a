#include "platforms/site_client.h"

#include "core/app_config.h"
#include "desktop/run_to_end.h"
#include "platforms/raw_site_server.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace ltt::test {

using namespace ltt::platforms;
using namespace std::chrono_literals;

namespace {

QByteArray gzipped(const QByteArray& plain)
{
    z_stream stream {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(plain.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

class SiteClientTest : public ::testing::Test {
protected:
    void SetUp() override { AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1")); }
    void TearDown() override { AppConfig::instance().clear(); }
};

} // namespace

TEST_F(SiteClientTest, sendsExactlyTheCallersHeadersInTheirOrder)
{
    RawSiteServer site;
    site.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", "{}"));
    const PlatformSiteClient client(site.origin());
    const SiteHeaders headers {{QStringLiteral("cookie"), QStringLiteral("a=1; b=2")},
                               {QStringLiteral("referer"), QStringLiteral("https://member.acfun.cn/video-history")},
                               {QStringLiteral("Origin"), QStringLiteral("https://member.acfun.cn")}};
    runToEnd(client.platformGet(QStringLiteral("/common/api?x=1&y=%2F"), headers));
    runToEnd(client.platformPost(QStringLiteral("/post"), QByteArray("k=v"), headers));
    SiteHeaders withHost = headers;
    withHost.insert(1, {QStringLiteral("host"), QStringLiteral("mp.sohu.com")});
    runToEnd(client.platformGet(QStringLiteral("/"), withHost));

    ASSERT_EQ(site.requests().size(), 3);
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(site.port());
    EXPECT_TRUE(site.requests()[0].startsWith("GET /common/api?x=1&y=%2F HTTP/1.1\r\n")) << site.requests()[0].constData();
    // No User-Agent, Accept-Encoding, Accept-Language or Connection of the transport's own.
    EXPECT_EQ(RawSiteServer::headerLines(site.requests()[0]),
              (QList<QByteArray> {host, "cookie: a=1; b=2", "referer: https://member.acfun.cn/video-history", "Origin: https://member.acfun.cn"}));
    EXPECT_EQ(RawSiteServer::headerNames(site.requests()[1]), (QList<QByteArray> {"Host", "cookie", "referer", "Origin", "Content-Length"}));
    EXPECT_TRUE(site.requests()[1].endsWith("\r\n\r\nk=v"));
    EXPECT_EQ(RawSiteServer::headerLines(site.requests()[2]).value(1), QByteArray("host: mp.sohu.com"));
    EXPECT_EQ(RawSiteServer::headerNames(site.requests()[2]), (QList<QByteArray> {"cookie", "host", "referer", "Origin"}));
}

TEST_F(SiteClientTest, answersAreReturnedUnjudgedAndDecoded)
{
    struct Row {
        const char* name;
        int status;
        QByteArray headers;
        QByteArray body;
        QString text;
    };
    const QString chinese = QStringLiteral("岚拓拓");
    const QList<Row> rows {
        {"gzip", 200, "Content-Encoding: gzip\r\nContent-Type: application/json\r\n", gzipped(chinese.toUtf8()), chinese},
        {"declared charset", 200, "Content-Type: text/html; charset=GBK\r\n", QByteArray("\xe1\xb0\xcd\xd8\xcd\xd8"), chinese},
        {"json without charset is UTF-8", 200, "Content-Type: application/json\r\n", chinese.toUtf8(), chinese},
        {"other without charset is Latin-1", 200, "Content-Type: text/html\r\n", QByteArray("caf\xe9"), QStringLiteral("café")},
        {"refusal status", 503, "Content-Type: text/plain\r\n", QByteArray("busy"), QStringLiteral("busy")},
    };
    for (const Row& row : rows) {
        RawSiteServer site;
        site.setAnswer(RawSiteServer::answer(row.status, row.headers, row.body));
        const SiteResponse response = runToEnd(PlatformSiteClient(site.origin()).platformGet(QStringLiteral("/"), {}));
        EXPECT_EQ(response.status, row.status) << row.name;
        EXPECT_EQ(response.reasonPhrase, QStringLiteral("Reason Given")) << row.name;
        EXPECT_EQ(response.text(), row.text) << row.name;
    }

    RawSiteServer chunked;
    chunked.setAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n"
                      "4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n");
    EXPECT_EQ(runToEnd(PlatformSiteClient(chunked.origin()).platformGet(QStringLiteral("/"), {})).body, QByteArray("{\"a\":1}"));

    RawSiteServer broken;
    broken.setAnswer(RawSiteServer::answer(200, "Content-Encoding: gzip\r\n", "not gzip at all"));
    EXPECT_THROW(runToEnd(PlatformSiteClient(broken.origin()).platformGet(QStringLiteral("/"), {})), SiteTransportError);
}

TEST_F(SiteClientTest, creatorSitesUrlSendsEveryAddressToTheLocalOrigin)
{
    RawSiteServer site;
    site.setAnswer(RawSiteServer::answer(200, "", "{}"));
    AppConfig::instance().set(QString::fromLatin1(kCreatorSitesUrlSetting), site.origin() + QLatin1Char('/'));
    EXPECT_EQ(creatorSiteAddress(QStringLiteral("https://upload.example.test:8443/p/q?x=1")),
              site.origin() + QStringLiteral("/upload.example.test:8443/p/q?x=1"));
    const SiteHeaders headers {{QStringLiteral("Origin"), QStringLiteral("https://mp.toutiao.com")}};
    runToEnd(siteClientFor(QStringLiteral("https://mp.toutiao.com")).platformHead(QStringLiteral("/mp/agw?a=b"), headers));
    ASSERT_EQ(site.requests().size(), 1);
    EXPECT_TRUE(site.requests()[0].startsWith("HEAD /mp.toutiao.com/mp/agw?a=b HTTP/1.1\r\n"));
    EXPECT_EQ(RawSiteServer::headerLines(site.requests()[0]).value(1), QByteArray("Origin: https://mp.toutiao.com"));
}

TEST_F(SiteClientTest, noAnswerRaisesSiteTransportError)
{
    RawSiteServer silent;
    silent.setAnswer({});
    const PlatformSiteClient client(silent.origin());
    EXPECT_THROW(runToEnd(client.platformGet(QStringLiteral("/"), {}, {.idleTimeout = 200ms})), SiteTransportError);
    EXPECT_THROW(runToEnd(client.platformGet(QStringLiteral("/"), {}, {.idleTimeout = 60s, .totalTimeout = 200ms})), SiteTransportError);

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    EXPECT_THROW(runToEnd(PlatformSiteClient(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)).platformGet(QStringLiteral("/"), {})),
                 SiteTransportError);
    EXPECT_THROW(runToEnd(client.platformGet(QStringLiteral("/"), {{QStringLiteral("cookie"), QStringLiteral("a\r\nX-Evil: 1")}})),
                 SiteTransportError);
}

TEST_F(SiteClientTest, multipartUploadSendsOneImagePartWhateverTypeIsGiven)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cover.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNGBYTES");
    file.close();

    RawSiteServer site;
    site.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", "{\"ok\":1}"));
    const SiteHeaders headers {{QStringLiteral("Cookie"), QStringLiteral("c=1")},
                               {QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}};
    const SiteResponse response = runToEnd(PlatformSiteClient(site.origin()).platformMultipartUpload(QStringLiteral("/upload"), headers, path));
    EXPECT_EQ(response.utf8Text(), QStringLiteral("{\"ok\":1}"));
    ASSERT_EQ(site.requests().size(), 1);
    const QByteArray request = site.requests()[0];
    const QList<QByteArray> lines = RawSiteServer::headerLines(request);
    ASSERT_TRUE(lines.value(2).startsWith("Content-Type: multipart/form-data; boundary=")) << lines.value(2).constData();
    const QByteArray boundary = lines.value(2).mid(lines.value(2).indexOf("boundary=") + 9);
    EXPECT_EQ(request.count("Content-Disposition"), 1);
    EXPECT_TRUE(request.contains("Content-Disposition: form-data; name=\"image\"; filename=\"cover.png\"\r\n"
                                 "Content-Type: application/octet-stream\r\nContent-Length: 8\r\n\r\nPNGBYTES\r\n--"
                                 + boundary + "--\r\n"));
    EXPECT_THROW(runToEnd(PlatformSiteClient(site.origin()).platformMultipartUpload(QStringLiteral("/upload"), headers,
                                                                                    folder.filePath(QStringLiteral("missing.png")))),
                 SiteTransportError);
}

// The characters on which URI-component sets part ways (the marks -_.!~*'(), which Qt's default
// set and encodeURI treat otherwise, and the reserved ones encodeURI keeps): the sites' forms,
// query values and signatures take encodeURIComponent's.
TEST(UriComponentTest, keepsTheMarksAndEncodesEveryOtherByte)
{
    const std::vector<std::pair<QString, QString>> rows {
        {"-_.!~*'()", "-_.!~*'()"}, {"Az09", "Az09"}, {" ", "%20"}, {"+", "%2B"}, {"/", "%2F"}, {"?", "%3F"}, {":", "%3A"},
        {"@", "%40"}, {"&", "%26"}, {"=", "%3D"}, {"$", "%24"}, {",", "%2C"}, {";", "%3B"}, {"#", "%23"}, {"%", "%25"},
        {"[", "%5B"}, {"]", "%5D"}, {"\"", "%22"}, {"中", "%E4%B8%AD"}, {"é", "%C3%A9"}};
    for (const auto& [plain, encoded] : rows)
        EXPECT_EQ(encodeUriComponent(plain), encoded) << plain.toStdString();
}

TEST_F(SiteClientTest, everyRequestHasADeadlineAndAnAnswerSizeCap)
{
    const SiteRequestOptions defaults;
    EXPECT_GT(defaults.totalTimeout.count(), 0);
    EXPECT_EQ(defaults.maxAnswerBytes, 32 * 1024 * 1024);
    // A large upload gets time by its size, at least the plain deadline.
    EXPECT_EQ(requestDeadline(defaults, 0), defaults.totalTimeout);
    EXPECT_GT(requestDeadline(defaults, 512 * 1024 * 1024), defaults.totalTimeout + 1000s);

    // Bytes keep coming, so the idle time-out never fires; the deadline still ends the request.
    RawSiteServer trickling;
    trickling.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", QByteArray(4096, 'x')));
    trickling.setTrickle(10ms);
    try {
        runToEnd(PlatformSiteClient(trickling.origin()).platformGet(QStringLiteral("/slow"), {}, {.idleTimeout = 60s, .totalTimeout = 300ms}));
        ADD_FAILURE() << "a trickled answer was waited for to its end";
    } catch (const SiteTransportError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("not answered within"))) << error.message().toStdString();
    }

    struct Row {
        const char* name;
        QByteArray answer;
    };
    const QByteArray big(3 * 1024 * 1024, 'y');
    const QList<Row> rows {
        {"declared length", RawSiteServer::answer(200, "Content-Type: application/json\r\n", big)},
        {"until close", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + big},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(big.size(), 16) + "\r\n" + big + "\r\n0\r\n\r\n"},
        {"gzip that inflates past the cap", RawSiteServer::answer(200, "Content-Encoding: gzip\r\n", gzipped(big))},
        {"endless head", "HTTP/1.1 200 OK\r\nX-Pad: " + big},
    };
    for (const Row& row : rows) {
        RawSiteServer site;
        site.setAnswer(row.answer);
        try {
            runToEnd(PlatformSiteClient(site.origin()).platformGet(QStringLiteral("/big"), {}, {.maxAnswerBytes = 1024 * 1024}));
            ADD_FAILURE() << row.name << ": an answer past the cap was accepted";
        } catch (const SiteTransportError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("larger than 1 MiB"))) << row.name << ": " << error.message().toStdString();
        }
    }

    RawSiteServer fitting;
    fitting.setAnswer(RawSiteServer::answer(200, "Content-Encoding: gzip\r\n", gzipped(QByteArray(1000, 'z'))));
    EXPECT_EQ(runToEnd(PlatformSiteClient(fitting.origin()).platformGet(QStringLiteral("/"), {}, {.maxAnswerBytes = 1000})).body.size(), 1000);
}

} // namespace ltt::test
