#pragma once

// The one state holder of the topic assistant. The creation panels feed it the creation context
// and attach their topic field; the assistant's views read it, start, regenerate and clear
// requests through it and hand a chosen topic to the field. It follows at most one request:
// a new load drops the previous subscription, while that request still runs to its end.

#include "core/stream.h"
#include "creation/topics/topic_records.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace ltt::topics {

class TopicRecommendationService;

// Whether the assistant asks the reasoning model ("DeepSeek-R1") or the fast one; one flag for
// the whole process, read by the mode switches whenever their view is shown.
bool& deepThinkingEnabled();

inline constexpr qsizetype kExtraRequirementsLimit = 500;

class TopicRecommendationNotifier : public QObject {
    Q_OBJECT
public:
    explicit TopicRecommendationNotifier(std::shared_ptr<TopicRecommendationService> service, QObject* parent = nullptr);
    ~TopicRecommendationNotifier() override;

    const TopicRecommendationState& state() const { return m_state; }
    const TopicRequestContext& context() const { return m_context; }
    const QStringList& extraRequirements() const { return m_extraRequirements; }
    bool topicPanelVisible() const { return m_topicPanelVisible; }
    const QString& model() const { return m_model; }
    bool isTopicLoading() const;
    bool isTopicStreaming() const;
    bool isTopicInitial() const;

    // The creation panels.
    void toggleTopicPanel();
    void closeTopicPanel();
    // The topic field: a line or text edit, or a widget holding one. Held by a guarded pointer,
    // so a chosen topic goes nowhere once the field is gone.
    void attachTopicInput(QWidget* field);
    // A new id stores id and name and refreshes the context; the same id with another name
    // changes nothing. Lower levels are the caller's to clear.
    void setTopicVirtualHuman(std::optional<QString> id, std::optional<QString> name);
    void setTopicDomain(std::optional<QString> id, std::optional<QString> name);
    void setTopicSubDomain(std::optional<QString> id, std::optional<QString> name);
    void setTopicTrack(std::optional<QString> id, std::optional<QString> name);
    void setTopicPlatform(std::optional<QString> platform);

    // The views.
    void loadTopicRecommendations(bool deep);
    void regenerateTopics(bool deep);
    void resetTopicRecommendation();
    void applySelectedTopic(const RecommendedTopic& topic);
    void setTopicModel(const QString& model);
    void addExtraRequirement(const QString& text);
    void removeExtraRequirement(const QString& text);
    [[nodiscard]] bool extraRequirementsWithinLimit() const;
    void setTopicState(TopicRecommendationState state);

    void refreshTopicContext();
    void restoreTopicsFromCache();
    void cancelTopicSubscription();
    void disposeTopicRecommendation();
    // What a relaunch of the registry calls.
    void dispose() { disposeTopicRecommendation(); }

Q_SIGNALS:
    void changed();

private:
    void setContextLevel(std::optional<QString>& storedId, std::optional<QString>& storedName,
                         std::optional<QString> id, std::optional<QString> name);
    void notify();

    std::shared_ptr<TopicRecommendationService> m_service;
    QPointer<QWidget> m_topicInput;
    TopicRequestContext m_context;
    QStringList m_extraRequirements;
    Subscription m_subscription;
    bool m_topicPanelVisible = false;
    bool m_disposed = false;
    TopicRecommendationState m_state = TopicRecommendationState::initialState();
    QString m_model;
};

// Registers the one notifier (with the registered service) when the registry holds none.
void ensureTopicNotifierRegistered();

} // namespace ltt::topics
