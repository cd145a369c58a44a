/*
 * Runs the task page, either as a filter sidebar, list and preview or as the form for a new task.
 * Each state of the task cubit refreshes the local task list, restores the selection from a
 * globally held task id and calls rebuild, which brings the widgets in line with the fields. User
 * actions change those fields or start a coroutine against the cubit that reloads the list after a
 * change. The page can be destroyed during a wait, so these flows hold the cubit by shared_ptr and
 * check a QPointer before touching the page again.
 */
#include "studio/tasks/board/global_task_manager.h"

#include "core/logging.h"
#include "kit/painting.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "studio/common/service_call.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/board/task_action_outcome.h"
#include "studio/tasks/board/task_board_palette.h"
#include "studio/tasks/board/task_confirm_dialogs.h"
#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"
#include "studio/tasks/global_task_api_service.h"
#include "studio/tasks/global_task_selection.h"
#include "studio/tasks/wizard/task_creation_view.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <exception>

namespace ltt::studio::tasks {

namespace {

constexpr const char* kKnowledgeRoute = "/ai_studio_v2/task_knowledge_detail";

void line(const QString& text)
{
    writeConsoleLine(QStringLiteral("GlobalTaskManager: ") + text);
}

// For the log only: "null" stands for no selection.
QString heldIdText()
{
    return GlobalTaskSelectionState::selectedTaskId().value_or(QStringLiteral("null"));
}

// The thin vertical line between the sidebar and the list.
class BoardDivider : public QWidget {
public:
    explicit BoardDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget is 1 px wide, so x 0.5 is its centre. A line at x 0 would lose half its width
        // outside the widget.
        p.setPen(QPen(studioPalette().divider, GlobalTaskManagerMetrics::kDividerWidth));
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
    }
};

} // namespace

// Counts from the server win as soon as there are any. The fallback sees only the loaded tasks, so
// with 20 of 50 loaded the counts add up to 20 at most. It writes an entry for each status, zeros
// included: two paused tasks give paused 2 and 0 for the others.
std::map<QString, qint64> effectiveStatusCounts(const std::map<QString, qint64>& serverCounts,
                                                const std::vector<GlobalTask>& loaded)
{
    if (!serverCounts.empty())
        return serverCounts;
    std::map<QString, qint64> counts;
    for (GlobalTaskStatus status : enumValues<GlobalTaskStatus>()) {
        counts[toWire(status)] = std::count_if(loaded.begin(), loaded.end(),
                                               [status](const GlobalTask& task) { return task.status == status; });
    }
    return counts;
}

// Subscribes to the cubit before starting the first load, so that the load's states reach the
// page. The quick-create data is kept in m_handedIn too, where handOver compares the next
// hand-over with it.
GlobalTaskManager::GlobalTaskManager(AIStudioCubit& studioCubit, QuickCreateTaskData quickCreate,
                                     std::function<void()> dismissQuickCreateTask, QWidget* parent)
    : QWidget(parent), m_studioCubit(&studioCubit), m_dismissQuickCreateTask(std::move(dismissQuickCreateTask)),
      m_service(std::make_shared<GlobalTaskApiService>()), m_cubit(std::make_shared<GlobalTaskCubit>(m_service)),
      m_handedIn(quickCreate)
{
    setObjectName(QStringLiteral("globalTaskManager"));
    HolderProvider::on(this)->provide(m_cubit);
    m_cubit->subscribe(this, [this](const GlobalTaskListState& state) { onTaskListStateChanged(state); });

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // The page starts fully transparent and the animation below raises it to opaque.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(GlobalTaskManagerMetrics::kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The effect is dropped when the fade ends, so a value is applied only while it is still
    // there.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_opacity)
            m_opacity->setOpacity(value.toDouble());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // Once in, the page draws without the effect (it would repaint every child through it).
        setGraphicsEffect(nullptr);
        // Removing the effect from the widget deletes it, so the pointer must not be used after
        // this.
        m_opacity = nullptr;
    });
    m_fade->start();

    // Set before the first load, whose state rebuilds the page: a board built for a hand-over
    // would make its sidebar reload the shared studio list only to be thrown away at once.
    m_quickCreate = quickCreate;
    (void)loadInitialTasks();

    // Runs from the event loop once the constructor is done. Bound to this object, so the call is
    // dropped if the page goes first.
    if (m_quickCreate.showDialog)
        QTimer::singleShot(0, this, [this] { showQuickCreateTask(); });
    line(QStringLiteral("Init - Global selected task ID: ") + heldIdText());
    onStudioPaletteChanged(this, [this] { update(); });
    // Gives the page its content even if no state has arrived yet. If one has, the existing
    // widgets are only refreshed.
    rebuild();
}

// The held task id stays, so a page opened later can restore the selection from it. The panel is
// disposed before the cubit is closed. A flow still waiting keeps the closed cubit alive through
// its own pointer.
GlobalTaskManager::~GlobalTaskManager()
{
    line(QStringLiteral("Dispose - Keeping global selection state: ") + heldIdText());
    m_fade->stop();
    if (m_panel)
        m_panel->dispose();
    m_cubit->close();
}

// The constructor discards the returned task, so nobody else would see an exception; it has to be
// caught and shown here. The loaded tasks arrive through the subscription, not through this
// coroutine.
QCoro::Task<> GlobalTaskManager::loadInitialTasks()
{
    const QPointer<GlobalTaskManager> self(this);
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    try {
        QCoro::Task<> load = cubit->loadTasks(true);
        co_await std::move(load);
    } catch (const std::exception& error) {
        if (self)
            showErrorToast(self, QStringLiteral("加载数据失败: ") + exceptionText(error));
    }
}

void GlobalTaskManager::onTaskListStateChanged(const GlobalTaskListState& state)
{
    // Has to come before rebuild, which draws from the task list and selection set here. The other
    // way round, the page would show the previous list until the next change.
    restoreSelection(state);
    rebuild();
    if (state.errorMessage)
        showErrorToast(this, *state.errorMessage);
}

// Opens the form only when the data differs from the last hand-over, asks for the form, and no
// form is showing. Handing in the same data twice therefore does not reopen a form the user has
// cancelled.
void GlobalTaskManager::handOver(const QuickCreateTaskData& data)
{
    const bool changed = data != m_handedIn;
    // Stored before the timer fires, because showQuickCreateTask takes the title and description
    // from here.
    m_handedIn = data;
    if (changed && !m_quickCreate.showDialog && data.showDialog)
        QTimer::singleShot(0, this, [this] { showQuickCreateTask(); });
}

// --- filters -------------------------------------------------------------------------------

namespace {
// Stores a changed filter value; an equal one does nothing.
template <typename T>
bool storeFilter(T& field, T value)
{
    // Two empty optionals are equal, so clearing a filter that is not set causes neither a rebuild
    // nor a request.
    if (value == field)
        return false;
    field = std::move(value);
    return true;
}
} // namespace

// The rebuild comes first so that the sidebar shows the new choice at once. The filtered tasks
// follow later as a cubit state, which rebuilds the page again.
void GlobalTaskManager::filtersChanged()
{
    rebuild();
    (void)applyTaskFilters();
}

void GlobalTaskManager::setStatusFilter(std::optional<GlobalTaskStatus> status)
{
    if (storeFilter(m_filters.status, status))
        filtersChanged();
}

void GlobalTaskManager::setTypeFilter(std::optional<TaskType> type)
{
    if (storeFilter(m_filters.type, type))
        filtersChanged();
}

void GlobalTaskManager::setPriorityFilter(std::optional<TaskPriority> priority)
{
    if (storeFilter(m_filters.priority, priority))
        filtersChanged();
}

void GlobalTaskManager::setComplexityFilter(std::optional<TaskComplexity> complexity)
{
    if (storeFilter(m_filters.complexity, complexity))
        filtersChanged();
}

void GlobalTaskManager::setStudioFilter(std::optional<QString> studioId)
{
    if (storeFilter(m_filters.studioId, std::move(studioId)))
        filtersChanged();
}

void GlobalTaskManager::setModelFilter(std::optional<bool> model)
{
    if (storeFilter(m_filters.model, model))
        filtersChanged();
}

void GlobalTaskManager::setSearchText(const QString& text)
{
    if (storeFilter(m_searchText, text))
        filtersChanged();
}

// Builds the criteria from all filters each time, not just from the one that changed. A filter
// that is not set stays empty in the criteria.
QCoro::Task<> GlobalTaskManager::applyTaskFilters()
{
    GlobalTaskCriteria criteria;
    criteria.assignedStudioId = m_filters.studioId;
    criteria.status = m_filters.status;
    criteria.type = m_filters.type;
    criteria.priority = m_filters.priority;
    criteria.complexity = m_filters.complexity;
    // An empty search box leaves the search unset instead of asking for an empty text.
    if (!m_searchText.isEmpty())
        criteria.search = m_searchText;
    criteria.isPrimaryModel = m_filters.model;
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    QCoro::Task<> apply = cubit->applyFilter(std::move(criteria));
    co_await std::move(apply);
}

// Clears the fields directly rather than through the setters, which would start a request for each
// filter that was set. With nothing set it returns without any request.
void GlobalTaskManager::clearAllTaskFilters()
{
    if (m_searchText.isEmpty() && !m_filters.anySet())
        return;
    m_searchText.clear();
    m_filters = {};
    rebuild();
    (void)m_cubit->resetFilter();
}

std::map<QString, qint64> GlobalTaskManager::effectiveStatusCounts() const
{
    // The namespace has to be written out, because inside the class the member of the same name
    // hides the free function.
    return tasks::effectiveStatusCounts(m_cubit->state().statusCounts, m_tasks);
}

// --- quick creation ------------------------------------------------------------------------

void GlobalTaskManager::showQuickCreateTask()
{
    // The text comes from the last hand-over whoever opens the form, the sidebar's create button
    // included.
    m_quickCreate = QuickCreateTaskData {true, m_handedIn.title, m_handedIn.description};
    rebuild();
}

// The data is reset before the rebuild, which decides between form and board by showDialog. The
// owner is told last, when the board is already back.
void GlobalTaskManager::hideQuickCreateTask()
{
    m_quickCreate = QuickCreateTaskData {};
    rebuild();
    if (m_dismissQuickCreateTask)
        m_dismissQuickCreateTask();
}

// On success the list is reloaded first, then the form gives way to the board, and then the new
// task is selected. This order matters because the selection needs the new task's position in the
// reloaded list.
QCoro::Task<> GlobalTaskManager::createTaskFromQuickCreate(CreateGlobalTaskRequest request)
{
    const QPointer<GlobalTaskManager> self(this);
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    auto service = std::make_shared<GlobalTaskApiService>();
    QCoro::Task<Result<GlobalTask>> create = service->createTask(std::move(request));
    const Result<GlobalTask> created = co_await std::move(create);
    if (!self)
        co_return;
    // The quick-create data is left alone here, so the form stays open with what the user typed.
    if (!created.ok()) {
        showErrorToast(this, QStringLiteral("创建任务失败: ") + failureText(created.error()));
        co_return;
    }
    QCoro::Task<> reload = cubit->loadTasks(true);
    co_await std::move(reload);
    if (!self)
        co_return;
    m_tasks = cubit->state().items;
    m_quickCreate = QuickCreateTaskData {};
    rebuild();
    // If the lookup gives no position, selectTask clears the selection, the global id included.
    selectTask(findTaskIndex(m_tasks, created->id));
    showSuccessToast(this, QStringLiteral("任务创建成功"));
    if (m_dismissQuickCreateTask)
        m_dismissQuickCreateTask();
}

// Does not touch the list itself: the longer list arrives as a cubit state. Only an exception is
// handled here, as a toast if the page still exists.
QCoro::Task<> GlobalTaskManager::loadMoreTasks()
{
    const QPointer<GlobalTaskManager> self(this);
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    try {
        QCoro::Task<> more = cubit->loadMore();
        co_await std::move(more);
    } catch (const std::exception& error) {
        if (self)
            showErrorToast(self, QStringLiteral("加载更多任务失败: ") + exceptionText(error));
    }
}

// --- selection -----------------------------------------------------------------------------

void GlobalTaskManager::selectTask(std::optional<int> index)
{
    line(QStringLiteral("Task selection changed - Index: ") + (index ? QString::number(*index) : QStringLiteral("null"))
         + QStringLiteral(", Tasks count: ") + QString::number(m_tasks.size()));
    // An index outside the list counts as no selection: with 3 tasks, both -1 and 3 clear it. The
    // task is stored as a copy, so it stays usable when m_tasks is replaced.
    if (index && *index >= 0 && *index < int(m_tasks.size())) {
        m_selectedIndex = *index;
        m_selectedTask = m_tasks[std::size_t(*index)];
    } else {
        m_selectedIndex.reset();
        m_selectedTask.reset();
    }
    rebuild();
    if (!m_selectedTask) {
        line(QStringLiteral("Clearing selection"));
        GlobalTaskSelectionState::clear();
    } else {
        line(QStringLiteral("Selecting task - ID: ") + m_selectedTask->id + QStringLiteral(", Title: ")
             + m_selectedTask->title);
        GlobalTaskSelectionState::setSelectedTaskId(m_selectedTask->id);
    }
}

// The global id decides and the index is worked out anew, because a reload can move tasks. With
// "b" held, the list a, b, c gives index 1, and x, a, b gives index 2.
void GlobalTaskManager::restoreSelection(const GlobalTaskListState& state)
{
    m_tasks = state.items;
    const std::optional<QString> held = GlobalTaskSelectionState::selectedTaskId();
    line(QStringLiteral("State changed - Global selected ID: ") + held.value_or(QStringLiteral("null"))
         + QStringLiteral(", Tasks count: ") + QString::number(m_tasks.size()));
    if (!held) {
        line(QStringLiteral("No global selection, clearing local state"));
        m_selectedIndex.reset();
        m_selectedTask.reset();
        return;
    }
    // An empty list proves nothing about the held task, for instance before the first load has
    // finished. Clearing here would lose the selection before it could be restored.
    if (m_tasks.empty())
        return;
    // -1 stands for not found, so one range check covers both cases and the log shows a number.
    const int position = findTaskIndex(m_tasks, *held).value_or(-1);
    line(QStringLiteral("Looking for task ") + *held + QStringLiteral(", found at index: ") + QString::number(position));
    if (position < 0 || position >= int(m_tasks.size())) {
        line(QStringLiteral("Task not found in current list, clearing selection"));
        // The list has tasks but not this one, so the id is dropped globally too, and a later page
        // will not look for it either.
        GlobalTaskSelectionState::clear();
        m_selectedIndex.reset();
        m_selectedTask.reset();
        return;
    }
    m_selectedIndex = position;
    m_selectedTask = m_tasks[std::size_t(position)];
    line(QStringLiteral("Successfully restored selection - Task: ") + m_selectedTask->title + QStringLiteral(", Index: ")
         + QString::number(position));
}

// The position must lie within m_tasks; it is not checked here. Unlike selectTask this does not
// rebuild, so the caller has to.
void GlobalTaskManager::selectPosition(int position)
{
    m_selectedIndex = position;
    m_selectedTask = m_tasks[std::size_t(position)];
    GlobalTaskSelectionState::setSelectedTaskId(m_selectedTask->id);
}

// p is the position the task had before it was deleted, while m_tasks must already be the list
// without it. A selection that still exists is kept; otherwise a neighbour of the deleted task
// takes over.
void GlobalTaskManager::selectAfterDelete(int p)
{
    const int n = int(m_tasks.size());
    line(QStringLiteral("Smart selection after delete - Deleted index: ") + QString::number(p)
         + QStringLiteral(", Tasks count: ") + QString::number(n));
    if (n == 0) {
        line(QStringLiteral("No tasks left after delete, clearing selection"));
        GlobalTaskSelectionState::clear();
        m_selectedIndex.reset();
        m_selectedTask.reset();
        return;
    }
    if (m_selectedIndex && m_selectedTask) {
        // Looked up by id because the deletion may have shifted it: with d selected in a, b, c, d,
        // deleting b moves d from index 3 to 2.
        if (const std::optional<int> kept = taskPosition(m_tasks, m_selectedTask->id)) {
            const int v = *kept;
            line(QStringLiteral("Current selection still exists at index ") + QString::number(v)
                 + QStringLiteral(", keeping selection"));
            selectPosition(v);
            return;
        }
        line(QStringLiteral("Current selection no longer exists, trying smart selection"));
    }
    // The next task has moved up into the free place: deleting b at 1 from a, b, c leaves c at 1.
    // Deleting c at 2 leaves two tasks, so p is past the end and the last one, b at 1, is
    // selected.
    if (p < n) {
        line(QStringLiteral("Trying to select next task after deleted position ") + QString::number(p));
        selectPosition(p);
        line(QStringLiteral("Selected next task - Index: ") + QString::number(p) + QStringLiteral(", Title: ")
             + m_selectedTask->title);
    } else {
        line(QStringLiteral("Trying to select previous task before deleted position ") + QString::number(p));
        selectPosition(n - 1);
        line(QStringLiteral("Selected previous task - Index: ") + QString::number(n - 1) + QStringLiteral(", Title: ")
             + m_selectedTask->title);
    }
}

std::optional<int> GlobalTaskManager::positionOf(const QString& taskId) const
{
    return taskPosition(m_tasks, taskId);
}

// An action for a task that is no longer in the list is ignored. Pause, cancel and delete ask the
// user first, while start and resume run at once.
void GlobalTaskManager::handleTaskAction(const QString& taskId, TaskAction action)
{
    const std::optional<int> position = positionOf(taskId);
    if (!position)
        return;
    switch (action) {
    case TaskAction::start:
    case TaskAction::resume:
        // Selected first so that the preview shows the task being started. refreshSelectedTask
        // also updates only the selected task.
        selectTask(*position);
        (void)startBoardTask(taskId);
        break;
    case TaskAction::pause: (void)confirmPauseTask(taskId); break;
    case TaskAction::cancel: (void)confirmCancelTask(taskId); break;
    case TaskAction::delete_: (void)confirmDeleteTask(taskId); break;
    }
}

void GlobalTaskManager::openTaskKnowledge()
{
    if (!m_selectedTask)
        return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("taskId"), m_selectedTask->id);
    arguments.insert(QStringLiteral("taskTitle"), m_selectedTask->title);
    navigateWithHistory(this, QString::fromLatin1(kKnowledgeRoute), arguments);
}

// Swaps the stored copy for the task's current version, so m_tasks must already hold the reloaded
// list. If the user has selected another task in the meantime, nothing happens.
void GlobalTaskManager::refreshSelectedTask(const QString& taskId)
{
    if (!m_selectedTask || m_selectedTask->id != taskId || !m_selectedIndex)
        return;
    if (const std::optional<int> position = positionOf(taskId)) {
        m_selectedTask = m_tasks[std::size_t(*position)];
        rebuild();
    }
}

// --- flows ---------------------------------------------------------------------------------

QCoro::Task<> GlobalTaskManager::startBoardTask(QString taskId)
{
    const QPointer<GlobalTaskManager> self(this);
    // The calls below go through this copy, since m_cubit cannot be read once the page is gone.
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    try {
        // A refused start reaches the user through the holder's error; the list reloads anyway.
        QCoro::Task<std::optional<QString>> start = cubit->startTask(taskId);
        (void)co_await std::move(start);
        if (!self)
            co_return;
        QCoro::Task<> reload = cubit->loadTasks(true);
        co_await std::move(reload);
        if (!self)
            co_return;
        refreshSelectedTask(taskId);
    } catch (const std::exception& error) {
        if (self)
            showErrorToast(self, QStringLiteral("启动任务失败: ") + exceptionText(error));
    }
}

// The shared path of pause, cancel and delete: find the task, show its dialog, and run the flow
// only after a yes. The task travels by id, because its position may change while the dialog is
// open.
QCoro::Task<> GlobalTaskManager::confirmThen(QString taskId, std::function<TaskConfirmDialog*(const GlobalTask&)> makeDialog,
                                             QCoro::Task<> (GlobalTaskManager::*flow)(QString))
{
    const std::optional<int> position = positionOf(taskId);
    if (!position)
        co_return;
    const QPointer<GlobalTaskManager> self(this);
    QCoro::Task<bool> ask = askTaskConfirmation(makeDialog(m_tasks[std::size_t(*position)]), this);
    const bool yes = co_await std::move(ask);
    // The dialog can stay open for any length of time, so the page is checked before the flow is
    // called on it.
    if (!self || !yes)
        co_return;
    QCoro::Task<> run = (this->*flow)(std::move(taskId));
    co_await std::move(run);
}

// Not a coroutine itself: it hands back the task of confirmThen and only chooses the dialog and
// the flow. The cancel and delete versions work the same way.
QCoro::Task<> GlobalTaskManager::confirmPauseTask(QString taskId)
{
    return confirmThen(std::move(taskId), [](const GlobalTask& task) -> TaskConfirmDialog* { return new PauseTaskDialog(task); },
                       &GlobalTaskManager::pauseBoardTask);
}

QCoro::Task<> GlobalTaskManager::confirmCancelTask(QString taskId)
{
    return confirmThen(std::move(taskId), [](const GlobalTask& task) -> TaskConfirmDialog* { return new CancelTaskDialog(task); },
                       &GlobalTaskManager::cancelBoardTask);
}

QCoro::Task<> GlobalTaskManager::confirmDeleteTask(QString taskId)
{
    return confirmThen(std::move(taskId), [](const GlobalTask& task) -> TaskConfirmDialog* { return new DeleteTaskDialog(task); },
                       &GlobalTaskManager::deleteBoardTask);
}

// Supplies only the target status and the two texts; the waiting and the error handling are in
// changeStatus.
QCoro::Task<> GlobalTaskManager::pauseBoardTask(QString taskId)
{
    QCoro::Task<> run = changeStatus(std::move(taskId), GlobalTaskStatus::paused, QStringLiteral("任务已暂停"),
                                     QStringLiteral("暂停任务失败: "));
    co_await std::move(run);
}

QCoro::Task<> GlobalTaskManager::cancelBoardTask(QString taskId)
{
    QCoro::Task<> run = changeStatus(std::move(taskId), GlobalTaskStatus::cancelled, QStringLiteral("任务已取消"),
                                     QStringLiteral("取消任务失败: "));
    co_await std::move(run);
}

// A failure comes either as a returned text or as an exception, and both end in a toast with the
// same prefix. After a success the list is reloaded and the preview refreshed before the success
// toast, so the page already shows the new status.
QCoro::Task<> GlobalTaskManager::changeStatus(QString taskId, GlobalTaskStatus status, QString successText,
                                              QString failurePrefix)
{
    const QPointer<GlobalTaskManager> self(this);
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    try {
        QCoro::Task<std::optional<QString>> change = cubit->updateTaskStatus(taskId, status);
        const std::optional<QString> failure = co_await std::move(change);
        if (!self)
            co_return;
        // A refusal ends in the flow's error toast: no reload, no selection step, no success.
        if (failure) {
            toastTaskOutcome(self, failure, {}, failurePrefix);
            co_return;
        }
        QCoro::Task<> reload = cubit->loadTasks(true);
        co_await std::move(reload);
        if (!self)
            co_return;
        refreshSelectedTask(taskId);
        toastTaskOutcome(self, std::nullopt, successText, failurePrefix);
    } catch (const std::exception& error) {
        if (self)
            showErrorToast(self, failurePrefix + exceptionText(error));
    }
}

// Deletes the task, reloads the list and then settles the selection. A refusal stops before the
// reload and leaves the selection as it was.
QCoro::Task<> GlobalTaskManager::deleteBoardTask(QString taskId)
{
    const QPointer<GlobalTaskManager> self(this);
    const std::shared_ptr<GlobalTaskCubit> cubit = m_cubit;
    const QString failurePrefix = QStringLiteral("删除任务失败: ");
    try {
        // True when any task is selected, not just the one being deleted; without a selection the
        // deletion does not pick one. This and the position are read before the waits, because the
        // reload can change both.
        const bool wasSelected = m_selectedTask.has_value();
        const std::optional<int> deletedPosition = positionOf(taskId);
        QCoro::Task<std::optional<QString>> remove = cubit->deleteTask(taskId);
        const std::optional<QString> failure = co_await std::move(remove);
        if (!self)
            co_return;
        if (failure) {
            toastTaskOutcome(self, failure, {}, failurePrefix);
            co_return;
        }
        QCoro::Task<> reload = cubit->loadTasks(true);
        co_await std::move(reload);
        if (!self)
            co_return;
        // selectAfterDelete works on m_tasks, so it has to be the list after the deletion.
        m_tasks = cubit->state().items;
        // A task that had no place in the list leaves what the reload's restore decided.
        if (wasSelected && deletedPosition)
            selectAfterDelete(*deletedPosition);
        // selectAfterDelete changes only the fields, so the widgets are brought up to date here.
        rebuild();
        toastTaskOutcome(self, std::nullopt, QStringLiteral("任务已删除"), failurePrefix);
    } catch (const std::exception& error) {
        if (self)
            showErrorToast(self, failurePrefix + exceptionText(error));
    }
}

// --- layout --------------------------------------------------------------------------------

int GlobalTaskManager::windowWidth() const
{
    // The column widths follow the top-level window, not the space this page has inside it.
    return window() ? window()->width() : width();
}

// The values are a snapshot, so rebuild passes fresh inputs to the sidebar each time. The
// callbacks lead back into the setters, which ignore an unchanged value.
TaskFilterSidebarInputs GlobalTaskManager::sidebarInputs()
{
    TaskFilterSidebarInputs in;
    in.values = m_filters;
    in.statusCounts = effectiveStatusCounts();
    in.searchText = m_searchText;
    in.studioCubit = m_studioCubit;
    in.onStatusChanged = [this](std::optional<GlobalTaskStatus> v) { setStatusFilter(v); };
    in.onTypeChanged = [this](std::optional<TaskType> v) { setTypeFilter(v); };
    in.onPriorityChanged = [this](std::optional<TaskPriority> v) { setPriorityFilter(v); };
    in.onComplexityChanged = [this](std::optional<TaskComplexity> v) { setComplexityFilter(v); };
    in.onStudioChanged = [this](std::optional<QString> v) { setStudioFilter(std::move(v)); };
    in.onModelChanged = [this](std::optional<bool> v) { setModelFilter(v); };
    in.onClearAll = [this] { clearAllTaskFilters(); };
    in.onSearch = [this](const QString& text) { setSearchText(text); };
    in.onCreateTask = [this] { showQuickCreateTask(); };
    return in;
}

// Creates the sidebar, divider and list but not the preview, which rebuild appends when a task is
// selected.
void GlobalTaskManager::buildBoard()
{
    m_board = new QWidget(this);
    m_board->setObjectName(QStringLiteral("taskBoardFrame"));
    // Lets eventFilter paint the frame on this plain widget.
    m_board->installEventFilter(this);
    m_columns = new QHBoxLayout(m_board);
    // The 1 px margin keeps the columns off the border line that eventFilter draws along the edge.
    m_columns->setContentsMargins(1, 1, 1, 1);
    m_columns->setSpacing(0);
    m_sidebar = new TaskFilterSidebar(sidebarInputs(), m_board);
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(new BoardDivider(m_board));
    m_list = new TaskListView(m_board);
    // Stretch 1 gives the list the width that the fixed-width sidebar and preview leave over.
    m_columns->addWidget(m_list, 1);
    m_root->addWidget(m_board);
}

// May be called at any time and as often as needed: it creates what is missing, updates what
// exists and removes what no longer belongs. The form and the board exclude each other, chosen by
// m_quickCreate.showDialog.
void GlobalTaskManager::rebuild()
{
    if (m_quickCreate.showDialog) {
        if (m_board) {
            // The panel sits inside the board, so it is disposed before the board is retired.
            if (m_panel)
                m_panel->dispose();
            retireWidget(m_board);
            // All pointers into the board are cleared with it. A later rebuild takes a null
            // m_board as the sign to build a new one.
            m_board = nullptr;
            m_columns = nullptr;
            m_sidebar = nullptr;
            m_list = nullptr;
            m_panel = nullptr;
        }
        // A form that is already open is left alone, so a cubit state arriving meanwhile does not
        // wipe what the user has typed. The initial title and description count only when the form
        // is created.
        if (!m_creation) {
            TaskCreationInputs in;
            in.onCancel = [this] { hideQuickCreateTask(); };
            in.onCreate = [this](CreateGlobalTaskRequest request) { return createTaskFromQuickCreate(std::move(request)); };
            in.studioCubit = m_studioCubit;
            in.initialTitle = m_quickCreate.title;
            in.initialDescription = m_quickCreate.description;
            in.fixedStudioMode = false;
            m_creation = new TaskCreationView(std::move(in), this);
            m_root->addWidget(m_creation);
            m_creation->show();
        }
        // The board is not updated while the form is open. The fields stay current, and the next
        // board is filled from them.
        return;
    }
    if (m_creation) {
        retireWidget(m_creation);
        m_creation = nullptr;
    }
    if (!m_board) {
        buildBoard();
        m_board->show();
    }
    // Runs for an existing board as well, so that changed filters and counts reach the sidebar.
    m_sidebar->setInputs(sidebarInputs());

    const GlobalTaskListState& state = m_cubit->state();
    TaskListInputs list;
    list.tasks = m_tasks;
    list.selectedIndex = m_selectedIndex;
    list.onSelect = [this](int index) { selectTask(index); };
    list.onAction = [this](const QString& taskId, TaskAction action) { handleTaskAction(taskId, action); };
    list.loading = state.isLoading;
    list.onLoadMore = [this] { (void)loadMoreTasks(); };
    list.hasMore = state.hasMore;
    list.page = state.page;
    list.total = state.total;
    m_list->setInputs(std::move(list));

    if (m_selectedTask) {
        // Stays empty unless the task has artifacts. It is passed on even then, so that a reused
        // panel loses the callback of the task shown before.
        std::function<void()> onResults;
        if (m_selectedTask->knowledgeCore && !m_selectedTask->knowledgeCore->artifacts.empty())
            onResults = [this] { openTaskKnowledge(); };
        if (!m_panel) {
            m_panel = new TaskPreviewPanel({*m_selectedTask, [this] { selectTask(std::nullopt); }, onResults, m_service},
                                           m_board);
            m_columns->addWidget(m_panel);
            m_panel->show();
        } else {
            // The panel is reused when the selection moves to another task, rather than being
            // created again.
            m_panel->setTask(*m_selectedTask);
            m_panel->setOnResults(onResults);
        }
    } else if (m_panel) {
        // Nothing is selected any more, so the panel goes and the list takes over its width.
        m_panel->dispose();
        retireWidget(m_panel);
        m_panel = nullptr;
    }
    // Comes last, because a sidebar or panel created above does not have its width yet.
    updateWidths();
}

// Either widget can be missing: there is no panel without a selection, and neither exists while
// the form is open.
void GlobalTaskManager::updateWidths()
{
    const int w = windowWidth();
    if (m_sidebar)
        m_sidebar->setFixedWidth(taskFilterSidebarWidth(w));
    if (m_panel)
        m_panel->setFixedWidth(taskPreviewPanelWidth(w));
}

void GlobalTaskManager::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The top-level window can differ between two shows if the page was moved to another parent.
    // The filter then leaves the old window, so its resizes no longer set the widths here.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        if (m_watchedWindow && m_watchedWindow != this)
            m_watchedWindow->installEventFilter(this);
    }
    updateWidths();
}

// Serves two watched objects: resizes of the top-level window set the column widths, and paint
// events of the board draw its frame. The resize is only observed and still reaches the window.
bool GlobalTaskManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateWidths();
    if (watched == m_board && event->type() == QEvent::Paint) {
        QPainter p(m_board);
        p.setRenderHint(QPainter::Antialiasing);
        const StudioPalette& palette = studioPalette();
        // The 1 px border is centred on the rectangle's edge, so an inset of 0.5 puts it fully
        // inside the board. Without the inset its outer half would be cut off.
        drawRoundedBox(p, QRectF(m_board->rect()).adjusted(0.5, 0.5, -0.5, -0.5), GlobalTaskManagerMetrics::kFrameRadius,
                       palette.panelFill, withAlpha(palette.outlineGrey, 0.25), 1);
        // The event counts as handled, so the board's own painting is skipped. Its child widgets
        // still paint themselves on top.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::studio::tasks

#include "moc_global_task_manager.cpp"
