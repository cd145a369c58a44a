/*
 * Tests the download of fonts and other files against a loopback HTTP server with good, missing,
 * empty, cut-off and oversized bodies. The fixture points the log at a temporary data folder, adds
 * the routes and starts the server; a test then builds a URL, runs the download task to its end
 * and looks at the files, exceptions and request counts that result. ensureFontFile is checked for
 * its target, its reuse of a stored file and its refusals, downloadToFile for its size cap, file
 * permissions and place of syncing. The loopback address check at the end needs no server.
 */
#include "desktop/file_download.h"
#include "desktop/font_download.h"
#include "loopback_server.h"
#include "support/held_workers.h"
#include "support/spin.h"
#include "support/temp_data_dir.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/network.h"
#include "models/errors.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

namespace ltt::desktop {
namespace {

// Serves as both the body of the font route and the expected size, so the two agree whether or not
// the system font is installed: without it both sides get 4096 bytes of 'f'.
std::string fontBytes()
{
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    if (font.open(QIODevice::ReadOnly))
        return font.readAll().toStdString();
    return std::string(4096, 'f');
}

class FontDownloadTest : public ::testing::Test {
protected:
    // The routes have to be in place before start(), because the server's own thread reads them
    // from then on.
    void SetUp() override
    {
        LogSink::setLocalFile(m_data.file(QStringLiteral("logs/app.log")));
        auto& s = m_server.server();
        s.Get("/fonts/NotoColorEmoji.ttf", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(fontBytes(), "font/ttf");
        });
        s.Get("/fonts/missing.ttf", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("not here", "text/plain");
        });
        s.Get("/fonts/empty.ttf", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "font/ttf"); });
        // Promises a megabyte and hangs up after a few bytes.
        s.Get("/fonts/cut.ttf", [](const httplib::Request&, httplib::Response& r) {
            // The first call comes with offset 0 and writes 7 bytes; the next comes with offset 7
            // and returns false, which makes httplib drop the connection. The client has then seen
            // 7 of the 1,048,576 bytes announced.
            r.set_content_provider(1 << 20, "font/ttf", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    return false;
                sink.write("partial", 7);
                return true;
            });
        });
        // A body of 256 KiB, with its length announced or streamed without one.
        s.Get("/files/announced.bin", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(256 * 1024, 'a'), "application/octet-stream");
        });
        s.Get("/files/streamed.bin", [](const httplib::Request&, httplib::Response& r) {
            // The offset counts the bytes sent so far: sixteen pieces of 16 KiB bring it from 0 to
            // 262,144, and the call after that ends the body with done().
            r.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 256 * 1024) {
                    sink.done();
                    return true;
                }
                const std::string piece(16 * 1024, 's');
                return sink.write(piece.data(), piece.size());
            });
        });
        m_server.start();
    }
    // Runs before the members are destroyed, so the log lets go of its file while the data folder
    // still exists.
    void TearDown() override { LogSink::setLocalFile(QString()); }

    // Flushes first, so that lines still on their way to the file are read too. A log that cannot
    // be opened reads as empty and fails the caller's check for a text.
    QString log() const
    {
        LogSink::flush();
        QFile file(m_data.file(QStringLiteral("logs/app.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declared before the server and so destroyed after it: the server's thread has been joined by
    // the time the folder object goes.
    test::TempDataDir m_data;
    test::LoopbackServer m_server;
};

TEST_F(FontDownloadTest, aMissingFontIsDownloadedOnceIntoTheFontsFolder)
{
    const QUrl url(m_server.url("/fonts/NotoColorEmoji.ttf"));
    const QString path = test::runToEnd(ensureFontFile(QStringLiteral("NotoColorEmoji.ttf"), url));
    EXPECT_EQ(path, m_data.file(QStringLiteral("fonts/NotoColorEmoji.ttf")));
    EXPECT_EQ(QFileInfo(path).size(), qint64(fontBytes().size()));
    EXPECT_TRUE(log().contains(QStringLiteral("【初始化字体，开始下载】")));

    EXPECT_EQ(test::runToEnd(ensureFontFile(QStringLiteral("NotoColorEmoji.ttf"), url)), path);
    // Still one request after two calls: the second was answered from the stored file.
    EXPECT_EQ(m_server.hits("/fonts/NotoColorEmoji.ttf"), 1);
}

TEST_F(FontDownloadTest, aFailedDownloadRaisesAndLeavesNoFile)
{
    // Three ways to fail: an error status with a body, a success status without a single byte, and
    // a connection lost in mid-transfer.
    for (const char* name : {"missing.ttf", "empty.ttf", "cut.ttf"}) {
        const QUrl url(m_server.url(std::string("/fonts/") + name));
        EXPECT_THROW(test::runToEnd(ensureFontFile(QString::fromLatin1(name), url)), DownloadError) << name;
        EXPECT_FALSE(QFileInfo::exists(m_data.file(QStringLiteral("fonts/") + QString::fromLatin1(name)))) << name;
    }
    // Nothing half-written is left beside the targets either.
    EXPECT_TRUE(QDir(m_data.file(QStringLiteral("fonts"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A downloaded file is synced to the disk on a worker: on a busy disk that takes long. While the
// workers are held the download cannot put its file in place; on the UI thread it did so as soon
// as the transfer had ended.
TEST_F(FontDownloadTest, theDownloadIsSyncedToTheDiskOffTheUiThread)
{
    const QUrl url(m_server.url("/fonts/NotoColorEmoji.ttf"));
    const QString target = m_data.file(QStringLiteral("downloads/font.ttf"));
    bool transferred = false;
    // Declared after the flag its connection writes to, so it goes first and takes the connection
    // with it. The network manager outlives the test and must not call into a dead local.
    QObject context;
    QObject::connect(&networkManager(), &QNetworkAccessManager::finished, &context,
                     [&](QNetworkReply* reply) { transferred = transferred || reply->url() == url; });
    // The workers are held before the download begins; otherwise one of them could sync the file
    // before the test looks.
    test::HeldWorkers held;
    auto downloading = downloadToFile(url, target, 64 * 1024 * 1024);
    ASSERT_TRUE(test::spinUntil([&] { return transferred; }, 30'000));
    // Has to be read before release(): from then on a worker may put the file in place at any
    // moment, and its presence would prove nothing.
    const bool inPlaceWhileHeld = QFileInfo::exists(target);
    held.release();
    EXPECT_FALSE(inPlaceWhileHeld) << "the file was synced on the UI thread";
    test::runToEnd(std::move(downloading));
    EXPECT_EQ(QFileInfo(target).size(), qint64(fontBytes().size()));
}

TEST_F(FontDownloadTest, aNameWithAPathInItIsRefused)
{
    // A step to the parent folder, a subfolder and an empty name. InvalidArgument shows that the
    // name itself was refused: the server has no route /fonts/x, so a request would have ended in
    // a DownloadError.
    for (const char* name : {"../settings.ini", "a/b.ttf", ""})
        EXPECT_THROW(test::runToEnd(ensureFontFile(QString::fromLatin1(name), QUrl(m_server.url("/fonts/x")))),
                     InvalidArgument) << name;
}

TEST_F(FontDownloadTest, aDownloadPastItsSizeCapIsCutOffAndLeavesNoFile)
{
    constexpr qint64 kBody = 256 * 1024;
    // With a cap of 262,143 bytes the announced body is one byte too long by its own header. The
    // streamed one states no length, so only counting the received bytes can reveal it.
    for (const char* name : {"announced.bin", "streamed.bin"}) {
        SCOPED_TRACE(name);
        const QUrl url(m_server.url(std::string("/files/") + name));
        // Each body gets its own folder, since the first round ends with a finished file that
        // would spoil the second round's check for an empty one.
        const QString folder = m_data.file(QStringLiteral("downloads-") + QString::fromLatin1(name));
        const QString target = folder + QStringLiteral("/file.bin");
        EXPECT_THROW(test::runToEnd(downloadToFile(url, target, kBody - 1)), DownloadError);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // A body of exactly the cap is taken whole, and only its owner may read it.
        test::runToEnd(downloadToFile(url, target, kBody));
        EXPECT_EQ(QFileInfo(target).size(), kBody);
        // Qt reports the current user's rights in bits of their own beside the owner's. They are
        // masked out, and what remains must be the owner's read and write bits with none for group
        // or others.
        EXPECT_EQ(QFileInfo(target).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// 0.0.0.0 reaches this machine's own server without being a loopback name: a plain-HTTP address
// of another host that no test may contact.
TEST_F(FontDownloadTest, aFontComesOverPlainHttpOnlyInADevelopmentRunOrFromTheMachineItself)
{
    const std::string path = "/fonts/NotoColorEmoji.ttf";
    const QUrl plain(m_server.url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0")));
    const QString name = QStringLiteral("NotoColorEmoji.ttf");
    // The variable may be set in the environment the tests run in, so the refusal is checked with
    // it explicitly gone.
    qunsetenv(kDevelopmentVariable);
    EXPECT_THROW(test::runToEnd(ensureFontFile(name, plain)), DownloadError);
    // No hits means that the address was refused before a request went out, not after an answer.
    EXPECT_EQ(m_server.hits(path), 0);
    EXPECT_FALSE(QFileInfo::exists(m_data.file(QStringLiteral("fonts/") + name)));

    qputenv(kDevelopmentVariable, "1");
    const QString downloaded = test::runToEnd(ensureFontFile(name, plain));
    // The variable belongs to the whole process; left set, it would make the following tests
    // development runs too.
    qunsetenv(kDevelopmentVariable);
    EXPECT_EQ(m_server.hits(path), 1);
    EXPECT_EQ(QFileInfo(downloaded).size(), qint64(fontBytes().size()));
}

TEST(DownloadAddress, onlyLoopbackHostsCountAsLoopback)
{
    EXPECT_TRUE(isLoopbackUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/x"))));
    EXPECT_TRUE(isLoopbackUrl(QUrl(QStringLiteral("http://localhost/x"))));
    EXPECT_TRUE(isLoopbackUrl(QUrl(QStringLiteral("http://[::1]/x"))));
    // As text this host starts with a loopback address, yet it is an ordinary domain name:
    // comparing prefixes would let it through.
    EXPECT_FALSE(isLoopbackUrl(QUrl(QStringLiteral("http://127.0.0.1.example.com/x"))));
    EXPECT_FALSE(isLoopbackUrl(QUrl(QStringLiteral("http://10.0.0.1/x"))));
    EXPECT_FALSE(isLoopbackUrl(QUrl(QStringLiteral("file:///tmp/x"))));
}

} // namespace
} // namespace ltt::desktop
