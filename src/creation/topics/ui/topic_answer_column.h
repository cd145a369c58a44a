#pragma once

// What the streaming and the result view scroll through: "推荐依据" with the creation-info
// chips (when there is any context or extra requirement), the reasoning as a "推理思考" section
// (when there is any), and "推荐话题" with one chip per topic (when there are topics).

#include "creation/topics/topic_records.h"
#include "creation/topics/ui/topic_view_parts.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ltt {
class AppText;
}

namespace ltt::topics {

class CollapsibleTextSection;
class CreationInfoChips;
class TopicRecommendationNotifier;

class TopicAnswerColumn : public QWidget {
    Q_OBJECT
public:
    enum class ReasoningLook {
        followsTheStream, // open, and opened again whenever the reasoning changes
        closedAtFirst,
    };

    TopicAnswerColumn(std::shared_ptr<TopicRecommendationNotifier> notifier, ReasoningLook look, TopicTapCallback onTopic,
                      QWidget* parent = nullptr);

    void setAnswer(const std::vector<RecommendedTopic>& topics, const std::optional<QString>& reasoning);

    CreationInfoChips* chips() const { return m_chips; }
    CollapsibleTextSection* reasoningSection() const { return m_reasoning; }
    AppText* topicsHeader() const { return m_topicsHeader; }
    TopicChipWrap* topicWrap() const { return m_topics; }

private:
    void showBasis();

    std::shared_ptr<TopicRecommendationNotifier> m_notifier;
    ReasoningLook m_look;
    AppText* m_basisHeader;
    CreationInfoChips* m_chips;
    CollapsibleTextSection* m_reasoning;
    AppText* m_topicsHeader;
    TopicChipWrap* m_topics;
};

} // namespace ltt::topics
