#pragma once

#include "desktop/media_player.h"

#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt {
class AppIconButton;
class Subscription;
}
namespace ltt::desktop {
class VideoPlayerView;
}

namespace ltt::publish {

// The file-type filter of the dialogs that choose a work's video.
[[nodiscard]] QString videoFileDialogFilter();

// The video of a video post in the publish page: played in a 373 px box; once the player knows
// the video it tells the owner {"path", "width", "height", "duration"} (seconds, a real number).
class PublishVideoField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 373;
    static const QString kMissingTitle;
    static const QString kMissingText;
    using OnVideoInfo = std::function<void(const QVariantMap& info)>;

    struct Options {
        desktop::MediaPlayer::Options player;
        // Shows the "Video Error" alert; a message box on the field when none (tests record it).
        std::function<void(const QString& title, const QString& text)> alert;
        // "libmpv" players are shown in a view; other outputs (tests) show none.
        bool showVideo = true;
        // The platform's file dialog for video files when none; "" when cancelled.
        std::function<QString()> pickVideo;
        // Shows why a chosen file was refused; a toast when none.
        std::function<void(const QString& message)> refused;
    };

    PublishVideoField(QString videoPath, OnVideoInfo onVideoInfo, Options options, QWidget* parent = nullptr);
    PublishVideoField(QString videoPath, OnVideoInfo onVideoInfo, QWidget* parent = nullptr)
        : PublishVideoField(std::move(videoPath), std::move(onVideoInfo), Options {}, parent) {}
    ~PublishVideoField() override;

    void openVideo(const QString& path);
    // Another video from the file dialog; a cancelled dialog changes nothing, and a file that is
    // no readable video is refused with a message naming it (the one played stays).
    QCoro::Task<> pickPublishVideo();
    void togglePlaying();
    desktop::MediaPlayer* player() const { return m_player; }
    bool isPlaying() const { return m_playing; }
Q_SIGNALS:
    // A chosen file was refused; the played video stays.
    void videoRefused(const QString& path, const QString& message);

public:
    AppIconButton* playButton() const { return m_playButton; }

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    OnVideoInfo m_onVideoInfo;
    Options m_options;
    desktop::MediaPlayer* m_player = nullptr;
    desktop::VideoPlayerView* m_view = nullptr;
    AppIconButton* m_playButton = nullptr;
    bool m_playing = false;
    std::unique_ptr<Subscription> m_sizes;
};

using GeneralVideoInput = PublishVideoField;

} // namespace ltt::publish
