/*
 * Shared ground for the topic tests: builders for the events of a scripted answer, a collector for
 * debug output, and a fixture joining the local back end, service, notifier and a small window. A
 * test chooses a context, scripts an answer from the builders, loads and waits, then reads the
 * recorded states, the cache or the requests. The notifier's change signal feeds the record, so it
 * holds every announced state in order. Global settings are put back around each test.
 */
#pragma once

#include "app/log_capture.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/topic_recommendation_service.h"
#include "local-backend/topic_routes.h"
#include "support/backend_test.h"

#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace ltt::topics::test {

using backend::TopicRoutes;
using ltt::test::spinFor;
using ltt::test::spinUntil;

// Lines written to the debug console while it lives.
class ConsoleCapture {
public:
    // The list is shared by all instances, so it is emptied here. While the handler is installed,
    // messages of other types are dropped, as nothing passes them on to the previous handler.
    ConsoleCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtDebugMsg)
                lines().append(message);
        });
    }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }

    // Static because a Qt message handler is a plain function pointer: the lambda cannot capture
    // the object and needs a place it can reach without one.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }
    bool has(const QString& line) const { return lines().contains(line); }

private:
    QtMessageHandler m_previous;
};

// The wire pieces of a topic answer.
inline std::string topicEvent(const Json& event)
{
    // The blank line ends the event, so a text without it would run into the next one.
    return "data: " + event.dump() + "\n\n";
}
inline std::string startedEvent()
{
    return topicEvent({{"event", "workflow_started"}, {"task_id", "t1"}, {"data", {{"id", "t1"}, {"created_at", 1700000000}}}});
}
inline std::string chunkEvent(const std::string& text)
{
    return topicEvent({{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", text}}}});
}
// Success is told by the status inside the data; the event name is the same for a failed run.
inline std::string finishedEvent()
{
    return topicEvent({{"event", "workflow_finished"}, {"task_id", "t1"},
                       {"data", {{"status", "succeeded"}, {"created_at", 1700000000}, {"finished_at", 1700000001}}}});
}
inline std::string thinkingBlock(const std::string& reasoning)
{
    return "<details><summary>Thinking...</summary>" + reasoning + "</details>";
}
// "话题1:::说明1|||话题2:::说明2|||…" with `count` topics.
inline std::string numberedTopics(int count)
{
    std::string text;
    // The separator goes before each topic but the first, so there is none at the end, and a count
    // of 0 gives an empty text. The parentheses make std::string operands, since two literals
    // cannot be added.
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "|||" : "") + ("话题" + std::to_string(i)) + ":::" + ("说明" + std::to_string(i));
    return text;
}
// A whole answer: started, one text chunk per text, finished; cut into network pieces of
// `piece` bytes (anywhere: inside an event, inside a character) when given.
inline std::vector<std::string> wholeAnswer(const std::vector<std::string>& texts, std::size_t piece = 0)
{
    std::string body = startedEvent();
    for (const std::string& text : texts)
        body += chunkEvent(text);
    body += finishedEvent();
    // Zero means uncut: the whole body becomes the only piece.
    return piece ? backend::splitEvery(body, piece) : std::vector<std::string> {body};
}

// The local back end with the demo user signed in, a service and a notifier of the test's own,
// every state the notifier shows recorded, and a window with a topic field.
class TopicsTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        // This switch outlives a single test, so it is set both here and in TearDown.
        deepThinkingEnabled() = false;
        // The notifier shares this service, which lets a test look into the very cache that the
        // notifier's requests fill.
        service = std::make_shared<TopicRecommendationService>();
        notifier = std::make_unique<TopicRecommendationNotifier>(service);
        // The state is copied at each signal, so later changes do not alter earlier entries. The
        // lambda writes to this fixture, which must therefore outlive the notifier.
        QObject::connect(notifier.get(), &TopicRecommendationNotifier::changed, [this] { shown.push_back(notifier->state()); });
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        other = new QLineEdit(window.get());
        column->addWidget(field);
        column->addWidget(other);
        window->resize(400, 200);
        window->show();
    }
    // The notifier goes first, while `shown` and the attached field still exist. Left to the
    // members' own destruction, `shown` would go before it.
    void TearDown() override
    {
        notifier.reset();
        window.reset();
        deepThinkingEnabled() = false;
        BackendTest::TearDown();
    }

    // Absent values are passed on as well, so parts left from an earlier choice are cleared.
    void chooseContext(const TopicRequestContext& context)
    {
        notifier->setTopicVirtualHuman(context.virtualHumanId, context.virtualHumanName);
        notifier->setTopicDomain(context.domainId, context.domainName);
        notifier->setTopicSubDomain(context.subDomainId, context.subDomainName);
        notifier->setTopicTrack(context.trackId, context.trackName);
        notifier->setTopicPlatform(context.platform);
    }
    // The smallest context the tests load with: a human and a domain, giving the key 7:3:.
    static TopicRequestContext writerContext()
    {
        TopicRequestContext context;
        context.virtualHumanId = QStringLiteral("7");
        context.virtualHumanName = QStringLiteral("小岚");
        context.domainId = QStringLiteral("3");
        context.domainName = QStringLiteral("科技");
        return context;
    }

    // Loads and waits until the notifier follows no request any more.
    void loadAndWait(bool deep = false)
    {
        // The result of an earlier load already counts as settled, so the wait also asks for a
        // newly announced state.
        const std::size_t before = shown.size();
        notifier->loadTopicRecommendations(deep);
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return shown.size() > before && settled(); }));
    }
    // True for the initial state too, and so also before anything was loaded.
    bool settled() const
    {
        const TopicRecommendationStatus s = notifier->state().status;
        return s != TopicRecommendationStatus::loading && s != TopicRecommendationStatus::streaming;
    }
    std::size_t streamRequests() const { return m_backend.requests(TopicRoutes::kStreamPath).size(); }

    std::vector<TopicRecommendationStatus> shownStatuses() const
    {
        std::vector<TopicRecommendationStatus> statuses;
        for (const TopicRecommendationState& state : shown)
            statuses.push_back(state.status);
        return statuses;
    }

    ltt::test::LogCapture log;
    std::shared_ptr<TopicRecommendationService> service;
    std::unique_ptr<TopicRecommendationNotifier> notifier;
    std::vector<TopicRecommendationState> shown;
    std::unique_ptr<QWidget> window;
    // The window owns both fields, so these pointers are valid only as long as it lives.
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace ltt::topics::test
