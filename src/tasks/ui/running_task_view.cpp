/*
 * Shows the view that fits the current run and replaces it as the controller's state changes. Each
 * change signal leads to rebuild(), which picks a Shows value and a task id; show() swaps the
 * child widget only when that pair differs. The execution view reports back through callbacks,
 * whose handlers complete the task, fail it or move it on to the creating step. m_record carries
 * text, title and images from one step's view to the next and is emptied when another task becomes
 * current.
 */
#include "tasks/ui/running_task_view.h"

#include "core/logging.h"
#include "shell/provided_holders.h"
#include "tasks/task_runner_controller.h"
#include "tasks/ui/hot_article_creation_view.h"
#include "tasks/ui/run_status_views.h"
#include "tasks/ui/run_view_style.h"
#include "tasks/ui/task_execution_view.h"
#include "tasks/ui/task_result_view.h"
#include "workspace/view_list_bloc.h"

#include <QTimer>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

// Gives no value unless `result` is an object whose `key` holds a string, so callers can pick a
// fallback for a missing or differently typed entry.
std::optional<QString> textAt(const Json& result, const char* key)
{
    if (result.is_object() && result.contains(key) && result[key].is_string())
        return QString::fromStdString(result[key].get<std::string>());
    return std::nullopt;
}

} // namespace

RunningTaskView::RunningTaskView(TaskRunnerController& controller, TaskFailed onTaskFailed, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_onTaskFailed(std::move(onTaskFailed)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("RunningTaskView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (const std::optional<PlannedTask>& task = m_controller.state().currentTask)
        m_record = TaskRunRecord {task, {}, {}, {}};
    connect(&m_controller, &TaskRunnerController::changed, this, &RunningTaskView::rebuild);
    // Fills the view at once, without waiting for the first change signal.
    rebuild();
}

void RunningTaskView::rebuild()
{
    if (m_controller.isDisposed()) {
        show(Shows::nothing, {});
        return;
    }
    const TaskRunnerState& state = m_controller.state();
    // Another task id starts an empty record, so one run's text and images do not turn up in the
    // next. The same task keeps its record across rebuilds.
    if (state.currentTask && (!m_record.task || m_record.task->id != state.currentTask->id))
        m_record = TaskRunRecord {state.currentTask, {}, {}, {}};

    // The step from starting to executing is made by this view, from the event loop. The flag
    // stops further changes from queuing a second transition while one is pending.
    if (state.isRunning && state.runStatus == TaskExecutionStep::starting && !m_transitionScheduled) {
        m_transitionScheduled = true;
        QPointer<RunningTaskView> self(this);
        // With `this` as context Qt drops the call once the view is destroyed, so `self` can be
        // used here without a check.
        QTimer::singleShot(0, this, [self] {
            const TaskRunnerState& now = self->m_controller.state();
            if (now.isRunning && now.currentTask) {
                // Empties the record even when the same task runs again, which the id check above
                // cannot notice.
                self->m_record = TaskRunRecord {now.currentTask, {}, {}, {}};
                // The report follows one more turn of the loop, never during a rebuild.
                QTimer::singleShot(0, self, [self] {
                    // The run may have been stopped during the extra turn, so it is checked again
                    // before progress is reported.
                    if (self->m_controller.state().isRunning)
                        self->m_controller.updateProgress(TaskExecutionStep::executing, 20);
                });
            }
            self->m_transitionScheduled = false;
            self->rebuild();
        });
    }

    // Past this check currentTask is set, which the step views built in makeView() rely on when
    // they dereference it.
    if (!state.isRunning || !state.currentTask) {
        show(Shows::none, {});
        return;
    }
    const QString id = state.currentTask->id;
    switch (state.runStatus) {
    case TaskExecutionStep::starting: show(Shows::starting, id); break;
    case TaskExecutionStep::executing: show(Shows::executing, id); break;
    case TaskExecutionStep::creating: show(Shows::creating, id); break;
    case TaskExecutionStep::completed: show(Shows::completed, id); break;
    case TaskExecutionStep::failed: show(Shows::failed, id); break;
    case TaskExecutionStep::none:
    case TaskExecutionStep::timeout: show(Shows::status, id); break;
    }
}

void RunningTaskView::show(Shows shows, const QString& key)
{
    // Changes within one step, such as new progress, keep the existing view, so the execution view
    // is not torn down in the middle of its work. The id is compared too, so another task in the
    // same step gets a new view.
    if (shows == m_shows && key == m_key && m_view)
        return;
    m_shows = shows;
    m_key = key;
    // Taken before makeView() hands it to the result view. Later messages do not alter it while
    // the same failure is shown.
    if (shows == Shows::failed)
        m_failureText = m_controller.state().statusMessage;
    if (m_view) {
        // Hidden at once but deleted from the event loop, because this call may come out of one of
        // the old view's own callbacks.
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = makeView(shows);
    if (m_view)
        m_layout->addWidget(m_view);
}

QWidget* RunningTaskView::makeView(Shows shows)
{
    const TaskRunnerState& state = m_controller.state();
    QPointer<RunningTaskView> self(this);
    switch (shows) {
    case Shows::nothing: return new QWidget(this);
    case Shows::none: return new NoRunningTaskView(this);
    case Shows::starting: return new TaskStartingView(*state.currentTask, this);
    case Shows::executing: {
        // Copied into the failure callback, so the run it was made for can be told apart after the
        // state has moved on.
        const QString taskId = state.currentTask->id;
        return new TaskExecutionView(
            m_controller, *state.currentTask,
            [self](const Json& result, const std::optional<QStringList>& images) {
                if (self)
                    self->onExecuteSuccess(result, images);
            },
            // The failure belongs to this run only: one the user stopped, or that another run
            // followed, is not ended again. Without this view the run still ends with the reason.
            [self, taskId](const QString& message) {
                // The shared pointer keeps the controller alive until failTask() has been called.
                // It is fetched only when this view is gone.
                const std::shared_ptr<TaskRunnerController> live = self ? nullptr : liveTaskRunnerController();
                const TaskRunnerController* controller = self ? &self->m_controller : live.get();
                if (!controller || !controller->state().currentTask || controller->state().currentTask->id != taskId) {
                    logInfo(QStringLiteral("任务 %1 已不在执行，不再报告失败: %2").arg(taskId, message));
                    return;
                }
                if (self)
                    self->handleTaskExecutionFailure(message);
                else
                    (void)live->failTask(message);
            },
            this);
    }
    case Shows::creating: {
        // The window is searched only when m_views is null.
        std::shared_ptr<workspace::ViewListBloc> views = m_views ? m_views : findHolderInWindow<workspace::ViewListBloc>(this);
        return new HotArticleCreationView(m_controller, *state.currentTask,
                                          HotArticleCreationInputs {m_record.content, m_record.title, m_record.images, std::move(views)},
                                          this);
    }
    case Shows::completed:
        return new TaskResultView(*state.currentTask, true, std::nullopt, m_record.title,
                                  TaskRunnerController::publishedPlacesOfResult(state.executionResult), this);
    case Shows::failed: return new TaskResultView(*state.currentTask, false, m_failureText, std::nullopt, {}, this);
    case Shows::status: {
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        const int p = RunViewMetrics::kPadding;
        layout->setContentsMargins(p, p, p, p);
        layout->setSpacing(0);
        // This stretch and the equal one at the end centre the group vertically.
        layout->addStretch(1);
        layout->addWidget(new RunStatusLabel(m_controller, state.currentTask, column));
        layout->addSpacing(RunViewMetrics::kStatusToHeader);
        layout->addWidget(new RunProgressHeader(m_controller, column));
        layout->addSpacing(RunViewMetrics::kHeaderToStop);
        layout->addWidget(new StopTaskButton(m_controller, column), 0, Qt::AlignHCenter);
        layout->addStretch(1);
        return column;
    }
    }
    return nullptr;
}

void RunningTaskView::onExecuteSuccess(const Json& result, const std::optional<QStringList>& images)
{
    const std::optional<PlannedTask> task = m_controller.state().currentTask;
    if (!task)
        return;
    // Missing content becomes an empty text, which the check below treats as a failure; a missing
    // title falls back to the task's own.
    m_record = copyTaskRunRecord(m_record, textAt(result, "content").value_or(QString()), textAt(result, "title").value_or(task->title),
                                 images);
    if (!task->shouldPublish) {
        // A creation that produced no text is no success, even when the page calls it one.
        if (m_record.content->isEmpty()) {
            handleTaskExecutionFailure(HotArticleCreationView::kEmptyContent);
            return;
        }
        (void)m_controller.completeTask(result);
        return;
    }
    // The record has to be filled by now, since a rebuild in the creating step hands it to the
    // creation view.
    m_controller.updateProgress(TaskExecutionStep::creating, 75);
}

void RunningTaskView::handleTaskExecutionFailure(const QString& message)
{
    // A copy, so the id passed to the callback does not depend on the controller's state staying
    // unchanged.
    const std::optional<PlannedTask> task = m_controller.state().currentTask;
    if (!task)
        return;
    // The callback is told first, before failTask() ends the run in the controller.
    if (m_onTaskFailed)
        m_onTaskFailed(task->id, message);
    (void)m_controller.failTask(message);
}

} // namespace ltt::tasks

#include "moc_running_task_view.cpp"
