#pragma once

// A small broadcast stream: listeners subscribe and get every value sent after that, in order.
// A Subscription ends its listening when cancelled or destroyed; it may outlive the stream.

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace ltt {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(m_cancel, nullptr))
            c();
    }
    bool isActive() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

template <typename T>
class Stream {
public:
    using Listener = std::function<void(const T&)>;

    [[nodiscard]] Subscription subscribe(Listener listener)
    {
        const int id = m_state->nextId++;
        m_state->listeners.emplace(id, std::move(listener));
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto s = weak.lock())
                s->listeners.erase(id);
        });
    }

    void send(const T& value)
    {
        // A listener may subscribe or cancel while being called: call a snapshot.
        auto snapshot = m_state->listeners;
        for (auto& [id, listener] : snapshot) {
            if (m_state->listeners.contains(id))
                listener(value);
        }
    }

    bool hasListeners() const { return !m_state->listeners.empty(); }

private:
    struct State {
        int nextId = 0;
        std::map<int, Listener> listeners;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace ltt
