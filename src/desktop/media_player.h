#pragma once

// Video playback over libmpv: publish previews and the cover-from-video dialog. Frames for covers
// are taken with the FFmpeg program, not here.

#include "core/stream.h"
#include "models/value_record.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

struct mpv_handle;

namespace ltt::desktop {

// Makes the library ready once per run (libmpv needs the C numeric locale). On failure prints a
// help text to the console and rethrows.
void initMediaLibrary();

struct MediaPlayerState {
    qint64 durationUs = 0;
    int width = 0;
    int height = 0;
    QString path;

    LTT_FIELDS(MediaPlayerState, durationUs, width, height, path)
    friend bool operator==(const MediaPlayerState&, const MediaPlayerState&) = default;
};

// A report with a width means the video has loaded.
struct VideoSizeReport {
    std::optional<int> width;
    std::optional<int> height;

    LTT_FIELDS(VideoSizeReport, width, height)
    friend bool operator==(const VideoSizeReport&, const VideoSizeReport&) = default;
};

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    struct Options {
        // "libmpv" renders through VideoPlayerView; "null" decodes without showing (tests).
        QString videoOutput = QStringLiteral("libmpv");
        // "" leaves libmpv's choice; "null" keeps tests silent.
        QString audioOutput;
        bool startPaused = false;
        bool muted = false;
    };

    explicit MediaPlayer(Options options, QObject* parent = nullptr);
    explicit MediaPlayer(QObject* parent = nullptr) : MediaPlayer(Options {}, parent) {}
    ~MediaPlayer() override;

    void open(const QString& path);
    // Completes when playback has restarted at the new position (or after a few seconds).
    [[nodiscard]] QCoro::Task<void> seek(double seconds);
    void setPaused(bool paused);
    void setMuted(bool muted);
    bool isPaused() const;
    bool isMuted() const;

    const MediaPlayerState& state() const { return m_state; }
    double positionSeconds() const;
    Stream<VideoSizeReport>& videoSizes() { return m_videoSizes; }

    // Releases the player; the owner calls it (the destructor does too). Later calls do nothing.
    void dispose();
    bool isDisposed() const { return m_handle == nullptr; }

    // For VideoPlayerView's render context.
    mpv_handle* handle() const { return m_handle; }

Q_SIGNALS:
    void stateChanged();
    void seekFinished();
    // Opening failed (missing file, unreadable media).
    void openFailed(const QString& reason);
    // Before the handle goes: render contexts made on it must be freed now.
    void aboutToDispose();

private Q_SLOTS:
    void drainEventsQueued();

private:
    void drainEvents();
    void reportSizeWhenSettled();
    void handlePropertyChange(const char* name, int format, void* data);

    mpv_handle* m_handle = nullptr;
    MediaPlayerState m_state;
    quint64 m_lastReplyId = 0;
    quint64 m_seekReply = 0;
    bool m_awaitingRestart = false;
    Stream<VideoSizeReport> m_videoSizes;
    std::pair<int, int> m_reportedSize {0, 0};
};

} // namespace ltt::desktop
