#pragma once

// The rules behind the runner's panel, its header control, the task preview, today's list and
// the scheduled-task card: what a countdown reads, which words and colours a status takes, which
// actions a task offers and what the panel's detail area shows. Pure functions of their inputs,
// so the widgets only lay out what these answer.

#include "tasks/planned_task.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::tasks {
struct TaskRunnerState;
}

namespace ltt::tasks::runner {

// --- header control ----------------------------------------------------------------------------

struct HeaderCountdown {
    QString text;     // the chip: "2d", "1:05", "04:07", "即将"
    QString sentence; // "下一个任务将在 1小时5分钟9秒 后执行", or "即将执行"
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    friend bool operator==(const HeaderCountdown&, const HeaderCountdown&) = default;
};
// `remainingMicros` is the next run time minus now; a time one whole second or more in the past
// reads "即将".
HeaderCountdown nextTaskCountdown(qint64 remainingMicros);

// The pending badge: the count for 1 to 9, "9+" from 10; empty for none.
QString pendingBadgeText(int pending);

struct RunChip {
    QString icon;
    QString label;
    // None: the theme's primary colour.
    std::optional<QColor> color;
};
RunChip runChip(TaskExecutionStep step, bool hasCurrentTask);

// One box of the bubble's countdown: the number as shown and its unit.
struct CountdownBox {
    QString number;
    QString unit;
    friend bool operator==(const CountdownBox&, const CountdownBox&) = default;
};
// None when every part is 0.
std::vector<CountdownBox> bubbleCountdownBoxes(const HeaderCountdown& countdown);

struct BubbleInputs {
    bool isRunning = false;
    bool isLoading = false;
    int pendingCount = 0;
    bool hasNextRunTime = false;
    std::optional<PlannedTask> currentTask;
    TaskExecutionStep runStatus = TaskExecutionStep::none;
    QString nextVirtualHumanName;
};
QString bubbleTitle(const BubbleInputs& inputs);

// Whether a runner message reads as an error: it contains "错误" or "失败".
bool isRunnerErrorMessage(const QString& message);

// --- detail preview ----------------------------------------------------------------------------

QString previewStatusLabel(TaskStatus status);
QColor previewStatusColor(TaskStatus status);
// The icon of a status, in the preview's status card and on the list's rows.
QString taskStatusIcon(TaskStatus status);
// Completed is always 1; otherwise the progress limited to 0…1.
double previewProgressFraction(TaskStatus status, double progress);
// The whole part of fraction × 100 and "%".
QString progressPercentText(double fraction);
// The platform's name for the keys it knows (compared for equality); any other key unchanged.
QString taskPlatformLabel(const QString& platform);

enum class LogTone { error, warning, success, neutral };
LogTone logLineTone(const QString& line);
// A stored log line as the user reads it: a leading ISO 8601 time in local time
// ("2024-05-01 10:00:05"), and a status word of the wire ("inProgress") as its label ("进行中").
QString executionLogLineText(const QString& line);

// --- today's list ------------------------------------------------------------------------------

inline constexpr qint64 kOverdueSeconds = 300;

QString listStatusWord(TaskStatus status);
QColor listStatusColor(TaskStatus status);
bool canRunTask(const PlannedTask& task);
// Scheduled, and planned more than five minutes before now.
bool isOverdue(const PlannedTask& task, const QDateTime& now);

enum class TaskAction { execute, cancel, remove };
// The menu of a row, in order.
std::vector<TaskAction> taskActions(TaskStatus status);
QString taskActionLabel(TaskAction action);

// --- scheduled card ----------------------------------------------------------------------------

struct ScheduledCountdown {
    bool overdue = false;
    std::vector<CountdownBox> boxes; // 天 时 分 with days, else 时 分 秒
};
ScheduledCountdown scheduledCountdown(qint64 remainingMicros);

// --- the panel's detail area -------------------------------------------------------------------

enum class DetailKind { running, upcoming, placeholder, preview, scheduled };
struct DetailChoice {
    DetailKind kind = DetailKind::placeholder;
    std::optional<PlannedTask> task; // for preview and scheduled
};
// The running view wins whenever a task runs, whatever the list holds or the preview shows.
DetailChoice chooseDetail(const TaskRunnerState& state, const std::optional<PlannedTask>& previewTask,
                          const std::optional<PlannedTask>& nextScheduledTask);

// Whether `now` lies on a later calendar day than `lastSeen` (a clock set back never does).
bool dayHasChanged(const QDateTime& lastSeen, const QDateTime& now);

} // namespace ltt::tasks::runner
