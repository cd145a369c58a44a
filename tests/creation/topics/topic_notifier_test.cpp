/*
 * These tests drive a notifier through its setters, loads and panel switches, and check the state
 * it holds, the states it announced and the requests that reached the local back end. The fixture
 * records a state in `shown` for each change signal, so a stable count proves silence. Answers are
 * scripted before the load that consumes them. Where nothing may be sent, a test first spins the
 * event loop, as a stray request would only arrive later.
 */
#include "creation/topics/topics.h"
#include "kit/toasts.h"
#include "topics_fixture.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ltt::topics::test {
namespace {

using S = TopicRecommendationStatus;

class TopicNotifierTest : public TopicsTest {
protected:
    // The base set-up has to run first because it creates both the notifier and the field that are
    // joined here.
    void SetUp() override
    {
        TopicsTest::SetUp();
        notifier->attachTopicInput(field);
    }
    // Kind and text must both match: a toast with the same words but another kind does not count.
    bool toastShown(const QString& message) const
    {
        for (const ShownToast& toast : shownToasts(window.get()))
            if (toast.kind == ToastKind::warning && toast.message == message)
                return true;
        return false;
    }
};

TEST_F(TopicNotifierTest, extraRequirementsUpTo500CharactersAreSentAndOneMoreIsRefused)
{
    // The limit counts the requirements' own characters and not the separators: 300 + 200 = 500 is
    // accepted although the joined text sent is 300 + 2 + 200 = 502 long.
    chooseContext(writerContext());
    notifier->addExtraRequirement(QString(300, QLatin1Char('a')));
    notifier->addExtraRequirement(QString(200, QLatin1Char('b')));
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(2)}));
    loadAndWait();
    ASSERT_EQ(streamRequests(), 1u);
    EXPECT_EQ(m_backend.requests(TopicRoutes::kStreamPath)[0].json()["additional_requirements"],
              std::string(300, 'a') + ", " + std::string(200, 'b'));

    // One more character makes 501, so both ways of starting a request must now be refused.
    notifier->addExtraRequirement(QStringLiteral("c"));
    const TopicRecommendationState before = notifier->state();
    // Both attempts ask for deep thinking. That the model and the switch stay as they were shows
    // that the length is checked before the mode is applied.
    for (const auto& attempt : {std::function([&] { notifier->loadTopicRecommendations(true); }),
                                std::function([&] { notifier->regenerateTopics(true); })}) {
        attempt();
        EXPECT_EQ(notifier->state(), before);
        EXPECT_EQ(notifier->model(), QStringLiteral("DeepSeek-V3"));
        EXPECT_FALSE(deepThinkingEnabled());
    }
    EXPECT_TRUE(toastShown(QStringLiteral("更多要求总长度不能超过500字符，请删减后再试")));
    // Gives a request sent by mistake time to arrive, since the count would otherwise be read too
    // early to catch it.
    spinFor(50);
    EXPECT_EQ(streamRequests(), 1u);
}

TEST_F(TopicNotifierTest, loadingWithoutAVirtualHumanAsksForACreationDomain)
{
    // A domain alone is not enough to load. The failure is read straight after the call, so it
    // must be set without waiting for the back end.
    notifier->setTopicDomain(QStringLiteral("3"), QStringLiteral("科技"));
    notifier->loadTopicRecommendations(false);
    EXPECT_EQ(notifier->state(), TopicRecommendationState::failed(QStringLiteral("请至少选择一个创作领域")));
    spinFor(50);
    EXPECT_EQ(streamRequests(), 0u);
}

TEST_F(TopicNotifierTest, aContextChangeLeavesARunningRequestAndAHiddenPanelAlone)
{
    chooseContext(writerContext());
    notifier->toggleTopicPanel();
    // The back end sends the started event at once and keeps the topics until release, which holds
    // the request open while the context changes.
    TopicRoutes::scriptHeldAnswer(m_backend, {startedEvent()}, {chunkEvent(numberedTopics(2)), finishedEvent()});
    notifier->loadTopicRecommendations(false);
    ASSERT_TRUE(spinUntil([&] { return notifier->isTopicStreaming(); }));

    notifier->setTopicTrack(QStringLiteral("12"), QStringLiteral("评测"));
    EXPECT_TRUE(notifier->isTopicStreaming());
    TopicRoutes::releaseHeldAnswer(m_backend);
    // With track 12 the key would be 7:3::12, while the request was started under 7:3:.
    ASSERT_TRUE(spinUntil([&] { return settled(); }));
    // The running request was made for the context without the track.
    EXPECT_EQ(notifier->state().cacheKey, topicCacheKey(writerContext()));

    notifier->closeTopicPanel();
    // The snapshot is taken after closing, so only the two track changes that follow could make a
    // difference. The first returns to the cached context and the second leaves it, and neither
    // may touch a hidden panel's state.
    const TopicRecommendationState finished = notifier->state();
    notifier->setTopicTrack(std::nullopt, std::nullopt);
    notifier->setTopicTrack(QStringLiteral("13"), std::nullopt);
    EXPECT_EQ(notifier->state(), finished);
}

TEST_F(TopicNotifierTest, aContextChangeWhileShownAndIdleShowsTheCachedResultOrTheStart)
{
    chooseContext(writerContext());
    notifier->toggleTopicPanel();
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({thinkingBlock("理由") + numberedTopics(2)}));
    loadAndWait();

    // No result is cached under the key with the track, so the panel falls back to the start.
    // Removing the track restores the old key and with it the topics and the reasoning.
    notifier->setTopicTrack(QStringLiteral("12"), QStringLiteral("评测"));
    EXPECT_EQ(notifier->state(), TopicRecommendationState::initialState());
    notifier->setTopicTrack(std::nullopt, std::nullopt);
    EXPECT_EQ(notifier->state().status, S::completed);
    EXPECT_EQ(notifier->state().topics.size(), 2u);
    EXPECT_EQ(notifier->state().thinkingText, QStringLiteral("理由"));
    // Without a virtual human there is no complete context to look up, hence the start again.
    notifier->setTopicVirtualHuman(std::nullopt, std::nullopt);
    EXPECT_EQ(notifier->state(), TopicRecommendationState::initialState());
}

TEST_F(TopicNotifierTest, theSameIdWithAnotherNameChangesNothing)
{
    // Values are compared by id: the second call with id 3 keeps the first name and announces
    // nothing.
    notifier->setTopicDomain(QStringLiteral("3"), QStringLiteral("科技"));
    std::size_t notified = shown.size();
    notifier->setTopicDomain(QStringLiteral("3"), QStringLiteral("财经"));
    notifier->setTopicPlatform(std::nullopt);
    EXPECT_EQ(notifier->context().domainName, QStringLiteral("科技"));
    EXPECT_EQ(shown.size(), notified);
    // An empty platform differs from an absent one, so this is a change and is announced exactly
    // once.
    notifier->setTopicPlatform(QString());
    EXPECT_EQ(notifier->context().platform, QString());
    EXPECT_EQ(shown.size(), notified + 1);
}

TEST_F(TopicNotifierTest, aChosenTopicFillsTheFieldWithTheCaretAtTheEndAndFocusesIt)
{
    // A widget only reports focus while its window is active, so the window is activated before
    // focus is moved away from the field.
    QApplication::setActiveWindow(window.get());
    other->setFocus();
    ASSERT_TRUE(spinUntil([&] { return other->hasFocus(); }));
    notifier->applySelectedTopic({QStringLiteral("一个新话题"), QStringLiteral("说明不写入")});
    EXPECT_EQ(field->text(), QStringLiteral("一个新话题"));
    // The topic has five characters, so position 5 is behind the last one.
    EXPECT_EQ(field->cursorPosition(), 5);
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_TRUE(spinUntil([&] { return field->hasFocus(); }));

    // Deleting the child also takes it out of its parent, so the window does not delete it twice.
    // The notifier must then cope with a vanished field and must not write into the other one.
    delete field;
    field = nullptr;
    notifier->applySelectedTopic({QStringLiteral("无处可写"), std::nullopt});
    EXPECT_EQ(other->text(), QString());
}

TEST_F(TopicNotifierTest, extraRequirementsTakeNoBlankOrRepeatedText)
{
    notifier->addExtraRequirement(QStringLiteral("短一点"));
    notifier->addExtraRequirement(QStringLiteral("短一点"));
    notifier->addExtraRequirement(QString());
    EXPECT_EQ(notifier->extraRequirements(), QStringList {QStringLiteral("短一点")});
    // Removing a text that is not in the list leaves the list as it is.
    notifier->removeExtraRequirement(QStringLiteral("不在列表"));
    notifier->removeExtraRequirement(QStringLiteral("短一点"));
    EXPECT_TRUE(notifier->extraRequirements().isEmpty());
}

TEST_F(TopicNotifierTest, disposingAnIdleNotifierStillReleasesItSoNothingIsAnnouncedAfterwards)
{
    ASSERT_TRUE(notifier->isTopicInitial());
    notifier->disposeTopicRecommendation();
    // Counted after disposal, so an announcement made by disposing itself would not disturb the
    // comparison.
    const std::size_t before = shown.size();
    notifier->toggleTopicPanel();
    notifier->setTopicDomain(QStringLiteral("3"), QStringLiteral("科技"));
    EXPECT_EQ(shown.size(), before);
    EXPECT_TRUE(notifier->topicPanelVisible()) << "its own state still follows the calls";
}

TEST_F(TopicNotifierTest, theRegistryHoldsOneNotifierUntilARelaunch)
{
    // Keeping the first pointer alive prevents the second notifier from being created at the same
    // address, which would make the inequality below meaningless.
    const std::shared_ptr<TopicRecommendationNotifier> first = topicNotifier();
    EXPECT_EQ(topicNotifier(), first);
    first->toggleTopicPanel();
    ServiceRegistry::instance().reset();
    const std::shared_ptr<TopicRecommendationNotifier> second = topicNotifier();
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->topicPanelVisible());
    // Drops the second notifier too, so that later tests do not inherit it from the registry.
    ServiceRegistry::instance().reset();
}

} // namespace
} // namespace ltt::topics::test
