/*
 * Hosts a media player in a fixed-height box with a play button, and lets a click choose another
 * file. Paths from the constructor and from the file dialog both end in openVideo(), but only
 * chosen files first pass the asynchronous check. Size reports from the player are turned into the
 * info map for the owner. If the player cannot be made, m_player and the button stay null, and the
 * other methods test for that.
 */
#include "publish/publish_video_field.h"

#include "core/logging.h"
#include "core/stream.h"
#include "desktop/video_player_view.h"
#include "kit/buttons.h"
#include "kit/toasts.h"
#include "publish/state/video_file_check.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>

namespace ltt::publish {

const QString PublishVideoField::kMissingTitle = QStringLiteral("Video Error");
const QString PublishVideoField::kMissingText = QStringLiteral("The selected video does not exist.");

QString videoFileDialogFilter()
{
    // This only narrows what the dialog lists; pickPublishVideo() still checks the file itself.
    return QStringLiteral("视频文件 (*.mp4 *.mov *.m4v *.avi *.mkv *.flv *.wmv *.webm)");
}

namespace {
constexpr int kPlayButtonSize = 36;
const QString kPlayIcon = QStringLiteral("assets/icons/24x/video_play.svg");
const QString kPauseIcon = QStringLiteral("assets/icons/24x/video_pause.svg");
}

PublishVideoField::PublishVideoField(QString videoPath, OnVideoInfo onVideoInfo, Options options, QWidget* parent)
    : QWidget(parent), m_onVideoInfo(std::move(onVideoInfo)), m_options(std::move(options))
{
    setFixedHeight(kHeight);
    try {
        desktop::initMediaLibrary();
        m_player = new desktop::MediaPlayer(m_options.player, this);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[publish] the media player could not be made"), error);
        // The field remains as an empty box: without a player there is no view, button or
        // subscription.
        return;
    }
    // Made before the play button, so the button is stacked above the picture.
    if (m_options.showVideo && m_options.player.videoOutput == QLatin1String("libmpv"))
        m_view = new desktop::VideoPlayerView(m_player, this);
    AppIconButton::Options look;
    look.color = QColor(0, 0, 0, 110);
    look.hoverColor = QColor(0, 0, 0, 160);
    look.iconSize = 20;
    m_playButton = new AppIconButton(kPlayButtonSize, kPlayIcon, [this] { togglePlaying(); }, look, this);
    // Subscribed before openVideo() below, so that the first report of the initial video is not
    // missed.
    m_sizes = std::make_unique<Subscription>(m_player->videoSizes().subscribe([this](const desktop::VideoSizeReport& report) {
        if (!report.width || !m_onVideoInfo)
            return;
        // The values come from the player's state, not from the report. The duration is converted
        // from microseconds: 12'500'000 becomes 12.5 seconds.
        const desktop::MediaPlayerState& state = m_player->state();
        m_onVideoInfo(QVariantMap {{QStringLiteral("path"), state.path},
                                   {QStringLiteral("width"), state.width},
                                   {QStringLiteral("height"), state.height},
                                   {QStringLiteral("duration"), double(state.durationUs) / 1'000'000}});
    }));
    openVideo(videoPath);
}

PublishVideoField::~PublishVideoField()
{
    // The order matters: the subscription ends first, so no report reaches a half-destroyed field,
    // then the view goes while its player still exists, and the player is disposed last.
    m_sizes.reset();
    delete m_view;
    if (m_player)
        m_player->dispose();
}

void PublishVideoField::openVideo(const QString& path)
{
    if (path.isEmpty() || !m_player)
        return;
    // Also refuses a directory. The current video stays, and during construction the alert can
    // appear before the field is shown.
    if (!QFileInfo(path).isFile()) {
        logWarn(QStringLiteral("[publish] the video %1 does not exist").arg(path));
        if (m_options.alert)
            m_options.alert(kMissingTitle, kMissingText);
        else
            QMessageBox::warning(this, kMissingTitle, kMissingText, QMessageBox::Ok);
        return;
    }
    m_player->open(path);
    // Starts from the startPaused option again, whatever the button showed for the previous video.
    m_playing = !m_options.player.startPaused;
    m_playButton->setIcon(m_playing ? kPauseIcon : kPlayIcon);
}

void PublishVideoField::togglePlaying()
{
    if (!m_player || m_player->state().path.isEmpty())
        return;
    // The field keeps its own flag and does not read the state back from the player, so flag,
    // player and icon have to change together.
    m_playing = !m_playing;
    m_player->setPaused(!m_playing);
    m_playButton->setIcon(m_playing ? kPauseIcon : kPlayIcon);
}

QCoro::Task<> PublishVideoField::pickPublishVideo()
{
    const QString path = m_options.pickVideo ? m_options.pickVideo()
                                             : QFileDialog::getOpenFileName(this, QString(), QString(), videoFileDialogFilter());
    if (path.isEmpty())
        co_return;
    logDebug(QStringLiteral("Video picked: ") + path);
    // The field can be destroyed while the check is awaited. The path lives in the coroutine and
    // survives, but members may be touched only after self has been tested.
    QPointer<PublishVideoField> self(this);
    auto checking = videoFileProblem(path);
    const std::optional<QString> problem = co_await std::move(checking);
    if (!self)
        co_return;
    if (problem) {
        logWarn(QStringLiteral("[publish] the chosen video %1 is refused: %2").arg(path, *problem));
        if (m_options.refused)
            m_options.refused(*problem);
        else
            showErrorToast(this, *problem);
        // Sent whether the message went to the callback or to a toast.
        Q_EMIT videoRefused(path, *problem);
        co_return;
    }
    openVideo(path);
}

void PublishVideoField::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must still be inside the box, so dragging out cancels the click. The returned
    // task is dropped; the coroutine runs on without it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pickPublishVideo();
}

void PublishVideoField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.12)));
    p.setPen(QPen(QColor(0, 0, 0, int(255 * 0.54)), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PublishVideoField::resizeEvent(QResizeEvent*)
{
    // One pixel is left free on each side so the painted outline stays visible.
    if (m_view)
        m_view->setGeometry(rect().adjusted(1, 1, -1, -1));
    // Centres the button: in a box 400 wide and 373 high it lands at 182, 168.
    if (m_playButton)
        m_playButton->move((width() - kPlayButtonSize) / 2, (height() - kPlayButtonSize) / 2);
}

} // namespace ltt::publish

#include "moc_publish_video_field.cpp"
