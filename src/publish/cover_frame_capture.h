#pragma once

// How the cover tools take frames: the strip's thumbnails one by one (one failure costs one
// thumbnail, not the strip), the retry of a capture at the very end of a video, and the
// slider's debounced capture in which only the latest request sets the frame.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace ltt::publish {

// The JPEG at a whole second; throws on failure (desktop::captureVideoFrame by default).
using FrameCapture = std::function<QCoro::Task<QByteArray>(QString videoPath, int seconds)>;
FrameCapture defaultFrameCapture();

// FFmpeg gives no frame at the exact end of a whole-second video (a 7.000 s video at 7 s exits 0
// with nothing): a capture at or past the last whole second that fails is tried once more one
// second earlier. None when the capture failed; the failure is logged.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> captureFrameNearEnd(FrameCapture capture, QString videoPath,
                                                                          int seconds, int wholeDuration);

// One capture per time, strictly one after another, each on its own.
[[nodiscard]] QCoro::Task<std::vector<std::optional<QByteArray>>> captureStripFrames(FrameCapture capture,
                                                                                      QString videoPath,
                                                                                      std::vector<int> times,
                                                                                      int wholeDuration);

// The slider's frame: each request restarts a 400 ms quiet period; when it ends the player is
// sought (when a seek is given) and the frame captured. A capture that finishes after a later
// request was made is dropped.
class SliderFrameCapture : public QObject {
    Q_OBJECT
public:
    using Seek = std::function<QCoro::Task<void>(int seconds)>;

    explicit SliderFrameCapture(FrameCapture capture, QObject* parent = nullptr);

    void setVideo(const QString& videoPath, double durationSeconds);
    void setSeek(Seek seek) { m_seek = std::move(seek); }
    void request(int seconds);
    // Ends the pending quiet period; running captures finish unheard.
    void cancel();

    bool isPending() const;

Q_SIGNALS:
    void captureStarted(int seconds);
    void frameCaptured(const QByteArray& jpeg, int seconds);
    void captureFailed(int seconds);

private:
    QCoro::Task<void> run(int seconds, quint64 sequence);

    FrameCapture m_capture;
    Seek m_seek;
    QString m_videoPath;
    double m_duration = 0;
    QTimer* m_timer;
    int m_pendingSecond = 0;
    quint64 m_sequence = 0;
};

} // namespace ltt::publish
