/*
 * Fills the studio home's task-board hook with a builder, so a board is made only when the home
 * calls it. The builder returns the board together with a callback that passes later quick-create
 * data to that same board, instead of making another. Installing again replaces the earlier
 * builder.
 */
#include "app/global_task_board_install.h"

#include "studio/studios/ui/home/studio_home_hooks.h"
#include "studio/tasks/board/global_task_manager.h"

#include <QPointer>

namespace ltt {

void installGlobalTaskBoard()
{
    studio::studioHomeHooks().taskBoard = [](studio::AIStudioCubit& cubit, const studio::QuickCreateTaskData& quickTask,
                                             std::function<void()> dismissQuickCreateTask, QWidget* parent) {
        auto* board = new studio::tasks::GlobalTaskManager(cubit, quickTask, std::move(dismissQuickCreateTask), parent);
        // The home may hand over after the board has gone (a segment switch): then nothing happens.
        const QPointer<studio::tasks::GlobalTaskManager> alive(board);
        return studio::StudioTaskBoard {board, [alive](const studio::QuickCreateTaskData& data) {
                                            if (alive)
                                                alive->handOver(data);
                                        }};
    };
}

} // namespace ltt
