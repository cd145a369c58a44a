// The global task board over 50 tasks of the back end: opened, the running task selected, and its
// preview polled until the task has completed, each poll's answer taken into the list, the
// sidebar's counts and the preview.

#include "stall_table.h"

#include "studio/tasks/board/task_preview_panel.h"
#include "global_task_board_fixture.h"

namespace ltt::bench {
namespace {

using studio::GlobalTaskStatus;

constexpr std::size_t kTasks = 50;
// The seeded task that is in progress and gains 20 per read.
const QString kRunningTask = QStringLiteral("4");

class TaskBoardFlow : public studio::tasks::test::GlobalTaskBoardTest {};

TEST_F(TaskBoardFlow, theTaskBoardPollingFiftyTasks)
{
    studio::GlobalTaskApiService service;
    for (std::size_t i = 8; i < kTasks; ++i) {
        studio::CreateGlobalTaskRequest request;
        request.title = QStringLiteral("批量任务 %1").arg(i + 1);
        request.description = QStringLiteral("为春季新品写一组文章，第%1篇。").arg(i + 1);
        ASSERT_TRUE(test::awaitTask(service.createTask(request)).ok());
    }

    StallProbe probe([](const QWidget* w) { return qobject_cast<const studio::tasks::GlobalTaskManager*>(w) != nullptr; });
    FlowRecord flow(Flow::taskBoard, probe);
    probe.start();
    studio::tasks::GlobalTaskManager* board = open({}, kTasks);
    ASSERT_EQ(board->tasks().size(), kTasks);
    const auto& tasks = board->tasks();
    const auto running = std::find_if(tasks.begin(), tasks.end(), [](const auto& task) { return task.id == kRunningTask; });
    ASSERT_NE(running, tasks.end());
    board->selectTask(int(running - tasks.begin()));
    ASSERT_TRUE(test::spinUntil([&] { return board->previewPanel() && board->previewPanel()->isPolling(); }, 60'000))
        << "the preview never polled";
    // Polled faster than the board's three seconds, to finish in a few turns: each answer costs the same.
    board->previewPanel()->setPollInterval(300);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto& now = board->tasks();
            const auto task = std::find_if(now.begin(), now.end(), [](const auto& t) { return t.id == kRunningTask; });
            return task != now.end() && task->status == GlobalTaskStatus::completed;
        },
        120'000))
        << "the running task never completed";
    probe.stop();
    flow.note("polled every 300 ms");
}

} // namespace
} // namespace ltt::bench
