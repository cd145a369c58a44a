/*
 * Checks the hook through which the studio home gets its global task board. Installing fills a
 * process-wide hook, and calling it builds the board widget together with a function that hands a
 * new task over to it. The test follows one board from loading through a hand-over and its
 * dismissal to a hand-over after the board is deleted.
 */
#include "app/global_task_board_install.h"

#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/quick_create_task.h"
#include "studio/studios/ui/home/studio_home_hooks.h"
#include "studio/tasks/board/global_task_manager.h"
#include "studio/tasks/global_task_selection.h"
#include "studio/tasks/wizard/task_creation_view.h"
#include "support/backend_test.h"

#include <QWidget>

namespace ltt {
namespace {

class GlobalTaskBoardInstallTest : public test::BackendTest {};

TEST_F(GlobalTaskBoardInstallTest, theTasksSegmentGetsTheBoardAndItsHandOver)
{
    signInDemoUser();
    installGlobalTaskBoard();
    ASSERT_TRUE(studio::studioHomeHooks().taskBoard);
    studio::AIStudioCubit studios(std::make_shared<studio::StudioApiServiceImpl>(),
                                  std::make_shared<studio::VirtualHumanApiService>());
    // Parent of the board; deleting the board below takes it out of the window, so it is not
    // deleted twice.
    QWidget window;
    window.resize(1280, 800);
    window.show();
    int dismissed = 0;
    studio::StudioTaskBoard made =
        studio::studioHomeHooks().taskBoard(studios, {}, [&dismissed] { ++dismissed; }, &window);
    auto* board = qobject_cast<studio::tasks::GlobalTaskManager*>(made.widget);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->parentWidget(), &window);
    board->show();
    // The demo user's eight tasks have to be in before anything is handed over.
    ASSERT_TRUE(test::spinUntil([&] { return board->tasks().size() == 8; }));

    made.handOver({true, QStringLiteral("来自工作室的任务"), std::nullopt});
    ASSERT_TRUE(test::spinUntil([&] { return board->creationView() != nullptr; }));
    EXPECT_EQ(board->creationView()->state().data.title, QStringLiteral("来自工作室的任务"));
    // Closing the creation view has to reach the callback given at construction, exactly once.
    board->hideQuickCreateTask();
    EXPECT_EQ(dismissed, 1);

    // A hand-over after the board has gone changes nothing.
    delete board;
    made.handOver({true, QStringLiteral("晚到的任务"), std::nullopt});
    studios.close();
    // The hook and the selection outlive the test, so both are cleared.
    studio::studioHomeHooks().taskBoard = {};
    studio::GlobalTaskSelectionState::clear();
}

} // namespace
} // namespace ltt
