// The running view: Escape and the stop button, and the polling of a run that no stream feeds.

#include "ai_block_fixture.h"

#include "editor/ai/ai_task_poller.h"

#include <QTimer>

namespace ltt::editor::ai {
namespace {

// Separates two ways a run gets its text: from the stream of its own request, or, for a run opened
// from stored attributes, by polling the task's record.
class AIRunningViewTest : public AIBlockTest {
protected:
    std::size_t stops() const { return m_backend.requests(AIWritingRoutes::kStopPath).size(); }
};

TEST_F(AIRunningViewTest, escapeStopsATaskWhoseReasoningClosedAndTheStreamStillEndsTheRun)
{
    open(Json::array({paragraph("abc"), assistant({{"nodeScenario", "selectedText"}, {"selectedText", "abc"}})}));
    // The record says that the task is still running, so the completion checked below is not one
    // that a look at this record would give.
    AIWritingRoutes::putTaskRecord(m_backend, "t1", AIWritingRoutes::taskRecord("t1", "running", Json::array()));
    // The first list is sent at once and the second only after t1 is stopped. The reasoning is
    // already closed in the first part, so the stop arrives while the answer itself is being
    // written.
    AIWritingRoutes::scriptAnswerUntilStopped(
        m_backend, "t1", {started("t1"), chunk("<details><summary>Thinking...</summary>想</details>改")},
        {chunk("好"), finished()});
    // What the node held when the run first stopped processing.
    std::optional<QString> textWhenDone;
    tap(panel()->itemFor(AIOperationType::contentPolish));
    ASSERT_TRUE(test::spinUntil([&] { return block()->runningView() != nullptr; }));
    QObject::connect(block()->attachment()->service().get(), &AIService::nodeUpdated, m_page.get(),
                     [&](NodeId, const Json& attributes) {
                         // Keeps only the first update that is no longer processing. Had the stop
                         // itself ended the run, the text kept here would end in 改; with the
                         // stream's end it is 改好.
                         if (!textWhenDone && !jsonBool(attributes, "isProcessing"))
                             textWhenDone = jsonString(attributes, "resultText");
                     });
    // Both are needed before Escape: the stop request names the task id, and the text shows that
    // the first part of the answer has arrived.
    ASSERT_TRUE(test::spinUntil([&] { return data().taskId == QStringLiteral("t1") && data().resultText.endsWith(u"改"); }));
    AIAssistantRunningView* running = block()->runningView();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->reasoningText(), QStringLiteral("想"));
    EXPECT_EQ(running->visibleText(), QStringLiteral("改"));

    // The key is handled by the running view, so it needs the focus first.
    running->setFocus();
    QTest::keyClick(running, Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([&] { return stops() == 1; }));
    EXPECT_EQ(m_backend.requests(AIWritingRoutes::kStopPath)[0].json(), (backend::Json {{"task_id", "t1"}}));
    ASSERT_TRUE(test::spinUntil([&] { return data().isCompleted; }));
    EXPECT_EQ(textWhenDone, QStringLiteral("<details><summary>Thinking...</summary>想</details>改好"))
        << "the stop left the node processing; the stream's end completed it";
    EXPECT_FALSE(data().hasError);
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(AIRunningViewTest, escapeOrStopBeforeTheRunHasATaskSendsNothingAndShowsNothing)
{
    // Stored as processing but without a taskId: there is no task to ask about and none to stop.
    open(Json::array({assistant({{"nodeScenario", "emptyDocument"}, {"isProcessing", true}})}));
    AIAssistantRunningView* running = block()->runningView();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->poller()->isPolling()) << "nothing to poll without a task";
    running->setFocus();
    QTest::keyClick(running, Qt::Key_Escape);
    tap(running->findChild<QWidget*>(QStringLiteral("aiStopButton")));
    // Gives a request or a message that was wrongly queued the chance to appear before the checks
    // that there is none.
    QCoreApplication::processEvents();
    EXPECT_EQ(stops(), 0u);
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_TRUE(data().isProcessing);
}

TEST_F(AIRunningViewTest, aReopenedRunPollsItsTaskAndClosingTheViewStopsTheTimer)
{
    // Put in place before the page opens, since the view begins to poll as soon as it is shown.
    AIWritingRoutes::putTaskRecord(m_backend, "t9", AIWritingRoutes::taskRecord("t9", "running", Json::array()));
    open(Json::array({assistant({{"nodeScenario", "emptyDocument"}, {"isProcessing", true}, {"taskId", "t9"},
                                 {"resultText", "半"}})}));
    AIAssistantRunningView* running = block()->runningView();
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return !m_backend.requests(AIWritingRoutes::kTaskRecordPath).empty(); }));
    EXPECT_TRUE(running->poller()->isPolling());
    QPointer<AIAssistantPoller> poller = running->poller();
    // The timer is a child of the poller. Finding it lets the test check the real timer and not
    // only what isPolling() reports.
    QTimer* timer = poller->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());

    Transaction removal = m_state->transaction();
    // Removes the node through a transaction, as an edit would, and not by closing the page, so
    // the view ends while the editor lives on.
    removal.deleteNode(*assistantNode());
    ASSERT_TRUE(m_state->apply(std::move(removal)).isApplied());
    // The poller must still exist here, as events have not run since the removal. That shows the
    // timer is stopped by the end of the view and not merely by the later deletion of the poller.
    ASSERT_FALSE(poller.isNull());
    EXPECT_FALSE(poller->isPolling()) << "the view's end stops the timer at once";
}

TEST_F(AIRunningViewTest, anEndedTaskFoundByThePollShowsItsResult)
{
    // The record carries the answer as the same text_chunk events that a stream would send. The
    // poll joins them in order, 完成的 and 结果, into the shown text.
    const Json events = Json::array({{{"event", "text_chunk"}, {"data", {{"text", "完成的"}}}},
                                     {{"event", "text_chunk"}, {"data", {{"text", "结果"}}}}});
    AIWritingRoutes::putTaskRecord(m_backend, "t7", AIWritingRoutes::taskRecord("t7", "succeeded", events, 120, 2.5));
    open(Json::array({assistant({{"nodeScenario", "emptyDocument"}, {"isProcessing", true}, {"taskId", "t7"}})}));
    // No stream takes part: the first poll finds the task succeeded and completes the node. The
    // count 120 and the points 2.5, shown as 3, come from the record as well.
    ASSERT_TRUE(test::spinUntil([&] { return block()->resultView() != nullptr; }));
    EXPECT_EQ(block()->resultView()->shownContent(), QStringLiteral("完成的结果"));
    EXPECT_EQ(block()->resultView()->header()->charsText(), QStringLiteral("120字"));
    EXPECT_EQ(block()->resultView()->header()->pointsText(), QStringLiteral("3积分"));
}

} // namespace
} // namespace ltt::editor::ai
