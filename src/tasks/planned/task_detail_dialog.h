#pragma once

// Everything known about one planned task in a large read-only dialog: the status card, the
// title, virtual human and accounts, and the result with the full execution log.

#include "platforms/platform_entity.h"
#include "tasks/planned_task.h"
#include "virtual_humans/virtual_human.h"

#include <QWidget>

#include <vector>

namespace ltt::tasks::planned {

class TaskDetailDialog : public QWidget {
    Q_OBJECT
public:
    TaskDetailDialog(PlannedTask task, virtual_humans::VirtualHumanList virtualHumans,
                     std::vector<platforms::PlatformEntity> accounts, QWidget* parent = nullptr);
    QString percentText() const { return m_percent; }
    QWidget* resultView() const { return m_result; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PlannedTask m_task;
    QString m_percent;
    QWidget* m_result = nullptr;
};

// Opens the dialog at 80 % of the window's width and height.
void showTaskDetailDialog(TaskDetailDialog* dialog, const QWidget* context);

} // namespace ltt::tasks::planned
