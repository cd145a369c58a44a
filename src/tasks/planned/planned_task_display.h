#pragma once

// How every planned-task view shows a task: the label and colour of its status, the short label
// and colour of a platform, the colour of an execution log line, the texts of days and times,
// and which actions the task panel offers for a status.

#include "models/enums.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace ltt::tasks::planned {

QString taskStatusLabel(TaskStatus status);
QColor taskStatusColor(TaskStatus status);

// The first platform key of the table that `text` contains decides; none: the text itself, grey.
QString taskPlatformLabel(const QString& text);
QColor taskPlatformColor(const QString& text);

// Red for errors and failures, orange for warnings, green for success; otherwise `plainText`.
QColor logEntryColor(const QString& line, const QColor& plainText);

// "周一" … "周日" for Monday 1 … Sunday 7.
QString weekdayLabel(int dayOfWeek);
// "2025年03月07日 (周五)".
QString formatDayWithWeekday(const QDate& date);
// "今天", "明天", "昨天", else "3月7日".
QString dayGroupLabel(const QDate& date, const QDate& today);
// "今天 09:05", "明天 09:05", else "3月7日 09:05".
QString taskTimeLabel(const QDateTime& time, const QDate& today);

bool isWeekend(const QDate& date);
// "2025-3-7": the stable key of a day's cell.
QString cellKeyFor(const QDate& date);

// The task panel's header actions for a status; the runner panel is offered only for a task of today.
struct TaskPanelActions {
    bool edit = false;
    bool showRunner = false;
    bool viewDetails = false;
    bool remove = true;
    bool close = true;
    friend bool operator==(const TaskPanelActions&, const TaskPanelActions&) = default;
};
TaskPanelActions taskPanelActions(TaskStatus status, bool isToday);

// "进度: 46%" for 0.456 (halves up); empty unless the task is in progress with progress above 0.
QString taskPanelProgressText(TaskStatus status, double progress);
// The detail dialog's whole percent: completed counts as 100, else progress clamped, truncated.
int taskDetailPercent(TaskStatus status, double progress);

} // namespace ltt::tasks::planned
