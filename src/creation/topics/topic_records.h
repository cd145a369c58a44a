#pragma once

// The records of the topic assistant: the topics of one answer, its error, the state the
// assistant shows, the creation context a request is made for, and the small text grammar in
// which the answer carries its topics.

#include "models/json.h"
#include "models/value_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace ltt::topics {

LTT_ENUM(TopicRecommendationStatus, initial, loading, streaming, completed, error)

struct RecommendedTopic {
    QString content; // never empty once parsed
    std::optional<QString> description; // an empty one is stored as absent

    LTT_FIELDS(RecommendedTopic, content, description)
    friend bool operator==(const RecommendedTopic&, const RecommendedTopic&) = default;
};

// {"content"} plus "description" when there is one.
[[nodiscard]] Json recommendedTopicToJson(const RecommendedTopic& topic);

// Every error the assistant makes carries this code.
inline constexpr const char* kTopicErrorCode = "unknown_error";

struct TopicRecommendationError {
    QString code = QString::fromLatin1(kTopicErrorCode);
    QString message;

    LTT_FIELDS(TopicRecommendationError, code, message)
    friend bool operator==(const TopicRecommendationError&, const TopicRecommendationError&) = default;
};

[[nodiscard]] Json topicErrorToJson(const TopicRecommendationError& error);

struct TopicRecommendationState {
    TopicRecommendationStatus status = TopicRecommendationStatus::initial;
    std::vector<RecommendedTopic> topics;
    std::optional<TopicRecommendationError> error;
    // The key of the request the state belongs to; absent in the states made around a request.
    std::optional<QString> cacheKey;
    std::optional<QString> thinkingText;

    [[nodiscard]] static const TopicRecommendationState& initialState();
    [[nodiscard]] static TopicRecommendationState failed(const QString& message,
                                                         std::optional<QString> cacheKey = std::nullopt);

    LTT_FIELDS(TopicRecommendationState, status, topics, error, cacheKey, thinkingText)
    friend bool operator==(const TopicRecommendationState&, const TopicRecommendationState&) = default;
};

struct CachedTopicResult {
    std::vector<RecommendedTopic> topics;
    std::optional<QString> thinkingText;

    LTT_FIELDS(CachedTopicResult, topics, thinkingText)
    friend bool operator==(const CachedTopicResult&, const CachedTopicResult&) = default;
};

// What a request is made for. Virtual human and domain are required by the assistant; every
// other value may be absent, and an empty one counts as present in the cache key.
struct TopicRequestContext {
    std::optional<QString> virtualHumanId;
    std::optional<QString> virtualHumanName;
    std::optional<QString> domainId;
    std::optional<QString> domainName;
    std::optional<QString> subDomainId;
    std::optional<QString> subDomainName;
    std::optional<QString> trackId;
    std::optional<QString> trackName;
    std::optional<QString> platform; // the creation form's "platform" option: an id and a label at once

    LTT_FIELDS(TopicRequestContext, virtualHumanId, virtualHumanName, domainId, domainName, subDomainId,
               subDomainName, trackId, trackName, platform)
    friend bool operator==(const TopicRequestContext&, const TopicRequestContext&) = default;
};

// "<virtual human>:<domain>:<sub-domain or empty>" then ":<track>" and ":<platform>" when present.
[[nodiscard]] QString topicCacheKey(const QString& virtualHumanId, const QString& domainId,
                                    const std::optional<QString>& subDomainId,
                                    const std::optional<QString>& trackId, const std::optional<QString>& platform);
[[nodiscard]] QString topicCacheKey(const TopicRequestContext& context);

// The streamed request's body, keys in the back end's order; optional values only when present
// and not empty.
[[nodiscard]] Json topicRequestBody(const TopicRequestContext& context, const QString& model,
                                    const std::optional<QString>& additionalRequirements);

// Items separated by "|||", each the content, optionally ":::" and the description. A text
// shorter than five characters holds no topics; items without content are dropped.
[[nodiscard]] std::vector<RecommendedTopic> parseTopicText(const QString& text);

} // namespace ltt::topics
