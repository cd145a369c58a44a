#pragma once

// The view while the answer streams: a centred progress line until the first reasoning or
// topic arrives, then the answer column (reasoning open) and, while the answer still runs, a
// bar saying that more topics are coming. A topic can be chosen already.

#include "creation/topics/ui/topic_view_parts.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ltt::topics {

class TopicAnswerColumn;
class TopicRecommendationNotifier;

class TopicStreamingView : public QWidget {
    Q_OBJECT
public:
    TopicStreamingView(std::shared_ptr<TopicRecommendationNotifier> notifier, TopicTapCallback onTopic,
                       QWidget* parent = nullptr);

    void setAnswer(const std::vector<RecommendedTopic>& topics, const std::optional<QString>& reasoning, bool streaming);

    bool showsWaitingLine() const;
    bool showsMoreTopicsBar() const;
    TopicAnswerColumn* answer() const { return m_answer; }

private:
    QWidget* m_waiting;
    QWidget* m_scroll;
    TopicAnswerColumn* m_answer;
    QWidget* m_moreBar;
};

} // namespace ltt::topics
