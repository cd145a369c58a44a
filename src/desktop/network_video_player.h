#pragma once

// A network video played in a 16 : 9 box within the space it is given, scaled to fit on black,
// with its own controls along the bottom: play and pause, the position (a bar that seeks when
// clicked, and the time), and mute. One player per address: another video is another player.

#include "desktop/media_player.h"

#include <QString>
#include <QWidget>

class QPainter;
class QTimer;

namespace ltt::desktop {

class VideoPlayerView;

class NetworkVideoPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlsHeight = 36;
    static constexpr int kPositionRefreshMs = 250;

    struct Options {
        MediaPlayer::Options player;
        // "libmpv" players are shown in a view; without one (tests) the box stays black.
        bool showVideo = true;
    };

    NetworkVideoPlayer(QString url, Options options, QWidget* parent = nullptr);
    explicit NetworkVideoPlayer(QString url, QWidget* parent = nullptr) : NetworkVideoPlayer(std::move(url), Options {}, parent) {}
    ~NetworkVideoPlayer() override;

    const QString& url() const { return m_url; }
    // None when libmpv could not make a player (logged); the box then stays black.
    MediaPlayer* player() const { return m_player; }
    // The 16 : 9 box the video is drawn in.
    QRect videoBox() const;
    // The controls, for tests: they act as a click on them does.
    void togglePlaying();
    void toggleMuted();
    bool isPlaying() const { return m_playing; }
    bool isMuted() const { return m_muted; }
    // "m:ss / m:ss"
    QString positionText() const;

    // The bar of the controls, above the video.
    QWidget* controls() const { return m_controls; }
    // A click on the bar at `at` (in the player's coordinates).
    void clickControls(const QPoint& at);
    void paintControls(QPainter& p);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRect controlsRect() const;
    QRect playButtonRect() const;
    QRect muteButtonRect() const;
    QRect progressRect() const;

    QString m_url;
    Options m_options;
    MediaPlayer* m_player = nullptr;
    VideoPlayerView* m_view = nullptr;
    QWidget* m_controls = nullptr;
    QTimer* m_refresh = nullptr;
    bool m_playing = false;
    bool m_muted = false;
};

} // namespace ltt::desktop
