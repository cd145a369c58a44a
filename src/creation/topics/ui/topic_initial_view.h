#pragma once

// The start view: what the topics will be based on (the creation-info chips, or the note that
// the default configuration is used), the pill with the mode switch and "智能推荐话题", and the
// cost of a request.

#include "creation/topics/topic_records.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace ltt::topics {

class CreationInfoChips;
class TopicModePill;
class TopicRecommendationNotifier;

class TopicInitialView : public QWidget {
    Q_OBJECT
public:
    // The names of `context` make the chips; `notifier` holds the extra requirements.
    TopicInitialView(const TopicRequestContext& context, std::shared_ptr<TopicRecommendationNotifier> notifier,
                     std::function<void(bool deep)> onStart, QWidget* parent = nullptr);

    void setContext(const TopicRequestContext& context);
    CreationInfoChips* chips() const { return m_chips; }
    QLabel* defaultNote() const { return m_defaultNote; }
    TopicModePill* startPill() const { return m_pill; }

private:
    void showChipsOrNote();

    std::shared_ptr<TopicRecommendationNotifier> m_notifier;
    QStringList m_infoTexts;
    CreationInfoChips* m_chips;
    QLabel* m_defaultNote;
    TopicModePill* m_pill;
};

} // namespace ltt::topics
