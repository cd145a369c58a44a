/*
 * Drives the task cards and the list that holds them with synthetic mouse and hover events, then
 * checks what they show and which callbacks they fire. The tests go from the parts outward:
 * buttons, header, body and action row, then the whole card, then the list with its footer, layout
 * and card reuse. Callbacks write into local counters or fixture members, which are read right
 * after the click. Animations and layouts settle as the event loop runs, so their results are
 * awaited with spinUntil instead of being read at once.
 */
#include "studio/tasks/board/task_action_buttons.h"
#include "studio/tasks/board/task_card_content.h"
#include "studio/tasks/board/task_list_view.h"

#include "task_board_fixture.h"

#include "kit/app_text.h"
#include "kit/studio_palette.h"
#include "support/spin.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <map>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;

// Delivers enter and leave straight to the widget, so the result does not depend on where the real
// pointer is. sendEvent returns after the widget has handled the event, so callers can check the
// new state on the next line, and the event may live on the stack.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

class TaskCardsTest : public LightThemeTest {};

TEST_F(TaskCardsTest, deleteReadsNeutralAndTurnsRedOnlyWhileHovered)
{
    // Columns are the theme, the resting colour and the hovered colour. The hovered red differs
    // between the themes, so the button has to look it up by brightness.
    const std::vector<std::tuple<Brightness, QColor, QColor>> table = {
        {Brightness::light, QColor(0x3C, 0x3C, 0x43), QColor(0xFF, 0x3B, 0x30)},
        {Brightness::dark, QColor(Qt::white), QColor(0xFF, 0x45, 0x3A)},
    };
    for (const auto& [brightness, resting, hovered] : table) {
        ThemeController::instance().setBrightness(brightness, false);
        TaskActionButton button(TaskAction::delete_, [] {});
        button.show();
        EXPECT_EQ(button.currentStyle().foreground, resting);
        hover(&button, true);
        EXPECT_EQ(button.currentStyle().foreground, hovered);
        // Leaving must bring back the resting colour; a hover that sticks would pass the first two
        // checks.
        hover(&button, false);
        EXPECT_EQ(button.currentStyle().foreground, resting);
    }
    // These styles are asked for by brightness directly, so they do not depend on the theme the
    // loop above left set.
    EXPECT_EQ(taskActionStyle(TaskAction::start, Brightness::dark, false).background, QColor(0x0A, 0x84, 0xFF));
    EXPECT_EQ(taskActionStyle(TaskAction::cancel, Brightness::light, false).foreground, QColor(0xFF, 0x95, 0x00));
}

TEST_F(TaskCardsTest, anActionButtonReportsItsOwnActionWhenClicked)
{
    for (TaskAction action : {TaskAction::start, TaskAction::resume, TaskAction::cancel}) {
        int presses = 0;
        TaskActionButton button(action, [&] { ++presses; });
        // The button has no layout to size it, and a click without a position lands in the
        // widget's centre, so it gets its preferred size first.
        button.resize(button.sizeHint());
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(button.action(), action);
    }
}

TEST_F(TaskCardsTest, theResultsButtonLooksHoveredWhileItsCardIsHovered)
{
    const GlobalTask task = makeTask("1", S::completed, 100);
    TaskResultsButton button(task, [] {});
    button.show();
    EXPECT_FALSE(button.looksHovered());
    const QColor resting = button.fillColour();
    // The button itself receives no enter event here: the card passes its own hover on through
    // this call. The fill is then compared by opacity, so the test does not fix the exact colours.
    button.setCardHovered(true);
    EXPECT_TRUE(button.looksHovered());
    EXPECT_GT(button.fillColour().alphaF(), resting.alphaF());
}

TEST_F(TaskCardsTest, theHeaderShowsProgressOnlyWithAnAssignmentAboveZero)
{
    // The header lives just for this call, so the texts are copied out before it and its badges
    // are destroyed.
    const auto progressBadges = [](const GlobalTask& task) {
        TaskCardHeader header(task, TaskCardStyle::of(TaskCardSize::medium), {});
        QStringList texts;
        for (TaskProgressBadge* badge : header.findChildren<TaskProgressBadge*>())
            texts << badge->text();
        return texts;
    };
    // Three cases: no assignment, an assignment still at 0, and one above 0. The first two must
    // create no badge at all, not one reading 0%.
    EXPECT_TRUE(progressBadges(makeTask("1", S::draft)).isEmpty());
    EXPECT_TRUE(progressBadges(makeTask("1", S::assigned, 0)).isEmpty());
    EXPECT_EQ(progressBadges(makeTask("1", S::inProgress, 29.6)), QStringList {QStringLiteral("进度30%")});
}

TEST_F(TaskCardsTest, theTrailingSquareOpensResultsOrShowsThePriorityGlyph)
{
    GlobalTask task = withArtifacts(makeTask("1", S::completed, 100),
                                    {artifact(KnowledgeArtifactType::articleDraft, "初稿", 5)});
    // The priority does not affect the first header, which uses the square for the results. The
    // second header shows this priority's glyph there.
    task.priority = TaskPriority::urgent;
    int opened = 0;
    TaskCardHeader withCallback(task, TaskCardStyle::of(TaskCardSize::large), [&] { ++opened; });
    auto* trailing = withCallback.findChild<TaskCardTrailing*>();
    ASSERT_TRUE(trailing);
    EXPECT_TRUE(trailing->opensResults());
    withCallback.show();
    QTest::mouseClick(trailing, Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // Same task and artifact, but an empty callback. It is the callback that turns the square into
    // a results button; having artifacts is not enough.
    TaskCardHeader without(task, TaskCardStyle::of(TaskCardSize::large), {});
    ASSERT_TRUE(without.findChild<TaskCardTrailing*>());
    EXPECT_EQ(without.findChild<TaskCardTrailing*>()->glyph(), QStringLiteral("!!"));
    EXPECT_EQ(without.findChild<TaskOutputCountBadge*>()->toolTip(), QStringLiteral("产出数量"));
}

TEST_F(TaskCardsTest, theStudioCreditNeedsADescriptionAWideWindowAndAStudio)
{
    GlobalTask task = makeTask("1", S::inProgress, 40);
    task.assignments[0].studio = studioRecord(QStringLiteral("小岚内容工作室"));
    // A body without the credit widget gives an empty string, so both outcomes can be compared as
    // text.
    const auto credit = [](const GlobalTask& t, int windowWidth) {
        TaskCardBody body(t, TaskCardStyle::of(TaskCardSize::medium), false, windowWidth, {});
        auto* found = body.findChild<TaskStudioCredit*>();
        return found ? found->text() : QString();
    };
    // The first case meets all three conditions. The ones after it each take away a single
    // condition: the width, the description, then the studio record.
    EXPECT_EQ(credit(task, 1200), QStringLiteral("任务由 “小岚内容工作室” 工作室创作"));
    EXPECT_EQ(credit(task, 899), QString());
    GlobalTask bare = task;
    bare.description.clear();
    EXPECT_EQ(credit(bare, 1200), QString());
    EXPECT_EQ(credit(makeTask("2", S::inProgress, 40), 1200), QString());
}

TEST_F(TaskCardsTest, theActionRowKeepsTheStylesMaximumAndPutsResultsFirstInSmallCards)
{
    const GlobalTask paused = withArtifacts(makeTask("1", S::paused, 40),
                                            {artifact(KnowledgeArtifactType::articleDraft, "初稿", 5)});
    std::vector<TaskAction> pressed;
    // The paused task offers start and delete, which fill the two places for action buttons; the
    // results button comes on top of them and is not counted.
    TaskCardActions row(paused, TaskCardStyle::of(TaskCardSize::small), true,
                        [&](TaskAction a) { pressed.push_back(a); }, [] {});
    row.show();
    const auto buttons = row.findChildren<TaskActionButton*>();
    ASSERT_EQ(buttons.size(), 2);
    ASSERT_TRUE(row.resultsButton());
    // The order is read from the positions on screen, so the row has to be shown and laid out
    // before this line.
    EXPECT_LT(row.resultsButton()->x(), buttons[0]->x());
    // The second button is delete, following the order in which a paused task offers its actions.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(pressed, std::vector<TaskAction> {TaskAction::delete_});

    // The same task with a results callback, but the medium row makes no results button of its
    // own.
    TaskCardActions medium(paused, TaskCardStyle::of(TaskCardSize::medium), false, {}, [] {});
    EXPECT_FALSE(medium.resultsButton());
}

TEST_F(TaskCardsTest, aPressedCardShrinksAndAClickSelectsIt)
{
    int taps = 0;
    TaskCard::Callbacks callbacks;
    callbacks.onTap = [&] { ++taps; };
    TaskCard card(makeTask("1", S::assigned, 0), false, TaskCardSize::medium, false, 1200, callbacks);
    card.resize(500, 120);
    card.show();
    // Press and release are sent apart because the pressed state exists just between them. Both
    // use the same point, so the pair counts as a click on the card.
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_TRUE(card.isPressed());
    // The scale is animated, so it is awaited, with a small margin for floating-point steps near
    // the end value.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return card.scale() <= TaskCardMetrics::kPressedScale + 1e-6; }));
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(250, 10));
    // The tap is reported on release, without waiting for the card to grow back.
    EXPECT_EQ(taps, 1);
    // Compared exactly: the animation has to end on 1.0 itself, not close to it.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return card.scale() == 1.0; }));
}

// The selected card is tinted blue over its own fill: a see-through tint let the dark shadow
// under it through, which left the title unreadable.
TEST_F(TaskCardsTest, aSelectedCardIsItsFillTintedBlueInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const StudioPalette& palette = studioPalette();
        // Built after the theme is set and passed as selected, so the tint is there from the first
        // paint.
        TaskCard card(makeTask("1", S::assigned, 0), true, TaskCardSize::medium, false, 1200, {});
        card.resize(500, 140);
        card.show();
        const QImage shot = card.grab().toImage();
        // The sample has to fall on bare fill, past the border and clear of text, so a change to
        // the card's padding can break it. The image is in device pixels, so on a scaled screen x
        // = 8 lies nearer to the edge than 8 layout units.
        const QColor seen = shot.pixelColor(8, shot.height() / 2);
        // The blend starts from the opaque fill, 8% towards the accent in the light theme and 25%
        // in the dark one. The checks below allow 3 levels per channel for rounding.
        const QColor wanted = lerpColor(palette.cardFill, palette.accentBlue, palette.dark ? 0.25 : 0.08);
        EXPECT_NEAR(seen.red(), wanted.red(), 3) << int(brightness);
        EXPECT_NEAR(seen.green(), wanted.green(), 3) << int(brightness);
        EXPECT_NEAR(seen.blue(), wanted.blue(), 3) << int(brightness);
    }
}

TEST_F(TaskCardsTest, aSmallCardShowsItsActionsOnlyWhileHoveredOrSelected)
{
    TaskCard card(makeTask("1", S::assigned, 0), false, TaskCardSize::small, false, 1000, {});
    card.resize(400, 48);
    card.show();
    // A null row means the buttons do not exist, not that they are hidden.
    EXPECT_FALSE(card.actions());
    hover(&card, true);
    ASSERT_TRUE(card.actions());
    // An assigned task offers start and delete, hence two.
    EXPECT_EQ(card.actions()->findChildren<TaskActionButton*>().size(), 2);
    hover(&card, false);
    EXPECT_FALSE(card.actions());
    // The card gets its own task back with the selection alone changed, so the row has to follow
    // the selection even when the task is the same and the pointer is gone.
    card.setTask(card.task(), true, 1000, {});
    EXPECT_TRUE(card.actions());
}

// Keeps what the list reports: selected indices, actions with their task id, and load requests.
// The callbacks capture the fixture, so a view must not outlive it; the tests hold their views as
// locals for that reason.
class TaskListViewTest : public LightThemeTest {
protected:
    // Page and total are fixed at 1 and 120 whatever tasks are passed in, so footer tests count on
    // those two numbers.
    TaskListInputs inputs(std::vector<GlobalTask> tasks, bool loading, bool hasMore)
    {
        TaskListInputs in;
        in.tasks = std::move(tasks);
        in.loading = loading;
        in.hasMore = hasMore;
        in.page = 1;
        in.total = 120;
        in.onSelect = [this](int index) { m_selected.push_back(index); };
        in.onAction = [this](const QString& id, TaskAction action) { m_actions.emplace_back(id, action); };
        in.onLoadMore = [this] { ++m_loadMore; };
        return in;
    }
    // Ids start at 1, so the task at index 1 has id 2. Even indices are completed at 100, odd ones
    // assigned at 0.
    std::vector<GlobalTask> someTasks(int n)
    {
        std::vector<GlobalTask> tasks;
        for (int i = 0; i < n; ++i)
            tasks.push_back(makeTask(QString::number(i + 1), i % 2 ? S::assigned : S::completed, i % 2 ? 0 : 100));
        return tasks;
    }

    std::vector<int> m_selected;
    std::vector<std::pair<QString, TaskAction>> m_actions;
    int m_loadMore = 0;
};

TEST_F(TaskListViewTest, theFirstPageLoadingShowsTheSpinnerNotTheEmptyState)
{
    TaskListView view;
    view.resize(1000, 700);
    // No tasks yet, but a load is running: an empty list must not be called empty before the
    // answer is in.
    view.setInputs(inputs({}, true, true));
    view.show();
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_TRUE(view.footerShowsSpinner());

    // Loading has ended with nothing more to come, and now the empty state replaces the footer.
    view.setInputs(inputs({}, false, false));
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_FALSE(view.showsFooter());
}

TEST_F(TaskListViewTest, theFooterCountsEveryLoadedTaskAndGoesAfterTheLastPage)
{
    TaskListView view;
    view.resize(1000, 700);
    view.setInputs(inputs(someTasks(70), false, true));
    view.show();
    // The second page the back end answered (pages from 0) is the user's second.
    EXPECT_EQ(view.footerTexts(), (QStringList {QStringLiteral("第 2 页"), QStringLiteral("共 120 个任务"),
                                                QStringLiteral("当前显示 70 个")}));
    auto* more = view.findChild<AppButton*>(QStringLiteral("loadMore"));
    ASSERT_TRUE(more);
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(m_loadMore, 1);

    // The page and total are the same as before; it is hasMore turning false that takes the footer
    // away.
    view.setInputs(inputs(someTasks(120), false, false));
    EXPECT_FALSE(view.showsFooter());
    EXPECT_EQ(view.cards().size(), 120u);
}

TEST_F(TaskListViewTest, theWindowWidthChoosesTheLayoutAndIsReadAgainOnResize)
{
    QWidget window;
    window.resize(1080, 800);
    auto* view = new TaskListView(&window);
    // The view is narrower than its window and is not in a layout, so it stays 600 wide when the
    // window grows. The layout therefore has to come from the window's width, and the view has to
    // notice a resize that is not its own.
    view->setGeometry(0, 0, 600, 800);
    view->setInputs(inputs(someTasks(4), false, false));
    window.show();
    EXPECT_EQ(view->currentLayout(), (TaskListLayout {1, 6, TaskCardSize::small}));
    EXPECT_EQ(view->cards().front()->cardSize(), TaskCardSize::small);
    window.resize(1440, 800);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return view->currentLayout().columns == 2; }));
    EXPECT_EQ(view->cards().front()->cardSize(), TaskCardSize::medium);
    const TaskCard* card = view->cards().front();
    // Grid cards keep a fixed ratio of width to height. Sizes are whole pixels, so the ratio is
    // met within 0.05.
    EXPECT_TRUE(ltt::test::spinUntil(
        [&] { return std::abs(card->width() / double(card->height()) - TaskListView::kGridAspectRatio) < 0.05; }))
        << card->width() << " x " << card->height();
}

TEST_F(TaskListViewTest, cardsSelectActAndOfferResultsOnlyWithArtifacts)
{
    std::vector<GlobalTask> tasks = someTasks(3);
    // Three cases for the results callback: the first task has an artifact, the second was given
    // none, and the third has an artifact list that is empty. The last one must count as having no
    // results.
    tasks[0] = withArtifacts(tasks[0], {artifact(KnowledgeArtifactType::articleDraft, "初稿", 5)});
    tasks[2] = withArtifacts(tasks[2], {});
    TaskListInputs in = inputs(tasks, false, false);
    in.selectedIndex = 1;
    TaskListView view;
    view.resize(1200, 800);
    view.setInputs(in);
    view.show();
    ASSERT_EQ(view.cards().size(), 3u);
    EXPECT_TRUE(view.cards()[0]->hasResultsCallback());
    EXPECT_FALSE(view.cards()[1]->hasResultsCallback());
    EXPECT_FALSE(view.cards()[2]->hasResultsCallback());
    EXPECT_TRUE(view.cards()[1]->isSelected());

    // Selection reports the index in the list, while an action reports the task id.
    QTest::mouseClick(view.cards()[2], Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(m_selected, std::vector<int> {2});
    // The first action button found is start, since an assigned task offers start before delete.
    auto* start = view.cards()[1]->findChild<TaskActionButton*>();
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(m_actions.size(), 1u);
    // The card at index 1 belongs to the task with id 2.
    EXPECT_EQ(m_actions[0], std::make_pair(QStringLiteral("2"), TaskAction::start));
}

TEST_F(TaskListViewTest, newInputsKeepTheCardsOfKeptTasksAndPlaceThemInTheNewOrder)
{
    // Status and progress depend on the id alone, so a task kept across two inputs is equal in
    // both and gives no reason to rebuild its card.
    const auto tasks = [](const std::vector<int>& ids) {
        std::vector<GlobalTask> out;
        for (int id : ids)
            out.push_back(makeTask(QString::number(id), id % 2 ? S::assigned : S::inProgress, id % 2 ? 0 : 40));
        return out;
    };
    struct Change {
        const char* name;
        std::vector<int> ids;
    };
    // Each change starts from tasks 1 to 6. The last one mixes the kinds: 8 is new, 2, 4 and 5 go,
    // 3 and 1 swap, and 6 moves up.
    const std::vector<Change> changes = {
        {"one removed", {1, 2, 4, 5, 6}},
        {"one added between", {1, 2, 9, 3, 4, 5, 6}},
        {"reordered", {6, 5, 4, 3, 2, 1}},
        {"a page appended", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"removed, added and moved", {8, 3, 1, 6}},
    };
    // One column of small cards, and a grid of two.
    for (int windowWidth : {1000, 1440}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + " at " + std::to_string(windowWidth));
            // A new window for each change, so no case starts from the cards another one left. The
            // window owns the view and deletes it.
            QWidget window;
            window.resize(windowWidth, 900);
            auto* view = new TaskListView(&window);
            view->setGeometry(0, 0, 700, 900);
            view->setInputs(inputs(tasks({1, 2, 3, 4, 5, 6}), false, false));
            window.show();
            // A QPointer turns null when its card is deleted, so cards that are gone can be
            // checked without touching freed memory.
            std::map<QString, QPointer<TaskCard>> before;
            for (TaskCard* card : view->cards())
                before.emplace(card->task().id, card);

            view->setInputs(inputs(tasks(change.ids), false, false));
            // Cards dropped with deleteLater would survive until control returned to the event
            // loop. Running the pending deletions here lets the check below see them gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QStringList shown;
            for (TaskCard* card : view->cards())
                shown << card->task().id;
            QStringList wanted;
            for (int id : change.ids)
                wanted << QString::number(id);
            // Stops the test on a mismatch, because the loop below uses positions in the wanted
            // list to index the cards.
            ASSERT_EQ(shown, wanted);
            for (const auto& [id, card] : before) {
                if (wanted.contains(id))
                    EXPECT_TRUE(card && view->cards()[std::size_t(wanted.indexOf(id))] == card.data())
                        << "the card of task " << id.toStdString() << " was made again";
                else
                    EXPECT_FALSE(card) << "the card of the gone task " << id.toStdString() << " stayed";
            }
            // Laid out at full size in reading order, and each card selects the place it has now.
            const auto readingOrder = [&] {
                for (std::size_t i = 0; i < view->cards().size(); ++i) {
                    const TaskCard* b = view->cards()[i];
                    if (b->height() < b->minimumSizeHint().height())
                        return false;
                    if (i == 0)
                        continue;
                    const QRect a = view->cards()[i - 1]->geometry();
                    // A card follows its neighbour if it starts below it, or on the same row to
                    // its right. QRect::bottom is y + height - 1, so a card at y 48 directly under
                    // one of height 48 at y 0 passes: 48 > 47.
                    if (!(b->y() > a.bottom() || (b->y() == a.y() && b->x() > a.right())))
                        return false;
                }
                return true;
            };
            EXPECT_TRUE(ltt::test::spinUntil(readingOrder));
            // The fixture is shared by all widths and changes, so the selections of earlier rounds
            // have to go first.
            m_selected.clear();
            // A kept card must report its new place: in the last change task 6 keeps its card but
            // moves from index 5 to index 3.
            QTest::mouseClick(view->cards().back(), Qt::LeftButton, {}, QPoint(20, 10));
            EXPECT_EQ(m_selected, std::vector<int> {int(wanted.size()) - 1});
        }
    }
}

} // namespace
} // namespace ltt::studio::tasks::test
