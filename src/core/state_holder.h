#pragma once

// The base of the "bloc"/"cubit" state holders: one immutable state, new states emitted only
// when they differ from the current one, nothing emitted after close(). A holder owns its timers
// and subscriptions and stops them when it closes.
//
// Asynchronous steps and what they may outlive
// --------------------------------------------
// A page, dialog, popover or holder that starts work it does not finish at once (a coroutine, a
// timer, a reply, a stream, a popover's callback) may be gone before the work is: users click
// another sidebar entry while something loads, and the router deletes the page. Every such step
// follows three rules.
//  - It reaches what it may outlive only through a guard: a QPointer taken before the wait, a
//    weak reference, or the holder's isClosed() checked after every co_await; a connect has the
//    receiver as its context. A raw `this` in a late callback is a use after free waiting to
//    happen (BaseCubit::safeExecute skips both actions once its holder is closed or gone).
//  - It ends silently when its owner is gone: no toast (it would land on another page), no
//    further request, no state change. Timers and polls stop when what they serve is hidden
//    or gone.
//  - A run whose result matters beyond one screen (publishing, task runs, uploads, AI image
//    tasks) keeps what it needs alive itself (a shared_ptr holder) until its result is
//    recorded; pages only listen to it, so leaving a page never loses a result.
// A close step (a popover's onClose, a panel's dismissal) runs however its owner goes, also in
// the owner's teardown, so it too reaches what it touches through guards only.

#include "core/stream.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace ltt {

class StateHolderBase : public QObject {
    Q_OBJECT
public:
    explicit StateHolderBase(QObject* parent = nullptr) : QObject(parent) {}
    ~StateHolderBase() override;

    bool isClosed() const { return m_closed; }
    // Stops the timers and subscriptions; later emits and events are ignored.
    virtual void close();

Q_SIGNALS:
    void stateChanged();
    void closed();

protected:
    // A timer that close() stops.
    QTimer* makeTimer(int intervalMs = 0, bool singleShot = false);
    void own(Subscription subscription);

private:
    bool m_closed = false;
    std::vector<QPointer<QTimer>> m_timers;
    std::vector<Subscription> m_subscriptions;
};

template <typename State>
class StateHolder : public StateHolderBase {
public:
    explicit StateHolder(State initial, QObject* parent = nullptr)
        : StateHolderBase(parent), m_state(std::move(initial))
    {
    }

    const State& state() const { return m_state; }

    // Calls `listener` with every new state while `context` lives.
    QMetaObject::Connection subscribe(QObject* context, std::function<void(const State&)> listener)
    {
        return QObject::connect(this, &StateHolderBase::stateChanged, context,
                                [this, listener = std::move(listener)] { listener(m_state); });
    }

protected:
    // Emits `next` unless the holder is closed or the state is equal to the current one.
    void emitState(State next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

    template <typename Change>
    void update(Change&& change)
    {
        State next = m_state;
        std::forward<Change>(change)(next);
        emitState(std::move(next));
    }

private:
    State m_state;
};

// A holder that takes events.
template <typename Event, typename State>
class Bloc : public StateHolder<State> {
public:
    using StateHolder<State>::StateHolder;

    void add(const Event& event)
    {
        if (!this->isClosed())
            onEvent(event);
    }

protected:
    virtual void onEvent(const Event& event) = 0;
};

} // namespace ltt
