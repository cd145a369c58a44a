/*
 * Paints a rounded box with a turning outline behind one child widget. A chain of single-shot
 * waits drives it: tick() arms the next wait, asks for a repaint of the outline's band alone and
 * emits a signal. No angle is stored; painting reads it from the timer source's clock through
 * value(). Hiding or destroying the frame cancels the wait held in m_nextTick, and showing it arms
 * one again.
 */
#include "studio/streaming/ui/streaming_text_frame.h"

#include "kit/painting.h"
#include "kit/theme.h"
#include "studio/streaming/ui/streaming_text_metrics.h"
#include "studio/streaming/ui/streaming_timer_source.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::studio {

using FrameMetrics = StreamingTextMetrics;

// Members are initialised in the order they are declared, so m_timers must stay before
// m_startedAt, which reads the clock from it.
StreamingTextFrame::StreamingTextFrame(QWidget* child, std::optional<bool> dark, int padding,
                                       std::shared_ptr<StreamingTimerSource> timers, QWidget* parent)
    : QWidget(parent), m_child(child), m_dark(dark.value_or(isDarkTheme())), m_padding(qMax(0, padding)),
      m_timers(timers ? std::move(timers) : StreamingTimerSource::system()), m_startedAt(m_timers->now())
{
    auto* layout = new QVBoxLayout(this);
    const int inset = FrameMetrics::kFrameMargin + m_padding;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
    scheduleTick();
}

StreamingTextFrame::~StreamingTextFrame()
{
    m_nextTick.cancel();
}

double StreamingTextFrame::value() const
{
    const qint64 elapsed = qMax<qint64>(0, m_timers->now() - m_startedAt);
    // With a turn of 3000 ms, 7500 ms elapsed leave 1500, so 0.5; the largest value is 2999/3000,
    // never 1.
    return double(elapsed % FrameMetrics::kFrameTurnMs) / FrameMetrics::kFrameTurnMs;
}

void StreamingTextFrame::scheduleTick()
{
    // The constructor, showEvent() and tick() all come here; the check keeps a show soon after
    // construction from starting a second chain.
    if (!m_nextTick.isActive())
        m_nextTick = m_timers->singleShot(FrameMetrics::kFrameTickMs, [this] { tick(); });
}

void StreamingTextFrame::tick()
{
    // This wait has fired; an empty handle lets scheduleTick() arm the next one.
    m_nextTick = Subscription();
    // Made inside a page not shown yet: the first show starts it again.
    if (!isVisible())
        return;
    // Armed before the signal, so a slot that hides the frame cancels this wait too.
    scheduleTick();
    update(outlineRegion());
    Q_EMIT ticked();
}

QRegion StreamingTextFrame::outlineRegion() const
{
    // Only the outline turns: the text inside, a long creation's many lines, is not painted again
    // 60 times a second for it. Along the sides the stroke lies a few pixels into the box; at the
    // corners it bends in by its radius.
    const int margin = FrameMetrics::kFrameMargin;
    const QRect box = rect().adjusted(margin, margin, -margin, -margin);
    const int side = int(std::ceil(FrameMetrics::kFrameRingInset + RotatingGradientPainter::kStrokeWidth)) + 2;
    const int corner = int(std::ceil(FrameMetrics::kFrameRingInset + RotatingGradientPainter::kRadius)) + 2;
    // The two rectangles cut out form a cross, which leaves the side bands and four corner
    // squares. In a box too small for them they are empty, and the whole box is repainted.
    QRegion region(box.adjusted(-1, -1, 1, 1));
    region -= QRegion(box.adjusted(side, corner, -side, -corner));
    region -= QRegion(box.adjusted(corner, side, -corner, -side));
    return region;
}

void StreamingTextFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleTick();
}

void StreamingTextFrame::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_nextTick.cancel();
}

void StreamingTextFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = FrameMetrics::kFrameMargin;
    // The same box as in outlineRegion(): change both together, or a tick repaints the wrong band.
    const QRectF box = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors().surface);
    painter.drawRoundedRect(box, FrameMetrics::kFrameRadius, FrameMetrics::kFrameRadius);
    RotatingGradientPainter::paint(painter, box, value(), m_dark, FrameMetrics::kFrameRingInset);
}

} // namespace ltt::studio

#include "moc_streaming_text_frame.cpp"
