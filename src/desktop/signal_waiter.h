#pragma once

// Awaiting the next emission of a signal, safely. QCoro 0.8's qCoro(object, &signal, timeout)
// resumes through a queued call that outlives a disconnect: a signal emitted twice before the
// first delivery, or once after the timeout, resumes a finished wait and crashes. Here the
// emission is caught directly, only the first one counts, and the resumption is posted to an
// object that lives as long as the wait's own state.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <memory>

namespace ltt {

namespace detail {

struct SignalWaitState {
    std::coroutine_handle<> waiting;
    bool finished = false;
    bool emitted = false;
    QMetaObject::Connection emission;
    QMetaObject::Connection destruction;
    QObject guard;
    QTimer timer;
};

inline void finishSignalWait(const std::shared_ptr<SignalWaitState>& state, bool emitted)
{
    if (state->finished)
        return;
    state->finished = true;
    state->emitted = emitted;
    QObject::disconnect(state->emission);
    QObject::disconnect(state->destruction);
    state->timer.stop();
    // Not from inside the emitter's call: the waiting code may well delete the emitter.
    QMetaObject::invokeMethod(
        &state->guard, [state] { state->waiting.resume(); }, Qt::QueuedConnection);
}

template <typename Sender, typename Signal>
class SignalAwaiter {
public:
    SignalAwaiter(Sender* sender, Signal signal, std::chrono::milliseconds timeout)
        : m_sender(sender), m_signal(signal), m_timeout(timeout), m_state(std::make_shared<SignalWaitState>())
    {
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto state = m_state;
        state->waiting = waiting;
        state->emission = QObject::connect(
            m_sender.data(), m_signal, &state->guard, [state](auto&&...) { finishSignalWait(state, true); },
            Qt::DirectConnection);
        state->destruction = QObject::connect(m_sender.data(), &QObject::destroyed, &state->guard,
                                              [state] { finishSignalWait(state, false); });
        if (m_timeout.count() >= 0) {
            state->timer.setSingleShot(true);
            // The timer lives in the state it would otherwise hold: a weak hold lets the state go
            // once the wait is over and nothing else keeps it.
            QObject::connect(&state->timer, &QTimer::timeout, &state->guard,
                             [weak = std::weak_ptr<SignalWaitState>(state)] {
                                 if (const auto held = weak.lock())
                                     finishSignalWait(held, false);
                             });
            state->timer.start(m_timeout);
        }
    }

    bool await_resume() const noexcept { return m_state->emitted; }

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<SignalWaitState> m_state;
};

} // namespace detail

// True when `signal` was emitted, false after the timeout (a negative one waits without end) or
// when the sender was destroyed first.
template <typename Sender, typename Signal>
[[nodiscard]] QCoro::Task<bool> waitForSignal(Sender* sender, Signal signal,
                                              std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
{
    co_return co_await detail::SignalAwaiter<Sender, Signal>(sender, signal, timeout);
}

} // namespace ltt
