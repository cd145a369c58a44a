#pragma once

// The records in which the back end describes global tasks: the task, its assignments to studios,
// the knowledge core with the artifacts the members produced, a page of the list, the list's
// filter and the body of a new task, with the five enumerations every task screen shows.
//
// Readers fail the whole record (and the page holding it) for a present value of the wrong JSON
// type; a missing key or null takes the default. Ids are read as the text form of whatever the
// key holds ("null" when missing), since the back end sends them as numbers or texts.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace ltt::studio {

// The rules of the task records: no record name in a failure ("\"title\" is not a string"),
// an id that is absent reads as "null", times keep the zone they were sent in and are written
// as null when invalid.
struct GlobalTaskRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static constexpr const char* kAbsentAnyValueText = "null";
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
    static QDateTime time(std::string_view key, const Json& value);
    static Json timeJson(const QDateTime& time);
};

// The body of a new task: its one time travels in UTC with "Z", an unset one as an empty text.
struct NewTaskBodyRules : GlobalTaskRules {
    static Json timeJson(const QDateTime& time);
};

LTT_ENUM(GlobalTaskStatus, draft, assigned, started, inProgress, paused, completed, failed, cancelled)
LTT_ENUM(TaskType, contentCreation, dataAnalysis, design, research, development, marketing, other)
LTT_ENUM_DEFAULT(TaskType, other)
LTT_ENUM(TaskPriority, low, medium, high, urgent)
LTT_ENUM_DEFAULT(TaskPriority, medium)
LTT_ENUM(TaskComplexity, simple, medium, complex)
LTT_ENUM_DEFAULT(TaskComplexity, medium)
LTT_ENUM(KnowledgeArtifactType, initialTaskGoal, requirementAnalysis, authorSelection, collaborationPlan,
         novelOutline, characterProfile, novelChapter, newsPersona, webSourceList, analysisReport, articleDraft,
         webPageContent, sourceExtract, plannerError, errorObservation, finalOutput, scratchpad)
LTT_ENUM_DEFAULT(KnowledgeArtifactType, scratchpad)

// What the screens show of an enumeration value. `icon` names a row of the icon table (empty for
// the enumerations without icons); `colour` is an opaque 0xRRGGBB.
struct TaskEnumInfo {
    QString label;
    quint32 colour = 0;
    QString icon;
};

const TaskEnumInfo& enumInfo(GlobalTaskStatus value);
const TaskEnumInfo& enumInfo(TaskType value);
const TaskEnumInfo& enumInfo(TaskPriority value);
const TaskEnumInfo& enumInfo(TaskComplexity value);
const TaskEnumInfo& enumInfo(KnowledgeArtifactType value);

// The preview panel polls only running tasks.
inline bool isRunning(GlobalTaskStatus status)
{
    return status == GlobalTaskStatus::started || status == GlobalTaskStatus::inProgress;
}

// An optional value of a type that contains this one (an assignment's task): one level of
// indirection with value semantics, deep equality and hash.
template <typename T>
class Boxed {
public:
    Boxed() = default;
    Boxed(T value) { m_items.push_back(std::move(value)); }

    explicit operator bool() const { return !m_items.empty(); }
    bool has_value() const { return !m_items.empty(); }
    const T& operator*() const { return m_items.front(); }
    const T* operator->() const { return &m_items.front(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    QString toString() const { return m_items.empty() ? QStringLiteral("null") : valueText(m_items.front()); }

    friend bool operator==(const Boxed&, const Boxed&) = default;

private:
    std::vector<T> m_items;
};

// The execution's live notes; status_updated_at stays text.
struct AssignmentWorkingData {
    std::optional<QString> statusMessage;
    std::optional<QString> statusUpdatedAt;
    std::optional<QString> executionStatus;
    std::optional<QString> collaborationMode;

    LTT_RECORD(AssignmentWorkingData, GlobalTaskRules,
               LTT_COLUMN(statusMessage, "status_message"),
               LTT_COLUMN(statusUpdatedAt, "status_updated_at"),
               LTT_COLUMN(executionStatus, "execution_status"),
               LTT_COLUMN(collaborationMode, "collaboration_mode"))
    friend bool operator==(const AssignmentWorkingData&, const AssignmentWorkingData&) = default;
};

struct KnowledgeArtifact {
    QString id;
    QString coreId;
    KnowledgeArtifactType type = KnowledgeArtifactType::scratchpad;
    QString name;
    qint64 version = 1;
    Json data = Json::object(); // the type's payload
    std::optional<QString> contentUrl;
    QString authorMemberId;
    std::optional<QString> authorNickname;
    std::optional<QString> authorRole;
    qint64 finalDeductionPower = 0; // the points producing it cost
    QDateTime createdAt;
    QDateTime updatedAt;

    LTT_RECORD(KnowledgeArtifact, GlobalTaskRules,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(coreId, "core_id", record::anyValueAsText),
               LTT_COLUMN(type, "type"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(version, "version"),
               LTT_COLUMN(data, "data"),
               LTT_COLUMN(contentUrl, "content_url"),
               LTT_COLUMN(authorMemberId, "author_member_id", record::anyValueAsText),
               LTT_COLUMN(authorNickname, "author_nickname"),
               LTT_COLUMN(authorRole, "author_role"),
               LTT_COLUMN(finalDeductionPower, "final_deduction_power"),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent))
    friend bool operator==(const KnowledgeArtifact&, const KnowledgeArtifact&) = default;
};

struct KnowledgeCore {
    QString id;
    QString taskId;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::vector<KnowledgeArtifact> artifacts;

    qint64 totalDeductionPower() const;

    LTT_RECORD(KnowledgeCore, GlobalTaskRules,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(taskId, "task_id", record::anyValueAsText),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent),
               LTT_COLUMN(artifacts, "artifacts"))
    friend bool operator==(const KnowledgeCore&, const KnowledgeCore&) = default;
};

struct GlobalTask;

struct TaskAssignment {
    QString id;
    QString taskId;
    QString studioId;
    std::optional<QString> workflowId;
    QString assignedBy;
    QDateTime assignedAt;
    QDateTime startedAt;   // invalid when absent
    QDateTime completedAt; // invalid when absent
    double progressPercentage = 0; // 0 to 100
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
    QStringList assignedMemberIds;
    Json result = Json::object();
    AssignmentWorkingData workingData;
    QDateTime lastActivityAt; // invalid when absent
    Boxed<GlobalTask> task;
    Json studio; // the studio object as sent, null when absent

    LTT_RECORD(TaskAssignment, GlobalTaskRules,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(taskId, "task_id", record::anyValueAsText),
               LTT_COLUMN(studioId, "studio_id", record::anyValueAsText),
               LTT_COLUMN(workflowId, "workflow_id"),
               LTT_COLUMN(assignedBy, "assigned_by", record::anyValueAsText),
               LTT_COLUMN(assignedAt, "assigned_at", record::nowWhenAbsent),
               LTT_COLUMN(startedAt, "started_at"),
               LTT_COLUMN(completedAt, "completed_at"),
               LTT_COLUMN(progressPercentage, "progress_percentage"),
               LTT_COLUMN(currentStep, "current_step"),
               LTT_COLUMN(totalSteps, "total_steps"),
               LTT_COLUMN(assignedMemberIds, "assigned_member_ids"),
               LTT_COLUMN(result, "result"),
               LTT_COLUMN(workingData, "working_data"),
               LTT_COLUMN(lastActivityAt, "last_activity_at"),
               LTT_COLUMN(task, "task"),
               LTT_COLUMN(studio, "studio"))
    friend bool operator==(const TaskAssignment&, const TaskAssignment&) = default;
};

struct GlobalTask {
    QString id;
    QString title;
    QString description;
    QString creatorId;
    TaskType type = TaskType::other;
    TaskPriority priority = TaskPriority::medium;
    TaskComplexity complexity = TaskComplexity::medium;
    GlobalTaskStatus status = GlobalTaskStatus::draft;
    bool requiresInternetAccess = false;
    bool requiresSpecializedKnowledge = false;
    std::optional<QString> executionModel;
    std::optional<bool> isPrimaryModel; // true: run with the advanced model
    QStringList expectedDeliverables;
    Json configuration = Json::object();
    Json additionalRequirements = Json::object();
    bool isTemplate = false;
    std::optional<QString> templateCategory;
    Json templateMetadata = Json::object();
    QDateTime createdAt;
    QDateTime updatedAt;
    std::vector<TaskAssignment> assignments;
    std::optional<KnowledgeCore> knowledgeCore;

    // The first assignment's progress, 0 without assignments.
    double progressPercentage() const;
    qsizetype outputCount() const;
    bool hasResults() const { return outputCount() > 0; }

    LTT_RECORD(GlobalTask, GlobalTaskRules,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(creatorId, "creator_id", record::anyValueAsText),
               LTT_COLUMN(type, "type"),
               LTT_COLUMN(priority, "priority"),
               LTT_COLUMN(complexity, "complexity"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(requiresInternetAccess, "requires_internet_access"),
               LTT_COLUMN(requiresSpecializedKnowledge, "requires_specialized_knowledge"),
               LTT_COLUMN(executionModel, "execution_model"),
               LTT_COLUMN(isPrimaryModel, "is_primary_model"),
               LTT_COLUMN(expectedDeliverables, "expected_deliverables"),
               LTT_COLUMN(configuration, "configuration"),
               LTT_COLUMN(additionalRequirements, "additional_requirements"),
               LTT_COLUMN(isTemplate, "is_template"),
               LTT_COLUMN(templateCategory, "template_category"),
               LTT_COLUMN(templateMetadata, "template_metadata"),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent),
               LTT_COLUMN(assignments, "assignments"),
               LTT_COLUMN(knowledgeCore, "knowledge_core"))
    friend bool operator==(const GlobalTask&, const GlobalTask&) = default;
};

struct GlobalTaskPage {
    std::vector<GlobalTask> tasks;
    qint64 totalCount = 0;
    qint64 page = 1;
    qint64 pageSize = 50;
    bool hasMore = false;
    std::map<QString, qint64> statusCounts; // by status wire value

    // The back end has sent the counts as texts and reals; one odd entry must not lose the page.
    LTT_RECORD(GlobalTaskPage, GlobalTaskRules,
               LTT_COLUMN(tasks, "tasks"),
               LTT_COLUMN(totalCount, "total_count"),
               LTT_COLUMN(page, "page"),
               LTT_COLUMN(pageSize, "page_size"),
               LTT_COLUMN(hasMore, "has_more"),
               LTT_COLUMN(statusCounts, "status_counts", record::anyValueAsCount, record::otherKindAsDefault))
    friend bool operator==(const GlobalTaskPage&, const GlobalTaskPage&) = default;
};

struct GlobalTaskFilter {
    static constexpr qint64 kPageSize = 50;

    qint64 page = 0;
    qint64 pageSize = kPageSize;
    std::optional<GlobalTaskStatus> status;
    std::optional<TaskType> type;
    std::optional<TaskPriority> priority;
    std::optional<TaskComplexity> complexity;
    std::optional<QString> search;
    std::optional<QString> assignedStudioId;
    std::optional<bool> isPrimaryModel; // true: advanced model only, false: standard only

    // Every criterion kept, page size back to 50.
    [[nodiscard]] GlobalTaskFilter withPage(qint64 newPage) const;

    LTT_FIELDS(GlobalTaskFilter, page, pageSize, status, type, priority, complexity, search, assignedStudioId,
               isPrimaryModel)
    friend bool operator==(const GlobalTaskFilter&, const GlobalTaskFilter&) = default;
};

struct CreateGlobalTaskRequest {
    QString title;
    QString description;
    QString assignedStudioId; // empty when no studio is chosen
    QDateTime scheduledTime;
    std::optional<QString> workflowId;
    TaskType type = TaskType::other;
    TaskPriority priority = TaskPriority::medium;
    TaskComplexity complexity = TaskComplexity::medium;
    std::optional<QString> executionModel;
    bool isPrimaryModel = false;
    Json configuration = Json::object();

    // The one time of the studio tasks that travels in UTC with "Z".
    Json toJson() const;

    LTT_RECORD(CreateGlobalTaskRequest, NewTaskBodyRules,
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(assignedStudioId, "assigned_studio_id"),
               LTT_COLUMN(scheduledTime, "scheduled_time"),
               LTT_COLUMN(workflowId, "workflow_id"),
               LTT_COLUMN(type, "type"),
               LTT_COLUMN(priority, "priority"),
               LTT_COLUMN(complexity, "complexity"),
               LTT_COLUMN(executionModel, "execution_model"),
               LTT_COLUMN(isPrimaryModel, "is_primary_model"),
               LTT_COLUMN(configuration, "configuration", record::writtenAsObject))
    friend bool operator==(const CreateGlobalTaskRequest&, const CreateGlobalTaskRequest&) = default;
};

[[nodiscard]] Result<GlobalTask> readGlobalTask(const Json& json);
[[nodiscard]] Result<TaskAssignment> readTaskAssignment(const Json& json);
[[nodiscard]] Result<KnowledgeCore> readKnowledgeCore(const Json& json);
[[nodiscard]] Result<KnowledgeArtifact> readKnowledgeArtifact(const Json& json);
[[nodiscard]] Result<GlobalTaskPage> readGlobalTaskPage(const Json& json);

Json toJson(const GlobalTask& task);
Json toJson(const TaskAssignment& assignment);
Json toJson(const AssignmentWorkingData& data);
Json toJson(const KnowledgeCore& core);
Json toJson(const KnowledgeArtifact& artifact);
Json toJson(const GlobalTaskPage& page);

// Written with milliseconds, in the zone the time holds.
QString serverTimeText(const QDateTime& time);

} // namespace ltt::studio
