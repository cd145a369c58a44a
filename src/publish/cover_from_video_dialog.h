#pragma once

#include "desktop/media_player.h"
#include "publish/cover_frame_capture.h"

#include <QByteArray>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace ltt {
class Spinner;
class Subscription;
}

namespace ltt::publish {

class CoverCropBox;
class CoverFrameStrip;

struct CoverFromVideoDialogOptions {
    FrameCapture capture = defaultFrameCapture();
    // The player is there for the duration and for seeking; its picture and sound stay hidden.
    desktop::MediaPlayer::Options player {QStringLiteral("null"), QStringLiteral("null"), false, true};
};

// The content of the cover edit dialog: a strip of ten frames of the video with a marker, the
// frame at the marker in a 3:4 crop box, and the cropped cover in two phone previews.
class CoverFromVideoDialog : public QWidget {
    Q_OBJECT
public:
    using Options = CoverFromVideoDialogOptions;
    static const QString kStripFailedText;

    CoverFromVideoDialog(QString videoPath, Options options = {}, QWidget* parent = nullptr);
    ~CoverFromVideoDialog() override;

    bool isLoading() const { return m_loading; }
    // A missing thumbnail is an empty entry.
    const std::vector<QByteArray>& frames() const { return m_frames; }
    const QByteArray& selectedFrame() const { return m_selectedFrame; }
    const QByteArray& croppedCover() const { return m_croppedCover; }
    QString timeText() const { return m_timeText; }
    double durationSeconds() const { return m_duration; }
    bool stripFailed() const { return m_stripFailed; }
    double markerX() const { return m_markerX; }

    // Ends the pending seek and render and lets the player go; the dialog around it has closed.
    void stop();
    bool isStopped() const { return m_stopped; }

    // The marker's left edge on the strip, limited to the 0–360 track.
    void setMarkerX(double x);
    CoverCropBox* cropBox() const { return m_cropBox; }
    CoverFrameStrip* strip() const { return m_strip; }
    desktop::MediaPlayer* player() const { return m_player; }

Q_SIGNALS:
    void stripReady();
    void selectedFrameChanged();
    void croppedCoverChanged();

private:
    void onVideoSize(const desktop::VideoSizeReport& report);
    QCoro::Task<void> makeStrip(double duration);
    void setSelectedFrame(const QByteArray& jpeg);
    void updateLoadingView();

    QString m_videoPath;
    Options m_options;
    desktop::MediaPlayer* m_player;
    std::unique_ptr<Subscription> m_sizes;
    SliderFrameCapture* m_slider;
    bool m_stripStarted = false;
    bool m_stopped = false;
    bool m_loading = true;
    bool m_stripFailed = false;
    double m_duration = 0;
    double m_markerX = 0;
    std::vector<QByteArray> m_frames;
    QByteArray m_selectedFrame;
    QByteArray m_croppedCover;
    QString m_timeText = QStringLiteral("00:00");
    Spinner* m_spinner;
    QLabel* m_error;
    CoverCropBox* m_cropBox;
    CoverFrameStrip* m_strip;
};

} // namespace ltt::publish
