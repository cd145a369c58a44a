/*
 * Puts together the runner's sheet: a header with counts and actions, today's list on the left,
 * the detail of one task on the right, and a message strip floating above. Each change of the
 * controller or the theme asks for a rebuild, and the requests of one event-loop turn are merged
 * into one. A rebuild renews the list when its key differs and the detail when the choice differs,
 * while the running view is made once and stays in its stack, so a run goes on undisturbed.
 * Showing the panel first checks for a new day and then loads the personas and platform accounts
 * that the list and the preview need.
 */
#include "tasks/ui/task_runner_panel.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "platforms/platform_bloc.h"
#include "publish/state/publish_bloc.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "tasks/runner_clock.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"
#include "tasks/ui/panel_box.h"
#include "tasks/ui/run_view_style.h"
#include "tasks/ui/runner_panel_metrics.h"
#include "tasks/ui/running_task_view.h"
#include "tasks/ui/scheduled_task_view.h"
#include "tasks/ui/task_detail_preview.h"
#include "tasks/ui/task_result_view.h"
#include "tasks/ui/today_task_list.h"
#include "tasks/ui/upcoming_task_view.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using NM = RunnerPanelMetrics;

const QColor kPanelOrange(0xFF, 0x95, 0x00);
const QColor kPanelBlue(0x00, 0x7A, 0xFF);
const QColor kPanelRed(0xFF, 0x3B, 0x30);
const QColor kPanelGreen(0x34, 0xC7, 0x59);

void console(const QString& line)
{
    writeConsoleLine(TaskRunnerPanel::kTag + line);
}

QString dateTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Takes the first state of `holder` that `useful` accepts, then stops listening and closes the
// holder. The holder is released on a later turn of the loop: it is still emitting when its
// useful state arrives.
template <typename Holder, typename State>
void takeFirstUsefulState(std::shared_ptr<Holder> holder, QObject* context, std::function<bool(const State&)> useful,
                          std::function<void(const State&)> take)
{
    // Shared, because the handler has to end its own subscription and is created before
    // subscribe() has returned the connection.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = holder->subscribe(context, [holder, connection, useful, take](const State& state) {
        // An empty connection means that the state has been taken already, or that subscribe() has
        // not returned yet; in both cases the state is passed over. Callers therefore send their
        // event after this function has returned.
        if (!*connection || !useful(state))
            return;
        // Disconnected before the state is handed on, so states emitted by `take` or by the
        // closing holder cannot enter a second time.
        QObject::disconnect(*connection);
        *connection = {};
        take(state);
        holder->close();
        QTimer::singleShot(0, qApp, [holder] {});
    });
}

// A filled badge with an optional icon and a short text.
QWidget* headerBadge(const QString& text, QColor color, const QString& icon, AppText** label, QWidget* parent)
{
    auto* box = new PanelBox([color] { return withAlpha(color, 0.15); }, {}, 10, 1, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    if (!icon.isEmpty())
        row->addWidget(new SvgIcon(icon, 12, color, IconBlendMode::srcIn, box));
    auto* text_ = new AppText(text, textStyle(TextOverflow::clip, 12, 600, Qt::AlignCenter, 1, color), box);
    row->addWidget(text_);
    // Handed out for badges whose text changes later; a badge with a fixed text passes null.
    if (label)
        *label = text_;
    return box;
}

} // namespace

// Creates every permanent part once and leaves filling them to rebuild(). The controller is held
// by reference and must outlive the panel, though it may be disposed earlier, which is why the
// callbacks ask for that before they use it.
TaskRunnerPanel::TaskRunnerPanel(TaskRunnerController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_navigate(navigateWithHistory)
{
    setObjectName(QStringLiteral("TaskRunnerPanel"));
    const auto& clock = m_controller.service().clock();
    // Gives the day checks a starting point, so a panel built today does not refresh merely
    // because no day was recorded.
    m_lastSeenDay = clock->now();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* rule = new PanelBox([] { return appColors().divider; }, {}, 0, 1, this);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    auto* contentHolder = new QWidget(this);
    // Two pages, the empty state and the row of list and detail. rebuildContent() switches between
    // them and destroys neither.
    m_content = new QStackedLayout(contentHolder);
    m_emptyState = buildEmptyState();
    m_content->addWidget(m_emptyState);
    m_mainRow = new QWidget(contentHolder);
    auto* row = new QHBoxLayout(m_mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* listHolder = new QWidget(m_mainRow);
    listHolder->setFixedWidth(NM::kListWidth);
    m_listColumn = new QVBoxLayout(listHolder);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    row->addWidget(listHolder);
    auto* separator = new PanelBox([] { return appColors().divider; }, {}, 0, 1, m_mainRow);
    separator->setFixedWidth(1);
    row->addWidget(separator);
    auto* detailHolder = new QWidget(m_mainRow);
    m_detailStack = new QStackedLayout(detailHolder);
    // Stays in the stack for the panel's whole life. Switching to another detail hides the running
    // view without destroying it or the creation page it embeds.
    m_runningLayer = buildRunningLayer();
    m_detailStack->addWidget(m_runningLayer);
    m_detailHolder = new QWidget(detailHolder);
    m_detailColumn = new QVBoxLayout(m_detailHolder);
    m_detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailStack->addWidget(m_detailHolder);
    row->addWidget(detailHolder, 1);
    m_content->addWidget(m_mainRow);
    column->addWidget(contentHolder, 1);

    // Belongs to no layout: placeMessage() sets its geometry, so a message covers the content
    // without shifting it. The background reads m_messageColor through the function, so a new
    // colour needs a new value and a repaint.
    m_message = new PanelBox([this] { return withAlpha(m_messageColor, 0.9); }, {}, 10, 1, this);
    m_message->setObjectName(QStringLiteral("runnerMessageStrip"));
    auto* messageRow = new QHBoxLayout(m_message);
    messageRow->setContentsMargins(14, 8, 14, 8);
    messageRow->setSpacing(8);
    m_messageIcon = new SvgIcon(QStringLiteral("assets/icons/runner/success.svg"), 16, QColor(Qt::white), IconBlendMode::srcIn, m_message);
    messageRow->addWidget(m_messageIcon);
    m_messageText = new AppText({}, textStyle(TextOverflow::ellipsis, 13, 500, Qt::AlignLeft | Qt::AlignVCenter, 1, QColor(Qt::white)), m_message);
    messageRow->addWidget(m_messageText);
    m_message->hide();

    m_entrance = new QVariantAnimation(this);
    m_entrance->setDuration(NM::kEntranceMs);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_entrance->setEasingCurve(easeOut);
    auto* fade = new QGraphicsOpacityEffect(this);
    // Transparent from the start, so the sheet does not flash at full strength before the first
    // animation step.
    fade->setOpacity(0);
    setGraphicsEffect(fade);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // Runs from the full offset to zero: at t = 0.25 three quarters remain. The panel merely
        // records the value and signals it; moving the sheet is up to whoever listens to
        // entranceChanged().
        m_slideOffset = NM::kSlideOffset * (1 - t);
        m_opacity = t;
        // Fetched anew at each step, because removing the effect at the end also deletes it and a
        // kept pointer would dangle.
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
            effect->setOpacity(t);
        Q_EMIT entranceChanged();
    });
    // The effect would keep the sheet's content rendered through an off-screen buffer.
    connect(m_entrance, &QVariantAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    m_entrance->start();

    // Notices midnight while the panel stays open; a closed one is caught up by checkDayOnShow().
    m_dateCheck = clock->makeTimer(true, [this] { checkDayPeriodically(); });
    m_dateCheck->start(NM::kDateCheckMs);
    // Started by openTaskCreation() and fires once. The time is read when it fires, and both
    // `date` and `timestamp` come from that one reading, so they agree.
    m_createJump = clock->makeTimer(false, [this] {
        const QDateTime now = m_controller.service().clock()->now();
        QVariantMap extra;
        extra.insert(QStringLiteral("autoOpenTaskEditor"), true);
        extra.insert(QStringLiteral("date"), now);
        extra.insert(QStringLiteral("timestamp"), qint64(now.toMSecsSinceEpoch()));
        if (m_navigate)
            m_navigate(this, QStringLiteral("/planned_creation"), extra);
    });

    // The handler is set again at every notification, so one that was replaced or cleared in the
    // meantime comes back.
    connect(&m_controller, &TaskRunnerController::changed, this, [this] {
        installVisibilityHandler();
        scheduleRebuild();
    });
    // Installed one turn later, after the destructor of an earlier panel that goes in this same
    // turn and clears the handler.
    QTimer::singleShot(0, this, [this] { installVisibilityHandler(); });
    onThemeChanged(this, [this] { scheduleRebuild(); });
    // Called directly instead of being scheduled, so the panel has its content before it is first
    // painted.
    rebuild();
}

// Both timer callbacks hold a bare `this` and are stopped first. The handler is taken back unless
// the controller is already disposed.
TaskRunnerPanel::~TaskRunnerPanel()
{
    m_dateCheck->stop();
    m_createJump->stop();
    if (!m_controller.isDisposed())
        m_controller.setOnPanelVisibilityChanged({});
}

void TaskRunnerPanel::installVisibilityHandler()
{
    if (m_controller.isDisposed())
        return;
    // The controller may keep the function longer than the panel lives; the guarded pointer turns
    // a late call into nothing.
    QPointer<TaskRunnerPanel> self(this);
    m_controller.setOnPanelVisibilityChanged([self](bool visible) {
        if (self)
            self->onPanelVisibilityChanged(visible);
    });
}

// --- building ------------------------------------------------------------------------------

QWidget* TaskRunnerPanel::buildHeader()
{
    auto* header = new QWidget(this);
    header->setFixedHeight(NM::kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(new AppText(QStringLiteral("今日任务"), textStyle(TextOverflow::clip, 18, 700), header));
    // Created empty here and filled by rebuildHeader() through m_count; the pending badge further
    // on works the same way with m_pending.
    row->addWidget(headerBadge({}, appColors().secondaryText, {}, &m_count, header), 0, Qt::AlignVCenter);
    m_runningBadge = headerBadge(QStringLiteral("执行中"), kPanelOrange, QStringLiteral("assets/icons/runner/pending.svg"), nullptr, header);
    row->addWidget(m_runningBadge, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_pendingBadge = headerBadge({}, kPanelBlue, QStringLiteral("assets/icons/runner/clock.svg"), &m_pending, header);
    row->addWidget(m_pendingBadge, 0, Qt::AlignVCenter);
    AppButtonOptions create;
    create.text = QStringLiteral("新建任务");
    create.icon = new SvgIcon(QStringLiteral("assets/icons/24x/add.svg"), 14, appColors().surface, IconBlendMode::srcIn);
    auto* createButton = new AppButton(ButtonSize::small, ButtonType::primary, create, header);
    createButton->setObjectName(QStringLiteral("createTask"));
    createButton->setOnTap([this] { openTaskCreation(); });
    row->addWidget(createButton);
    auto* refreshButton = new AppIconButton(30, QStringLiteral("assets/icons/runner/refresh.svg"), [this] { refresh(); },
                                            AppIconButtonOptions {.iconSize = 16, .tooltip = QStringLiteral("刷新")}, header);
    refreshButton->setObjectName(QStringLiteral("refreshTasks"));
    row->addWidget(refreshButton);
    auto* closeButton = new AppIconButton(30, QStringLiteral("assets/icons/runner/close.svg"), [this] { m_controller.hidePanel(); },
                                          AppIconButtonOptions {.iconSize = 16, .tooltip = QStringLiteral("关闭")}, header);
    closeButton->setObjectName(QStringLiteral("closePanel"));
    row->addWidget(closeButton);
    return header;
}

QWidget* TaskRunnerPanel::buildEmptyState()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(14);
    column->addWidget(makeIconCircle(QStringLiteral("assets/icons/24x/calendar.svg"), 100, 44, withAlpha(appColors().hint, 0.15),
                                     appColors().hint, empty),
                      0, Qt::AlignHCenter);
    column->addWidget(new AppText(QStringLiteral("今日暂无计划任务"), textStyle(TextOverflow::clip, 18, 700, Qt::AlignCenter), empty));
    column->addWidget(new AppText(QStringLiteral("您可以前往任务创建页面添加新的计划任务"),
                                  textStyle(TextOverflow::visible, 14, 400, Qt::AlignCenter, 0, appColors().secondaryText), empty));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("刷新任务列表"), [this] { refresh(); }, empty));
    buttons->addWidget(new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("创建新任务"), [this] { openTaskCreation(); }, empty));
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* tip = new PanelBox([] { return withAlpha(appColors().hint, 0.1); }, {}, 8, 1, empty);
    auto* tipRow = new QHBoxLayout(tip);
    tipRow->setContentsMargins(12, 8, 12, 8);
    tipRow->setSpacing(6);
    tipRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/runner/info.svg"), 14, appColors().secondaryText, IconBlendMode::srcIn, tip));
    tipRow->addWidget(new AppText(QStringLiteral("任务将按照计划时间自动执行，您也可以手动触发执行"),
                                  textStyle(TextOverflow::clip, 12, 400, Qt::AlignLeft | Qt::AlignVCenter, 1, appColors().secondaryText), tip));
    column->addWidget(tip, 0, Qt::AlignHCenter);
    return empty;
}

// Made without a parent: rebuildDetail() adds it to the detail column, whose widget then owns it
// like any other detail view.
QWidget* TaskRunnerPanel::buildPlaceholder()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("detailPlaceholder"));
    auto* column = new QVBoxLayout(holder);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(10);
    column->addWidget(makeIconCircle(QStringLiteral("assets/icons/runner/today.svg"), 72, 32, withAlpha(appColors().hint, 0.15),
                                     appColors().hint, holder),
                      0, Qt::AlignHCenter);
    column->addWidget(new AppText(QStringLiteral("选择一个任务查看详情"), textStyle(TextOverflow::clip, 15, 600, Qt::AlignCenter), holder));
    column->addWidget(new AppText(QStringLiteral("或者创建新任务开始执行"),
                                  textStyle(TextOverflow::clip, 13, 400, Qt::AlignCenter, 1, appColors().secondaryText), holder));
    return holder;
}

namespace {

// The veil over the running view: the panel's background at half strength with a card that
// says the task runs.
class RunningVeil : public QWidget {
public:
    explicit RunningVeil(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("runningVeil"));
        auto* column = new QVBoxLayout(this);
        column->setAlignment(Qt::AlignCenter);
        auto* card = new PanelBox([] { return appColors().card; }, [] { return appColors().border; }, 12, 1, this);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(24, 20, 24, 20);
        inner->setSpacing(10);
        inner->addWidget(new Spinner(28, 2, kPanelOrange), 0, Qt::AlignHCenter);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addStretch(1);
        line->addWidget(new SvgIcon(QStringLiteral("assets/icons/runner/pending.svg"), 18, kPanelOrange, IconBlendMode::srcIn, card));
        line->addWidget(new AppText(QStringLiteral("任务正在执行中..."), textStyle(TextOverflow::clip, 15, 600, Qt::AlignCenter, 1, kPanelOrange), card));
        line->addStretch(1);
        inner->addLayout(line);
        inner->addWidget(new AppText(QStringLiteral("请耐心等待，任务执行完成后将自动更新"),
                                     textStyle(TextOverflow::clip, 12, 400, Qt::AlignCenter, 1, appColors().secondaryText), card));
        column->addWidget(card, 0, Qt::AlignCenter);
    }

protected:
    // At half opacity the view below stays visible, and its progress can still be followed.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(appColors().surface, 0.5));
    }
};

// Lays the veil over the running view. The two are siblings, so a click on the veil does not reach
// the view below, and the user cannot interfere with the embedded page during a run.
class RunningLayer : public QWidget {
public:
    RunningLayer(QWidget* view, QWidget* parent) : QWidget(parent), m_view(view), m_veil(new RunningVeil(this))
    {
        view->setParent(this);
    }

protected:
    // Neither child is in a layout, since they overlap, so their geometry is set here: the view
    // inside the padding, the veil across the full area.
    void resizeEvent(QResizeEvent*) override
    {
        const int p = RunnerPanelMetrics::kDetailPadding;
        m_view->setGeometry(rect().adjusted(p, p, -p, -p));
        m_veil->setGeometry(rect());
        // The view became a child after the veil was made and would otherwise lie on top of it.
        m_veil->raise();
    }

private:
    QWidget* m_view;
    QWidget* m_veil;
};

} // namespace

QWidget* TaskRunnerPanel::buildRunningLayer()
{
    // The publishing holder above the running view, made on its first use.
    auto* layerHost = new QWidget(this);
    HolderProvider::on(layerHost)->provideLazy<publish::PublishIIBloc>([] { return std::make_shared<publish::PublishIIBloc>(); });
    auto* hostColumn = new QVBoxLayout(layerHost);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    // Has no parent yet; RunningLayer adopts it below. The failure callback merely writes to the
    // console, while the failure on screen comes from the controller's last outcome in
    // rebuildDetail().
    m_running = new RunningTaskView(m_controller, [](const QString& taskId, const QString& message) {
        console(QStringLiteral("任务失败: ") + taskId + QStringLiteral(", 错误: ") + message);
    });
    hostColumn->addWidget(new RunningLayer(m_running, layerHost));
    return layerHost;
}

// --- rebuilding ----------------------------------------------------------------------------

void TaskRunnerPanel::scheduleRebuild()
{
    // A row's tap changes the controller while the row handles its event: the list it sits in
    // is replaced on a later turn of the loop, never under it.
    if (m_rebuildPending)
        return;
    // Further requests in the same turn end at the check above: five notifications in a row lead
    // to one rebuild.
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void TaskRunnerPanel::rebuild()
{
    // Lowered before the work starts, so a change that arrives during the rebuild schedules
    // another one and is not lost.
    m_rebuildPending = false;
    if (m_controller.isDisposed())
        return;
    rebuildHeader();
    rebuildContent();
    // Comes after the content, because it raises the strip above whatever has just been added.
    placeMessage();
    Q_EMIT rebuilt();
}

// Writes the counts into the existing badges: three tasks give 共3个任务. With nothing pending that
// badge is hidden, although its text is still set.
void TaskRunnerPanel::rebuildHeader()
{
    const TaskRunnerState& state = m_controller.state();
    m_count->setText(QStringLiteral("共%1个任务").arg(state.tasks.size()));
    m_runningBadge->setVisible(state.isRunning);
    const int pending = m_controller.pendingTaskCount();
    m_pendingBadge->setVisible(pending > 0);
    m_pending->setText(QStringLiteral("%1个待执行").arg(pending));
}

void TaskRunnerPanel::rebuildContent()
{
    const TaskRunnerState& state = m_controller.state();
    // Both are required: the flag alone names no task that the running view could show.
    const bool running = state.isRunning && state.currentTask;
    // An empty list fills the sheet with the empty state, except while a task runs: a reload
    // whose list lacks the running task (a new day, a task deleted elsewhere) must not take the
    // running view, and the creation it embeds, away.
    if (state.tasks.empty() && !running) {
        m_content->setCurrentWidget(m_emptyState);
    } else {
        m_content->setCurrentWidget(m_mainRow);
    }
    // The list is made anew only when one of its rows would look different: every message,
    // loading flag and re-armed timer notifies as well, and a list remade under the pointer
    // loses its scroll position, its hover and an open menu.
    const QString key = listKey();
    if (m_list && key == m_listKey) {
        // The detail is looked at even when the list stays, because outcome, next task and loaded
        // accounts can change it without altering a row.
        rebuildDetail();
        return;
    }
    m_listKey = key;
    if (m_list) {
        // Hidden and detached first, so the old list is out of the column before the new one is
        // added. The deletion waits for the event loop.
        m_list->hide();
        m_list->setParent(nullptr);
        m_list->deleteLater();
    }
    QWidget* list = nullptr;
    // A run whose task is missing from an empty list keeps the row on show, so the left column
    // needs a short note of its own beside the running view.
    if (state.tasks.empty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("listEmptyState"));
        auto* column = new QVBoxLayout(empty);
        column->setAlignment(Qt::AlignCenter);
        column->addWidget(new AppText(QStringLiteral("今日暂无计划任务"), textStyle(TextOverflow::clip, 14, 600, Qt::AlignCenter), empty));
        list = empty;
    } else {
        list = new TodayTaskList(m_controller, m_virtualHumans);
    }
    m_list = list;
    m_listColumn->addWidget(list);
    rebuildDetail();
}

// Joins everything a row's look depends on into one text that is compared with the previous one.
// Whatever a row newly displays has to be added here, or the list keeps showing the old value.
// Besides the tasks it covers the theme, the running and the previewed task and the loaded
// personas.
QString TaskRunnerPanel::listKey() const
{
    const TaskRunnerState& state = m_controller.state();
    const QDateTime now = m_controller.service().clock()->now();
    QStringList parts;
    parts << (isDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light"));
    // With nothing running an empty part is added, so the running id and the preview id on the
    // next line cannot be mistaken for each other.
    parts << (state.isRunning && state.currentTask ? state.currentTask->id : QString());
    parts << (m_controller.previewTask() ? m_controller.previewTask()->id : QString());
    for (const auto& human : m_virtualHumans)
        parts << (human ? human->id + QLatin1Char('/') + human->name + QLatin1Char('/') + human->animation : QString());
    // The clock enters through the overdue mark alone: a waiting task that passes its time gains
    // "late" and changes the key, while ordinary seconds do not.
    for (const PlannedTask& task : state.tasks)
        parts << task.id + QLatin1Char('/') + enumName(task.status) + QLatin1Char('/') + task.title + QLatin1Char('/')
                     + task.scheduledTime.toString(Qt::ISODate) + QLatin1Char('/') + task.virtualHumanId.value_or(QString())
                     + QLatin1Char('/') + (runner::isOverdue(task, now) ? QStringLiteral("late") : QString());
    return parts.join(QLatin1Char('\n'));
}

// Chooses among three paths: the permanent running layer, the result of the run that has just
// ended, or a view made for the choice. At most one such made view exists at a time, in m_detail.
void TaskRunnerPanel::rebuildDetail()
{
    const runner::DetailChoice choice = runner::chooseDetail(m_controller.state(), m_controller.previewTask(), m_controller.nextScheduledTask());
    if (choice.kind == runner::DetailKind::running) {
        m_detailKind = choice.kind;
        m_detailStack->setCurrentWidget(m_runningLayer);
        // The previous view is dropped when a run takes over. After the run m_detail is null, so a
        // fresh view is made, whatever was on show before.
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
        }
        m_detail = nullptr;
        m_detailTask.reset();
        return;
    }
    m_detailStack->setCurrentWidget(m_detailHolder);
    // The run that has just ended shows how it ended while its task is the one on show.
    const auto& outcome = m_controller.lastRunOutcome();
    const auto& preview = m_controller.previewTask();
    if (outcome && preview && preview->id == outcome->task.id && choice.kind == runner::DetailKind::preview) {
        // The result already on show stays. Unrelated notifications would otherwise rebuild it and
        // lose the text the user has selected in it.
        if (m_detail && m_detailKind == runner::DetailKind::preview && m_detailIsResult && m_detailTask
            && m_detailTask->id == outcome->task.id)
            return;
        if (m_detail) {
            m_detail->hide();
            m_detail->setParent(nullptr);
            m_detail->deleteLater();
        }
        m_detailKind = choice.kind;
        m_detailTask = outcome->task;
        m_detailIsResult = true;
        m_detail = new TaskResultView(outcome->task, outcome->success, outcome->errorText, outcome->title, outcome->publishedTo);
        m_detailColumn->addWidget(m_detail);
        return;
    }
    // A result is filed under the kind `preview` as well; this flag tells it from an ordinary
    // preview of the same task.
    m_detailIsResult = false;
    // The countdown views keep their own tickers: the same choice keeps the same view.
    const bool keep = m_detail && choice.kind == m_detailKind
                      && (choice.kind == runner::DetailKind::upcoming || choice.kind == runner::DetailKind::placeholder
                          || (choice.kind == runner::DetailKind::scheduled && m_detailTask == choice.task));
    m_detailKind = choice.kind;
    m_detailTask = choice.task;
    if (keep)
        return;
    // An ordinary preview is not among the kept kinds, so each rebuild makes it anew with the
    // present task, personas and accounts. A scheduled view is replaced once its task no longer
    // compares equal to the one it was made for.
    if (m_detail) {
        m_detail->hide();
        m_detail->setParent(nullptr);
        m_detail->deleteLater();
    }
    QWidget* detail = nullptr;
    // The `preview` and `scheduled` cases dereference the choice's task, so chooseDetail() must
    // name one for these two kinds.
    switch (choice.kind) {
    case runner::DetailKind::upcoming: detail = new UpcomingTaskView(m_controller); break;
    case runner::DetailKind::placeholder: detail = buildPlaceholder(); break;
    case runner::DetailKind::preview: detail = new TaskDetailPreview(m_controller, *choice.task, m_virtualHumans, m_accounts); break;
    case runner::DetailKind::scheduled: detail = new ScheduledTaskView(*choice.task, m_controller); break;
    // Handled by the early return above; listed so that the switch covers this kind too.
    case runner::DetailKind::running: break;
    }
    m_detail = detail;
    m_detailColumn->addWidget(detail);
}

// Shows, restyles or hides the one strip according to the controller's message. Error messages
// turn it red, other messages green.
void TaskRunnerPanel::placeMessage()
{
    const auto& text = m_controller.runnerMessage();
    const bool shown = m_controller.isRunnerMessageVisible() && text.has_value();
    if (!shown) {
        m_message->hide();
        return;
    }
    const bool error = runner::isRunnerErrorMessage(*text);
    m_messageColor = error ? kPanelRed : kPanelGreen;
    // The cast relies on the constructor, which creates this member as an SvgIcon.
    static_cast<SvgIcon*>(m_messageIcon)->setIcon(error ? QStringLiteral("assets/icons/runner/error.svg")
                                                        : QStringLiteral("assets/icons/runner/success.svg"));
    m_messageText->setText(*text);
    m_message->adjustSize();
    // Leaves at least 20 on either side: in a panel 1000 wide the strip may take 960, and one of
    // 300 starts at x = 350. The inner limit keeps the width from turning negative in a panel
    // narrower than 40.
    const int width = std::min(m_message->sizeHint().width(), std::max(0, this->width() - 40));
    m_message->setGeometry((this->width() - width) / 2, NM::kMessageTop, width, m_message->sizeHint().height());
    m_message->show();
    m_message->raise();
    m_message->update();
}

bool TaskRunnerPanel::showsEmptyState() const
{
    return m_content->currentWidget() == m_emptyState;
}

// Recognises the note by the object name that rebuildContent() gives it, so the two names must
// stay the same.
bool TaskRunnerPanel::listShowsEmptyState() const
{
    return m_list && m_list->objectName() == QLatin1String("listEmptyState");
}

QString TaskRunnerPanel::countText() const
{
    return m_count->text();
}

// isHidden() reports whether the badge itself was hidden, so the answer is right even while the
// whole panel is off screen; isVisible() would then be false in any case.
QString TaskRunnerPanel::pendingText() const
{
    return m_pendingBadge->isHidden() ? QString() : m_pending->text();
}

bool TaskRunnerPanel::showsRunningBadge() const
{
    return !m_runningBadge->isHidden();
}

bool TaskRunnerPanel::showsMessage() const
{
    return !m_message->isHidden();
}

QString TaskRunnerPanel::messageText() const
{
    return m_messageText->text();
}

QColor TaskRunnerPanel::messageColor() const
{
    return m_messageColor;
}

// --- actions -------------------------------------------------------------------------------

void TaskRunnerPanel::openTaskCreation()
{
    // The panel is hidden first and the jump follows after the delay, so the navigation does not
    // start while the sheet is still in front.
    m_controller.hidePanel();
    m_createJump->start(NM::kCreateJumpMs);
}

void TaskRunnerPanel::refresh()
{
    (void)m_controller.refreshTasks(true);
}

// Hiding needs no work. On showing, the day is checked before the loading, because loadData() sets
// m_lastSeenDay to now and a change of day would go unnoticed after it.
void TaskRunnerPanel::onPanelVisibilityChanged(bool visible)
{
    console(QStringLiteral("面板可见性变化: %1 isLoadingData: %2").arg(visible ? QStringLiteral("true") : QStringLiteral("false"), m_isLoadingData ? QStringLiteral("true") : QStringLiteral("false")));
    if (!visible)
        return;
    checkDayOnShow();
    if (!m_isLoadingData)
        loadData();
}

void TaskRunnerPanel::checkDayOnShow()
{
    const QDateTime now = m_controller.service().clock()->now();
    console(QStringLiteral("检查日期变化: ") + dateTimeText(m_lastSeenDay) + QStringLiteral(" 到 ") + dateTimeText(now));
    if (!runner::dayHasChanged(m_lastSeenDay, now))
        return;
    console(QStringLiteral("面板显示时检测到日期变化: 从 ") + dateTimeText(m_lastSeenDay) + QStringLiteral(" 到 ") + dateTimeText(now)
            + QStringLiteral("，触发任务刷新"));
    refresh();
    // Remembered after the refresh, so the periodic check does not refresh again for the same
    // change.
    m_lastSeenDay = now;
}

// The same comparison as on showing, driven by the timer: with the last day seen yesterday, the
// first check after midnight refreshes once and the following ones stay quiet.
void TaskRunnerPanel::checkDayPeriodically()
{
    const QDateTime now = m_controller.service().clock()->now();
    if (!runner::dayHasChanged(m_lastSeenDay, now))
        return;
    console(QStringLiteral("检查到日期发生改变: 从 ") + dateTimeText(m_lastSeenDay) + QStringLiteral(" 到 ") + dateTimeText(now)
            + QStringLiteral("，刷新计划任务面板"));
    refresh();
    m_lastSeenDay = now;
}

// The holder is known by a weak pointer: loading lasts until its answer is taken, which closes it,
// and a holder already released counts as finished.
bool TaskRunnerPanel::isLoadingAccounts() const
{
    const std::shared_ptr<platforms::PlatformBloc> load = m_accountsLoad.lock();
    return load && !load->isClosed();
}

// Starts two independent requests, for personas and for accounts. Their answers may arrive in
// either order, and each one stores its part and schedules a rebuild of its own.
void TaskRunnerPanel::loadData()
{
    m_isLoadingData = true;
    QPointer<TaskRunnerPanel> self(this);
    auto humans = std::make_shared<virtual_humans::AIVirtualHumanBloc>();
    takeFirstUsefulState<virtual_humans::AIVirtualHumanBloc, virtual_humans::AIVirtualHumanState>(
        humans, this, [](const virtual_humans::AIVirtualHumanState& s) { return !s.isLoading; },
        [self](const virtual_humans::AIVirtualHumanState& s) {
            if (!self)
                return;
            self->m_virtualHumans = s.virtualHumans;
            console(QStringLiteral("加载了 %1 个虚拟人").arg(s.virtualHumans.size()));
            // The personas are part of the list key, so the rebuild remakes the rows if they
            // differ from those shown.
            self->scheduleRebuild();
        });
    humans->add(virtual_humans::ai_virtual_human_event::Init {});

    auto accounts = std::make_shared<platforms::PlatformBloc>();
    m_accountsLoad = accounts;
    takeFirstUsefulState<platforms::PlatformBloc, platforms::PlatformState>(
        // A refusal is an answer too: without it the holder would wait, alive, for one that never comes.
        accounts, this, [](const platforms::PlatformState& s) { return s.paginationResult.has_value() || !s.errorMessage.isEmpty(); },
        [self](const platforms::PlatformState& s) {
            if (!self)
                return;
            // A refusal leaves the accounts of an earlier load in place.
            if (!s.paginationResult) {
                console(QStringLiteral("加载平台账号失败: ") + s.errorMessage);
                return;
            }
            std::vector<platforms::PlatformEntity> kept;
            for (const Json& item : s.paginationResult->items) {
                auto account = platforms::PlatformEntity::fromJson(item);
                // Entries that cannot be read and those of other platforms are left out; one bad
                // entry does not spoil the rest.
                if (account.ok() && (account->platform == QLatin1String("toutiao") || account->platform == QLatin1String("xiaohongshu")))
                    kept.push_back(std::move(account).value());
            }
            // Replaces the whole list at once, so accounts from two loads are never mixed.
            self->m_accounts = std::move(kept);
            console(QStringLiteral("加载了 %1 个平台账号").arg(self->m_accounts.size()));
            self->scheduleRebuild();
        });
    accounts->add(platforms::platform_event::Initial {0});

    // A load counts as having seen the day, so the periodic check measures from here.
    m_lastSeenDay = m_controller.service().clock()->now();
    console(QStringLiteral("加载数据完成"));
    m_isLoadingData = false;
}

} // namespace ltt::tasks

#include "moc_task_runner_panel.cpp"
