/*
 * Draws a generated clip of colour bars in a VideoPlayerView and checks the picture and the
 * release of the view's render context. The view is built on the player and shown before the clip
 * is opened, then the tests wait for frameRendered until enough frames are counted. One test
 * samples colours from the framebuffer; the other swaps the view while the player lives on.
 */
#include "desktop/media_player.h"
#include "desktop/run_to_end.h"
#include "desktop/signal_waiter.h"
#include "desktop/video_player_view.h"
#include "support/screenshots.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ltt::desktop {
namespace {

using namespace std::chrono_literals;

// Two seconds of colour bars.
QString barsVideo(const QTemporaryDir& dir)
{
    const QString video = dir.filePath(QStringLiteral("bars.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                             "smptebars=duration=2:size=320x240:rate=25", "-pix_fmt", "yuv420p", "-y", video});
    // An empty path stands for a failed or overlong run of ffmpeg; the callers assert against it.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return {};
    return video;
}

// Waits at most twice per wanted frame, 2 seconds each: up to 4 waits or 8 seconds for 2 frames.
// The view's counter decides, so the outcome of a single wait is ignored.
bool rendersFrames(VideoPlayerView& view, int frames)
{
    for (int i = 0; i < 2 * frames && view.framesRendered() < frames; ++i)
        (void)test::runToEnd(waitForSignal(&view, &VideoPlayerView::frameRendered, 2s));
    return view.framesRendered() >= frames;
}

TEST(VideoPlayerView, rendersTheVideoThroughLibmpvIntoItsOpenGlWidget)
{
    QTemporaryDir dir;
    const QString video = barsVideo(dir);
    ASSERT_FALSE(video.isEmpty());

    MediaPlayer player(MediaPlayer::Options {QStringLiteral("libmpv"), QStringLiteral("null"), false, true});
    // Declared after the player it points to, and so destroyed before it.
    VideoPlayerView view(&player);
    view.resize(320, 240);
    view.show();
    player.open(video);

    // A few frames, so that the picture rather than the first clear is on screen.
    for (int i = 0; i < 10 && view.framesRendered() < 5; ++i)
        (void)test::runToEnd(waitForSignal(&view, &VideoPlayerView::frameRendered, 2s));
    ASSERT_GE(view.framesRendered(), 1);

    const QImage frame = view.grabFramebuffer();
    frame.save(ltt::test::galleryFile(QStringLiteral("ltt-video-view.png")));
    int coloured = 0;
    // For a grab 320 pixels wide this samples x = 5, 25, … 305, sixteen points at a quarter of the
    // height, where the tall bars are. Grey and black fall below the limits, so a view that was
    // merely cleared to black counts 0.
    for (int x = 5; x < frame.width(); x += 20) {
        const QColor c = frame.pixelColor(x, frame.height() / 4);
        if (c.saturation() > 80 && c.value() > 80)
            ++coloured;
    }
    EXPECT_GT(coloured, 3) << "the colour bars should be visible";
    player.dispose();
}

// libmpv takes one render context per player: a second view can draw only once the first has
// given its context back.
TEST(VideoPlayerView, aViewThatEndsWhileThePlayerPlaysReleasesItsRenderContextForTheNext)
{
    QTemporaryDir dir;
    const QString video = barsVideo(dir);
    ASSERT_FALSE(video.isEmpty());
    MediaPlayer player(MediaPlayer::Options {QStringLiteral("libmpv"), QStringLiteral("null"), false, true});
    auto first = std::make_unique<VideoPlayerView>(&player);
    first->resize(320, 240);
    first->show();
    player.open(video);
    ASSERT_TRUE(rendersFrames(*first, 2));
    // The player is neither stopped nor disposed here: the view's own end has to give the context
    // back.
    first.reset();

    VideoPlayerView next(&player);
    next.resize(320, 240);
    next.show();
    EXPECT_TRUE(rendersFrames(next, 2));
    player.dispose();
}

} // namespace
} // namespace ltt::desktop
