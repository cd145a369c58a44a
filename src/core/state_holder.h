#pragma once

// The base of the "bloc"/"cubit" state holders: one immutable state, new states emitted only
// when they differ from the current one, nothing emitted after close(). A holder owns its timers
// and subscriptions and stops them when it closes.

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
