/*
 * Computes what the task views show from plain values: labels, offered actions, colours, layout
 * figures, summaries, point totals, history rows and time texts. No function here builds a widget
 * or changes its input. Width, current time and animation progress come in as arguments, so
 * callers decide when to ask again. The studio summary and the history look only at a task's first
 * assignment and handle a task that has none.
 */
#include "studio/tasks/board/task_board_values.h"

#include "studio/tasks/board/task_board_palette.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ltt::studio::tasks {

QString taskActionLabel(TaskAction action)
{
    switch (action) {
    case TaskAction::start: return QStringLiteral("启动");
    case TaskAction::pause: return QStringLiteral("暂停");
    case TaskAction::resume: return QStringLiteral("继续");
    case TaskAction::cancel: return QStringLiteral("取消");
    case TaskAction::delete_: return QStringLiteral("删除");
    }
    return {};
}

// No status yields resume or cancel: a paused task is offered start, the same as one merely
// assigned. A running task has to be paused before delete appears.
std::vector<TaskAction> availableTaskActions(GlobalTaskStatus status)
{
    switch (status) {
    case GlobalTaskStatus::assigned:
    case GlobalTaskStatus::paused: return {TaskAction::start, TaskAction::delete_};
    case GlobalTaskStatus::started:
    case GlobalTaskStatus::inProgress: return {TaskAction::pause};
    case GlobalTaskStatus::draft:
    case GlobalTaskStatus::completed:
    case GlobalTaskStatus::failed:
    case GlobalTaskStatus::cancelled: return {TaskAction::delete_};
    }
    return {};
}

// Each upper bound belongs to the next colour: 29.9 is red, 30 amber, 70 blue, and only 100 or
// more is green.
QColor taskProgressColor(double progress)
{
    if (progress < 30)
        return rgbColour(0xEF4444);
    if (progress < 70)
        return rgbColour(0xF59E0B);
    if (progress < 100)
        return rgbColour(0x3B82F6);
    return rgbColour(0x10B981);
}

QString progressBadgeText(double progress)
{
    // Halves round away from zero, so 69.5 reads 70%. taskProgressColor compares the unrounded
    // value: 99.6 reads 100% here but is still blue there.
    return QStringLiteral("进度") + QString::number(qint64(std::llround(progress))) + QStringLiteral("%");
}

// The tests rely on ascending order, as each assumes the earlier ones failed. The first bound is
// inclusive and the others are not: 1080 still gives the small card, 1081 the medium one, and 1440
// already falls in the next step.
TaskListLayout taskListLayout(int w)
{
    if (w <= 1080)
        return {1, 6, TaskCardSize::small};
    if (w < 1440)
        return {1, 8, TaskCardSize::medium};
    if (w < 1920)
        return {2, 12, TaskCardSize::medium};
    if (w < 2440)
        return {3, 16, TaskCardSize::large};
    if (w < 2800)
        return {4, 16, TaskCardSize::large};
    if (w < 3120)
        return {5, 16, TaskCardSize::large};
    return {6, 20, TaskCardSize::large};
}

Json ExecutingStudioSummary::toJson() const
{
    return Json {{"id", toStd(id)}, {"name", toStd(name)}, {"status", toStd(status)}, {"member_count", memberCount}};
}

// Gives nothing when the task has no assignment or the first one's studio is not a JSON object;
// the lookups below need an object.
std::optional<ExecutingStudioSummary> executingStudioSummary(const GlobalTask& task)
{
    if (task.assignments.empty() || !task.assignments.front().studio.is_object())
        return std::nullopt;
    const Json& studio = task.assignments.front().studio;
    ExecutingStudioSummary summary;
    const auto id = studio.find("id");
    // A numeric id such as 42 becomes the text 42. Strings are taken out directly because dump
    // would wrap them in quotes.
    if (id != studio.end())
        summary.id = id->is_string() ? toQString(id->get<std::string>()) : toQString(id->dump());
    summary.name = jsonString(studio, "name");
    summary.status = jsonString(studio, "status", QStringLiteral("active"));
    // An unknown status becomes active, in line with the fallback of studioStatusLabel and
    // studioStatusColor.
    if (summary.status != QLatin1String("paused") && summary.status != QLatin1String("archived"))
        summary.status = QStringLiteral("active");
    const auto members = studio.find("members");
    // A members entry that is missing or not an array counts as 0.
    summary.memberCount = members != studio.end() && members->is_array() ? qint64(members->size()) : 0;
    return summary;
}

QString studioStatusLabel(const QString& wireStatus)
{
    if (wireStatus == QLatin1String("paused"))
        return QStringLiteral("暂停");
    if (wireStatus == QLatin1String("archived"))
        return QStringLiteral("已归档");
    return QStringLiteral("活跃");
}

QColor studioStatusColor(const QString& wireStatus)
{
    if (wireStatus == QLatin1String("paused"))
        return rgbColour(0xF59E0B);
    if (wireStatus == QLatin1String("archived"))
        return rgbColour(0x6B7280);
    return rgbColour(0x10B981);
}

QString studioCreditText(const QString& studioName)
{
    return QStringLiteral("任务由 “") + studioName + QStringLiteral("” 工作室创作");
}

QVariantMap taskResultsArguments(const GlobalTask& task, std::optional<TaskDetailReturnSource> returnSource,
                                 const std::optional<QString>& studioId)
{
    QVariantMap arguments {{QStringLiteral("taskId"), task.id}, {QStringLiteral("taskTitle"), task.title}};
    // Optional keys are left out rather than inserted empty, so a reader can test for their
    // presence. The source travels as its enum type and has to be read back as such.
    if (returnSource)
        arguments.insert(QStringLiteral("returnSource"), QVariant::fromValue(*returnSource));
    if (studioId)
        arguments.insert(QStringLiteral("studioId"), *studioId);
    return arguments;
}

// Without a knowledge core only the average is set, and the other figures keep their defaults.
// Otherwise a total of 30 over three artifacts gives an average of 10.0, and a type holding 12 of
// those points a share of 40.0.
TaskPointsFigures taskPointsFigures(const GlobalTask& task)
{
    TaskPointsFigures figures;
    if (!task.knowledgeCore) {
        figures.average = QStringLiteral("0");
        return figures;
    }
    const auto& artifacts = task.knowledgeCore->artifacts;
    figures.total = task.knowledgeCore->totalDeductionPower();
    figures.count = qint64(artifacts.size());
    // An empty artifact list would divide by zero, so it gets a plain 0.
    figures.average = figures.count == 0 ? QStringLiteral("0")
                                         : QString::number(double(figures.total) / double(figures.count), 'f', 1);
    for (const KnowledgeArtifact& artifact : artifacts) {
        const QString label = enumInfo(artifact.type).label;
        // Rows are matched by label, so types with the same label share a row that keeps the first
        // one's type. Rows stand in order of first appearance.
        auto row = std::find_if(figures.byType.begin(), figures.byType.end(),
                                [&](const TaskPointsByType& r) { return r.label == label; });
        // Inserting may move the vector's storage, so the iterator has to be taken from the result
        // of insert before points are added.
        if (row == figures.byType.end())
            row = figures.byType.insert(figures.byType.end(), TaskPointsByType {artifact.type, label, 0, {}});
        row->points += artifact.finalDeductionPower;
    }
    for (TaskPointsByType& row : figures.byType) {
        row.share = figures.total < 1 ? QStringLiteral("0")
                                      : QString::number(double(row.points) / double(figures.total) * 100.0, 'f', 1);
    }
    return figures;
}

// Entries come in a fixed order and are not sorted by time. Creation is listed in every case, the
// others only when their time is valid.
std::vector<TaskHistoryEntry> taskHistoryEntries(const GlobalTask& task)
{
    const QColor grey = rgbColour(0x6B7280);
    const QColor green = rgbColour(0x10B981);
    const QColor red = rgbColour(0xEF4444);
    std::vector<TaskHistoryEntry> entries {{TaskHistoryKind::created, QStringLiteral("任务创建"), task.createdAt, grey,
                                            QStringLiteral("assets/icons/tasks/history_created.svg")}};
    if (task.assignments.empty())
        return entries;
    const TaskAssignment& first = task.assignments.front();
    if (first.startedAt.isValid())
        entries.push_back({TaskHistoryKind::started, QStringLiteral("任务开始"), first.startedAt, green,
                           QStringLiteral("assets/icons/tasks/history_started.svg")});
    if (first.completedAt.isValid())
        entries.push_back({TaskHistoryKind::completed, QStringLiteral("任务完成"), first.completedAt, green,
                           QStringLiteral("assets/icons/tasks/history_completed.svg")});
    // The first assignment's last activity serves as the time of the failure, and the task's own
    // status decides whether there is one.
    if (task.status == GlobalTaskStatus::failed && first.lastActivityAt.isValid())
        entries.push_back({TaskHistoryKind::failed, QStringLiteral("任务失败"), first.lastActivityAt, red,
                           QStringLiteral("assets/icons/tasks/history_failed.svg")});
    return entries;
}

// Units are whole and rounded down: 23 h 59 min reads as 23 hours, 13 days as one week, 45 days as
// one month and 364 days as 12 months. An invalid time gives 0 seconds and reads as just now.
QString formatRelativeTime(const QDateTime& time, const QDateTime& now)
{
    // A clock that runs behind the server's would otherwise read "-2小时前".
    const qint64 seconds = std::max<qint64>(0, time.toLocalTime().secsTo(now.toLocalTime()));
    const qint64 days = seconds / 86400;
    if (days == 0) {
        if (const qint64 hours = seconds / 3600; hours != 0)
            return QString::number(hours) + QStringLiteral("小时前");
        if (const qint64 minutes = seconds / 60; minutes >= 1)
            return QString::number(minutes) + QStringLiteral("分钟前");
        return QStringLiteral("刚刚");
    }
    if (days < 7)
        return QString::number(days) + QStringLiteral("天前");
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral("周前");
    if (days < 365)
        return QString::number(days / 30) + QStringLiteral("个月前");
    return QString::number(days / 365) + QStringLiteral("年前");
}

QString formatHistoryTime(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = time.toLocalTime();
    const QDateTime today = now.toLocalTime();
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    // Strictly after local midnight only the clock is shown; midnight itself gets the date form.
    if (local > QDateTime(today.date(), QTime(0, 0)))
        return clock;
    const QDate date = local.date();
    // Month and day are not padded, as in 3/5 09:07. Another year drops the clock: 2023/12/31.
    if (date.year() == today.date().year())
        return QStringLiteral("%1/%2 %3").arg(date.month()).arg(date.day()).arg(clock);
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

// Each dot starts 0.2 of a cycle after the one before and takes half a cycle to fade in. At cycle
// 0.45, dot 1 is at (0.45 - 0.2) / 0.5 = 0.5, halfway. Counting from 0, dot 2 is full at 0.9; a
// dot 3 would need 1.1.
double workingDotOpacity(int dot, double cycle)
{
    static const QEasingCurve curve = cubicBezier(0.42, 0, 0.58, 1);
    const double begin = 0.2 * dot;
    // The clamp holds a dot at 0 before its start and at 1 after its end.
    const double t = std::clamp((cycle - begin) / 0.5, 0.0, 1.0);
    return curve.valueForProgress(t);
}

} // namespace ltt::studio::tasks
