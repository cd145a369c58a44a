/*
 * Lets the user choose a video cover: a player supplies duration and seeking, captured frames fill
 * the strip, and the selected frame goes to the crop box. The first usable size report starts the
 * strip, whose first good thumbnail becomes the selection. Later, marker moves pass through
 * setMarkerX to the debounced slider capture, whose result replaces the selection. Cropped covers
 * come back through a callback and are stored before the change is signalled.
 */
#include "publish/cover_from_video_dialog.h"

#include "core/logging.h"
#include "core/stream.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "publish/cover_crop_box.h"
#include "publish/cover_frame_strip.h"
#include "publish/cover_geometry.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::publish {

// Shown when the player cannot be made, the video cannot be opened, or not one thumbnail could be
// captured.
const QString CoverFromVideoDialog::kStripFailedText = QStringLiteral("无法截取视频画面，请检查视频文件后重试");

// m_slider is built from m_options.capture, so m_options must stay declared before it in the
// class.
CoverFromVideoDialog::CoverFromVideoDialog(QString videoPath, Options options, QWidget* parent)
    : QWidget(parent),
      m_videoPath(std::move(videoPath)),
      m_options(std::move(options)),
      m_player(nullptr),
      m_slider(new SliderFrameCapture(m_options.capture, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_spinner = new Spinner(32, 2, std::nullopt, this);
    m_error = new QLabel(kStripFailedText, this);
    m_error->setAlignment(Qt::AlignCenter);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, appColors().secondaryText);
    m_error->setPalette(palette);
    m_error->hide();
    m_cropBox = new CoverCropBox(
        [this](const QByteArray& jpeg) {
            m_croppedCover = jpeg;
            m_cropBox->setCroppedCover(jpeg);
            Q_EMIT croppedCoverChanged();
        },
        this);
    m_cropBox->hide();
    m_strip = new CoverFrameStrip([this](double x) { setMarkerX(x); }, this);
    m_strip->hide();
    column->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_error, 0, Qt::AlignCenter);
    column->addWidget(m_cropBox, 0, Qt::AlignCenter);
    column->addSpacing(10);
    column->addWidget(m_strip, 0, Qt::AlignCenter);

    // Only success is connected: after a failed capture the previous selection stays.
    connect(m_slider, &SliderFrameCapture::frameCaptured, this,
            [this](const QByteArray& jpeg, int) { setSelectedFrame(jpeg); });
    m_strip->setMarker(0, m_timeText);

    // On an exception m_player stays null, and the dialog shows its error text instead of failing
    // to construct.
    try {
        desktop::initMediaLibrary();
        m_player = new desktop::MediaPlayer(m_options.player, this);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[cover] the media player could not be made"), error);
    }
    if (!m_player) {
        m_stripFailed = true;
        updateLoadingView();
        return;
    }
    m_sizes = std::make_unique<Subscription>(
        m_player->videoSizes().subscribe([this](const desktop::VideoSizeReport& report) { onVideoSize(report); }));
    connect(m_player, &desktop::MediaPlayer::openFailed, this, [this](const QString& reason) {
        logWarn(QStringLiteral("[cover] the video %1 could not be opened: %2").arg(m_videoPath, reason));
        m_stripFailed = true;
        updateLoadingView();
    });
    // The seek may be asked for after the player is gone or disposed; it then does nothing and the
    // capture goes on without it.
    QPointer<desktop::MediaPlayer> player(m_player);
    m_slider->setSeek([player](int seconds) -> QCoro::Task<void> {
        if (player && !player->isDisposed()) {
            auto seek = player->seek(seconds);
            co_await seek;
        }
    });
    // Opened last, so that the size subscription and the failure handler are already in place.
    m_player->open(m_videoPath);
}

CoverFromVideoDialog::~CoverFromVideoDialog()
{
    // Child widgets are deleted later, by the base destructor, so stop() can still use them. It
    // may already have been called; the disposed check keeps the player from being disposed twice.
    stop();
}

void CoverFromVideoDialog::stop()
{
    // Set first: setMarkerX ignores calls from here on and cannot restart the slider's timer.
    m_stopped = true;
    m_slider->cancel();
    m_cropBox->cancelRender();
    m_sizes.reset();
    if (m_player && !m_player->isDisposed())
        m_player->dispose();
}

void CoverFromVideoDialog::onVideoSize(const desktop::VideoSizeReport& report)
{
    // Only the first report: every strip costs ten FFmpeg runs, and later reports (a seek, a
    // changed stream) do not change the frames.
    if (!report.width || m_stripStarted)
        return;
    m_stripStarted = true;
    // Microseconds to seconds: 7500000 gives 7.5.
    m_duration = double(m_player->state().durationUs) / 1000 / 1000;
    m_slider->setVideo(m_videoPath, m_duration);
    makeStrip(m_duration);
}

QCoro::Task<void> CoverFromVideoDialog::makeStrip(double duration)
{
    QPointer<CoverFromVideoDialog> self(this);
    auto task = captureStripFrames(m_options.capture, m_videoPath, stripFrameTimes(duration), int(duration));
    const std::vector<std::optional<QByteArray>> captured = co_await task;
    if (!self)
        co_return;
    m_frames.clear();
    // Missing thumbnails become empty arrays, which keeps every frame at its strip position.
    for (const auto& frame : captured)
        m_frames.push_back(frame.value_or(QByteArray()));
    const auto first = std::find_if(m_frames.begin(), m_frames.end(), [](const QByteArray& f) { return !f.isEmpty(); });
    m_loading = false;
    if (first == m_frames.end()) {
        logWarn(QStringLiteral("[cover] no frame of %1 could be captured").arg(m_videoPath));
        m_stripFailed = true;
        m_frames.clear();
    } else {
        m_strip->setFrames(m_frames);
        // Must precede updateLoadingView, which shows the crop box only when a frame is selected.
        setSelectedFrame(*first);
    }
    updateLoadingView();
    // Emitted after a failed strip too; listeners tell the cases apart with stripFailed().
    Q_EMIT stripReady();
}

void CoverFromVideoDialog::setSelectedFrame(const QByteArray& jpeg)
{
    m_selectedFrame = jpeg;
    m_strip->setSelectedFrame(jpeg);
    m_cropBox->setFrame(jpeg);
    Q_EMIT selectedFrameChanged();
}

void CoverFromVideoDialog::setMarkerX(double x)
{
    if (m_stopped)
        return;
    m_markerX = std::clamp(x, 0.0, CoverMetrics::kStripTrack);
    // With a 100 s video and the marker at 90 of 360 this is second 25. The label changes at once,
    // the frame only after the quiet period.
    const int second = stripSecond(m_duration, m_markerX);
    m_timeText = stripTimeLabel(second);
    m_strip->setMarker(m_markerX, m_timeText);
    m_slider->request(second);
}

void CoverFromVideoDialog::updateLoadingView()
{
    // Failure outranks loading, because m_loading is still true when the player could not be made
    // or opened.
    m_spinner->setVisible(m_loading && !m_stripFailed);
    m_error->setVisible(m_stripFailed);
    const bool ready = !m_stripFailed && !m_loading;
    m_cropBox->setVisible(ready && !m_selectedFrame.isEmpty());
    m_strip->setVisible(ready);
}

} // namespace ltt::publish

#include "moc_cover_from_video_dialog.cpp"
