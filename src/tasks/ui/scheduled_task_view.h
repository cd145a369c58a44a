#pragma once

// The card of a previewed task that is scheduled but is not the runner's next one: its title and
// planned time, a live countdown to its start (or the time by which it is late) and a button to
// run it at once. The countdown is read from the runner's clock on every tick, never summed up.

#include "tasks/planned_task.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;

namespace ltt {
class AppText;
class SvgIcon;
}

namespace ltt::tasks {

class RunnerTimer;
class TaskRunnerController;

class ScheduledTaskView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAhead = QStringLiteral("距离任务开始还有");
    static inline const QString kLate = QStringLiteral("任务已超时");
    static inline const QString kRunNow = QStringLiteral("立即执行任务");

    ScheduledTaskView(PlannedTask task, TaskRunnerController& controller, QWidget* parent = nullptr);
    ~ScheduledTaskView() override;

    const PlannedTask& task() const { return m_task; }
    bool isOverdue() const { return m_overdue; }
    QString headingText() const;
    // The boxes as shown: "01 时", "02 分", …
    QStringList boxTexts() const;
    QColor countdownColor() const;
    void runNow();

private:
    void tick();

    PlannedTask m_task;
    TaskRunnerController& m_controller;
    std::unique_ptr<RunnerTimer> m_ticker;
    bool m_overdue = false;
    QStringList m_boxes;
    AppText* m_heading;
    SvgIcon* m_headingIcon;
    QHBoxLayout* m_row;
};

} // namespace ltt::tasks
