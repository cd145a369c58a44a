#pragma once

// A planned creation task as the back end stores it and the runner and the calendar keep it.
// Times are held in local time; the wire form of a time sent back is the instant in UTC+8.

#include "models/api_result.h"
#include "models/enums.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ltt::tasks {

// The phase of the one task the runner executes. `creating` is listed last although it lies
// between executing and completed in time. Never sent on the wire.
LTT_ENUM(TaskExecutionStep, none, starting, executing, completed, failed, timeout, creating)

// How the back end's task records read: a missing or null key leaves the member as it starts, a
// value of another kind fails in the runner's words ("字段 title 应为文本"), a map may arrive as
// the JSON text of one, times are read into local time. Written, the record is the log form:
// times as local text without a zone, the status in its text form ("TaskStatus.inProgress").
struct TaskRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string missing(std::string_view key, record::Expect expected);
    static std::string notAnObject(std::string_view readName);
    static QDateTime time(std::string_view key, const Json& value);
    static Json timeJson(const QDateTime& time);
    static Json enumJson(TaskStatus status);
};

// The creation settings, in the order the log form and the request bodies share: from
// shouldPublish to imageGenerationSettings (the optional ids and settings only when present).
#define LTT_TASK_CREATION_SETTINGS                                                                  \
    LTT_COLUMN(shouldPublish, "shouldPublish"),                                                     \
    LTT_COLUMN(targetPlatformIds, "targetPlatformIds"),                                             \
    LTT_COLUMN(targetAccountIds, "targetAccountIds"),                                               \
    LTT_COLUMN(templateId, "templateId", ::ltt::record::omitWhenAbsent),                            \
    LTT_COLUMN(domainId, "domainId", ::ltt::record::omitWhenAbsent),                                \
    LTT_COLUMN(subDomainId, "subDomainId", ::ltt::record::omitWhenAbsent),                          \
    LTT_COLUMN(trackId, "trackId", ::ltt::record::omitWhenAbsent),                                  \
    LTT_COLUMN(creationConfigs, "creationConfigs", ::ltt::record::jsonInText),                      \
    LTT_COLUMN(creationCategories, "creationCategories", ::ltt::record::jsonInText),                \
    LTT_COLUMN(webSearchEnabled, "webSearchEnabled"),                                               \
    LTT_COLUMN(imageGenerationEnabled, "imageGenerationEnabled"),                                   \
    LTT_COLUMN(imageGenerationSettings, "imageGenerationSettings", ::ltt::record::jsonInText,       \
               ::ltt::record::omitWhenAbsent)

struct PlannedTask {
    QString id;
    QString title;
    QDateTime scheduledTime;
    TaskStatus status = TaskStatus::scheduled;
    double progress = 0.0;
    std::optional<QString> virtualHumanId;
    std::optional<QDateTime> lastExecutionTime;
    std::optional<Json> executionResult; // an object
    QStringList executionLogs;
    bool shouldPublish = false;
    QStringList targetPlatformIds;
    QStringList targetAccountIds;
    std::optional<QString> templateId;
    std::optional<QString> domainId;
    std::optional<QString> subDomainId;
    std::optional<QString> trackId;
    Json creationConfigs = Json::object();
    Json creationCategories = Json::object();
    bool webSearchEnabled = false;
    bool imageGenerationEnabled = false;
    std::optional<Json> imageGenerationSettings; // an object
    std::optional<QString> memoryPrompt;

    // Fails for a record without a readable scheduledTime or with a field of the wrong JSON type.
    static Result<PlannedTask> fromJson(const Json& json);

    [[nodiscard]] PlannedTask withStatus(TaskStatus next) const
    {
        PlannedTask copy = *this;
        copy.status = next;
        return copy;
    }

    LTT_RECORD(PlannedTask, TaskRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(scheduledTime, "scheduledTime", record::required),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(progress, "progress"),
               LTT_COLUMN(virtualHumanId, "virtualHumanId"),
               LTT_COLUMN(lastExecutionTime, "lastExecutionTime"),
               LTT_COLUMN(executionResult, "executionResult", record::jsonInText),
               LTT_COLUMN(executionLogs, "executionLogs"),
               LTT_TASK_CREATION_SETTINGS,
               LTT_COLUMN(memoryPrompt, "memoryPrompt", record::omitWhenAbsent))
    friend bool operator==(const PlannedTask&, const PlannedTask&) = default;
};

// The task of `tasks` with `id`, or null. The pointer lives as long as the list is left alone.
[[nodiscard]] const PlannedTask* findTask(const std::vector<PlannedTask>& tasks, const QString& id);

// The status whose name equals `name` exactly ("inProgress"); anything else is `scheduled`.
TaskStatus taskStatusFromName(const QString& name);

// The task for log lines only (never sent): keys in field order, times as local ISO text
// without a zone, the status in its text form.
Json plannedTaskToJson(const PlannedTask& task);

// The bodies that create and update a task: the scheduled time as taskWireTime writes it, then
// the creation settings; an update also carries the id and the memory prompt.
Json taskCreateBody(const PlannedTask& task);
Json taskUpdateBody(const PlannedTask& task);

// An ISO-8601 text (record::isoTime) to local time: a zoned text is converted, a text without a
// zone is taken as local already. None for anything else.
std::optional<QDateTime> parseTaskTime(const QString& text);

// A scheduled time as request bodies carry it: the instant in UTC+8 with milliseconds, followed
// by "+08:00" ("2024-05-01T10:00:00.000+08:00"), so the instant survives any machine zone.
QString taskWireTime(const QDateTime& time);

// "2024-05": the year and the zero-padded month of the local date.
QString monthKey(const QDate& date);
QString monthKey(const QDateTime& time);

} // namespace ltt::tasks

namespace ltt::tasks {

// How an error reads where the runner and the store show it to the user.
inline QString shownError(const QString& message)
{
    return QStringLiteral("Exception: ") + message;
}

} // namespace ltt::tasks
