#pragma once

// The request side of the topic assistant: one streamed request per context asks the back end
// for ten topics, whose answer arrives as workflow events holding the model's reasoning and the
// topics; the states of a request go out on its own stream, and results are cached per context
// for the life of the process.

#include "creation/topics/topic_records.h"
#include "creation/topics/topic_state_stream.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace ltt::topics {

inline constexpr const char* kTopicStreamPath = "/api/v1/llm/ai-topic-recommendation-create-workflow";
inline constexpr const char* kFastTopicModel = "DeepSeek-V3";
inline constexpr const char* kDeepTopicModel = "DeepSeek-R1";

class TopicRecommendationService {
public:
    TopicRecommendationService();
    ~TopicRecommendationService();

    // A cache hit gives one `completed` state and sends nothing; otherwise `loading` with the key,
    // then the request's states. The request runs to its end whether anybody listens or not.
    [[nodiscard]] TopicStateStream requestTopicRecommendations(const TopicRequestContext& context, const QString& model,
                                                               const std::optional<QString>& additionalRequirements);

    [[nodiscard]] std::optional<CachedTopicResult> cachedTopics(const TopicRequestContext& context) const;
    void clearTopicCache(const QString& key);

private:
    struct TopicCache;
    struct TopicRequest;

    static void startTopicRequest(const std::shared_ptr<TopicRequest>& request, const Json& body);
    static void handleTopicStreamLine(TopicRequest& request, const QString& event);
    static void handleTopicDataEvent(TopicRequest& request, const QString& payload);
    static void finishTopicStream(TopicRequest& request);
    static void failTopicStream(TopicRequest& request, const QString& error);

    // Shared with the running requests, which may outlive the service (a relaunch drops it).
    std::shared_ptr<TopicCache> m_cache;
    quint64 m_nextSerial = 1;
};

// Registers the one service when the registry holds none.
void ensureTopicServiceRegistered();

} // namespace ltt::topics
