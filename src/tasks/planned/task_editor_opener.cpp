/*
 * Keeps one process-wide pair of callbacks behind the open functions. Installing an opener
 * replaces both at once, and each open call tests only the callback it needs before moving the
 * request into it.
 */
#include "tasks/planned/task_editor_opener.h"

#include "core/logging.h"

namespace ltt::tasks::planned {

namespace {

// Built on first use with both callbacks empty, so asking before installation is well defined.
TaskEditorOpener& installed()
{
    static TaskEditorOpener opener;
    return opener;
}

} // namespace

void setTaskEditorOpener(TaskEditorOpener opener)
{
    installed() = std::move(opener);
}

void openNewTaskEditor(const QWidget* context, NewTaskEditorRequest request)
{
    if (!installed().openNewTask) {
        logWarn(QStringLiteral("[PlannedCreation] no task editor installed"));
        return;
    }
    installed().openNewTask(context, std::move(request));
}

void openExistingTaskEditor(const QWidget* context, ExistingTaskEditorRequest request)
{
    if (!installed().openExistingTask) {
        logWarn(QStringLiteral("[PlannedCreation] no task editor installed"));
        return;
    }
    installed().openExistingTask(context, std::move(request));
}

} // namespace ltt::tasks::planned
