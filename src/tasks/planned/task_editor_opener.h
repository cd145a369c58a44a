#pragma once

// The seam through which the planned-creation screens open the task editor. The editor lives in
// its own part of the code; the composition root installs the real opener, tests a fake. Without
// one installed, asking for the editor logs a warning and opens nothing.

#include "platforms/platform_entity.h"
#include "tasks/planned/task_request.h"
#include "tasks/planned_task.h"
#include "virtual_humans/virtual_human.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ltt::tasks::planned {

// A new task on `day`: the editor builds its form for that day (today: now plus ten minutes,
// another day: that day at the current time of day) with `initialTitle`, offers `accounts` and
// `virtualHumans`, and on submit hands the task made from the form to `onCreate`, closing only
// once that has answered a success. No delete action.
struct NewTaskEditorRequest {
    QDateTime day;
    std::optional<QString> initialTitle;
    std::vector<platforms::PlatformEntity> accounts;
    virtual_humans::VirtualHumanList virtualHumans;
    TaskRequest onCreate;
};

// A stored task: the editor builds its form from `task`, offers `accounts` and `virtualHumans`;
// on submit hands the edited task to `onUpdate` and closes once that answered a success; its
// delete action calls `onDelete` with the task as it was given and closes at once.
struct ExistingTaskEditorRequest {
    PlannedTask task;
    std::vector<platforms::PlatformEntity> accounts;
    virtual_humans::VirtualHumanList virtualHumans;
    TaskRequest onUpdate;
    std::function<void(const PlannedTask&)> onDelete;
};

struct TaskEditorOpener {
    // `context` is the widget whose window holds the dialog.
    std::function<void(const QWidget* context, NewTaskEditorRequest)> openNewTask;
    std::function<void(const QWidget* context, ExistingTaskEditorRequest)> openExistingTask;
};

void setTaskEditorOpener(TaskEditorOpener opener);
void openNewTaskEditor(const QWidget* context, NewTaskEditorRequest request);
void openExistingTaskEditor(const QWidget* context, ExistingTaskEditorRequest request);

} // namespace ltt::tasks::planned
