/*
 * Reads task records from JSON and writes them back, and supplies the display rows of the task
 * enumerations. record::read and record::write do the conversion from each record's column table,
 * while the rules classes here supply its error texts and its handling of times. The enumInfo
 * overloads index fixed tables by enumeration value, so a table's row order must follow the
 * declaration order in the header. The remaining methods derive small values, such as the output
 * count, from fields already read.
 */
#include "studio/tasks/global_task.h"

#include "models/record_io.h"
#include "models/record_reading.h"

namespace ltt::studio {

namespace {

// Supplies the end of the sentence that failure() builds. A plain list and a text list share one
// wording, whereas a wrong item inside a text list gets the more exact "an array of strings".
// Kinds without a case of their own are reported as objects.
const char* taskWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "a string";
    case record::Expect::Integer: return "an integer";
    case record::Expect::Real: return "a number";
    case record::Expect::Boolean: return "a boolean";
    case record::Expect::List:
    case record::Expect::TextList: return "an array";
    case record::Expect::TextListItem: return "an array of strings";
    case record::Expect::ObjectList: return "an array of objects";
    case record::Expect::Time: return "a time";
    default: return "an object";
    }
}

// The numeric value is the row index: GlobalTaskStatus::paused is declared fifth, so it takes row
// 4, "暂停". at() throws std::out_of_range when an enumerator has no row, so a new enumerator needs
// a row at the same position.
template <typename E>
const TaskEnumInfo& infoOf(const std::vector<TaskEnumInfo>& table, E value)
{
    return table.at(std::size_t(value));
}

} // namespace

// The unnamed flag is ignored, so the text is the same whether or not null would have been
// accepted.
std::string GlobalTaskRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + taskWord(expected);
}

std::string GlobalTaskRules::notAnObject(std::string_view)
{
    return "the record is not an object";
}

// Fails in two distinct ways: a number under "created_at" gives "created_at" is not a time, while
// a string that does not parse gives the ISO-8601 text. Both are thrown as ReadFailure, so an
// invalid time is never returned from here.
QDateTime GlobalTaskRules::time(std::string_view key, const Json& value)
{
    if (!value.is_string())
        throw record::ReadFailure(failure(key, record::Expect::Time, false));
    const QDateTime t = record::isoTime(toQString(value.get<std::string>()));
    if (!t.isValid())
        throw record::ReadFailure("\"" + std::string(key) + "\" is not an ISO-8601 time");
    return t;
}

// The validity check comes first because an invalid QDateTime would otherwise be written as an
// empty string instead of null.
Json GlobalTaskRules::timeJson(const QDateTime& time)
{
    return time.isValid() ? Json(toStd(serverTimeText(time))) : Json(nullptr);
}

// Hides the inherited version by name, with no virtual call, so it applies where NewTaskBodyRules
// itself is the rules type. 10:00 at +08:00 is written as 02:00:00.000Z. An invalid time needs no
// branch, since Qt formats it as an empty string.
Json NewTaskBodyRules::timeJson(const QDateTime& time)
{
    return toStd(time.toUTC().toString(Qt::ISODateWithMs));
}

const TaskEnumInfo& enumInfo(GlobalTaskStatus value)
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference. The same goes for the other tables below.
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
    // The empty braces leave the icon name empty, as priorities are shown by label and colour
    // alone.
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
    // Two entries share a line, so the order runs left to right and then down: "初始任务目标" is row 0,
    // "创作分析" row 1, and "任务日志" row 16 for scratchpad.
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

// A missing core and a core without artifacts both give 0, so hasResults() does not tell them
// apart.
qsizetype GlobalTask::outputCount() const
{
    return knowledgeCore ? qsizetype(knowledgeCore->artifacts.size()) : 0;
}

// Changes a copy, so the filter it is called on keeps its own page and page size.
GlobalTaskFilter GlobalTaskFilter::withPage(qint64 newPage) const
{
    GlobalTaskFilter copy = *this;
    copy.page = newPage;
    copy.pageSize = kPageSize;
    return copy;
}

// The record's column table names NewTaskBodyRules, which is what makes the scheduled time come
// out in UTC here.
Json CreateGlobalTaskRequest::toJson() const
{
    return record::write(*this);
}

// Each named reader fixes the record type, so it can be handed over as a plain function, as the
// API service does with this one and the page reader.
Result<GlobalTask> readGlobalTask(const Json& json)
{
    return record::read<GlobalTask>(json);
}
Result<TaskAssignment> readTaskAssignment(const Json& json)
{
    return record::read<TaskAssignment>(json);
}
Result<KnowledgeCore> readKnowledgeCore(const Json& json)
{
    return record::read<KnowledgeCore>(json);
}
Result<KnowledgeArtifact> readKnowledgeArtifact(const Json& json)
{
    return record::read<KnowledgeArtifact>(json);
}
Result<GlobalTaskPage> readGlobalTaskPage(const Json& json)
{
    return record::read<GlobalTaskPage>(json);
}

Json toJson(const AssignmentWorkingData& data)
{
    return record::write(data);
}

Json toJson(const KnowledgeArtifact& artifact)
{
    return record::write(artifact);
}

Json toJson(const KnowledgeCore& core)
{
    return record::write(core);
}

Json toJson(const TaskAssignment& assignment)
{
    return record::write(assignment);
}

Json toJson(const GlobalTask& task)
{
    return record::write(task);
}

Json toJson(const GlobalTaskPage& page)
{
    return record::write(page);
}

// The suffix follows the time's own zone: UTC ends in "Z", a fixed offset in something like
// "+08:00", and a local time has none.
QString serverTimeText(const QDateTime& time)
{
    return time.toString(Qt::ISODateWithMs);
}

} // namespace ltt::studio
