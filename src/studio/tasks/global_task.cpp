#include "studio/tasks/global_task.h"

#include "models/record_reading.h"

#include <stdexcept>

namespace ltt::studio {

namespace {

// Raised by the readers below and turned into the read's error at its public entry, so that a
// type violation anywhere fails the whole record.
struct TaskReadFailure : std::runtime_error {
    explicit TaskReadFailure(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void failTaskRead(std::string_view key, const char* expected)
{
    throw TaskReadFailure("\"" + std::string(key) + "\" is not " + expected);
}

const Json* taskMember(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The text form of whatever the key holds; "null" for a missing key.
QString idText(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() ? QStringLiteral("null") : valueText(*it);
}

std::optional<QString> optText(const Json& object, std::string_view key)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        failTaskRead(key, "a string");
    return toQString(v->get<std::string>());
}

QString text(const Json& object, std::string_view key)
{
    return optText(object, key).value_or(QString());
}

qint64 integer(const Json& object, std::string_view key, qint64 fallback)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return fallback;
    if (!v->is_number_integer())
        failTaskRead(key, "an integer");
    return v->get<qint64>();
}

std::optional<bool> optFlag(const Json& object, std::string_view key)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        failTaskRead(key, "a boolean");
    return v->get<bool>();
}

bool flag(const Json& object, std::string_view key)
{
    return optFlag(object, key).value_or(false);
}

Json objectCopy(const Json& object, std::string_view key)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        failTaskRead(key, "an object");
    return *v;
}

const Json* optObject(const Json& object, std::string_view key)
{
    const Json* v = taskMember(object, key);
    if (v && !v->is_object())
        failTaskRead(key, "an object");
    return v;
}

QStringList textList(const Json& object, std::string_view key)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        failTaskRead(key, "an array");
    QStringList out;
    for (const Json& item : *v) {
        if (!item.is_string())
            failTaskRead(key, "an array of strings");
        out << toQString(item.get<std::string>());
    }
    return out;
}

// Invalid when absent; `now` for the times that default to the moment of reading.
QDateTime time(const Json& object, std::string_view key, bool defaultNow)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return defaultNow ? QDateTime::currentDateTime() : QDateTime();
    if (!v->is_string())
        failTaskRead(key, "a time");
    const QDateTime t = record::isoTime(toQString(v->get<std::string>()));
    if (!t.isValid())
        failTaskRead(key, "an ISO-8601 time");
    return t;
}

template <typename E>
E enumeration(const Json& object, std::string_view key)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return enumDefault<E>();
    if (!v->is_string())
        failTaskRead(key, "a string");
    return fromWire<E>(toQString(v->get<std::string>()));
}

template <typename T, typename Read>
std::vector<T> objects(const Json& object, std::string_view key, Read read)
{
    const Json* v = taskMember(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        failTaskRead(key, "an array");
    std::vector<T> out;
    for (const Json& item : *v) {
        if (!item.is_object())
            failTaskRead(key, "an array of objects");
        out.push_back(read(item));
    }
    return out;
}

Json optTextJson(const std::optional<QString>& value)
{
    return value ? Json(toStd(*value)) : Json(nullptr);
}

Json textListJson(const QStringList& items)
{
    Json list = Json::array();
    for (const auto& item : items)
        list.push_back(toStd(item));
    return list;
}

Json timeJson(const QDateTime& time)
{
    return time.isValid() ? Json(toStd(serverTimeText(time))) : Json(nullptr);
}

void requireObject(const Json& json)
{
    if (!json.is_object())
        throw TaskReadFailure("the record is not an object");
}

GlobalTask taskFrom(const Json& json);

KnowledgeArtifact artifactFrom(const Json& json)
{
    requireObject(json);
    KnowledgeArtifact a;
    a.id = idText(json, "id");
    a.coreId = idText(json, "core_id");
    a.type = enumeration<KnowledgeArtifactType>(json, "type");
    a.name = text(json, "name");
    a.version = integer(json, "version", 1);
    a.data = objectCopy(json, "data");
    a.contentUrl = optText(json, "content_url");
    a.authorMemberId = idText(json, "author_member_id");
    a.authorNickname = optText(json, "author_nickname");
    a.authorRole = optText(json, "author_role");
    a.finalDeductionPower = integer(json, "final_deduction_power", 0);
    a.createdAt = time(json, "created_at", true);
    a.updatedAt = time(json, "updated_at", true);
    return a;
}

KnowledgeCore coreFrom(const Json& json)
{
    requireObject(json);
    KnowledgeCore c;
    c.id = idText(json, "id");
    c.taskId = idText(json, "task_id");
    c.createdAt = time(json, "created_at", true);
    c.updatedAt = time(json, "updated_at", true);
    c.artifacts = objects<KnowledgeArtifact>(json, "artifacts", artifactFrom);
    return c;
}

AssignmentWorkingData workingDataFrom(const Json& json)
{
    AssignmentWorkingData d;
    d.statusMessage = optText(json, "status_message");
    d.statusUpdatedAt = optText(json, "status_updated_at");
    d.executionStatus = optText(json, "execution_status");
    d.collaborationMode = optText(json, "collaboration_mode");
    return d;
}

TaskAssignment assignmentFrom(const Json& json)
{
    requireObject(json);
    TaskAssignment a;
    a.id = idText(json, "id");
    a.taskId = idText(json, "task_id");
    a.studioId = idText(json, "studio_id");
    a.workflowId = optText(json, "workflow_id");
    a.assignedBy = idText(json, "assigned_by");
    a.assignedAt = time(json, "assigned_at", true);
    a.startedAt = time(json, "started_at", false);
    a.completedAt = time(json, "completed_at", false);
    if (const Json* p = taskMember(json, "progress_percentage")) {
        if (!p->is_number())
            failTaskRead("progress_percentage", "a number");
        a.progressPercentage = p->get<double>();
    }
    a.currentStep = integer(json, "current_step", 0);
    a.totalSteps = integer(json, "total_steps", 0);
    a.assignedMemberIds = textList(json, "assigned_member_ids");
    a.result = objectCopy(json, "result");
    if (const Json* w = optObject(json, "working_data"))
        a.workingData = workingDataFrom(*w);
    a.lastActivityAt = time(json, "last_activity_at", false);
    if (const Json* t = optObject(json, "task"))
        a.task = taskFrom(*t);
    if (const Json* s = optObject(json, "studio"))
        a.studio = *s;
    return a;
}

GlobalTask taskFrom(const Json& json)
{
    requireObject(json);
    GlobalTask t;
    t.id = idText(json, "id");
    t.title = text(json, "title");
    t.description = text(json, "description");
    t.creatorId = idText(json, "creator_id");
    t.type = enumeration<TaskType>(json, "type");
    t.priority = enumeration<TaskPriority>(json, "priority");
    t.complexity = enumeration<TaskComplexity>(json, "complexity");
    t.status = enumeration<GlobalTaskStatus>(json, "status");
    t.requiresInternetAccess = flag(json, "requires_internet_access");
    t.requiresSpecializedKnowledge = flag(json, "requires_specialized_knowledge");
    t.executionModel = optText(json, "execution_model");
    t.isPrimaryModel = optFlag(json, "is_primary_model");
    t.expectedDeliverables = textList(json, "expected_deliverables");
    t.configuration = objectCopy(json, "configuration");
    t.additionalRequirements = objectCopy(json, "additional_requirements");
    t.isTemplate = flag(json, "is_template");
    t.templateCategory = optText(json, "template_category");
    t.templateMetadata = objectCopy(json, "template_metadata");
    t.createdAt = time(json, "created_at", true);
    t.updatedAt = time(json, "updated_at", true);
    t.assignments = objects<TaskAssignment>(json, "assignments", assignmentFrom);
    if (const Json* k = optObject(json, "knowledge_core"))
        t.knowledgeCore = coreFrom(*k);
    return t;
}

// The back end has sent the counts as texts and reals; one odd entry must not lose the page.
std::map<QString, qint64> statusCountsFrom(const Json& json)
{
    std::map<QString, qint64> counts;
    const auto it = json.find("status_counts");
    if (it == json.end() || !it->is_object())
        return counts;
    for (const auto& [key, value] : it->items()) {
        qint64 n = 0;
        if (value.is_number_integer()) {
            n = value.get<qint64>();
        } else if (value.is_number_float()) {
            n = qint64(value.get<double>());
        } else if (value.is_string()) {
            bool ok = false;
            n = toQString(value.get<std::string>()).toLongLong(&ok);
            if (!ok)
                n = 0;
        }
        counts[toQString(key)] = n;
    }
    return counts;
}

GlobalTaskPage pageFrom(const Json& json)
{
    requireObject(json);
    GlobalTaskPage p;
    p.tasks = objects<GlobalTask>(json, "tasks", taskFrom);
    p.totalCount = integer(json, "total_count", 0);
    p.page = integer(json, "page", 1);
    p.pageSize = integer(json, "page_size", GlobalTaskFilter::kPageSize);
    p.hasMore = flag(json, "has_more");
    p.statusCounts = statusCountsFrom(json);
    return p;
}

template <typename T, typename Read>
Result<T> guardedRead(const Json& json, Read read)
{
    try {
        return read(json);
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal, QString::fromUtf8(e.what()));
    }
}

template <typename E>
const TaskEnumInfo& infoOf(const std::vector<TaskEnumInfo>& table, E value)
{
    return table.at(std::size_t(value));
}

} // namespace

const TaskEnumInfo& enumInfo(GlobalTaskStatus value)
{
    static const std::vector<TaskEnumInfo> table = {
        {QStringLiteral("草稿"), 0x6B7280, QStringLiteral("assets/icons/tasks/status_draft.svg")},
        {QStringLiteral("已创建"), 0x6B7280, QStringLiteral("assets/icons/tasks/status_assigned.svg")},
        {QStringLiteral("已开始"), 0xF59E0B, QStringLiteral("assets/icons/tasks/status_started.svg")},
        {QStringLiteral("进行中"), 0xF59E0B, QStringLiteral("assets/icons/tasks/status_in_progress.svg")},
        {QStringLiteral("暂停"), 0xF59E0B, QStringLiteral("assets/icons/tasks/status_paused.svg")},
        {QStringLiteral("已完成"), 0x10B981, QStringLiteral("assets/icons/tasks/status_completed.svg")},
        {QStringLiteral("失败"), 0xEF4444, QStringLiteral("assets/icons/tasks/status_failed.svg")},
        {QStringLiteral("已取消"), 0xEF4444, QStringLiteral("assets/icons/tasks/status_cancelled.svg")},
    };
    return infoOf(table, value);
}

const TaskEnumInfo& enumInfo(TaskType value)
{
    static const std::vector<TaskEnumInfo> table = {
        {QStringLiteral("内容创作"), 0x10B981, QStringLiteral("assets/icons/tasks/type_content_creation.svg")},
        {QStringLiteral("数据分析"), 0x3B82F6, QStringLiteral("assets/icons/tasks/type_data_analysis.svg")},
        {QStringLiteral("设计"), 0xEC4899, QStringLiteral("assets/icons/tasks/type_design.svg")},
        {QStringLiteral("研究"), 0x8B5CF6, QStringLiteral("assets/icons/tasks/type_research.svg")},
        {QStringLiteral("开发"), 0xF59E0B, QStringLiteral("assets/icons/tasks/type_development.svg")},
        {QStringLiteral("营销"), 0xEF4444, QStringLiteral("assets/icons/tasks/type_marketing.svg")},
        {QStringLiteral("其他"), 0x6B7280, QStringLiteral("assets/icons/tasks/type_other.svg")},
    };
    return infoOf(table, value);
}

const TaskEnumInfo& enumInfo(TaskPriority value)
{
    static const std::vector<TaskEnumInfo> table = {
        {QStringLiteral("低"), 0x4CAF50, {}},
        {QStringLiteral("中"), 0xFF9800, {}},
        {QStringLiteral("高"), 0xF44336, {}},
        {QStringLiteral("紧急"), 0x673AB7, {}},
    };
    return infoOf(table, value);
}

const TaskEnumInfo& enumInfo(TaskComplexity value)
{
    static const std::vector<TaskEnumInfo> table = {
        {QStringLiteral("简单"), 0x4CAF50, {}},
        {QStringLiteral("中等"), 0xFF9800, {}},
        {QStringLiteral("复杂"), 0xF44336, {}},
    };
    return infoOf(table, value);
}

const TaskEnumInfo& enumInfo(KnowledgeArtifactType value)
{
    static const std::vector<TaskEnumInfo> table = {
        {QStringLiteral("初始任务目标"), 0x3B82F6, {}}, {QStringLiteral("创作分析"), 0x5AC8FA, {}},
        {QStringLiteral("作者选择"), 0xEC4899, {}},     {QStringLiteral("协作计划"), 0xB798FF, {}},
        {QStringLiteral("小说大纲"), 0x706C79, {}},     {QStringLiteral("角色档案"), 0xF59E0B, {}},
        {QStringLiteral("小说章节"), 0x3B82F6, {}},     {QStringLiteral("新闻角色"), 0xEC4899, {}},
        {QStringLiteral("网页来源列表"), 0xFF6B35, {}}, {QStringLiteral("分析报告"), 0x10B981, {}},
        {QStringLiteral("文章草稿"), 0x3B82F6, {}},     {QStringLiteral("网页内容"), 0xFF9500, {}},
        {QStringLiteral("来源提取"), 0x6B7280, {}},     {QStringLiteral("规划器错误"), 0xEF4444, {}},
        {QStringLiteral("错误观察"), 0xEF4444, {}},     {QStringLiteral("最终输出"), 0x10B981, {}},
        {QStringLiteral("任务日志"), 0xA4C7F6, {}},
    };
    return infoOf(table, value);
}

qint64 KnowledgeCore::totalDeductionPower() const
{
    qint64 sum = 0;
    for (const auto& artifact : artifacts)
        sum += artifact.finalDeductionPower;
    return sum;
}

double GlobalTask::progressPercentage() const
{
    return assignments.empty() ? 0.0 : assignments.front().progressPercentage;
}

qsizetype GlobalTask::outputCount() const
{
    return knowledgeCore ? qsizetype(knowledgeCore->artifacts.size()) : 0;
}

GlobalTaskFilter GlobalTaskFilter::withPage(qint64 newPage) const
{
    GlobalTaskFilter copy = *this;
    copy.page = newPage;
    copy.pageSize = kPageSize;
    return copy;
}

Json CreateGlobalTaskRequest::toJson() const
{
    Json json = Json::object();
    json["title"] = toStd(title);
    json["description"] = toStd(description);
    json["assigned_studio_id"] = toStd(assignedStudioId);
    json["scheduled_time"] = toStd(scheduledTime.toUTC().toString(Qt::ISODateWithMs));
    json["workflow_id"] = optTextJson(workflowId);
    json["type"] = toStd(toWire(type));
    json["priority"] = toStd(toWire(priority));
    json["complexity"] = toStd(toWire(complexity));
    json["execution_model"] = optTextJson(executionModel);
    json["is_primary_model"] = isPrimaryModel;
    json["configuration"] = configuration.is_object() ? configuration : Json::object();
    return json;
}

Result<GlobalTask> readGlobalTask(const Json& json)
{
    return guardedRead<GlobalTask>(json, taskFrom);
}
Result<TaskAssignment> readTaskAssignment(const Json& json)
{
    return guardedRead<TaskAssignment>(json, assignmentFrom);
}
Result<KnowledgeCore> readKnowledgeCore(const Json& json)
{
    return guardedRead<KnowledgeCore>(json, coreFrom);
}
Result<KnowledgeArtifact> readKnowledgeArtifact(const Json& json)
{
    return guardedRead<KnowledgeArtifact>(json, artifactFrom);
}
Result<GlobalTaskPage> readGlobalTaskPage(const Json& json)
{
    return guardedRead<GlobalTaskPage>(json, pageFrom);
}

Json toJson(const AssignmentWorkingData& data)
{
    Json json = Json::object();
    json["status_message"] = optTextJson(data.statusMessage);
    json["status_updated_at"] = optTextJson(data.statusUpdatedAt);
    json["execution_status"] = optTextJson(data.executionStatus);
    json["collaboration_mode"] = optTextJson(data.collaborationMode);
    return json;
}

Json toJson(const KnowledgeArtifact& artifact)
{
    Json json = Json::object();
    json["id"] = toStd(artifact.id);
    json["core_id"] = toStd(artifact.coreId);
    json["type"] = toStd(toWire(artifact.type));
    json["name"] = toStd(artifact.name);
    json["version"] = artifact.version;
    json["data"] = artifact.data;
    json["content_url"] = optTextJson(artifact.contentUrl);
    json["author_member_id"] = toStd(artifact.authorMemberId);
    json["author_nickname"] = optTextJson(artifact.authorNickname);
    json["author_role"] = optTextJson(artifact.authorRole);
    json["final_deduction_power"] = artifact.finalDeductionPower;
    json["created_at"] = timeJson(artifact.createdAt);
    json["updated_at"] = timeJson(artifact.updatedAt);
    return json;
}

Json toJson(const KnowledgeCore& core)
{
    Json json = Json::object();
    json["id"] = toStd(core.id);
    json["task_id"] = toStd(core.taskId);
    json["created_at"] = timeJson(core.createdAt);
    json["updated_at"] = timeJson(core.updatedAt);
    Json artifacts = Json::array();
    for (const auto& artifact : core.artifacts)
        artifacts.push_back(toJson(artifact));
    json["artifacts"] = std::move(artifacts);
    return json;
}

Json toJson(const TaskAssignment& assignment)
{
    Json json = Json::object();
    json["id"] = toStd(assignment.id);
    json["task_id"] = toStd(assignment.taskId);
    json["studio_id"] = toStd(assignment.studioId);
    json["workflow_id"] = optTextJson(assignment.workflowId);
    json["assigned_by"] = toStd(assignment.assignedBy);
    json["assigned_at"] = timeJson(assignment.assignedAt);
    json["started_at"] = timeJson(assignment.startedAt);
    json["completed_at"] = timeJson(assignment.completedAt);
    json["progress_percentage"] = assignment.progressPercentage;
    json["current_step"] = assignment.currentStep;
    json["total_steps"] = assignment.totalSteps;
    json["assigned_member_ids"] = textListJson(assignment.assignedMemberIds);
    json["result"] = assignment.result;
    json["working_data"] = toJson(assignment.workingData);
    json["last_activity_at"] = timeJson(assignment.lastActivityAt);
    json["task"] = assignment.task ? toJson(*assignment.task) : Json(nullptr);
    json["studio"] = assignment.studio.is_object() ? assignment.studio : Json(nullptr);
    return json;
}

Json toJson(const GlobalTask& task)
{
    Json json = Json::object();
    json["id"] = toStd(task.id);
    json["title"] = toStd(task.title);
    json["description"] = toStd(task.description);
    json["creator_id"] = toStd(task.creatorId);
    json["type"] = toStd(toWire(task.type));
    json["priority"] = toStd(toWire(task.priority));
    json["complexity"] = toStd(toWire(task.complexity));
    json["status"] = toStd(toWire(task.status));
    json["requires_internet_access"] = task.requiresInternetAccess;
    json["requires_specialized_knowledge"] = task.requiresSpecializedKnowledge;
    json["execution_model"] = optTextJson(task.executionModel);
    json["is_primary_model"] = task.isPrimaryModel ? Json(*task.isPrimaryModel) : Json(nullptr);
    json["expected_deliverables"] = textListJson(task.expectedDeliverables);
    json["configuration"] = task.configuration;
    json["additional_requirements"] = task.additionalRequirements;
    json["is_template"] = task.isTemplate;
    json["template_category"] = optTextJson(task.templateCategory);
    json["template_metadata"] = task.templateMetadata;
    json["created_at"] = timeJson(task.createdAt);
    json["updated_at"] = timeJson(task.updatedAt);
    Json assignments = Json::array();
    for (const auto& assignment : task.assignments)
        assignments.push_back(toJson(assignment));
    json["assignments"] = std::move(assignments);
    json["knowledge_core"] = task.knowledgeCore ? toJson(*task.knowledgeCore) : Json(nullptr);
    return json;
}

Json toJson(const GlobalTaskPage& page)
{
    Json json = Json::object();
    Json tasks = Json::array();
    for (const auto& task : page.tasks)
        tasks.push_back(toJson(task));
    json["tasks"] = std::move(tasks);
    json["total_count"] = page.totalCount;
    json["page"] = page.page;
    json["page_size"] = page.pageSize;
    json["has_more"] = page.hasMore;
    Json counts = Json::object();
    for (const auto& [status, count] : page.statusCounts)
        counts[toStd(status)] = count;
    json["status_counts"] = std::move(counts);
    return json;
}

QString serverTimeText(const QDateTime& time)
{
    return time.toString(Qt::ISODateWithMs);
}

} // namespace ltt::studio
