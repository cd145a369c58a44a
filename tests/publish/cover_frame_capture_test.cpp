/*
 * Runs the capture of video frames through FFmpeg: single frames near the end, a strip of
 * thumbnails, and the frame behind a moving slider. Each test passes in a capture function from
 * recordingCapture(), which notes the asked second and then runs a chosen program: the real
 * ffmpeg, a wrapper that writes down its arguments, or a script that fails or stalls on demand.
 * The test videos are made once and shared by the suite, while scripts, asked seconds and the
 * finished count are fresh for each test.
 */
#include "desktop/ffmpeg_runner.h"
#include "desktop/run_to_end.h"
#include "publish/cover_frame_capture.h"
#include "publish/cover_geometry.h"
#include "publish_test_video.h"
#include "support/spin.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::makeTestVideo;
using test::writeScript;

// A JPEG begins with the bytes FF D8. They are read as uchar because a signed char holding FF
// would be -1 and never equal 0xFF. A missing result or one of three bytes or fewer is no JPEG.
bool isJpeg(const std::optional<QByteArray>& bytes)
{
    return bytes && bytes->size() > 3 && uchar(bytes->at(0)) == 0xFF && uchar(bytes->at(1)) == 0xD8;
}

class CoverFrameCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_sevenSeconds = makeTestVideo(*s_dir, 7);
        s_twentySeconds = makeTestVideo(*s_dir, 20);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes its folder, so the shared videos must not be
        // used after this.
        delete s_dir;
        s_dir = nullptr;
    }

    // Captures through a runner of `program`, recording each asked second.
    FrameCapture recordingCapture(const QString& program)
    {
        desktop::FfmpegSettings settings;
        settings.program = program;
        settings.runTimeout = std::chrono::seconds(30);
        // A second is noted when its capture begins, and m_finished grows only once the runner has
        // given its result, so a test can tell started from ended. The runner is a local of the
        // coroutine and so lives across the co_await.
        return [this, settings](QString videoPath, int seconds) -> QCoro::Task<QByteArray> {
            m_asked.push_back(seconds);
            desktop::FfmpegRunner runner(settings);
            auto task = runner.captureFrame(videoPath, seconds);
            QByteArray jpeg = co_await task;
            ++m_finished;
            co_return jpeg;
        };
    }
    FrameCapture realCapture() { return recordingCapture(QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))); }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_sevenSeconds;
    static inline QString s_twentySeconds;
    QTemporaryDir m_scripts;
    std::vector<int> m_asked;
    int m_finished = 0;
};

TEST_F(CoverFrameCaptureTest, aCaptureAt12SecondsRunsFfmpegWithTheFrameArgumentsAndGivesAJpeg)
{
    // The real program behind a script that first writes down its arguments, one a line.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString argsFile = m_scripts.filePath(QStringLiteral("args"));
    // `exec` puts the real program in the shell's place, so its output and exit code reach the
    // runner unchanged after the arguments are written.
    const QString wrapper = writeScript(m_scripts, QStringLiteral("ffmpeg"),
                                        "printf '%s\\n' \"$@\" > '" + argsFile.toUtf8() + "'\nexec '" + ffmpeg.toUtf8() + "' \"$@\"");

    const std::optional<QByteArray> jpeg =
        ltt::test::runToEnd(captureFrameNearEnd(recordingCapture(wrapper), s_twentySeconds, 12, 20));
    EXPECT_TRUE(isJpeg(jpeg));

    QFile file(argsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // -ss stands before -i, so FFmpeg seeks in the input. pipe:1 sends the picture to standard
    // output and not to a file.
    EXPECT_EQ(args, (QStringList {"-ss", "12", "-i", s_twentySeconds, "-frames:v", "1", "-q:v", "3", "-f", "image2pipe",
                                  "-c:v", "mjpeg", "pipe:1"}));
}

TEST_F(CoverFrameCaptureTest, aSevenSecondVideoGivesTenThumbnailsTheLastTakenJustBeforeTheEnd)
{
    const std::vector<int> times = stripFrameTimes(7.0);
    const auto frames = ltt::test::runToEnd(captureStripFrames(realCapture(), s_sevenSeconds, times, 7));

    ASSERT_EQ(frames.size(), 10u);
    for (const auto& frame : frames)
        EXPECT_TRUE(isJpeg(frame));
    // Nine at 0 s and one at 7 s; FFmpeg has no frame at the very end, so 7 s is retried at 6 s.
    EXPECT_EQ(std::vector<int>(m_asked.begin(), m_asked.begin() + 10), (std::vector<int> {0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    // Ten strip times plus one retry, which comes after all the others.
    EXPECT_EQ(m_asked.size(), 11u);
    EXPECT_EQ(m_asked.back(), 6);
}

TEST_F(CoverFrameCaptureTest, aFailedThumbnailIsMissingAloneAndTheOthersFollowInOrder)
{
    // "$2" is the value after -ss, the asked second. At 5 the script fails; otherwise it prints FF
    // D8 FF E0, written in octal, and then the second, so each result shows which call made it.
    const QString program = writeScript(m_scripts, QStringLiteral("ffmpeg"),
                                        "if [ \"$2\" = 5 ]; then echo 'cannot seek' >&2; exit 3; fi\n"
                                        "printf '\\377\\330\\377\\340frame%s' \"$2\"");
    const auto frames = ltt::test::runToEnd(captureStripFrames(recordingCapture(program), s_twentySeconds, {4, 5, 6}, 20));

    ASSERT_EQ(frames.size(), 3u);
    // The literal is split because a hex escape takes every hex digit that follows: "\xe0frame4"
    // would swallow the "f".
    EXPECT_EQ(frames[0], QByteArray("\xff\xd8\xff\xe0" "frame4"));
    EXPECT_FALSE(frames[1].has_value());
    EXPECT_EQ(frames[2], QByteArray("\xff\xd8\xff\xe0" "frame6"));
    EXPECT_EQ(m_asked, (std::vector<int> {4, 5, 6})); // only a failure at the end is retried
}

TEST_F(CoverFrameCaptureTest, quickSliderMovesCaptureOnceAtTheLastPosition)
{
    SliderFrameCapture slider(realCapture());
    slider.setVideo(s_twentySeconds, 20.0);
    QSignalSpy captured(&slider, &SliderFrameCapture::frameCaptured);

    // The requests follow each other without the event loop running in between, so 3 and 8 are
    // replaced before any capture starts.
    for (int second : {3, 8, 11})
        slider.request(second);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return captured.count() == 1; }));

    EXPECT_EQ(m_asked, (std::vector<int> {11}));
    EXPECT_EQ(captured.at(0).at(1).toInt(), 11);
    EXPECT_TRUE(isJpeg(captured.at(0).at(0).toByteArray()));
    EXPECT_FALSE(slider.isPending());
}

TEST_F(CoverFrameCaptureTest, aSlowEarlierSliderCaptureNeverOverridesALaterOne)
{
    // The capture at 1 s holds until the test lets it go.
    const QByteArray folder = m_scripts.path().toUtf8();
    // At second 1 the script reports that it runs and then waits for the release file, for at most
    // 600 rounds of 0.05 s, so it cannot hang for ever.
    const QString program = writeScript(
        m_scripts, QStringLiteral("ffmpeg"),
        "if [ \"$2\" = 1 ]; then touch '" + folder + "/started'; n=0;\n"
        "  while [ ! -e '" + folder + "/release' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done; fi\n"
        "printf '\\377\\330\\377\\340frame%s' \"$2\"");
    SliderFrameCapture slider(recordingCapture(program));
    slider.setVideo(s_twentySeconds, 20.0);
    QSignalSpy captured(&slider, &SliderFrameCapture::frameCaptured);

    slider.request(1);
    // The first capture must really be running before the second request; otherwise it would
    // merely be replaced, as in the test above.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return QFile::exists(m_scripts.filePath(QStringLiteral("started"))); }));
    slider.request(2);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return captured.count() == 1; }));
    QFile(m_scripts.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly);
    // Both captures have now ended, the slow one last. Events are processed once more so that a
    // late signal from it would still be counted below.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_finished == 2; }));
    QCoreApplication::processEvents();

    ASSERT_EQ(captured.count(), 1);
    EXPECT_EQ(captured.at(0).at(0).toByteArray(), QByteArray("\xff\xd8\xff\xe0" "frame2"));
    EXPECT_EQ(captured.at(0).at(1).toInt(), 2);
}

} // namespace
} // namespace ltt::publish
