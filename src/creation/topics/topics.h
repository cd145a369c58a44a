#pragma once

// What the creation panels use of the topic assistant: the one notifier they feed with the
// creation context and whose views (creation/topics/ui) they show beside the topic field.

#include "creation/topics/topic_recommendation_notifier.h"

#include <memory>

namespace ltt::topics {

// The registered notifier, registered first when the registry holds none (also after a
// relaunch, which drops it together with the cache).
[[nodiscard]] std::shared_ptr<TopicRecommendationNotifier> topicNotifier();

} // namespace ltt::topics
