#pragma once

// One recommended topic as a card 220 wide: a small icon and the content (two lines at most),
// and the description below it when there is one. Under the pointer it shows a click cursor,
// a stronger border and a shadow; a click hands the topic to the callback.

#include "creation/topics/topic_records.h"
#include "kit/pressable_widget.h"

#include <functional>

namespace ltt {
class AppText;
}

namespace ltt::topics {

class TopicChip : public PressableWidget {
    Q_OBJECT
public:
    TopicChip(RecommendedTopic topic, std::function<void(const RecommendedTopic&)> onTap, QWidget* parent = nullptr);

    const RecommendedTopic& topic() const { return m_topic; }
    AppText* contentLabel() const { return m_content; }
    AppText* descriptionLabel() const { return m_description; }

    QSize sizeHint() const override;

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    RecommendedTopic m_topic;
    std::function<void(const RecommendedTopic&)> m_onTap;
    AppText* m_content;
    AppText* m_description = nullptr;
};

} // namespace ltt::topics
