#pragma once

// All tasks of one day in a small card beside the day's status dots, under the date and the
// number of tasks. A tap outside or on a chip closes it; the chip's action then runs.

#include "tasks/planned_task.h"

#include <QDate>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class ModalPanel;
}

namespace ltt::tasks::planned {

class DayTasksPopup : public QWidget {
    Q_OBJECT
public:
    DayTasksPopup(QDate date, std::vector<PlannedTask> tasks, bool dark, QWidget* parent = nullptr);
    std::function<void(const PlannedTask&)> onTaskTap;
    std::function<void(const PlannedTask&)> onTaskLongPress;
    QString headerText() const;
    QString countText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void closeThen(std::function<void(const PlannedTask&)> action, const PlannedTask& task);
    QDate m_date;
    std::vector<PlannedTask> m_tasks;
    bool m_dark;
};

// Opens the popup over the window of `context`, placed beside `anchor` (window coordinates).
ModalPanel* showDayTasksPopup(DayTasksPopup* popup, const QWidget* context, const QRectF& anchor, int taskCount);

} // namespace ltt::tasks::planned
