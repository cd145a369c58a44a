/*
 * Drives a card's entrance from one value that runs from 0 to 1. The constructor hands out either
 * the rest values, and is done, or the start values, and then watches for the card's first paint;
 * play() notes the start time and tick() moves the value on until it reaches 1. Progress is read
 * from the clock and not counted in ticks, so late ticks do not lengthen the run.
 */
#include "virtual_humans/ui/card_entry_animation.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ltt::virtual_humans {

namespace {

constexpr double kSlideFrom = 30.0;
constexpr double kScaleFrom = 0.95;
constexpr int kFrameMs = 16;

double within(double t, double from, double to, double start, double end, const QEasingCurve& curve)
{
    // The ends are returned exactly, so the curve is asked between 0 and 1. The scale at t = 0.5
    // is (0.5 - 0.2) / 0.6, half of its own part.
    if (t <= start)
        return from;
    if (t >= end)
        return to;
    return from + (to - from) * curve.valueForProgress((t - start) / (end - start));
}

qint64 steadyNow()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

QEasingCurve CardEntryAnimationSettings::defaultCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.33, 1.0), QPointF(0.68, 1.0), QPointF(1.0, 1.0));
    return curve;
}

CardEntryValues cardEntryValuesAt(double t, const QEasingCurve& curve)
{
    return {within(t, kSlideFrom, 0.0, 0.0, 0.6, curve), within(t, kScaleFrom, 1.0, 0.2, 0.8, curve),
            within(t, 0.0, 1.0, 0.1, 0.7, curve)};
}

CardEntryAnimation::CardEntryAnimation(QWidget* card, Apply apply, CardEntryAnimationSettings settings, Clock clock)
    : QObject(card), m_card(card), m_apply(std::move(apply)), m_settings(std::move(settings)),
      m_clock(clock ? std::move(clock) : Clock(steadyNow)), m_ticker(new QTimer(this))
{
    m_ticker->setInterval(kFrameMs);
    connect(m_ticker, &QTimer::timeout, this, &CardEntryAnimation::tick);
    if (!m_settings.autoPlay) {
        m_value = 1.0;
        if (m_apply)
            m_apply(CardEntryValues::atRest());
        return;
    }
    if (m_apply)
        m_apply(values());
    m_waitingForFrame = true;
    m_card->installEventFilter(this);
}

bool CardEntryAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::Paint && m_waitingForFrame) {
        m_waitingForFrame = false;
        m_card->removeEventFilter(this);
        // After the frame that is being drawn now; the timer goes with this object, so a card
        // removed meanwhile plays nothing.
        QTimer::singleShot(0, this, &CardEntryAnimation::play);
    }
    return QObject::eventFilter(watched, event);
}

void CardEntryAnimation::play()
{
    // A second start would set the time back and replay the entrance.
    if (hasStarted())
        return;
    m_startedAt = m_clock();
    m_value = 0.0;
    Q_EMIT started();
    m_ticker->start();
}

void CardEntryAnimation::tick()
{
    if (!hasStarted() || m_value >= 1.0)
        return;
    const qint64 elapsed = std::max<qint64>(0, m_clock() - m_startedAt);
    // With 250 ms, 100 ms elapsed give 0.4; a duration of zero or less ends the run at the first
    // tick.
    m_value = m_settings.durationMs > 0 ? std::min(1.0, double(elapsed) / m_settings.durationMs) : 1.0;
    if (m_apply)
        m_apply(values());
    if (m_value >= 1.0) {
        m_ticker->stop();
        Q_EMIT finished();
    }
}

} // namespace ltt::virtual_humans

#include "moc_card_entry_animation.cpp"
