/*
 * Turns the creation context and the user's actions into one topic state and emits changed so that
 * views read it again. A context change goes through setContextLevel or setTopicPlatform to
 * refreshTopicContext, which shows cached topics or the start state but sends no request. A
 * request starts in loadTopicRecommendations: limit and context are checked, the old subscription
 * is cancelled, and the states of the service's stream then replace m_state through setTopicState.
 * After disposeTopicRecommendation the fields can still change, but nothing is emitted.
 */
#include "creation/topics/topic_recommendation_notifier.h"

#include "core/service_registry.h"
#include "creation/topics/topic_recommendation_service.h"
#include "kit/toasts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <exception>
#include <numeric>

namespace ltt::topics {

namespace {

// The 500 is written into the text, so it has to change together with kExtraRequirementsLimit.
const QString kRequirementsTooLong = QStringLiteral("更多要求总长度不能超过500字符，请删减后再试");

// Writes `text` into the field, the caret collapsed at its end; false when the widget holds
// no text editor.
bool writeTopicField(QWidget* field, const QString& text)
{
    QWidget* editor = nullptr;
    // The field itself is tried before its children, and line edits before text edits, so a
    // container holding both gets the topic in its line edit. QPlainTextEdit does not derive from
    // QTextEdit, hence its own branch.
    if (auto* line = qobject_cast<QLineEdit*>(field); line || (line = field->findChild<QLineEdit*>())) {
        line->setText(text);
        line->setCursorPosition(int(text.size()));
        editor = line;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field); plain || (plain = field->findChild<QPlainTextEdit*>())) {
        plain->setPlainText(text);
        plain->moveCursor(QTextCursor::End);
        editor = plain;
    } else if (auto* rich = qobject_cast<QTextEdit*>(field); rich || (rich = field->findChild<QTextEdit*>())) {
        rich->setPlainText(text);
        rich->moveCursor(QTextCursor::End);
        editor = rich;
    }
    if (!editor)
        return false;
    // OtherFocusReason keeps the caret where it was just put; with a Tab or shortcut reason a
    // QLineEdit selects its whole text on gaining focus.
    if (!editor->hasFocus())
        editor->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace

// A write through this reference emits nothing and leaves the notifier's model as it was;
// setTopicModel is what moves both together.
bool& deepThinkingEnabled()
{
    static bool enabled = false;
    return enabled;
}

TopicRecommendationNotifier::TopicRecommendationNotifier(std::shared_ptr<TopicRecommendationService> service,
                                                         QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_model(QString::fromLatin1(kFastTopicModel))
{
}

TopicRecommendationNotifier::~TopicRecommendationNotifier() = default;

bool TopicRecommendationNotifier::isTopicLoading() const
{
    return m_state.status == TopicRecommendationStatus::loading;
}

bool TopicRecommendationNotifier::isTopicStreaming() const
{
    return m_state.status == TopicRecommendationStatus::streaming;
}

bool TopicRecommendationNotifier::isTopicInitial() const
{
    return m_state.status == TopicRecommendationStatus::initial;
}

// Every change signal passes through here, so the disposed flag silences them all at one point.
void TopicRecommendationNotifier::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void TopicRecommendationNotifier::toggleTopicPanel()
{
    m_topicPanelVisible = !m_topicPanelVisible;
    notify();
}

void TopicRecommendationNotifier::closeTopicPanel()
{
    if (!m_topicPanelVisible)
        return;
    m_topicPanelVisible = false;
    notify();
}

void TopicRecommendationNotifier::attachTopicInput(QWidget* field)
{
    m_topicInput = field;
    notify();
}

// Both references point into m_context, so the new values are in place before the refresh builds a
// cache key from them. No id and an empty id count as different: going from nullopt to "" stores
// and refreshes.
void TopicRecommendationNotifier::setContextLevel(std::optional<QString>& storedId, std::optional<QString>& storedName,
                                                  std::optional<QString> id, std::optional<QString> name)
{
    if (id == storedId)
        return;
    storedId = std::move(id);
    storedName = std::move(name);
    refreshTopicContext();
}

void TopicRecommendationNotifier::setTopicVirtualHuman(std::optional<QString> id, std::optional<QString> name)
{
    setContextLevel(m_context.virtualHumanId, m_context.virtualHumanName, std::move(id), std::move(name));
}

void TopicRecommendationNotifier::setTopicDomain(std::optional<QString> id, std::optional<QString> name)
{
    setContextLevel(m_context.domainId, m_context.domainName, std::move(id), std::move(name));
}

void TopicRecommendationNotifier::setTopicSubDomain(std::optional<QString> id, std::optional<QString> name)
{
    setContextLevel(m_context.subDomainId, m_context.subDomainName, std::move(id), std::move(name));
}

void TopicRecommendationNotifier::setTopicTrack(std::optional<QString> id, std::optional<QString> name)
{
    setContextLevel(m_context.trackId, m_context.trackName, std::move(id), std::move(name));
}

void TopicRecommendationNotifier::setTopicPlatform(std::optional<QString> platform)
{
    if (platform == m_context.platform)
        return;
    m_context.platform = std::move(platform);
    refreshTopicContext();
}

// Too long requirements end in a toast and leave state, model and running subscription as they
// were. A missing virtual human or domain ends in an error state instead, after the model has
// already been switched. Past both checks, the loading state is set before the service is asked,
// so whatever the stream delivers comes after it.
void TopicRecommendationNotifier::loadTopicRecommendations(bool deep)
{
    if (!extraRequirementsWithinLimit()) {
        showWarningToast(m_topicInput.data(), kRequirementsTooLong);
        return;
    }
    // Set here as well because setTopicModel returns early when the model is unchanged, and the
    // flag may have been written through its reference since.
    deepThinkingEnabled() = deep;
    setTopicModel(QString::fromLatin1(deep ? kDeepTopicModel : kFastTopicModel));
    if (!m_context.virtualHumanId || !m_context.domainId) {
        setTopicState(TopicRecommendationState::failed(QStringLiteral("请至少选择一个创作领域")));
        return;
    }
    // Without this, a late state of the previous request could overwrite the new one, since that
    // request keeps running.
    cancelTopicSubscription();
    TopicRecommendationState loading;
    loading.status = TopicRecommendationStatus::loading;
    setTopicState(std::move(loading));

    try {
        const std::optional<QString> additional =
            m_extraRequirements.isEmpty() ? std::nullopt : std::optional(m_extraRequirements.join(QStringLiteral(", ")));
        TopicStateStream stream = m_service->requestTopicRecommendations(m_context, m_model, additional);
        // Both callbacks capture a bare this, so the subscription must not outlive the notifier.
        // The second one lets go of the subscription once the stream is done.
        m_subscription = stream.listen([this](const TopicRecommendationState& state) { setTopicState(state); },
                                       [this] { m_subscription = Subscription(); });
    } catch (const std::exception& error) {
        setTopicState(TopicRecommendationState::failed(QStringLiteral("获取推荐话题失败: ")
                                                       + QString::fromUtf8(error.what())));
    }
}

// With the panel closed, or while a request loads or streams, the state stays and only the signal
// goes out, so a context change does not wipe a running answer. Otherwise the state follows the
// new context. m_state is written directly rather than through setTopicState, so one change gives
// one signal.
void TopicRecommendationNotifier::refreshTopicContext()
{
    if (m_topicPanelVisible && !isTopicLoading() && !isTopicStreaming()) {
        if (!m_context.virtualHumanId || !m_context.domainId)
            m_state = TopicRecommendationState::initialState();
        else
            restoreTopicsFromCache();
    }
    notify();
}

// Emits nothing itself; refreshTopicContext notifies afterwards, and another caller would have to
// see to that. An entry without topics counts as no entry, because the service can store an empty
// result.
void TopicRecommendationNotifier::restoreTopicsFromCache()
{
    const std::optional<CachedTopicResult> cached = m_service->cachedTopics(m_context);
    if (!cached || cached->topics.empty()) {
        m_state = TopicRecommendationState::initialState();
        return;
    }
    TopicRecommendationState restored;
    restored.status = TopicRecommendationStatus::completed;
    restored.topics = cached->topics;
    restored.cacheKey = topicCacheKey(m_context);
    restored.thinkingText = cached->thinkingText;
    m_state = std::move(restored);
}

// The limit is checked before the cache is touched, so a refused call keeps the old result. The
// entry must go before loading, or the service would answer with the same cached topics.
void TopicRecommendationNotifier::regenerateTopics(bool deep)
{
    if (!extraRequirementsWithinLimit()) {
        showWarningToast(m_topicInput.data(), kRequirementsTooLong);
        return;
    }
    deepThinkingEnabled() = deep;
    if (m_state.cacheKey)
        m_service->clearTopicCache(*m_state.cacheKey);
    loadTopicRecommendations(deep);
}

// The cache entry goes too; otherwise the next context refresh or load could bring the cleared
// topics straight back.
void TopicRecommendationNotifier::resetTopicRecommendation()
{
    if (m_state.cacheKey)
        m_service->clearTopicCache(*m_state.cacheKey);
    setTopicState(TopicRecommendationState::initialState());
}

void TopicRecommendationNotifier::applySelectedTopic(const RecommendedTopic& topic)
{
    if (m_topicInput)
        writeTopicField(m_topicInput.data(), topic.content);
}

void TopicRecommendationNotifier::setTopicModel(const QString& model)
{
    if (model == m_model)
        return;
    m_model = model;
    deepThinkingEnabled() = model == QLatin1String(kDeepTopicModel);
    notify();
}

// Empty and repeated texts are ignored without a signal. The comparison is exact, so texts that
// differ only in case are both kept.
void TopicRecommendationNotifier::addExtraRequirement(const QString& text)
{
    if (text.isEmpty() || m_extraRequirements.contains(text))
        return;
    m_extraRequirements.append(text);
    notify();
}

void TopicRecommendationNotifier::removeExtraRequirement(const QString& text)
{
    if (m_extraRequirements.removeAll(text) > 0)
        notify();
}

// Sums UTF-16 code units of the texts alone, without the separators added when they are joined.
// Two texts of 250 give 500 and pass; one more character gives 501 and fails.
bool TopicRecommendationNotifier::extraRequirementsWithinLimit() const
{
    const qsizetype total = std::accumulate(m_extraRequirements.cbegin(), m_extraRequirements.cend(), qsizetype(0),
                                            [](qsizetype sum, const QString& text) { return sum + text.size(); });
    return total <= kExtraRequirementsLimit;
}

void TopicRecommendationNotifier::setTopicState(TopicRecommendationState state)
{
    m_state = std::move(state);
    notify();
}

void TopicRecommendationNotifier::cancelTopicSubscription()
{
    m_subscription.cancel();
}

// Cancelling comes first so that no further state arrives, then the flag stops signals from later
// calls.
void TopicRecommendationNotifier::disposeTopicRecommendation()
{
    cancelTopicSubscription();
    m_disposed = true;
}

// The service has to be registered first, because the notifier's constructor argument is fetched
// from the registry.
void ensureTopicNotifierRegistered()
{
    ensureTopicServiceRegistered();
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<TopicRecommendationNotifier>())
        registry.registerSingleton(
            std::make_shared<TopicRecommendationNotifier>(registry.get<TopicRecommendationService>()));
}

} // namespace ltt::topics

#include "moc_topic_recommendation_notifier.cpp"
