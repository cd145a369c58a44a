#pragma once

// A failed request: a large error icon, "获取推荐话题失败", the error's message in a framed box,
// a hint, and "返回", which leads back to the start view.

#include "creation/topics/topic_records.h"

#include <QWidget>

#include <functional>

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::topics {

class TopicErrorView : public QWidget {
    Q_OBJECT
public:
    TopicErrorView(const TopicRecommendationError& error, std::function<void()> onBack, QWidget* parent = nullptr);

    void setError(const TopicRecommendationError& error);
    QString message() const;
    AppButton* backButton() const { return m_back; }

private:
    AppText* m_message;
    AppButton* m_back;
};

} // namespace ltt::topics
