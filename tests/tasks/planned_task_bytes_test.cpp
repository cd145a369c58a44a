/*
 * Pins, byte for byte, the JSON a planned task is turned into, and the message given when one
 * cannot be read. JSON text is read into a task, which then goes out in three forms: the log form,
 * the create body and the update body. The two bodies share one run of settings and differ in the
 * keys around it. Local times depend on the process's zone, so the tests that compare times set
 * the zone before they read a task.
 */
#include "support/scoped_zone.h"
#include "tasks/planned_creation_bloc.h"
#include "tasks/planned_task.h"

#include <gtest/gtest.h>

namespace ltt::tasks {
namespace {

// A task as the back end returns it, with every key set; the maps arrive once as an object and
// once as the JSON text of one.
constexpr const char* kFullTask =
    R"({"id":"7","title":"早报","scheduledTime":"2024-05-01T10:00:00.000","status":"inProgress","progress":0.5,)"
    R"("virtualHumanId":"vh-1","lastExecutionTime":"2024-05-01T02:30:00Z","executionResult":"{\"ok\":true}",)"
    R"("executionLogs":["a","b"],"shouldPublish":true,"targetPlatformIds":["p1"],"targetAccountIds":["a1","a2"],)"
    R"("templateId":"tp","domainId":"d","subDomainId":"sd","trackId":"t","creationConfigs":{"length":800,"tone":"calm"},)"
    R"("creationCategories":"{\"style\":\"news\"}","webSearchEnabled":true,"imageGenerationEnabled":true,)"
    R"("imageGenerationSettings":{"count":2},"memoryPrompt":"记住"})";

// A failed read is recorded without stopping the test, and a default task is returned, so the
// comparisons that follow fail too. The error is asked for only when there is one.
PlannedTask readTask(const char* text)
{
    const Result<PlannedTask> task = PlannedTask::fromJson(Json::parse(text));
    EXPECT_TRUE(task.ok()) << (task.ok() ? std::string() : task.error().message.toStdString());
    return task.ok() ? task.value() : PlannedTask {};
}

TEST(PlannedTaskBytes, aFullTaskIsLoggedAndSentByteForByte)
{
    const test::ScopedZone zone("Asia/Shanghai");
    const PlannedTask task = readTask(kFullTask);
    // The stored 02:30 UTC is converted to local time on reading: 10:30 in Shanghai.
    EXPECT_EQ(task.lastExecutionTime, QDateTime(QDate(2024, 5, 1), QTime(10, 30)));
    // The log form writes local times without an offset and puts "TaskStatus." before the status
    // name. executionResult and creationCategories came in as JSON text but go out as objects, so
    // the form they arrived in is not kept.
    EXPECT_EQ(jsonBytes(plannedTaskToJson(task)),
              QByteArray(R"({"id":"7","title":"早报","scheduledTime":"2024-05-01T10:00:00.000","status":"TaskStatus.inProgress",)"
                         R"("progress":0.5,"virtualHumanId":"vh-1","lastExecutionTime":"2024-05-01T10:30:00.000",)"
                         R"("executionResult":{"ok":true},"executionLogs":["a","b"],"shouldPublish":true,"targetPlatformIds":["p1"],)"
                         R"("targetAccountIds":["a1","a2"],"templateId":"tp","domainId":"d","subDomainId":"sd","trackId":"t",)"
                         R"("creationConfigs":{"length":800,"tone":"calm"},"creationCategories":{"style":"news"},)"
                         R"("webSearchEnabled":true,"imageGenerationEnabled":true,"imageGenerationSettings":{"count":2},)"
                         R"("memoryPrompt":"记住"})"));
    // This run of keys is the same in both bodies. Status, progress, logs and the execution fields
    // belong to neither, so an edit never sends them back.
    const QByteArray settings =
        R"("shouldPublish":true,"targetPlatformIds":["p1"],"targetAccountIds":["a1","a2"],"templateId":"tp","domainId":"d",)"
        R"("subDomainId":"sd","trackId":"t","creationConfigs":{"length":800,"tone":"calm"},"creationCategories":{"style":"news"},)"
        R"("webSearchEnabled":true,"imageGenerationEnabled":true,"imageGenerationSettings":{"count":2})";
    // The record's 10:00 had no zone and was read as Shanghai time, so it goes out as 10:00 at
    // +08:00. The memory prompt is set on the task, yet a create does not send it.
    EXPECT_EQ(jsonBytes(PlannedCreationBloc::createBody(task)),
              R"({"title":"早报","scheduledTime":"2024-05-01T10:00:00.000+08:00","virtualHumanId":"vh-1",)" + settings + "}");
    // An update puts the id in front and the memory prompt at the end, around the same settings.
    EXPECT_EQ(jsonBytes(PlannedCreationBloc::updateBody(task)),
              R"({"id":"7","title":"早报","scheduledTime":"2024-05-01T10:00:00.000+08:00","virtualHumanId":"vh-1",)" + settings
                  + R"(,"memoryPrompt":"记住"})");
}

TEST(PlannedTaskBytes, aSparseTaskReadsItsDefaultsAndWritesThemWithoutItsAbsentIds)
{
    // A zone other than UTC+8 makes the local and the wire time differ: 10:00+08:00 is 02:00 UTC,
    // so the log form shows 11:00 and the bodies show 10:00.
    const test::ScopedZone zone("Asia/Tokyo");
    // A null key and a missing key both give the default: the null id and the absent title become
    // empty texts, and the null creationConfigs becomes an empty object.
    const PlannedTask task = readTask(
        R"({"id":null,"scheduledTime":"2024-05-01T10:00:00+08:00","status":"in_progress","progress":40,"virtualHumanId":null,)"
        R"("executionResult":null,"creationConfigs":null,"memoryPrompt":null})");
    // An unknown status is not an error. Only the camel-case spelling is recognised, so
    // "in_progress" falls back to scheduled.
    EXPECT_EQ(task.status, TaskStatus::scheduled);
    // The integer 40 is held as a real and so is written as 40.0. The persona, last execution time
    // and result are written as null when absent, while the template, domain, sub-domain and track
    // ids, the image settings and the memory prompt are left out.
    EXPECT_EQ(jsonBytes(plannedTaskToJson(task)),
              QByteArray(R"({"id":"","title":"","scheduledTime":"2024-05-01T11:00:00.000","status":"TaskStatus.scheduled",)"
                         R"("progress":40.0,"virtualHumanId":null,"lastExecutionTime":null,"executionResult":null,"executionLogs":[],)"
                         R"("shouldPublish":false,"targetPlatformIds":[],"targetAccountIds":[],"creationConfigs":{},)"
                         R"("creationCategories":{},"webSearchEnabled":false,"imageGenerationEnabled":false})"));
    // Unlike the settings in the full case, this text includes the closing brace: with no memory
    // prompt, nothing follows it in either body.
    const QByteArray settings = R"("shouldPublish":false,"targetPlatformIds":[],"targetAccountIds":[],"creationConfigs":{},)"
                                R"("creationCategories":{},"webSearchEnabled":false,"imageGenerationEnabled":false})";
    EXPECT_EQ(jsonBytes(PlannedCreationBloc::createBody(task)),
              R"({"title":"","scheduledTime":"2024-05-01T10:00:00.000+08:00","virtualHumanId":null,)" + settings);
    // An empty id is still written, but the absent persona is dropped, where the create body above
    // has it as null.
    EXPECT_EQ(jsonBytes(PlannedCreationBloc::updateBody(task)),
              R"({"id":"","title":"","scheduledTime":"2024-05-01T10:00:00.000+08:00",)" + settings);
}

// A map given as text gets the same message whether it parses to something other than an object,
// like "[1]", or does not parse at all, like "{".
TEST(PlannedTaskBytes, aTaskThatCannotBeReadSaysWhichKeyAndWhy)
{
    // Each row pairs a record with its exact message. The id and title rows need no scheduledTime
    // because those keys are checked before it. Rows for later keys carry a valid time, or the
    // missing time would be reported first, as the last row shows for progress.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"([])", "任务数据不是对象"},
        {R"("task")", "任务数据不是对象"},
        {R"({})", "缺少 scheduledTime"},
        {R"({"scheduledTime":null})", "缺少 scheduledTime"},
        {R"({"id":7})", "字段 id 应为文本"},
        {R"({"title":7})", "字段 title 应为文本"},
        {R"({"scheduledTime":5})", "字段 scheduledTime 应为文本"},
        {R"({"scheduledTime":"tomorrow"})", "字段 scheduledTime 不是有效的时间: tomorrow"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","status":1})", "字段 status 应为文本"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","progress":"5"})", "字段 progress 应为数字"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","virtualHumanId":3})", "字段 virtualHumanId 应为文本"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","lastExecutionTime":true})", "字段 lastExecutionTime 应为文本"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","lastExecutionTime":"later"})", "字段 lastExecutionTime 不是有效的时间: later"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","executionResult":[1]})", "字段 executionResult 应为对象"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","executionResult":"[1]"})", "字段 executionResult 应为对象"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","executionResult":"{"})", "字段 executionResult 应为对象"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","executionLogs":"a"})", "字段 executionLogs 应为文本列表"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","executionLogs":["a",1]})", "字段 executionLogs 应为文本列表"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","shouldPublish":"yes"})", "字段 shouldPublish 应为布尔值"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","targetAccountIds":[null]})", "字段 targetAccountIds 应为文本列表"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","trackId":{}})", "字段 trackId 应为文本"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","creationConfigs":"not an object"})", "字段 creationConfigs 应为对象"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","creationCategories":3})", "字段 creationCategories 应为对象"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","imageGenerationEnabled":0})", "字段 imageGenerationEnabled 应为布尔值"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","imageGenerationSettings":"x"})", "字段 imageGenerationSettings 应为对象"},
        {R"({"scheduledTime":"2024-05-01T10:00:00","memoryPrompt":false})", "字段 memoryPrompt 应为文本"},
        // The first key of the wrong kind in the record's order decides.
        {R"({"memoryPrompt":1,"title":2,"scheduledTime":"2024-05-01T10:00:00"})", "字段 title 应为文本"},
        {R"({"progress":"x"})", "缺少 scheduledTime"},
    };
    for (const auto& [text, message] : rows) {
        const Result<PlannedTask> task = PlannedTask::fromJson(Json::parse(text));
        // This has to be fatal, because the next line asks for an error that exists only when the
        // read failed. The record's text is printed to show which row broke.
        ASSERT_FALSE(task.ok()) << text;
        EXPECT_EQ(task.error().message.toStdString(), message) << text;
    }
}

} // namespace
} // namespace ltt::tasks
