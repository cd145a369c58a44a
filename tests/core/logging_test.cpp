/*
 * Follows log lines to their two destinations, a local file and a UDP collector, and checks what
 * is masked on the way. The fixture gives each test a fresh log file and a collector that gathers
 * datagrams, so a test logs first and then compares both ends. Debug lines go to the collector,
 * info and warning lines to the file, and errors to both. The redaction tests at the end call the
 * masking functions directly, without the fixture.
 */
#include "core/logging.h"
#include "support/temp_data_dir.h"
#include "support/udp_collector.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

#include <stdexcept>

namespace ltt {
namespace {

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override { LogSink::setLocalFile(m_dir.file(QStringLiteral("logs/app.log"))); }
    // Runs before m_dir is destroyed, so the sink has let go of the log file by the time its
    // folder goes away.
    void TearDown() override { LogSink::setLocalFile(QString()); }

    // Flushes first so that lines still held by the sink reach the file. A file that cannot be
    // opened reads as empty text, which is what a test that expects no local lines compares with.
    QString localLog()
    {
        LogSink::flush();
        QFile file(m_dir.file(QStringLiteral("logs/app.log")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    test::TempDataDir m_dir;
    test::UdpCollector m_collector;
};

TEST_F(LoggingTest, debugGoesOnlyToTheCollectorInBlue)
{
    logDebug(QStringLiteral("x"));
    // The false argument keeps this line from being sent, so the collector must end up with one
    // datagram and not two.
    logDebug(QStringLiteral("hidden"), false);
    const auto received = m_collector.datagrams();
    ASSERT_EQ(received.size(), 1);
    // 34 is the ANSI colour code for blue and 0 resets it; error lines use 31, red.
    EXPECT_EQ(received.front(), QByteArray("\x1b[34mx\x1b[0m"));
    EXPECT_EQ(localLog(), QString());
}

TEST_F(LoggingTest, errorsGoBothWaysInfoAndWarnStayLocal)
{
    logError(QStringLiteral("m"), std::runtime_error("boom"));
    logInfo(QStringLiteral("信息"));
    logWarn(QStringLiteral("warn line"));
    const auto received = m_collector.datagrams();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front(), QByteArray("\x1b[31mm boom\x1b[0m"));
    // Skipping empty parts drops the piece after the last newline, which would otherwise count as
    // a fourth line.
    const QStringList lines = localLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("ERROR m boom")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("INFO 信息")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("WARN warn line")));
}

TEST_F(LoggingTest, sendLogLineKeepsBytesAndCutsOverlongLines)
{
    sendLogLine(QStringLiteral("\x1b[34m【中文】\x1b[0m"));
    // The limit counts bytes but this string has that many characters, each three bytes long in
    // UTF-8, so the line is three times too long. The cut has to leave room for its marker and
    // must not split a character.
    sendLogLine(QString(LogSink::kMaxDatagramBytes, QChar(0x4E2D)));
    const auto received = m_collector.waitFor(2);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(QString::fromUtf8(received[0]), QStringLiteral("\x1b[34m【中文】\x1b[0m"));
    EXPECT_LE(received[1].size(), LogSink::kMaxDatagramBytes);
    EXPECT_TRUE(received[1].endsWith(QByteArray("…[cut]")));
    EXPECT_TRUE(QString::fromUtf8(received[1]).startsWith(QChar(0x4E2D))); // still valid UTF-8
}

// A caller that quotes a whole request or answer still leaks none of the secrets it holds.
TEST_F(LoggingTest, everyLevelKeepsOnlyHostAndPathOfAddressesAndNoEmailOrSecret)
{
    // The secrets sit in different places: S1 and S2 in a query, S3 in the user part of an
    // address, S4 in a fragment and S5 in loose text. Dropping queries alone would let the last
    // three through.
    const QString quoted = QStringLiteral(
        R"(answer {"url": "https://oss.example.com/u/1.png?Signature=S1&OSSAccessKeyId=S2", "email": "li@example.com"} )"
        R"(from http://u:S3@api.example.com/v1/x#S4 token=S5)");
    logDebug(quoted);
    logError(quoted);
    logInfo(quoted);
    logWarn(quoted);
    QString all = localLog();
    for (const QByteArray& datagram : m_collector.waitFor(2))
        all += QString::fromUtf8(datagram);
    // Five lines: the error goes both to the file and to the collector.
    EXPECT_EQ(all.count(QStringLiteral("https://oss.example.com/u/1.png")), 5);
    EXPECT_EQ(all.count(QStringLiteral("http://api.example.com/v1/x")), 5);
    for (const char* secret : {"S1", "S2", "S3", "S4", "S5", "li@example.com"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(secret))) << secret << " in " << all.toStdString();
}

TEST(LoggingRedaction, secretsAndQueriesNeverReachALine)
{
    EXPECT_EQ(redactUrl(QStringLiteral("https://h.test/api/v1/x?token=abc&b=2")), QStringLiteral("https://h.test/api/v1/x"));
    // Mixes a header, a JSON field, a cookie and a plain name=value pair in one line. The password
    // is looked for as "=p" because a bare p also occurs in its name.
    const QString text = redactSecrets(QStringLiteral(R"(Authorization: abc123 {"token": "t-9", "name": "ok"} cookie=sid=1; password=p)"));
    EXPECT_FALSE(text.contains(QStringLiteral("abc123")));
    EXPECT_FALSE(text.contains(QStringLiteral("t-9")));
    EXPECT_FALSE(text.contains(QStringLiteral("sid=1")));
    EXPECT_FALSE(text.contains(QStringLiteral("=p")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"name\": \"ok\"")));
}

TEST(LoggingRedaction, everyCookieValueAndEveryTokenTicketOrSignNameIsMasked)
{
    // Lines shaped as the creator sites' requests and answers are logged; each secret in them.
    const struct {
        const char* line;
        std::vector<const char*> secrets;
        // Text that must survive, so that blanking the whole line cannot pass. Masking a cookie
        // inside JSON has to stop at the closing quote for the next field to remain, and masking a
        // set-cookie header has to stop at the line break.
        std::vector<const char*> kept;
    } rows[] = {
        {"Cookie: ttwid=1%7CAbCdEf; passport_csrf_token=9f8e7d; sessionid=5a6b7c8d; sid_guard=5a6b7c8d%7C1700000000",
         {"1%7CAbCdEf", "9f8e7d", "5a6b7c8d"},
         {"ttwid=", "passport_csrf_token=", "sessionid=", "sid_guard="}},
        {R"({"Cookie": "BDUSS=Zm9vYmFy; BAIDUID=AB12CD34:FG=1; STOKEN=deadbeef", "Referer": "https://baijiahao.test/"})",
         {"Zm9vYmFy", "AB12CD34", "deadbeef"},
         {"\"Referer\": \"https://baijiahao.test/\""}},
        {"POST /web/api/media/upload?csrf_token=c0ffee&aid=1128&x_sign=b1gs1gn&sso_ticket=TGT-42-xyz HTTP/1.1",
         {"c0ffee", "b1gs1gn", "TGT-42-xyz"},
         {"aid=1128", "/web/api/media/upload"}},
        {"set-cookie: a1=18f0e2c3; Path=/; HttpOnly\r\ncontent-type: application/json",
         {"18f0e2c3"},
         {"content-type: application/json"}},
        {R"(【发布请求】{"xsec_token": "ABx9", "note_id": "64f1", "web_session": "0400697"})",
         {"ABx9", "0400697"},
         {"\"note_id\": \"64f1\""}},
    };
    for (const auto& row : rows) {
        const QString text = redactSecrets(QString::fromUtf8(row.line));
        for (const char* secret : row.secrets)
            EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret << " in " << text.toStdString();
        for (const char* kept : row.kept)
            EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << " lost from " << text.toStdString();
    }
}

TEST(LoggingCollector, anUnresolvableCollectorMakesSendsNoOps)
{
    // The .invalid domain is reserved and never resolves, so the lookup fails on any network.
    LogSink::setCollector(QStringLiteral("no-such-host.invalid"));
    EXPECT_NO_THROW(logDebug(QStringLiteral("x")));
    LogSink::setCollector(QString());
}

} // namespace
} // namespace ltt
