/*
 * Pins the JSON form of a picture record in both directions. The first test parses a record,
 * writes it again and compares the bytes, so key order, written nulls and the form of numbers are
 * fixed along with the values; it also fixes the record's one-line text form. The second feeds in
 * records that must be refused and compares the exact message, which names one key and the kind it
 * should have had. Both run from tables, and a failing row prints its input.
 */
#include "editor/ai/ai_image_generation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ltt::editor::ai {
namespace {

// Turns the outcome of a parse into text. An input that is accepted gives "read", so a row
// expecting a refusal fails with a readable mismatch. Exceptions other than std::runtime_error are
// not caught here and fail the test by themselves.
std::string readFailure(const char* text)
{
    try {
        (void)QdwIMAiRagCreationImage::fromJson(Json::parse(text));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "read";
}

TEST(AIImageRecordBytes, aFullAndASparsePictureAreWrittenByteForByteWithWholeNumbersAsIntegers)
{
    const struct {
        const char* text;
        const char* written;
    } rows[] = {
        {R"({"id":"7","user_id":"u","rag_creation_id":"r","image_id":"i","prompt":"猫","status":"success","task_id":"t",)"
         R"("image_url":"/a.png","error_message":"e","width":512,"height":341.5,"retry_count":2.0,"last_retry_time":"lt",)"
         R"("created_at":"c","updated_at":"u2"})",
         R"({"id":"7","user_id":"u","rag_creation_id":"r","image_id":"i","prompt":"猫","status":"success","task_id":"t",)"
         R"("image_url":"/a.png","error_message":"e","width":512,"height":341.5,"retry_count":2,"last_retry_time":"lt",)"
         R"("created_at":"c","updated_at":"u2"})"},
        {R"({"status":"pending","prompt":"","image_id":"i","id":"7","extra":1})",
         R"({"id":"7","user_id":null,"rag_creation_id":null,"image_id":"i","prompt":"","status":"pending","task_id":null,)"
         R"("image_url":null,"error_message":null,"width":null,"height":null,"retry_count":null,"last_retry_time":null,)"
         R"("created_at":null,"updated_at":null})"},
        {R"({"id":"","image_id":"","prompt":"p","status":"s","width":-3.0,"height":0,"retry_count":-0.5})",
         R"({"id":"","user_id":null,"rag_creation_id":null,"image_id":"","prompt":"p","status":"s","task_id":null,)"
         R"("image_url":null,"error_message":null,"width":-3,"height":0,"retry_count":-0.5,"last_retry_time":null,)"
         R"("created_at":null,"updated_at":null})"},
    };
    // Comparing bytes rather than parsed values is what makes a changed key order or a 2.0 in
    // place of 2 show up.
    for (const auto& row : rows)
        EXPECT_EQ(jsonBytes(QdwIMAiRagCreationImage::fromJson(Json::parse(row.text)).toJson()), QByteArray(row.written)) << row.text;
    // The text form has names of its own, such as url for image_url, and tells an absent value
    // (null) from an empty one, which leaves nothing after "prompt: ".
    EXPECT_EQ(textForm(QdwIMAiRagCreationImage::fromJson(Json::parse(rows[1].text))),
              QStringLiteral("QdwIMAiRagCreationImage(id: 7, userId: null, ragCreationId: null, imageId: i, prompt: , "
                             "status: pending, taskId: null, url: null, errorMsg: null, width: null, height: null, "
                             "retryCount: null, lastRetryTime: null, createdAt: null, updatedAt: null)"));
}

// When several keys are wrong, the record's own reading order decides which is named, not the
// order in the input. In the last row updated_at comes first in the text and image_id is missing,
// yet user_id is reported, as it is read before both.
TEST(AIImageRecordBytes, aPictureThatCannotBeReadNamesTheFirstKeyOfTheWrongKind)
{
    // A required key gives the same message whether it is missing, null or a number; an optional
    // key of the wrong type says "or null" in addition.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"([])", "picture record: not an object"},
        {R"(null)", "picture record: not an object"},
        {R"({})", R"(picture record: "id" is not a text)"},
        {R"({"id":7,"image_id":"i","prompt":"p","status":"s"})", R"(picture record: "id" is not a text)"},
        {R"({"id":null,"image_id":"i","prompt":"p","status":"s"})", R"(picture record: "id" is not a text)"},
        {R"({"id":"7","prompt":"p","status":"s"})", R"(picture record: "image_id" is not a text)"},
        {R"({"id":"7","image_id":"i","prompt":"p"})", R"(picture record: "status" is not a text)"},
        {R"({"id":"7","user_id":1,"image_id":"i","prompt":"p","status":"s"})", R"(picture record: "user_id" is not a text or null)"},
        {R"({"id":"7","image_id":"i","prompt":"p","status":"s","image_url":{}})", R"(picture record: "image_url" is not a text or null)"},
        {R"({"id":"7","image_id":"i","prompt":"p","status":"s","width":"512"})", R"(picture record: "width" is not a number or null)"},
        {R"({"id":"7","image_id":"i","prompt":"p","status":"s","retry_count":true})", R"(picture record: "retry_count" is not a number or null)"},
        {R"({"id":"7","image_id":"i","prompt":"p","status":"s","updated_at":5})", R"(picture record: "updated_at" is not a text or null)"},
        {R"({"updated_at":5,"user_id":1,"id":"7"})", R"(picture record: "user_id" is not a text or null)"},
    };
    for (const auto& [text, message] : rows)
        EXPECT_EQ(readFailure(text), message) << text;
}

} // namespace
} // namespace ltt::editor::ai
