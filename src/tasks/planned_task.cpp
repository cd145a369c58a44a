#include "tasks/planned_task.h"

#include "core/formatting.h"
#include "models/record_reading.h"

#include <algorithm>
#include <stdexcept>

namespace ltt::tasks {

namespace {

// Reading fails on the first field of the wrong kind; fromJson turns the throw into its error.
struct TaskReader {
    const Json& json;

    const Json* present(const char* key) const
    {
        const Json& value = jsonMember(json, key);
        return value.is_null() ? nullptr : &value;
    }
    [[noreturn]] static void wrongType(const char* key, const char* wanted)
    {
        throw std::runtime_error(std::string("字段 ") + key + " 应为" + wanted);
    }
    std::optional<QString> optText(const char* key) const
    {
        const Json* value = present(key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            wrongType(key, "文本");
        return toQString(value->get<std::string>());
    }
    QString text(const char* key) const { return optText(key).value_or(QString()); }
    bool flag(const char* key) const
    {
        const Json* value = present(key);
        if (!value)
            return false;
        if (!value->is_boolean())
            wrongType(key, "布尔值");
        return value->get<bool>();
    }
    double number(const char* key) const
    {
        const Json* value = present(key);
        if (!value)
            return 0.0;
        if (!value->is_number())
            wrongType(key, "数字");
        return value->get<double>();
    }
    QStringList texts(const char* key) const
    {
        const Json* value = present(key);
        if (!value)
            return {};
        if (!value->is_array())
            wrongType(key, "文本列表");
        QStringList out;
        for (const Json& item : *value) {
            if (!item.is_string())
                wrongType(key, "文本列表");
            out << toQString(item.get<std::string>());
        }
        return out;
    }
    // An object, or a JSON text that holds one.
    std::optional<Json> optMap(const char* key) const
    {
        const Json* value = present(key);
        if (!value)
            return std::nullopt;
        if (value->is_object())
            return *value;
        if (value->is_string()) {
            auto decoded = parseJson(toQString(value->get<std::string>()));
            if (decoded && decoded->is_object())
                return *decoded;
        }
        wrongType(key, "对象");
    }
    Json map(const char* key) const { return optMap(key).value_or(Json::object()); }
    std::optional<QDateTime> optTime(const char* key) const
    {
        const auto raw = optText(key);
        if (!raw)
            return std::nullopt;
        auto time = parseTaskTime(*raw);
        if (!time)
            throw std::runtime_error(std::string("字段 ") + key + " 不是有效的时间: " + toStd(*raw));
        return time;
    }
};

} // namespace

Result<PlannedTask> PlannedTask::fromJson(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("任务数据不是对象"));
    try {
        const TaskReader r {json};
        PlannedTask task;
        task.id = r.text("id");
        task.title = r.text("title");
        const auto scheduled = r.optTime("scheduledTime");
        if (!scheduled)
            return ApiError(ErrorCode::Internal, QStringLiteral("缺少 scheduledTime"));
        task.scheduledTime = *scheduled;
        task.status = taskStatusFromName(r.text("status"));
        task.progress = r.number("progress");
        task.virtualHumanId = r.optText("virtualHumanId");
        task.lastExecutionTime = r.optTime("lastExecutionTime");
        task.executionResult = r.optMap("executionResult");
        task.executionLogs = r.texts("executionLogs");
        task.shouldPublish = r.flag("shouldPublish");
        task.targetPlatformIds = r.texts("targetPlatformIds");
        task.targetAccountIds = r.texts("targetAccountIds");
        task.templateId = r.optText("templateId");
        task.domainId = r.optText("domainId");
        task.subDomainId = r.optText("subDomainId");
        task.trackId = r.optText("trackId");
        task.creationConfigs = r.map("creationConfigs");
        task.creationCategories = r.map("creationCategories");
        task.webSearchEnabled = r.flag("webSearchEnabled");
        task.imageGenerationEnabled = r.flag("imageGenerationEnabled");
        task.imageGenerationSettings = r.optMap("imageGenerationSettings");
        task.memoryPrompt = r.optText("memoryPrompt");
        return task;
    } catch (const std::exception& error) {
        return ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
    }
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

Json taskTextList(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& item : list)
        out.push_back(toStd(item));
    return out;
}

void putTaskText(Json& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object[key] = toStd(*value);
}

void putCreationSettings(Json& object, const PlannedTask& task)
{
    object["shouldPublish"] = task.shouldPublish;
    object["targetPlatformIds"] = taskTextList(task.targetPlatformIds);
    object["targetAccountIds"] = taskTextList(task.targetAccountIds);
    putTaskText(object, "templateId", task.templateId);
    putTaskText(object, "domainId", task.domainId);
    putTaskText(object, "subDomainId", task.subDomainId);
    putTaskText(object, "trackId", task.trackId);
    object["creationConfigs"] = task.creationConfigs;
    object["creationCategories"] = task.creationCategories;
    object["webSearchEnabled"] = task.webSearchEnabled;
    object["imageGenerationEnabled"] = task.imageGenerationEnabled;
    if (task.imageGenerationSettings)
        object["imageGenerationSettings"] = *task.imageGenerationSettings;
}

QString monthKey(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

QString monthKey(const QDateTime& time)
{
    return monthKey(time.toLocalTime().date());
}

Json plannedTaskToJson(const PlannedTask& task)
{
    const auto localText = [](const QDateTime& time) { return toStd(time.toLocalTime().toString(Qt::ISODateWithMs)); };
    Json out = Json::object();
    out["id"] = toStd(task.id);
    out["title"] = toStd(task.title);
    out["scheduledTime"] = localText(task.scheduledTime);
    out["status"] = toStd(enumTextForm(task.status));
    out["progress"] = task.progress;
    out["virtualHumanId"] = task.virtualHumanId ? Json(toStd(*task.virtualHumanId)) : Json();
    out["lastExecutionTime"] = task.lastExecutionTime ? Json(localText(*task.lastExecutionTime)) : Json();
    out["executionResult"] = task.executionResult.value_or(Json());
    out["executionLogs"] = taskTextList(task.executionLogs);
    putCreationSettings(out, task);
    putTaskText(out, "memoryPrompt", task.memoryPrompt);
    return out;
}

} // namespace ltt::tasks
