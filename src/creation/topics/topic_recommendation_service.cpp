/*
 * Runs a topic request from its context to a closed stream of states. It first looks up the
 * context's key in the cache; on a miss it posts the body, and what comes back passes through
 * handleTopicStreamLine to handleTopicDataEvent, which gathers the answer, parses topics from it
 * and caches them as they grow. finishTopicStream or failTopicStream then ends the stream, and
 * whichever closes it first wins. These handlers are static and work on a shared TopicRequest that
 * also holds the cache, so they need no live service.
 */
#include "creation/topics/topic_recommendation_service.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "editor/ai/workflow_events.h"

#include <QDebug>

#include <exception>

namespace ltt::topics {

namespace {

// Must keep ending in a colon and a space: failTopicStream chops exactly these two characters when
// there is no message.
const QString kTopicFailurePrefix = QStringLiteral("获取话题推荐失败: ");

void topicConsole(const QString& line)
{
    // noquote keeps QDebug from putting quotes around the text and escaping characters in it.
    qDebug().noquote() << line;
}

// Builds the states that are not failures; failures come from TopicRecommendationState::failed,
// which also fills in the error.
TopicRecommendationState topicStateOf(TopicRecommendationStatus status, std::vector<RecommendedTopic> topics,
                                      const QString& key, std::optional<QString> thinkingText = std::nullopt)
{
    TopicRecommendationState state;
    state.status = status;
    state.topics = std::move(topics);
    state.cacheKey = key;
    state.thinkingText = std::move(thinkingText);
    return state;
}

} // namespace

// The cache, and which request wrote each entry: a request that fails takes back only what it
// wrote itself, never an entry a later request has written since.
struct TopicRecommendationService::TopicCache {
    // Both maps must hold the same keys, so change them through store and drop rather than one at
    // a time.
    std::map<QString, CachedTopicResult> entries;
    std::map<QString, quint64> writers;

    void store(const QString& key, CachedTopicResult result, quint64 writer)
    {
        entries[key] = std::move(result);
        writers[key] = writer;
    }
    void drop(const QString& key)
    {
        entries.erase(key);
        writers.erase(key);
    }
    // Say request 1 has cached topics for a key, then the entry is cleared and request 2 stores
    // its own. If request 1 now fails, the writer found is 2, not 1, and the entry stays.
    void dropWrittenBy(const QString& key, quint64 writer)
    {
        const auto it = writers.find(key);
        if (it != writers.end() && it->second == writer)
            drop(key);
    }
};

// What one request needs until its end. It is held by shared pointer in the callbacks, and the key
// is fixed at the start, so a later change of context does not redirect its results.
struct TopicRecommendationService::TopicRequest {
    TopicStateStream stream;
    QString key;
    quint64 serial = 0;
    std::shared_ptr<TopicCache> cache;
    QString answer;
    std::vector<RecommendedTopic> topics;

    void remember(const std::vector<RecommendedTopic>& result, const std::optional<QString>& thinkingText)
    {
        cache->store(key, CachedTopicResult {result, thinkingText}, serial);
    }
};

TopicRecommendationService::TopicRecommendationService() : m_cache(std::make_shared<TopicCache>()) {}

TopicRecommendationService::~TopicRecommendationService() = default;

// The key is built from the context alone, so a hit also answers a call with another model or
// other requirements; whoever wants a new answer clears the entry first, as regenerateTopics does.
// States are added before the caller has the stream in hand, so this relies on the stream keeping
// them for a later listener.
TopicStateStream TopicRecommendationService::requestTopicRecommendations(
    const TopicRequestContext& context, const QString& model, const std::optional<QString>& additionalRequirements)
{
    auto request = std::make_shared<TopicRequest>();
    request->key = topicCacheKey(context);
    request->serial = m_nextSerial++;
    request->cache = m_cache;

    const auto hit = m_cache->entries.find(request->key);
    // An entry with no topics is treated as a miss, so an answer that came back empty is asked for
    // again.
    if (hit != m_cache->entries.end() && !hit->second.topics.empty()) {
        request->stream.add(topicStateOf(TopicRecommendationStatus::completed, hit->second.topics, request->key,
                                         hit->second.thinkingText));
        request->stream.close();
        return request->stream;
    }
    request->stream.add(topicStateOf(TopicRecommendationStatus::loading, {}, request->key));
    startTopicRequest(request, topicRequestBody(context, model, additionalRequirements));
    return request->stream;
}

// Returns a copy, so later chunks do not change it. The entry may hold an empty topic list, which
// the caller has to check.
std::optional<CachedTopicResult> TopicRecommendationService::cachedTopics(const TopicRequestContext& context) const
{
    const auto it = m_cache->entries.find(topicCacheKey(context));
    if (it == m_cache->entries.end())
        return std::nullopt;
    return it->second;
}

void TopicRecommendationService::clearTopicCache(const QString& key)
{
    m_cache->drop(key);
}

void TopicRecommendationService::startTopicRequest(const std::shared_ptr<TopicRequest>& request, const Json& body)
{
    // The stored profile reads as none when it is absent or unreadable, so both end here.
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        request->stream.add(TopicRecommendationState::failed(QStringLiteral("用户未登录，无法获取话题推荐")));
        request->stream.close();
        return;
    }
    try {
        topicConsole(QStringLiteral("请求推荐话题，参数: ") + jsonMapText(body));
        StreamListener listener;
        // Each callback owns a share of the request, which keeps its stream and cache alive until
        // the client lets go of the callbacks.
        listener.onPiece = [request](const QString& piece) { handleTopicStreamLine(*request, piece); };
        listener.onError = [request](const ApiError& error) { failTopicStream(*request, error.message); };
        listener.onDone = [request](const StreamStatus& status) {
            // A refused or broken answer (a status other than 200, a read failure) has no error
            // event of its own; it must not end as a finished empty answer.
            if (status.outcome == StreamOutcome::failed)
                failTopicStream(*request, status.error.message);
            else
                finishTopicStream(*request);
        };
        // The call keeps itself alive to the end of the answer; nobody needs to hold it.
        (void)client->postStream(QString::fromLatin1(kTopicStreamPath), body, std::move(listener));
    } catch (const std::exception& error) {
        const QString what = QString::fromUtf8(error.what());
        logError(QStringLiteral("启动话题推荐请求失败: ") + what);
        // Reached when preparing or starting the call throws. The stream must be closed here, as
        // no callback can be counted on to do it.
        request->stream.add(TopicRecommendationState::failed(kTopicFailurePrefix + what, request->key));
        request->stream.close();
    }
}

void TopicRecommendationService::handleTopicStreamLine(TopicRequest& request, const QString& raw)
{
    try {
        const QString event = raw.trimmed();
        // "Err: busy" gives the message "busy". The stream stays open after this state; the end of
        // the connection closes it, and finishTopicStream then adds no empty result over the
        // error.
        if (event.startsWith(u"Err:")) {
            const QString message = event.mid(4).trimmed();
            topicConsole(QStringLiteral("话题推荐服务错误: ") + message);
            request.stream.add(TopicRecommendationState::failed(message, request.key));
        } else if (event.startsWith(u"data:")) {
            handleTopicDataEvent(request, event);
        }
    } catch (const std::exception& error) {
        // Swallowed on purpose of the flow: one unreadable piece is logged and the following ones
        // are still handled.
        logError(QStringLiteral("解析话题推荐响应失败: ") + QString::fromUtf8(error.what()) + QStringLiteral(", data: ")
                 + raw);
    }
}

void TopicRecommendationService::handleTopicDataEvent(TopicRequest& request, const QString& event)
{
    using namespace editor::ai;
    try {
        // Drops the five characters of "data:"; trimming makes a space after the colon optional.
        const std::optional<Json> json = parseJson(event.mid(5).trimmed());
        if (!json || !json->is_object())
            throw EventDecodeError("the event is not a JSON object");
        const WorkflowEvent decoded = parseWorkflowEvent(*json);
        if (std::holds_alternative<WorkflowStartedEvent>(decoded)) {
            // Moves listeners from loading to streaming before there is text to show.
            request.stream.add(topicStateOf(TopicRecommendationStatus::streaming, {}, request.key));
        } else if (const auto* chunk = std::get_if<TextChunkEvent>(&decoded)) {
            request.answer += chunk->text;
            // The whole answer is cut and parsed again: a topic may grow over several chunks.
            const ThinkingSplit split = splitStreamingThinkingText(request.answer);
            // An answer of "First one:::why|||Sec" gives two topics, the second still cut short as
            // "Sec". When the next chunk adds "ond", parsing again gives "Second" in its place
            // instead of a third topic.
            std::vector<RecommendedTopic> parsed = parseTopicText(split.visible);
            // Shows the reasoning even while no topic can be parsed yet. The topics are passed as
            // a copy, because they are moved from just below.
            if (split.reasoning && !split.reasoning->isEmpty())
                request.stream.add(topicStateOf(TopicRecommendationStatus::streaming, parsed, request.key, split.reasoning));
            // An empty parse leaves the topics found earlier in place. Each non-empty one is
            // cached at once, so a partial result is stored until a later chunk replaces it or a
            // failure takes it back.
            if (!parsed.empty()) {
                request.topics = std::move(parsed);
                request.stream.add(
                    topicStateOf(TopicRecommendationStatus::streaming, request.topics, request.key, split.reasoning));
                request.remember(request.topics, split.reasoning);
            }
        } else if (const auto* finished = std::get_if<WorkflowFinishedEvent>(&decoded)) {
            // A finished event can itself report a failure; then the stream is closed here and the
            // later end of the connection changes nothing.
            if (const std::optional<QString> failure = workflowFailure(finished->data)) {
                failTopicStream(request, *failure);
                return;
            }
            const ThinkingSplit split = splitThinkingText(request.answer);
            // Uses the topics gathered from the chunks and only splits off the reasoning again.
            // The stream stays open until finishTopicStream closes it. With no topics gathered, an
            // empty entry is cached, which lookups treat as a miss.
            request.stream.add(
                topicStateOf(TopicRecommendationStatus::completed, request.topics, request.key, split.reasoning));
            request.remember(request.topics, split.reasoning);
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("解析话题推荐JSON数据失败: ") + QString::fromUtf8(error.what()) + QStringLiteral(", data: ")
                 + event);
    }
}

void TopicRecommendationService::finishTopicStream(TopicRequest& request)
{
    // The end of the connection may follow a failure that has already closed the stream; that
    // failure stays the last state.
    if (request.stream.isClosed())
        return;
    const editor::ai::ThinkingSplit split = editor::ai::splitStreamingThinkingText(request.answer);
    std::vector<RecommendedTopic> topics = request.topics.empty() ? parseTopicText(split.visible) : request.topics;
    if (!topics.empty()) {
        request.stream.add(topicStateOf(TopicRecommendationStatus::completed, topics, request.key, split.reasoning));
        request.remember(topics, split.reasoning);
    } else if (const auto last = request.stream.lastStatus();
               last != TopicRecommendationStatus::completed && last != TopicRecommendationStatus::error) {
        // An answer that ended without a final word: the start view, not a wait without end.
        request.stream.add(topicStateOf(TopicRecommendationStatus::completed, {}, request.key));
    }
    request.stream.close();
}

// Ends the request at its first failure; later calls return at once. The cache entry is taken back
// before the error goes out, so a listener that reacts by asking again does not get the broken
// answer. The error state carries none of the topics streamed so far.
void TopicRecommendationService::failTopicStream(TopicRequest& request, const QString& error)
{
    if (request.stream.isClosed())
        return;
    logError(QStringLiteral("话题推荐请求出错: ") + error);
    // What this request cached while it streamed is a broken answer, not a result to serve later.
    request.cache->dropWrittenBy(request.key, request.serial);
    // A refusal without a message of its own leaves the prefix alone, without its colon.
    request.stream.add(TopicRecommendationState::failed(
        error.isEmpty() ? kTopicFailurePrefix.chopped(2) : kTopicFailurePrefix + error, request.key));
    request.stream.close();
}

// Safe to repeat: a second call finds the service registered and keeps it, along with its cache.
void ensureTopicServiceRegistered()
{
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<TopicRecommendationService>())
        registry.registerSingleton(std::make_shared<TopicRecommendationService>());
}

} // namespace ltt::topics
