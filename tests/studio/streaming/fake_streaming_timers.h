#pragma once

// A timer source that moves only when a test says so: advance() walks its clock forward and
// fires every wait that falls due on the way, at its own moment and in the order it was asked
// for, so a 5 ms typing pause or a 3 s turn is stepped through exactly.

#include "studio/streaming/ui/streaming_timer_source.h"

#include <map>
#include <memory>
#include <utility>

namespace ltt::test {

class FakeStreamingTimers : public studio::StreamingTimerSource {
public:
    Subscription singleShot(int ms, std::function<void()> fire) override
    {
        const quint64 id = ++m_state->serial;
        m_state->pending.emplace(id, Pending {m_state->now + qMax(0, ms), std::move(fire)});
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->pending.erase(id);
        });
    }

    qint64 now() const override { return m_state->now; }

    // Moves the clock on by `ms`, firing the waits due up to then (also those due right now).
    void advance(qint64 ms)
    {
        const qint64 target = m_state->now + ms;
        for (;;) {
            auto next = m_state->pending.end();
            for (auto it = m_state->pending.begin(); it != m_state->pending.end(); ++it)
                if (it->second.due <= target && (next == m_state->pending.end() || it->second.due < next->second.due))
                    next = it;
            if (next == m_state->pending.end())
                break;
            m_state->now = next->second.due;
            std::function<void()> fire = std::move(next->second.fire);
            m_state->pending.erase(next);
            fire();
        }
        m_state->now = target;
    }

    std::size_t pendingCount() const { return m_state->pending.size(); }

private:
    struct Pending {
        qint64 due;
        std::function<void()> fire;
    };
    struct State {
        qint64 now = 0;
        quint64 serial = 0;
        std::map<quint64, Pending> pending; // by the order of asking
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace ltt::test
