/*
 * Pins the wording with which received request bodies are reported as differing from an expected
 * shape. Each comparison yields an empty text for a match and otherwise one sentence about the
 * first difference, so the tables pair an input with its exact sentence. JSON text, form entries
 * and multipart parts are covered in turn; a multipart body is first split by `multipartParts` and
 * the resulting parts are then compared. Key order counts throughout, and positions are numbered
 * from one.
 */
#include "local-backend/body_shape.h"

#include <gtest/gtest.h>

namespace ltt::backend {
namespace {

using Json = nlohmann::ordered_json;
using Kind = BodyField::Kind;

TEST(StandInBodyShapeTest, theFirstDifferenceOfABodyIsNamed)
{
    // Only `when` may be missing. That is why a body with `extra` in fourth place is reported for
    // an unexpected key and not for a missing `when`. Inside `cover` the positions start again at
    // one and the sentence ends with "in cover", while a wrong value there is named by its path,
    // `cover.width`.
    const BodyShape shape {{BodyField::fixedAt("type", "news"), BodyField::of("title", Kind::text),
                            BodyField::object("cover", {BodyField::of("width", Kind::integer), BodyField::of("height", Kind::integer)}),
                            BodyField::of("when", Kind::integer).leftOutOr()}};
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
    // Text that does not parse gets a sentence of its own, unlike `[1]`, which parses but is a
    // list where an object is due.
    EXPECT_EQ(bodyTextDifference("{not json", shape), "the body is no JSON");
}

TEST(StandInBodyShapeTest, aFormsTextsAreCheckedForDecimalsJsonAndListsOfEitherShape)
{
    // Form values arrive as text, so `inText` marks a field whose text is itself JSON, and
    // `orEmptyText` also lets `marks` be "". A decimal text may carry a sign: "-12" passes, "1x"
    // and "" do not. An item of `marks` may have either shape; `{"type":0,"id":3}` has the second
    // one's fixed type, so the sentence asks for `user`.
    const BodyShape shape {{BodyField::fixedAt("source", "0"), BodyField::of("save", Kind::decimalText),
                            BodyField::object("extra", {BodyField::of("n", Kind::integer)}).inText(),
                            BodyField::listOfEither("marks", {{BodyField::fixedAt("type", 1), BodyField::of("id", Kind::integer)},
                                                              {BodyField::fixedAt("type", 0), BodyField::of("user", Kind::text)}})
                                .inText()
                                .orEmptyText()}};
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Entries are a list of pairs and not a map, because order and repeats must survive: the last
    // row gives `save` twice and is reported for that, before the missing `extra`.
    const std::vector<std::pair<Entries, std::string>> rows {
        {{{"source", "0"}, {"save", "1"}, {"extra", R"({"n":2})"}, {"marks", R"([{"type":1,"id":3},{"type":0,"user":"u"}])"}}, ""},
        {{{"source", "0"}, {"save", "-12"}, {"extra", R"({"n":2})"}, {"marks", ""}}, ""},
        {{{"source", "0"}, {"save", "1x"}, {"extra", R"({"n":2})"}, {"marks", ""}}, "key 'save' is text, expected a decimal text"},
        {{{"source", "0"}, {"save", ""}, {"extra", R"({"n":2})"}, {"marks", ""}}, "key 'save' is text, expected a decimal text"},
        {{{"source", "0"}, {"save", "1"}, {"extra", "{n"}, {"marks", ""}}, "key 'extra' holds no JSON"},
        {{{"source", "0"}, {"save", "1"}, {"extra", R"({"m":2})"}, {"marks", ""}}, "expected key 'n' at position 1 in extra, got 'm'"},
        {{{"source", "0"}, {"save", "1"}, {"extra", R"({"n":2})"}, {"marks", R"([{"type":0,"id":3}])"}},
         "expected key 'user' at position 2 in marks[0], got 'id'"},
        {{{"source", "0"}, {"save", "1"}, {"save", "1"}}, "key 'save' again at position 3"},
    };
    for (const auto& [entries, difference] : rows)
        EXPECT_EQ(formDifference(entries, shape), difference) << (entries.size() > 1 ? entries[1].second : "");
}

TEST(StandInBodyShapeTest, aMultipartFormsPartsAreReadInOrderAndTheirFirstDifferenceNamed)
{
    // The file's content holds a line `--b`, a mere beginning of the delimiter `--b1`, so a reader
    // that stops at a partial match would cut it short. The content also ends in a line break of
    // its own, followed by the one that belongs to the closing delimiter; only the latter may be
    // dropped.
    const std::string body = "--b1\r\nContent-Disposition: form-data; name=\"app_id\"\r\n\r\n7\r\n"
                             "--b1\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\nimage\r\n"
                             "--b1\r\nContent-Type: image/jpeg\r\nContent-Disposition: form-data; name=\"media\"; filename=\"a.jpeg\"\r\n\r\n"
                             "\xff\xd8\r\n--b\r\n"
                             "\r\n--b1--\r\n";
    const auto parts = multipartParts(body, "multipart/form-data; boundary=\"b1\"");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[0].name, "app_id");
    EXPECT_EQ((*parts)[0].content, "7");
    EXPECT_FALSE((*parts)[0].fileName);
    EXPECT_EQ((*parts)[2].fileName, "a.jpeg");
    EXPECT_EQ((*parts)[2].contentType, "image/jpeg");
    EXPECT_EQ((*parts)[2].content, "\xff\xd8\r\n--b\r\n");
    EXPECT_FALSE(multipartParts(body, "application/x-www-form-urlencoded"));

    // The received parts stay the same and the expected list varies. `FormPart::text` with a name
    // alone accepts any value, with a second argument only that value.
    const std::vector<std::pair<std::vector<FormPart>, std::string>> rows {
        {{FormPart::text("app_id"), FormPart::text("type", "image"), FormPart::fileOf("media", "image/jpeg")}, ""},
        {{FormPart::text("type"), FormPart::text("app_id"), FormPart::fileOf("media", "image/jpeg")},
         "expected field 'type' at position 1, got 'app_id'"},
        {{FormPart::text("app_id"), FormPart::text("type", "video"), FormPart::fileOf("media", "image/jpeg")},
         "field 'type' is \"image\", expected \"video\""},
        {{FormPart::text("app_id"), FormPart::text("type"), FormPart::fileOf("media", "application/octet-stream")},
         "file 'media' is of type \"image/jpeg\", expected \"application/octet-stream\""},
        {{FormPart::text("app_id"), FormPart::fileOf("type", "image/jpeg"), FormPart::fileOf("media", "image/jpeg")},
         "field 'type' is no file, expected a file"},
        {{FormPart::text("app_id"), FormPart::text("type")}, "unexpected field 'media' at position 3"},
    };
    for (const auto& [expected, difference] : rows)
        EXPECT_EQ(partsDifference(*parts, expected), difference);
}

TEST(StandInBodyShapeTest, fieldAndHeaderOrdersNameTheirFirstDifference)
{
    // The received names come first, the expected ones second, and the last argument is the noun
    // used in the sentence. Names are compared with their case, so `Cookie` does not pass for
    // `cookie`.
    EXPECT_EQ(nameOrderDifference({"a", "b"}, {"a", "b"}, "field"), "");
    EXPECT_EQ(nameOrderDifference({"b", "a"}, {"a", "b"}, "field"), "expected field 'a' at position 1, got 'b'");
    EXPECT_EQ(nameOrderDifference({"Cookie", "Referer"}, {"cookie", "Referer"}, "header"), "expected header 'cookie' at position 1, got 'Cookie'");
}

} // namespace
} // namespace ltt::backend
