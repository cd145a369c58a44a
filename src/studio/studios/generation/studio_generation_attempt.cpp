/*
 * Runs a request against a time limit and reports whichever ends first through one signal. start()
 * resets the countdown, starts both timers and launches send(), which resumes when the answer
 * arrives. The answer and the limit both lead to finish(), the one place where m_running goes back
 * to false. A serial number ties each answer to the attempt that asked for it, so a late one
 * cannot end a newer attempt.
 */
#include "studio/studios/generation/studio_generation_attempt.h"

#include "core/logging.h"
#include "studio/common/service_call.h"

#include <QPointer>
#include <QTimer>

namespace ltt::studio {

TimerGenerationClock::TimerGenerationClock(QObject* parent)
    : GenerationClock(parent), m_ticker(new QTimer(this)), m_limit(new QTimer(this))
{
    m_ticker->setInterval(1000);
    // A QTimer repeats by default; the limit must fire once per start.
    m_limit->setSingleShot(true);
    connect(m_ticker, &QTimer::timeout, this, &GenerationClock::ticked);
    connect(m_limit, &QTimer::timeout, this, &GenerationClock::limitReached);
}

void TimerGenerationClock::startTicker()
{
    m_ticker->start();
}

void TimerGenerationClock::stopTicker()
{
    m_ticker->stop();
}

void TimerGenerationClock::startLimit(int milliseconds)
{
    m_limit->start(milliseconds);
}

void TimerGenerationClock::stopLimit()
{
    m_limit->stop();
}

StudioGenerationAttempt::StudioGenerationAttempt(Send send, GenerationClock* clock, QObject* parent)
    : QObject(parent), m_send(std::move(send)), m_clock(clock ? clock : new TimerGenerationClock)
{
    // Taking the parent role makes the clock die with the attempt, so a caller that passes one in
    // must not delete it.
    m_clock->setParent(this);
    connect(m_clock, &GenerationClock::ticked, this, &StudioGenerationAttempt::tick);
    connect(m_clock, &GenerationClock::limitReached, this, &StudioGenerationAttempt::limitReached);
}

StudioGenerationAttempt::~StudioGenerationAttempt()
{
    // The clock is still alive here, since QObject deletes its children only after this body has
    // run.
    m_clock->stopTicker();
    m_clock->stopLimit();
}

bool StudioGenerationAttempt::start(AutoGenerateStudioRequest request)
{
    if (m_running)
        return false;
    // All state is set before send() is called: a QCoro task runs at once up to its first
    // suspension, so an answer that is already there can reach finish() inside start().
    m_running = true;
    m_countdownEnded = false;
    m_remaining = kCountdownSeconds;
    const quint64 serial = ++m_serial;
    m_clock->stopTicker();
    m_clock->startTicker();
    m_clock->startLimit(kLimitMs);
    (void)send(serial, std::move(request));
    return true;
}

void StudioGenerationAttempt::stopCountdown()
{
    // The limit and the request go on, so ended() still follows.
    m_clock->stopTicker();
}

QCoro::Task<> StudioGenerationAttempt::send(quint64 serial, AutoGenerateStudioRequest request)
{
    // Nothing cancels this coroutine when the attempt is destroyed, so members are reached through
    // self after the wait.
    QPointer<StudioGenerationAttempt> self(this);
    auto call = m_send(std::move(request));
    Result<AutoGenerateStudioResponse> answer = co_await std::move(call);
    if (!self)
        co_return;
    // Attempt 1 times out and attempt 2 starts: answer 1 carries serial 1 while m_serial is 2, and
    // is dropped although m_running is true. Without a second start, m_running alone rejects it.
    if (serial != self->m_serial || !self->m_running) {
        // The limit already ended this attempt's wait; whatever the back end built shows
        // after a refresh of the list.
        logInfo(QStringLiteral("一键生成工作室的答复在等待结束后到达，已忽略"));
        co_return;
    }
    if (answer.ok())
        self->finish({StudioGenerationEnd::generated, std::move(answer).value(), {}});
    else
        self->finish({StudioGenerationEnd::failed, std::nullopt, failureText(answer.error())});
}

void StudioGenerationAttempt::tick()
{
    if (!m_running)
        return;
    // Zero is shown for one full tick before the countdown ends: from 300, tick 300 brings 0 and
    // tick 301 stops the ticker and sets the flag, emitting 0 again.
    if (m_remaining <= 0) {
        m_clock->stopTicker();
        m_countdownEnded = true;
    } else {
        --m_remaining;
    }
    Q_EMIT countdownChanged(m_remaining);
}

void StudioGenerationAttempt::limitReached()
{
    if (!m_running)
        return;
    logWarn(QString::fromUtf8(kLimitMessage));
    finish({StudioGenerationEnd::timedOut, std::nullopt, QStringLiteral("Exception: ") + QString::fromUtf8(kLimitMessage)});
}

void StudioGenerationAttempt::finish(StudioGenerationOutcome outcome)
{
    // Cleared before the signal, so a listener of ended() can call start() again at once.
    m_running = false;
    m_clock->stopTicker();
    m_clock->stopLimit();
    Q_EMIT ended(outcome);
}

} // namespace ltt::studio

#include "moc_studio_generation_attempt.cpp"
