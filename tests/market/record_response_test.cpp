// Reading a history record's events back from its raw response.

#include "market_fixture.h"

#include "market/record_response.h"

#include <gtest/gtest.h>

namespace ltt::market::test {
namespace {

TEST(RecordResponseReading, takesTheEventsOfTheThreeKindsAndSkipsTheRest)
{
    // Of the five entries, "ping" is a kind that is not read and 7 is not even an object. Both
    // have to be passed over without failing the read, while the other three land in chunks,
    // messages and finished.
    const Json raw = Json::array(
        {Json {{"event", "text_chunk"}, {"task_id", "t"}, {"workflow_run_id", "w"}, {"data", {{"text", "甲"}}}},
         Json {{"event", "message"}, {"task_id", "t"}, {"answer", "乙"}},
         Json {{"event", "ping"}},
         7,
         Json {{"event", "workflow_finished"}, {"task_id", "t"}, {"workflow_run_id", "w"},
               {"data", {{"id", "w"}, {"outputs", {{"text", "丙"}}}, {"created_at", 1}, {"finished_at", 2}}}}});
    const RecordResponse read = parseRecordResponse(QStringLiteral("9"), jsonText(raw));
    EXPECT_FALSE(read.failure);
    ASSERT_EQ(read.events.chunks.size(), 1u);
    EXPECT_EQ(read.events.chunks[0].text, QStringLiteral("甲"));
    ASSERT_EQ(read.events.messages.size(), 1u);
    EXPECT_EQ(read.events.messages[0].answer, QStringLiteral("乙"));
    ASSERT_TRUE(read.events.finished);
    EXPECT_EQ(read.events.finished->data.outputs["text"], "丙");
}

TEST(RecordResponseReading, failuresAreNamedAndLeaveNoEvents)
{
    // Created before the first parse so that it can catch the line which that call prints.
    ConsoleLines console;
    // "{}" is valid JSON of the wrong type and gives notAList, while "[oops" below is not JSON at
    // all and gives undecodable.
    EXPECT_EQ(parseRecordResponse(QStringLiteral("9"), QStringLiteral("{}")).failure, RecordResponseFailure::notAList);
    EXPECT_TRUE(console.contains(
        QStringLiteral("Error parsing AIResponseView data for record 9: rawResponse is not a List after decoding.")));
    EXPECT_EQ(parseRecordResponse(QStringLiteral("9"), QStringLiteral("[oops")).failure, RecordResponseFailure::undecodable);
    // The first message is well formed, but the second has a number as its answer. One mistyped
    // event of a known kind fails the whole record, and the "a" read before it is not kept.
    const RecordResponse mistyped = parseRecordResponse(
        QStringLiteral("9"), QStringLiteral(R"([{"event":"message","answer":"a"},{"event":"message","answer":5}])"));
    EXPECT_EQ(mistyped.failure, RecordResponseFailure::undecodable);
    EXPECT_TRUE(mistyped.events.messages.empty());
    // An empty list simply yields no messages.
    EXPECT_TRUE(parseRecordResponse(QStringLiteral("9"), QStringLiteral("[]")).events.messages.empty());
}

} // namespace
} // namespace ltt::market::test
