#include "tasks/planned/planned_creation_install.h"

#include "shell/route_table.h"
#include "tasks/editor/task_editor_dialog.h"
#include "tasks/planned/planned_creation_page.h"
#include "tasks/planned/task_editor_opener.h"

#include <QWidget>

namespace ltt::tasks::planned {

namespace {

using TaskHandler = std::function<void(const PlannedTask&)>;

// The page's stores answer on their own: the editor hands them the task and is done.
QCoro::Task<bool> handOver(TaskHandler handler, PlannedTask task)
{
    if (handler)
        handler(task);
    co_return true;
}

TaskFormAction handingTheForm(TaskHandler handler)
{
    return [handler = std::move(handler)](TaskForm form) { return handOver(handler, taskFromForm(form)); };
}

// Deleting hands over the task as the page gave it, whatever the form holds by then.
TaskFormAction handingTheTask(TaskHandler handler, PlannedTask task)
{
    return [handler = std::move(handler), task = std::move(task)](TaskForm) { return handOver(handler, task); };
}

QWidget* windowOf(const QWidget* context)
{
    return context ? context->window() : nullptr;
}

void installTaskEditor()
{
    setTaskEditorOpener(TaskEditorOpener {
        [](const QWidget* context, NewTaskEditorRequest request) {
            TaskEditorDialog::open(windowOf(context),
                                   TaskEditorArgs::forNewTask(request.day.date(), request.initialTitle, std::move(request.accounts),
                                                              std::move(request.virtualHumans), handingTheForm(std::move(request.onCreate))));
        },
        [](const QWidget* context, ExistingTaskEditorRequest request) {
            const PlannedTask task = request.task;
            TaskEditorDialog::open(windowOf(context),
                                   TaskEditorArgs::forTask(task, std::move(request.accounts), std::move(request.virtualHumans),
                                                           handingTheForm(std::move(request.onUpdate)),
                                                           handingTheTask(std::move(request.onDelete), task)));
        },
    });
}

} // namespace

void installPlannedCreationPage()
{
    routePages().plannedCreation = [](const std::optional<QVariantMap>& extra) { return new PlannedCreationPage(extra); };
    installTaskEditor();
}

} // namespace ltt::tasks::planned
