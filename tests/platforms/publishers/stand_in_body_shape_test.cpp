/*
 * Checks the comparison of a request body with an expected shape, and of a list of names with an
 * expected list. The answer is a text that names the first difference, or an empty text when
 * everything fits. Order matters in both cases.
 */
#include "local-backend/body_shape.h"

#include <gtest/gtest.h>

namespace ltt::backend {
namespace {

using Json = nlohmann::ordered_json;
using Kind = BodyField::Kind;

TEST(StandInBodyShapeTest, theFirstDifferenceOfABodyIsNamed)
{
    // type must hold exactly "news", and cover has a shape of its own. when may be absent, but if
    // present it comes last and is an integer.
    const BodyShape shape {{BodyField::fixedAt("type", "news"), BodyField::of("title", Kind::text),
                            BodyField::object("cover", {BodyField::of("width", Kind::integer), BodyField::of("height", Kind::integer)}),
                            BodyField::of("when", Kind::integer).leftOutOr()}};
    // Positions count from 1 and start again inside a nested object, hence "position 1 in cover"
    // for height. The key extra is reported at position 4, the place that when could have taken.
    const std::vector<std::pair<std::string, std::string>> rows {
        {R"({"type":"news","title":"t","cover":{"width":1,"height":2}})", ""},
        {R"({"type":"news","title":"t","cover":{"width":1,"height":2},"when":5})", ""},
        {R"({"title":"t","type":"news","cover":{"width":1,"height":2}})", "expected key 'type' at position 1, got 'title'"},
        {R"({"type":"news","title":"t"})", "expected key 'cover' at position 3, got none"},
        {R"({"type":"news","title":"t","cover":{"width":1,"height":2},"extra":1})", "unexpected key 'extra' at position 4"},
        {R"({"type":"video","title":"t","cover":{"width":1,"height":2}})", "key 'type' is \"video\", expected \"news\""},
        {R"({"type":"news","title":7,"cover":{"width":1,"height":2}})", "key 'title' is an integer, expected text"},
        {R"({"type":"news","title":"t","cover":{"height":2,"width":1}})", "expected key 'width' at position 1 in cover, got 'height'"},
        {R"({"type":"news","title":"t","cover":{"width":1.5,"height":2}})", "key 'cover.width' is a number, expected an integer"},
        {R"([1])", "expected an object, got a list"},
    };
    for (const auto& [body, difference] : rows)
        EXPECT_EQ(bodyTextDifference(body, shape), difference) << body;
    EXPECT_EQ(bodyTextDifference("{not json", shape), "the body is no JSON");
}

TEST(StandInBodyShapeTest, fieldAndHeaderOrdersNameTheirFirstDifference)
{
    EXPECT_EQ(nameOrderDifference({"a", "b"}, {"a", "b"}, "field"), "");
    EXPECT_EQ(nameOrderDifference({"b", "a"}, {"a", "b"}, "field"), "expected field 'a' at position 1, got 'b'");
    // Letter case counts: Cookie and cookie are different names here.
    EXPECT_EQ(nameOrderDifference({"Cookie", "Referer"}, {"cookie", "Referer"}, "header"), "expected header 'cookie' at position 1, got 'Cookie'");
}

} // namespace
} // namespace ltt::backend
