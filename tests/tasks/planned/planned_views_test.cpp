/*
 * Builds the planned-task widgets in a real window and checks what they show and how they answer
 * resizing, clicks, long presses and new inputs. Widgets get their data through inputs and report
 * back through callbacks, so the tests play the page's part and feed changes back in. Much of the
 * behaviour settles only after the event loop has run, which is why many checks wait for a
 * condition instead of reading at once. Open panels are shared by the whole process and are
 * therefore closed after each test.
 */
#include "kit/app_text.h"
#include "kit/modal_panel.h"
#include "support/spin.h"
#include "tasks/planned/calendar_day_cell.h"
#include "tasks/planned/calendar_month.h"
#include "tasks/planned/day_tasks_popup.h"
#include "tasks/planned/planned_creation_guide.h"
#include "tasks/planned/planned_task_list_panel.h"
#include "tasks/planned/task_detail_dialog.h"
#include "tasks/planned/task_panel.h"
#include "tasks/ui/execution_result_text.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace ltt::tasks::planned {
namespace {

using ltt::test::spinUntil;

PlannedTask viewTaskAt(const QString& id, const QDateTime& when, TaskStatus status = TaskStatus::scheduled)
{
    PlannedTask task;
    task.id = id;
    task.title = QStringLiteral("任务 ") + id;
    task.scheduledTime = when;
    task.status = status;
    return task;
}

// Makes n scheduled tasks with ids "0" to n - 1, timed at the moment of the call.
std::vector<PlannedTask> tasks(int n)
{
    std::vector<PlannedTask> out;
    for (int i = 0; i < n; ++i)
        out.push_back(viewTaskAt(QString::number(i), QDateTime::currentDateTime()));
    return out;
}

// Supplies a visible 1280 by 800 host window. Placement results in the tests depend on that size.
class PlannedViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(1280, 800);
        m_window.show();
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // Closed panels may stay listed for a while, so teardown waits for the list to empty;
        // otherwise the next test could find a panel from this one.
        ltt::test::spinUntil([] { return ModalPanel::openPanels().empty(); });
    }
    // Returns the content of the first open panel that holds the wanted type, or null when none
    // does, so it can be polled while a panel is still on its way.
    template <typename T>
    T* openContent() const
    {
        for (ModalPanel* panel : ModalPanel::openPanels()) {
            if (auto* content = qobject_cast<T*>(panel->content()))
                return content;
        }
        return nullptr;
    }
    QWidget m_window;
};

TEST_F(PlannedViewsTest, dayCellHintsByContentWidth)
{
    DayCellCallbacks callbacks;
    CalendarDayCell cell(callbacks, &m_window);
    DayCellInputs inputs;
    inputs.date = QDate(2025, 3, 7);
    inputs.isHovered = true;
    cell.setInputs(inputs);
    struct Row {
        int width;
        QString hint;
    };
    // The limits apply to the content width, so the insets on both sides are added to get the
    // cell's outer width. Content of 79 shows no hint, 80 the plus sign, 100 the plus sign with a
    // label.
    const int inset = 2 * CalendarDayCell::kInset;
    for (const Row& row : {Row {79, QString()}, Row {80, QStringLiteral("+")}, Row {100, QStringLiteral("+ 添加任务")}}) {
        cell.resize(row.width + inset, 120);
        EXPECT_EQ(cell.hoverHintText(), row.hint) << row.width;
    }
    // The cell is still at the last width from the loop, content 100. With a task present the
    // label changes to one that mentions the double click.
    inputs.tasks = tasks(1);
    cell.setInputs(inputs);
    EXPECT_EQ(cell.hoverHintText(), QStringLiteral("+ 双击添加"));
}

TEST_F(PlannedViewsTest, markerRowShowsTheDotsThatFitAndCountsTheRest)
{
    CalendarMarkerRow row(&m_window);
    row.resize(80, 20);
    // Ten tasks with room for 7 dots leave 3 for the badge; with room for one dot the badge counts
    // 9.
    row.setTasks(tasks(10), 7);
    EXPECT_EQ(row.shownDots(), 7);
    EXPECT_EQ(row.badgeText(), QStringLiteral("+3"));
    row.setTasks(tasks(10), markerMaxDots(11));
    EXPECT_EQ(row.shownDots(), 1);
    EXPECT_EQ(row.badgeText(), QStringLiteral("+9"));
    EXPECT_DOUBLE_EQ(row.badgeRect().width(), 12);
}

TEST_F(PlannedViewsTest, aDoubleTapOnACellIsNoSingleTap)
{
    int taps = 0;
    int doubleTaps = 0;
    DayCellCallbacks callbacks;
    callbacks.onDayTap = [&](const QDate&, QWidget*) { ++taps; };
    callbacks.onDayDoubleTap = [&](const QDate&) { ++doubleTaps; };
    CalendarDayCell cell(callbacks, &m_window);
    DayCellInputs inputs;
    inputs.date = QDate(2025, 3, 7);
    cell.setInputs(inputs);
    cell.setGeometry(10, 10, 120, 120);
    cell.show();
    QTest::mouseDClick(&cell, Qt::LeftButton, {}, QPoint(60, 60));
    // A single tap can be reported only after the double-click interval has passed. Waiting longer
    // than that gives a wrongly queued tap time to show up, so zero taps is a real result.
    ltt::test::spinFor(QApplication::doubleClickInterval() + 150);
    EXPECT_EQ(doubleTaps, 1);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(60, 60));
    // The tap arrives late for the same reason, so it is polled for instead of being read right
    // after the click.
    EXPECT_TRUE(spinUntil([&] { return taps == 1; }));
}

TEST_F(PlannedViewsTest, headerKeepsTheOldTitleUntilTheTransitionEnds)
{
    CalendarHeader header(QDate(2025, 3, 7), &m_window);
    QDate asked;
    header.onMonthChanged = [&](const QDate& d) { asked = d; };
    // The header only asks for the new month, giving its first day; it is the owner that sets the
    // focused date. The test does this itself once the header is idle.
    header.next();
    EXPECT_EQ(asked, QDate(2025, 4, 1));
    EXPECT_TRUE(spinUntil([&] { return !header.isAnimating(); }));
    header.setFocusedDate(asked);
    // Read straight after the change, the title must still be March. April appears when the
    // transition is over.
    EXPECT_EQ(header.titleText(), QStringLiteral("2025年03月"));
    EXPECT_TRUE(spinUntil([&] { return header.titleText() == QStringLiteral("2025年04月"); }));
    EXPECT_TRUE(header.todayText().startsWith(QStringLiteral("今天是 ")));
}

TEST_F(PlannedViewsTest, popupClosesBeforeItsChipLongPressRuns)
{
    auto* popup = new DayTasksPopup(QDate(2025, 3, 7), tasks(1), false);
    EXPECT_EQ(popup->headerText(), QStringLiteral("2025年03月07日 (周五)"));
    EXPECT_EQ(popup->countText(), QStringLiteral("1个任务"));
    // An optional tells a callback that never ran apart from one that ran with the popup already
    // closed.
    std::optional<bool> popupOpenAtLongPress;
    popup->onTaskLongPress = [&](const PlannedTask&) {
        const auto panels = ModalPanel::openPanels();
        // A closing panel can still be in the list, so each one is asked whether it is closed
        // instead of checking that the list is empty.
        popupOpenAtLongPress = std::any_of(panels.begin(), panels.end(), [](ModalPanel* p) { return !p->isClosed(); });
    };
    // One task in this window gives the popup 280 by 120, the same figures the geometry rules
    // produce.
    showDayTasksPopup(popup, &m_window, QRectF(900, 400, 100, 12), 1);
    EXPECT_EQ(popup->size(), QSize(280, 120));
    auto* chip = popup->findChild<CalendarTaskChip*>();
    ASSERT_TRUE(chip);
    // The press is never released, so the long press comes from the time held. The popup has to be
    // closed by the time the callback runs, or whatever the callback opens would compete with it.
    chip->gesture()->press();
    ASSERT_TRUE(spinUntil([&] { return popupOpenAtLongPress.has_value(); }));
    EXPECT_FALSE(*popupOpenAtLongPress);
}

TEST_F(PlannedViewsTest, taskPanelOffersTheStatusActionsAndShowsProgressAndResult)
{
    PlannedTask running = viewTaskAt("r", QDateTime::currentDateTime(), TaskStatus::inProgress);
    running.progress = 0.456;
    TaskPanel panel(TaskPanelInputs {running});
    // A running task due today gets the execution action but no edit. The scheduled one for
    // tomorrow gets the reverse, because execution depends on the day and editing on the status.
    EXPECT_EQ(panel.actionNames(), QStringList({"显示任务执行面板", "删除", "关闭"}));
    EXPECT_EQ(panel.progressText(), QStringLiteral("进度: 46%"));
    PlannedTask tomorrow = viewTaskAt("t", QDateTime::currentDateTime().addDays(1));
    EXPECT_EQ(TaskPanel(TaskPanelInputs {tomorrow}).actionNames(), QStringList({"编辑任务", "删除", "关闭"}));

    PlannedTask done = viewTaskAt("d", QDateTime::currentDateTime(), TaskStatus::completed);
    TaskPanel absent(TaskPanelInputs {done});
    auto* none = qobject_cast<AppText*>(absent.resultView());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), QStringLiteral("无执行结果"));
    // An empty JSON object counts as a result and is shown as "{}"; only an absent result gives
    // the placeholder text.
    done.executionResult = Json::object();
    TaskPanel empty(TaskPanelInputs {done});
    EXPECT_EQ(static_cast<ExecutionResultText*>(empty.resultView())->content().text, QStringLiteral("{}"));
}

TEST_F(PlannedViewsTest, aRenderedResultKeepsItsHeightInAShortPanel)
{
    PlannedTask done = viewTaskAt("d", QDateTime::currentDateTime(), TaskStatus::completed);
    done.executionResult = Json {{"content", "## 小标题\n\n第一段正文，足够长的一行文字用来占据几行的高度。"}};
    done.executionLogs = {QStringLiteral("开始"), QStringLiteral("完成")};
    TaskPanelInputs inputs {done};
    // The anchor ends at x 200, so the panel, with its gap of 8, must start at 208.
    inputs.anchorRect = QRectF(100, 100, 100, 40);
    auto* panel = new TaskPanel(inputs);
    showTaskPanel(panel, &m_window);
    auto* result = static_cast<ExecutionResultText*>(panel->resultView());
    // The height means nothing until the view is visible and has a width, since wrapped text gets
    // its height from its width. The short extra wait lets the layout settle.
    ASSERT_TRUE(spinUntil([&] { return result->isVisible() && result->width() > 0; }));
    ltt::test::spinFor(50);
    EXPECT_EQ(result->content().kind, ExecutionResultContent::Kind::markdown);
    // In a panel just 400 high the layout could squeeze the result; it must keep the full height
    // its text needs at the current width.
    EXPECT_GE(result->height(), result->heightForWidth(result->width()));
    EXPECT_GT(result->height(), 30);
    EXPECT_EQ(panel->size(), QSize(380, 400));
    EXPECT_EQ(panel->mapTo(&m_window, QPoint(0, 0)).x(), 208);
}

TEST_F(PlannedViewsTest, detailDialogTruncatesThePercentAndColoursTheLog)
{
    PlannedTask failed = viewTaskAt("f", QDateTime::currentDateTime(), TaskStatus::failed);
    failed.progress = 0.456;
    // The first two lines also contain the word for completed, so they show that failure and
    // warning win over it in the dialog as they do in the colour rule.
    failed.executionLogs = {QStringLiteral("失败后完成"), QStringLiteral("警告完成"), QStringLiteral("普通")};
    TaskDetailDialog dialog(failed, {}, {});
    EXPECT_EQ(dialog.percentText(), QStringLiteral("45%"));
    const auto lines = dialog.findChildren<QLabel*>(QStringLiteral("taskDetailLogLine"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0]->styleSheet().contains(QStringLiteral("#f44336")));
    EXPECT_TRUE(lines[1]->styleSheet().contains(QStringLiteral("#ff9800")));
    PlannedTask quiet = viewTaskAt("q", QDateTime::currentDateTime(), TaskStatus::cancelled);
    // The dialog is given nothing that could match this id, and it must still build. With no logs
    // it shows a placeholder, and with no result it has no result view.
    quiet.virtualHumanId = QStringLiteral("nobody");
    TaskDetailDialog empty(quiet, {}, {});
    EXPECT_TRUE(empty.findChild<AppText*>(QStringLiteral("taskDetailNoLogs")));
    EXPECT_FALSE(empty.resultView());
}

TEST_F(PlannedViewsTest, listPanelGroupsGreysAndSaysWhenNothingMatches)
{
    PlannedTaskListPanel panel({}, &m_window);
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(23, 30));
    // The flag after the tasks says whether the current month is in view. Yesterday may belong to
    // the previous month, which does no harm here because the month filter makes no date check.
    panel.setInputs({{viewTaskAt("y", yesterday)}, true, {}, {}});
    panel.setFilter(TaskListFilter::thisMonth);
    const QString time = QStringLiteral("%1月%2日 23:30").arg(yesterday.date().month()).arg(yesterday.date().day());
    // Yesterday is a word in the group heading but a date in the row's time.
    EXPECT_EQ(panel.shownTexts(), QStringList({"昨天", "任务 y", time}));
    panel.setFilter(TaskListFilter::thisWeek);
    panel.setInputs({{}, true, {}, {}});
    EXPECT_EQ(panel.shownTexts(), QStringList({"暂无本周任务"}));
    // Leaving the current month resets the week filter to the month filter and disables both
    // filters tied to today. Setting one of them from code is then ignored too.
    panel.setInputs({{}, false, {}, {}});
    EXPECT_EQ(panel.filter(), TaskListFilter::thisMonth);
    EXPECT_FALSE(panel.isFilterEnabled(TaskListFilter::today));
    EXPECT_FALSE(panel.isFilterEnabled(TaskListFilter::thisWeek));
    panel.setFilter(TaskListFilter::today);
    EXPECT_EQ(panel.filter(), TaskListFilter::thisMonth);
}

// The filter selector, its options, the overview rows and the task rows answer a click of the left
// button inside them; a filter the focused month does not allow takes none.
TEST_F(PlannedViewsTest, listPanelRowsAnswerAClickAndALockedFilterTakesNone)
{
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    int selections = 0;
    TaskActionCallbacks callbacks;
    callbacks.onSelect = [&](const PlannedTask&) { ++selections; };
    PlannedTaskListPanel panel(callbacks, &m_window);
    panel.setFixedHeight(700);
    panel.show();
    panel.setInputs({{viewTaskAt("a", noon)}, false, {}, {}});
    // A rebuilt row shows once its layout has had its turn.
    const auto shown = [&](const QString& name) -> QWidget* {
        // Handles pending events first, then skips hidden widgets: a row being replaced can share
        // its name with the new one.
        QCoreApplication::processEvents();
        for (QWidget* widget : panel.findChildren<QWidget*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    };
    const auto click = [&](const QString& name) {
        QWidget* row = shown(name);
        // An assertion inside a lambda leaves only the lambda. After a missing row the test is
        // marked failed but carries on with the next step.
        ASSERT_TRUE(row) << name.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    };
    ASSERT_EQ(panel.filter(), TaskListFilter::thisMonth);

    click(QStringLiteral("filterSelector"));
    ASSERT_TRUE(shown(QStringLiteral("filterOption:已完成")));
    click(QStringLiteral("filterOption:今日任务"));
    EXPECT_EQ(panel.filter(), TaskListFilter::thisMonth) << "today is locked outside the current month";
    // The options were not reopened, so this click also shows that the refused one left them open.
    click(QStringLiteral("filterOption:已完成"));
    EXPECT_EQ(panel.filter(), TaskListFilter::completed);
    EXPECT_FALSE(shown(QStringLiteral("filterOption:已完成"))) << "choosing closes the options";

    // The task is scheduled, so the completed filter hides it. This row switches to the unfinished
    // filter, which brings the task back and makes the next click possible.
    click(QStringLiteral("overviewRow:即将到来"));
    EXPECT_EQ(panel.filter(), TaskListFilter::unfinished);
    click(QStringLiteral("taskRow:a"));
    EXPECT_EQ(selections, 1);
}

// Every store update used to build the list anew: it jumped back to the top, and the selection
// that a tap sends (the page answers it with a store update) hid the tapped row before its place
// was taken, so the first tap opened the panel unanchored.
TEST_F(PlannedViewsTest, aStoreUpdateKeepsTheListWhereItWasAndATapOpensThePanelBesideItsRow)
{
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    std::vector<PlannedTask> shown;
    for (int i = 0; i < 30; ++i)
        shown.push_back(viewTaskAt(QString::number(i), noon.addSecs(i * 60)));
    // The callback needs the panel and the panel's constructor needs the callback, so the callback
    // goes through a pointer that is filled in once the panel exists.
    PlannedTaskListPanel* list = nullptr;
    int selections = 0;
    TaskActionCallbacks callbacks;
    callbacks.onSelect = [&](const PlannedTask&) {
        ++selections;
        // Acts like the page: selecting a task sends the inputs back while the tap is still being
        // handled, so the list must cope with being updated in the middle of its own tap.
        list->setInputs({shown, true, {}, {}});
    };
    PlannedTaskListPanel panel(callbacks, &m_window);
    list = &panel;
    panel.setFixedHeight(700);
    panel.show();
    panel.setInputs({shown, true, {}, {}});
    ASSERT_TRUE(panel.listScrollArea());
    QScrollBar* bar = panel.listScrollArea()->verticalScrollBar();
    // Scrolling proves something only when the list overflows, so the test waits until thirty rows
    // have made it taller than its view.
    ASSERT_TRUE(spinUntil([&] { return bar->maximum() > 300; }));
    bar->setValue(bar->maximum());
    const int bottom = bar->value();

    // Identical inputs must keep the same scroll bar object as well as its value; a rebuilt scroll
    // area would break the pointer held here.
    panel.setInputs({shown, true, {}, {}});
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.listScrollArea());
    EXPECT_EQ(panel.listScrollArea()->verticalScrollBar(), bar);
    EXPECT_EQ(bar->value(), bottom);

    // Now one row does change. The range may shift while the rows are laid out, so both the value
    // and the maximum must return to the old bottom.
    shown.back().status = TaskStatus::completed;
    panel.setInputs({shown, true, {}, {}});

    EXPECT_TRUE(spinUntil([&] { return bar->value() == bottom && bar->maximum() == bottom; }))
        << "a changed task keeps the list where the user had scrolled to, not " << bar->value();

    panel.tapTask(QStringLiteral("29"));
    EXPECT_EQ(selections, 1);
    TaskPanel* opened = nullptr;
    // The panel opens after the tap, so it is polled for. It must be anchored to the row and carry
    // the completed status, not the scheduled one the list started with.
    ASSERT_TRUE(spinUntil([&] { return (opened = openContent<TaskPanel>()) != nullptr; }));
    EXPECT_TRUE(opened->isAnchored());
    EXPECT_EQ(opened->task().status, TaskStatus::completed);
}

TEST_F(PlannedViewsTest, guidePagesButtonsAndNarrowLayout)
{
    PlannedCreationGuide guide(&m_window);
    guide.resize(1280, 800);
    EXPECT_FALSE(guide.showsPrevious());
    EXPECT_TRUE(guide.showsSkip());
    // Pages count from 0, so 4 is the fifth. There the skip button goes away and the main button
    // invites the user to start.
    guide.goToPage(4);
    EXPECT_FALSE(guide.showsSkip());
    EXPECT_EQ(guide.mainButtonText(), QStringLiteral("开始使用"));
    // At this narrow width the image height depends on the page: 500 on page 3 but 380 on page 0.
    guide.resize(599, 800);
    guide.goToPage(3);
    EXPECT_EQ(guide.imagePaneHeight(), 500);
    guide.goToPage(0);
    EXPECT_EQ(guide.imagePaneHeight(), 380);
    guide.resize(399, 800);
    EXPECT_EQ(guide.horizontalInset(), 16);
    const GuidePage& four = guidePages()[3];
    // The caption takes an index from 0 and shows it from 1, so index 3 of 4 reads 4/4.
    EXPECT_EQ(guideCaptionTitle(3, 4), QStringLiteral("功能说明 4/4"));
    EXPECT_EQ(guideCaptionText(four, 3), QStringLiteral("结果预览：即时查看创作成果，以及运行日志"));
    EXPECT_EQ(guideCaptionText(four, 1), QStringLiteral("便捷操作：快速启动、暂停或取消任务"));
}

} // namespace
} // namespace ltt::tasks::planned
