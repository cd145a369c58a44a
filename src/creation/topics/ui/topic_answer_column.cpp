/*
 * Stacks the sections of an answer and shows only those that have something in them. Two paths
 * feed it: the notifier's change signal refreshes the basis through showBasis(), while the owner
 * passes topics and reasoning to setAnswer(). The widgets are made once and then updated or
 * hidden.
 */
#include "creation/topics/ui/topic_answer_column.h"

#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/collapsible_text_section.h"
#include "creation/topics/ui/creation_info_chips.h"
#include "creation/topics/ui/topic_assistant_metrics.h"
#include "kit/app_text.h"

#include <QVBoxLayout>

namespace ltt::topics {

TopicAnswerColumn::TopicAnswerColumn(std::shared_ptr<TopicRecommendationNotifier> notifier, ReasoningLook look,
                                     TopicTapCallback onTopic, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_look(look)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(TopicAssistantMetrics::kSectionGap);
    m_basisHeader = topicSectionHeader(QStringLiteral("推荐依据"), this);
    column->addWidget(m_basisHeader);
    m_chips = new CreationInfoChips(creationInfoTexts(m_notifier->context()), m_notifier, this);
    column->addWidget(m_chips);
    m_reasoning = new CollapsibleTextSection(QStringLiteral("推理思考"), QString(), look == ReasoningLook::followsTheStream, this);
    m_reasoning->hide();
    column->addWidget(m_reasoning);
    m_topicsHeader = topicSectionHeader(QStringLiteral("推荐话题"), this);
    column->addWidget(m_topicsHeader);
    m_topics = new TopicChipWrap(std::move(onTopic), this);
    column->addWidget(m_topics);
    column->addStretch(1);

    connect(m_notifier.get(), &TopicRecommendationNotifier::changed, this, [this] { showBasis(); });
    showBasis();
    // An empty answer hides the topics header and the topic chips until the owner sets a real one.
    setAnswer({}, std::nullopt);
}

void TopicAnswerColumn::setAnswer(const std::vector<RecommendedTopic>& topics, const std::optional<QString>& reasoning)
{
    const QString text = reasoning.value_or(QString());
    // Unchanged reasoning leaves the section as the user set it. In the streaming look, a section
    // the user has closed therefore stays closed until the reasoning text next differs.
    if (text != m_reasoning->text()) {
        m_reasoning->setText(text);
        if (m_look == ReasoningLook::followsTheStream)
            m_reasoning->setExpanded(true);
    }
    // Absent and empty reasoning look the same here, as both have become an empty string.
    m_reasoning->setVisible(!text.isEmpty());
    m_topics->setTopics(topics);
    m_topicsHeader->setVisible(!topics.empty());
    m_topics->setVisible(!topics.empty());
}

void TopicAnswerColumn::showBasis()
{
    const QStringList infoTexts = creationInfoTexts(m_notifier->context());
    m_chips->setInfoTexts(infoTexts);
    // Requirements count on their own: with no context and one requirement, the header and chips
    // still show. With neither, the whole chip row is hidden, its add button included.
    const bool anything = !infoTexts.isEmpty() || !m_notifier->extraRequirements().isEmpty();
    m_basisHeader->setVisible(anything);
    m_chips->setVisible(anything);
}

} // namespace ltt::topics

#include "moc_topic_answer_column.cpp"
