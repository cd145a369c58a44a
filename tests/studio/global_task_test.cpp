#include "studio/tasks/global_task.h"

#include "models/record_reading.h"

#include "support/test_paths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

GlobalTask readTask(const char* text)
{
    const auto task = readGlobalTask(Json::parse(text));
    EXPECT_TRUE(task.ok()) << (task.ok() ? QString() : task.error().message).toStdString();
    return task.ok() ? *task : GlobalTask {};
}

TEST(GlobalTaskRecords, missingOrUnknownEnumerationsTakeTheirDefaults)
{
    for (const char* text : {R"({"id": 1})", R"({"id": 1, "status": "archived", "type": "x", "priority": null})"}) {
        const GlobalTask task = readTask(text);
        EXPECT_EQ(task.status, GlobalTaskStatus::draft) << text;
        EXPECT_EQ(task.type, TaskType::other) << text;
        EXPECT_EQ(task.priority, TaskPriority::medium) << text;
        EXPECT_EQ(task.complexity, TaskComplexity::medium) << text;
    }
}

TEST(GlobalTaskRecords, idsReadAsTheTextFormOfTheirValue)
{
    EXPECT_EQ(readTask(R"({"id": 42})").id, "42");
    EXPECT_EQ(readTask(R"({"id": "t-7"})").id, "t-7");
    EXPECT_EQ(readTask(R"({})").id, "null");
}

TEST(GlobalTaskRecords, progressIsTheFirstAssignmentsAndZeroWithoutOne)
{
    EXPECT_EQ(readTask(R"({"id": 1})").progressPercentage(), 0.0);
    const GlobalTask task =
        readTask(R"({"id": 1, "assignments": [{"progress_percentage": 35}, {"progress_percentage": 90.5}]})");
    EXPECT_EQ(task.progressPercentage(), 35.0);
}

TEST(GlobalTaskRecords, aValueOfTheWrongTypeFailsTheTaskAndItsPage)
{
    EXPECT_FALSE(readGlobalTask(Json::parse(R"({"id": 1, "title": 5})")).ok());
    EXPECT_FALSE(readGlobalTaskPage(Json::parse(R"({"tasks": [{"id": 1}, {"id": 2, "title": 5}]})")).ok());
    EXPECT_FALSE(readGlobalTask(Json::parse(R"({"id": 1, "assignments": [{"current_step": 1.5}]})")).ok());
    EXPECT_FALSE(readGlobalTask(Json::parse(R"({"id": 1, "created_at": "yesterday"})")).ok());
}

TEST(GlobalTaskRecords, pageDefaultsAndTolerantStatusCounts)
{
    const auto page = readGlobalTaskPage(
        Json::parse(R"({"tasks": [], "status_counts": {"draft": "3", "failed": 2.9, "paused": true, "x": "a"}})"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(page->pageSize, 50);
    const std::map<QString, qint64> expected = {{"draft", 3}, {"failed", 2}, {"paused", 0}, {"x", 0}};
    EXPECT_EQ(page->statusCounts, expected);
    const auto listed = readGlobalTaskPage(Json::parse(R"({"status_counts": [1, 2]})"));
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->statusCounts.empty());
}

TEST(GlobalTaskRecords, artifactDefaultsAndDerivedCounts)
{
    const GlobalTask task = readTask(R"({"id": 1, "knowledge_core": {"id": 9, "artifacts": [
        {"id": 1}, {"id": 2, "type": "article_draft", "version": 2, "final_deduction_power": 5},
        {"id": 3, "final_deduction_power": 4}]}})");
    ASSERT_TRUE(task.knowledgeCore);
    const auto& artifacts = task.knowledgeCore->artifacts;
    EXPECT_EQ(artifacts[0].type, KnowledgeArtifactType::scratchpad);
    EXPECT_EQ(artifacts[0].version, 1);
    EXPECT_EQ(artifacts[1].type, KnowledgeArtifactType::articleDraft);
    EXPECT_EQ(task.knowledgeCore->totalDeductionPower(), 9);
    EXPECT_EQ(task.outputCount(), 3);
    EXPECT_TRUE(task.hasResults());
    EXPECT_FALSE(readTask(R"({"id": 1, "knowledge_core": {"artifacts": []}})").hasResults());
    EXPECT_EQ(readTask(R"({"id": 1})").outputCount(), 0);
}

TEST(GlobalTaskRecords, aReadTaskWritesBackItsKeysInOrder)
{
    const GlobalTask task = readTask(R"({"id": 3, "status": "in_progress", "type": "content_creation",
        "created_at": "2025-03-01T08:05:00.123456Z", "updated_at": "2025-03-01T16:05:00+08:00",
        "assignments": [{"id": 1, "task": {"id": 3}, "studio": {"id": "s"}}]})");
    const Json json = toJson(task);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    const std::vector<std::string> expected = {
        "id", "title", "description", "creator_id", "type", "priority", "complexity", "status",
        "requires_internet_access", "requires_specialized_knowledge", "execution_model", "is_primary_model",
        "expected_deliverables", "configuration", "additional_requirements", "is_template", "template_category",
        "template_metadata", "created_at", "updated_at", "assignments", "knowledge_core"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(json["status"], "in_progress");
    EXPECT_EQ(json["type"], "content_creation");
    EXPECT_EQ(json["created_at"], "2025-03-01T08:05:00.123Z");
    EXPECT_EQ(json["assignments"][0].size(), 17u);
    EXPECT_EQ(json["assignments"][0]["working_data"].dump(),
              R"({"status_message":null,"status_updated_at":null,"execution_status":null,"collaboration_mode":null})");
    // Written and read again, the task is the same value.
    EXPECT_EQ(readTask(json.dump().c_str()), task);
}

TEST(GlobalTaskRecords, serverTimesTakeUpToSixFractionDigitsAndAnyZone)
{
    EXPECT_EQ(record::isoTime("2025-03-01T08:05:00.123456Z").toMSecsSinceEpoch(),
              record::isoTime("2025-03-01T16:05:00.123+08:00").toMSecsSinceEpoch());
    EXPECT_EQ(record::isoTime("2025-03-01T08:05:00").timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(record::isoTime("2025-03-01T08:05:00.1234567Z").isValid());
    EXPECT_FALSE(record::isoTime("soon").isValid());
}

TEST(GlobalTaskRecords, createBodyHasItsElevenKeysInOrderWithScheduledTimeInUtc)
{
    CreateGlobalTaskRequest request;
    request.title = "t";
    request.description = "d";
    request.assignedStudioId = "s1";
    request.scheduledTime = QDateTime(QDate(2025, 3, 1), QTime(16, 5, 0, 123), Qt::OffsetFromUTC, 8 * 3600);
    request.type = TaskType::contentCreation;
    request.priority = TaskPriority::high;
    EXPECT_EQ(request.toJson().dump(),
              R"({"title":"t","description":"d","assigned_studio_id":"s1","scheduled_time":"2025-03-01T08:05:00.123Z",)"
              R"("workflow_id":null,"type":"content_creation","priority":"high","complexity":"medium",)"
              R"("execution_model":null,"is_primary_model":false,"configuration":{}})");
}

TEST(GlobalTaskRecords, filterCopyWithAPageKeepsTheCriteria)
{
    GlobalTaskFilter filter;
    EXPECT_EQ(filter.page, 0);
    EXPECT_EQ(filter.pageSize, 50);
    filter.status = GlobalTaskStatus::paused;
    filter.search = "x";
    filter.pageSize = 10;
    const GlobalTaskFilter next = filter.withPage(3);
    EXPECT_EQ(next.page, 3);
    EXPECT_EQ(next.pageSize, 50);
    EXPECT_EQ(next.status, filter.status);
    EXPECT_EQ(next.search, filter.search);
}

TEST(GlobalTaskRecords, enumerationsCarryTheirWireValuesLabelsAndColours)
{
    EXPECT_EQ(toWire(GlobalTaskStatus::inProgress), "in_progress");
    EXPECT_EQ(enumInfo(GlobalTaskStatus::inProgress).label, "进行中");
    EXPECT_EQ(enumInfo(GlobalTaskStatus::cancelled).colour, 0xEF4444u);
    EXPECT_EQ(toWire(TaskType::dataAnalysis), "data_analysis");
    EXPECT_EQ(enumInfo(TaskPriority::urgent).label, "紧急");
    EXPECT_EQ(enumInfo(TaskComplexity::simple).colour, 0x4CAF50u);
    EXPECT_EQ(toWire(KnowledgeArtifactType::initialTaskGoal), "initial_task_goal");
    EXPECT_EQ(enumInfo(KnowledgeArtifactType::scratchpad).label, "任务日志");
    EXPECT_EQ(enumValues<KnowledgeArtifactType>().size(), 17u);
    QFile table(ltt::test::sourcePath(QStringLiteral("assets/images/icon_table.tsv")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(table.readAll());
    const auto listed = [&](const QString& icon) { return !icon.isEmpty() && rows.contains(icon + '\t'); };
    for (GlobalTaskStatus s : enumValues<GlobalTaskStatus>())
        EXPECT_TRUE(listed(enumInfo(s).icon)) << toWire(s).toStdString();
    for (TaskType t : enumValues<TaskType>())
        EXPECT_TRUE(listed(enumInfo(t).icon)) << toWire(t).toStdString();
}

} // namespace
} // namespace ltt::studio
