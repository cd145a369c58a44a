/*
 * Checks how frames are taken from a video by starting FFmpeg as a child process, with a small
 * shell script in its place. The script notes its arguments and each run in a temporary folder,
 * and the tests read these notes back to see what was started and how often. The first fixture
 * covers finding and running an installed program. The second one serves the same kind of script
 * from a loopback server and covers the download, its digest check and the file that is kept.
 */
#include "desktop/ffmpeg_runner.h"
#include "loopback_server.h"
#include "support/temp_data_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ltt::desktop {
namespace {

// A stand-in for FFmpeg: records its arguments (NUL-separated, so blanks and quotes survive),
// fails at second 5, and otherwise does what `body` says.
QByteArray fakeProgram(const QString& folder, const QByteArray& body)
{
    // The file args is overwritten by each run and so describes the last one, while runs gains a
    // line per run. $2 is the value after -ss, the second asked for. The test for 5 stands before
    // the body, so second 5 fails whatever the body would do.
    return "#!/bin/sh\n"
           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + folder.toUtf8() + "/args'\n"
           "echo run >> '" + folder.toUtf8() + "/runs'\n"
           "if [ \"$2\" = 5 ]; then echo 'cannot seek' >&2; exit 3; fi\n" + body + "\n";
}

// The doubled backslashes leave the octal escapes to the shell's printf, which writes the bytes FF
// D8 FF E0, the start of a JPEG file.
const QByteArray kWritesJpeg = "printf '\\377\\330\\377\\340fakejpeg'; exit 0";

class FfmpegRunnerTest : public ::testing::Test {
protected:
    QString install(const QByteArray& body, const QString& name = QStringLiteral("ffmpeg"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fakeProgram(m_dir.path(), body));
        // Closed before anyone runs it: the text may still sit in the buffer until then, and Linux
        // can refuse to start a file that is open for writing.
        file.close();
        // A newly written file isn't executable by itself.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    FfmpegRunner runner(const QString& program)
    {
        FfmpegSettings settings;
        settings.program = program;
        // An empty folder as the search path keeps an FFmpeg installed on the machine from being
        // found.
        settings.searchPath = {m_empty.path()};
        settings.runTimeout = std::chrono::seconds(10);
        return FfmpegRunner(settings);
    }

    QStringList recordedArguments() const
    {
        QFile file(m_dir.filePath(QStringLiteral("args")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList args;
        // A NUL follows every argument, so the split leaves an empty piece at the end: "a", NUL,
        // "b", NUL gives three pieces. That last piece is removed below.
        for (const QByteArray& part : file.readAll().split('\0'))
            args << QString::fromUtf8(part);
        args.removeLast();
        return args;
    }

    int runs() const
    {
        QFile file(m_dir.filePath(QStringLiteral("runs")));
        // Without the file the script has never run, which counts as 0.
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_empty;
    test::TempDataDir m_data;
};

TEST_F(FfmpegRunnerTest, runsTheProgramWithTheFrameGrabArgumentsAndAnswersItsJpeg)
{
    // Blanks, double quotes and an apostrophe must reach the program as one argument, which would
    // fail if the call went through a shell unquoted.
    const QString video = QStringLiteral("/videos/my \"best\" clip's cut.mp4");
    const QByteArray jpeg = test::runToEnd(runner(install(kWritesJpeg)).captureFrame(video, 3));
    // The literal is split after \xe0 because a hex escape takes in all hex digits that follow,
    // and "fa" of the next word would be read as part of it.
    EXPECT_EQ(jpeg, QByteArray("\xff\xd8\xff\xe0" "fakejpeg"));
    EXPECT_EQ(recordedArguments(),
              (QStringList {"-ss", "3", "-i", video, "-frames:v", "1", "-q:v", "3", "-f", "image2pipe", "-c:v", "mjpeg", "pipe:1"}));
}

TEST_F(FfmpegRunnerTest, aRunSucceedsOnlyWithExitCodeZeroAndAJpeg)
{
    // The first row writes the start of a JPEG and still fails, so the exit code counts before the
    // output. The other two exit with 0 but give nothing, or a picture of another kind.
    struct Row {
        QByteArray body;
        QString error;
    } rows[] = {
        {"printf '\\377\\330\\377\\340x'; echo broken >&2; exit 2", QStringLiteral("FFmpeg exited with code 2")},
        {"exit 0", QStringLiteral("FFmpeg gave no picture on standard output at 1 s")},
        {"printf 'GIF89a'; exit 0", QStringLiteral("FFmpeg gave standard output is not a JPEG picture at 1 s")},
    };
    for (const Row& row : rows) {
        const QString program = install(row.body);
        try {
            test::runToEnd(runner(program).captureFrame(QStringLiteral("/v.mp4"), 1));
            ADD_FAILURE() << "no failure for " << row.body.constData();
        } catch (const FfmpegError& error) {
            EXPECT_EQ(error.message(), row.error);
        }
    }
}

TEST_F(FfmpegRunnerTest, framesAreGrabbedInOrderAndTheFirstFailureEndsTheCall)
{
    FfmpegRunner r = runner(install(kWritesJpeg));
    const auto frames = test::runToEnd(r.captureFrames(QStringLiteral("/v.mp4"), {0, 1, 2}));
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(runs(), 3);

    try {
        test::runToEnd(r.captureFrames(QStringLiteral("/v.mp4"), {4, 5, 6}));
        ADD_FAILURE() << "second 5 should fail";
    } catch (const FfmpegError& error) {
        // The 3 is the exit code of the script's branch for second 5.
        EXPECT_EQ(error.message(), QStringLiteral("FFmpeg exited with code 3"));
    }
    // Three runs from the first call, then seconds 4 and 5. Second 6 is never started, so 3 + 2 =
    // 5.
    EXPECT_EQ(runs(), 5);
}

TEST_F(FfmpegRunnerTest, aProgramThatHangsIsKilledAtTheTimeOut)
{
    FfmpegSettings settings;
    // Sleeps far beyond the 300 ms allowed below, so only the time-out can end the call this soon.
    settings.program = install("sleep 30");
    settings.searchPath = {m_empty.path()};
    settings.runTimeout = std::chrono::milliseconds(300);
    EXPECT_THROW(test::runToEnd(FfmpegRunner(settings).captureFrame(QStringLiteral("/v.mp4"), 1)), FfmpegError);
}

TEST_F(FfmpegRunnerTest, theConfiguredProgramComesFirstThenThePath)
{
    const QString configured = install(kWritesJpeg);
    // The search path is empty here, so the program can only have come from the setting.
    EXPECT_EQ(test::runToEnd(runner(configured).prepare()), configured);

    FfmpegSettings settings;
    // A configured program that doesn't exist is passed over, and the search path leads to the
    // installed script, which bears the name ffmpeg.
    settings.program = QStringLiteral("/nowhere/ffmpeg");
    settings.searchPath = {m_dir.path()};
    EXPECT_EQ(test::runToEnd(FfmpegRunner(settings).prepare()), configured);

    settings.searchPath = {m_empty.path()};
    EXPECT_THROW(test::runToEnd(FfmpegRunner(settings).prepare()), FfmpegError);
}

class DownloadedFfmpegTest : public FfmpegRunnerTest {
protected:
    void SetUp() override
    {
        // The extra file "started" is proof that the downloaded program ran; its absence proves
        // the opposite.
        m_program = fakeProgram(m_dir.path(), "touch '" + m_dir.path().toUtf8() + "/started'; " + kWritesJpeg);
        m_server.server().Get("/ffmpeg", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(m_program.toStdString(), "application/octet-stream");
        });
        m_server.start();
    }

    FfmpegSettings downloading(const QByteArray& sha256)
    {
        // No program is configured and the search path is empty, which leaves the download as the
        // only source.
        FfmpegSettings settings;
        settings.searchPath = {m_empty.path()};
        settings.downloadUrl = QUrl(m_server.url("/ffmpeg"));
        settings.pinnedSha256 = QString::fromLatin1(sha256);
        return settings;
    }

    QString downloaded() const { return m_data.file(QStringLiteral("ffmpeg/ffmpeg")); }

    QByteArray m_program;
    test::LoopbackServer m_server;
};

TEST_F(DownloadedFfmpegTest, aDownloadWhoseDigestDoesNotMatchIsDeletedAndNeverStarted)
{
    // 64 characters is the length of a SHA-256 digest in hex, so the value has the right form and
    // differs only in content.
    const QByteArray wrong(64, 'a');
    EXPECT_THROW(test::runToEnd(FfmpegRunner(downloading(wrong)).captureFrame(QStringLiteral("/v.mp4"), 0)), FfmpegError);
    // The rejected file must be gone, so that no later call can find and start it.
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("started"))));
}

TEST_F(DownloadedFfmpegTest, aDownloadWithThePinnedDigestIsKeptAndRun)
{
    // Computed over the very bytes the server hands out, so this digest has to match.
    const QByteArray digest = QCryptographicHash::hash(m_program, QCryptographicHash::Sha256).toHex();
    FfmpegRunner r(downloading(digest));
    EXPECT_FALSE(test::runToEnd(r.captureFrame(QStringLiteral("/v.mp4"), 0)).isEmpty());
    EXPECT_TRUE(QFileInfo(downloaded()).isExecutable());
    // The program and its folder are its user's alone.
    const auto mode = [](const QString& path) {
        struct stat status {};
        // The mask keeps the permission bits and drops the file type. A failed stat gives -1,
        // which can never equal a mode.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(downloaded()), 0700);
    EXPECT_EQ(mode(QFileInfo(downloaded()).absolutePath()), 0700);
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("started"))));
    test::runToEnd(r.captureFrame(QStringLiteral("/v.mp4"), 1));
    // The second frame is taken with the file already kept, so the server has seen a single
    // request for both.
    EXPECT_EQ(m_server.hits("/ffmpeg"), 1);
}

TEST_F(DownloadedFfmpegTest, withoutAPinnedDigestNothingIsDownloaded)
{
    EXPECT_THROW(test::runToEnd(FfmpegRunner(downloading({})).prepare()), FfmpegError);
    // The call fails before it asks the server for anything.
    EXPECT_EQ(m_server.hits("/ffmpeg"), 0);
}

} // namespace
} // namespace ltt::desktop
