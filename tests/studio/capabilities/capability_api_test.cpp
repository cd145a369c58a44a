/*
 * Checks the studio capability calls against a fake back end, and the JSON form of their data
 * without one. In the first group a test registers a canned reply for a method and path, runs one
 * call to its end with awaitTask, then looks at the result or at the requests the back end
 * recorded. The reply has to be registered before the call that needs it, and registering the same
 * path again changes the answer for later calls in that test. The second group compares the
 * catalogue and the enable request with exact text, and a last test looks at the icons of the
 * capability types.
 */
#include "studio/capabilities/capability_api.h"
#include "kit/svg_icon.h"
#include "studio/capabilities/capability_type_icon.h"
#include "support/backend_test.h"

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

using backend::Json;
using backend::Reply;

// Written out in full instead of built with studioSystemCapabilitiesPath, so that a wrong path
// from the code under test finds no matching reply here. The s-1 in it has to agree with the
// studio id the tests pass in.
constexpr const char* kEnablesPath = "/api/v1/ai/studio-v2/studios/s-1/system-capabilities";

// The id is that of the enable record, not of the capability, which has its own key. Other fields
// are left out, so the reader has to accept a record of these four.
Json enableRecord(const std::string& id, const std::string& capabilityId, bool enabled = true)
{
    return {{"id", id}, {"studio_id", "s-1"}, {"system_capability_id", capabilityId}, {"is_enabled", enabled}};
}

class StudioCapabilityApiTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        // This override hides the base version, so without the explicit call the base fixture
        // would not be set up before the sign-in.
        BackendTest::SetUp();
        signInDemoUser();
    }

    // The reply is captured by value because the route outlives this call. It ignores the request,
    // so what was sent has to be checked through m_backend.requests.
    void answer(const std::string& method, const std::string& path, Reply reply)
    {
        m_backend.route(method, path, [reply](const backend::Call&) { return reply; });
    }

    // Returns the ids in the order the call gave them. A failed call is recorded as a test failure
    // and also gives an empty list, so a test that expects an empty list can't pass by way of an
    // error. EXPECT is used because gtest's ASSERT macros can't be used in a function that returns
    // a value.
    std::vector<QString> enableIdsFor(const Json& data)
    {
        answer("GET", kEnablesPath, Reply::ok(data));
        const auto enables = test::awaitTask(CapabilityAPI().getStudioSystemCapabilities(QStringLiteral("s-1")));
        EXPECT_TRUE(enables.ok()) << enables.error().message.toStdString();
        std::vector<QString> ids;
        if (enables.ok())
            for (const StudioSystemCapabilityEnable& e : *enables)
                ids.push_back(e.id);
        return ids;
    }
};

TEST_F(StudioCapabilityApiTest, enableListsInEveryWrapperGiveTheSameRecords)
{
    // The second record is disabled and is still expected back: reading the list doesn't filter on
    // is_enabled.
    const Json list = Json::array({enableRecord("e1", "web_search"), enableRecord("e2", "web_crawl", false)});
    const std::vector<QString> both = {QStringLiteral("e1"), QStringLiteral("e2")};
    for (const char* key : {"enables", "items", "data", "records", "list"})
        EXPECT_EQ(enableIdsFor(Json {{key, list}}), both) << key;
    EXPECT_EQ(enableIdsFor(list), both);
    // A null under one key must not end the search; the list under the next key is still found.
    EXPECT_EQ(enableIdsFor(Json {{"enables", nullptr}, {"items", list}}), both);
}

TEST_F(StudioCapabilityApiTest, aSingleRecordIsAOneElementListAndOtherShapesAreEmpty)
{
    const std::vector<QString> one = {QStringLiteral("e1")};
    EXPECT_EQ(enableIdsFor(enableRecord("e1", "web_search")), one);
    // An object counts as a single record when it has both id and studio_id, even with no
    // capability id. With id alone, as in the next check, it gives an empty list.
    EXPECT_EQ(enableIdsFor(Json {{"id", "e1"}, {"studio_id", "s-1"}}), one);
    EXPECT_TRUE(enableIdsFor(Json {{"id", "e1"}}).empty());
    // Text and numbers are read as no records, not as an error, since enableIdsFor also expects
    // the call to succeed.
    EXPECT_TRUE(enableIdsFor(Json("text")).empty());
    EXPECT_TRUE(enableIdsFor(Json(7)).empty());
}

TEST_F(StudioCapabilityApiTest, theCatalogueIsReadFromItsListAndAnEmptyAnswerHasNone)
{
    // The first entry has no type and is still expected to read as webSearch, while the second
    // shows that a given type is kept.
    answer("GET", CapabilityAPI::kBuiltInSystemPath,
           Reply::ok({{"capabilities",
                       Json::array({{{"id", "web_search"}, {"display_name", "联网搜索"}},
                                    {{"id", "web_crawl"}, {"display_name", "网页抓取"}, {"type", "web_crawl"}}})}}));
    const auto catalog = test::awaitTask(CapabilityAPI().getBuiltInSystemCapabilities());
    ASSERT_TRUE(catalog.ok()) << catalog.error().message.toStdString();
    ASSERT_EQ(catalog->capabilities.size(), 2u);
    EXPECT_EQ(catalog->capabilities[0].type, SystemCapabilityType::webSearch);
    EXPECT_EQ(catalog->capabilities[1].type, SystemCapabilityType::webCrawl);
    EXPECT_EQ(catalog->capabilities[1].displayName, QStringLiteral("网页抓取"));

    // An object without the list is a successful empty catalogue. Null data is a failure instead,
    // which the test of the failure texts covers.
    answer("GET", CapabilityAPI::kBuiltInSystemPath, Reply::ok(Json::object()));
    const auto empty = test::awaitTask(CapabilityAPI().getBuiltInSystemCapabilities());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->capabilities.empty());
}

TEST_F(StudioCapabilityApiTest, theEnableRequestSendsExactlyItsFiveKeysWithNulls)
{
    answer("POST", kEnablesPath, Reply::ok(enableRecord("e9", "web_search")));
    const auto enabled = test::awaitTask(CapabilityAPI().enableStudioSystemCapability(
        QStringLiteral("s-1"), {QStringLiteral("web_search"), true, 0, std::nullopt, std::nullopt}));
    ASSERT_TRUE(enabled.ok()) << enabled.error().message.toStdString();
    EXPECT_EQ(enabled->id, QStringLiteral("e9"));
    const auto sent = m_backend.requests(kEnablesPath);
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so an extra or missing key fails. The two nullopt arguments have
    // to arrive as explicit nulls.
    EXPECT_EQ(sent[0].json(), Json::parse(R"({"system_capability_id": "web_search", "is_enabled": true,
        "priority": 0, "config_override": null, "usage_limits": null})"));
}

TEST_F(StudioCapabilityApiTest, theRemovalDeletesTheEnableRecordsPathWithEscapedIds)
{
    // The reply is given no data and the removal still succeeds, whereas enabling needs a record
    // in its answer.
    answer("DELETE", std::string(kEnablesPath) + "/e1", Reply::ok());
    EXPECT_TRUE(test::awaitTask(CapabilityAPI().removeStudioSystemCapability(QStringLiteral("s-1"), QStringLiteral("e1"))).ok());
    ASSERT_EQ(m_backend.requests(std::string(kEnablesPath) + "/e1").size(), 1u);

    // Left as they are, the slash would add a path segment and the question mark would start a
    // query. So a/b?c has to become a%2Fb%3Fc.
    EXPECT_EQ(CapabilityAPI::studioSystemCapabilitiesPath(QStringLiteral("a/b?c")),
              QStringLiteral("/api/v1/ai/studio-v2/studios/a%2Fb%3Fc/system-capabilities"));
}

TEST_F(StudioCapabilityApiTest, failuresCarryTheOperationsTextOverTheServersMessage)
{
    // The message is built from the operation's own text, then "Exception: ", then the server's
    // message.
    answer("GET", kEnablesPath, Reply::fail(1, "工作室不存在"));
    const auto refused = test::awaitTask(CapabilityAPI().getStudioSystemCapabilities(QStringLiteral("s-1")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, QStringLiteral("获取工作室系统能力失败: Exception: 工作室不存在"));

    // A reply that reports success but has null data is a failure here. With an empty server
    // message the operation's text takes its place, which is why it appears twice.
    answer("GET", CapabilityAPI::kBuiltInSystemPath, Reply::ok(nullptr, ""));
    const auto noData = test::awaitTask(CapabilityAPI().getBuiltInSystemCapabilities());
    ASSERT_FALSE(noData.ok());
    EXPECT_EQ(noData.error().message, QStringLiteral("获取内置系统能力失败: Exception: 获取内置系统能力失败"));

    // Again success without data, but now the server's message isn't empty and is used as the
    // reason.
    answer("POST", kEnablesPath, Reply::ok(nullptr, "已收到"));
    const auto enabled = test::awaitTask(
        CapabilityAPI().enableStudioSystemCapability(QStringLiteral("s-1"), {QStringLiteral("web_search"), true, 0, std::nullopt, std::nullopt}));
    ASSERT_FALSE(enabled.ok());
    EXPECT_EQ(enabled.error().message, QStringLiteral("启用工作室系统能力失败: Exception: 已收到"));

    answer("DELETE", std::string(kEnablesPath) + "/e1", Reply::fail(1, "M"));
    const Status removed =
        test::awaitTask(CapabilityAPI().removeStudioSystemCapability(QStringLiteral("s-1"), QStringLiteral("e1")));
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().message, QStringLiteral("移除工作室系统能力失败: Exception: M"));
}

// The catalogue and the enable request as they are sent and stored, byte for byte.
TEST(SystemCapabilityCatalogBytes, theCatalogueIsWrittenByteForByteAndReadFromItsListOnly)
{
    // The keys stand in the order toJson writes them, because the text is read and then written
    // again and must come back unchanged, including the milliseconds and the Z of the times.
    const char* capability = R"({"id":"7","name":"web_search","display_name":"联网搜索","description":"d",)"
                             R"("type":"web_search","version":"1.2","status":"active","config":{"k":1},)"
                             R"("input_schema":{"i":[]},"output_schema":{},"icon":"i.svg","category":"search",)"
                             R"("tags":["a","b"],"is_built_in":true,"created_at":"2025-01-02T03:04:05.000Z",)"
                             R"("updated_at":"2025-01-02T03:04:06.000Z"})";
    const Result<SystemCapabilityCatalog> full =
        SystemCapabilityCatalog::fromJson(Json::parse(std::string(R"({"capabilities":[)") + capability + "]}"));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(jsonBytes(full->toJson()), QByteArray(R"({"capabilities":[)") + capability + "]}");
    EXPECT_EQ(jsonBytes(SystemCapabilityCatalog {}.toJson()), QByteArray(R"({"capabilities":[]})"));

    // A missing, null or wrongly typed list, or a root that isn't an object, reads as an empty
    // catalogue. This leniency stops at the list itself; its entries are checked strictly below.
    for (const char* empty : {R"({})", R"({"capabilities":null})", R"({"capabilities":"x"})", R"({"capabilities":{}})",
                              R"({"capabilities":3})", R"([])", R"("catalogue")", R"(null)"}) {
        const Result<SystemCapabilityCatalog> read = SystemCapabilityCatalog::fromJson(Json::parse(empty));
        ASSERT_TRUE(read.ok()) << empty;
        EXPECT_TRUE(read->capabilities.empty()) << empty;
    }

    // One bad entry fails the whole catalogue: in the second row a valid first entry doesn't save
    // the null after it. The message names the type and the field at fault.
    const std::vector<std::pair<const char*, const char*>> failures {
        {R"({"capabilities":[1]})", R"(SystemCapability: "SystemCapability" is not an object)"},
        {R"({"capabilities":[{"id":"a"},null]})", R"(SystemCapability: "SystemCapability" is not an object)"},
        {R"({"capabilities":[{"name":3}]})", R"(SystemCapability: "name" is not a string)"},
        {R"({"capabilities":[{"tags":[1]}]})", R"(SystemCapability: "tags" is not a list of strings)"},
        {R"({"capabilities":[{"created_at":"soon"}]})", R"(SystemCapability: "created_at" is not an ISO 8601 time)"},
    };
    for (const auto& [text, message] : failures) {
        const Result<SystemCapabilityCatalog> read = SystemCapabilityCatalog::fromJson(Json::parse(text));
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().message.toStdString(), message) << text;
    }
}

TEST(SystemCapabilityCatalogBytes, theEnableRequestWritesItsFiveKeysInOrderWithNulls)
{
    EXPECT_EQ(jsonBytes(EnableSystemCapabilityRequest {}.toJson()),
              QByteArray(R"({"system_capability_id":"","is_enabled":true,"priority":0,"config_override":null,)"
                         R"("usage_limits":null})"));
    // The override holds 2.0 to show that it isn't shortened to 2, and the limits are an array to
    // show that they needn't be an object.
    const EnableSystemCapabilityRequest full {QStringLiteral("web_crawl"), false, 12, Json::parse(R"({"depth":2.0})"),
                                              Json::array({1, "x"})};
    EXPECT_EQ(jsonBytes(full.toJson()),
              QByteArray(R"({"system_capability_id":"web_crawl","is_enabled":false,"priority":12,)"
                         R"("config_override":{"depth":2.0},"usage_limits":[1,"x"]})"));
}

TEST(CapabilityTypeIcon, eachTypeHasItsOwnCompiledInGlyph)
{
    const QString search = capabilityTypeIcon(SystemCapabilityType::webSearch);
    const QString crawl = capabilityTypeIcon(SystemCapabilityType::webCrawl);
    // Two types sharing one existing icon would pass both checks below, so the difference is
    // checked on its own.
    EXPECT_NE(search, crawl);
    EXPECT_TRUE(iconAssetExists(search)) << search.toStdString();
    EXPECT_TRUE(iconAssetExists(crawl)) << crawl.toStdString();
}

} // namespace
} // namespace ltt::studio
