/*
 * Checks how the records of a collection pass are read from JSON and written back, down to the
 * exact bytes. Accounts and tasks go both ways through fromJson and toJson, while results and
 * reports are only written. Whole texts are compared, so a change in key order, number form or the
 * treatment of empty values fails here. Records that cannot be read must name the record and the
 * key.
 */
#include "platform_data/data_records.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ltt::data {
namespace {

// Gives the message of the std::invalid_argument that fromJson throws, or "read" if the record was
// accepted, which matches none of the expected messages. Other exceptions pass through and fail
// the test.
template <typename Record>
std::string readFailure(const char* text)
{
    try {
        (void)Record::fromJson(Json::parse(text));
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "read";
}

// Input keys may come in any order and unknown ones are ignored, while the output order is fixed.
// Fractions are cut toward zero: 12.9 becomes 12, and -0.5 becomes 0 where rounding down would
// give -1. Empty texts are values, not missing keys. The text form masks a cookie but shows an
// empty one as empty.
TEST(DataRecordBytes, accountsAndTasksReadTheirKeysAndWriteThemBackInOrder)
{
    const RunnerAccount account = RunnerAccount::fromJson(Json::parse(
        R"({"cookie":"c","platform":"zhihu","platformUsername":"名","platformId":12.9,"extra":true})"));
    EXPECT_EQ(textForm(account), QStringLiteral("RunnerAccount(platformId: 12, platformUsername: 名, platform: zhihu, cookie: ***)"));
    EXPECT_EQ(jsonBytes(account.toJson()), QByteArray(R"({"platformId":12,"platformUsername":"名","platform":"zhihu","cookie":"c"})"));
    const RunnerAccount bare = RunnerAccount::fromJson(Json::parse(R"({"platformId":-3,"platformUsername":"","platform":"","cookie":""})"));
    EXPECT_EQ(jsonBytes(bare.toJson()), QByteArray(R"({"platformId":-3,"platformUsername":"","platform":"","cookie":""})"));
    EXPECT_EQ(textForm(bare), QStringLiteral("RunnerAccount(platformId: -3, platformUsername: , platform: , cookie: )"));

    const RunnerTask task = RunnerTask::fromJson(Json::parse(R"({"type":"contents","platformId":7})"));
    EXPECT_EQ(jsonBytes(task.toJson()), QByteArray(R"({"platformId":7,"type":"contents"})"));
    EXPECT_EQ(RunnerTask::fromJson(Json::parse(R"({"platformId":-0.5,"type":""})")), (RunnerTask {0, QString()}));
}

// A null counts as missing, and true or "1" is not taken for a number. Keys are checked in a fixed
// order starting with platformId, so the last account row, with two bad values, names platformId
// although cookie stands first in the text.
TEST(DataRecordBytes, anAccountOrTaskThatCannotBeReadNamesTheRecordAndTheKey)
{
    const std::vector<std::pair<const char*, const char*>> accounts {
        {R"([])", "RunnerAccount: not an object"},
        {R"({})", "RunnerAccount: platformId is missing"},
        {R"({"platformId":null,"platformUsername":"u","platform":"p","cookie":"c"})", "RunnerAccount: platformId is missing"},
        {R"({"platformId":"1","platformUsername":"u","platform":"p","cookie":"c"})", "RunnerAccount: platformId has another kind"},
        {R"({"platformId":1,"platformUsername":2,"platform":"p","cookie":"c"})", "RunnerAccount: platformUsername has another kind"},
        {R"({"platformId":1,"platformUsername":"u","cookie":"c"})", "RunnerAccount: platform is missing"},
        {R"({"platformId":1,"platformUsername":"u","platform":"p","cookie":[]})", "RunnerAccount: cookie has another kind"},
        {R"({"cookie":1,"platformId":true})", "RunnerAccount: platformId has another kind"},
    };
    for (const auto& [text, message] : accounts)
        EXPECT_EQ(readFailure<RunnerAccount>(text), message) << text;
    const std::vector<std::pair<const char*, const char*>> tasks {
        {R"("task")", "RunnerTask: not an object"},
        {R"({"type":"account"})", "RunnerTask: platformId is missing"},
        {R"({"platformId":1})", "RunnerTask: type is missing"},
        {R"({"platformId":1,"type":5})", "RunnerTask: type has another kind"},
        {R"({"platformId":{},"type":"account"})", "RunnerTask: platformId has another kind"},
    };
    for (const auto& [text, message] : tasks)
        EXPECT_EQ(readFailure<RunnerTask>(text), message) << text;
}

TEST(DataRecordBytes, resultsAndReportsAreWrittenByteForByte)
{
    RunnerResult result = RunnerResult::withMessage(QStringLiteral("ok"));
    EXPECT_EQ(jsonBytes(result.toJson()), QByteArray(R"({"code":0,"msg":"ok","data":null})"));
    // Keys keep the order in which they were added, so b is written before a. The raw key appears
    // only once it is set, and the refused flag is never written.
    result.data = Json {{"b", 1}, {"a", nullptr}};
    result.raw = Json::array({1});
    result.refused = true;
    EXPECT_EQ(jsonBytes(result.toJson()), QByteArray(R"({"code":0,"msg":"ok","data":{"b":1,"a":null},"raw":[1]})"));
    // A failure replaces the code and the message and resets data to null, but keeps raw.
    result.fail(QStringLiteral("失败"));
    EXPECT_EQ(jsonBytes(result.toJson()), QByteArray(R"({"code":-1,"msg":"失败","data":null,"raw":[1]})"));

    const PlatformDataReport report {{QStringLiteral("fans"), QStringLiteral("reads")}, {QStringLiteral("1"), QString()}};
    EXPECT_EQ(jsonBytes(report.toJson()), QByteArray(R"({"scopes":["fans","reads"],"values":["1",""]})"));
    EXPECT_EQ(jsonBytes(PlatformDataReport {}.toJson()), QByteArray(R"({"scopes":[],"values":[]})"));

    // The second row has a null id and no values; they are written as an empty text and an empty
    // list, not as null or left out.
    const ContentsReport contents {{QStringLiteral("reads")},
                                   {ContentRow {QStringLiteral("d1"), {QStringLiteral("3")}}, ContentRow {QString(), {}}}};
    EXPECT_EQ(jsonBytes(contents.toJson()),
              QByteArray(R"({"scopes":["reads"],"contents":[{"doc_id":"d1","values":["3"]},{"doc_id":"","values":[]}]})"));
    EXPECT_EQ(jsonBytes(ContentsReport {}.toJson()), QByteArray(R"({"scopes":[],"contents":[]})"));
    EXPECT_EQ(textForm(contents.contents.front()), QStringLiteral("ContentRow(doc_id: d1, values: [3])"));
}

} // namespace
} // namespace ltt::data
