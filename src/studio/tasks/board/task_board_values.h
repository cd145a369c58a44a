#pragma once

// What the task cards and the preview panel compute from a task before they draw it: the actions
// a status allows, the colours of progress, the layout a window width asks for, the executing
// studio, the points figures, the history entries and the two time formats. No widgets, so every
// rule is checked without a window.

#include "shell/route_table.h"
#include "studio/tasks/global_task.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace ltt::studio::tasks {

enum class TaskAction { start, pause, resume, cancel, delete_ };

QString taskActionLabel(TaskAction action);
// The actions a card offers for a status, in order; a paused task continues with start.
std::vector<TaskAction> availableTaskActions(GlobalTaskStatus status);

// Red below 30, orange below 70, blue below 100, green from 100: the exact value decides.
QColor taskProgressColor(double progress);
// "进度" + the nearest whole number + "%".
QString progressBadgeText(double progress);

enum class TaskCardSize { small, medium, large };

struct TaskListLayout {
    int columns = 1;
    int spacing = 6;
    TaskCardSize cardSize = TaskCardSize::small;
    friend bool operator==(const TaskListLayout&, const TaskListLayout&) = default;
};
// By the width of the application window, not of the list.
TaskListLayout taskListLayout(int windowWidth);

// The studio of the task's first assignment, when that assignment carries its record.
struct ExecutingStudioSummary {
    QString id;
    QString name;
    QString status; // wire value: "active", "paused" or "archived"
    qint64 memberCount = 0;

    Json toJson() const;
    friend bool operator==(const ExecutingStudioSummary&, const ExecutingStudioSummary&) = default;
};
std::optional<ExecutingStudioSummary> executingStudioSummary(const GlobalTask& task);
// "活跃" green, "暂停" orange, "已归档" grey; an unknown status reads as active.
QString studioStatusLabel(const QString& wireStatus);
QColor studioStatusColor(const QString& wireStatus);
// "任务由 “" + name + "” 工作室创作"
QString studioCreditText(const QString& studioName);

// The route arguments of a task's results page.
QVariantMap taskResultsArguments(const GlobalTask& task, std::optional<TaskDetailReturnSource> returnSource,
                                 const std::optional<QString>& studioId);

struct TaskPointsByType {
    KnowledgeArtifactType type = KnowledgeArtifactType::scratchpad;
    QString label;
    qint64 points = 0;
    QString share; // percent of the total with one decimal, "0" when the total is below 1
    friend bool operator==(const TaskPointsByType&, const TaskPointsByType&) = default;
};

struct TaskPointsFigures {
    qint64 total = 0;
    qint64 count = 0;
    QString average; // one decimal, "0" without outputs
    std::vector<TaskPointsByType> byType; // in order of first appearance
    friend bool operator==(const TaskPointsFigures&, const TaskPointsFigures&) = default;
};
TaskPointsFigures taskPointsFigures(const GlobalTask& task);

enum class TaskHistoryKind { created, started, completed, failed };

struct TaskHistoryEntry {
    TaskHistoryKind kind = TaskHistoryKind::created;
    QString title;
    QDateTime time;
    QColor colour;
    QString icon;
    friend bool operator==(const TaskHistoryEntry&, const TaskHistoryEntry&) = default;
};
// Not sorted by time: a failed task that also has a completion time shows both entries.
std::vector<TaskHistoryEntry> taskHistoryEntries(const GlobalTask& task);

// "刚刚", "N分钟前", "N小时前", "N天前", "N周前", "N个月前", "N年前", counted from `now`; a time
// ahead of the clock reads "刚刚".
QString formatRelativeTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());
// "09:05" after today's midnight, "3/7 14:30" earlier this year, else "2024/12/1".
QString formatHistoryTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// The working indicator's dot i (0 to 2) at the point t (0 to 1) of its cycle: fading in with an
// ease-in-out cubic curve over 0.2·i … 0.5 + 0.2·i.
double workingDotOpacity(int dot, double cycle);

} // namespace ltt::studio::tasks
