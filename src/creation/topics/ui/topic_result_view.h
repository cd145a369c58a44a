#pragma once

// The finished topics: the answer column (reasoning closed at first) and a bar below it with
// the mode pill and "重新生成话题", and "清除". Shown, it has the points balance read again once.

#include "creation/topics/ui/topic_view_parts.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ltt {
class AppButton;
}

namespace ltt::topics {

class TopicAnswerColumn;
class TopicModePill;
class TopicRecommendationNotifier;

class TopicResultView : public QWidget {
    Q_OBJECT
public:
    TopicResultView(std::shared_ptr<TopicRecommendationNotifier> notifier, TopicTapCallback onTopic,
                    QWidget* parent = nullptr);

    void setAnswer(const std::vector<RecommendedTopic>& topics, const std::optional<QString>& reasoning);

    TopicAnswerColumn* answer() const { return m_answer; }
    TopicModePill* regeneratePill() const { return m_pill; }
    AppButton* clearButton() const { return m_clear; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void refreshPoints();

    std::shared_ptr<TopicRecommendationNotifier> m_notifier;
    TopicAnswerColumn* m_answer;
    TopicModePill* m_pill;
    AppButton* m_clear;
    bool m_pointsRefreshed = false;
};

} // namespace ltt::topics
