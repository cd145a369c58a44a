/*
 * Checks how task records, pages of tasks and the body of a create request pass between JSON and
 * C++ values. Input goes through readGlobalTask or readGlobalTaskPage, which answer a result
 * holding either the value or an error message; toJson and jsonBytes take a value back to text.
 * The first suite covers single rules such as defaults, derived numbers, times and enumeration
 * tables. The second compares whole outputs byte for byte and error messages word for word, so a
 * change of key order, number form or wording shows up there. The tests keep no state between them
 * and need no back end.
 */
#include "studio/tasks/global_task.h"

#include "models/record_reading.h"

#include "support/test_paths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

// Reads a record that is expected to be valid. A failed read is reported with its message and a
// default task is returned, so the calling test runs on and its own comparisons then work on that
// empty task.
GlobalTask readTask(const char* text)
{
    const auto task = readGlobalTask(Json::parse(text));
    // The message is taken only when the read failed, since a good result has no error to ask for.
    EXPECT_TRUE(task.ok()) << (task.ok() ? QString() : task.error().message).toStdString();
    return task.ok() ? *task : GlobalTask {};
}

// An enumeration key that is absent, holds an unknown word or is null does not fail the read; it
// falls back to a fixed value. The second record shows the three cases apart: "archived" is no
// known status, "x" no known type, and priority is null.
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

// Ids are always held as text. The number 42 becomes "42" and a string stays as it is, while a
// missing id reads like JSON null, whose text form is "null". Code that looks for a missing id
// must therefore compare with that word and not with an empty string.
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

// Status counts are read far more leniently than the other keys: a value that cannot be made into
// a number counts as 0 and keeps its entry.
TEST(GlobalTaskRecords, pageDefaultsAndTolerantStatusCounts)
{
    const auto page = readGlobalTaskPage(
        Json::parse(R"({"tasks": [], "status_counts": {"draft": "3", "failed": 2.9, "paused": true, "x": "a"}})"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(page->pageSize, 50);
    // "3" is parsed to 3, 2.9 loses its fraction and gives 2, and both true and "a" give 0. The
    // key "x" stays in the map although it names no status, so the map is not limited to the known
    // ones.
    const std::map<QString, qint64> expected = {{"draft", 3}, {"failed", 2}, {"paused", 0}, {"x", 0}};
    EXPECT_EQ(page->statusCounts, expected);
    // A list where the object of counts belongs leaves the map empty, and the page still reads.
    // This also shows that the tasks key may be missing.
    const auto listed = readGlobalTaskPage(Json::parse(R"({"status_counts": [1, 2]})"));
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->statusCounts.empty());
}

// The first artifact carries only an id, so it shows the defaults; the others give the numbers for
// the derived values.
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
    // The sum is 0 + 5 + 4 = 9: the artifact without a deduction power adds nothing.
    EXPECT_EQ(task.knowledgeCore->totalDeductionPower(), 9);
    EXPECT_EQ(task.outputCount(), 3);
    EXPECT_TRUE(task.hasResults());
    // A knowledge core alone is not a result. With an empty artifact list the task has none, just
    // as a task without a core has an output count of 0.
    EXPECT_FALSE(readTask(R"({"id": 1, "knowledge_core": {"artifacts": []}})").hasResults());
    EXPECT_EQ(readTask(R"({"id": 1})").outputCount(), 0);
}

// Writing puts out the full set of keys in a fixed order, whatever the input held. Here most keys
// are missing from the input and still appear in the output.
TEST(GlobalTaskRecords, aReadTaskWritesBackItsKeysInOrder)
{
    const GlobalTask task = readTask(R"({"id": 3, "status": "in_progress", "type": "content_creation",
        "created_at": "2025-03-01T08:05:00.123456Z", "updated_at": "2025-03-01T16:05:00+08:00",
        "assignments": [{"id": 1, "task": {"id": 3}, "studio": {"id": "s"}}]})");
    const Json json = toJson(task);
    // The keys are collected in the order the object yields them and compared as a list, so both a
    // missing key and a moved one fail the test.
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
    // The input has six fraction digits, .123456, and the output three, .123: what lies below a
    // millisecond is dropped on the way through.
    EXPECT_EQ(json["created_at"], "2025-03-01T08:05:00.123Z");
    // The assignment was sent with three keys, id, task and studio, and is written with all 17.
    EXPECT_EQ(json["assignments"][0].size(), 17u);
    // Working data that was not sent is written as an object with four nulls and not as null, so a
    // reader of the output can rely on the object being there.
    EXPECT_EQ(json["assignments"][0]["working_data"].dump(),
              R"({"status_message":null,"status_updated_at":null,"execution_status":null,"collaboration_mode":null})");
    // Written and read again, the task is the same value.
    EXPECT_EQ(readTask(json.dump().c_str()), task);
}

// A time that cannot be read comes back as an invalid date and does not throw, which is why the
// last two checks ask isValid.
TEST(GlobalTaskRecords, serverTimesTakeUpToSixFractionDigitsAndAnyZone)
{
    // 08:05 in UTC and 16:05 at +08:00 are the same instant. The two are equal in milliseconds
    // only because the digits 456 after .123 are left out.
    EXPECT_EQ(record::isoTime("2025-03-01T08:05:00.123456Z").toMSecsSinceEpoch(),
              record::isoTime("2025-03-01T16:05:00.123+08:00").toMSecsSinceEpoch());
    // A time without a zone is taken as local time, so the instant it stands for depends on the
    // machine that reads it.
    EXPECT_EQ(record::isoTime("2025-03-01T08:05:00").timeSpec(), Qt::LocalTime);
    // Seven fraction digits are one too many; the whole time is refused and not cut to six.
    EXPECT_FALSE(record::isoTime("2025-03-01T08:05:00.1234567Z").isValid());
    EXPECT_FALSE(record::isoTime("soon").isValid());
}

// Fields left unset are still sent: the workflow and the execution model as null, the complexity
// as medium and the configuration as an empty object.
TEST(GlobalTaskRecords, createBodyHasItsElevenKeysInOrderWithScheduledTimeInUtc)
{
    CreateGlobalTaskRequest request;
    request.title = "t";
    request.description = "d";
    request.assignedStudioId = "s1";
    // The offset is given in seconds, 8 * 3600 being eight hours, so 16:05:00.123 here must be
    // written as 08:05:00.123Z.
    request.scheduledTime = QDateTime(QDate(2025, 3, 1), QTime(16, 5, 0, 123), Qt::OffsetFromUTC, 8 * 3600);
    request.type = TaskType::contentCreation;
    request.priority = TaskPriority::high;
    EXPECT_EQ(request.toJson().dump(),
              R"({"title":"t","description":"d","assigned_studio_id":"s1","scheduled_time":"2025-03-01T08:05:00.123Z",)"
              R"("workflow_id":null,"type":"content_creation","priority":"high","complexity":"medium",)"
              R"("execution_model":null,"is_primary_model":false,"configuration":{}})");
}

// Status and search go over into the copy, but the page size does not: the filter asks for 10 and
// the copy is back at the default of 50. A caller that wants another size must set it on the copy.
// Pages of a filter start at 0, while a page read without a number says 1.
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

// Samples the tables behind the enumerations. The wire words are what the records read and write,
// so changing one changes the exchange with the server, while labels and colours only affect the
// display.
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
    // The count guards against a kind being added or dropped without this test being looked at.
    EXPECT_EQ(enumValues<KnowledgeArtifactType>().size(), 17u);
    QFile table(ltt::test::sourcePath(QStringLiteral("assets/images/icon_table.tsv")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(table.readAll());
    // The tab after the name makes the match end where the column ends, so a name that is only the
    // start of a longer one does not count. The check for an empty name is needed because a lone
    // tab would be found in any row.
    const auto listed = [&](const QString& icon) { return !icon.isEmpty() && rows.contains(icon + '\t'); };
    for (GlobalTaskStatus s : enumValues<GlobalTaskStatus>())
        EXPECT_TRUE(listed(enumInfo(s).icon)) << toWire(s).toStdString();
    for (TaskType t : enumValues<TaskType>())
        EXPECT_TRUE(listed(enumInfo(t).icon)) << toWire(t).toStdString();
}

} // namespace
} // namespace ltt::studio

namespace ltt::studio {
namespace {

// A task with every key, one assignment and a knowledge core with one artifact, in the order the
// records write them; the times keep the zone they were sent in.
constexpr const char* kFullTask =
    R"({"id":"7","title":"写稿","description":"d","creator_id":"u1","type":"content_creation","priority":"high",)"
    R"("complexity":"complex","status":"in_progress","requires_internet_access":true,)"
    R"("requires_specialized_knowledge":false,"execution_model":"m","is_primary_model":true,)"
    R"("expected_deliverables":["文章"],"configuration":{"a":1},"additional_requirements":{},"is_template":false,)"
    R"("template_category":"c","template_metadata":{"b":2},"created_at":"2024-05-01T10:00:00.000+08:00",)"
    R"("updated_at":"2024-05-01T02:00:00.000Z","assignments":[{"id":"a1","task_id":"7","studio_id":"s1",)"
    R"("workflow_id":"w","assigned_by":"u1","assigned_at":"2024-05-01T10:00:00.000+08:00","started_at":null,)"
    R"("completed_at":"2024-05-02T10:00:00.000Z","progress_percentage":42.5,"current_step":2,"total_steps":5,)"
    R"("assigned_member_ids":["m1","m2"],"result":{"r":1},"working_data":{"status_message":"写","status_updated_at":"t",)"
    R"("execution_status":"running","collaboration_mode":null},"last_activity_at":null,"task":null,)"
    R"("studio":{"id":"s1"}}],"knowledge_core":{"id":"k1","task_id":"7","created_at":"2024-05-01T10:00:00.000Z",)"
    R"("updated_at":"2024-05-01T10:00:00.000Z","artifacts":[{"id":"f1","core_id":"k1","type":"article_draft",)"
    R"("name":"稿","version":2,"data":{"text":"正文"},"content_url":null,"author_member_id":"m1",)"
    R"("author_nickname":"甲","author_role":null,"final_deduction_power":3,"created_at":"2024-05-01T10:00:00.000Z",)"
    R"("updated_at":"2024-05-01T10:00:00.000Z"}]}})";

// Gives the error text of a failed read. A read that succeeds yields "(read)", which equals no
// expected message, so the comparison fails visibly and no error is asked of a good result.
std::string taskFailure(const Json& json)
{
    const Result<GlobalTask> read = readGlobalTask(json);
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

// The full record is already in the form the writer produces, with the same key order and number
// forms, so the input can serve as the expected output.
TEST(GlobalTaskBytes, aFullTaskIsWrittenByteForByteAndAMinimalOneWritesItsDefaults)
{
    const Result<GlobalTask> full = readGlobalTask(Json::parse(kFullTask));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(jsonBytes(toJson(full.value())), QByteArray(kFullTask));

    // Only times and a nested task are given here. With the times fixed, the expected bytes do not
    // depend on what a missing time would read as.
    const Result<GlobalTask> minimal =
        readGlobalTask(Json::parse(R"({"created_at":"2024-05-01T10:00:00.000Z","updated_at":"2024-05-01T10:00:00.000Z",)"
                                   R"("assignments":[{"assigned_at":"2024-05-01T10:00:00.000Z","task":{"id":3,)"
                                   R"("created_at":"2024-05-01T10:00:00.000Z","updated_at":"2024-05-01T10:00:00.000Z"}}]})"));
    ASSERT_TRUE(minimal.ok()) << minimal.error().message.toStdString();
    // Shows each default as it is written: missing ids as the text "null", optional texts as null,
    // lists as [] and objects as {}. Progress is a floating number and prints as 0.0, while the
    // steps print as 0. The task inside the assignment is written in full too, with an empty
    // assignment list of its own, which is where the nesting ends.
    EXPECT_EQ(jsonBytes(toJson(minimal.value())),
              QByteArray(R"({"id":"null","title":"","description":"","creator_id":"null","type":"other",)"
                         R"("priority":"medium","complexity":"medium","status":"draft","requires_internet_access":false,)"
                         R"("requires_specialized_knowledge":false,"execution_model":null,"is_primary_model":null,)"
                         R"("expected_deliverables":[],"configuration":{},"additional_requirements":{},"is_template":false,)"
                         R"("template_category":null,"template_metadata":{},"created_at":"2024-05-01T10:00:00.000Z",)"
                         R"("updated_at":"2024-05-01T10:00:00.000Z","assignments":[{"id":"null","task_id":"null",)"
                         R"("studio_id":"null","workflow_id":null,"assigned_by":"null","assigned_at":"2024-05-01T10:00:00.000Z",)"
                         R"("started_at":null,"completed_at":null,"progress_percentage":0.0,"current_step":0,"total_steps":0,)"
                         R"("assigned_member_ids":[],"result":{},"working_data":{"status_message":null,)"
                         R"("status_updated_at":null,"execution_status":null,"collaboration_mode":null},)"
                         R"("last_activity_at":null,"task":{"id":"3","title":"","description":"","creator_id":"null",)"
                         R"("type":"other","priority":"medium","complexity":"medium","status":"draft",)"
                         R"("requires_internet_access":false,"requires_specialized_knowledge":false,"execution_model":null,)"
                         R"("is_primary_model":null,"expected_deliverables":[],"configuration":{},"additional_requirements":{},)"
                         R"("is_template":false,"template_category":null,"template_metadata":{},)"
                         R"("created_at":"2024-05-01T10:00:00.000Z","updated_at":"2024-05-01T10:00:00.000Z",)"
                         R"("assignments":[],"knowledge_core":null},"studio":null}],"knowledge_core":null})"));

    // The expected text has completed before draft although the input gives them the other way
    // round: the counts sit in a map sorted by key, so the order received is lost.
    const char* page = R"({"tasks":[],"total_count":3,"page":2,"page_size":10,"has_more":true,)"
                       R"("status_counts":{"completed":1,"draft":2}})";
    const Result<GlobalTaskPage> read =
        readGlobalTaskPage(Json::parse(R"({"tasks":[],"total_count":3,"page":2,"page_size":10,"has_more":true,)"
                                       R"("status_counts":{"draft":"2","completed":1.9,"odd":"x"}})"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().statusCounts.at(QStringLiteral("odd")), 0);
    GlobalTaskPage counted = read.value();
    // An entry of 0 would be written like the others, so it is removed before the comparison with
    // a text that does not have it.
    counted.statusCounts.erase(QStringLiteral("odd"));
    EXPECT_EQ(jsonBytes(toJson(counted)), QByteArray(page));
}

// A message names only the innermost key and what was expected of it. The offending value and the
// path to it are left out, so task content does not get into the message.
TEST(GlobalTaskBytes, aFailedReadNamesTheKeyWithoutTheRecord)
{
    // One way to break a valid task, with the exact message the read must then give.
    struct Row {
        std::function<void(Json&)> spoil;
        const char* message;
    };
    // Each row breaks one place only, so the message can come from nowhere else. The rows tell
    // similar cases apart: 5 as a time is "not a time", while "yesterday" is text but "not an
    // ISO-8601 time"; a list holding a number is an array, but not "of strings". A bad title
    // inside an assignment's task reads the same as one at the top.
    const std::vector<Row> rows {
        {[](Json& t) { t = Json::array(); }, "the record is not an object"},
        {[](Json& t) { t["title"] = 1; }, R"("title" is not a string)"},
        {[](Json& t) { t["type"] = 1; }, R"("type" is not a string)"},
        {[](Json& t) { t["requires_internet_access"] = "yes"; }, R"("requires_internet_access" is not a boolean)"},
        {[](Json& t) { t["is_primary_model"] = 1; }, R"("is_primary_model" is not a boolean)"},
        {[](Json& t) { t["expected_deliverables"] = "a"; }, R"("expected_deliverables" is not an array)"},
        {[](Json& t) { t["expected_deliverables"] = Json::array({1}); }, R"("expected_deliverables" is not an array of strings)"},
        {[](Json& t) { t["configuration"] = Json::array(); }, R"("configuration" is not an object)"},
        {[](Json& t) { t["created_at"] = 5; }, R"("created_at" is not a time)"},
        {[](Json& t) { t["created_at"] = "yesterday"; }, R"("created_at" is not an ISO-8601 time)"},
        {[](Json& t) { t["assignments"] = Json::object(); }, R"("assignments" is not an array)"},
        {[](Json& t) { t["assignments"][0] = 1; }, R"("assignments" is not an array of objects)"},
        {[](Json& t) { t["assignments"][0]["progress_percentage"] = "1"; }, R"("progress_percentage" is not a number)"},
        {[](Json& t) { t["assignments"][0]["current_step"] = 1.5; }, R"("current_step" is not an integer)"},
        {[](Json& t) { t["assignments"][0]["working_data"] = 1; }, R"("working_data" is not an object)"},
        {[](Json& t) { t["assignments"][0]["working_data"]["status_message"] = 1; }, R"("status_message" is not a string)"},
        {[](Json& t) { t["assignments"][0]["task"] = 1; }, R"("task" is not an object)"},
        {[](Json& t) { t["assignments"][0]["task"] = Json {{"title", 2}}; }, R"("title" is not a string)"},
        {[](Json& t) { t["assignments"][0]["studio"] = "s"; }, R"("studio" is not an object)"},
        {[](Json& t) { t["assignments"][0]["started_at"] = "later"; }, R"("started_at" is not an ISO-8601 time)"},
        {[](Json& t) { t["knowledge_core"] = 1; }, R"("knowledge_core" is not an object)"},
        {[](Json& t) { t["knowledge_core"]["artifacts"][0]["version"] = "2"; }, R"("version" is not an integer)"},
        {[](Json& t) { t["knowledge_core"]["artifacts"][0]["data"] = 1; }, R"("data" is not an object)"},
    };
    for (const Row& row : rows) {
        // Parsed afresh for each row, because the change is made in place and would otherwise
        // carry over into the next one.
        Json task = Json::parse(kFullTask);
        row.spoil(task);
        EXPECT_EQ(taskFailure(task), row.message) << row.message;
    }
    // Ids are the exception to the type checks: a number and a null are both accepted and turned
    // into their text forms.
    Json ids = Json::parse(kFullTask);
    ids["id"] = 7;
    ids["creator_id"] = nullptr;
    const Result<GlobalTask> read = readGlobalTask(ids);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().id, QStringLiteral("7"));
    EXPECT_EQ(read.value().creatorId, QStringLiteral("null"));
}

// Goes from an empty page over nulls and odd counts to the failures, to show where a page is
// lenient and where it is strict.
TEST(GlobalTaskBytes, aPageReadsItsKeysAsTheTasksDoAndItsCountsFromAnyValue)
{
    const Result<GlobalTaskPage> sparse = readGlobalTaskPage(Json::object());
    ASSERT_TRUE(sparse.ok()) << sparse.error().message.toStdString();
    EXPECT_EQ(jsonBytes(toJson(sparse.value())),
              QByteArray(R"({"tasks":[],"total_count":0,"page":1,"page_size":50,"has_more":false,"status_counts":{}})"));
    // A null is treated like a missing key throughout the page, so both inputs must give equal
    // values.
    const Result<GlobalTaskPage> nulls = readGlobalTaskPage(Json::parse(
        R"({"tasks":null,"total_count":null,"page":null,"page_size":null,"has_more":null,"status_counts":null})"));
    ASSERT_TRUE(nulls.ok()) << nulls.error().message.toStdString();
    EXPECT_EQ(nulls.value(), sparse.value());
    EXPECT_EQ(textForm(sparse.value()),
              QStringLiteral("GlobalTaskPage(tasks: [], totalCount: 0, page: 1, pageSize: 50, hasMore: false, statusCounts: {})"));

    // -2.9 is cut towards zero to -2, not down to -3. Blanks around " 4 " are ignored, but "1.5"
    // is no whole number as text and gives 0, unlike the JSON number 1.9 above, which gives 1. The
    // value k is 2^64 - 1; its bits taken as a signed 64-bit number are -1, so a count past the
    // signed range wraps and is not clamped.
    const Result<GlobalTaskPage> counted = readGlobalTaskPage(Json::parse(
        R"({"status_counts":{"a":7,"b":-2.9,"c":"12","d":" 4 ","e":"1.5","f":"","g":true,"h":null,"i":[1],"j":{"k":1},)"
        R"("k":18446744073709551615,"l":-9}})"));
    ASSERT_TRUE(counted.ok()) << counted.error().message.toStdString();
    EXPECT_EQ(jsonBytes(toJson(counted.value())["status_counts"]),
              QByteArray(R"({"a":7,"b":-2,"c":12,"d":4,"e":0,"f":0,"g":0,"h":0,"i":0,"j":0,"k":-1,"l":-9})"));
    // Anything but an object gives no counts at all, even a list that holds an object.
    for (const char* odd : {R"({"status_counts":"x"})", R"({"status_counts":3})", R"({"status_counts":[{"a":1}]})"}) {
        const Result<GlobalTaskPage> read = readGlobalTaskPage(Json::parse(odd));
        ASSERT_TRUE(read.ok()) << odd;
        EXPECT_TRUE(read.value().statusCounts.empty()) << odd;
    }

    // The row with both total_count and page wrong reports total_count, so the keys are checked in
    // a fixed order and the first failure ends the read. Note that "3" is refused as a total
    // although the same text is accepted as a status count.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"([])", "the record is not an object"},
        {R"("page")", "the record is not an object"},
        {R"({"tasks":{}})", R"("tasks" is not an array)"},
        {R"({"tasks":[1]})", R"("tasks" is not an array of objects)"},
        {R"({"tasks":[{"title":1}]})", R"("title" is not a string)"},
        {R"({"total_count":"3","page":"x"})", R"("total_count" is not an integer)"},
        {R"({"page":1.5})", R"("page" is not an integer)"},
        {R"({"page_size":"50"})", R"("page_size" is not an integer)"},
        {R"({"has_more":1})", R"("has_more" is not a boolean)"},
    };
    for (const auto& [text, message] : rows) {
        const Result<GlobalTaskPage> read = readGlobalTaskPage(Json::parse(text));
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().message.toStdString(), message) << text;
    }
}

// Every field is set to something other than its default, so a field that was not passed on would
// show in the bytes.
TEST(GlobalTaskBytes, aNewTaskBodyIsWrittenByteForByte)
{
    CreateGlobalTaskRequest request;
    request.title = QStringLiteral("写稿");
    request.description = QStringLiteral("三篇");
    request.assignedStudioId = QStringLiteral("s1");
    request.scheduledTime = QDateTime(QDate(2025, 3, 1), QTime(8, 5), Qt::UTC);
    request.workflowId = QStringLiteral("w1");
    request.type = TaskType::dataAnalysis;
    request.priority = TaskPriority::urgent;
    request.complexity = TaskComplexity::complex;
    request.executionModel = QStringLiteral("deep");
    request.isPrimaryModel = true;
    // The list of pairs becomes an object that keeps its order, words before tone; sorting by key
    // would swap them and change the body.
    request.configuration = Json {{"words", 800}, {"tone", "轻松"}};
    EXPECT_EQ(jsonBytes(request.toJson()),
              QByteArray(R"({"title":"写稿","description":"三篇","assigned_studio_id":"s1",)"
                         R"("scheduled_time":"2025-03-01T08:05:00.000Z","workflow_id":"w1","type":"data_analysis",)"
                         R"("priority":"urgent","complexity":"complex","execution_model":"deep","is_primary_model":true,)"
                         R"("configuration":{"words":800,"tone":"轻松"}})"));
    // The text form is separate from the wire form: it uses the field names and writes
    // TaskType.dataAnalysis where the body has data_analysis.
    EXPECT_EQ(textForm(request),
              QStringLiteral("CreateGlobalTaskRequest(title: 写稿, description: 三篇, assignedStudioId: s1, "
                             "scheduledTime: 2025-03-01T08:05:00.000Z, workflowId: w1, type: TaskType.dataAnalysis, "
                             "priority: TaskPriority.urgent, complexity: TaskComplexity.complex, executionModel: deep, "
                             "isPrimaryModel: true, configuration: {\"words\":800,\"tone\":\"轻松\"})"));

    // An unset scheduled time is sent as an empty string, while the unset workflow and model are
    // null. The server side sees the two kinds of absence differently.
    CreateGlobalTaskRequest bare;
    EXPECT_EQ(jsonBytes(bare.toJson()),
              QByteArray(R"({"title":"","description":"","assigned_studio_id":"","scheduled_time":"",)"
                         R"("workflow_id":null,"type":"other","priority":"medium","complexity":"medium",)"
                         R"("execution_model":null,"is_primary_model":false,"configuration":{}})"));
    // The body always carries an object as its configuration: a list or a null put into the field
    // is replaced by {} when the body is built.
    bare.configuration = Json::array({1});
    EXPECT_EQ(bare.toJson()["configuration"], Json::object());
    bare.configuration = nullptr;
    EXPECT_EQ(bare.toJson()["configuration"], Json::object());
}

} // namespace
} // namespace ltt::studio
