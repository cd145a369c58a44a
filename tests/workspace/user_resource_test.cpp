/*
 * Pins the JSON form of a cloud resource in both directions: the bytes written back after a read,
 * and the exact message of a failed one. Most cases start from the complete sample
 * kFullResourceBytes and change a few members, so a mismatch points at those members. Lists go
 * through userResourcesFromJson, which passes on the message of the element that failed.
 */
#include "workspace/user_resource.h"

#include "support/json_members.h"

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

// The member order matters here, because the output of toJson is compared with these bytes and not
// with a parsed object. The file name also checks that text outside ASCII is written unescaped.
const char* const kFullResourceBytes =
    R"({"id":"41","uuid":"u-41","file_name":"笔记.txt","file_size":2048,"file_type":"text","oss_key":"k/41",)"
    R"("is_deleted":false,"created_at":"2025-03-01","updated_at":"2025-03-02"})";

// "(read)" equals none of the expected messages, so a read that succeeds against expectation fails
// the comparison as well.
std::string resourceFailure(const Json& json)
{
    const Result<UserResource> read = UserResource::fromJson(json);
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(UserResourceBytes, aResourceIsWrittenBackByteForByteAndItsSizeReadsFromAnyNumber)
{
    const Result<UserResource> full = UserResource::fromJson(Json::parse(kFullResourceBytes));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(jsonBytes(full->toJson()), QByteArray(kFullResourceBytes));
    EXPECT_EQ(textForm(*full), QStringLiteral("UserResource(id: 41, uuid: u-41, file_name: 笔记.txt, file_size: 2048, "
                                              "file_type: text, oss_key: k/41, is_deleted: false, created_at: 2025-03-01, "
                                              "updated_at: 2025-03-02)"));
    // A default resource still writes every key, with empty texts, 0 and false; none is left out
    // for being empty.
    EXPECT_EQ(jsonBytes(UserResource {}.toJson()),
              QByteArray(R"({"id":"","uuid":"","file_name":"","file_size":0,"file_type":"","oss_key":"","is_deleted":false,)"
                         R"("created_at":"","updated_at":""})"));
    // Fractions are cut toward zero: 2.9 gives 2, and -1.5 gives -1 where rounding down would give
    // -2. Negative sizes are accepted.
    for (const auto& [size, read] : std::vector<std::pair<Json, qint64>> {{2.9, 2}, {-1.5, -1}, {0, 0}, {7.0, 7}}) {
        Json json = Json::parse(kFullResourceBytes);
        json["file_size"] = size;
        const Result<UserResource> resource = UserResource::fromJson(json);
        ASSERT_TRUE(resource.ok()) << json.dump();
        EXPECT_EQ(resource->file_size, read) << json.dump();
    }
    const Result<UserResourceList> list = userResourcesFromJson(Json::parse(std::string("[") + kFullResourceBytes + "]"));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(jsonBytes(list->front()->toJson()), QByteArray(kFullResourceBytes));
    EXPECT_TRUE(userResourcesFromJson(Json::array())->empty());
}

TEST(UserResourceBytes, aFailedReadNamesTheLastKeyItReadsThatDoesNotFit)
{
    // Parses the sample anew for each row, so changes do not add up from one row to the next.
    const auto with = [](std::initializer_list<std::pair<const char*, Json>> changes) {
        return ltt::test::withMembers(Json::parse(kFullResourceBytes), changes);
    };
    const Json gone = ltt::test::gone();
    // A later failure replaces an earlier one, so the message names the last bad key in reading
    // order. The texts come first, then file_size, then is_deleted: an empty object fails on every
    // key and reports is_deleted, while a bad updated_at together with a bad file_size reports
    // file_size. Reordering the reads would change these messages.
    const std::vector<std::pair<Json, const char*>> rows {
        {Json::array(), "UserResource: not an object"},
        {Json(), "UserResource: not an object"},
        {Json::object(), R"(UserResource: "is_deleted" is not a bool)"},
        {with({{"id", 41}}), R"(UserResource: "id" is not a text)"},
        {with({{"uuid", gone}}), R"(UserResource: "uuid" is not a text)"},
        {with({{"file_name", nullptr}}), R"(UserResource: "file_name" is not a text)"},
        {with({{"file_type", Json::array()}}), R"(UserResource: "file_type" is not a text)"},
        {with({{"oss_key", 1}}), R"(UserResource: "oss_key" is not a text)"},
        {with({{"created_at", gone}}), R"(UserResource: "created_at" is not a text)"},
        {with({{"updated_at", false}}), R"(UserResource: "updated_at" is not a text)"},
        {with({{"file_size", "2048"}}), R"(UserResource: "file_size" is not a number)"},
        {with({{"file_size", gone}}), R"(UserResource: "file_size" is not a number)"},
        {with({{"file_size", true}}), R"(UserResource: "file_size" is not a number)"},
        {with({{"is_deleted", 0}}), R"(UserResource: "is_deleted" is not a bool)"},
        {with({{"is_deleted", nullptr}}), R"(UserResource: "is_deleted" is not a bool)"},
        {with({{"id", 1}, {"updated_at", 2}}), R"(UserResource: "updated_at" is not a text)"},
        {with({{"file_type", 1}, {"file_name", 2}}), R"(UserResource: "file_type" is not a text)"},
        {with({{"updated_at", 1}, {"file_size", "2"}}), R"(UserResource: "file_size" is not a number)"},
        {with({{"is_deleted", 1}, {"file_size", "2"}}), R"(UserResource: "is_deleted" is not a bool)"},
    };
    for (const auto& [json, message] : rows)
        EXPECT_EQ(resourceFailure(json), message) << json.dump();

    EXPECT_EQ(userResourcesFromJson(Json::object()).error().message, QStringLiteral("UserResource: the list is not an array"));
    EXPECT_EQ(userResourcesFromJson(Json()).error().message, QStringLiteral("UserResource: the list is not an array"));
    // Across a list it is the first bad element that counts: the record with the bad oss_key is
    // reported and the 5 behind it is not. Once that record is erased, the 5 is reached and fails
    // as no object.
    Json list = Json::array({Json::parse(kFullResourceBytes), with({{"oss_key", gone}}), 5});
    EXPECT_EQ(userResourcesFromJson(list).error().message, QStringLiteral(R"(UserResource: "oss_key" is not a text)"));
    list.erase(1);
    EXPECT_EQ(userResourcesFromJson(list).error().message, QStringLiteral("UserResource: not an object"));
}

} // namespace
} // namespace ltt::workspace
