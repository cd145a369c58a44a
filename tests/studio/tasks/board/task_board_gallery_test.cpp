// Pictures of the task list at one, two and three columns with a hovered and a selected card, and
// of the preview panel for a running, a failed and an unassigned task, in the light and the dark
// theme (gallery/task-board-<view>-<theme>.png in the build folder), for a person to look at.

#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"

#include "task_board_fixture.h"

#include "support/spin.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>

namespace ltt::studio::tasks::test {
namespace {

using S = GlobalTaskStatus;
using K = KnowledgeArtifactType;

// One task for each status the list picture shows, with ids "1" to "6" in the order of the rows.
std::vector<GlobalTask> galleryTasks()
{
    const Json studio = studioRecord(QStringLiteral("小岚内容工作室"));
    std::vector<GlobalTask> tasks;
    // The columns are status, progress, priority and the primary model flag. The draft has no
    // progress, so makeTask() gives it no assignment.
    const std::vector<std::tuple<S, std::optional<double>, TaskPriority, bool>> rows = {
        {S::inProgress, 45, TaskPriority::high, true},   {S::completed, 100, TaskPriority::urgent, false},
        {S::assigned, 0, TaskPriority::medium, false},   {S::failed, 20, TaskPriority::low, true},
        {S::paused, 75, TaskPriority::medium, false},    {S::draft, std::nullopt, TaskPriority::low, false},
    };
    int n = 0;
    for (const auto& [status, progress, priority, primary] : rows) {
        GlobalTask task = makeTask(QString::number(++n), status, progress);
        task.priority = priority;
        task.isPrimaryModel = primary;
        // The draft's assignments are empty, so taking the first one unchecked would be out of
        // range.
        if (!task.assignments.empty())
            task.assignments[0].studio = studio;
        if (status == S::completed)
            task = withArtifacts(task, {artifact(K::articleDraft, "初稿", 5), artifact(K::analysisReport, "分析报告", 4)});
        tasks.push_back(task);
    }
    return tasks;
}

// A draft gets no progress and so no assignment, and has to return before assignments[0] is
// touched. The others get 60 percent, which makeTask() turns into step 60 / 20 = 3 of 5.
GlobalTask panelTask(S status)
{
    GlobalTask task = makeTask(QStringLiteral("9"), status, status == S::draft ? std::nullopt : std::optional<double>(60));
    task.isPrimaryModel = true;
    task.priority = TaskPriority::high;
    if (status == S::draft)
        return task;
    TaskAssignment& a = task.assignments[0];
    a.studio = studioRecord(QStringLiteral("小岚内容工作室"));
    // Times are relative to now, three hours and ten minutes back, so the pictures do not age with
    // the day they are made.
    a.startedAt = QDateTime::currentDateTime().addSecs(-3 * 3600);
    a.lastActivityAt = QDateTime::currentDateTime().addSecs(-600);
    if (status == S::failed)
        a.workingData.statusMessage = QStringLiteral("成员执行超时，请稍后重试");
    return withArtifacts(task, {artifact(K::requirementAnalysis, "创作分析", 3), artifact(K::webSourceList, "网页来源列表", 1),
                                artifact(K::articleDraft, "文章草稿", 5)});
}

class TaskBoardGallery : public LightThemeTest {};

TEST_F(TaskBoardGallery, theListAndThePanelInBothThemes)
{
    const QString folder = ltt::test::buildPath(QStringLiteral("gallery"));
    // Saving a picture does not create missing folders, so this has to come first.
    QDir().mkpath(folder);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const int width : {1000, 1500, 2000}) {
            QWidget window;
            window.resize(width, 760);
            auto* view = new TaskListView(&window);
            view->setGeometry(0, 0, width, 760);
            TaskListInputs inputs;
            inputs.tasks = galleryTasks();
            inputs.selectedIndex = 0;
            // Six tasks are loaded out of a total of 24, so the view is told that more can follow.
            inputs.hasMore = true;
            inputs.page = 0;
            inputs.total = 24;
            view->setInputs(inputs);
            window.show();
            // The size is tested first, so cards()[1] is read only once the cards exist.
            ASSERT_TRUE(ltt::test::spinUntil([&] { return view->cards().size() == 6 && view->cards()[1]->width() > 100; }));
            QWidget* hovered = view->cards()[1];
            // Sent straight to the second card, so no real pointer is needed; the first card is
            // the selected one, and the picture shows both states.
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), hovered->mapToGlobal(QPointF(4, 4)));
            QApplication::sendEvent(hovered, &enter);
            // Waits for the fill to reach its hover colour, white in light and #48484A in dark, so
            // the picture is not taken halfway through the change.
            ASSERT_TRUE(ltt::test::spinUntil([&] { return view->cards()[1]->fillColour() == (brightness == Brightness::light ? QColor(Qt::white) : QColor(0x48, 0x48, 0x4A)); }));
            // The column count comes from the finished layout, not from the width; two widths with
            // the same count would write to the same file.
            const QString file = folder + QStringLiteral("/task-board-list-%1col-%2.png").arg(view->currentLayout().columns).arg(theme);
            ASSERT_TRUE(window.grab().save(file)) << file.toStdString();
        }
        for (const auto& [status, name] : std::vector<std::pair<S, const char*>> {
                 {S::inProgress, "running"}, {S::failed, "failed"}, {S::draft, "unassigned"}}) {
            TaskPreviewPanel panel({panelTask(status), {}, [] {}, nullptr});
            panel.resize(420, 1500);
            panel.show();
            QWidget* frame = panel.findChild<QWidget*>(QStringLiteral("panelFrame"));
            // The panel is ready for its picture when the frame has arrived at x = 0 and its
            // graphics effect is gone.
            ASSERT_TRUE(ltt::test::spinUntil([&] { return frame->x() == 0 && !frame->graphicsEffect(); }));
            const QString file = folder + QStringLiteral("/task-board-panel-%1-%2.png").arg(QString::fromLatin1(name), theme);
            ASSERT_TRUE(panel.grab().save(file)) << file.toStdString();
        }
    }
}

} // namespace
} // namespace ltt::studio::tasks::test
