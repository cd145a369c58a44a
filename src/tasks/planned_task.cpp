/*
 * Turns task records into JSON and back, and holds the time and month rules that go with them.
 * Reading goes through PlannedTask's column table, with TaskRules supplying error texts and time
 * parsing. Writing uses one of three tables: the full one for the log, and two narrower ones for
 * the create and update bodies, whose rules differ only in how a time is written.
 */
#include "tasks/planned_task.h"

#include "core/formatting.h"
#include "models/record_io.h"

#include <algorithm>

namespace ltt::tasks {

namespace {

// A wrong item inside a text list is reported as the list itself. Kinds not named here read as an
// object.
const char* taskWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "文本";
    case record::Expect::Integer:
    case record::Expect::Real: return "数字";
    case record::Expect::Boolean: return "布尔值";
    case record::Expect::TextList:
    case record::Expect::TextListItem: return "文本列表";
    default: return "对象";
    }
}

// The request bodies carry the scheduled time as the instant in UTC+8.
struct TaskBodyRules : TaskRules {
    // Hides the version in TaskRules, which writes local time without a zone and would lose the
    // instant on the way to the back end.
    static Json timeJson(const QDateTime& time) { return toStd(taskWireTime(time)); }
};

// Adds no members, only another column table over the same task. Status, progress and execution
// fields have no column here and so are never sent.
struct TaskCreateBody : PlannedTask {
    LTT_RECORD_TABLE_NAMED("PlannedTask", TaskCreateBody, TaskBodyRules,
                           LTT_COLUMN(title, "title"),
                           LTT_COLUMN(scheduledTime, "scheduledTime"),
                           LTT_COLUMN(virtualHumanId, "virtualHumanId"),
                           LTT_TASK_CREATION_SETTINGS)
};

// A null persona in an update would wipe the stored one: an update without a persona leaves it.
struct TaskUpdateBody : PlannedTask {
    LTT_RECORD_TABLE_NAMED("PlannedTask", TaskUpdateBody, TaskBodyRules,
                           LTT_COLUMN(id, "id"),
                           LTT_COLUMN(title, "title"),
                           LTT_COLUMN(scheduledTime, "scheduledTime"),
                           LTT_COLUMN(virtualHumanId, "virtualHumanId", record::omitWhenAbsent),
                           LTT_TASK_CREATION_SETTINGS,
                           LTT_COLUMN(memoryPrompt, "memoryPrompt", record::omitWhenAbsent))
};

} // namespace

// Expect::Real for "progress" gives "字段 progress 应为数字". Whether null was allowed does not change
// the text.
std::string TaskRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "字段 " + std::string(key) + " 应为" + taskWord(expected);
}

std::string TaskRules::missing(std::string_view key, record::Expect)
{
    return "缺少 " + std::string(key);
}

std::string TaskRules::notAnObject(std::string_view)
{
    return "任务数据不是对象";
}

// Throws ReadFailure both for a value that is not text and for text that is no time; the second
// message quotes the text received.
QDateTime TaskRules::time(std::string_view key, const Json& value)
{
    if (!value.is_string())
        throw record::ReadFailure(failure(key, record::Expect::Text, true));
    const std::string& raw = value.get_ref<const std::string&>();
    const std::optional<QDateTime> time = parseTaskTime(toQString(raw));
    if (!time)
        throw record::ReadFailure("字段 " + std::string(key) + " 不是有效的时间: " + raw);
    return *time;
}

Json TaskRules::timeJson(const QDateTime& time)
{
    return toStd(time.toLocalTime().toString(Qt::ISODateWithMs));
}

Json TaskRules::enumJson(TaskStatus status)
{
    return toStd(enumTextForm(status));
}

Result<PlannedTask> PlannedTask::fromJson(const Json& json)
{
    return record::read<PlannedTask>(json);
}

const PlannedTask* findTask(const std::vector<PlannedTask>& tasks, const QString& id)
{
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const PlannedTask& task) { return task.id == id; });
    return found != tasks.end() ? &*found : nullptr;
}

TaskStatus taskStatusFromName(const QString& name)
{
    return enumFromName<TaskStatus>(name).value_or(TaskStatus::scheduled);
}

std::optional<QDateTime> parseTaskTime(const QString& text)
{
    const QDateTime time = record::isoTime(text);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

QString taskWireTime(const QDateTime& time)
{
    return toBackendTime(time, true);
}

QString monthKey(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

// The month is that of the local day: 2024-05-31 20:00 UTC on a machine in UTC+8 is 1 June, 04:00,
// and gives "2024-06".
QString monthKey(const QDateTime& time)
{
    return monthKey(time.toLocalTime().date());
}

Json plannedTaskToJson(const PlannedTask& task)
{
    return record::write(task);
}

Json taskCreateBody(const PlannedTask& task)
{
    // The task is copied into the base part of the body type, so that its column table decides
    // which keys are written.
    return record::write(TaskCreateBody {task});
}

Json taskUpdateBody(const PlannedTask& task)
{
    return record::write(TaskUpdateBody {task});
}

} // namespace ltt::tasks
