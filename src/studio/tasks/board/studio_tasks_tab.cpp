/*
 * Shows one studio's tasks as a list with a header, a preview of the selected task beside it, and
 * a creation wizard that takes the place of both. A load or action runs as a coroutine on the task
 * cubit. The resulting state returns through onTaskListState(), which copies the items, finds the
 * selected task again by its id and calls render(). render() chooses the wizard or the list by
 * m_creating and builds just the parts that are absent, so it can be called after any change. The
 * selected id lives in GlobalTaskSelectionState, outside the tab, and has to be kept in step with
 * the local selection.
 */
#include "studio/tasks/board/studio_tasks_tab.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "shell/provided_holders.h"
#include "studio/common/service_call.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/board/task_board_palette.h"
#include "studio/tasks/board/task_list_view.h"
#include "studio/tasks/board/task_preview_panel.h"
#include "studio/tasks/global_task_api_service.h"
#include "studio/tasks/global_task_cubit.h"
#include "studio/tasks/global_task_selection.h"
#include "studio/tasks/wizard/task_creation_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <exception>

namespace ltt::studio::tasks {

namespace {

const QString kListIcon = QStringLiteral("assets/icons/24x/sidebar-unordered-list.svg");
const QString kCreateIcon = QStringLiteral("assets/icons/16x/add.svg");

// A rounded box of one colour behind what it holds: the header's icon tile and count badge.
class TintedBox : public QWidget {
public:
    TintedBox(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}
    void setFill(QColor fill)
    {
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    double m_radius;
    QColor m_fill;
};

AppTextOptions textOptions(double size, int weight)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    return options;
}

// Replaces the colour's alpha rather than scaling it. The colour is taken by value, so the
// palette's own entry stays as it is.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The other criteria keep their defaults, so applying this drops whatever else the cubit was
// filtered by.
GlobalTaskCriteria onlyStudio(const QString& studioId)
{
    GlobalTaskCriteria criteria;
    criteria.assignedStudioId = studioId;
    return criteria;
}

// A task may have no knowledge core at all, so that is tested before its artifacts are read.
bool hasArtifacts(const GlobalTask& task)
{
    return task.knowledgeCore && !task.knowledgeCore->artifacts.empty();
}

} // namespace

// A total below 1 counts as not known, and the loaded tasks are counted instead: total 0 with 3
// loaded gives 3, total 42 with 20 loaded gives 42, and 0 with none loaded stays 0.
qint64 studioTaskCount(qint64 total, std::size_t loaded)
{
    return total < 1 ? qint64(loaded) : total;
}

StudioTasksHeader::StudioTasksHeader(std::function<void()> onCreate, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* tile = new TintedBox(8, this);
    tile->setFixedSize(StudioTasksMetrics::kIconTile, StudioTasksMetrics::kIconTile);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SvgIcon(kListIcon, 18, std::nullopt, IconBlendMode::srcIn, tile), 0, Qt::AlignCenter);
    m_iconTile = tile;
    row->addWidget(tile);

    m_title = new AppText(QStringLiteral("任务列表"), textOptions(16, 600), this);
    row->addWidget(m_title);
    // The row already puts its own spacing of 10 between title and badge, so the spacer adds just
    // the difference. A wanted gap of 12, for instance, takes a spacer of 2.
    row->addSpacing(StudioTasksMetrics::kTitleToBadge - row->spacing());

    auto* badge = new TintedBox(10, this);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(10, 3, 10, 3);
    m_badge = new AppText(QStringLiteral("0 个任务"), textOptions(12, 500), badge);
    m_badge->setObjectName(QStringLiteral("taskCountBadge"));
    badgeLayout->addWidget(m_badge);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addStretch(1);

    AppButtonOptions options;
    options.text = QStringLiteral("创建任务");
    options.icon = new SvgIcon(kCreateIcon, 16, QColor(Qt::white), IconBlendMode::srcIn);
    m_create = new AppButton(ButtonSize::medium, ButtonType::primary, options, this);
    m_create->setOnTap(std::move(onCreate));
    row->addWidget(m_create);

    // Colours are set in restyle() alone, here once and again at a palette change. It uses the
    // tile, title and badge, so it has to run after they are made.
    restyle();
    onStudioPaletteChanged(this, [this] { restyle(); });
}

void StudioTasksHeader::setCount(qint64 count)
{
    m_badge->setText(QString::number(count) + QStringLiteral(" 个任务"));
}

QString StudioTasksHeader::badgeText() const
{
    return m_badge->text();
}

void StudioTasksHeader::restyle()
{
    const StudioPalette& palette = studioPalette();
    // TintedBox is local to this source file, so the tile is kept under a wider type. The cast
    // holds because the constructor stores nothing but a TintedBox there.
    static_cast<TintedBox*>(m_iconTile)->setFill(withAlpha(palette.accentBlue, 0.12));
    if (auto* icon = m_iconTile->findChild<SvgIcon*>())
        icon->setColor(palette.accentBlue);
    m_title->setColor(palette.text);
    // The badge's box has no member of its own and is reached as the parent of its text. Putting
    // another widget between the two would make this cast wrong.
    static_cast<TintedBox*>(m_badge->parentWidget())->setFill(withAlpha(palette.accentBlue, 0.1));
    m_badge->setColor(palette.accentBlue);
}

// Members are initialised in the order the class declares them, not in the order of this list. The
// cubit takes m_taskService, so the service must stay declared before it.
StudioTasksTab::StudioTasksTab(QString studioId, AIStudioCubit& studioCubit, Studio studio, QWidget* parent)
    : QWidget(parent),
      m_studioId(std::move(studioId)),
      m_studioCubit(&studioCubit),
      m_studio(std::move(studio)),
      m_taskService(std::make_shared<GlobalTaskApiService>()),
      m_taskCubit(std::make_shared<GlobalTaskCubit>(m_taskService)),
      m_fade(new QVariantAnimation(this)),
      m_fadeEffect(new QGraphicsOpacityEffect(this))
{
    m_boxLayout = new QVBoxLayout(this);
    const int pad = StudioTasksMetrics::kOuterMargin + StudioTasksMetrics::kBoxPadding;
    m_boxLayout->setContentsMargins(pad, pad, pad, pad);
    m_boxLayout->setSpacing(0);

    // Starts fully transparent, so the content does not flash at full strength before the first
    // animation step.
    m_fadeEffect->setOpacity(0);
    setGraphicsEffect(m_fadeEffect);
    m_fade->setDuration(StudioTasksMetrics::kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // endFade() sets the pointer to null once the effect is gone, hence the test.
        if (m_fadeEffect)
            m_fadeEffect->setOpacity(value.toDouble());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] { endFade(); });
    m_fade->start();

    HolderProvider::on(this)->provide(m_taskCubit);
    // Subscribed before the first load starts, so that the states of that load reach
    // onTaskListState().
    m_taskCubit->subscribe(this, [this](const GlobalTaskListState& state) { onTaskListState(state); });
    // The tab itself paints just its box with palette colours, so a repaint is enough here; the
    // header restyles itself.
    onStudioPaletteChanged(this, [this] { update(); });

    // Puts the page up from the cubit's present state, before the load has brought anything.
    render();
    (void)loadStudioTasks();
}

// A running coroutine holds its own shared pointer to the cubit, so the closed cubit may outlive
// the tab until that coroutine ends.
StudioTasksTab::~StudioTasksTab()
{
    m_fade->stop();
    m_taskCubit->close();
}

bool StudioTasksTab::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void StudioTasksTab::endFade()
{
    // Once in, the content draws without the effect: the preview panel brings one of its own.
    if (m_fadeEffect) {
        // Qt deletes the installed effect when it is replaced, also by null. The pointer must be
        // cleared with it, or a later use would reach a deleted object.
        setGraphicsEffect(nullptr);
        m_fadeEffect = nullptr;
    }
}

void StudioTasksTab::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(palette.outlineGrey, 0.3), 1));
    painter.setBrush(palette.panelFill);
    const double r = StudioTasksMetrics::kBoxRadius;
    // A pen of width 1 is centred on the outline, so the extra half pixel puts the stroke on whole
    // pixels: with a margin of 8 the left edge runs at 8.5 and covers 8 to 9.
    const double m = StudioTasksMetrics::kOuterMargin + 0.5;
    painter.drawRoundedRect(QRectF(rect()).adjusted(m, m, -m, -m), r, r);
}

QCoro::Task<> StudioTasksTab::loadStudioTasks()
{
    // The tab can be destroyed while the request is pending. After an await, `self` tells whether
    // `this` may still be used, and the copied shared pointer keeps the cubit alive. The other
    // coroutines here follow the same pattern.
    QPointer<StudioTasksTab> self(this);
    std::shared_ptr<GlobalTaskCubit> cubit = m_taskCubit;
    QString failure;
    try {
        co_await cubit->applyFilter(onlyStudio(m_studioId));
    } catch (const std::exception& error) {
        failure = exceptionText(error);
    }
    if (self && !failure.isEmpty())
        showErrorToast(this, QStringLiteral("加载任务失败: ") + failure);
}

// No index, a negative one or one past the end leaves no selected task: with 3 tasks, 2 is the
// last that selects. The task is copied, so the preview does not depend on m_tasks staying
// unchanged.
void StudioTasksTab::selectTask(std::optional<int> index)
{
    m_selectedIndex = index;
    if (!index || *index < 0 || std::size_t(*index) >= m_tasks.size())
        m_selectedTask.reset();
    else
        m_selectedTask = m_tasks[std::size_t(*index)];
    // The shared id must follow at once, because onTaskListState() derives the selection from it
    // and would otherwise bring the former one back.
    if (index && m_selectedTask)
        GlobalTaskSelectionState::setSelectedTaskId(m_selectedTask->id);
    else
        GlobalTaskSelectionState::clear();
    render();
}

void StudioTasksTab::onTaskListState(const GlobalTaskListState& state)
{
    m_tasks = state.items;
    const std::optional<QString> id = GlobalTaskSelectionState::selectedTaskId();
    if (!id) {
        m_selectedIndex.reset();
        m_selectedTask.reset();
    } else if (!m_tasks.empty()) {
        // The selection follows the task, not the row: with b selected in a, b, c at index 1, a
        // reload that gives b, c moves the index to 0. An id absent from a filled list is given
        // up, in the shared state too.
        const std::optional<int> found = taskPosition(m_tasks, *id);
        if (!found) {
            GlobalTaskSelectionState::clear();
            m_selectedIndex.reset();
            m_selectedTask.reset();
        } else {
            m_selectedIndex = *found;
            m_selectedTask = m_tasks[std::size_t(*found)];
        }
    }
    // A held id over an empty list keeps the local selection: the list may only be reloading.
    render();
    if (state.errorMessage)
        showErrorToast(this, *state.errorMessage);
}

// An id that is no longer in the list is ignored, since the list may have changed since the row
// was drawn. The coroutines are not awaited here; they catch standard exceptions and report them
// by toast themselves.
void StudioTasksTab::onTaskAction(const QString& taskId, TaskAction action)
{
    const std::optional<int> found = taskPosition(m_tasks, taskId);
    if (!found)
        return;
    const int index = *found;
    switch (action) {
    case TaskAction::delete_: (void)deleteTask(taskId); break;
    case TaskAction::cancel: (void)cancelTask(taskId); break;
    case TaskAction::start:
    case TaskAction::resume:
        // Selecting first opens the preview on this task and lets repickSelected() refresh it
        // after the start, as that method skips tasks that are not selected.
        selectTask(index);
        (void)startTask(taskId);
        break;
    case TaskAction::pause: (void)pauseTask(taskId); break;
    }
}

QCoro::Task<> StudioTasksTab::deleteTask(QString taskId)
{
    QPointer<StudioTasksTab> self(this);
    std::shared_ptr<GlobalTaskCubit> cubit = m_taskCubit;
    QString failure;
    try {
        // An empty optional means the delete went through; a value is the text of the refusal.
        // Thrown errors end in the same `failure`, so both share one toast.
        const std::optional<QString> refused = co_await cubit->deleteTask(taskId);
        if (refused) {
            failure = *refused;
        } else if (self) {
            co_await cubit->loadTasks(true);
            if (!self)
                co_return;
            m_tasks = cubit->state().items;
            // Needed above all when the last task is deleted: onTaskListState() keeps the
            // selection over an empty list, so without this the preview would go on showing the
            // deleted task.
            if (m_selectedTask && m_selectedTask->id == taskId)
                selectTask(std::nullopt);
            else
                render();
            showSuccessToast(this, QStringLiteral("任务已删除"));
        }
    } catch (const std::exception& error) {
        failure = exceptionText(error);
    }
    if (self && !failure.isEmpty())
        showErrorToast(this, QStringLiteral("删除任务失败: ") + failure);
}

QCoro::Task<> StudioTasksTab::cancelTask(QString taskId)
{
    return changeStatus(std::move(taskId), GlobalTaskStatus::cancelled, QStringLiteral("任务已取消"),
                        QStringLiteral("取消任务失败: "));
}

QCoro::Task<> StudioTasksTab::pauseTask(QString taskId)
{
    return changeStatus(std::move(taskId), GlobalTaskStatus::paused, QStringLiteral("任务已暂停"),
                        QStringLiteral("暂停任务失败: "));
}

// The strings are taken by value because they must live in the coroutine's frame across the
// awaits, where a reference could outlast the caller's string.
QCoro::Task<> StudioTasksTab::changeStatus(QString taskId, GlobalTaskStatus status, QString done, QString failed)
{
    QPointer<StudioTasksTab> self(this);
    std::shared_ptr<GlobalTaskCubit> cubit = m_taskCubit;
    QString failure;
    try {
        const std::optional<QString> refused = co_await cubit->updateTaskStatus(taskId, status);
        if (refused) {
            failure = *refused;
        } else if (self) {
            co_await cubit->loadTasks(true);
            if (!self)
                co_return;
            // The listener has put the reloaded items into m_tasks, and the selected copy is taken
            // afresh from there so that the preview shows the new status.
            repickSelected(taskId);
            showSuccessToast(this, done);
        }
    } catch (const std::exception& error) {
        failure = exceptionText(error);
    }
    if (self && !failure.isEmpty())
        showErrorToast(this, failed + failure);
}

QCoro::Task<> StudioTasksTab::startTask(QString taskId)
{
    QPointer<StudioTasksTab> self(this);
    std::shared_ptr<GlobalTaskCubit> cubit = m_taskCubit;
    QString failure;
    try {
        // A refused start reaches the user as the holder's error through the listener; the list
        // is reloaded all the same.
        (void)co_await cubit->startTask(taskId);
        if (!self)
            co_return;
        co_await cubit->loadTasks(true);
        if (!self)
            co_return;
        repickSelected(taskId);
    } catch (const std::exception& error) {
        failure = exceptionText(error);
    }
    if (self && !failure.isEmpty())
        showErrorToast(this, QStringLiteral("启动任务失败: ") + failure);
}

// The user may have selected another task while the request ran; that selection is left alone. If
// the reloaded list lacks the task, the earlier copy stays.
void StudioTasksTab::repickSelected(const QString& actedOn)
{
    if (!m_selectedTask || m_selectedTask->id != actedOn || !m_selectedIndex)
        return;
    const std::optional<int> found = taskPosition(m_tasks, actedOn);
    if (!found)
        return;
    m_selectedTask = m_tasks[std::size_t(*found)];
    render();
}

QCoro::Task<> StudioTasksTab::loadMoreTasks()
{
    QPointer<StudioTasksTab> self(this);
    std::shared_ptr<GlobalTaskCubit> cubit = m_taskCubit;
    QString failure;
    try {
        // Success needs no step here, as the new state reaches the list through onTaskListState().
        co_await cubit->loadMore();
    } catch (const std::exception& error) {
        failure = exceptionText(error);
    }
    if (self && !failure.isEmpty())
        showErrorToast(this, QStringLiteral("加载更多任务失败: ") + failure);
}

QCoro::Task<> StudioTasksTab::createTask(CreateGlobalTaskRequest request)
{
    QPointer<StudioTasksTab> self(this);
    std::shared_ptr<GlobalTaskApiService> service = m_taskService;
    std::shared_ptr<GlobalTaskCubit> cubit = m_taskCubit;
    QString failure;
    try {
        // Creation goes to the service directly, so the cubit's list knows nothing of the new task
        // until the filter is applied again below.
        Result<GlobalTask> created = co_await service->createTask(std::move(request));
        if (!self)
            co_return;
        if (!created.ok()) {
            failure = failureText(created.error());
        } else {
            const QString id = created->id;
            co_await cubit->applyFilter(onlyStudio(m_studioId));
            if (!self)
                co_return;
            m_tasks = cubit->state().items;
            // Must be cleared before selectTask() or render(), which choose the page by it. While
            // the reload above ran it was still set, so state changes left the wizard standing.
            m_creating = false;
            // The new task may lie outside the loaded page. Then the list is shown with the
            // selection as it was.
            if (const std::optional<int> at = taskPosition(m_tasks, id))
                selectTask(*at);
            else
                render();
            showSuccessToast(this, QStringLiteral("任务创建成功"));
        }
    } catch (const std::exception& error) {
        failure = exceptionText(error);
    }
    // The wizard stays open with what was typed, so that the user can send it again.
    if (self && !failure.isEmpty()) {
        logWarn(QStringLiteral("StudioTasksTab: task creation refused: ") + failure);
        showErrorToast(this, QStringLiteral("创建任务失败: ") + failure);
    }
}

void StudioTasksTab::openSelectedTaskResults()
{
    if (!m_selectedTask)
        return;
    openTaskResults(this, *m_selectedTask, TaskDetailReturnSource::studioDetail, m_studioId);
}

void StudioTasksTab::showCreation()
{
    if (m_creating)
        return;
    m_creating = true;
    render();
}

// The selection is not touched, so renderList() can build the preview again for a task that is
// still selected.
void StudioTasksTab::hideCreation()
{
    if (!m_creating)
        return;
    m_creating = false;
    render();
}

void StudioTasksTab::render()
{
    if (m_creating)
        renderCreation();
    else
        renderList();
}

void StudioTasksTab::renderCreation()
{
    dropListParts();
    // render() also runs at state changes while the wizard is open. Keeping the existing one
    // preserves what the user has typed.
    if (m_creation)
        return;
    TaskCreationInputs inputs;
    QPointer<StudioTasksTab> self(this);
    inputs.onCancel = [self] {
        if (self)
            self->hideCreation();
    };
    // The lambda is no coroutine itself: it hands on the task of createTask() or, when the tab is
    // gone, an empty one that is finished at once, so the caller has something to await either
    // way.
    inputs.onCreate = [self](CreateGlobalTaskRequest request) -> QCoro::Task<> {
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->createTask(std::move(request));
    };
    inputs.studioCubit = m_studioCubit;
    inputs.initialStudioId = m_studioId;
    inputs.fixedStudioMode = true;
    inputs.studio = m_studio;
    m_creation = new TaskCreationView(std::move(inputs), this);
    m_boxLayout->addWidget(m_creation, 1);
    // Qt leaves a child hidden when it is added to a parent that is already visible, so it is
    // shown explicitly.
    m_creation->show();
}

void StudioTasksTab::ensureListParts()
{
    if (m_listPage)
        return;
    m_listPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(StudioTasksMetrics::kHeaderBottomGap);
    QPointer<StudioTasksTab> self(this);
    m_header = new StudioTasksHeader(
        [self] {
            if (self)
                self->showCreation();
        },
        m_listPage);
    column->addWidget(m_header);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(StudioTasksMetrics::kListToPanel);
    m_list = new TaskListView(m_listPage);
    // The stretch gives the list the width that the fixed-width preview leaves over.
    m_row->addWidget(m_list, 1);
    column->addLayout(m_row, 1);
    m_boxLayout->addWidget(m_listPage, 1);
    m_listPage->show();
}

// Header, list, row and preview all belong to the page and go with it, so their pointers are
// cleared together. One left set would make renderList() or placePreview() work on a retired part.
void StudioTasksTab::dropListParts()
{
    if (!m_listPage)
        return;
    retireWidget(m_listPage);
    m_listPage = nullptr;
    m_row = nullptr;
    m_header = nullptr;
    m_list = nullptr;
    m_preview = nullptr;
}

void StudioTasksTab::renderList()
{
    if (m_creation) {
        retireWidget(m_creation);
        m_creation = nullptr;
    }
    ensureListParts();
    const GlobalTaskListState& state = m_taskCubit->state();
    m_header->setCount(studioTaskCount(state.total, m_tasks.size()));

    QPointer<StudioTasksTab> self(this);
    TaskListInputs inputs;
    inputs.tasks = m_tasks;
    inputs.selectedIndex = m_selectedIndex;
    inputs.onSelect = [self](int index) {
        if (self)
            self->selectTask(index);
    };
    inputs.onAction = [self](const QString& taskId, TaskAction action) {
        if (self)
            self->onTaskAction(taskId, action);
    };
    inputs.loading = state.isLoading;
    inputs.hasMore = state.hasMore;
    inputs.page = state.page;
    inputs.total = state.total;
    inputs.onLoadMore = [self] {
        if (self)
            (void)self->loadMoreTasks();
    };
    inputs.returnSource = TaskDetailReturnSource::studioDetail;
    inputs.studioId = m_studioId;
    m_list->setInputs(std::move(inputs));

    if (!m_selectedTask) {
        if (m_preview) {
            retireWidget(m_preview);
            m_preview = nullptr;
        }
        return;
    }
    // Stays empty for a task without artifacts. It is passed to an existing panel as well, so the
    // callback of the task shown before does not linger.
    std::function<void()> onResults;
    if (hasArtifacts(*m_selectedTask))
        onResults = [self] {
            if (self)
                self->openSelectedTaskResults();
        };
    if (!m_preview) {
        TaskPreviewInputs preview {*m_selectedTask,
                                   [self] {
                                       if (self)
                                           self->selectTask(std::nullopt);
                                   },
                                   std::move(onResults), m_taskService};
        // Made a child of the list page, so that dropListParts() retires it along with the page.
        m_preview = new TaskPreviewPanel(std::move(preview), m_listPage);
        m_row->addWidget(m_preview);
        m_preview->show();
    } else {
        // The panel is reused when the selection or the task's data changes; just its task and
        // results callback are replaced.
        m_preview->setTask(*m_selectedTask);
        m_preview->setOnResults(std::move(onResults));
    }
    placePreview();
}

// The width comes from the whole window, not from the tab. Resize events also arrive with no
// preview open, for example under the wizard, hence the test.
void StudioTasksTab::placePreview()
{
    if (m_preview)
        m_preview->setFixedWidth(taskPreviewPanelWidth(window()->width()));
}

void StudioTasksTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePreview();
}

} // namespace ltt::studio::tasks

#include "moc_studio_tasks_tab.cpp"
