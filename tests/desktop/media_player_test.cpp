/*
 * Plays and probes a clip that the ffmpeg program generates once for the whole suite. Some tests
 * drive MediaPlayer and wait for its signals, others hand files to FfmpegRunner and check the
 * probe or the captured frame. The expected numbers follow from the clip's arguments: 320 × 240
 * pixels and two seconds at 25 frames a second.
 */
#include "desktop/ffmpeg_runner.h"
#include "desktop/media_player.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include "desktop/signal_waiter.h"

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

namespace ltt::desktop {
namespace {

// A two-second 320 × 240 test video, made once by Debian's ffmpeg.
class GeneratedVideo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // The blanks are there on purpose: a step that split the path at them would not find the
        // file.
        s_video = s_dir->filePath(QStringLiteral("clip with blanks.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25",
                      "-pix_fmt", "yuv420p", "-c:v", "libx264", "-y", s_video});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with the clip and the files the tests
        // added.
        delete s_dir;
        s_dir = nullptr;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_video;
};

TEST_F(GeneratedVideo, thePlayerReportsSizeAndDurationOnceTheVideoHasLoaded)
{
    MediaPlayer player(MediaPlayer::Options {QStringLiteral("null"), QStringLiteral("null"), true, true});
    std::vector<VideoSizeReport> reports;
    // Subscribed before open(), so that the first size report cannot be missed.
    auto subscription = player.videoSizes().subscribe([&](const VideoSizeReport& r) { reports.push_back(r); });
    player.open(s_video);

    QElapsedTimer clock;
    clock.start();
    // A state change need not bring a size, so each round waits at most 200 ms and then looks at
    // the reports again; the clock ends the loop after about 10 seconds.
    while (reports.empty() && clock.elapsed() < 10000)
        (void)test::runToEnd(waitForSignal(&player, &MediaPlayer::stateChanged, std::chrono::milliseconds(200)));

    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), (VideoSizeReport {320, 240}));
    EXPECT_EQ(player.state().width, 320);
    EXPECT_EQ(player.state().height, 240);
    // In microseconds: two seconds are 2,000,000, and the tolerance of 50,000 is little more than
    // one frame of 40,000.
    EXPECT_NEAR(double(player.state().durationUs), 2'000'000.0, 50'000.0);
    EXPECT_EQ(player.state().path, s_video);

    test::runToEnd(player.seek(1.0));
    EXPECT_NEAR(player.positionSeconds(), 1.0, 0.1);
    player.dispose();
    EXPECT_TRUE(player.isDisposed());
    test::runToEnd(player.seek(0.5)); // does nothing once disposed
}

TEST_F(GeneratedVideo, aMissingFileIsReportedAsAFailedOpen)
{
    MediaPlayer player(MediaPlayer::Options {QStringLiteral("null"), QStringLiteral("null"), true, true});
    player.open(s_dir->filePath(QStringLiteral("nothing.mp4")));
    // The wait starts only after open() has returned, so it relies on the failure being signalled
    // later from the event loop and not within open() itself.
    EXPECT_TRUE(test::runToEnd(waitForSignal(&player, &MediaPlayer::openFailed, std::chrono::seconds(10))));
}

TEST_F(GeneratedVideo, debiansFfmpegFindsTheVideoAndItsLengthButNoVideoInAnEmptyOrTextFileOrInSound)
{
    FfmpegSettings settings;
    settings.program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const VideoProbe video = test::runToEnd(FfmpegRunner(settings).probeVideo(s_video));
    EXPECT_TRUE(video.hasVideoStream);
    EXPECT_TRUE(video.decodes);
    EXPECT_NEAR(video.durationSeconds, 2.0, 0.05);

    const QString empty = s_dir->filePath(QStringLiteral("empty.mp4"));
    const QString text = s_dir->filePath(QStringLiteral("text.mp4"));
    const QString sound = s_dir->filePath(QStringLiteral("sound.m4a"));
    for (const auto& [path, bytes] : {std::pair {empty, QByteArray()}, std::pair {text, QByteArray("just some words\n")}}) {
        // The file closes at the end of each round, which writes out its buffered bytes before the
        // probes below read it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QProcess ffmpeg;
    // A readable media file with sound alone: the probe must look for a video stream and not
    // merely for a file that ffmpeg can open.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=1", "-y", sound});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    for (const QString& path : {empty, text, sound}) {
        const VideoProbe probe = test::runToEnd(FfmpegRunner(settings).probeVideo(path));
        EXPECT_FALSE(probe.hasVideoStream) << path.toStdString();
        EXPECT_FALSE(probe.decodes) << path.toStdString();
        EXPECT_FALSE(probe.problem.isEmpty()) << path.toStdString();
    }
}

TEST_F(GeneratedVideo, debiansFfmpegGrabsAFrameOfTheVideoAsJpeg)
{
    FfmpegSettings settings;
    settings.program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QByteArray jpeg = test::runToEnd(FfmpegRunner(settings).captureFrame(s_video, 1));
    // Naming the format rules out another picture type: anything but a JPEG gives a null image,
    // whose size is 0 × 0.
    const QImage frame = QImage::fromData(jpeg, "JPEG");
    EXPECT_EQ(frame.size(), QSize(320, 240));
}

} // namespace
} // namespace ltt::desktop
