// The board while the preview panel polls the running task and while the list reloads: every list
// state reaches the cards, and what the user holds on a card (keyboard focus, hover, the selected
// look) outlives the states that do not concern it.

#include "global_task_board_fixture.h"

#include "kit/app_text.h"
#include "studio/tasks/board/task_action_buttons.h"
#include "studio/tasks/board/task_card_content.h"
#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <map>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;
using ltt::test::spinUntil;

// Seeded in progress at 40; each read of it gains 20, and at 100 it is completed.
const QString kRunning = QStringLiteral("4");

// Cards are found by task id and remembered as QPointers, which turn null once a card is
// destroyed. That is how the tests tell a card updated in place from one made again. Call
// selectRunningTask before poll, since it supplies the panel and leaves the task at 60.
class GlobalTaskBoardPollTest : public GlobalTaskBoardTest {
protected:
    TaskCard* card(const QString& id) const
    {
        for (TaskCard* c : m_board->listView()->cards()) {
            if (c->task().id == id)
                return c;
        }
        return nullptr;
    }
    // Emplace keeps the first card of an id, so two cards for one task would show as a map smaller
    // than the list.
    std::map<QString, QPointer<TaskCard>> cardsById() const
    {
        std::map<QString, QPointer<TaskCard>> out;
        for (TaskCard* c : m_board->listView()->cards())
            out.emplace(c->task().id, c);
        return out;
    }
    // Keeps the order of the list view, so comparing it with taskIds checks the order of the cards
    // as well as which ones exist.
    QStringList cardIds() const
    {
        QStringList ids;
        for (TaskCard* c : m_board->listView()->cards())
            ids << c->task().id;
        return ids;
    }
    QStringList taskIds() const
    {
        QStringList ids;
        for (const GlobalTask& t : m_board->tasks())
            ids << t.id;
        return ids;
    }
    // Gives an empty text when the card or its badge is missing, so a wait on the text goes on
    // instead of dereferencing null.
    template <typename Badge>
    static QString badgeText(const TaskCard* c)
    {
        const Badge* badge = c ? c->findChild<Badge*>() : nullptr;
        return badge ? badge->text() : QString();
    }
    // Selects the running task, lets the panel's first read land and stops the timer's own reads,
    // so that each further poll is one the test makes.
    TaskPreviewPanel* selectRunningTask()
    {
        // selectTask takes a position in the list, not an id, hence the lookup.
        const std::optional<int> position = taskPosition(m_board->tasks(), kRunning);
        EXPECT_TRUE(position);
        m_board->selectTask(position.value_or(0));
        TaskPreviewPanel* panel = m_board->previewPanel();
        EXPECT_TRUE(panel);
        if (!panel)
            return nullptr;
        panel->setPollInterval(600'000);
        // Waits for the read to end and for its result to reach the card: 40 seeded plus 20 for
        // this read is 60.
        EXPECT_TRUE(spinUntil([&] {
            return !panel->isPollInFlight()
                && badgeText<TaskProgressBadge>(card(kRunning)) == QStringLiteral("进度60%");
        }));
        // Widgets handed to deleteLater are destroyed here, so a QPointer checked afterwards is
        // not still holding a card on its way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel;
    }
    // Makes one read of the running task and returns once it has ended and the widgets it
    // discarded are gone. The panel must not be null.
    void poll(TaskPreviewPanel* panel)
    {
        (void)ltt::test::awaitTask([](QPointer<TaskPreviewPanel> p) -> QCoro::Task<bool> {
            // The panel comes in as a parameter, which is copied into the coroutine's frame, and
            // not as a capture, which would stay in the lambda object.
            QCoro::Task<> read = p->pollTask(kRunning);
            co_await std::move(read);
            co_return true;
        }(panel));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(GlobalTaskBoardPollTest, aPollThatChangesOneTaskUpdatesOnlyItsCardInPlace)
{
    open();
    TaskPreviewPanel* panel = selectRunningTask();
    ASSERT_TRUE(panel);
    // Taken after the selection and its first read, so changes caused by selecting are not blamed
    // on the polls.
    const std::map<QString, QPointer<TaskCard>> before = cardsById();
    ASSERT_EQ(before.size(), 8u);
    const QPointer<AppText> title = card(kRunning)->findChild<AppText*>(QStringLiteral("taskTitle"));
    ASSERT_TRUE(title);

    // From 60, the first poll gives 80 and leaves the task running; the second gives 100 and
    // completes it, so both a plain progress change and a status change are covered.
    const std::vector<std::pair<QString, QString>> polls {{QStringLiteral("进度80%"), QStringLiteral("进行中")},
                                                          {QStringLiteral("进度100%"), QStringLiteral("已完成")}};
    for (const auto& [progress, status] : polls) {
        SCOPED_TRACE(status.toStdString());
        poll(panel);
        // A card made again would differ from the remembered pointer, which is null by then
        // because poll has flushed the deletions.
        EXPECT_EQ(cardsById(), before) << "a card was made again for a poll";
        for (const auto& [id, kept] : before)
            ASSERT_TRUE(kept) << "the card of task " << id.toStdString() << " was deleted";
        TaskCard* polled = card(kRunning);
        EXPECT_EQ(badgeText<TaskProgressBadge>(polled), progress);
        EXPECT_EQ(badgeText<TaskStatusBadge>(polled), status);
        EXPECT_TRUE(polled->isSelected());
        // The card could survive while its content is rebuilt, so the title label has to be the
        // same object too.
        EXPECT_EQ(title.data(), polled->findChild<AppText*>(QStringLiteral("taskTitle")))
            << "the polled card's title was made again";
    }
    EXPECT_EQ(card(kRunning)->task().status, S::completed);
    std::vector<TaskAction> shown;
    // findChildren also lists buttons still waiting for deleteLater; poll has already flushed
    // those, so only the buttons of the completed state are counted.
    for (TaskActionButton* button : card(kRunning)->findChildren<TaskActionButton*>())
        shown.push_back(button->action());
    EXPECT_EQ(shown, std::vector<TaskAction> {TaskAction::delete_});
}

TEST_F(GlobalTaskBoardPollTest, focusAndHoverOnTheCardsOutliveAPoll)
{
    open();
    // A widget reports hasFocus only while its window is active, so the window is activated before
    // the button gets focus.
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    TaskPreviewPanel* panel = selectRunningTask();
    ASSERT_TRUE(panel);
    const QPointer<TaskActionButton> pause = card(kRunning)->findChild<TaskActionButton*>();
    ASSERT_TRUE(pause);
    ASSERT_EQ(pause->action(), TaskAction::pause);
    pause->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pause->hasFocus());
    TaskCard* hovered = card(QStringLiteral("2"));
    // The enter event is sent straight to the card, so the hover does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), hovered->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(hovered, &enter);
    ASSERT_TRUE(hovered->isHovered());

    poll(panel);
    // Shows that the poll did change this card, or kept focus would prove nothing. At 80 the task
    // is still running, so its pause button still belongs there; a second poll would complete the
    // task.
    ASSERT_EQ(badgeText<TaskProgressBadge>(card(kRunning)), QStringLiteral("进度80%"));
    ASSERT_TRUE(pause) << "the focused button was made again";
    EXPECT_TRUE(pause->hasFocus());
    EXPECT_EQ(card(QStringLiteral("2")), hovered);
    EXPECT_TRUE(hovered->isHovered());
}

TEST_F(GlobalTaskBoardPollTest, aReloadWithoutATaskRemovesOnlyItsCard)
{
    open();
    const std::map<QString, QPointer<TaskCard>> before = cardsById();
    // Deletes through a service of its own, so the board learns of it only from the reload that
    // follows.
    GlobalTaskApiService service;
    ASSERT_TRUE(ltt::test::awaitTask(service.deleteTask(QStringLiteral("6"))).ok());

    (void)listRequestsBeforeMarker();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_board->tasks().size(), 7u);
    EXPECT_EQ(cardIds(), taskIds());
    // Task 6 must have lost its card, while the other seven must still be alive and be the ones
    // the list shows for their ids.
    for (const auto& [id, kept] : before) {
        if (id == QStringLiteral("6"))
            EXPECT_FALSE(kept) << "the card of the removed task stayed";
        else
            EXPECT_TRUE(kept && card(id) == kept.data())
                << "the card of task " << id.toStdString() << " was made again";
    }
}

} // namespace
} // namespace ltt::studio::tasks::test
