/*
 * Shows a video from an address with a bar of controls drawn over its lower edge. The geometry is
 * derived from the widget's size on demand, in the widget's own coordinates, and painting and hit
 * testing share the same rectangles. The bar is a child widget that hands its paint and click
 * events back to the player widget. A timer and the media player's state changes repaint it. When
 * no media player could be made, the child pointers stay null and the widget is plain black.
 */
#include "desktop/network_video_player.h"

#include "core/logging.h"
#include "desktop/video_player_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace ltt::desktop {

namespace {

// Cuts off fractions and raises negative values to 0: 125.9 gives "2:05". Minutes do not roll over
// into hours, so 3725 gives "62:05".
QString clockText(double seconds)
{
    const int whole = std::max(0, int(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Draws two bars while playing and a triangle otherwise, showing what a click will do. It fills
// with the painter's current brush, so the caller sets brush and pen first.
void paintPlayGlyph(QPainter& p, const QRectF& box, bool playing)
{
    const QRectF glyph = box.adjusted(box.width() * 0.3, box.height() * 0.28, -box.width() * 0.3, -box.height() * 0.28);
    if (playing) {
        const double bar = glyph.width() * 0.34;
        p.drawRect(QRectF(glyph.left(), glyph.top(), bar, glyph.height()));
        p.drawRect(QRectF(glyph.right() - bar, glyph.top(), bar, glyph.height()));
        return;
    }
    QPainterPath triangle;
    triangle.moveTo(glyph.topLeft());
    triangle.lineTo(glyph.right(), glyph.center().y());
    triangle.lineTo(glyph.bottomLeft());
    triangle.closeSubpath();
    p.drawPath(triangle);
}

void paintSpeakerGlyph(QPainter& p, const QRectF& box, bool muted)
{
    const QRectF glyph = box.adjusted(box.width() * 0.25, box.height() * 0.3, -box.width() * 0.25, -box.height() * 0.3);
    QPainterPath speaker;
    speaker.moveTo(glyph.left(), glyph.top() + glyph.height() * 0.3);
    speaker.lineTo(glyph.left() + glyph.width() * 0.3, glyph.top() + glyph.height() * 0.3);
    speaker.lineTo(glyph.left() + glyph.width() * 0.6, glyph.top());
    speaker.lineTo(glyph.left() + glyph.width() * 0.6, glyph.bottom());
    speaker.lineTo(glyph.left() + glyph.width() * 0.3, glyph.top() + glyph.height() * 0.7);
    speaker.lineTo(glyph.left(), glyph.top() + glyph.height() * 0.7);
    speaker.closeSubpath();
    p.drawPath(speaker);
    // The mark is stroked, not filled; save and restore keep its pen and brush from leaking into
    // what the caller paints next.
    p.save();
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    const QPointF mark(glyph.left() + glyph.width() * 0.85, glyph.center().y());
    if (muted) {
        p.drawLine(mark + QPointF(-3, -3), mark + QPointF(3, 3));
        p.drawLine(mark + QPointF(-3, 3), mark + QPointF(3, -3));
    } else {
        // Qt counts arc angles in sixteenths of a degree, so this runs from -60 to +60 degrees and
        // bulges away from the speaker.
        p.drawArc(QRectF(mark.x() - 6, mark.y() - 5, 8, 10), -60 * 16, 120 * 16);
    }
    p.restore();
}

// Over the video view, which paints everything beneath it: the controls need a widget of their own.
class VideoControlsBar : public QWidget {
public:
    explicit VideoControlsBar(NetworkVideoPlayer* owner) : QWidget(owner), m_owner(owner) { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // paintControls works in the owner's coordinates; the shift lines them up with this
        // widget's own origin.
        p.translate(-pos());
        m_owner->paintControls(p);
    }
    // Accepting the press makes this widget receive the release, and keeps the press from passing
    // on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        m_owner->clickControls(mapToParent(event->position().toPoint()));
    }

private:
    NetworkVideoPlayer* m_owner;
};

} // namespace

// A failure to make the media player is logged, not thrown. The constructor then returns early
// with m_player, m_view, m_controls and m_refresh null, which is why other methods test them.
NetworkVideoPlayer::NetworkVideoPlayer(QString url, Options options, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_options(std::move(options))
{
    setMinimumSize(160, 90);
    // Promises Qt that paintEvent covers the whole widget, so the background is not erased first;
    // paintEvent must go on filling all of rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
    try {
        initMediaLibrary();
        m_player = new MediaPlayer(m_options.player, this);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Video] the media player could not be made"), error);
        return;
    }
    if (m_options.showVideo && m_options.player.videoOutput == QLatin1String("libmpv"))
        m_view = new VideoPlayerView(m_player, this);
    m_controls = new VideoControlsBar(this);
    // Keeps the bar above the view, which would otherwise hide it.
    m_controls->raise();
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kPositionRefreshMs);
    connect(m_refresh, &QTimer::timeout, m_controls, qOverload<>(&QWidget::update));
    connect(m_player, &MediaPlayer::stateChanged, m_controls, qOverload<>(&QWidget::update));
    m_player->open(m_url);
    // From here on these flags hold what was last asked for; they are not read back from libmpv.
    m_playing = !m_options.player.startPaused;
    m_muted = m_options.player.muted;
    m_refresh->start();
}

NetworkVideoPlayer::~NetworkVideoPlayer()
{
    // The view goes while the media player it was built on still exists. Left to QObject, children
    // would be deleted only after this destructor.
    delete m_view;
    if (m_player)
        m_player->dispose();
}

// The largest 16 : 9 box that fits, centred: 800 x 600 gives 800 x 450 at y 75.
QRect NetworkVideoPlayer::videoBox() const
{
    QSize box(16, 9);
    box.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

QRect NetworkVideoPlayer::controlsRect() const
{
    const QRect box = videoBox();
    // QRect's bottom is the last row inside, hence the + 1: a box over rows 75 to 524 has its bar
    // on rows 489 to 524.
    return QRect(box.left(), box.bottom() - kControlsHeight + 1, box.width(), kControlsHeight);
}

QRect NetworkVideoPlayer::playButtonRect() const
{
    const QRect bar = controlsRect();
    return QRect(bar.left() + 4, bar.top(), kControlsHeight, kControlsHeight);
}

QRect NetworkVideoPlayer::muteButtonRect() const
{
    const QRect bar = controlsRect();
    return QRect(bar.right() - 4 - kControlsHeight, bar.top(), kControlsHeight, kControlsHeight);
}

// The track runs between the buttons, with 96 pixels kept free before the mute button for the
// time. An 800 pixel bar has it from x 47 with width 616; at 160 pixels nothing is left and the
// width is 0, not negative.
QRect NetworkVideoPlayer::progressRect() const
{
    const QRect bar = controlsRect();
    const int left = playButtonRect().right() + 8;
    const int right = muteButtonRect().left() - 96;
    return QRect(left, bar.center().y() - 2, std::max(0, right - left), 4);
}

void NetworkVideoPlayer::togglePlaying()
{
    if (!m_player)
        return;
    m_playing = !m_playing;
    m_player->setPaused(!m_playing);
    m_controls->update();
}

void NetworkVideoPlayer::toggleMuted()
{
    if (!m_player)
        return;
    m_muted = !m_muted;
    m_player->setMuted(m_muted);
    m_controls->update();
}

QString NetworkVideoPlayer::positionText() const
{
    const double position = m_player ? m_player->positionSeconds() : 0;
    const double duration = m_player ? double(m_player->state().durationUs) / 1'000'000 : 0;
    return clockText(position) + QStringLiteral(" / ") + clockText(duration);
}

void NetworkVideoPlayer::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(videoBox());
    if (m_controls)
        m_controls->setGeometry(controlsRect());
}

// The track is 4 pixels high but takes clicks 12 pixels above and below it. With the track at x 47
// and 616 wide, a click at x 355 is fraction 0.5, so a 120 second video seeks to 60. An unknown
// duration is 0 and seeks nowhere; the width test guards the division.
void NetworkVideoPlayer::clickControls(const QPoint& at)
{
    if (playButtonRect().contains(at)) {
        togglePlaying();
    } else if (muteButtonRect().contains(at)) {
        toggleMuted();
    } else if (m_player && progressRect().adjusted(0, -12, 0, 12).contains(at) && progressRect().width() > 0) {
        const double duration = double(m_player->state().durationUs) / 1'000'000;
        const double fraction = double(at.x() - progressRect().left()) / progressRect().width();
        if (duration > 0)
            (void)m_player->seek(std::clamp(fraction, 0.0, 1.0) * duration);
    }
}

void NetworkVideoPlayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void NetworkVideoPlayer::paintControls(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect bar = controlsRect();
    p.fillRect(bar, QColor(0, 0, 0, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    paintPlayGlyph(p, playButtonRect(), m_playing);
    paintSpeakerGlyph(p, muteButtonRect(), m_muted);
    const QRect track = progressRect();
    const double duration = m_player ? double(m_player->state().durationUs) / 1'000'000 : 0;
    // Without a known duration the bar stays empty; the clamp keeps the filled part inside the
    // track.
    const double fraction = duration > 0 && m_player ? std::clamp(m_player->positionSeconds() / duration, 0.0, 1.0) : 0;
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRoundedRect(track, 2, 2);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 2, 2);
    p.setPen(Qt::white);
    QFont font = this->font();
    font.setPixelSize(12);
    p.setFont(font);
    // The text starts 8 pixels after the track and ends just before the mute button, within the
    // space progressRect leaves free.
    p.drawText(QRect(track.right() + 8, bar.top(), muteButtonRect().left() - track.right() - 12, bar.height()),
               Qt::AlignVCenter | Qt::AlignLeft, positionText());
}

} // namespace ltt::desktop

#include "moc_network_video_player.cpp"
