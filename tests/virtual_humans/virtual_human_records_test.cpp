#include "virtual_humans/virtual_human.h"

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

Json persona(Json extra = Json::object())
{
    Json j = {{"id", "vh-1"}, {"owner_id", "7"}, {"width", 100}, {"height", 140}, {"name", "林晓"}, {"title", "科技"},
              {"sex", "女"}, {"age", 28}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

VirtualHumanProperty readProperty(const Json& property)
{
    Result<VirtualHuman> v = VirtualHuman::fromJson(persona({{"property", property}}));
    EXPECT_TRUE(v.ok()) << (v.ok() ? "" : v.error().message.toStdString());
    return v.ok() ? v->property : VirtualHumanProperty {};
}

TEST(VirtualHumanRecords, propertyAsJsonTextReadsLikeTheObject)
{
    const Json property = {{"basic_info", {{"full_name", "林晓晓"}, {"tags", {"a"}}}},
                           {"appearance", {{"height_cm", 165.5}}},
                           {"key_events", {{{"title", "上线"}, {"year", 2022}}}},
                           {"extra_attributes", {{"口头禅", "先跑起来"}}}};
    EXPECT_EQ(readProperty(property.dump()).toJson(), readProperty(property).toJson());
    EXPECT_EQ(readProperty(property).basicInfo.fullName, QStringLiteral("林晓晓"));
}

TEST(VirtualHumanRecords, absentOrNullPropertyIsTheEmptyOneWithAllTwelveKeys)
{
    for (const Json& absent : {Json(nullptr), Json()}) {
        const Json written = readProperty(absent).toJson();
        std::vector<std::string> keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string> {"basic_info", "appearance", "family_background", "education", "career",
                                                   "personality", "social_circle", "lifestyle", "inner_conflict",
                                                   "key_events", "future_plans", "extra_attributes"}));
        EXPECT_EQ(written["extra_attributes"], Json::object());
        EXPECT_EQ(written["key_events"], Json::array());
    }
}

TEST(VirtualHumanRecords, sectionFieldsFollowTheirReadingRules)
{
    struct Case {
        Json basicInfo;
        qint64 age;
        QString name;
    } cases[] = {
        {{{"age", 30.0}}, 0, {}},
        {{{"age", "30"}}, 0, {}},
        {{{"age", 30}}, 30, {}},
        {{{"name", 123}}, 0, QStringLiteral("123")},
        {{{"name", true}}, 0, QStringLiteral("true")},
    };
    for (const Case& c : cases) {
        const VirtualHumanProperty p = readProperty({{"basic_info", c.basicInfo}});
        EXPECT_EQ(p.basicInfo.age, c.age) << c.basicInfo.dump();
        EXPECT_EQ(p.basicInfo.name, c.name) << c.basicInfo.dump();
    }
}

TEST(VirtualHumanRecords, heightIsARealAndNullListElementsFollowTheirList)
{
    const VirtualHumanProperty p = readProperty({{"appearance", {{"height_cm", 172}}},
                                                 {"basic_info", {{"tags", {"a", nullptr}}}},
                                                 {"future_plans", {"x", nullptr}},
                                                 {"key_events", {nullptr}}});
    EXPECT_EQ(p.appearance.heightCm, 172.0);
    EXPECT_EQ(p.toJson()["appearance"]["height_cm"].dump(), "172.0");
    EXPECT_EQ(p.basicInfo.tags, (QStringList {QStringLiteral("a"), QStringLiteral("null")}));
    EXPECT_EQ(p.futurePlans, (QStringList {QStringLiteral("x"), QString()}));
    ASSERT_EQ(p.keyEvents.size(), 1u);
    EXPECT_TRUE(p.keyEvents[0].title.isEmpty());
    EXPECT_EQ(p.keyEvents[0].year, 0);
}

TEST(VirtualHumanRecords, aTypeViolationAnywhereFailsTheWholeRead)
{
    const Json violations[] = {
        persona({{"id", 42}}),
        persona({{"name", 5}}),
        persona({{"age", 28.5}}),
        persona({{"property", "not json"}}),
        persona({{"property", Json::array()}}),
        persona({{"property", {{"appearance", "tall"}}}}),
        persona({{"property", {{"basic_info", {{"tags", "a"}}}}}}),
        persona({{"property", {{"extra_attributes", Json::array()}}}}),
        persona({{"memory", {{"dataset_id", 3}}}}),
        persona({{"domains", {{{"id", 1}, {"name", "科技"}, {"created_at", "yesterday"}}}}}),
        persona({{"domains", {{{"id", 1}, {"sub_domains", {{{"id", 2}, {"tracks", {{{"id", 42}}}}}}}}}}}),
        persona({{"domains", "科技"}}),
    };
    for (const Json& j : violations)
        EXPECT_FALSE(VirtualHuman::fromJson(j).ok()) << j.dump();
}

TEST(VirtualHumanRecords, domainAndSubDomainIdsMayBeNumbersButTrackIdsMayNot)
{
    const Result<CreationDomain> domain = CreationDomain::fromJson(
        {{"id", 42}, {"name", "科技"}, {"sub_domains", {{{"id", 7}, {"domain_id", 42}, {"tracks", {{{"id", "t1"}}}}}}}});
    ASSERT_TRUE(domain.ok());
    EXPECT_EQ(domain->id, QStringLiteral("42"));
    EXPECT_EQ(domain->subDomains.at(0).domainId, QStringLiteral("42"));
    EXPECT_EQ(domain->subDomains.at(0).tracks.at(0).id, QStringLiteral("t1"));
    EXPECT_TRUE(domain->createdAt.isValid()); // absent: the reading time
    EXPECT_FALSE(CreationTrack::fromJson({{"id", 42}}).ok());
}

TEST(VirtualHumanRecords, writtenFormHasExactlyTheTenKeysInOrder)
{
    const Result<VirtualHuman> read = VirtualHuman::fromJson(persona({{"domains", {{{"id", 1}, {"name", "科技"}}}}}));
    ASSERT_TRUE(read.ok());
    const Json written = read->toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"id", "name", "title", "hint_text", "animation", "dialogue", "personality",
                                               "property", "memory", "creation_domains"}));
    EXPECT_TRUE(written["memory"].is_null());
    EXPECT_EQ(written["creation_domains"][0]["name"], "科技");

    const Result<VirtualHuman> again = VirtualHuman::fromJson(written);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->domains.empty());
    EXPECT_TRUE(again->ownerId.isEmpty());
    EXPECT_EQ(again->width, 0);
    EXPECT_EQ(again->age, 0);
}

TEST(VirtualHumanRecords, memoryMayArriveAsJsonTextAndIsWrittenBack)
{
    const Json memory = {{"id", 3}, {"user_id", "u"}, {"virtual_human_id", "vh-1"}, {"dataset_id", "d-1"},
                         {"created_at", "2025-03-01T09:00:00.000+08:00"}, {"updated_at", "2025-03-02T09:00:00.000+08:00"}};
    const Result<VirtualHuman> v = VirtualHuman::fromJson(persona({{"memory", memory.dump()}}));
    ASSERT_TRUE(v.ok());
    ASSERT_TRUE(v->memory);
    EXPECT_EQ(v->memory->id, QStringLiteral("3"));
    const Json written = v->toJson()["memory"];
    EXPECT_EQ(written["dataset_id"], "d-1");
    EXPECT_EQ(QDateTime::fromString(toQString(written["created_at"].get<std::string>()), Qt::ISODateWithMs),
              QDateTime::fromString(QStringLiteral("2025-03-01T09:00:00.000+08:00"), Qt::ISODateWithMs));
}

} // namespace
} // namespace ltt::virtual_humans
