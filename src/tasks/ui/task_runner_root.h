#pragma once

// The top of the runner's views in the main window: it keeps the shared controller for every
// view below it (without owning it) and places the runner's sheet over its parent while the
// panel is shown. The sheet holds the running view, which must exist whether the sheet is shown
// or not, and the next-task card while nothing runs.

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace ltt::tasks {

class RunningTaskView;
class TaskRunnerController;
class UpcomingTaskView;

class TaskRunnerRoot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetWidth = 520;

    explicit TaskRunnerRoot(QWidget* parent = nullptr);
    ~TaskRunnerRoot() override;

    TaskRunnerController& controller() const { return *m_controller; }
    RunningTaskView* runningView() const { return m_running; }
    UpcomingTaskView* upcomingView() const { return m_upcoming; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    std::shared_ptr<TaskRunnerController> m_controller;
    QStackedLayout* m_stack;
    RunningTaskView* m_running;
    UpcomingTaskView* m_upcoming;
    QPointer<QWidget> m_host;
};

} // namespace ltt::tasks
