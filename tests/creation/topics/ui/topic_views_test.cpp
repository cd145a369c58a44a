/*
 * Drives the topic recommendation panel and checks which view, title and controls it shows for the
 * notifier's state. Some tests push a state straight into the notifier; others choose a writer and
 * start a request, so that the answer stream moves the state. Clicks on the views' own buttons
 * cover the way back, from the view to the notifier, the input field and the point balance.
 * Answers, focus and balance reads arrive through the event loop, so those checks wait with
 * spinUntil, while pushed states are checked at once.
 */
#include "topic_views_fixture.h"

#include "kit/buttons.h"
#include "kit/text_fields.h"

#include <QInputMethodEvent>

#include <gtest/gtest.h>

namespace ltt::topics::test {
namespace {

using S = TopicRecommendationStatus;
using Shown = TopicRecommendationPanel::ShownView;

// Topics are numbered from 1, so stateOf(S::streaming, 2) holds 话题1 and 话题2. An error is filled in
// only for S::error, and left-out reasoning stays nullopt rather than becoming an empty text.
TopicRecommendationState stateOf(S status, int topics = 0, std::optional<QString> reasoning = std::nullopt)
{
    TopicRecommendationState state;
    state.status = status;
    for (int i = 1; i <= topics; ++i)
        state.topics.push_back({QStringLiteral("话题%1").arg(i), QStringLiteral("说明%1").arg(i)});
    state.thinkingText = std::move(reasoning);
    if (status == S::error)
        state.error = TopicRecommendationError {QStringLiteral("unknown_error"), QStringLiteral("出错了")};
    return state;
}

// All rows run on one panel in this order, so each row also checks the change from the row before
// it.
TEST_F(TopicViewsTest, eachStatusHasItsTitleAndView)
{
    struct Row {
        TopicRecommendationState state;
        const char* title;
        const char* icon;
        bool progress;
        Shown view;
    };
    // S::completed stands here twice: without topics the header already reads as a result while
    // the panel shows the start view, and only with topics does the result view appear.
    const Row rows[] = {
        {stateOf(S::initial), "创作话题助手", "assistant", false, Shown::initial},
        {stateOf(S::loading), "加载推荐话题...", "working", true, Shown::streaming},
        {stateOf(S::streaming, 2), "正在生成推荐话题...", "working", true, Shown::streaming},
        {stateOf(S::completed), "推荐话题", "result", false, Shown::initial},
        {stateOf(S::completed, 3), "推荐话题", "result", false, Shown::result},
        {stateOf(S::error), "推荐话题", "result", false, Shown::error},
    };
    for (const Row& row : rows) {
        notifier->setTopicState(row.state);
        // Titles are UTF-8 bytes in a plain char array, so they need fromUtf8; the icon names are
        // ASCII and QLatin1String is enough.
        EXPECT_EQ(header->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(header->iconName(), QStringLiteral("assets/icons/topics/%1.svg").arg(QLatin1String(row.icon)));
        EXPECT_EQ(header->showsProgress(), row.progress);
        EXPECT_EQ(panel->shownView(), row.view) << row.title;
    }
    // The last row left the panel in the error state, so the error view can be asked for the
    // message stateOf put in.
    EXPECT_EQ(shownView<TopicErrorView>()->message(), QStringLiteral("出错了"));

    // Closing only hides the panel. The notifier keeps its state, here still the error.
    click(header->closeButton());
    EXPECT_FALSE(notifier->topicPanelVisible());
    EXPECT_EQ(notifier->state().status, S::error);
}

TEST_F(TopicViewsTest, topicsTakeTheWholeListHeightWhereTheHostIsShortOfRoom)
{
    // The list height of a 640 px window, under which the creation page's columns still want
    // their own minimum: the topics are not squeezed into what is left, the host grows instead.
    const int listHeight = 332;
    panel->setMaximumPanelHeight(listHeight);
    // The window owns this widget as its parent. Its 400 px and the list's 332 px make 732 px,
    // more than a 640 px window offers, so the layout has to grow the window or squeeze something.
    auto* columns = new QWidget(window.get());
    columns->setMinimumHeight(400);
    window->layout()->addWidget(columns);
    notifier->setTopicState(stateOf(S::initial));
    // Layout changes are applied through posted events; without this call the height read next
    // could still be the old one.
    QCoreApplication::processEvents();
    EXPECT_LT(panel->height(), listHeight) << "the start needs less";

    // Ten topics need more room than the limit, so the panel must end exactly at 332 px, neither
    // above it nor squeezed below it.
    notifier->setTopicState(stateOf(S::completed, 10));
    ASSERT_EQ(panel->shownView(), Shown::result);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->height(), listHeight);
    // A window smaller than its minimum size hint would mean that the panel got its height at the
    // cost of the columns.
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
}

TEST_F(TopicViewsTest, theStreamingViewWaitsThenShowsTheOpenReasoningAndTheTopics)
{
    notifier->setTopicState(stateOf(S::loading));
    auto* streaming = shownView<TopicStreamingView>();
    ASSERT_NE(streaming, nullptr);
    EXPECT_TRUE(streaming->showsWaitingLine());
    EXPECT_FALSE(streaming->showsMoreTopicsBar());

    notifier->setTopicState(stateOf(S::streaming, 0, QStringLiteral("先想一想")));
    // The same view object serves both loading and streaming. The test relies on it, as it goes on
    // using this pointer.
    ASSERT_EQ(shownView<TopicStreamingView>(), streaming);
    EXPECT_FALSE(streaming->showsWaitingLine());
    EXPECT_TRUE(streaming->showsMoreTopicsBar());
    CollapsibleTextSection* reasoning = streaming->answer()->reasoningSection();
    // isVisibleTo looks only at the hidden flags between the widget and the given ancestor, so the
    // answer doesn't depend on whether the window itself is on screen.
    EXPECT_TRUE(reasoning->isVisibleTo(streaming));
    EXPECT_TRUE(reasoning->isExpanded());
    // No topic has arrived yet, so the header above the topics must not stand over an empty list.
    EXPECT_FALSE(streaming->answer()->topicsHeader()->isVisibleTo(streaming));

    // Collapses the section by hand first, so that the next streamed state has something to undo:
    // new reasoning and topics open it again.
    click(reasoning->titleRow());
    EXPECT_FALSE(reasoning->isExpanded());
    notifier->setTopicState(stateOf(S::streaming, 2, QStringLiteral("先想一想，再写")));
    EXPECT_TRUE(reasoning->isExpanded());
    EXPECT_EQ(chipsOf(streaming->answer()).size(), 2u);
    EXPECT_TRUE(streaming->answer()->topicsHeader()->isVisibleTo(streaming));
}

// Nothing is chosen here, so the start view has only its default note to show and a start cannot
// lead to a request for topics.
TEST_F(TopicViewsTest, withoutContextTheStartLeadsToTheDomainErrorAndBack)
{
    auto* start = shownView<TopicInitialView>();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->defaultNote()->isVisibleTo(start));
    EXPECT_FALSE(start->chips()->isVisibleTo(start));

    clickStart();
    ASSERT_EQ(panel->shownView(), Shown::error);
    EXPECT_EQ(shownView<TopicErrorView>()->message(), QStringLiteral("请至少选择一个创作领域"));
    click(shownView<TopicErrorView>()->backButton());
    EXPECT_EQ(panel->shownView(), Shown::initial);
    // Going back resets the whole state, error included, and doesn't merely switch the view.
    EXPECT_EQ(notifier->state(), TopicRecommendationState::initialState());
}

TEST_F(TopicViewsTest, extraRequirementsAreAddedOnceAndRemovedThroughTheirChips)
{
    // One requirement is enough to replace the default note by the chips, even with no creation
    // info to show.
    notifier->addExtraRequirement(QStringLiteral("口语化"));
    auto* start = shownView<TopicInitialView>();
    CreationInfoChips* chips = start->chips();
    ASSERT_TRUE(chips->isVisibleTo(start));
    EXPECT_FALSE(start->defaultNote()->isVisibleTo(start));
    EXPECT_TRUE(chips->shownInfoTexts().isEmpty());

    // Blank, repeated and new texts, submitted by Enter or by the check mark.
    struct Attempt {
        const char* text;
        bool byEnter;
    };
    // Blank text is dropped, 口语化 is already in the list, and " 有数据 " is trimmed and added. One
    // entry plus three attempts therefore gives two entries, in the order they were added.
    for (const Attempt attempt : {Attempt {"   ", true}, Attempt {"口语化", false}, Attempt {" 有数据 ", true}}) {
        click(chips->moreButton());
        EXPECT_TRUE(chips->isAdding());
        // The input field takes the focus through the event loop, some time after the click.
        ASSERT_TRUE(spinUntil([&] { return chips->requirementInput()->lineEdit()->hasFocus(); }));
        // Commits the text in one event, as an input method does; key clicks are no good way to
        // enter Chinese characters.
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf8(attempt.text));
        QApplication::sendEvent(chips->requirementInput()->lineEdit(), &typed);
        if (attempt.byEnter)
            QTest::keyClick(chips->requirementInput()->lineEdit(), Qt::Key_Return);
        else
            click(chips->confirmButton());
        // The input closes after every attempt, also when the text was not taken, and the button
        // for adding more returns.
        EXPECT_FALSE(chips->isAdding());
        EXPECT_TRUE(chips->moreButton()->isVisibleTo(chips));
    }
    EXPECT_EQ(notifier->extraRequirements(), (QStringList {QStringLiteral("口语化"), QStringLiteral("有数据")}));
    EXPECT_EQ(chips->shownRequirements(), notifier->extraRequirements());
    EXPECT_EQ(chips->requirementInput()->lineEdit()->maxLength(), 100);

    // Once the last chip is gone the list is empty, and the default note comes back.
    click(chips->removeButtonOf(QStringLiteral("口语化")));
    click(chips->removeButtonOf(QStringLiteral("有数据")));
    EXPECT_TRUE(notifier->extraRequirements().isEmpty());
    EXPECT_TRUE(start->defaultNote()->isVisibleTo(start));
}

TEST_F(TopicViewsTest, theLocalBackEndsTenTopicsFillTheFieldAndCostAPoint)
{
    chooseWriter();
    // Read from the back end's own data before the request, so the charge is checked at its source
    // and not through the display.
    const double before = m_backend.state()["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>();
    EXPECT_EQ(shownView<TopicInitialView>()->chips()->shownInfoTexts(),
              (QStringList {QStringLiteral("小岚"), QStringLiteral("小红书"), QStringLiteral("科技"), QStringLiteral("数码"),
                            QStringLiteral("手机评测")}));
    clickStart();
    ASSERT_TRUE(spinUntil([&] { return panel->shownView() == Shown::result; }));
    auto* result = shownView<TopicResultView>();
    const std::vector<TopicChip*> chips = chipsOf(result->answer());
    ASSERT_EQ(chips.size(), 10u);
    // The reasoning is open while the answer streams and collapsed once the result is shown.
    EXPECT_FALSE(result->answer()->reasoningSection()->isExpanded());
    EXPECT_TRUE(result->answer()->reasoningSection()->text().contains(QStringLiteral("小红书")));
    EXPECT_EQ(m_backend.state()["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>(), before - 1);

    // The chosen topic fills the field with the cursor behind its last character, so typing goes
    // on after it; the result view stays for another choice.
    click(chips[3]);
    EXPECT_EQ(field->text(), chips[3]->topic().content);
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    EXPECT_TRUE(spinUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(panel->shownView(), Shown::result);

    // The balance is read once for the shown result, not again when the view only updates.
    ASSERT_TRUE(spinUntil([&] { return pointReads() == 1u; }));
    // The read is counted when its request arrives, but the new balance is known only when the
    // answer has been handled, hence a second wait.
    ASSERT_TRUE(spinUntil([&] { return points->state().powerValue() == before - 1; }));
    notifier->addExtraRequirement(QStringLiteral("短"));
    // A second read would come later through the event loop. Without this pause the count would
    // still be 1 even if one were on its way.
    spinFor(50);
    EXPECT_EQ(pointReads(), 1u);
}

TEST_F(TopicViewsTest, regeneratingInDeepModeAsksTheReasoningModelAndClearingStartsOver)
{
    chooseWriter();
    // An answer must be scripted before the click that asks for it, as it applies to the next
    // request.
    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(3)}));
    clickStart();
    ASSERT_TRUE(spinUntil([&] { return panel->shownView() == Shown::result; }));
    TopicModePill* pill = shownView<TopicResultView>()->regeneratePill();
    EXPECT_EQ(pill->modeText(), QStringLiteral("极速"));
    click(pill->modeSwitch());
    EXPECT_EQ(pill->modeText(), QStringLiteral("深度"));
    EXPECT_TRUE(deepThinkingEnabled());

    TopicRoutes::scriptNextAnswer(m_backend, wholeAnswer({numberedTopics(4)}));
    click(pill->actionPart());
    // The result view of the first answer is still up at the click, so waiting for it alone could
    // end too early. The second request must have been made and settled as well.
    ASSERT_TRUE(spinUntil([&] { return streamRequests() == 2u && settled() && panel->shownView() == Shown::result; }));
    // Index 1 is the second request, the first one made after the switch to deep mode.
    EXPECT_EQ(m_backend.requests(TopicRoutes::kStreamPath)[1].json()["model"], "DeepSeek-R1");
    // Four topics, not 3 + 4 = 7: a new answer replaces the old one.
    EXPECT_EQ(chipsOf(shownView<TopicResultView>()->answer()).size(), 4u);

    click(shownView<TopicResultView>()->clearButton());
    EXPECT_EQ(panel->shownView(), Shown::initial);
    // The start view takes the mode over.
    EXPECT_EQ(shownView<TopicInitialView>()->startPill()->modeText(), QStringLiteral("深度"));
}

TEST_F(TopicViewsTest, aRefusedRequestShowsItsErrorAndBackLeadsToTheStart)
{
    chooseWriter();
    TopicRoutes::scriptNextStatus(m_backend, 500);
    clickStart();
    ASSERT_TRUE(spinUntil([&] { return panel->shownView() == Shown::error; }));
    EXPECT_EQ(shownView<TopicErrorView>()->message(), QStringLiteral("获取话题推荐失败: Failed to load data"));
    click(shownView<TopicErrorView>()->backButton());
    EXPECT_EQ(panel->shownView(), Shown::initial);
}

TEST_F(TopicViewsTest, aTopicCanBeChosenWhileTheAnswerStillStreams)
{
    chooseWriter();
    // The first part brings two topics and is sent at once; the third topic and the end of the
    // stream are held until releaseHeldAnswer.
    TopicRoutes::scriptHeldAnswer(m_backend, {startedEvent(), chunkEvent(numberedTopics(2) + "|||")},
                                  {chunkEvent(numberedTopics(1)), finishedEvent()});
    clickStart();
    ASSERT_TRUE(spinUntil([&] {
        auto* streaming = shownView<TopicStreamingView>();
        // The poll may run while another view is shown, so the pointer is tested before use.
        return streaming && chipsOf(streaming->answer()).size() == 2u;
    }));
    click(chipsOf(shownView<TopicStreamingView>()->answer())[1]);
    EXPECT_EQ(field->text(), QStringLiteral("话题2"));
    // Choosing a topic fills the field but doesn't end the stream.
    EXPECT_TRUE(notifier->isTopicStreaming());
    TopicRoutes::releaseHeldAnswer(m_backend);
    ASSERT_TRUE(spinUntil([&] { return panel->shownView() == Shown::result; }));
}

} // namespace
} // namespace ltt::topics::test
