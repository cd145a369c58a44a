#pragma once

// The left column of the runner panel: today's tasks grouped by day, one row per task with its
// time, status, virtual human and title, a quick-run button and a menu of actions. Tapping a row
// chooses what the panel's detail area shows. Built anew by the panel on every change.

#include "tasks/planned_task.h"
#include "tasks/ui/runner_panel_rules.h"
#include "virtual_humans/virtual_human.h"

#include "kit/pressable_widget.h"

#include <QWidget>

#include <vector>

namespace ltt::tasks {

class TaskRunnerController;

class TaskRow : public PressableWidget {
    Q_OBJECT
public:
    enum class Look { current, selected, overdue, plain };

    TaskRow(TaskRunnerController& controller, PlannedTask task, const virtual_humans::VirtualHumanList& virtualHumans,
            QWidget* parent = nullptr);

    const PlannedTask& task() const { return m_task; }
    Look look() const { return m_look; }
    QString statusWord() const { return m_word; }
    bool hasQuickRun() const { return m_quickRun != nullptr; }
    bool showsOverdueLine() const { return m_overdueLine; }
    QString virtualHumanName() const { return m_humanName; }
    std::vector<runner::TaskAction> menuActions() const;
    void triggerAction(runner::TaskAction action);
    void quickRun();
    void tap() { onTap(); }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildAvatar(const std::optional<virtual_humans::VirtualHuman>& human, QColor color);
    void openMenu();

    TaskRunnerController& m_controller;
    PlannedTask m_task;
    Look m_look = Look::plain;
    QString m_word;
    bool m_current = false;
    bool m_selected = false;
    bool m_overdueLine = false;
    QString m_humanName;
    QWidget* m_quickRun = nullptr;
    QWidget* m_menuButton = nullptr;
};

class TodayTaskList : public QWidget {
    Q_OBJECT
public:
    TodayTaskList(TaskRunnerController& controller, const virtual_humans::VirtualHumanList& virtualHumans,
                  QWidget* parent = nullptr);

    QStringList dayHeaders() const { return m_days; }
    std::vector<TaskRow*> rows() const { return m_rows; }
    TaskRow* row(const QString& taskId) const;

private:
    QStringList m_days;
    std::vector<TaskRow*> m_rows;
};

} // namespace ltt::tasks
