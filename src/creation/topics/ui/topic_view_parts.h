#pragma once

// Pieces the assistant's views share: texts that keep their colour role across theme changes,
// section headers, the creation-info texts of a context, and the wrap of topic chips.

#include "creation/topics/topic_records.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class AppText;
class WrapLayout;
}

namespace ltt::topics {

class TopicChip;

using TopicTapCallback = std::function<void(const RecommendedTopic&)>;

// Runs `react` now and at every theme change while `widget` lives.
void followTheme(QWidget* widget, std::function<void()> react);

// Text in a colour role that follows the theme.
AppText* topicText(const QString& text, std::function<QColor()> role, double fontSize, int fontWeight,
                   QWidget* parent, int maxLines = 1);
// A bold section title ("推荐依据", "推荐话题").
AppText* topicSectionHeader(const QString& text, QWidget* parent);

// The virtual human name, the platform, the domain, sub-domain and track names, in this order,
// each only when present and not empty.
QStringList creationInfoTexts(const TopicRequestContext& context);

// One TopicChip per topic, 12 apart in both directions; rebuilt only when the topics change.
class TopicChipWrap : public QWidget {
    Q_OBJECT
public:
    explicit TopicChipWrap(TopicTapCallback onTap, QWidget* parent = nullptr);

    void setTopics(const std::vector<RecommendedTopic>& topics);
    const std::vector<RecommendedTopic>& topics() const { return m_topics; }
    std::vector<TopicChip*> chips() const;

private:
    TopicTapCallback m_onTap;
    std::vector<RecommendedTopic> m_topics;
    WrapLayout* m_wrap;
};

} // namespace ltt::topics
