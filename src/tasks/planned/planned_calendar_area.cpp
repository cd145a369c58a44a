/*
 * Joins the calendar widgets to the task store, the publishing accounts and the editors. The
 * focused and selected days live here; refreshGrid() pushes them, with the tasks grouped by the
 * month cache, to the header and the grid. Gestures come back as callbacks that move those days or
 * open the editor, the task panel or the action sheet. Month tasks and accounts load
 * asynchronously, each load with a listener object that settles once and then emits a signal.
 * Loading starts from the event loop after construction.
 */
#include "tasks/planned/planned_calendar_area.h"

#include "core/logging.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "platforms/platform_bloc.h"
#include "tasks/planned/calendar_month.h"
#include "tasks/planned/planned_runner_link.h"
#include "tasks/planned/task_editor_opener.h"
#include "tasks/planned_creation_bloc.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace ltt::tasks::planned {

namespace {

bool sameFocusMonth(const QDateTime& a, const QDateTime& b)
{
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

// The long-press sheet: two rows at the bottom of the window.
class TaskActionSheet : public QWidget {
public:
    // Each row closes the sheet before running its function, so the panel or question that follows
    // does not open on top of it. Both functions are called unchecked and must be set.
    TaskActionSheet(std::function<void()> onEdit, std::function<void()> onDelete)
    {
        setObjectName(QStringLiteral("taskActionSheet"));
        setFixedWidth(360);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(0);
        auto* edit = new IconLabelMenuItem(new SvgIcon(QStringLiteral("assets/icons/planned/edit.svg"), 18), QStringLiteral("编辑任务"),
                                           [this, onEdit] {
                                               closeModalPanel(this);
                                               onEdit();
                                           });
        edit->setObjectName(QStringLiteral("sheetEdit"));
        column->addWidget(edit);
        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().divider.name(QColor::HexArgb)));
        column->addWidget(divider);
        const QColor error(0xF4, 0x43, 0x36);
        auto* remove = new IconLabelMenuItem(new SvgIcon(QStringLiteral("assets/icons/planned/delete.svg"), 18, error, IconBlendMode::srcIn),
                                             QStringLiteral("删除任务"), [this, onDelete] {
                                                 closeModalPanel(this);
                                                 onDelete();
                                             });
        remove->setObjectName(QStringLiteral("sheetDelete"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(error.name()));
        column->addWidget(remove);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().card);
        p.drawRoundedRect(rect(), 12, 12);
    }
};

// Everything is taken by value because the coroutine goes on after its caller has returned, and
// references would dangle while the question is open. The context is tested again after the wait:
// if the calendar has gone in the meantime, a yes removes nothing.
QCoro::Task<> askAndRemove(QPointer<QWidget> context, PlannedTask task, std::function<void(const PlannedTask&)> onRemove)
{
    const QString message = QStringLiteral("确定要删除任务\"") + task.title + QStringLiteral("\"吗？");
    auto confirming = askDangerConfirm(context, QStringLiteral("确认删除"), message, QStringLiteral("取消"), QStringLiteral("删除"));
    const bool yes = co_await std::move(confirming);
    if (yes && context && onRemove)
        onRemove(task);
}

} // namespace

// Keeps the accounts of the two supported platforms, in their given order. Anything but an array
// gives an empty list, and an unreadable entry is logged and skipped so that it does not cost the
// others. With anyCase, "Toutiao" matches; without it, only the lower-case spelling does.
std::vector<platforms::PlatformEntity> plannedPublishAccounts(const Json& items, bool anyCase)
{
    std::vector<platforms::PlatformEntity> out;
    if (!items.is_array())
        return out;
    for (const Json& item : items) {
        const auto account = platforms::PlatformEntity::fromJson(item);
        if (!account) {
            logWarn(QStringLiteral("[PlannedCreation] unreadable account: ") + account.error().message);
            continue;
        }
        const QString key = anyCase ? account->platform.toLower() : account->platform;
        if (key == QLatin1String("toutiao") || key == QLatin1String("xiaohongshu"))
            out.push_back(*account);
    }
    return out;
}

// m_selected is initialised from m_focused, so the class must declare m_focused first. Tasks
// already at hand are cached and grouped before the first refresh, which lets the calendar appear
// filled without waiting for the store.
PlannedCalendarArea::PlannedCalendarArea(CalendarAreaDeps deps, CalendarAreaInputs inputs, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_inputs(std::move(inputs)), m_focused(QDateTime::currentDateTime()),
      m_selected(m_focused)
{
    setObjectName(QStringLiteral("plannedCalendarArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new CalendarHeader(m_focused.date(), this);
    m_header->onMonthChanged = [this](const QDate& day) { changeFocusedMonth(day); };
    m_header->onToday = [this] { goToToday(); };
    column->addWidget(m_header);
    MonthGridCallbacks callbacks;
    callbacks.onDateSelected = [this](const QDate& day) { selectDay(day); };
    callbacks.onDayTap = [this](const QDate& day, QWidget*) { openEditorIfDayEmpty(day); };
    callbacks.onDayDoubleTap = [this](const QDate& day) { openTaskEditor(dayAt(day)); };
    callbacks.onTaskTap = [this](const PlannedTask& task, QWidget* anchor) { showTaskPanel(task, anchor); };
    callbacks.onTaskLongPress = [this](const PlannedTask& task) { showTaskActions(task); };
    m_grid = new CalendarMonthGrid(std::move(callbacks), this);
    column->addWidget(m_grid, 1);

    if (!m_inputs.tasks.empty()) {
        m_cache.put(monthKey(m_focused), m_inputs.tasks);
        regroup();
    }
    refreshGrid();
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] { refreshGrid(); });
    // Runs once the event loop is reached, so the creator has time to connect to the signals
    // before a load can settle.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

PlannedCalendarArea::~PlannedCalendarArea()
{
    // The store outlives every visit; the next one starts from an empty month cache.
    if (m_deps.store && !m_deps.store->isClosed())
        m_deps.store->add(planned_creation_event::ClearCache {});
}

// The lists are compared before the old inputs are overwritten. Other inputs are simply replaced,
// and the calendar is redrawn only for new tasks. These are cached under the focused month; an
// empty list therefore clears that month's cells.
void PlannedCalendarArea::setInputs(CalendarAreaInputs inputs)
{
    const bool newTasks = inputs.tasks != m_inputs.tasks;
    m_inputs = std::move(inputs);
    if (newTasks) {
        m_cache.put(monthKey(m_focused), m_inputs.tasks);
        regroup();
        refreshGrid();
    }
}

bool PlannedCalendarArea::isFocusedMonthCurrent() const
{
    return sameFocusMonth(m_focused, QDateTime::currentDateTime());
}

QDateTime PlannedCalendarArea::dayAt(const QDate& day) const
{
    return QDateTime(day, QTime(0, 0));
}

// loadPublishAccounts() has to come before the automatic opening, which waits on the loading flag
// it sets.
void PlannedCalendarArea::afterFirstFrame()
{
    if (m_deps.onFocusedMonthIsCurrentChanged)
        m_deps.onFocusedMonthIsCurrentChanged(isFocusedMonthCurrent());
    loadCalendarMonthTasks();
    loadPublishAccounts();
    if (m_inputs.autoOpenTaskEditor && m_inputs.date)
        autoOpenEditorFromRoute();
}

// Passes the page's list along as a fallback for a month that the cache lacks or holds empty.
void PlannedCalendarArea::regroup()
{
    m_cache.group(monthKey(m_focused), m_inputs.tasks);
}

// Every change of date, tasks or theme ends here. Header and grid each compare the month with
// their own last one, so repeated calls within a month start no fade.
void PlannedCalendarArea::refreshGrid()
{
    m_header->setFocusedDate(m_focused.date());
    m_grid->setInputs(m_focused.date(), m_selected.date(), m_cache.tasksByDay(), appColors().brightness == Brightness::dark);
}

// Moves the selection only; the focused month stays, so nothing is loaded.
void PlannedCalendarArea::selectDay(const QDate& day)
{
    m_selected = dayAt(day);
    refreshGrid();
}

// The first refresh still has the former month's grouping. Its dates match no cell of the new
// month, so the days look empty until the load below regroups them. The selected day does not move
// with the month.
void PlannedCalendarArea::changeFocusedMonth(const QDate& day)
{
    m_focused = dayAt(day);
    refreshGrid();
    if (m_deps.onFocusedMonthIsCurrentChanged)
        m_deps.onFocusedMonthIsCurrentChanged(isFocusedMonthCurrent());
    loadCalendarMonthTasks();
}

// Moves focus and selection together, unlike the month buttons. The month is the current one by
// definition, so true is reported without a comparison.
void PlannedCalendarArea::goToToday()
{
    m_focused = m_selected = QDateTime::currentDateTime();
    refreshGrid();
    if (m_deps.onFocusedMonthIsCurrentChanged)
        m_deps.onFocusedMonthIsCurrentChanged(true);
    loadCalendarMonthTasks();
}

void PlannedCalendarArea::loadCalendarMonthTasks()
{
    const QString key = monthKey(m_focused);
    // A month seen before is shown from the cache right away; the store is still asked below, and
    // its answer replaces the cached list.
    if (!m_loadingMonth && m_cache.holdsNonEmpty(key)) {
        regroup();
        refreshGrid();
    }
    if (!m_deps.store) {
        writeConsoleLine(QStringLiteral("Error loading tasks for month %1: no task store").arg(key));
        m_loadingMonth = false;
        return;
    }
    PlannedCreationBloc* store = m_deps.store.get();
    // One listener per load, ended by whichever comes first: the first state that is not a
    // loading one, the store having nothing left to do (a cached month can answer with a state
    // equal to the current one, which is never emitted), or the time limit.
    auto* listener = new QObject(this);
    // Three connections hold their own copy of this lambda, so the done mark sits on the listener,
    // where all copies see it. The key is fixed when the load starts, while regroup() uses the
    // month in focus when it ends; the two differ if the user has moved on.
    auto settle = [this, key, listener, store](bool fromStore) {
        if (listener->property("done").toBool())
            return;
        listener->setProperty("done", true);
        // When the time limit ends the wait, the cache is left as it was and the days are
        // regrouped from what it holds.
        if (fromStore) {
            m_cache.put(key, store->state().tasks);
        }
        regroup();
        m_loadingMonth = false;
        refreshGrid();
        // Deferred because this code runs inside a handler that belongs to the listener. Its
        // deletion also removes the remaining connections and the pending timer.
        listener->deleteLater();
        Q_EMIT monthLoadSettled(key);
    };
    // States that still report loading are passed over; the first one that does not ends the wait.
    store->subscribe(listener, [settle](const PlannedCreationState& state) {
        if (!state.isLoadingTasks)
            settle(true);
    });
    connect(store, &PlannedCreationBloc::settled, listener, [settle] { settle(true); });
    QTimer::singleShot(kLoadLimitMs, listener, [settle] { settle(false); });
    // Sent last, with all three endings in place, so even an immediate answer is caught.
    store->add(planned_creation_event::LoadTasksByMonth {key, std::nullopt, std::nullopt});
}

// Works like the month load: one listener, several possible endings, and only the first counts. A
// missing or closed account holder settles at once, so whoever waits for accountsSettled is not
// left hanging.
void PlannedCalendarArea::loadPublishAccounts()
{
    m_loadingAccounts = true;
    platforms::PlatformBloc* bloc = m_deps.accounts;
    if (!bloc || bloc->isClosed()) {
        writeConsoleLine(QStringLiteral("Error loading platforms: no account holder"));
        m_loadingAccounts = false;
        Q_EMIT accountsSettled();
        return;
    }
    auto* listener = new QObject(this);
    auto settle = [this, listener](const std::optional<std::vector<platforms::PlatformEntity>>& accounts) {
        if (listener->property("done").toBool())
            return;
        listener->setProperty("done", true);
        // No value means the load failed or timed out; the accounts known before are then kept.
        if (accounts)
            m_accounts = *accounts;
        m_loadingAccounts = false;
        listener->deleteLater();
        Q_EMIT accountsSettled();
    };
    bloc->subscribe(listener, [settle](const platforms::PlatformState& state) {
        if (state.paginationResult)
            settle(plannedPublishAccounts(state.paginationResult->items, false));
    });
    // A failed load emits no page: the holder having handled the event ends the wait too.
    connect(bloc, &platforms::PlatformBloc::eventHandled, listener, [settle, bloc] {
        if (bloc->state().paginationResult)
            settle(plannedPublishAccounts(bloc->state().paginationResult->items, false));
        else
            settle(std::nullopt);
    });
    QTimer::singleShot(kLoadLimitMs, listener, [settle] { settle(std::nullopt); });
    bloc->add(platforms::platform_event::Initial {0});
}

// Opens a new task only on a day without tasks. It looks at the grouped month, so a day whose
// tasks have not arrived yet counts as empty.
void PlannedCalendarArea::openEditorIfDayEmpty(const QDate& day)
{
    if (m_cache.tasksOfDay(day).empty())
        openTaskEditor(dayAt(day));
}

void PlannedCalendarArea::openTaskEditor(const QDateTime& day, const std::optional<PlannedTask>& task,
                                         const std::optional<QString>& initialTitle)
{
    // An existing task goes to the task panel, and the day and title are ignored. The null anchor
    // keeps it from counting as a tap on the task.
    if (task) {
        showTaskPanel(*task, nullptr);
        return;
    }
    NewTaskEditorRequest request;
    request.day = day;
    request.initialTitle = initialTitle;
    // Takes the accounts known at this moment, which may be none while they are still loading.
    request.accounts = m_accounts;
    request.virtualHumans = m_inputs.virtualHumans;
    request.onCreate = m_deps.onCreate;
    openNewTaskEditor(this, std::move(request));
}

// Collects what the panel needs whether or not it has an anchor; anchorRect is left for
// showTaskPanel() to fill in.
TaskPanelInputs PlannedCalendarArea::panelInputs(const PlannedTask& task) const
{
    TaskPanelInputs inputs;
    inputs.task = task;
    inputs.virtualHumans = m_inputs.virtualHumans;
    inputs.accounts = m_accounts;
    inputs.onUpdate = m_deps.actions.onUpdate;
    inputs.onDelete = m_deps.actions.onRemove;
    inputs.mayDelete = m_deps.actions.mayDelete;
    inputs.onShowExecutionPanel = m_deps.actions.onShowExecutionPanel;
    return inputs;
}

// An anchor means the task was tapped in the calendar, so it is also reported as selected; opening
// it from the action sheet passes none and selects nothing. A hidden anchor still selects, but
// gives the panel no rectangle.
void PlannedCalendarArea::showTaskPanel(const PlannedTask& task, QWidget* anchor)
{
    TaskPanelInputs inputs = panelInputs(task);
    if (anchor) {
        if (m_deps.actions.onSelect)
            m_deps.actions.onSelect(task);
        if (anchor->isVisible())
            inputs.anchorRect = QRectF(anchor->mapTo(anchor->window(), QPoint(0, 0)), QSizeF(anchor->size()));
    }
    // The qualified name is needed because this method hides the free function of the same name.
    planned::showTaskPanel(new TaskPanel(std::move(inputs)), this);
}

void PlannedCalendarArea::showTaskActions(const PlannedTask& task)
{
    // The sheet may still be open when the calendar is destroyed, so its rows test this pointer
    // before calling back.
    QPointer<PlannedCalendarArea> self = this;
    auto* sheet = new TaskActionSheet(
        [self, task] {
            if (self)
                self->openTaskEditor(task.scheduledTime, task);
        },
        [self, task] {
            if (self)
                self->confirmTaskDeletion(task);
        });
    ModalPanelSettings settings;
    settings.position = [](QSize window, QSize content) {
        // Centres the sheet 16 pixels above the bottom edge: a sheet of 360 by 100 in a window of
        // 1280 by 800 lands at (460, 684).
        return QPoint((window.width() - content.width()) / 2, window.height() - content.height() - 16);
    };
    openModalPanel(sheet, this, settings);
}

// Asks mayDelete before showing the question, so a refused task raises no dialog; an unset
// mayDelete allows the deletion. The coroutine goes on by itself after this method returns.
void PlannedCalendarArea::confirmTaskDeletion(const PlannedTask& task)
{
    if (m_deps.actions.mayDelete && !m_deps.actions.mayDelete(task))
        return;
    askAndRemove(this, task, m_deps.actions.onRemove);
}

// Waits for the accounts before it opens the editor, so they can be offered in it. Without virtual
// humans it does nothing and leaves the dates alone.
void PlannedCalendarArea::autoOpenEditorFromRoute()
{
    if (m_inputs.virtualHumans.empty())
        return;
    const QDateTime day = m_inputs.date.value_or(QDateTime::currentDateTime());
    m_focused = m_selected = day;
    refreshGrid();
    // Copied because setInputs() may replace the inputs during the wait.
    const std::optional<QString> title = m_inputs.initTitle;
    auto* check = new QTimer(this);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    check->setInterval(kRouteCheckMs);
    connect(check, &QTimer::timeout, this, [this, check, started, day, title] {
        // Checks again at each tick until the accounts have settled or kRouteWaitMs has passed;
        // after that the editor opens with whatever accounts are there. The first check comes one
        // interval after the start, even if the accounts are ready.
        if (m_loadingAccounts && started->elapsed() < kRouteWaitMs)
            return;
        check->stop();
        check->deleteLater();
        openTaskEditor(day, std::nullopt, title);
    });
    check->start();
}

// Unlike the automatic opening, this does not wait for the accounts. The editor opens on the next
// turn of the event loop, after the calendar has been given the new date.
void PlannedCalendarArea::openEditorForRouteDate(const QDateTime& date, const std::optional<QString>& initTitle)
{
    m_focused = m_selected = date;
    refreshGrid();
    QTimer::singleShot(0, this, [this, date, initTitle] { openTaskEditor(date, std::nullopt, initTitle); });
}

} // namespace ltt::tasks::planned

#include "moc_planned_calendar_area.cpp"
