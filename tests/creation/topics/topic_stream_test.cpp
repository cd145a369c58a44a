/*
 * Runs whole requests from the notifier through the service to a scripted back end and back. The
 * answer arrives as events whose text is split into reasoning and topics, which the notifier
 * announces as states and the service stores under the context's key. The tests cover complete,
 * failed, broken and abandoned answers, and check after each what was shown and what stayed in the
 * cache. A script has to be set before the load that uses it, because each load may send its
 * request at once.
 */
#include "topics_fixture.h"

#include "local-backend/text_helpers.h"

#include <gtest/gtest.h>

namespace ltt::topics::test {
namespace {

using S = TopicRecommendationStatus;

class TopicStreamTest : public TopicsTest {
protected:
    // Choosing the context announces changes of its own. Clearing the record afterwards makes
    // shown[0] the first state of the load under test.
    void SetUp() override
    {
        TopicsTest::SetUp();
        chooseContext(writerContext());
        key = topicCacheKey(writerContext());
        shown.clear();
    }
    QString key;
};

TEST_F(TopicStreamTest, streamsTenTopicsWithTheReasoningAndCachesThem)
{
    // Must exist before the load, since it only collects lines written during its lifetime.
    ConsoleCapture console;
    const std::string text = thinkingBlock("想一想") + numberedTopics(10);
    // Text chunks of 9 characters, cut every 7 bytes: events, separators and characters all
    // arrive in pieces.
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer(backend::utf8Pieces(text, 9), 7), 0);
    loadAndWait();

    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0].status, S::loading);
    // Loading is announced twice: first without a key, then with the key of the context being
    // asked for.
    EXPECT_FALSE(shown[0].cacheKey);
    EXPECT_EQ(shown[1].status, S::loading);
    EXPECT_EQ(shown[1].cacheKey, key);
    EXPECT_EQ(shown[2].status, S::streaming);
    const TopicRecommendationState& last = shown.back();
    EXPECT_EQ(last.status, S::completed);
    ASSERT_EQ(last.topics.size(), 10u);
    EXPECT_EQ(last.topics[9], (RecommendedTopic {QStringLiteral("话题10"), QStringLiteral("说明10")}));
    EXPECT_EQ(last.thinkingText, QStringLiteral("想一想"));
    EXPECT_EQ(last.cacheKey, key);
    const std::optional<CachedTopicResult> cached = service->cachedTopics(writerContext());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->topics, last.topics);

    const Json body = m_backend.requests(TopicRoutes::kStreamPath).at(0).json();
    // The writer context has no sub domain, track or platform, so neither their ids nor their
    // names appear in the body.
    EXPECT_EQ(body.dump(), R"({"virtual_human_id":"7","domain_id":"3","count":10,"model":"DeepSeek-V3",)"
                           R"("virtual_human_name":"小岚","domain_name":"科技"})");
    EXPECT_TRUE(console.has(QStringLiteral("请求推荐话题，参数: {virtual_human_id: 7, domain_id: 3, count: 10, "
                                           "model: DeepSeek-V3, virtual_human_name: 小岚, domain_name: 科技}")));
}

TEST_F(TopicStreamTest, aCachedContextIsAnsweredWithoutARequestAndRegeneratingSendsAgain)
{
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(3)}));
    loadAndWait();
    ASSERT_EQ(streamRequests(), 1u);

    // With the record emptied, the list below shows that a cached answer goes from loading
    // straight to completed without a streaming state.
    shown.clear();
    loadAndWait();
    EXPECT_EQ(shownStatuses(), (std::vector {S::loading, S::completed}));
    EXPECT_EQ(shown.back().topics.size(), 3u);
    EXPECT_EQ(streamRequests(), 1u);

    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(2)}));
    notifier->regenerateTopics(true);
    // settled() is also true of the previous result, so the request count ties the wait to the
    // second request.
    ASSERT_TRUE(spinUntil([&] { return settled() && streamRequests() == 2u; }));
    EXPECT_EQ(notifier->state().topics.size(), 2u);
    EXPECT_EQ(m_backend.requests(TopicRoutes::kStreamPath).at(1).json()["model"], "DeepSeek-R1");
    EXPECT_EQ(notifier->model(), QStringLiteral("DeepSeek-R1"));
    EXPECT_TRUE(deepThinkingEnabled());
}

TEST_F(TopicStreamTest, anErrorEventIsShownAndTheAnswerReadOn)
{
    // The error is a bare line between two ordinary events, and no finished event follows. The end
    // of the body has to complete the answer.
    std::string body = startedEvent() + "Err: 模型繁忙\n\n" + chunkEvent(numberedTopics(2));
    TopicRoutes::scriptNextAnswer(m_backend, {body});
    loadAndWait();

    const std::vector<TopicRecommendationStatus> statuses = shownStatuses();
    const auto error = std::find(statuses.begin(), statuses.end(), S::error);
    ASSERT_NE(error, statuses.end());
    // shownStatuses() keeps the order and length of `shown`, so a position in one is valid in the
    // other.
    EXPECT_EQ(shown[std::size_t(error - statuses.begin())].error->message, QStringLiteral("模型繁忙"));
    // The search starts at the error, so a streaming state from before it would not satisfy the
    // check.
    EXPECT_NE(std::find(error, statuses.end(), S::streaming), statuses.end());
    // Topics after the error still finish the answer.
    EXPECT_EQ(notifier->state().status, S::completed);
    EXPECT_EQ(notifier->state().topics.size(), 2u);
}

TEST_F(TopicStreamTest, aRefusedRequestEndsInAnErrorInsteadOfWaitingForever)
{
    TopicRoutes::scriptNextStatus(m_backend, 500);
    loadAndWait();
    // The state carries the reason behind a general prefix and keeps the key, while the log line
    // has its own wording for the same reason.
    EXPECT_EQ(notifier->state(), TopicRecommendationState::failed(QStringLiteral("获取话题推荐失败: Failed to load data"), key));
    EXPECT_TRUE(log.text().contains(QStringLiteral("话题推荐请求出错: Failed to load data")));
}

TEST_F(TopicStreamTest, aRunThatFinishedFailedOrARefusingAnswerEndsInTheirError)
{
    // The stream ends in an orderly way here, but the run inside it reports failure with a reason.
    const std::string failedEnd =
        "data: " + Json {{"event", "workflow_finished"}, {"data", {{"status", "failed"}, {"error", "模型超时"}, {"created_at", 1}, {"finished_at", 1}}}}.dump() + "\n\n";
    struct Case {
        const char* name;
        std::vector<std::string> answer;
        QString error;
    };
    // The first case delivers two topics before failing, so its cache check shows that they are
    // not kept. The refusals are plain JSON without event framing, and a missing message leaves
    // the general text without a colon.
    const std::vector<Case> cases {
        {"finished failed", {startedEvent() + chunkEvent(numberedTopics(2)) + failedEnd}, QStringLiteral("获取话题推荐失败: 模型超时")},
        {"a refusal with a message", {R"({"code":1,"msg":"积分不足"})"}, QStringLiteral("获取话题推荐失败: 积分不足")},
        {"a refusal without one", {R"({"code":1})"}, QStringLiteral("获取话题推荐失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without a cached result, so the load has to send a request and use its
        // own script.
        service->clearTopicCache(key);
        TopicRoutes::scriptNextAnswer(m_backend, c.answer);
        loadAndWait();
        EXPECT_EQ(notifier->state().status, S::error);
        ASSERT_TRUE(notifier->state().error);
        EXPECT_EQ(notifier->state().error->message, c.error);
        EXPECT_FALSE(service->cachedTopics(writerContext()));
    }
}

TEST_F(TopicStreamTest, aBrokenAnswerDropsWhatItCachedWhileAFinishedOneKeepsIt)
{
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(4)}));
    loadAndWait();
    ASSERT_TRUE(service->cachedTopics(writerContext()));

    // The broken answer streams topics (written to the cache on the way), then the connection goes.
    TopicRoutes::scriptDroppedAnswer(m_backend, {startedEvent() + chunkEvent(numberedTopics(3))});
    notifier->regenerateTopics(false);
    ASSERT_TRUE(spinUntil([&] { return settled() && streamRequests() == 2u; }));
    EXPECT_EQ(notifier->state().status, S::error);
    // Only the prefix is compared, which leaves the reason given for the lost connection open.
    EXPECT_TRUE(notifier->state().error->message.startsWith(QStringLiteral("获取话题推荐失败: ")));
    EXPECT_FALSE(service->cachedTopics(writerContext()));

    // So the next load asks again instead of serving the broken three as finished.
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(5)}));
    loadAndWait();
    // The count of three is one finished, one broken and one repeated request. A leftover entry
    // would have answered this load and kept the count at two.
    EXPECT_EQ(streamRequests(), 3u);
    EXPECT_EQ(notifier->state().topics.size(), 5u);
}

TEST_F(TopicStreamTest, anAnswerWithoutTopicsEndsCompletedAndEmpty)
{
    // The first answer holds nothing but reasoning. The second has text without any separator,
    // which the parser does not take for a topic, and it ends without a finished event.
    for (const std::vector<std::string>& answer :
         {wholeAnswer({thinkingBlock("没有想法")}), std::vector<std::string> {startedEvent() + chunkEvent("无")}}) {
        TopicRoutes::scriptNextAnswer(m_backend, answer);
        loadAndWait();
        EXPECT_EQ(notifier->state().status, S::completed);
        EXPECT_TRUE(notifier->state().topics.empty());
        const std::optional<CachedTopicResult> cached = service->cachedTopics(writerContext());
        // Either no entry or an empty one is acceptable, as long as no topics are stored.
        EXPECT_TRUE(!cached || cached->topics.empty());
    }
}

TEST_F(TopicStreamTest, anOpenReasoningBlockHidesWhatFollowsUntilItCloses)
{
    // The closing tag comes only with the held part. Until then the separators inside the block
    // belong to the reasoning, so A and B must not show up as topics.
    TopicRoutes::scriptHeldAnswer(m_backend,
                                  {startedEvent(), chunkEvent("<details><summary>Thinking...</summary>推理 A:::a|||B:::b")},
                                  {chunkEvent("</details>C:::c|||D"), finishedEvent()});
    notifier->loadTopicRecommendations(false);
    ASSERT_TRUE(spinUntil([&] { return notifier->state().thinkingText.has_value(); }));
    EXPECT_EQ(notifier->state().status, S::streaming);
    EXPECT_TRUE(notifier->state().topics.empty());
    EXPECT_EQ(notifier->state().thinkingText, QStringLiteral("推理 A:::a|||B:::b"));

    TopicRoutes::releaseHeldAnswer(m_backend);
    ASSERT_TRUE(spinUntil([&] { return settled(); }));
    EXPECT_EQ(notifier->state().topics,
              (std::vector<RecommendedTopic> {{QStringLiteral("C"), QStringLiteral("c")}, {QStringLiteral("D"), std::nullopt}}));
}

TEST_F(TopicStreamTest, aRequestWhoseListenerLeftStillFillsItsCacheEntry)
{
    TopicRoutes::scriptHeldAnswer(m_backend, {startedEvent()}, {chunkEvent(numberedTopics(3)), finishedEvent()});
    notifier->loadTopicRecommendations(false);
    // The started event alone moves the notifier to streaming, so the first request is known to be
    // running before the context changes.
    ASSERT_TRUE(spinUntil([&] { return notifier->state().status == S::streaming; }));

    // A load for another context leaves the first request behind.
    TopicRequestContext second = writerContext();
    second.virtualHumanId = QStringLiteral("8");
    // The other id gives another key, so this load cannot be served by, or mixed up with, the held
    // request.
    notifier->setTopicVirtualHuman(second.virtualHumanId, second.virtualHumanName);
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(6)}));
    loadAndWait();
    EXPECT_EQ(notifier->state().topics.size(), 6u);

    TopicRoutes::releaseHeldAnswer(m_backend);
    // The wait is on the cache because the notifier no longer follows this request and would
    // announce nothing.
    ASSERT_TRUE(spinUntil([&] { return service->cachedTopics(writerContext()).has_value(); }));
    EXPECT_EQ(service->cachedTopics(writerContext())->topics.size(), 3u);
    // Still six: the late answer with three topics fills its own entry without replacing what is
    // shown.
    EXPECT_EQ(notifier->state().topics.size(), 6u);
}

TEST_F(TopicStreamTest, withoutASignedInUserNothingIsSent)
{
    // Removes the user that the fixture signed in, so the load fails before anything is sent.
    ASSERT_TRUE(clearStoredUser().ok());
    loadAndWait();
    EXPECT_EQ(notifier->state(), TopicRecommendationState::failed(QStringLiteral("用户未登录，无法获取话题推荐")));
    EXPECT_EQ(streamRequests(), 0u);
}

TEST_F(TopicStreamTest, anUnreadableEventIsLoggedAndSkipped)
{
    TopicRoutes::scriptNextAnswer(m_backend, {startedEvent() + "data: {not json\n\n" + chunkEvent(numberedTopics(2)) + finishedEvent()});
    loadAndWait();
    EXPECT_EQ(notifier->state().topics.size(), 2u);
    // The log quotes the event with its own prefix, which is why "data: " appears twice.
    EXPECT_TRUE(log.text().contains(QStringLiteral("解析话题推荐JSON数据失败: the event is not a JSON object, data: data: {not json")));
}

} // namespace
} // namespace ltt::topics::test
