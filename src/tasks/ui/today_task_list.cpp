/*
 * Turns the controller's planned tasks into rows sorted by time under day headings, and sends what
 * the user does on a row back to the controller. TodayTaskList copies the task list, sorts and
 * groups it, and creates one TaskRow per task. A TaskRow reads the running task, the previewed
 * task and the clock once, in its constructor, and derives its look, status word and buttons from
 * them. It does not listen for changes, so a new state shows only in newly built rows. Taps, the
 * quick-run button and the menu all end in calls on the controller, which may cause the row itself
 * to be replaced.
 */
#include "tasks/ui/today_task_list.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/lottie_view.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tasks/runner_clock.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"
#include "tasks/ui/run_view_parts.h"
#include "tasks/ui/runner_panel_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace ltt::tasks {

namespace {

using LM = RunnerPanelMetrics;

// These state colours are fixed rather than taken from appColors(), so a change of theme leaves
// them as they are.
const QColor kCurrentBlue(0x00, 0x7A, 0xFF);
const QColor kSelectedTeal(0x5A, 0xC8, 0xFA);
const QColor kOverdueYellow(0xFF, 0xCC, 0x00);
const QColor kRunGreen(0x34, 0xC7, 0x59);
const QColor kDeleteRed(0xFF, 0x3B, 0x30);

QString actionIcon(runner::TaskAction action)
{
    switch (action) {
    case runner::TaskAction::execute: return QStringLiteral("assets/icons/runner/play.svg");
    case runner::TaskAction::cancel: return QStringLiteral("assets/icons/runner/stop.svg");
    case runner::TaskAction::remove: return QStringLiteral("assets/icons/runner/delete.svg");
    }
    // Reached only by a value outside the enumerators above, which then gets an empty path.
    return {};
}

// The first frame of a persona's animation in a circle.
class FrameAvatar : public QWidget {
public:
    // Takes a frame that is already rendered, so a repaint only draws the stored image and never
    // loads the animation again.
    FrameAvatar(QImage frame, QColor tint, QWidget* parent) : QWidget(parent), m_frame(std::move(frame)), m_tint(tint)
    {
        setFixedSize(LM::kRowAvatar, LM::kRowAvatar);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_tint, 0.15));
        painter.drawEllipse(rect());
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        painter.setClipPath(clip);
        // The frame is scaled until it covers the whole circle, and what sticks out is cut by the
        // clip. In a box of 30 by 30, a frame of 60 by 30 keeps its size and is drawn from x = (30
        // - 60) / 2 = -15, so its middle stays in view.
        const QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
    QColor m_tint;
};

} // namespace

TaskRow::TaskRow(TaskRunnerController& controller, PlannedTask task, const virtual_humans::VirtualHumanList& virtualHumans,
                 QWidget* parent)
    : PressableWidget(parent), m_controller(controller), m_task(std::move(task))
{
    setObjectName(QStringLiteral("TaskRow"));
    setCursor(Qt::PointingHandCursor);
    const TaskRunnerState& state = m_controller.state();
    // The time comes from the service's clock, not from the system directly, so the row judges
    // lateness by the runner's own time. It is read once: a row that becomes overdue later does
    // not turn yellow by itself.
    const QDateTime now = m_controller.service().clock()->now();
    m_current = state.currentTask && state.currentTask->id == m_task.id;
    m_selected = m_controller.previewTask() && m_controller.previewTask()->id == m_task.id;
    const bool overdue = runner::isOverdue(m_task, now);
    // One look wins when several apply: current before selected, selected before overdue. The
    // separate `overdue` flag still colours the time chip and adds the warning line, so a late
    // task that is also current gets a blue frame with yellow details.
    m_look = m_current ? Look::current : m_selected ? Look::selected : overdue ? Look::overdue : Look::plain;
    const QColor color = runner::listStatusColor(m_task.status);
    // Being the current task is not enough for the running word: while the runner is not running,
    // the current row shows the word of its stored status.
    m_word = m_current && state.isRunning ? QStringLiteral("执行中") : runner::listStatusWord(m_task.status);

    std::optional<virtual_humans::VirtualHuman> human;
    // A task that names a virtual human not found in the list gets the empty one, not nullopt. Its
    // name and animation then decide what the row shows, just as for a found one. Null entries in
    // the list are skipped.
    if (m_task.virtualHumanId) {
        human = virtual_humans::VirtualHuman::empty();
        for (const auto& candidate : virtualHumans) {
            if (candidate && candidate->id == *m_task.virtualHumanId) {
                human = *candidate;
                break;
            }
        }
        m_humanName = human->name;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 8, 10);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    const QColor timeColor = overdue ? kOverdueYellow : appColors().secondaryText;
    auto* time = new PanelBox([timeColor] { return withAlpha(timeColor, 0.15); }, {}, 6);
    auto* timeRow = new QHBoxLayout(time);
    timeRow->setContentsMargins(6, 2, 6, 2);
    timeRow->addWidget(new AppText(m_task.scheduledTime.toString(QStringLiteral("HH:mm")),
                                   textStyle(TextOverflow::clip, 12, 600, Qt::AlignCenter, 1, timeColor), time));
    first->addWidget(time);
    auto* chip = new PanelBox([color] { return withAlpha(color, 0.15); }, {}, 6);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(6, 2, 6, 2);
    auto* word = new AppText(m_word, textStyle(TextOverflow::clip, 12, 600, Qt::AlignCenter, 1, color), chip);
    word->setObjectName(QStringLiteral("rowStatus"));
    chipRow->addWidget(word);
    first->addWidget(chip);
    first->addStretch(1);
    // The current task gets no quick-run button even when its status would allow a run, and
    // m_quickRun then stays null, which is what hasQuickRun() reports.
    if (runner::canRunTask(m_task) && !m_current) {
        AppIconButtonOptions options;
        options.color = kRunGreen;
        options.hoverColor = kRunGreen.lighter(115);
        options.iconColor = Qt::white;
        options.hoverIconColor = Qt::white;
        options.iconSize = 12;
        options.tooltip = QStringLiteral("立即执行");
        auto* run = new AppIconButton(22, QStringLiteral("assets/icons/runner/play.svg"), [this] { quickRun(); }, options, this);
        run->setObjectName(QStringLiteral("quickRun"));
        m_quickRun = run;
        first->addWidget(run);
    }
    auto* more = new AppIconButton(22, QStringLiteral("assets/icons/runner/more.svg"), {}, AppIconButtonOptions {.iconSize = 14}, this);
    more->setObjectName(QStringLiteral("taskMenu"));
    m_menuButton = more;
    first->addWidget(more);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(10);
    second->addWidget(buildAvatar(human, color), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The height set below depends on the layout numbers: 20 is the list's left and right margins
    // (10 + 10), 18 is this row's (10 + 8), and the last 10 is the spacing between avatar and
    // texts. Change any of those and the subtraction must follow, or the title's height is worked
    // out for a wrong width.
    auto* title = new AppText(m_task.title, textStyle(TextOverflow::ellipsis, 13, 500, Qt::AlignLeft | Qt::AlignVCenter, 2), this);
    // The column is fixed, so the title's room for its two lines is known here.
    title->setFixedHeight(title->heightForWidth(LM::kListWidth - 20 - 18 - LM::kRowAvatar - 10));
    texts->addWidget(title);
    if (!m_humanName.isEmpty())
        texts->addWidget(new AppText(m_humanName, textStyle(TextOverflow::ellipsis, 11, 400, Qt::AlignLeft | Qt::AlignVCenter, 1,
                                                            appColors().secondaryText), this));
    second->addLayout(texts, 1);
    column->addLayout(second);

    // Tests the flag and not m_look, so the line also appears on a current or selected row.
    if (overdue) {
        m_overdueLine = true;
        auto* late = new QHBoxLayout;
        late->setSpacing(4);
        late->addWidget(new SvgIcon(QStringLiteral("assets/icons/runner/warning.svg"), 12, kOverdueYellow, IconBlendMode::srcIn, this));
        late->addWidget(new AppText(QStringLiteral("任务已超时"), textStyle(TextOverflow::clip, 11, 500, Qt::AlignLeft | Qt::AlignVCenter, 1, kOverdueYellow), this), 1);
        column->addLayout(late);
    }

    AppPopoverOptions menu;
    menu.direction = PopoverDirection::bottomWithRightAligned;
    new AppPopover(
        more,
        [this] {
            auto* list = new QWidget;
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(2);
            for (const runner::TaskAction action : menuActions()) {
                const bool danger = action == runner::TaskAction::remove;
                HoverMenuRowOptions options;
                options.leading = new SvgIcon(actionIcon(action), 14, danger ? kDeleteRed : appColors().text, IconBlendMode::srcIn);
                // The action is captured by value because the loop variable is gone by the time
                // the entry is clicked. The popover is closed before the action starts, since the
                // action may lead to this row and its menu button being rebuilt away.
                auto* entry = new HoverMenuRow(runner::taskActionLabel(action), [this, action] {
                    closePopovers();
                    triggerAction(action);
                }, options, list);
                if (danger)
                    entry->label()->setColor(kDeleteRed);
                rows->addWidget(entry);
            }
            return list;
        },
        menu, more);
}

// Picks one of three avatars: the first frame of the human's animation, a person icon when that
// animation cannot be loaded or rendered, or the task's status icon when there is no human or it
// has no animation. Only the failed animation is logged. The widget returned is a child of the
// row.
QWidget* TaskRow::buildAvatar(const std::optional<virtual_humans::VirtualHuman>& human, QColor color)
{
    if (human && !human->animation.isEmpty()) {
        if (lottieAssetLoads(human->animation)) {
            // Rendered in device pixels so that it stays sharp on scaled screens: at a ratio of 2
            // the image has twice the avatar's width and height, and paintEvent fits it back into
            // the widget.
            const QImage frame = renderLottieFrame(human->animation, 0, QSize(LM::kRowAvatar, LM::kRowAvatar) * devicePixelRatioF());
            if (!frame.isNull())
                return new FrameAvatar(frame, color, this);
        }
        writeConsoleLine(QStringLiteral("显示虚拟人头像失败: ") + QStringLiteral("无法加载动画 ") + human->animation);
        return makeIconCircle(QStringLiteral("assets/icons/runner/person.svg"), LM::kRowAvatar, 18, withAlpha(color, 0.6), Qt::white, this);
    }
    return makeIconCircle(runner::taskStatusIcon(m_task.status), LM::kRowAvatar, 18, withAlpha(color, 0.15), color, this);
}

// Depends only on the status stored in the row's copy of the task, not on whether the task is the
// current one.
std::vector<runner::TaskAction> TaskRow::menuActions() const
{
    return runner::taskActions(m_task.status);
}

void TaskRow::triggerAction(runner::TaskAction action)
{
    const QString id = m_task.id;
    TaskRunnerController& controller = m_controller;
    // The row may be rebuilt away while the action runs: nothing below touches it.
    switch (action) {
    case runner::TaskAction::execute: (void)controller.executeTaskNow(id); break;
    case runner::TaskAction::cancel: (void)controller.cancelPlannedTask(id); break;
    case runner::TaskAction::remove: (void)controller.deletePlannedTask(id); break;
    }
}

// Unlike the menu's execute entry, which drops the controller's result, this goes through
// runTaskOrWarn and hands it the row as the widget.
void TaskRow::quickRun()
{
    runTaskOrWarn(m_controller, m_task.id, this);
}

// A tap toggles the preview: a selected row closes it, another row replaces it with its own task.
// The running row ignores taps, but a current task while the runner is idle can still be
// previewed.
void TaskRow::onTap()
{
    const TaskRunnerState& state = m_controller.state();
    if (m_current && state.isRunning)
        return;
    if (m_selected) {
        m_controller.closeTaskPreview();
        return;
    }
    // The controller refuses, with its message, a task that runs.
    m_controller.setPreviewTask(m_task);
}

// Only the plain look reacts to hovering; the other three keep their tint so that the state stays
// readable under the pointer.
void TaskRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = appColors().card;
    QColor border = appColors().border;
    double width = 1;
    switch (m_look) {
    case Look::current: fill = withAlpha(kCurrentBlue, 0.08); border = kCurrentBlue; width = 2; break;
    case Look::selected: fill = withAlpha(kSelectedTeal, 0.12); border = kSelectedTeal; width = 2; break;
    case Look::overdue: fill = withAlpha(kOverdueYellow, 0.08); border = kOverdueYellow; break;
    case Look::plain:
        if (isHovered())
            fill = appColors().hover;
        break;
    }
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    // A pen is centred on the path it draws, so the rectangle is inset by half the pen's width.
    // With a width of 2 it moves in by 1 on each side, and the border is not cut off at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), LM::kRowRadius, LM::kRowRadius);
}

TodayTaskList::TodayTaskList(TaskRunnerController& controller, const virtual_humans::VirtualHumanList& virtualHumans, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TodayTaskList"));
    std::vector<PlannedTask> sorted = controller.state().tasks;
    // The sort is stable, so tasks planned for the same moment keep the controller's order. It
    // must come before the grouping, which appends to each day in the order it meets the tasks.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PlannedTask& a, const PlannedTask& b) { return a.scheduledTime < b.scheduledTime; });
    std::map<QString, std::vector<PlannedTask>> byDay; // keys as "yyyy-MM-dd" sort chronologically
    for (PlannedTask& task : sorted)
        byDay[task.scheduledTime.toString(QStringLiteral("yyyy-MM-dd"))].push_back(std::move(task));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    // The key is parsed back into a date only to write the heading in its displayed form; the map
    // needs the year-first, zero-padded form for its order.
    for (const auto& [key, tasks] : byDay) {
        const QString day = QDate::fromString(key, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyy年MM月dd日"));
        m_days << day;
        column->addWidget(new AppText(day, textStyle(TextOverflow::clip, 12, 600, Qt::AlignLeft | Qt::AlignVCenter, 1, appColors().secondaryText), content));
        for (const PlannedTask& task : tasks) {
            auto* row = new TaskRow(controller, task, virtualHumans, content);
            // The row belongs to `content` through its Qt parent. m_rows only points at it and
            // must not delete it.
            m_rows.push_back(row);
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ScrollFrame(content);
    fillScrollFrameBackground(frame, [] { return appColors().surface; });
    outer->addWidget(frame);
}

// Returns the first row with this id, or null when the list has none, so callers have to check the
// result.
TaskRow* TodayTaskList::row(const QString& taskId) const
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](TaskRow* r) { return r->task().id == taskId; });
    return found != m_rows.end() ? *found : nullptr;
}

} // namespace ltt::tasks

#include "moc_today_task_list.cpp"
