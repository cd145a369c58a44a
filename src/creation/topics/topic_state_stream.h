#pragma once

// The states of one topic request as a single-listener stream: what is added before anybody
// listens waits for the listener, and every state reaches it on a later turn of the event loop,
// so that a caller always sees its own earlier state before the request's first one. Cancelling
// the subscription stops the delivery only; whoever adds to the stream carries on.

#include "core/stream.h"
#include "creation/topics/topic_records.h"

#include <functional>
#include <memory>

namespace ltt::topics {

class TopicStateStream {
public:
    using StateListener = std::function<void(const TopicRecommendationState&)>;

    TopicStateStream();

    // The one listener; `onDone` follows the last state once the stream is closed. A second
    // listen throws std::logic_error.
    [[nodiscard]] Subscription listen(StateListener onState, std::function<void()> onDone = {});

    void add(TopicRecommendationState state);
    void close();
    bool isClosed() const;
    // The status of the latest state added, none before the first.
    std::optional<TopicRecommendationStatus> lastStatus() const;

private:
    struct Channel;
    std::shared_ptr<Channel> m_channel; // copies share it
};

} // namespace ltt::topics
