// Text from outside is read only up to a nesting bound, and a text past it is refused whole.

#include "models/json.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

QByteArray nested(int depth, const QByteArray& open, const QByteArray& close, const QByteArray& inside = "1")
{
    return open.repeated(depth) + inside + close.repeated(depth);
}

TEST(JsonDepth, aTextAtTheBoundIsReadAndOneLevelDeeperIsRefused)
{
    const struct {
        const char* open;
        const char* close;
    } shapes[] = {{"[", "]"}, {"{\"a\":", "}"}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.open);
        const std::optional<Json> atBound = parseJson(nested(kMaxJsonDepth, shape.open, shape.close));
        ASSERT_TRUE(atBound.has_value());
        EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, shape.open, shape.close)).has_value());
    }
}

TEST(JsonDepth, aTooDeepMemberAbortsTheWholeParseInsteadOfBeingDroppedFromIt)
{
    const QByteArray text = "{\"deep\":" + nested(kMaxJsonDepth, "[", "]") + ",\"after\":2}";
    EXPECT_FALSE(parseJson(text).has_value());
    // One level less is an ordinary answer, its members all kept.
    const std::optional<Json> fits = parseJson("{\"deep\":" + nested(kMaxJsonDepth - 1, "[", "]") + ",\"after\":2}");
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(jsonInt(*fits, "after"), 2);
}

TEST(JsonDepth, aHostileDepthIsRefusedWithoutExhaustingTheStack)
{
    // Far deeper than any stack would take as recursion once read.
    EXPECT_FALSE(parseJson(nested(2'000'000, "[", "]", "")).has_value());
    EXPECT_FALSE(parseJson(QByteArray(2'000'000, '[')).has_value());
}

TEST(JsonDepth, malformedTextIsStillRefusedAndOrdinaryTextRead)
{
    EXPECT_FALSE(parseJson(QByteArray("{\"a\":")).has_value());
    EXPECT_FALSE(parseJson(QByteArray("[1,]")).has_value());
    EXPECT_FALSE(parseJson(QByteArray("")).has_value());
    const std::optional<Json> value = parseJson(QByteArray(R"({"b":[1,{"c":"x"}],"a":null})"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(jsonBytes(*value), QByteArray(R"({"b":[1,{"c":"x"}],"a":null})"));
}

} // namespace
} // namespace ltt
