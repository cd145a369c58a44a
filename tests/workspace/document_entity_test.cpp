/*
 * Checks a document row's JSON form in both directions: reading it with fromJson and comparing
 * what toJson writes back byte for byte. The unsent mark is read leniently and falls back to 0,
 * while the four texts are required, and lacking one yields no row.
 */
#include "workspace/document_entity.h"

#include "support/json_members.h"

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

TEST(DocumentEntityBytes, aRowIsWrittenInKeyOrderAndItsUnsentMarkReadsAsAnIntegerOrZero)
{
    const char* const full = R"({"id":"42","version":"7","doc":"{\"type\":\"doc\"}","name":"标题","sync_remote":1})";
    const std::optional<DocumentEntity> row = DocumentEntity::fromJson(Json::parse(full));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(jsonBytes(row->toJson()), QByteArray(full));
    EXPECT_EQ(jsonBytes(DocumentEntity {}.toJson()), QByteArray(R"({"id":"","version":"","doc":"","name":"","sync_remote":0})"));

    // Fractions are cut toward zero, so 1.9 reads as 1 and -1.5 as -1; a string, boolean or array
    // counts as 0, even "1" and true.
    const struct {
        const char* mark; // the value of "sync_remote", or none
        int read;
    } marks[] = {{nullptr, 0}, {"null", 0}, {"0", 0}, {"1", 1}, {"1.9", 1}, {"-1.5", -1}, {"\"1\"", 0}, {"true", 0}, {"[1]", 0}};
    for (const auto& mark : marks) {
        // The keys stand in another order here, so the byte comparison below shows that the
        // written order does not follow the input.
        Json json = Json::parse(R"({"name":"n","doc":"","version":"1","id":"9"})");
        if (mark.mark)
            json["sync_remote"] = Json::parse(mark.mark);
        const std::optional<DocumentEntity> read = DocumentEntity::fromJson(json);
        ASSERT_TRUE(read.has_value()) << json.dump();
        EXPECT_EQ(read->syncRemote, mark.read) << json.dump();
        EXPECT_EQ(jsonBytes(read->toJson()),
                  QByteArray(R"({"id":"9","version":"1","doc":"","name":"n","sync_remote":)") + QByteArray::number(mark.read) + '}')
            << json.dump();
    }
}

TEST(DocumentEntityBytes, aRowWithoutItsFourTextsReadsAsNone)
{
    EXPECT_FALSE(DocumentEntity::fromJson(Json::array()));
    // A JSON string holding {} is still a string, not an object.
    EXPECT_FALSE(DocumentEntity::fromJson(Json("{}")));
    EXPECT_FALSE(DocumentEntity::fromJson(Json::object()));
    const Json full = Json::parse(R"({"id":"9","version":"1","doc":"","name":"n","sync_remote":1})");
    for (const char* key : {"id", "version", "doc", "name"}) {
        for (const Json& value : {Json(), Json(1), Json::object(), ltt::test::gone()}) {
            const Json json = ltt::test::withMembers(full, {{key, value}});
            EXPECT_FALSE(DocumentEntity::fromJson(json)) << json.dump();
        }
    }
}

} // namespace
} // namespace ltt::workspace
