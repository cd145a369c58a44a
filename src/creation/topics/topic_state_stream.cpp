/*
 * Holds the states of a stream in a shared channel and drains them to the listener from a queued
 * call on the application object. Adding, closing and listening end in the same scheduling step,
 * which does nothing until somebody listens and queues at most one delivery at a time. Cancelling
 * empties the channel and drops the callbacks, while adding and closing still update the last
 * status and the closed flag.
 */
#include "creation/topics/topic_state_stream.h"

#include <QCoreApplication>

#include <deque>
#include <stdexcept>

namespace ltt::topics {

struct TopicStateStream::Channel : std::enable_shared_from_this<Channel> {
    std::deque<TopicRecommendationState> pending;
    std::optional<TopicRecommendationStatus> lastStatus;
    StateListener onState;
    std::function<void()> onDone;
    bool listened = false;
    bool cancelled = false;
    bool closed = false;
    bool doneDelivered = false;
    bool deliveryScheduled = false;

    bool listening() const { return listened && !cancelled; }

    void scheduleDelivery()
    {
        // One delivery drains the whole backlog, so three adds in one turn queue a single call.
        if (deliveryScheduled || !listening())
            return;
        deliveryScheduled = true;
        // The delivery holds the channel: a stream closed before anybody listened (a cache hit)
        // has no producer left to keep it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = shared_from_this()] { self->deliver(); }, Qt::QueuedConnection);
    }

    void deliver()
    {
        // Reset before any callback runs, so that a listener which adds or closes can queue
        // another delivery.
        deliveryScheduled = false;
        const std::shared_ptr<Channel> keep = shared_from_this();
        while (listening() && !pending.empty()) {
            const TopicRecommendationState state = std::move(pending.front());
            pending.pop_front();
            // The listener may cancel, and so destroy its own function, while it runs.
            const StateListener call = onState;
            if (call)
                call(state);
        }
        // The end is reported once the backlog is drained: closing with two states pending gives
        // state, state, done. The flag is set before the call, so a later delivery cannot repeat
        // it.
        if (listening() && closed && pending.empty() && !doneDelivered) {
            doneDelivered = true;
            const std::function<void()> call = onDone;
            if (call)
                call();
        }
    }

    void cancel()
    {
        cancelled = true;
        pending.clear();
        onState = nullptr;
        onDone = nullptr;
    }
};

TopicStateStream::TopicStateStream() : m_channel(std::make_shared<Channel>()) {}

Subscription TopicStateStream::listen(StateListener onState, std::function<void()> onDone)
{
    if (m_channel->listened)
        throw std::logic_error("a topic state stream takes one listener");
    m_channel->listened = true;
    m_channel->onState = std::move(onState);
    m_channel->onDone = std::move(onDone);
    m_channel->scheduleDelivery();
    // The subscription holds the channel weakly, so cancelling after the channel is gone does
    // nothing.
    return Subscription([weak = std::weak_ptr<Channel>(m_channel)] {
        if (const std::shared_ptr<Channel> channel = weak.lock())
            channel->cancel();
    });
}

void TopicStateStream::add(TopicRecommendationState state)
{
    if (m_channel->closed)
        return;
    // Recorded ahead of the cancelled check, so lastStatus() keeps following the request when its
    // states are no longer delivered.
    m_channel->lastStatus = state.status;
    if (m_channel->cancelled)
        return;
    m_channel->pending.push_back(std::move(state));
    m_channel->scheduleDelivery();
}

void TopicStateStream::close()
{
    if (m_channel->closed)
        return;
    m_channel->closed = true;
    m_channel->scheduleDelivery();
}

bool TopicStateStream::isClosed() const
{
    return m_channel->closed;
}

std::optional<TopicRecommendationStatus> TopicStateStream::lastStatus() const
{
    return m_channel->lastStatus;
}

} // namespace ltt::topics
