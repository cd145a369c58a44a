/*
 * Builds and reads the plain data of the topic assistant: JSON for a topic, an error and the
 * request body, the cache key of a context, and the topics cut from the model's text. Apart from
 * the shared initial state the functions keep nothing between calls.
 */
#include "creation/topics/topic_records.h"

namespace ltt::topics {

namespace {

const QString kTopicSeparator = QStringLiteral("|||");
const QString kDescriptionSeparator = QStringLiteral(":::");
// Measured against the whole text, not against each topic.
constexpr qsizetype kShortestTopicText = 5;

// An absent and an empty value both leave the key out of the body.
void putWhenFilled(Json& body, const char* key, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        body[key] = toStd(*value);
}

} // namespace

Json recommendedTopicToJson(const RecommendedTopic& topic)
{
    Json json = {{"content", toStd(topic.content)}};
    if (topic.description)
        json["description"] = toStd(*topic.description);
    return json;
}

Json topicErrorToJson(const TopicRecommendationError& error)
{
    return Json {{"code", toStd(error.code)}, {"message", toStd(error.message)}};
}

const TopicRecommendationState& TopicRecommendationState::initialState()
{
    // Built once, on first use, and shared as const; the notifier copies it before changing its
    // own state.
    static const TopicRecommendationState initial;
    return initial;
}

TopicRecommendationState TopicRecommendationState::failed(const QString& message, std::optional<QString> cacheKey)
{
    TopicRecommendationState state;
    state.status = TopicRecommendationStatus::error;
    state.error = TopicRecommendationError {QString::fromLatin1(kTopicErrorCode), message};
    state.cacheKey = std::move(cacheKey);
    return state;
}

QString topicCacheKey(const QString& virtualHumanId, const QString& domainId, const std::optional<QString>& subDomainId,
                      const std::optional<QString>& trackId, const std::optional<QString>& platform)
{
    // The sub domain keeps its place even when absent, while track and platform are appended only
    // when set. With "h1", "d1" and track "t1" the key is "h1:d1::t1"; with sub domain "s1" it is
    // "h1:d1:s1:t1".
    QString key = virtualHumanId + QLatin1Char(':') + domainId + QLatin1Char(':') + subDomainId.value_or(QString());
    if (trackId)
        key += QLatin1Char(':') + *trackId;
    if (platform)
        key += QLatin1Char(':') + *platform;
    return key;
}

// Names are not part of the key, so renaming a level still finds the same entry.
QString topicCacheKey(const TopicRequestContext& context)
{
    return topicCacheKey(context.virtualHumanId.value_or(QString()), context.domainId.value_or(QString()),
                         context.subDomainId, context.trackId, context.platform);
}

Json topicRequestBody(const TopicRequestContext& context, const QString& model,
                      const std::optional<QString>& additionalRequirements)
{
    Json body = Json::object();
    // Both ids are sent even when empty; the notifier checks that they are set before it asks for
    // topics.
    body["virtual_human_id"] = toStd(context.virtualHumanId.value_or(QString()));
    body["domain_id"] = toStd(context.domainId.value_or(QString()));
    body["count"] = 10;
    body["model"] = toStd(model);
    putWhenFilled(body, "sub_domain_id", context.subDomainId);
    putWhenFilled(body, "track_id", context.trackId);
    putWhenFilled(body, "platform_id", context.platform);
    putWhenFilled(body, "virtual_human_name", context.virtualHumanName);
    putWhenFilled(body, "domain_name", context.domainName);
    putWhenFilled(body, "sub_domain_name", context.subDomainName);
    putWhenFilled(body, "track_name", context.trackName);
    putWhenFilled(body, "additional_requirements", additionalRequirements);
    return body;
}

// "Title A:::why|||Title B" gives "Title A" with the description "why", and "Title B" without one.
// A piece with an empty title is dropped even when it has a description.
std::vector<RecommendedTopic> parseTopicText(const QString& text)
{
    std::vector<RecommendedTopic> topics;
    if (text.size() < kShortestTopicText)
        return topics;
    for (const QString& piece : text.split(kTopicSeparator)) {
        // Skips the empty piece that a separator at the start or end of the text leaves behind.
        if (piece.trimmed().isEmpty())
            continue;
        const QStringList parts = piece.split(kDescriptionSeparator);
        RecommendedTopic topic {parts.front().trimmed(), std::nullopt};
        // Only the second part is used: "a:::b:::c" gives the description "b", and "c" is ignored.
        if (parts.size() >= 2) {
            const QString description = parts.at(1).trimmed();
            if (!description.isEmpty())
                topic.description = description;
        }
        if (!topic.content.isEmpty())
            topics.push_back(std::move(topic));
    }
    return topics;
}

} // namespace ltt::topics
