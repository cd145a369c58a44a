/*
 * Fetches single video frames as JPEGs through a capture function supplied by the caller. An
 * exception becomes an empty result, a failure at the video's end gets one retry, and both the
 * strip and the slider take that path. The slider class restarts a timer on each request, then
 * seeks, captures and compares sequence numbers before it emits a result. The video has to be set
 * before the timer ends, because path and duration are copied at that point.
 */
#include "publish/cover_frame_capture.h"

#include "core/logging.h"
#include "desktop/ffmpeg_runner.h"
#include "publish/cover_geometry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace ltt::publish {

namespace {

// Answers none instead of throwing, so that the caller may await again outside a handler.
QCoro::Task<std::optional<QByteArray>> tryCapture(const FrameCapture& capture, const QString& videoPath, int seconds)
{
    // videoPath is read again after the await, when a failure is logged, so the referenced objects
    // must outlive this task; captureFrameNearEnd keeps them in its own coroutine frame.
    try {
        auto task = capture(videoPath, seconds);
        QByteArray jpeg = co_await task;
        co_return std::optional<QByteArray>(std::move(jpeg));
    } catch (const std::exception& error) {
        logWarn(QStringLiteral("[cover] frame capture at %1 s of %2 failed: %3")
                    .arg(seconds)
                    .arg(videoPath, QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace

FrameCapture defaultFrameCapture()
{
    return [](QString videoPath, int seconds) { return desktop::captureVideoFrame(std::move(videoPath), seconds); };
}

QCoro::Task<std::optional<QByteArray>> captureFrameNearEnd(FrameCapture capture, QString videoPath, int seconds,
                                                           int wholeDuration)
{
    auto first = tryCapture(capture, videoPath, seconds);
    std::optional<QByteArray> jpeg = co_await first;
    // In a 7.0 s video a failure at second 7 is retried at 6, while one at second 5 is final.
    // Below one whole second there is no earlier second to try.
    if (jpeg || seconds < wholeDuration || wholeDuration < 1)
        co_return jpeg;
    auto again = tryCapture(capture, videoPath, wholeDuration - 1);
    co_return co_await again;
}

QCoro::Task<std::vector<std::optional<QByteArray>>> captureStripFrames(FrameCapture capture, QString videoPath,
                                                                       std::vector<int> times, int wholeDuration)
{
    std::vector<std::optional<QByteArray>> frames;
    frames.reserve(times.size());
    // A failure still adds an empty entry, so result i belongs to times[i].
    for (int second : times) {
        auto task = captureFrameNearEnd(capture, videoPath, second, wholeDuration);
        frames.push_back(co_await task);
    }
    co_return frames;
}

SliderFrameCapture::SliderFrameCapture(FrameCapture capture, QObject* parent)
    : QObject(parent), m_capture(std::move(capture)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(CoverMetrics::kSliderDebounceMs);
    connect(m_timer, &QTimer::timeout, this, [this] { run(m_pendingSecond, m_sequence); });
}

void SliderFrameCapture::setVideo(const QString& videoPath, double durationSeconds)
{
    m_videoPath = videoPath;
    m_duration = durationSeconds;
}

void SliderFrameCapture::request(int seconds)
{
    // Raised at once rather than when the timer fires, so a capture already running is outdated
    // from this moment.
    ++m_sequence;
    m_pendingSecond = seconds;
    m_timer->start();
}

void SliderFrameCapture::cancel()
{
    ++m_sequence;
    m_timer->stop();
}

bool SliderFrameCapture::isPending() const
{
    return m_timer->isActive();
}

QCoro::Task<void> SliderFrameCapture::run(int seconds, quint64 sequence)
{
    // The object can be destroyed during either await. The local copies keep the capture
    // independent of it, and self is tested before members are used again.
    QPointer<SliderFrameCapture> self(this);
    const FrameCapture capture = m_capture;
    const QString videoPath = m_videoPath;
    const int wholeDuration = int(m_duration);
    Q_EMIT captureStarted(seconds);
    if (m_seek) {
        auto seek = m_seek(seconds);
        co_await seek;
        if (!self)
            co_return;
    }
    logDebug(QStringLiteral("peekTime: %1").arg(seconds));
    QElapsedTimer clock;
    clock.start();
    auto task = captureFrameNearEnd(capture, videoPath, seconds, wholeDuration);
    const std::optional<QByteArray> jpeg = co_await task;
    logDebug(QStringLiteral("captureSingleFrame time cost: %1ms").arg(clock.elapsed()));
    // If second 3 was requested as number 1 and second 5 as number 2, a late result for 3 is
    // dropped, success or failure alike.
    if (!self || sequence != self->m_sequence)
        co_return;
    if (jpeg)
        Q_EMIT self->frameCaptured(*jpeg, seconds);
    else
        Q_EMIT self->captureFailed(seconds);
}

} // namespace ltt::publish

#include "moc_cover_frame_capture.cpp"
