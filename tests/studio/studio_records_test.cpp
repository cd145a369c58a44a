/*
 * Pins down how studio records, requests and generation replies are read from JSON and written
 * back. Cases parse a small literal, hand it to a record's `fromJson` and check its fields or
 * error text; many then write it with `toJson` and compare keys or bytes, where key order counts.
 * For studio records, a missing value or unknown status text takes a default, while a value of the
 * wrong kind fails the whole read. The generation plan is looser and turns many values into text.
 * Byte comparisons give the times explicitly, since a missing time becomes the current one.
 */
#include "studio/studios/studio.h"
#include "studio/studios/studio_generation.h"
#include "studio/studios/studio_requests.h"

#include <gtest/gtest.h>

#include <functional>

namespace ltt::studio {
namespace {

Json parsed(const char* text)
{
    return Json::parse(text);
}

// Keeps the order in which the object iterates its keys, so the comparisons below fail on a moved
// key as well as on a missing or added one.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

TEST(StudioRecords, aStudioWithOnlyAnIdTakesEveryDefault)
{
    // Taken before the read because missing times are filled with the current time. The checks
    // below use "not earlier than", as the read may finish within the same millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    const auto studio = Studio::fromJson(parsed(R"({"id": 7})"));
    ASSERT_TRUE(studio.ok()) << studio.error().message.toStdString();
    // A numeric id is accepted and kept as text, unlike a numeric name, which fails the read.
    EXPECT_EQ(studio->id, "7");
    EXPECT_EQ(studio->name, "");
    EXPECT_EQ(studio->description, "");
    EXPECT_EQ(studio->creatorId, "");
    EXPECT_EQ(studio->status, StudioStatus::active);
    EXPECT_EQ(studio->collaborationMode, CollaborationMode::intelligent);
    EXPECT_EQ(studio->settings, StudioSettings {});
    EXPECT_EQ(studio->settings.maxMembers, 10);
    EXPECT_GE(studio->createdAt, before);
    EXPECT_GE(studio->updatedAt, before);
    EXPECT_FALSE(studio->lastActiveAt);
    EXPECT_FALSE(studio->coverImageUrl);
    EXPECT_TRUE(studio->members.empty());
    EXPECT_EQ(studio->completedTasksCount, 0);
    EXPECT_TRUE(studio->systemCapabilityEnables.empty());
}

TEST(StudioRecords, unknownWireTextsReadAsTheDefault)
{
    // "deleted" and "busy" are not known statuses, so they fall back to active and offline. "all"
    // is a known member status and is kept as it is.
    const auto studio = Studio::fromJson(parsed(R"({"status": "deleted", "members": [{"status": "busy"}, {"status": "all"}]})"));
    ASSERT_TRUE(studio.ok());
    EXPECT_EQ(studio->status, StudioStatus::active);
    EXPECT_EQ(studio->members.at(0).status, AIStudioMemberStatus::offline);
    EXPECT_EQ(studio->members.at(1).status, AIStudioMemberStatus::all);
    // The wire form uses an underscore. "webCrawl" is therefore not recognised and reads as web
    // search, the default; the check after the loop shows the spelling that does give web crawl.
    for (const char* type : {"webSearch", "webCrawl", "web_search"}) {
        const auto capability = SystemCapability::fromJson(Json {{"type", type}});
        ASSERT_TRUE(capability.ok());
        EXPECT_EQ(capability->type, SystemCapabilityType::webSearch) << type;
    }
    EXPECT_EQ(SystemCapability::fromJson(Json {{"type", "web_crawl"}})->type, SystemCapabilityType::webCrawl);
}

TEST(StudioRecords, aValueOfTheWrongKindFailsTheWholeStudio)
{
    // An unknown text is tolerated, but a value of another kind is not, however deep it sits: a
    // count given as text inside one member's stats makes the whole studio fail rather than lose
    // that member.
    for (const char* text : {R"({"created_at": "yesterday"})", R"({"name": 5})", R"({"settings": {"max_members": "10"}})",
                             R"({"members": [{"capability_stats": {"total_capabilities": "3"}}]})",
                             R"({"members": [3]})", R"({"system_capability_enables": [{"system_capability": []}]})"}) {
        const auto studio = Studio::fromJson(parsed(text));
        EXPECT_FALSE(studio.ok()) << text;
    }
}

TEST(StudioRecords, aPageNeedsItsStudiosAndAnIntegerPageSize)
{
    // The list of studios has no default: leaving it out or giving an object fails. The page size
    // may be missing, but when present it must be a number, not "20".
    EXPECT_FALSE(StudioPage::fromJson(parsed(R"({"total_count": 3})")).ok());
    EXPECT_FALSE(StudioPage::fromJson(parsed(R"({"studios": {}})")).ok());
    EXPECT_FALSE(StudioPage::fromJson(parsed(R"({"studios": [], "page_size": "20"})")).ok());
    const auto page = StudioPage::fromJson(parsed(R"({"studios": [{"id": "a"}], "current_page": 2, "page_size": 5})"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->studios.size(), 1u);
    EXPECT_EQ(page->currentPage, 2);
    // Without the key, a page counts as the last one.
    EXPECT_FALSE(page->hasMore);
}

TEST(StudioRecords, aMemberWithoutStatsWritesBothCountsZero)
{
    const auto member = StudioMember::fromJson(parsed(R"({"id": "m1", "virtual_human": {"id": 3, "name": "小新"}})"));
    ASSERT_TRUE(member.ok());
    const Json written = member->toJson();
    // The stats were not in the input, yet they are written as an object with two zeros, so a
    // reader of the output need not handle a missing or null entry.
    EXPECT_EQ(written["capability_stats"], parsed(R"({"total_capabilities": 0, "mounted_capabilities": 0})"));
    // All thirteen keys are written even though the input had two; the ones without a value come
    // out as null or as their default.
    EXPECT_EQ(keysOf(written), QStringList({"id", "virtual_human_id", "studio_id", "nickname", "custom_role", "status",
                                            "permissions", "studio_config", "joined_at", "last_active_at",
                                            "capability_stats", "virtual_human", "studio"}));
    EXPECT_EQ(written["virtual_human"]["id"], "3");
    // A missing nested studio is written as null, not left out.
    EXPECT_TRUE(written["studio"].is_null());
}

TEST(StudioRecords, writingAStudioKeepsThirteenKeysAndDropsTheCapabilitySwitches)
{
    // One time has microseconds and a zone, the other neither, and the member carries a nested
    // studio. The two switches differ in `is_enabled` so that the filter below has something to
    // drop.
    const auto studio = Studio::fromJson(parsed(R"({
        "id": "s1", "name": "工作室", "created_at": "2025-03-01T09:00:00.123456Z", "updated_at": "2025-03-01T09:00:00",
        "members": [{"id": "m1", "studio": {"id": "s1", "name": "嵌套"}}],
        "system_capability_enables": [{"id": "e1", "is_enabled": true}, {"id": "e2", "is_enabled": false}]})"));
    ASSERT_TRUE(studio.ok()) << studio.error().message.toStdString();
    ASSERT_EQ(studio->enabledSystemCapabilities().size(), 1u);
    EXPECT_EQ(studio->enabledSystemCapabilities().front().id, "e1");
    const Json written = studio->toJson();
    // There is no "system_capability_enables" among these keys: the switches are read from the
    // wire but not written back.
    EXPECT_EQ(keysOf(written), QStringList({"id", "name", "description", "creator_id", "status", "cover_image_url",
                                            "collaboration_mode", "settings", "created_at", "updated_at",
                                            "last_active_at", "members", "completed_tasks_count"}));
    // Fractions are cut to milliseconds, .123456 to .123, and a time without a fraction gets .000.
    // The "Z" is written for the time that came with it and not for the other, so a local time
    // does not turn into a UTC one.
    EXPECT_EQ(written["created_at"], "2025-03-01T09:00:00.123Z");
    EXPECT_EQ(written["updated_at"], "2025-03-01T09:00:00.000");
    EXPECT_TRUE(written["cover_image_url"].is_null());
    EXPECT_EQ(written["members"][0]["studio"]["name"], "嵌套");

    const auto again = Studio::fromJson(written);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->systemCapabilityEnables.empty());
    // The switches are lost in writing, so they are cleared in the copy before comparing. Whatever
    // else differs after the round trip still fails the check.
    Studio expected = *studio;
    expected.systemCapabilityEnables.clear();
    EXPECT_EQ(*again, expected);
}

TEST(StudioRecords, aCapabilitySwitchWritesItsCapabilityOnlyWhenHeld)
{
    // A switch is on unless told otherwise. Its capability is left out when absent, in contrast to
    // a member's studio, which is written as null.
    const auto bare = StudioSystemCapabilityEnable::fromJson(parsed(R"({"id": "e1"})"));
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->isEnabled);
    EXPECT_FALSE(bare->toJson().contains("system_capability"));
    const auto held = StudioSystemCapabilityEnable::fromJson(parsed(R"({"id": "e1", "system_capability": {"id": 9}})"));
    ASSERT_TRUE(held.ok());
    // The held capability is written by its own record, so its defaults show up too: the id 9
    // becomes text and the version is filled in.
    EXPECT_EQ(held->toJson()["system_capability"]["id"], "9");
    EXPECT_EQ(held->toJson()["system_capability"]["version"], "1.0.0");
}

TEST(StudioRecords, onlineMembersAreThoseNotOffline)
{
    // The count takes everyone who is not offline, so the member with status `all` is included,
    // giving 2 of 3.
    Studio studio;
    for (AIStudioMemberStatus status : {AIStudioMemberStatus::online, AIStudioMemberStatus::offline, AIStudioMemberStatus::all}) {
        StudioMember m;
        m.status = status;
        studio.members.push_back(m);
    }
    EXPECT_EQ(studio.onlineMemberCount(), 2);
    EXPECT_EQ(memberStatusColor(AIStudioMemberStatus::online), "#4CAF50");
    EXPECT_EQ(memberStatusLabel(AIStudioMemberStatus::all), "全部状态");
}

TEST(StudioRecords, gridColumnsFollowTheWindowWidth)
{
    // Widths on both sides of the first two steps: 600 still gives one column and 601 gives two,
    // 1360 gives two and 1361 three. A width of 0 gives one column, so dividing by the count stays
    // possible.
    const std::pair<int, int> cases[] = {{600, 1}, {601, 2}, {1360, 2}, {1361, 3}, {1801, 4},
                                         {2101, 5}, {2401, 6}, {2701, 7}, {0, 1}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(studioGridColumns(width), columns) << width;
}

TEST(StudioRequests, anUpdateSendsOnlyTheGivenKeysAndAlwaysTheSettings)
{
    UpdateStudioRequest update;
    // An update with nothing set still carries its settings, so sending one also sends the
    // settings held in the request.
    EXPECT_EQ(keysOf(update.toJson()), QStringList({"settings"}));
    // Set before the name, yet written after it: the order belongs to the writer. The mode is sent
    // although it equals the usual default, because being set is what counts.
    update.collaborationMode = CollaborationMode::intelligent;
    update.name = QStringLiteral("新名");
    EXPECT_EQ(keysOf(update.toJson()), QStringList({"name", "collaboration_mode", "settings"}));
    // Creating differs from updating: the missing cover is written as null and the mode and
    // settings are written with their defaults, so the server receives the full set of keys.
    const CreateStudioRequest create {QStringLiteral("名"), QStringLiteral("描述"), std::nullopt};
    EXPECT_EQ(jsonText(create.toJson()),
              R"({"name":"名","description":"描述","cover_image_url":null,"collaboration_mode":"intelligent","settings":{"auto_task_assignment":true,"enable_notifications":true,"allow_member_invites":false,"max_members":10,"custom_settings":{}}})");
    // The three optional parts without a value are written as null here too, not dropped.
    const AddStudioMemberRequest add {QStringLiteral("vh-1"), QStringLiteral("小新"), std::nullopt};
    EXPECT_EQ(jsonText(add.toJson()),
              R"({"virtual_human_id":"vh-1","nickname":"小新","custom_role":null,"permissions":null,"studio_config":null})");
}

TEST(StudioRequests, anAvailablePageReadsEitherTotalAndPageKey)
{
    // A total alone is not a page; the list of virtual humans is required.
    EXPECT_FALSE(AvailableVirtualHumansPage::fromJson(parsed(R"({"total": 1})")).ok());
    const auto page = AvailableVirtualHumansPage::fromJson(
        parsed(R"({"virtual_humans": [{"id": "vh-1", "name": "小新"}], "total": 4, "page": 1, "has_more": true})"));
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    EXPECT_EQ(page->virtualHumans.size(), 1u);
    EXPECT_EQ(page->virtualHumans.front()->name, "小新");
    // There is no "total_count" in this input, so "total" is used, and likewise "page" stands in
    // for "current_page". The page size was not given and becomes 20.
    EXPECT_EQ(page->total, 4);
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(page->pageSize, 20);
    // With both spellings present the longer one wins: 9 over 4 for the total and 3 over 1 for the
    // page.
    const auto preferred = AvailableVirtualHumansPage::fromJson(
        parsed(R"({"virtual_humans": [], "total_count": 9, "total": 4, "current_page": 3, "page": 1})"));
    ASSERT_TRUE(preferred.ok());
    EXPECT_EQ(preferred->total, 9);
    EXPECT_EQ(preferred->page, 3);
}

TEST(SoftCapabilityEdges, aValueOfTheWrongKindFailsTheAbilityOrTheMount)
{
    // Each text breaks one key with a value of the wrong kind; one number among the tags is enough
    // to fail the ability.
    for (const char* text : {R"({"variables": "a"})", R"({"tags": ["a", 1]})", R"({"status": 1})",
                             R"({"io_contract": []})", R"({"created_at": "yesterday"})"})
        EXPECT_FALSE(SoftCapability::fromJson(parsed(text)).ok()) << text;
    // 1.5 is a number but not an integer, so the priority is refused rather than rounded. The last
    // text shows that a failure inside the mounted ability fails the mount as well.
    for (const char* text : {R"({"is_enabled": "true"})", R"({"priority": 1.5})", R"({"soft_capability": "a"})",
                             R"({"custom_prompt": 3})", R"({"soft_capability": {"name": 3}})"})
        EXPECT_FALSE(SoftCapabilityEnable::fromJson(parsed(text)).ok()) << text;
    // Null counts as missing, not as a wrong kind: the switch falls back to on and no ability is
    // held.
    const auto nulls = SoftCapabilityEnable::fromJson(parsed(R"({"is_enabled": null, "priority": null, "soft_capability": null})"));
    ASSERT_TRUE(nulls.ok());
    EXPECT_TRUE(nulls->isEnabled);
    EXPECT_FALSE(nulls->softCapability);
}

TEST(SoftCapabilityEdges, zonedTimesStayUtcAndLocalOnesCarryNoOffset)
{
    // 16:00 at +08:00 is 08:00 in UTC and is written with "Z". The second time names no zone and
    // is written without one, with its fraction padded from .5 to .500.
    const auto ability = SoftCapability::fromJson(
        parsed(R"({"created_at": "2025-03-02T16:00:00.654321+08:00", "updated_at": "2025-03-02T08:00:00.5"})"));
    ASSERT_TRUE(ability.ok()) << ability.error().message.toStdString();
    EXPECT_EQ(ability->toJson()["created_at"], "2025-03-02T08:00:00.654Z");
    EXPECT_EQ(ability->toJson()["updated_at"], "2025-03-02T08:00:00.500");
}

TEST(StudioGeneration, anEmptyGoalAudienceAndHintsWriteFourKeysInOrder)
{
    AutoGenerateStudioRequest request;
    request.description = QStringLiteral("一个写科技测评的工作室");
    // These three are set but empty, which is a different state from unset. The writer treats both
    // the same and leaves the keys out, so the server does not see an empty text as an answer.
    request.primaryGoal = QString();
    request.targetAudience = QString();
    request.systemCapabilityHints = QStringList();
    EXPECT_EQ(keysOf(request.toJson()),
              QStringList({"description", "use_existing_virtual_humans", "preferred_collaboration_mode", "member_count"}));
    request.targetAudience = QStringLiteral("学生");
    request.systemCapabilityHints = QStringList {QStringLiteral("web_search")};
    // The audience takes its place before the member count and the hints go last. The goal is
    // still empty and stays out.
    EXPECT_EQ(keysOf(request.toJson()), QStringList({"description", "use_existing_virtual_humans",
                                                     "preferred_collaboration_mode", "target_audience", "member_count",
                                                     "system_capability_hints"}));
}

TEST(StudioGeneration, missingRequiredPartsFailWithTheirMessage)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // The rows also fix the order of the checks. With both parts missing, the studio is reported
    // first, and a list in place of a map counts as missing.
    const Case cases[] = {
        {R"({})", "studio is required and must be a map"},
        {R"({"plan": {}})", "studio is required and must be a map"},
        {R"({"studio": {"id": 1}})", "plan is required and must be a map"},
        {R"({"studio": {"id": 1}, "plan": []})", "plan is required and must be a map"},
        {R"({"studio": {"id": 1}, "plan": {}})", "plan.studio is required and must be a map"},
        {R"({"studio": {"id": 1}, "plan": {"studio": {}, "members": [{}]}})",
         "plan.member.virtual_human is required and must be a map"},
    };
    for (const Case& c : cases) {
        const auto response = AutoGenerateStudioResponse::fromJson(parsed(c.json));
        ASSERT_FALSE(response.ok()) << c.json;
        // The message has no record name in front, unlike the errors of the other studio records.
        EXPECT_EQ(response.error().message, QString::fromUtf8(c.message)) << c.json;
    }
}

TEST(StudioGeneration, capabilityNamesComeFromMapsOrTexts)
{
    // For maps the names are collected and entries with a missing or null name are skipped. A
    // number as a name is turned into text, so 3 becomes "3".
    EXPECT_EQ(readCapabilityNames(parsed(R"([{"name": "a"}, {}])")), QStringList({"a"}));
    EXPECT_EQ(readCapabilityNames(parsed(R"([{"name": 3}, {"name": null}])")), QStringList({"3"}));
    EXPECT_EQ(readCapabilityNames(parsed(R"(["x", "y"])")), QStringList({"x", "y"}));
    // Neither a list of numbers nor a single map holds names in a known form, so both read as
    // empty instead of failing.
    EXPECT_EQ(readCapabilityNames(parsed(R"([1, 2])")), QStringList());
    EXPECT_EQ(readCapabilityNames(parsed(R"({"name": "a"})")), QStringList());
    // The first element decides what the list must hold. It starts with a text here, so the map
    // after it is an error, and this function throws instead of returning a failed result.
    EXPECT_THROW((void)readCapabilityNames(parsed(R"(["x", {}])")), std::exception);
}

TEST(StudioGeneration, aResponseReadsItsPartsWithTheirDefaults)
{
    // The input mixes kinds on purpose: a number as job id, a map where a list of abilities
    // belongs, a capability without a name, and a profile that is a text.
    const auto response = AutoGenerateStudioResponse::fromJson(parsed(R"({
        "job_id": 12, "studio": {"id": "s1"}, "soft_capabilities": {"not": "a list"},
        "system_capabilities": [{"id": "e1"}],
        "plan": {"studio": {"name": "测评室", "system_capabilities": [{"name": "web_search"}, {}]},
                 "members": [{"member_name": "小新", "virtual_human": {"profile": "text"}}]}})"));
    ASSERT_TRUE(response.ok()) << response.error().message.toStdString();
    EXPECT_EQ(response->jobId, "12");
    // A value that is not a list reads as no abilities. A list with a wrong element is handled
    // differently and fails the read.
    EXPECT_TRUE(response->softCapabilities.empty());
    EXPECT_EQ(response->systemCapabilities.size(), 1u);
    EXPECT_EQ(response->plan.studio.collaborationMode, "intelligent");
    EXPECT_EQ(response->plan.studio.systemCapabilities, QStringList({"web_search"}));
    const PlannedVirtualHuman& planned = response->plan.members.at(0).virtualHuman;
    // No strategy was given, so it becomes "create". The text profile is dropped, and the written
    // form below has no "profile" key at all.
    EXPECT_EQ(planned.strategy, "create");
    EXPECT_EQ(jsonText(planned.toJson()), R"({"strategy":"create"})");
    EXPECT_EQ(keysOf(response->toJson()), QStringList({"job_id", "studio", "soft_capabilities", "system_capabilities", "plan"}));
    // The written response has to be readable again, with the plan coming out equal to the first
    // one.
    const auto again = AutoGenerateStudioResponse::fromJson(response->toJson());
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    EXPECT_EQ(again->plan, response->plan);
}

TEST(StudioGeneration, aNonMapElementOfAListFailsTheRead)
{
    // The counterpart to the map read as an empty list above: once the value is a list, each
    // element must be a map.
    EXPECT_FALSE(AutoGenerateStudioResponse::fromJson(
                     parsed(R"({"studio": {}, "plan": {"studio": {}}, "soft_capabilities": [1]})"))
                     .ok());
    EXPECT_FALSE(AutoGenerateStudioResponse::fromJson(parsed(R"({"studio": {}, "plan": {"studio": {}, "members": ["a"]}})"))
                     .ok());
    EXPECT_EQ(AutoGenerateStudioDialogResult::kTimeout.status, AutoGenerateStudioDialogStatus::timeout);
    // A cancelled dialog carries no response, so a caller has to look at the status before
    // reaching for one.
    EXPECT_FALSE(AutoGenerateStudioDialogResult::kCancelled.response);
}

} // namespace
} // namespace ltt::studio

namespace ltt::studio {
namespace {

// Every key of a studio, its member (with the member's persona and its own studio) and a
// capability switch, in the order the records write them.
constexpr const char* kFullStudio =
    R"({"id":"s1","name":"工作室","description":"写测评","creator_id":"u1","status":"paused",)"
    R"("cover_image_url":"https://c/1.png","collaboration_mode":"intelligent",)"
    R"("settings":{"auto_task_assignment":false,"enable_notifications":true,"allow_member_invites":true,)"
    R"("max_members":4,"custom_settings":{"k":"v"}},"created_at":"2025-03-01T09:00:00.123Z",)"
    R"("updated_at":"2025-03-01T09:00:00.000","last_active_at":"2025-03-02T10:00:00.000Z",)"
    R"("members":[{"id":"m1","virtual_human_id":"3","studio_id":"s1","nickname":"小新","custom_role":null,)"
    R"("status":"online","permissions":{"can_create_tasks":true,"can_assign_tasks":false,"can_modify_tasks":false,)"
    R"("can_delete_tasks":false,"can_invite_members":false,"can_manage_members":false,"can_access_settings":true,)"
    R"("custom_permissions":["x"]},"studio_config":{},"joined_at":"2025-03-01T09:00:00.000Z",)"
    R"("last_active_at":"2025-03-01T09:30:00.000Z","capability_stats":{"total_capabilities":5,)"
    R"("mounted_capabilities":2},"virtual_human":{"id":"3","name":"小新","title":"编辑","description":"",)"
    R"("avatar":null,"animation":"wave","owner_id":"u1","created_at":"2025-01-01T00:00:00.000Z",)"
    R"("updated_at":"2025-01-02T00:00:00.000Z"},"studio":null}],"completed_tasks_count":12})";

// Values are chosen away from the defaults seen above where it matters: off instead of on, web
// crawl instead of web search, version 2.0.0 instead of 1.0.0. A key that was not read would come
// out as its default and break the comparison.
constexpr const char* kFullSwitch =
    R"({"id":"e1","studio_id":"s1","system_capability_id":"c1","is_enabled":false,"priority":2,)"
    R"("config_override":{"a":1},"usage_limits":{},"status":"inactive","created_at":"2025-03-01T09:00:00.000Z",)"
    R"("updated_at":"2025-03-01T09:00:00.000Z","system_capability":{"id":"c1","name":"web_search",)"
    R"("display_name":"联网搜索","description":"","type":"web_crawl","version":"2.0.0","status":"active",)"
    R"("config":{},"input_schema":{},"output_schema":{},"icon":null,"category":"general","tags":["t"],)"
    R"("is_built_in":true,"created_at":"2025-03-01T09:00:00.000Z","updated_at":"2025-03-01T09:00:00.000Z"}})";

TEST(StudioRecordBytes, aFullStudioAndSwitchAreWrittenByteForByteAsRead)
{
    const auto studio = Studio::fromJson(Json::parse(kFullStudio));
    ASSERT_TRUE(studio.ok()) << studio.error().message.toStdString();
    // Compares the complete output with the input, so key order, nulls, nested objects and time
    // formats are all checked at once. This works because the literal is compact, has its keys in
    // writing order and gives times with three decimals.
    EXPECT_EQ(jsonBytes(studio->toJson()), QByteArray(kFullStudio));
    const auto enable = StudioSystemCapabilityEnable::fromJson(Json::parse(kFullSwitch));
    ASSERT_TRUE(enable.ok()) << enable.error().message.toStdString();
    EXPECT_EQ(jsonBytes(enable->toJson()), QByteArray(kFullSwitch));
}

TEST(StudioRecordBytes, aMinimalStudioWritesEveryDefault)
{
    // The two times are given because they would otherwise be filled with the current time, and
    // the output could not be compared with a fixed text.
    const auto studio = Studio::fromJson(
        Json::parse(R"({"id":9,"created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z"})"));
    ASSERT_TRUE(studio.ok()) << studio.error().message.toStdString();
    EXPECT_EQ(jsonBytes(studio->toJson()),
              QByteArray(R"({"id":"9","name":"","description":"","creator_id":"","status":"active",)"
                         R"("cover_image_url":null,"collaboration_mode":"intelligent","settings":{)"
                         R"("auto_task_assignment":true,"enable_notifications":true,"allow_member_invites":false,)"
                         R"("max_members":10,"custom_settings":{}},"created_at":"2025-03-01T09:00:00.000Z",)"
                         R"("updated_at":"2025-03-01T09:00:00.000Z","last_active_at":null,"members":[],)"
                         R"("completed_tasks_count":0})"));
}

TEST(StudioRecordBytes, aFailedReadNamesTheOutermostRecordAndTheKey)
{
    // The message starts with the outermost record and ends with the innermost key, without the
    // path between: a wrong value in a member's permissions is still reported as "Studio", with
    // "custom_permissions" as the key. When the root itself is not an object, the record's name
    // stands in place of the key.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"({"name":5})", R"(Studio: "name" is not a string)"},
        {R"({"settings":[]})", R"(Studio: "settings" is not an object)"},
        {R"({"settings":{"max_members":1.5}})", R"(Studio: "max_members" is not an integer)"},
        {R"({"members":{}})", R"(Studio: "members" is not a list)"},
        {R"({"members":[3]})", R"(Studio: "members" is not a list of objects)"},
        {R"({"members":[{"capability_stats":[]}]})", R"(Studio: "capability_stats" is not an object)"},
        {R"({"members":[{"permissions":{"custom_permissions":[1]}}]})",
         R"(Studio: "custom_permissions" is not a list of strings)"},
        {R"({"members":[{"studio_config":"x"}]})", R"(Studio: "studio_config" is not a map)"},
        {R"({"last_active_at":"soon"})", R"(Studio: "last_active_at" is not an ISO 8601 time)"},
        {R"({"status":1})", R"(Studio: "status" is not a string)"},
        {R"({"completed_tasks_count":true})", R"(Studio: "completed_tasks_count" is not an integer)"},
        {R"([])", R"(Studio: "Studio" is not an object)"},
    };
    for (const auto& [text, message] : rows) {
        const auto studio = Studio::fromJson(Json::parse(text));
        ASSERT_FALSE(studio.ok()) << text;
        EXPECT_EQ(studio.error().message.toStdString(), message) << text;
    }
    // Here the outermost record is the page, so its name leads the message.
    EXPECT_EQ(StudioPage::fromJson(Json::parse(R"({"total_count":3})")).error().message.toStdString(),
              R"(StudioPage: "studios" is not a list)");
    EXPECT_EQ(StudioPage::fromJson(Json::parse(R"({"studios":[],"page_size":"20"})")).error().message.toStdString(),
              R"(StudioPage: "page_size" is not an integer)");
}

// The plan's records as they are written, byte for byte; the response writes the records of the
// other studio families by their own writers.
TEST(StudioGenerationBytes, aPlanAndAResponseAreWrittenByteForByte)
{
    // The first member has a profile and the second does not, which covers both forms of a planned
    // person: the key is written when a profile is held and left out otherwise. The mode is plain
    // text in a plan, so "sequential" passes through unchanged.
    const char* plan = R"({"studio":{"name":"测评室","description":"写测评","collaboration_mode":"sequential",)"
                       R"("system_capabilities":["web_search","web_crawl"]},"members":[{"member_name":"小新",)"
                       R"("virtual_human":{"strategy":"reuse","profile":{"age":3,"tags":["a"]}},)"
                       R"("soft_capabilities":["写作"]},{"member_name":"","virtual_human":{"strategy":"create"},)"
                       R"("soft_capabilities":[]}]})";
    const Result<StudioGenerationPlan> read = StudioGenerationPlan::fromJson(parsed(plan));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(jsonBytes(read->toJson()), QByteArray(plan));
    // A plan built without input writes the same defaults as one read from an almost empty map.
    EXPECT_EQ(jsonBytes(StudioGenerationPlan {}.toJson()),
              QByteArray(R"({"studio":{"name":"","description":"","collaboration_mode":"intelligent",)"
                         R"("system_capabilities":[]},"members":[]})"));
    // A profile set directly is written whatever its kind, here an empty list. The restriction to
    // maps applies when reading.
    EXPECT_EQ(jsonBytes(PlannedVirtualHuman {QStringLiteral("x"), Json::array()}.toJson()),
              QByteArray(R"({"strategy":"x","profile":[]})"));

    // All three records carry fixed times. The expected bytes further down come from a second read
    // of the same texts, and times filled in at each read could differ between the two.
    const char* studio = R"({"id":"s1","name":"测评室","created_at":"2025-01-02T03:04:05.000Z",)"
                         R"("updated_at":"2025-01-02T03:04:05.000Z"})";
    const char* soft = R"({"id":"m1","studio_id":"s1","created_at":"2025-01-02T03:04:05.000Z",)"
                       R"("updated_at":"2025-01-02T03:04:05.000Z"})";
    const char* system = R"({"id":"e1","studio_id":"s1","system_capability_id":"web_search",)"
                         R"("created_at":"2025-01-02T03:04:05.000Z","updated_at":"2025-01-02T03:04:05.000Z"})";
    const Result<AutoGenerateStudioResponse> response = AutoGenerateStudioResponse::fromJson(
        parsed((std::string(R"({"job_id":"j1","studio":)") + studio + R"(,"soft_capabilities":[)" + soft
                + R"(],"system_capabilities":[)" + system + R"(],"plan":)" + plan + "}")
                   .c_str()));
    ASSERT_TRUE(response.ok()) << response.error().message.toStdString();
    // The expected text is put together from what each record writes by itself. That leaves the
    // response's own part to be checked here: its five keys, their order, and that the lists and
    // the studio go through the writers of their records.
    EXPECT_EQ(jsonBytes(response->toJson()),
              QByteArray(R"({"job_id":"j1","studio":)") + jsonBytes(Studio::fromJson(parsed(studio))->toJson())
                  + R"(,"soft_capabilities":[)" + jsonBytes(SoftCapabilityEnable::fromJson(parsed(soft))->toJson())
                  + R"(],"system_capabilities":[)"
                  + jsonBytes(StudioSystemCapabilityEnable::fromJson(parsed(system))->toJson()) + R"(],"plan":)" + plan
                  + "}");
}

// Sparse parts read as their defaults: texts from any value, lists of another kind as none, a
// profile only when it is a map.
TEST(StudioGenerationBytes, sparsePartsReadAsTheirDefaults)
{
    // Each row pairs a sparse plan with its full written form. Null texts take their default,
    // while other values become text: 7 gives "7", false gives "false", 2.5 gives "2.5", and a map
    // or list gives its JSON text. In the last row the abilities {"name":"a"}, {"n":1},
    // {"name":true} become "a" and "true", a null list becomes empty, and the unknown key "extra"
    // is dropped.
    const struct {
        const char* plan;
        const char* written;
    } rows[] = {
        {R"({"studio":{}})",
         R"({"studio":{"name":"","description":"","collaboration_mode":"intelligent","system_capabilities":[]},)"
         R"("members":[]})"},
        {R"({"studio":{"name":null,"description":7,"collaboration_mode":false,"system_capabilities":"x"},"members":{}})",
         R"({"studio":{"name":"","description":"7","collaboration_mode":"false","system_capabilities":[]},"members":[]})"},
        {R"({"studio":{"name":{"a":1},"system_capabilities":[1,2]},"members":[{"member_name":2.5,)"
         R"("virtual_human":{"strategy":null,"profile":null},"soft_capabilities":[{"name":"a"},{"n":1},{"name":true}]},)"
         R"({"virtual_human":{"strategy":["s"],"profile":"p"},"soft_capabilities":null}],"extra":1})",
         R"({"studio":{"name":"{\"a\":1}","description":"","collaboration_mode":"intelligent","system_capabilities":[]},)"
         R"("members":[{"member_name":"2.5","virtual_human":{"strategy":"create"},"soft_capabilities":["a","true"]},)"
         R"({"member_name":"","virtual_human":{"strategy":"[\"s\"]"},"soft_capabilities":[]}]})"},
    };
    for (const auto& row : rows) {
        const Result<StudioGenerationPlan> read = StudioGenerationPlan::fromJson(parsed(row.plan));
        ASSERT_TRUE(read.ok()) << row.plan << ": " << read.error().message.toStdString();
        EXPECT_EQ(jsonBytes(read->toJson()), QByteArray(row.written)) << row.plan;
    }
    // The same leniency at the level of the response: a null job id reads as empty, and a text or
    // null in place of a list gives an empty list.
    const Result<AutoGenerateStudioResponse> response = AutoGenerateStudioResponse::fromJson(
        parsed(R"({"job_id":null,"studio":{"id":"s1"},"soft_capabilities":"x","system_capabilities":null,"plan":{"studio":{}}})"));
    ASSERT_TRUE(response.ok()) << response.error().message.toStdString();
    EXPECT_EQ(response->jobId, QString());
    EXPECT_TRUE(response->softCapabilities.empty());
    EXPECT_TRUE(response->systemCapabilities.empty());
}

// Each failure reads bare, without the record's name: the service puts its own text before it.
TEST(StudioGenerationBytes, failuresReadBareInTheOrderThePartsAreChecked)
{
    using Read = std::function<QString(const Json&)>;
    // The readers return results of different types. This wraps each in one signature that yields
    // the error message, so that a single table can hold them all.
    const auto failureOf = [](auto read) -> Read {
        return [read](const Json& json) {
            const auto result = read(json);
            // A successful read gives "(read)" instead of a message. A row that expects a failure
            // then shows a plain mismatch, and the last row can expect success.
            return result.ok() ? QStringLiteral("(read)") : result.error().message;
        };
    };
    const Read response = failureOf(AutoGenerateStudioResponse::fromJson);
    const Read plan = failureOf(StudioGenerationPlan::fromJson);
    const Read member = failureOf(PlannedMember::fromJson);
    const Read studio = failureOf(PlannedStudio::fromJson);
    const Read human = failureOf(PlannedVirtualHuman::fromJson);
    // The rows fix the order of the checks. A response first needs both of its maps, so
    // {"studio":{"name":1}} reports the missing plan and not the bad name. With an empty plan
    // added, the studio is read and its name is reported. Wrong capability lists also come before
    // the missing "plan.studio", so the plan's contents are read last. Within a plan the studio
    // comes before the members.
    const struct {
        Read read;
        const char* json;
        const char* message;
    } rows[] = {
        {response, "[]", "payload must be a map"},
        {plan, "3", "payload must be a map"},
        {member, "null", "payload must be a map"},
        {studio, R"("s")", "payload must be a map"},
        {human, "[{}]", "payload must be a map"},
        {response, R"({"studio":[],"plan":{}})", "studio is required and must be a map"},
        {response, R"({"studio":{"name":1}})", "plan is required and must be a map"},
        {response, R"({"studio":{"id":"s"},"soft_capabilities":[1]})", "plan is required and must be a map"},
        {response, R"({"studio":{"name":1},"plan":{}})", R"(Studio: "name" is not a string)"},
        {response, R"({"studio":{},"plan":{},"soft_capabilities":[1]})", R"("soft_capabilities" is not a list of maps)"},
        {response, R"({"studio":{},"plan":{},"system_capabilities":["e"]})", R"("system_capabilities" is not a list of maps)"},
        {response, R"({"studio":{},"plan":{},"soft_capabilities":[{"priority":"1"}]})",
         R"(SoftCapabilityEnable: "priority" is not an integer)"},
        {response, R"({"studio":{},"plan":{},"system_capabilities":[{"is_enabled":1}]})",
         R"(StudioSystemCapabilityEnable: "is_enabled" is not a boolean)"},
        {response, R"({"studio":{},"plan":{"studio":1}})", "plan.studio is required and must be a map"},
        {response, R"({"studio":{},"plan":{"studio":{},"members":[1]}})", R"("members" is not a list of maps)"},
        {plan, R"({"members":[{}]})", "plan.studio is required and must be a map"},
        {plan, R"({"studio":{"system_capabilities":["a",{}]}})", R"("capability names" is not a list of strings)"},
        {plan, R"({"studio":{},"members":[{"virtual_human":{}},{}]})",
         "plan.member.virtual_human is required and must be a map"},
        {member, R"({"virtual_human":"v"})", "plan.member.virtual_human is required and must be a map"},
        {member, R"({"virtual_human":{},"soft_capabilities":[{},"a"]})", R"("capability names" is not a list of maps)"},
        {studio, R"({"system_capabilities":[{"name":"a"},null]})", R"("capability names" is not a list of maps)"},
        {human, R"({"profile":1})", "(read)"},
    };
    // The input is shown on failure because several rows expect the same message.
    for (const auto& row : rows)
        EXPECT_EQ(row.read(parsed(row.json)).toStdString(), row.message) << row.json;
}

} // namespace
} // namespace ltt::studio
