/*
 * Opens the preview panel on a hand-made task and reads its sections back through object names, so
 * renaming a widget in the panel breaks these tests. The status, assignment, studio record and
 * artifacts of the task decide which sections, notices and buttons appear. Clicks go out either to
 * the callbacks given at opening or, for the studio button, through the router into the navigation
 * history. One test gives an open panel a changed task to see which sections are kept and which
 * are made again.
 */
#include "studio/tasks/board/task_preview_panel.h"

#include "task_board_fixture.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "studio/tasks/board/task_points_history.h"
#include "studio/tasks/board/task_working_indicator.h"
#include "support/file_open_watch.h"
#include "support/spin.h"
#include "support/tool_tip.h"

#include <QLabel>
#include <QTest>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;

// Collects the texts of the AppText widgets below the root, at any depth; with no name given, it
// takes them all. Visibility is not checked, so a hidden text is in the list too.
QStringList shownTexts(const QWidget* root, const QString& objectName = {})
{
    QStringList texts;
    for (const AppText* text : root->findChildren<AppText*>(objectName))
        texts << text->text();
    return texts;
}

// Without a task list holder above it a running panel only logs its polls; the sections are
// what these tests look at.
class TaskPreviewPanelTest : public LightThemeTest {
protected:
    // The panel's close callback captures the fixture, so the returned panel must be gone before
    // the fixture is. Without a results callback the panel gets an empty one, which some tests
    // rely on.
    std::unique_ptr<TaskPreviewPanel> open(const GlobalTask& task, std::function<void()> onResults = {})
    {
        auto panel = std::make_unique<TaskPreviewPanel>(TaskPreviewInputs {task, [this] { ++m_closes; }, onResults, nullptr});
        panel->resize(420, 1400);
        panel->show();
        return panel;
    }
    int m_closes = 0;
};

TEST_F(TaskPreviewPanelTest, anUnassignedTaskSaysSoInBothSectionsAndShowsNoBar)
{
    const auto panel = open(makeTask("1", S::draft));
    // Two notices: one where the studio would be, one where the progress would be.
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("noticeText")).count(QStringLiteral("任务尚未分配到工作室")), 2);
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("progressBar")));
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("historyTitle")), QStringList {QStringLiteral("任务创建")});
}

TEST_F(TaskPreviewPanelTest, aRunningTaskShowsItsProgressStepsAndStudio)
{
    GlobalTask task = makeTask("4", S::inProgress, 40);
    task.assignments[0].studio = studioRecord(QStringLiteral("小岚内容工作室"));
    const auto panel = open(task);
    // The panel keeps one decimal, unlike the card's badge, which rounds to a whole percent.
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("progressText")), QStringList {QStringLiteral("40.0% 完成")});
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("stepsText")), QStringList {QStringLiteral("2/5 步骤")});
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("studioName")), QStringList {QStringLiteral("“小岚内容工作室”")});
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("studioMembers")), QStringList {QStringLiteral("3 人")});
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("studioStatus")), QStringList {QStringLiteral("活跃")});
    EXPECT_TRUE(panel->isPulsing());
    // isPulsing tells that the animation was started; a value above 0 shows that it advances.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return panel->pulse() > 0; }));

    // Each route builds a label showing its path. The path is captured by value because the
    // builder runs after this lambda has returned. mid(1) drops the leading slash for the route's
    // name.
    auto page = [](const QString& path) {
        return RouteDefinition {path, path.mid(1), RoutePlacement::shell,
                                [path](const RouteExtra&) -> QWidget* { return new QLabel(path); }};
    };
    // The router is made after the panel, so the studio button has to look for it when clicked,
    // not when built. The history points to the router and is declared after it, so it is
    // destroyed first.
    Router router({page(QStringLiteral("/my")), page(QStringLiteral("/ai_studio_detail"))});
    NavigationHistory history(&router);
    auto* openStudio = panel->findChild<FlatTextButton*>(QStringLiteral("openStudio"));
    ASSERT_TRUE(openStudio);
    QTest::mouseClick(openStudio, Qt::LeftButton);
    EXPECT_EQ(history.backStack().back().path, QStringLiteral("/ai_studio_detail"));
    EXPECT_EQ(history.backStack().back().extra.toMap().value(QStringLiteral("studioId")).toString(), QStringLiteral("s1"));
}

TEST_F(TaskPreviewPanelTest, aNewProgressRemakesTheExecutionSectionAlone)
{
    GlobalTask task = makeTask("4", S::inProgress, 40);
    task.assignments[0].studio = studioRecord(QStringLiteral("小岚内容工作室"));
    const auto panel = open(task);
    // QPointers turn null if a section is deleted, which is how the checks below tell a kept
    // section from one that was made again.
    const QPointer<QWidget> title = panel->findChild<QWidget*>(QStringLiteral("panelTitle"));
    const QPointer<QWidget> studio = panel->findChild<QWidget*>(QStringLiteral("studioSection"));
    const QPointer<QWidget> history = panel->findChild<TaskHistorySection*>();
    const QPointer<QWidget> points = panel->findChild<TaskPointsSection*>();
    // A section not found would be null from the start and look like a deleted one later, so the
    // test stops here.
    ASSERT_TRUE(title && studio && history && points);

    task.assignments[0].progressPercentage = 60;
    // Progress and step are separate fields. Both are moved so that 60% and step 3 of 5 agree.
    task.assignments[0].currentStep = 3;
    panel->setTask(task);
    // Without this a replaced section still waiting for deletion would count as kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(title) << "a selection in the title would be lost";
    EXPECT_TRUE(studio);
    EXPECT_TRUE(history);
    EXPECT_TRUE(points);
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("progressText")), QStringList {QStringLiteral("60.0% 完成")});
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("stepsText")), QStringList {QStringLiteral("3/5 步骤")});

    task.status = S::completed;
    task.assignments[0].progressPercentage = 100;
    panel->setTask(task);
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("progressText")), QStringList {QStringLiteral("100.0% 完成")});
    // The pending deletions are not run this time, so an old chip left under the panel would be
    // counted as a second one.
    EXPECT_EQ(panel->findChildren<QWidget*>(QStringLiteral("statusChip")).size(), 1);
}

TEST_F(TaskPreviewPanelTest, anAssignmentWithoutItsStudioShowsTheBarButNoStudio)
{
    // This assignment has no studio record: one notice remains, in the studio section, while the
    // bar is drawn from the assignment. An unassigned task shows the notice twice.
    const auto panel = open(makeTask("5", S::paused, 40));
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("progressBar")));
    EXPECT_EQ(shownTexts(panel.get(), QStringLiteral("noticeText")).count(QStringLiteral("任务尚未分配到工作室")), 1);
    EXPECT_FALSE(panel->isPulsing());
}

TEST_F(TaskPreviewPanelTest, aFailedTaskShowsItsReasonInFullAsATooltip)
{
    // The second case has no message at all: the label still exists, with an empty text and an
    // empty tooltip.
    for (const auto& [message, shown] : std::vector<std::pair<std::optional<QString>, QString>> {
             {QStringLiteral("成员执行超时，请稍后重试"), QStringLiteral("成员执行超时，请稍后重试")}, {std::nullopt, QString()}}) {
        GlobalTask task = makeTask("7", S::failed, 60);
        task.assignments[0].workingData.statusMessage = message;
        const auto panel = open(task);
        auto* reason = panel->findChild<AppText*>(QStringLiteral("failureText"));
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->text(), shown);
        EXPECT_EQ(reason->toolTip(), shown);
    }
}

// A task's title and a member's failure text are outside text: each reads as written, tooltip
// included, and no file it names is opened.
TEST_F(TaskPreviewPanelTest, aTitleAndAFailureReadAsWritten)
{
    ltt::test::FileOpenWatch file;
    // If the watch were not running, the last check would pass without proving anything.
    ASSERT_TRUE(file.isWatching());
    // Read as rich text this would turn bold and load two images: a device whose data has no end,
    // and the watched file.
    const QString markup = QStringLiteral("<b>x</b><img src=\"/dev/zero\"><img src=\"%1\">").arg(file.path());
    GlobalTask task = makeTask("7", S::failed, 60);
    task.title = markup;
    task.assignments[0].workingData.statusMessage = markup;
    const auto panel = open(task);
    EXPECT_TRUE(shownTexts(panel.get()).contains(markup)) << shownTexts(panel.get()).join(QStringLiteral(" | ")).toStdString();
    auto* reason = panel->findChild<AppText*>(QStringLiteral("failureText"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), markup);
    // Qt draws a tooltip that looks like markup as rich text, so the comparison uses what the
    // reader would see instead of the stored string.
    EXPECT_EQ(ltt::test::toolTipAsRead(reason), markup);
    EXPECT_FALSE(file.opened());
}

TEST_F(TaskPreviewPanelTest, theOverviewTagsNameTheModelComplexityAndPriority)
{
    GlobalTask task = makeTask("2", S::assigned, 0);
    task.complexity = TaskComplexity::complex;
    task.priority = TaskPriority::high;
    const auto standard = open(task);
    // The search starts at the tag row, so chips elsewhere in the panel do not count. The order is
    // compared too.
    EXPECT_EQ(shownTexts(standard->findChild<QWidget*>(QStringLiteral("overviewTags")), QStringLiteral("chipText")),
              (QStringList {QStringLiteral("复杂度：复杂"), QStringLiteral("优先级：高")}));
    task.isPrimaryModel = true;
    const auto advanced = open(task);
    // The model tag goes in front of the other two and is missing for a task without the flag.
    EXPECT_EQ(shownTexts(advanced->findChild<QWidget*>(QStringLiteral("overviewTags")), QStringLiteral("chipText")).first(),
              QStringLiteral("高级模型"));
}

TEST_F(TaskPreviewPanelTest, pointsWithoutOutputsAndWithThem)
{
    const auto bare = open(makeTask("4", S::inProgress, 40));
    EXPECT_EQ(shownTexts(bare->findChild<QWidget*>(QStringLiteral("pointsTotal"))), QStringList {QStringLiteral("0 积分")});
    EXPECT_TRUE(shownTexts(bare.get(), QStringLiteral("noticeText")).contains(QStringLiteral("暂无任务产出")));
    // The task is running, but without outputs there is no working indicator.
    EXPECT_FALSE(bare->findChild<TaskWorkingIndicator*>());

    using K = KnowledgeArtifactType;
    const GlobalTask running = withArtifacts(makeTask("4", S::inProgress, 60),
                                             {artifact(K::articleDraft, "初稿", 5), artifact(K::webSourceList, "来源", 1),
                                              artifact(K::articleDraft, "修订稿", 2)});
    int opened = 0;
    const auto full = open(running, [&] { ++opened; });
    // Types are folded, outputs are not: two drafts and one source list give two type rows and
    // three output rows.
    EXPECT_EQ(full->findChildren<QWidget*>(QStringLiteral("typeRow")).size(), 2);
    EXPECT_EQ(full->findChildren<QWidget*>(QStringLiteral("outputRow")).size(), 3);
    // The drafts earn 5 + 2 = 7 of 8 points, which is 87.5%.
    EXPECT_TRUE(shownTexts(full.get(), QStringLiteral("figureValue")).contains(QStringLiteral("7积分 (87.5%)")));
    EXPECT_TRUE(full->findChild<TaskWorkingIndicator*>());
    auto* details = full->findChild<FlatTextButton*>(QStringLiteral("outputDetails"));
    ASSERT_TRUE(details);
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // The same outputs without a callback: the details button is left out rather than shown
    // without effect.
    const auto withoutCallback = open(running);
    EXPECT_FALSE(withoutCallback->findChild<FlatTextButton*>(QStringLiteral("outputDetails")));
}

TEST_F(TaskPreviewPanelTest, theCloseButtonCallsTheHostAndTheEntranceEndsInPlace)
{
    const auto panel = open(makeTask("6", S::completed, 100));
    auto* close = panel->findChild<AppIconButton*>(QStringLiteral("closePanel"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing just calls the host. The panel does not remove itself, so its frame can still be
    // looked at below.
    EXPECT_EQ(m_closes, 1);
    QWidget* frame = panel->findChild<QWidget*>(QStringLiteral("panelFrame"));
    ASSERT_TRUE(frame);
    // The frame moves in by animation, so its resting place at x 0 is awaited.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return frame->x() == 0; }));
}

} // namespace
} // namespace ltt::studio::tasks::test
