/*
 * Checks how SoftCapability and SoftCapabilityEnable are read from JSON and written back. Each
 * test builds its input as JSON text, hands it to fromJson, and then looks either at the fields or
 * at what toJson makes of them. Missing keys get defaults, values of a wrong kind fail the read,
 * and an unknown status falls back. The key order of the written object is part of what is
 * checked. The tests share no state and can run in any order.
 */
#include "models/soft_capability.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(SoftCapabilityRecords, anEmptyObjectReadsWithEveryDefault)
{
    // The bound lies one second back, so a default time taken during the read passes even if it is
    // cut to whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Result<SoftCapability> read = SoftCapability::fromJson(Json::object());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->id, QString());
    EXPECT_EQ(read->category, QStringLiteral("general"));
    EXPECT_EQ(read->status, CapabilityStatus::active);
    EXPECT_TRUE(read->variables.isEmpty());
    EXPECT_EQ(read->ioContract, Json::object());
    EXPECT_GE(read->createdAt, before);
    EXPECT_GE(read->updatedAt, before);
}

TEST(SoftCapabilityRecords, aNumericIdReadsAsTextAndANumericNameFailsTheRead)
{
    EXPECT_EQ(SoftCapability::fromJson(parsed(R"({"id": 42})"))->id, QStringLiteral("42"));
    EXPECT_FALSE(SoftCapability::fromJson(parsed(R"({"name": 7})")).ok());
    // One element that is not text fails the whole read; the list is not shortened to its valid
    // part.
    EXPECT_FALSE(SoftCapability::fromJson(parsed(R"({"variables": ["a", 1]})")).ok());
    EXPECT_FALSE(SoftCapability::fromJson(parsed(R"({"created_at": "yesterday"})")).ok());
}

TEST(SoftCapabilityRecords, anUnknownStatusReadsAndWritesActive)
{
    // Both types read the same texts. The word "paused" is lost on the way: it is written back as
    // "active", not kept.
    for (const char* text : {R"({"status": "paused"})", R"({"status": "paused", "soft_capability_id": 3})"}) {
        EXPECT_EQ(SoftCapability::fromJson(parsed(text))->toJson()["status"], "active") << text;
        EXPECT_EQ(SoftCapabilityEnable::fromJson(parsed(text))->toJson()["status"], "active") << text;
    }
    EXPECT_EQ(SoftCapability::fromJson(parsed(R"({"status": "inactive"})"))->status, CapabilityStatus::inactive);
    EXPECT_EQ(capabilityStatusLabel(CapabilityStatus::active), QStringLiteral("启用"));
    EXPECT_EQ(capabilityStatusLabel(CapabilityStatus::inactive), QStringLiteral("禁用"));
}

TEST(SoftCapabilityRecords, anAbilityWritesItsTwelveKeysInOrderAndReadsBackEqual)
{
    // The source differs on purpose from the written form: a numeric id, and times without
    // milliseconds. 16:00 at +08:00 is 08:00 in UTC, so both times come out alike.
    const Json source = parsed(R"({"id": "c1", "virtual_human_id": 9, "name": "写作", "description": "d",
        "prompt": "p", "variables": ["v"], "category": "写作", "tags": ["t"], "status": "inactive",
        "io_contract": {"in": 1}, "created_at": "2025-03-02T08:00:00Z", "updated_at": "2025-03-02T16:00:00+08:00"})");
    const SoftCapability ability = *SoftCapability::fromJson(source);
    const Json written = ability.toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // Comparing vectors makes the order count, so toJson must add its keys in just this sequence.
    EXPECT_EQ(keys, (std::vector<std::string> {"id", "virtual_human_id", "name", "description", "prompt", "variables",
                                               "category", "tags", "status", "io_contract", "created_at", "updated_at"}));
    EXPECT_EQ(written["virtual_human_id"], "9");
    EXPECT_EQ(written["created_at"], "2025-03-02T08:00:00.000Z");
    // A time with an offset is kept in UTC.
    EXPECT_EQ(written["updated_at"], "2025-03-02T08:00:00.000Z");
    // Compared as a record, because the written JSON no longer equals the source text.
    EXPECT_EQ(*SoftCapability::fromJson(written), ability);
}

TEST(SoftCapabilityRecords, aMountWithoutOptionalKeysIsEnabledAndWritesANullCustomPrompt)
{
    const SoftCapabilityEnable mount = *SoftCapabilityEnable::fromJson(parsed(R"({"id": 5, "studio_id": "s"})"));
    EXPECT_TRUE(mount.isEnabled);
    EXPECT_EQ(mount.priority, 0);
    const Json written = mount.toJson();
    // The key must be present before the const subscript below reads it. An absent prompt is
    // written as null, whereas an absent nested ability gets no key.
    ASSERT_TRUE(written.contains("custom_prompt"));
    EXPECT_TRUE(written["custom_prompt"].is_null());
    EXPECT_FALSE(written.contains("soft_capability"));
    EXPECT_FALSE(SoftCapabilityEnable::fromJson(parsed(R"({"is_enabled": "yes"})")).ok());
    EXPECT_FALSE(SoftCapabilityEnable::fromJson(parsed(R"({"soft_capability": []})")).ok());
}

TEST(SoftCapabilityRecords, aMountsNestedAbilityIsWrittenBackWithItsKeysAndValues)
{
    // Already in written form, with all twelve keys in order and UTC times with milliseconds, so
    // it can be compared unchanged.
    const Json nested = parsed(R"({"id": "c1", "virtual_human_id": "v", "name": "n", "description": "", "prompt": "p",
        "variables": [], "category": "general", "tags": [], "status": "active", "io_contract": {},
        "created_at": "2025-03-02T08:00:00.000Z", "updated_at": "2025-03-02T08:00:00.000Z"})");
    Json mount = parsed(R"({"id": "m1", "soft_capability_id": "c1"})");
    mount["soft_capability"] = nested;
    const Json written = SoftCapabilityEnable::fromJson(mount)->toJson();
    EXPECT_EQ(written["soft_capability"], nested);
    // The last member of the mount must be the nested ability, which fixes its place and not just
    // its value.
    EXPECT_EQ(written.back(), nested);
}

} // namespace
} // namespace ltt
