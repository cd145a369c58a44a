#pragma once

// The tasks segment of the AI studio home: the global task board on a plain ground, following
// the home's quick-task hand-over. It keeps the latest value of the home's controller and hands
// each new one to the board; without a board (none joined the home yet) it shows what the
// segment will hold.

#include "studio/studios/quick_create_task.h"
#include "studio/studios/ui/home/studio_home_hooks.h"

#include <QWidget>

#include <functional>

namespace ltt::studio {

class AIStudioCubit;

class TasksSegmentView : public QWidget {
    Q_OBJECT
public:
    // `controller` outlives the view; `dismissQuickCreateTask` is the board's "handled".
    TasksSegmentView(AIStudioCubit& cubit, QuickCreateTaskController& controller,
                     std::function<void()> dismissQuickCreateTask, QWidget* parent = nullptr);
    ~TasksSegmentView() override;

    const QuickCreateTaskData& quickTask() const { return m_quickTask; }
    QWidget* board() const { return m_board.widget; }
    bool showsPlaceholder() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QuickCreateTaskController& m_controller;
    int m_listener = 0;
    QuickCreateTaskData m_quickTask;
    StudioTaskBoard m_board;
    bool m_placeholder = false;
};

} // namespace ltt::studio
