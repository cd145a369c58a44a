/*
 * Pins how virtual human records are read from JSON and written back. Two styles of check work
 * together: the first group feeds a small valid persona with single values replaced and looks at
 * the resulting fields, while the second group compares exact output bytes and exact error
 * messages. Reads go through the static fromJson functions, which return a Result that holds
 * either the record or an error, so the tests check ok() before they look at fields, mostly with
 * ASSERT so that a failed read stops the test. Reading and writing are not symmetrical: some keys
 * are read and never written, and the domain tree comes in under one key and goes out under
 * another.
 */
#include "virtual_humans/virtual_human.h"

#include <gtest/gtest.h>

#include <functional>

namespace ltt::virtual_humans {
namespace {

// Builds a valid persona and lets extra replace or add top-level keys. Because the base is valid,
// a read that fails can be put down to the key the caller passed. The merge is shallow: passing
// "property" sets that whole value, with nothing combined inside it.
Json persona(Json extra = Json::object())
{
    Json j = {{"id", "vh-1"}, {"owner_id", "7"}, {"width", 100}, {"height", 140}, {"name", "林晓"}, {"title", "科技"},
              {"sex", "女"}, {"age", 28}};
    // Explicit iterators are used because the key is needed as well as the value. Assigning
    // through j[key] overwrites an existing entry, so persona({{"id", 42}}) holds one "id", the
    // number 42.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// Reads a property the way a persona carries it, through VirtualHuman::fromJson instead of
// VirtualHumanProperty::fromJson, so that JSON text is accepted as well as an object. A failed
// read is recorded as a test failure, yet the caller still gets an empty property and carries on.
VirtualHumanProperty readProperty(const Json& property)
{
    Result<VirtualHuman> v = VirtualHuman::fromJson(persona({{"property", property}}));
    EXPECT_TRUE(v.ok()) << (v.ok() ? "" : v.error().message.toStdString());
    return v.ok() ? v->property : VirtualHumanProperty {};
}

// The property may arrive as an object or as a string holding that object's JSON; both must give
// the same record.
TEST(VirtualHumanRecords, propertyAsJsonTextReadsLikeTheObject)
{
    // Brace depth decides the JSON type here: a list made up only of key and value pairs becomes
    // an object, and one more level around it makes an array. So "key_events" is an array of one
    // object, and "tags" an array of one string.
    const Json property = {{"basic_info", {{"full_name", "林晓晓"}, {"tags", {"a"}}}},
                           {"appearance", {{"height_cm", 165.5}}},
                           {"key_events", {{{"title", "上线"}, {"year", 2022}}}},
                           {"extra_attributes", {{"口头禅", "先跑起来"}}}};
    EXPECT_EQ(readProperty(property.dump()).toJson(), readProperty(property).toJson());
    // The comparison above would also hold if both forms were read as empty, so one real value is
    // checked too.
    EXPECT_EQ(readProperty(property).basicInfo.fullName, QStringLiteral("林晓晓"));
}

TEST(VirtualHumanRecords, absentOrNullPropertyIsTheEmptyOneWithAllTwelveKeys)
{
    for (const Json& absent : {Json(nullptr), Json()}) {
        const Json written = readProperty(absent).toJson();
        // The keys go into a vector so that their order is compared along with their names. The
        // expected order is not alphabetical, so Json has to keep insertion order for this to
        // pass.
        std::vector<std::string> keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string> {"basic_info", "appearance", "family_background", "education", "career",
                                                   "personality", "social_circle", "lifestyle", "inner_conflict",
                                                   "key_events", "future_plans", "extra_attributes"}));
        // An empty section keeps its JSON type: an object or an array with nothing in it, not
        // null.
        EXPECT_EQ(written["extra_attributes"], Json::object());
        EXPECT_EQ(written["key_events"], Json::array());
    }
}

// Inside a section, a value of the wrong scalar type is converted or zeroed instead of failing the
// read. This is the opposite of the persona's own top-level fields, where a numeric name is an
// error.
TEST(VirtualHumanRecords, sectionFieldsFollowTheirReadingRules)
{
    // Integer fields go by the JSON type, not the numeric value: 30 is read as 30, while 30.0 and
    // "30" both give 0. Text fields take the JSON spelling of a scalar, so 123 becomes "123" and
    // true becomes "true".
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

// Null list elements are kept, not dropped, so positions and lengths survive. What they turn into
// depends on the list: the text "null" in tags, an empty string in future_plans, and a default
// event in key_events.
TEST(VirtualHumanRecords, heightIsARealAndNullListElementsFollowTheirList)
{
    const VirtualHumanProperty p = readProperty({{"appearance", {{"height_cm", 172}}},
                                                 {"basic_info", {{"tags", {"a", nullptr}}}},
                                                 {"future_plans", {"x", nullptr}},
                                                 {"key_events", {nullptr}}});
    EXPECT_EQ(p.appearance.heightCm, 172.0);
    // The dumped text is compared because Json equality treats 172 and 172.0 as the same number.
    // Only the text shows that the height was stored as a real.
    EXPECT_EQ(p.toJson()["appearance"]["height_cm"].dump(), "172.0");
    EXPECT_EQ(p.basicInfo.tags, (QStringList {QStringLiteral("a"), QStringLiteral("null")}));
    EXPECT_EQ(p.futurePlans, (QStringList {QStringLiteral("x"), QString()}));
    // This has to be an ASSERT, since the next lines index element 0.
    ASSERT_EQ(p.keyEvents.size(), 1u);
    EXPECT_TRUE(p.keyEvents[0].title.isEmpty());
    EXPECT_EQ(p.keyEvents[0].year, 0);
}

// One bad value, however deep, fails the whole persona; no partly filled record is returned. Only
// the failure itself is checked here, while the exact messages are pinned in the table at the end.
TEST(VirtualHumanRecords, aTypeViolationAnywhereFailsTheWholeRead)
{
    // Each entry carries a single violation. Numeric ids on domains and sub-domains are allowed,
    // so in the row with ids 1, 2 and 42 only the track's 42 is wrong, and in the "yesterday" row
    // only the time is.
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

// A numeric id is turned into its decimal text for a domain and a sub-domain, including the
// sub-domain's domain_id, so 42 becomes "42". A track is stricter and takes its id only as a
// string.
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

// The domain tree is read from "domains" but written as "creation_domains", and owner_id, width,
// height, sex and age are not written at all.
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
    // A missing memory is still written, as an explicit null, so the set of keys stays the same
    // for every persona.
    EXPECT_TRUE(written["memory"].is_null());
    EXPECT_EQ(written["creation_domains"][0]["name"], "科技");

    // The written form can be read again without error, but with loss: the reader does not pick up
    // "creation_domains", so the domains come back empty, and the fields that were left out fall
    // back to empty or 0. Code that needs those values must not rely on a round trip.
    const Result<VirtualHuman> again = VirtualHuman::fromJson(written);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->domains.empty());
    EXPECT_TRUE(again->ownerId.isEmpty());
    EXPECT_EQ(again->width, 0);
    EXPECT_EQ(again->age, 0);
}

// Like the property, the memory may be a string that holds JSON. It is written back as an object,
// whatever form it came in.
TEST(VirtualHumanRecords, memoryMayArriveAsJsonTextAndIsWrittenBack)
{
    const Json memory = {{"id", 3}, {"user_id", "u"}, {"virtual_human_id", "vh-1"}, {"dataset_id", "d-1"},
                         {"created_at", "2025-03-01T09:00:00.000+08:00"}, {"updated_at", "2025-03-02T09:00:00.000+08:00"}};
    const Result<VirtualHuman> v = VirtualHuman::fromJson(persona({{"memory", memory.dump()}}));
    ASSERT_TRUE(v.ok());
    // A persona can be read successfully and still have no memory, so the optional is checked
    // before it is dereferenced.
    ASSERT_TRUE(v->memory);
    EXPECT_EQ(v->memory->id, QStringLiteral("3"));
    const Json written = v->toJson()["memory"];
    EXPECT_EQ(written["dataset_id"], "d-1");
    // Both sides are parsed because QDateTime equality compares moments in time, not spelling.
    // That the written text keeps its offset is checked by the byte comparison of the full
    // persona.
    EXPECT_EQ(QDateTime::fromString(toQString(written["created_at"].get<std::string>()), Qt::ISODateWithMs),
              QDateTime::fromString(QStringLiteral("2025-03-01T09:00:00.000+08:00"), Qt::ISODateWithMs));
}

// A persona with every key the back end sends; the property, memory and domain tree in the order
// the application writes them back.
const char* const kFullPersona =
    R"({"id":"vh-1","owner_id":"7","width":100,"height":140,"name":"林晓","title":"科技博主","hint_text":"问我",)"
    R"("animation":"a.json","dialogue":"你好","personality":"开朗","sex":"女","age":28,"property":{)"
    R"("basic_info":{"name":"晓","full_name":"林晓晓","age":28,"birthday":"1997-01-01","gender":"女",)"
    R"("nationality":"中国","ethnicity":"汉","birthplace":"杭州","current_residence":"上海","tags":["a","b"]},)"
    R"("appearance":{"height_cm":172,"body_type":"匀称","hair_style":"短发","dress_style":"简约","facial_features":"圆脸"},)"
    R"("family_background":{"father_name":"林父","father_age":60,"father_career":"教师","mother_name":"林母",)"
    R"("mother_age":58,"mother_career":"医生","siblings":["弟弟"],"family_ethos":"务实"},)"
    R"("education":{"schools":["浙大"],"degrees":["学士"],"major":"计算机","achievements":["奖学金"],)"
    R"("exchange_experience":["东京"]},)"
    R"("career":{"early_jobs":["实习"],"current_job":"博主","industry":"科技","key_projects":["评测"]},)"
    R"("personality":{"traits":["外向"],"core_values":["真诚"],"strengths":["表达"],"weaknesses":["急躁"]},)"
    R"("social_circle":{"friends":["甲"],"mentors":["乙"],"networking":["社群"],"social_media":["微博"]},)"
    R"("lifestyle":{"hobbies":["跑步"],"diet_preferences":["素食"],"exercise_routine":"晨跑","financial_habits":"记账",)"
    R"("living_condition":"合租"},)"
    R"("inner_conflict":{"work_life_balance":"常加班","anxiety_triggers":["截稿"],"ethical_dilemmas":["广告"]},)"
    R"("key_events":[{"title":"上线","description":"第一期","impact":"涨粉","year":2022}],"future_plans":["出书"],)"
    R"("extra_attributes":{"口头禅":"先跑起来","幸运数字":[7]}},)"
    R"("memory":{"id":"m-1","user_id":"u-1","virtual_human_id":"vh-1","dataset_id":"d-1",)"
    R"("created_at":"2025-03-01T09:00:00.000+08:00","updated_at":"2025-03-02T01:00:00.000Z"},)"
    R"("domains":[{"id":"1","name":"科技","description":"数码","created_at":"2025-03-01T09:00:00.000Z",)"
    R"("updated_at":"2025-03-01T09:00:00","sub_domains":[{"id":"2","domain_id":"1","name":"AI","description":"模型",)"
    R"("created_at":"2025-03-01T09:00:00.1239Z","updated_at":"2025-03-01T09:00:00.000Z","tracks":[{"id":"t1",)"
    R"("sub_domain_id":"2","name":"评测","description":"上手","example":"例子","created_at":"2025-03-01T09:00:00.000Z",)"
    R"("updated_at":"2025-03-01T09:00:00.000-05:00"}]}]}]})";

// The exact bytes of a property with nothing set. It serves both as part of the sparse persona's
// expected output and on its own, so key order, the lack of spaces, and 0.0 for the height against
// 0 for ages all matter.
const char* const kEmptyProperty =
    R"({"basic_info":{"name":"","full_name":"","age":0,"birthday":"","gender":"","nationality":"","ethnicity":"",)"
    R"("birthplace":"","current_residence":"","tags":[]},)"
    R"("appearance":{"height_cm":0.0,"body_type":"","hair_style":"","dress_style":"","facial_features":""},)"
    R"("family_background":{"father_name":"","father_age":0,"father_career":"","mother_name":"","mother_age":0,)"
    R"("mother_career":"","siblings":[],"family_ethos":""},)"
    R"("education":{"schools":[],"degrees":[],"major":"","achievements":[],"exchange_experience":[]},)"
    R"("career":{"early_jobs":[],"current_job":"","industry":"","key_projects":[]},)"
    R"("personality":{"traits":[],"core_values":[],"strengths":[],"weaknesses":[]},)"
    R"("social_circle":{"friends":[],"mentors":[],"networking":[],"social_media":[]},)"
    R"("lifestyle":{"hobbies":[],"diet_preferences":[],"exercise_routine":"","financial_habits":"","living_condition":""},)"
    R"("inner_conflict":{"work_life_balance":"","anxiety_triggers":[],"ethical_dilemmas":[]},)"
    R"("key_events":[],"future_plans":[],"extra_attributes":{}})";

// Turns a read into text that can be compared with an expected message. A read that succeeds gives
// "(read)", so a row that expected an error fails with a clear difference and error() is not
// called on a successful result.
template <typename T>
std::string failureOf(const Result<T>& read)
{
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(VirtualHumanRecordBytes, aFullPersonaIsWrittenBackByteForByteInItsTenKeys)
{
    const Result<VirtualHuman> read = VirtualHuman::fromJson(Json::parse(kFullPersona));
    ASSERT_TRUE(read.ok()) << failureOf(read);
    // These five fields do not appear in the written form, so the byte comparison below cannot
    // cover them and they are checked on the record itself.
    EXPECT_EQ(read->ownerId, QStringLiteral("7"));
    EXPECT_EQ(read->width, 100);
    EXPECT_EQ(read->height, 140);
    EXPECT_EQ(read->sex, QStringLiteral("女"));
    EXPECT_EQ(read->age, 28);
    // The output differs from the input in a few deliberate ways. The height 172 becomes 172.0.
    // Times always get three decimals, so "09:00:00" becomes "09:00:00.000" and ".1239Z" is
    // rounded to ".124Z". Each time keeps its own zone form, whether Z, +08:00, -05:00 or none.
    // Chinese text is written as plain UTF-8, not as escapes, and unknown entries in
    // extra_attributes pass through unchanged.
    EXPECT_EQ(
        jsonBytes(read->toJson()),
        QByteArray(
            R"({"id":"vh-1","name":"林晓","title":"科技博主","hint_text":"问我","animation":"a.json","dialogue":"你好",)"
            R"("personality":"开朗","property":{)"
            R"("basic_info":{"name":"晓","full_name":"林晓晓","age":28,"birthday":"1997-01-01","gender":"女",)"
            R"("nationality":"中国","ethnicity":"汉","birthplace":"杭州","current_residence":"上海","tags":["a","b"]},)"
            R"("appearance":{"height_cm":172.0,"body_type":"匀称","hair_style":"短发","dress_style":"简约",)"
            R"("facial_features":"圆脸"},)"
            R"("family_background":{"father_name":"林父","father_age":60,"father_career":"教师","mother_name":"林母",)"
            R"("mother_age":58,"mother_career":"医生","siblings":["弟弟"],"family_ethos":"务实"},)"
            R"("education":{"schools":["浙大"],"degrees":["学士"],"major":"计算机","achievements":["奖学金"],)"
            R"("exchange_experience":["东京"]},)"
            R"("career":{"early_jobs":["实习"],"current_job":"博主","industry":"科技","key_projects":["评测"]},)"
            R"("personality":{"traits":["外向"],"core_values":["真诚"],"strengths":["表达"],"weaknesses":["急躁"]},)"
            R"("social_circle":{"friends":["甲"],"mentors":["乙"],"networking":["社群"],"social_media":["微博"]},)"
            R"("lifestyle":{"hobbies":["跑步"],"diet_preferences":["素食"],"exercise_routine":"晨跑",)"
            R"("financial_habits":"记账","living_condition":"合租"},)"
            R"("inner_conflict":{"work_life_balance":"常加班","anxiety_triggers":["截稿"],"ethical_dilemmas":["广告"]},)"
            R"("key_events":[{"title":"上线","description":"第一期","impact":"涨粉","year":2022}],"future_plans":["出书"],)"
            R"("extra_attributes":{"口头禅":"先跑起来","幸运数字":[7]}},)"
            R"("memory":{"id":"m-1","user_id":"u-1","virtual_human_id":"vh-1","dataset_id":"d-1",)"
            R"("created_at":"2025-03-01T09:00:00.000+08:00","updated_at":"2025-03-02T01:00:00.000Z"},)"
            R"("creation_domains":[{"id":"1","name":"科技","description":"数码","created_at":"2025-03-01T09:00:00.000Z",)"
            R"("updated_at":"2025-03-01T09:00:00.000","sub_domains":[{"id":"2","domain_id":"1","name":"AI",)"
            R"("description":"模型","created_at":"2025-03-01T09:00:00.124Z","updated_at":"2025-03-01T09:00:00.000Z",)"
            R"("tracks":[{"id":"t1","sub_domain_id":"2","name":"评测","description":"上手","example":"例子",)"
            R"("created_at":"2025-03-01T09:00:00.000Z","updated_at":"2025-03-01T09:00:00.000-05:00"}]}]}]})"));
}

TEST(VirtualHumanRecordBytes, aSparsePersonaReadsItsDefaultsAndWritesEveryKey)
{
    // The one expected output for all the sparse inputs below: every key is present, with an empty
    // string, the empty property, null or an empty array as its value.
    const QByteArray sparse = QByteArray(R"({"id":"","name":"","title":"","hint_text":"","animation":"","dialogue":"",)"
                                         R"("personality":"","property":)")
        + kEmptyProperty + R"(,"memory":null,"creation_domains":[]})";
    // A missing key, a null at the top level and a null inside the property must all lead to the
    // same default.
    for (const char* text : {R"({})", R"({"id":null,"width":null,"property":null,"memory":null,"domains":null})",
                             R"({"property":{"basic_info":null,"key_events":null,"extra_attributes":null}})"}) {
        const Result<VirtualHuman> read = VirtualHuman::fromJson(Json::parse(text));
        ASSERT_TRUE(read.ok()) << text << ": " << failureOf(read);
        EXPECT_EQ(jsonBytes(read->toJson()), sparse) << text;
        EXPECT_EQ(read->width, 0) << text;
        EXPECT_FALSE(read->memory) << text;
    }
    // Both times are given because a missing one is filled with the current moment, which would
    // make the expected bytes change from run to run.
    const Result<CreationDomain> domain = CreationDomain::fromJson(
        Json::parse(R"({"created_at":"2025-03-01T09:00:00.000Z","updated_at":"2025-03-01T09:00:00.000Z"})"));
    ASSERT_TRUE(domain.ok()) << failureOf(domain);
    EXPECT_EQ(jsonBytes(domain->toJson()), QByteArray(R"({"id":"","name":"","description":"",)"
                                                      R"("created_at":"2025-03-01T09:00:00.000Z",)"
                                                      R"("updated_at":"2025-03-01T09:00:00.000Z","sub_domains":[]})"));
    const Result<VirtualHumanMemory> memory = VirtualHumanMemory::fromJson(Json::object());
    ASSERT_TRUE(memory.ok()) << failureOf(memory);
    EXPECT_TRUE(memory->createdAt.isValid()); // absent: the moment of reading
    EXPECT_EQ(jsonBytes(VirtualHumanKeyEvent().toJson()), QByteArray(R"({"title":"","description":"","impact":"","year":0})"));
    // Null is accepted as an empty record by the property and key event readers, even when they
    // are called directly. The track, sub-domain, domain and memory readers want an object
    // instead.
    EXPECT_EQ(jsonBytes(VirtualHumanProperty::fromJson(nullptr)->toJson()), QByteArray(kEmptyProperty));
    EXPECT_EQ(jsonBytes(VirtualHumanKeyEvent::fromJson(nullptr)->toJson()),
              QByteArray(R"({"title":"","description":"","impact":"","year":0})"));
}

// Follows the lenient rules through whole sections. Text fields and string lists accept any JSON
// value, and an object in tags becomes its compact JSON text. Numbers of the wrong kind become
// zero: 30.5, "60" and 58.0 all give 0.
TEST(VirtualHumanRecordBytes, theProfileReadsAnyValueAsTextAndOddNumbersAsZero)
{
    const Result<VirtualHumanProperty> read = VirtualHumanProperty::fromJson(Json::parse(
        R"({"basic_info":{"name":123,"full_name":true,"age":30.5,"tags":[1,null,true,"t",{"k":1}]},)"
        R"("appearance":{"height_cm":"tall"},"family_background":{"father_age":"60","mother_age":58.0},)"
        R"("key_events":[null,{"title":5,"year":"2020"},{"year":2020.0}],"future_plans":["x",null,2,false]})"));
    ASSERT_TRUE(read.ok()) << failureOf(read);
    const Json written = read->toJson();
    EXPECT_EQ(jsonBytes(written["basic_info"]),
              QByteArray(R"({"name":"123","full_name":"true","age":0,"birthday":"","gender":"","nationality":"",)"
                         R"("ethnicity":"","birthplace":"","current_residence":"","tags":["1","null","true","t","{\"k\":1}"]})"));
    // Compared as bytes, since Json equality could not tell 0.0 from 0.
    EXPECT_EQ(jsonBytes(written["appearance"]["height_cm"]), QByteArray("0.0"));
    EXPECT_EQ(written["family_background"]["father_age"], 0);
    EXPECT_EQ(written["family_background"]["mother_age"], 0);
    EXPECT_EQ(jsonBytes(written["key_events"]),
              QByteArray(R"([{"title":"","description":"","impact":"","year":0},)"
                         R"({"title":"5","description":"","impact":"","year":0},)"
                         R"({"title":"","description":"","impact":"","year":0}])"));
    EXPECT_EQ(jsonBytes(written["future_plans"]), QByteArray(R"(["x","","2","false"])"));

    // The memory's three ids are lenient in the same way, so 4.5 and false are kept as text. Its
    // dataset_id is not: a number there is an error.
    const Result<VirtualHuman> ids = VirtualHuman::fromJson(Json::parse(
        R"({"memory":{"id":3,"user_id":4.5,"virtual_human_id":false},"domains":[{"id":42,"sub_domains":[{"id":7,)"
        R"("domain_id":42}]}]})"));
    ASSERT_TRUE(ids.ok()) << failureOf(ids);
    EXPECT_EQ(ids->memory->id, QStringLiteral("3"));
    EXPECT_EQ(ids->memory->userId, QStringLiteral("4.5"));
    EXPECT_EQ(ids->memory->virtualHumanId, QStringLiteral("false"));
    EXPECT_EQ(ids->domains.at(0).id, QStringLiteral("42"));
    EXPECT_EQ(ids->domains.at(0).subDomains.at(0).id, QStringLiteral("7"));
    EXPECT_EQ(ids->domains.at(0).subDomains.at(0).domainId, QStringLiteral("42"));
}

// A message has two parts: the record or list whose reader reported the failure, then the key that
// was wrong. The key is given alone, without a path, so a bad track id deep in a persona reads as
// VirtualHuman: "id", just like a bad persona id.
TEST(VirtualHumanRecordBytes, aFailedReadNamesTheOutermostRecordAndTheFirstBadKey)
{
    // The read is stored as a function so that it runs in the loop at the end, next to the message
    // it is compared with.
    struct Row {
        std::function<std::string()> read;
        const char* message;
    };
    // Hides the persona function above within this test. It parses the text exactly as given, with
    // no valid base fields, which works because missing keys are not errors. Capturing the bare
    // pointer is fine, as string literals live for the whole program.
    const auto persona = [](const char* text) {
        return [text] { return failureOf(VirtualHuman::fromJson(Json::parse(text))); };
    };
    // Where two keys are bad, the earlier one is named: "id" before "name", "sex" before "age".
    // Text that does not parse is reported differently from text that parses to the wrong type,
    // and the text "null" is refused although a real null memory is accepted.
    // VirtualHumanProperty::fromJson refuses even "{}", so unpacking text belongs to the persona
    // reader. A null domain list is an error on its own but means empty inside a persona. A bad
    // element in a list of personas is reported as VirtualHuman, not as the list.
    const std::vector<Row> rows {
        {persona(R"([])"), "VirtualHuman: not an object"},
        {persona(R"("vh")"), "VirtualHuman: not an object"},
        {persona(R"({"id":42,"name":5})"), R"(VirtualHuman: "id" is not a string)"},
        {persona(R"({"owner_id":7})"), R"(VirtualHuman: "owner_id" is not a string)"},
        {persona(R"({"width":"1"})"), R"(VirtualHuman: "width" is not an integer)"},
        {persona(R"({"sex":1,"age":28.5})"), R"(VirtualHuman: "sex" is not a string)"},
        {persona(R"({"age":28.5})"), R"(VirtualHuman: "age" is not an integer)"},
        {persona(R"({"property":"not json"})"), R"(VirtualHuman: "property" is not JSON text)"},
        {persona(R"({"property":"[1]"})"), R"(VirtualHuman: "property" is not an object)"},
        {persona(R"({"property":[]})"), R"(VirtualHuman: "property" is not an object)"},
        {persona(R"({"property":{"appearance":"tall"}})"), R"(VirtualHuman: "appearance" is not an object)"},
        {persona(R"({"property":{"basic_info":{"tags":"a"}}})"), R"(VirtualHuman: "tags" is not an array)"},
        {persona(R"({"property":{"key_events":{}}})"), R"(VirtualHuman: "key_events" is not an array)"},
        {persona(R"({"property":{"key_events":[1]}})"), R"(VirtualHuman: "key_events" is not an array of objects)"},
        {persona(R"({"property":{"future_plans":"x"}})"), R"(VirtualHuman: "future_plans" is not an array)"},
        {persona(R"({"property":{"extra_attributes":[]}})"), R"(VirtualHuman: "extra_attributes" is not an object)"},
        {persona(R"({"memory":5})"), R"(VirtualHuman: "memory" is not an object)"},
        {persona(R"({"memory":"{"})"), R"(VirtualHuman: "memory" is not JSON text)"},
        {persona(R"({"memory":"null"})"), R"(VirtualHuman: "memory" is not an object)"},
        {persona(R"({"memory":{"dataset_id":3}})"), R"(VirtualHuman: "dataset_id" is not a string)"},
        {persona(R"({"memory":{"created_at":5}})"), R"(VirtualHuman: "created_at" is not a time)"},
        {persona(R"({"domains":"科技"})"), R"(VirtualHuman: "domains" is not an array)"},
        {persona(R"({"domains":[1]})"), R"(VirtualHuman: "domains" is not an array of objects)"},
        {persona(R"({"domains":[{"created_at":"yesterday"}]})"), R"(VirtualHuman: "created_at" is not an ISO-8601 time)"},
        {persona(R"({"domains":[{"name":1}]})"), R"(VirtualHuman: "name" is not a string)"},
        {persona(R"({"domains":[{"sub_domains":{}}]})"), R"(VirtualHuman: "sub_domains" is not an array)"},
        {persona(R"({"domains":[{"sub_domains":[{"tracks":[1]}]}]})"), R"(VirtualHuman: "tracks" is not an array of objects)"},
        {persona(R"({"domains":[{"sub_domains":[{"tracks":[{"id":42}]}]}]})"), R"(VirtualHuman: "id" is not a string)"},
        {[] { return failureOf(CreationTrack::fromJson(1)); }, "CreationTrack: not an object"},
        {[] { return failureOf(CreationSubDomain::fromJson(nullptr)); }, "CreationSubDomain: not an object"},
        {[] { return failureOf(CreationDomain::fromJson("科技")); }, "CreationDomain: not an object"},
        {[] { return failureOf(VirtualHumanMemory::fromJson(Json::array())); }, "VirtualHumanMemory: not an object"},
        {[] { return failureOf(VirtualHumanMemory::fromJson({{"dataset_id", 1}})); },
         R"(VirtualHumanMemory: "dataset_id" is not a string)"},
        {[] { return failureOf(VirtualHumanProperty::fromJson(Json::array())); },
         R"(VirtualHumanProperty: "property" is not an object)"},
        {[] { return failureOf(VirtualHumanProperty::fromJson("{}")); }, R"(VirtualHumanProperty: "property" is not an object)"},
        {[] { return failureOf(VirtualHumanProperty::fromJson({{"career", 1}})); },
         R"(VirtualHumanProperty: "career" is not an object)"},
        {[] { return failureOf(VirtualHumanKeyEvent::fromJson(1)); },
         R"(VirtualHumanKeyEvent: "key_events" is not an array of objects)"},
        {[] { return failureOf(creationDomainsFromJson(Json::object())); }, "CreationDomain list: not an array"},
        {[] { return failureOf(creationDomainsFromJson(nullptr)); }, "CreationDomain list: not an array"},
        {[] { return failureOf(creationDomainsFromJson(Json::array({1}))); },
         R"(CreationDomain list: "domains" is not an array of objects)"},
        {[] { return failureOf(creationDomainsFromJson(Json::parse(R"([{"name":1}])"))); },
         R"(CreationDomain list: "name" is not a string)"},
        {[] { return failureOf(virtualHumansFromJson(Json::object())); }, "VirtualHuman list: not an array"},
        {[] { return failureOf(virtualHumansFromJson(Json::parse(R"([{},{"id":1}])"))); },
         R"(VirtualHuman: "id" is not a string)"},
    };
    // The expected message is also printed on failure, which shows which row went wrong.
    for (const Row& row : rows)
        EXPECT_EQ(row.read(), row.message) << row.message;
}

} // namespace
} // namespace ltt::virtual_humans
