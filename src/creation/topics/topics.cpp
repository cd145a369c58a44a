/*
 * Makes sure the notifier is registered, then fetches it from the service registry.
 */
#include "creation/topics/topics.h"

#include "core/service_registry.h"

namespace ltt::topics {

std::shared_ptr<TopicRecommendationNotifier> topicNotifier()
{
    ensureTopicNotifierRegistered();
    return service<TopicRecommendationNotifier>();
}

} // namespace ltt::topics
