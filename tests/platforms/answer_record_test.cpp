/*
 * Holds parsed JSON answers against a one-line field list by means of readAnswerRecord. Each row's
 * text goes through parseJson and then through the check, which either passes quietly or throws
 * SiteTransportError. A last step pins the wording of that error for a nested field.
 */
#include "platforms/answer_record.h"

#include "platforms/site_client.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

TEST(AnswerRecordTest, requiredFieldsMustBePresentWithTheirKindOptionalOnesMayBeMissingOrNull)
{
    // A question mark lets a field be missing or null, and braces describe a nested object. So
    // data may be absent, but once it is an object, id and inner.on are required while nick is
    // not.
    constexpr std::string_view fields = "code:i msg:s? money:r data:{id:i nick:a? inner:{on:b}}?";
    struct Row {
        const char* json;
        bool reads;
    };
    const Row rows[] = {
        {R"({"code":0,"money":1,"data":{"id":7,"inner":{"on":true}}})", true},
        {R"({"code":0,"msg":null,"money":1.5})", true},
        {R"({"code":0,"msg":"x","money":2,"data":null})", true},
        {R"({"msg":"x","money":2})", false},                                  // required missing
        {R"({"code":"0","money":2})", false},                                 // required of another kind
        {R"({"code":1.5,"money":2})", false},                                 // a real is no integer
        {R"({"code":0,"msg":3,"money":2})", false},                           // optional of another kind
        {R"({"code":0,"money":2,"data":{"id":7}})", false},                   // nested required missing
        {R"({"code":0,"money":2,"data":{"id":7,"inner":{"on":1}}})", false},  // nested kind
    };
    for (const Row& row : rows) {
        // Dereferenced at once, so a row has to be well-formed JSON; what is wrong with it must
        // lie in its fields.
        const Json value = *parseJson(QByteArray(row.json));
        if (row.reads)
            EXPECT_NO_THROW(readAnswerRecord(value, fields, "test")) << row.json;
        else
            EXPECT_THROW(readAnswerRecord(value, fields, "test"), SiteTransportError) << row.json;
    }
    // The rows above already require this JSON to throw. Here the text counts: the caller's label,
    // then the dotted path from the outermost field.
    try {
        readAnswerRecord(*parseJson(QByteArray(R"({"code":0,"money":2,"data":{"id":7}})")), fields, "Test record");
    } catch (const SiteTransportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Test record: the field data.inner is missing"));
    }
}

} // namespace ltt::test
