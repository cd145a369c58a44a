/*
 * Turns task data into what the runner's widgets show: countdown texts, labels, colours, icons,
 * offered actions and the choice of detail view. The functions keep no state between calls, and
 * the current time comes in as an argument or as a remaining span. Countdowns are first split into
 * days, hours, minutes and seconds and then worded from these parts; bubbleCountdownBoxes() takes
 * them in the form nextTaskCountdown() returns. chooseDetail() weighs the runner's state against
 * the previewed task and names the view to show.
 */
#include "tasks/ui/runner_view_rules.h"

#include "tasks/task_runner_state.h"

#include <algorithm>

namespace ltt::tasks::runner {

namespace {

// Pads with zeros to at least two digits and never cuts: 7 gives "07", 123 gives "123".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

const QString kIcons = QStringLiteral("assets/icons/24x/");

} // namespace

HeaderCountdown nextTaskCountdown(qint64 remainingMicros)
{
    HeaderCountdown out;
    // Integer division drops the fraction towards zero, so -999'999 µs still counts as 0 and reads
    // "00:00". From -1'000'000 µs on the result is negative.
    const qint64 wholeSeconds = remainingMicros / 1'000'000;
    if (wholeSeconds < 0) {
        out.text = QStringLiteral("即将");
        out.sentence = QStringLiteral("即将执行");
        return out;
    }
    // Each part keeps what the larger unit leaves over: 93'784 s gives 1 day, 2 hours, 3 minutes
    // and 4 seconds.
    out.days = wholeSeconds / 86'400;
    out.hours = wholeSeconds / 3'600 % 24;
    out.minutes = wholeSeconds / 60 % 60;
    out.seconds = wholeSeconds % 60;
    // The chip has room for the largest units only: days alone, hours with minutes, or minutes
    // with seconds. 3'909 s reads "1:05" and 247 s reads "04:07".
    if (out.days > 0)
        out.text = QString::number(out.days) + QStringLiteral("d");
    else if (out.hours > 0)
        out.text = QString::number(out.hours) + QStringLiteral(":") + twoDigits(out.minutes);
    else
        out.text = twoDigits(out.minutes) + QStringLiteral(":") + twoDigits(out.seconds);
    QString parts;
    if (out.days >= 1)
        parts += QString::number(out.days) + QStringLiteral("天");
    if (out.hours > 0)
        parts += QString::number(out.hours) + QStringLiteral("小时");
    if (out.minutes > 0)
        parts += QString::number(out.minutes) + QStringLiteral("分钟");
    // The sentence skips parts that are zero, so 3'600 s reads just 1小时. Seconds also step in when
    // nothing was added before, so that a remaining time of 0 reads 0秒 and not an empty gap.
    if (out.seconds > 0 || parts.isEmpty())
        parts += QString::number(out.seconds) + QStringLiteral("秒");
    out.sentence = QStringLiteral("下一个任务将在 ") + parts + QStringLiteral(" 后执行");
    return out;
}

QString pendingBadgeText(int pending)
{
    if (pending <= 0)
        return {};
    return pending >= 10 ? QStringLiteral("9+") : QString::number(pending);
}

RunChip runChip(TaskExecutionStep step, bool hasCurrentTask)
{
    RunChip chip;
    switch (step) {
    case TaskExecutionStep::none: chip = {kIcons + "calendar.svg", QStringLiteral("执行中"), std::nullopt}; break;
    case TaskExecutionStep::starting: chip = {kIcons + "search.svg", QStringLiteral("分析中"), std::nullopt}; break;
    case TaskExecutionStep::executing: chip = {kIcons + "ai_icon.svg", QStringLiteral("生成中"), QColor(0x61, 0x57, 0xCB)}; break;
    case TaskExecutionStep::creating: chip = {kIcons + "add.svg", QStringLiteral("创建中"), QColor(0xFF, 0x98, 0x00)}; break;
    case TaskExecutionStep::completed: chip = {kIcons + "check.svg", QStringLiteral("已完成"), QColor(0x4C, 0xAF, 0x50)}; break;
    case TaskExecutionStep::failed: chip = {kIcons + "danger-circle.svg", QStringLiteral("执行失败"), QColor(0xE5, 0x39, 0x35)}; break;
    case TaskExecutionStep::timeout: chip = {kIcons + "calendar.svg", QStringLiteral("已超时"), QColor(0xFF, 0x98, 0x00)}; break;
    }
    // Comes after the switch so that only the label is replaced; icon and colour still follow the
    // step.
    if (!hasCurrentTask)
        chip.label = QStringLiteral("处理中");
    return chip;
}

std::vector<CountdownBox> bubbleCountdownBoxes(const HeaderCountdown& c)
{
    std::vector<CountdownBox> boxes;
    // A time already due leaves the parts of a HeaderCountdown at their default of 0, so it gets
    // no boxes either.
    if (c.days <= 0 && c.hours <= 0 && c.minutes <= 0 && c.seconds <= 0)
        return boxes;
    if (c.days > 0)
        boxes.push_back({QString::number(c.days), QStringLiteral("天")});
    // Once a larger unit is shown, the smaller ones follow even at zero, so the row has no gaps: 1
    // day and 5 seconds gives 1天 0小时 0分 05秒. Only the seconds are padded.
    if (c.hours > 0 || c.days > 0)
        boxes.push_back({QString::number(c.hours), QStringLiteral("小时")});
    if (c.minutes > 0 || c.hours > 0 || c.days > 0)
        boxes.push_back({QString::number(c.minutes), QStringLiteral("分")});
    boxes.push_back({twoDigits(c.seconds), QStringLiteral("秒")});
    return boxes;
}

QString bubbleTitle(const BubbleInputs& in)
{
    // While nothing runs, pending tasks come first, then loading, then the next run time. The
    // loading text therefore never hides a pending count.
    if (!in.isRunning) {
        if (in.pendingCount < 1) {
            if (in.isLoading)
                return QStringLiteral("正在同步任务数据...");
            if (!in.hasNextRunTime)
                return QStringLiteral("任务管理");
            return QStringLiteral("下一个任务将在以下时间后执行:");
        }
        QString title = QStringLiteral("有 %1 个待执行AI任务").arg(in.pendingCount);
        if (!in.nextVirtualHumanName.isEmpty())
            title += QStringLiteral("\n下一个任务由 ") + in.nextVirtualHumanName + QStringLiteral(" 执行");
        return title;
    }
    // The texts below need the task's title, so this check must stay ahead of reading the
    // optional.
    if (!in.currentTask)
        return QStringLiteral("正在执行AI任务");
    const QString& name = in.currentTask->title;
    switch (in.runStatus) {
    case TaskExecutionStep::timeout: return QStringLiteral("任务超时: ") + name;
    case TaskExecutionStep::failed: return QStringLiteral("执行失败: ") + name;
    case TaskExecutionStep::creating: return QStringLiteral("创建内容中: ") + name;
    case TaskExecutionStep::completed: return QStringLiteral("任务已完成: ") + name;
    case TaskExecutionStep::executing: return QStringLiteral("生成内容中: ") + name;
    case TaskExecutionStep::starting: return QStringLiteral("开始执行: ") + name;
    case TaskExecutionStep::none: break;
    }
    return QStringLiteral("任务执行中: ") + name;
}

bool isRunnerErrorMessage(const QString& message)
{
    return message.contains(QStringLiteral("错误")) || message.contains(QStringLiteral("失败"));
}

// --- preview -------------------------------------------------------------------------------

QString taskStatusIcon(TaskStatus status)
{
    switch (status) {
    case TaskStatus::scheduled: return QStringLiteral("assets/icons/runner/clock.svg");
    case TaskStatus::inProgress: return QStringLiteral("assets/icons/runner/pending.svg");
    case TaskStatus::completed: return QStringLiteral("assets/icons/runner/success.svg");
    case TaskStatus::failed: return QStringLiteral("assets/icons/runner/failure.svg");
    case TaskStatus::paused: return QStringLiteral("assets/icons/runner/stop.svg");
    case TaskStatus::timeout: return QStringLiteral("assets/icons/runner/warning.svg");
    case TaskStatus::cancelled: return QStringLiteral("assets/icons/runner/close.svg");
    }
    return QStringLiteral("assets/icons/runner/info.svg");
}

QString previewStatusLabel(TaskStatus status)
{
    switch (status) {
    case TaskStatus::scheduled: return QStringLiteral("计划中");
    case TaskStatus::inProgress: return QStringLiteral("进行中");
    case TaskStatus::completed: return QStringLiteral("已完成");
    case TaskStatus::failed: return QStringLiteral("失败");
    case TaskStatus::paused: return QStringLiteral("已暂停");
    case TaskStatus::timeout: return QStringLiteral("已超时");
    case TaskStatus::cancelled: return QStringLiteral("已取消");
    }
    return {};
}

QColor previewStatusColor(TaskStatus status)
{
    switch (status) {
    case TaskStatus::scheduled: return QColor(0x21, 0x96, 0xF3);
    case TaskStatus::inProgress: return QColor(0xFF, 0x98, 0x00);
    case TaskStatus::completed: return QColor(0x4C, 0xAF, 0x50);
    case TaskStatus::failed: return QColor(0xF4, 0x43, 0x36);
    case TaskStatus::timeout: return QColor(0xFF, 0x57, 0x22);
    case TaskStatus::paused:
    case TaskStatus::cancelled: return QColor(0x9E, 0x9E, 0x9E);
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

double previewProgressFraction(TaskStatus status, double progress)
{
    // Checked first, so a finished task shows a full bar whatever progress was stored with it.
    if (status == TaskStatus::completed)
        return 1.0;
    // Written as a negation so that NaN, for which the comparison is false, also becomes 0. A
    // plain `progress < 0.0` would let it through.
    if (!(progress >= 0.0))
        return 0.0;
    return std::min(progress, 1.0);
}

QString progressPercentText(double fraction)
{
    // The cast cuts and does not round: 0.999 reads 99%.
    return QString::number(qint64(fraction * 100.0)) + QStringLiteral("%");
}

QString taskPlatformLabel(const QString& platform)
{
    static const std::pair<const char*, const char*> kLabels[] = {
        {"weibo", "微博"},     {"wechat", "微信"},          {"bilibili", "B站"},
        {"douyin", "抖音"},    {"toutiao", "头条"},         {"xiaohongshu", "小红书"},
        {"baijiahao", "百家号"}, {"zhihu", "知乎"},          {"kuaishou", "快手"},
    };
    for (const auto& [key, label] : kLabels) {
        // The comparison is case-sensitive, so "Weibo" is not matched and comes back unchanged.
        if (platform == QLatin1String(key))
            return QString::fromUtf8(label);
    }
    return platform;
}

LogTone logLineTone(const QString& line)
{
    // The order of the checks decides when a line holds several of the words: one with both 完成 and
    // 失败 is an error, one with 警告 and 成功 a warning.
    if (line.contains(QStringLiteral("错误")) || line.contains(QStringLiteral("失败")))
        return LogTone::error;
    if (line.contains(QStringLiteral("警告")))
        return LogTone::warning;
    if (line.contains(QStringLiteral("成功")) || line.contains(QStringLiteral("完成")))
        return LogTone::success;
    return LogTone::neutral;
}

QString executionLogLineText(const QString& line)
{
    // Empty words are kept by the split, so joining with one space at the end restores runs of
    // spaces as they were.
    QStringList words = line.split(QLatin1Char(' '));
    // Looking for a T is a cheap filter before the parse. A first word such as "Task" passes it,
    // fails to parse as a time and stays as it is.
    if (!words.isEmpty() && words.front().contains(QLatin1Char('T'))) {
        const QDateTime at = QDateTime::fromString(words.front(), Qt::ISODateWithMs);
        if (at.isValid())
            words.front() = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Every word is tried, wherever it stands in the line; one that is no wire name of a status is
    // left alone.
    for (QString& word : words)
        if (const std::optional<TaskStatus> status = tryFromWire<TaskStatus>(word))
            word = previewStatusLabel(*status);
    return words.join(QLatin1Char(' '));
}

// --- list ----------------------------------------------------------------------------------

QString listStatusWord(TaskStatus status)
{
    // The list has its own words and shades, separate from the preview's: scheduled reads 待执行 here
    // and 计划中 there. A change to one set does not reach the other.
    switch (status) {
    case TaskStatus::scheduled: return QStringLiteral("待执行");
    case TaskStatus::inProgress: return QStringLiteral("执行中");
    case TaskStatus::completed: return QStringLiteral("已完成");
    case TaskStatus::failed: return QStringLiteral("失败");
    case TaskStatus::paused: return QStringLiteral("已暂停");
    case TaskStatus::timeout: return QStringLiteral("已超时");
    case TaskStatus::cancelled: return QStringLiteral("已取消");
    }
    return {};
}

QColor listStatusColor(TaskStatus status)
{
    switch (status) {
    case TaskStatus::scheduled: return QColor(0x00, 0x7A, 0xFF);
    case TaskStatus::inProgress: return QColor(0xFF, 0x95, 0x00);
    case TaskStatus::completed: return QColor(0x34, 0xC7, 0x59);
    case TaskStatus::failed: return QColor(0xFF, 0x3B, 0x30);
    case TaskStatus::timeout: return QColor(0xFF, 0xCC, 0x00);
    case TaskStatus::paused:
    case TaskStatus::cancelled: return QColor(0x8E, 0x8E, 0x93);
    }
    return QColor(0x8E, 0x8E, 0x93);
}

// A failed run (one the application's end cut off, say) can be run again by hand.
bool canRunTask(const PlannedTask& task)
{
    return task.status == TaskStatus::scheduled || task.status == TaskStatus::paused || task.status == TaskStatus::failed;
}

bool isOverdue(const PlannedTask& task, const QDateTime& now)
{
    // msecsTo() is positive when the planned time lies in the past. The comparison is strict:
    // 300'000 ms late is not yet overdue, 300'001 ms is. An invalid time gives 0 and so is not
    // overdue.
    return task.status == TaskStatus::scheduled && task.scheduledTime.msecsTo(now) > kOverdueSeconds * 1000;
}

std::vector<TaskAction> taskActions(TaskStatus status)
{
    std::vector<TaskAction> actions;
    // The same three statuses as in canRunTask(); change both together so that the menu and that
    // check agree.
    if (status == TaskStatus::scheduled || status == TaskStatus::paused || status == TaskStatus::failed)
        actions.push_back(TaskAction::execute);
    if (status == TaskStatus::scheduled || status == TaskStatus::inProgress)
        actions.push_back(TaskAction::cancel);
    // A running task can be cancelled but not removed, so inProgress offers cancel alone, while
    // scheduled offers all three actions.
    if (status != TaskStatus::inProgress)
        actions.push_back(TaskAction::remove);
    return actions;
}

QString taskActionLabel(TaskAction action)
{
    switch (action) {
    case TaskAction::execute: return QStringLiteral("立即执行");
    case TaskAction::cancel: return QStringLiteral("取消任务");
    case TaskAction::remove: return QStringLiteral("删除任务");
    }
    return {};
}

// --- scheduled card ------------------------------------------------------------------------

ScheduledCountdown scheduledCountdown(qint64 remainingMicros)
{
    ScheduledCountdown out;
    // Any negative value counts as overdue here, whereas nextTaskCountdown() waits for a whole
    // second.
    out.overdue = remainingMicros < 0;
    // The boxes show the distance to the planned time in either direction, so they count up again
    // once it has passed.
    const qint64 t = remainingMicros < 0 ? -remainingMicros : remainingMicros;
    const qint64 days = t / 86'400'000'000LL;
    const qint64 wholeHours = t / 3'600'000'000LL;
    // Each part subtracts what the larger units already cover: 93'784'000'000 µs holds 26 whole
    // hours, less 24 for the one day, which leaves 2.
    const qint64 hours = wholeHours - 24 * days;
    const qint64 wholeMinutes = t / 60'000'000LL;
    const qint64 minutes = wholeMinutes - 60 * wholeHours;
    const qint64 seconds = t / 1'000'000LL - 60 * wholeMinutes;
    // There are three boxes either way; from one day on, the days push out the seconds. The span
    // above reads 01天 02时 03分.
    if (days < 1)
        out.boxes = {{twoDigits(hours), QStringLiteral("时")}, {twoDigits(minutes), QStringLiteral("分")},
                     {twoDigits(seconds), QStringLiteral("秒")}};
    else
        out.boxes = {{twoDigits(days), QStringLiteral("天")}, {twoDigits(hours), QStringLiteral("时")},
                     {twoDigits(minutes), QStringLiteral("分")}};
    return out;
}

// --- detail area ---------------------------------------------------------------------------

DetailChoice chooseDetail(const TaskRunnerState& state, const std::optional<PlannedTask>& previewTask,
                          const std::optional<PlannedTask>& nextScheduledTask)
{
    if (state.isRunning && state.currentTask)
        return {DetailKind::running, std::nullopt};
    if (!previewTask) {
        // A run whose task is not known gets the placeholder, since a countdown to the next run
        // would mislead while one is going on.
        if (!state.isRunning && state.nextRunTime)
            return {DetailKind::upcoming, std::nullopt};
        return {DetailKind::placeholder, std::nullopt};
    }
    // The previewed task is a copy that may be older than the list, so the list's entry decides
    // first. A task no longer listed is judged by the copy.
    const PlannedTask* found = findTask(state.tasks, previewTask->id);
    const PlannedTask listed = found ? *found : *previewTask;
    if (listed.status != TaskStatus::scheduled)
        return {DetailKind::preview, listed};
    // Here the list says scheduled, or has no entry. A copy with another status is still shown as
    // a preview.
    if (previewTask->status != TaskStatus::scheduled)
        return {DetailKind::preview, previewTask};
    // The upcoming view already stands for the next task due, so previewing that task leads there
    // and not to a card of its own.
    if (nextScheduledTask && nextScheduledTask->id == previewTask->id)
        return {DetailKind::upcoming, std::nullopt};
    return {DetailKind::scheduled, previewTask};
}

bool dayHasChanged(const QDateTime& lastSeen, const QDateTime& now)
{
    // Compares calendar dates, not elapsed time: from 23:59 to 00:01 the day has changed after two
    // minutes.
    return now.date() > lastSeen.date();
}

} // namespace ltt::tasks::runner
