#pragma once

// The assistant's header above the creation panel's input area: an icon and a title that say
// what the assistant is doing, a small progress indicator while a request runs, and a close
// button. It follows the notifier.

#include <QWidget>

#include <functional>
#include <memory>

namespace ltt {
class AppIconButton;
class AppText;
class Spinner;
class SvgIcon;
} // namespace ltt

namespace ltt::topics {

class TopicRecommendationNotifier;

class TopicAssistantHeader : public QWidget {
    Q_OBJECT
public:
    // `onClose` is the host's, as a rule the notifier's closeTopicPanel.
    TopicAssistantHeader(std::shared_ptr<TopicRecommendationNotifier> notifier, std::function<void()> onClose,
                         QWidget* parent = nullptr);

    QString title() const;
    QString iconName() const;
    bool showsProgress() const;
    AppIconButton* closeButton() const { return m_close; }

private:
    void follow();

    std::shared_ptr<TopicRecommendationNotifier> m_notifier;
    SvgIcon* m_icon;
    AppText* m_title;
    Spinner* m_progress;
    AppIconButton* m_close;
};

} // namespace ltt::topics
