#pragma once

// What later features add to the AI studio home: the composition root fills these, so that the
// home links neither the task board nor the notification screens.

#include <QWidget>

#include <functional>

namespace ltt::studio {

class AIStudioCubit;
struct QuickCreateTaskData;

// The board in the tasks segment, and how a later hand-over of the home reaches it.
struct StudioTaskBoard {
    QWidget* widget = nullptr;
    std::function<void(const QuickCreateTaskData&)> handOver;
};

struct StudioHomeHooks {
    // Given the home's holder, the current hand-over and the home's dismissQuickCreateTask.
    std::function<StudioTaskBoard(AIStudioCubit& cubit, const QuickCreateTaskData& quickTask,
                                  std::function<void()> dismissQuickCreateTask, QWidget* parent)>
        taskBoard;
};
StudioHomeHooks& studioHomeHooks();

} // namespace ltt::studio
