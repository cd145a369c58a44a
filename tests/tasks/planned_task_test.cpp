/*
 * Checks how a planned task is read from JSON, how its log form is laid out and how its time is
 * written for the wire. The reading cases form a table: a case holds a record and a check, and one
 * parameterised test reads the record and hands the resulting task to the check. Expected times
 * are local ones, so the zone is fixed before such a record is read.
 */
#include "task_fixture.h"
#include "tasks/planned_task.h"

#include <gtest/gtest.h>

namespace ltt::tasks::test {
namespace {

// A record without a time cannot be read, so cases about other keys add a fixed one here. Any
// scheduledTime already given is overwritten, which is why cases about the time build their record
// directly. For {} the index turns the empty value into an object.
Json withTime(Json fields)
{
    fields["scheduledTime"] = "2024-05-01T10:00:00";
    return fields;
}

struct ReadCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Json record;
    std::function<void(const PlannedTask&)> check;
};

class PlannedTaskReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    // As a member it is in force before the test body reads the record, and stays so until the
    // fixture is destroyed.
    ScopedZone m_zone {"Asia/Shanghai"};
};

TEST_P(PlannedTaskReadTest, readsTheRecordLeniently)
{
    const auto task = PlannedTask::fromJson(GetParam().record);
    // Fatal, so a case's check never runs on a result that holds no task.
    ASSERT_TRUE(task.ok()) << task.error().message.toStdString();
    GetParam().check(task.value());
}

INSTANTIATE_TEST_SUITE_P(
    Records, PlannedTaskReadTest,
    ::testing::Values(
        ReadCase {"snakeCaseStatusIsScheduled", withTime({{"status", "in_progress"}}),
                  [](const PlannedTask& t) { EXPECT_EQ(t.status, TaskStatus::scheduled); }},
        ReadCase {"camelCaseStatusIsRead", withTime({{"status", "inProgress"}}),
                  [](const PlannedTask& t) { EXPECT_EQ(t.status, TaskStatus::inProgress); }},
        ReadCase {"mapAsJsonTextEqualsTheObject", withTime({{"creationConfigs", "{\"a\": 1}"}, {"creationCategories", {{"a", 1}}}}),
                  [](const PlannedTask& t) {
                      EXPECT_EQ(t.creationConfigs, Json({{"a", 1}}));
                      // One map came as JSON text and the other as an object; once read, nothing
                      // tells them apart.
                      EXPECT_EQ(t.creationConfigs, t.creationCategories);
                  }},
        ReadCase {"integerProgressIsAReal", withTime({{"progress", 40}}), [](const PlannedTask& t) { EXPECT_EQ(t.progress, 40.0); }},
        ReadCase {"absentIdAndTitleAreEmptyTexts", withTime({}),
                  [](const PlannedTask& t) {
                      // QString treats a null and an empty text as equal, so this check accepts
                      // either.
                      EXPECT_EQ(t.id, QString());
                      EXPECT_EQ(t.title, QString());
                      EXPECT_EQ(t.creationConfigs, Json::object());
                  }},
        ReadCase {"zonedTimeIsConvertedToLocal", {{"scheduledTime", "2024-05-01T10:00:00Z"}},
                  [](const PlannedTask& t) { EXPECT_EQ(t.scheduledTime, QDateTime(QDate(2024, 5, 1), QTime(18, 0))); }},
        ReadCase {"timeWithoutZoneIsLocal", {{"scheduledTime", "2024-05-01T10:00:00"}},
                  [](const PlannedTask& t) { EXPECT_EQ(t.scheduledTime, QDateTime(QDate(2024, 5, 1), QTime(10, 0))); }},
        // The back end's microseconds are cut as every other record's are, never rounded up into
        // the next second.
        ReadCase {"microsecondsAreCutToMilliseconds", {{"scheduledTime", "2024-05-01T10:00:59.999999"}},
                  [](const PlannedTask& t) {
                      EXPECT_EQ(t.scheduledTime, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 59, 999)));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlannedTaskTest, aRecordWithoutAReadableTimeOrWithAWrongTypeCannotBeBuilt)
{
    // The last three records carry a valid time, so only the wrong type can make them fail. One
    // bad entry is enough to refuse a whole list of logs.
    const Json records[] = {
        Json::object(),
        {{"scheduledTime", nullptr}},
        {{"scheduledTime", "tomorrow"}},
        withTime({{"title", 7}}),
        withTime({{"executionLogs", Json::array({"ok", 3})}}),
        withTime({{"creationConfigs", "not an object"}}),
    };
    for (const Json& record : records)
        EXPECT_FALSE(PlannedTask::fromJson(record).ok()) << record.dump();
}

TEST(PlannedTaskTest, theLogFormKeepsFieldOrderAndLeavesOutOnlyTheAbsentOptionalIds)
{
    ScopedZone zone("Asia/Shanghai");
    // Only trackId of the optional ids is given, so it must appear while templateId, domainId and
    // subDomainId do not. The title is not given either, but its key is still written.
    auto task = PlannedTask::fromJson(withTime({{"id", "7"}, {"status", "failed"}, {"trackId", "t"}}));
    ASSERT_TRUE(task.ok());
    const Json json = plannedTaskToJson(task.value());
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"id", "title", "scheduledTime", "status", "progress", "virtualHumanId",
                                               "lastExecutionTime", "executionResult", "executionLogs", "shouldPublish",
                                               "targetPlatformIds", "targetAccountIds", "trackId", "creationConfigs",
                                               "creationCategories", "webSearchEnabled", "imageGenerationEnabled"}));
    EXPECT_EQ(json["status"], "TaskStatus.failed");
    EXPECT_EQ(json["scheduledTime"], "2024-05-01T10:00:00.000");
    EXPECT_TRUE(json["lastExecutionTime"].is_null());
}

TEST(PlannedTaskTest, theWireTimeIsTheInstantInUtcPlusEight)
{
    // 02:00 UTC is 10:00 at +08:00, the text expected in each zone below.
    const QDateTime instant = QDateTime(QDate(2024, 5, 1), QTime(2, 0), Qt::UTC);
    for (const char* zone : {"Asia/Shanghai", "Asia/Tokyo", "America/New_York"}) {
        ScopedZone scoped(zone);
        // The conversion to local time happens inside the loop, after the zone has changed. The
        // input is then 10:00 in Shanghai, 11:00 in Tokyo and 22:00 the day before in New York,
        // yet the text must not change.
        EXPECT_EQ(taskWireTime(instant.toLocalTime()), QStringLiteral("2024-05-01T10:00:00.000+08:00")) << zone;
    }
}

} // namespace
} // namespace ltt::tasks::test
