#include "tasks/planned/planned_creation_install.h"

#include "kit/toasts.h"
#include "shell/route_table.h"
#include "tasks/editor/task_editor_dialog.h"
#include "tasks/planned/planned_creation_page.h"
#include "tasks/planned/task_editor_opener.h"

#include <QPointer>
#include <QWidget>

namespace ltt::tasks::planned {

namespace {

using TaskHandler = std::function<void(const PlannedTask&)>;

QWidget* windowOf(const QWidget* context)
{
    return context ? context->window() : nullptr;
}

// The editor waits for the store's answer: it closes on a success and keeps everything typed on
// a refusal, which is said over it.
QCoro::Task<bool> askTheStore(TaskRequest request, PlannedTask task, QPointer<QWidget> window)
{
    if (!request)
        co_return false;
    QCoro::Task<Status> asked = request(std::move(task));
    const Status answer = co_await std::move(asked);
    if (!answer.ok() && window)
        showErrorToast(window, answer.error().message);
    co_return answer.ok();
}

TaskFormAction askingWithTheForm(TaskRequest request, const QWidget* context)
{
    return [request = std::move(request), window = QPointer<QWidget>(windowOf(context))](TaskForm form) {
        return askTheStore(request, taskFromForm(form), window);
    };
}

// The page's store answers deletions on its own: the editor hands over the task as the page gave
// it, whatever the form holds by then, and is done.
QCoro::Task<bool> handOver(TaskHandler handler, PlannedTask task)
{
    if (handler)
        handler(task);
    co_return true;
}

TaskFormAction handingTheTask(TaskHandler handler, PlannedTask task)
{
    return [handler = std::move(handler), task = std::move(task)](TaskForm) { return handOver(handler, task); };
}

void installTaskEditor()
{
    setTaskEditorOpener(TaskEditorOpener {
        [](const QWidget* context, NewTaskEditorRequest request) {
            TaskEditorDialog::open(windowOf(context),
                                   TaskEditorArgs::forNewTask(request.day.date(), request.initialTitle, std::move(request.accounts),
                                                              std::move(request.virtualHumans), askingWithTheForm(std::move(request.onCreate), context)));
        },
        [](const QWidget* context, ExistingTaskEditorRequest request) {
            const PlannedTask task = request.task;
            TaskEditorDialog::open(windowOf(context),
                                   TaskEditorArgs::forTask(task, std::move(request.accounts), std::move(request.virtualHumans),
                                                           askingWithTheForm(std::move(request.onUpdate), context),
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
