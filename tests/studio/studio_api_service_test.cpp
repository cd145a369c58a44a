/*
 * Checks the studio and virtual human services against a local back end, from the request they
 * send to the result or error text the caller gets. Some tests replace a route with refuse or
 * m_backend.route to force a particular answer; the others use the back end's own routes and demo
 * data. Calls are run to their end with awaitTask, after which the test looks at the result, at
 * the requests the back end recorded, or at both.
 */
#include "studio/studios/studio_api_service.h"

#include "studio_fixture.h"

namespace ltt::studio::test {
namespace {

using ltt::test::awaitTask;
using backend::Json;
using backend::Reply;

class StudioServiceTest : public StudioTest {};

// Success gives an empty string, so a call that should have been refused shows up as a text
// mismatch and needs no separate check of ok().
QString statusText(const Status& status)
{
    return status.ok() ? QString() : failureText(status.error());
}

template <typename T>
QString resultText(const Result<T>& result)
{
    return result.ok() ? QString() : failureText(result.error());
}

// Each operation is refused twice. With the message M the list call yields "Exception: 获取工作室列表失败:
// Exception: M"; with an empty message the operation's own text takes its place, so it appears
// twice.
TEST_F(StudioServiceTest, aRefusalNestsTheServersMessageUnderTheOperationsText)
{
    struct Case {
        std::string method;
        std::string path;
        std::function<QString(StudioApiServiceImpl&)> call;
        QString text;
    };
    // The paths carry the ids s1 and m1 that the calls pass in, so a service that built a
    // different path would miss the refusing route and fail the text check.
    const std::string studio = std::string(kPath) + "/s1";
    const std::vector<Case> cases = {
        {"GET", kPath, [](auto& s) { return resultText(awaitTask(s.getStudios(0, 20))); }, "获取工作室列表失败"},
        {"GET", studio, [](auto& s) { return resultText(awaitTask(s.getStudio("s1"))); }, "获取工作室详情失败"},
        {"POST", kPath, [](auto& s) { return resultText(awaitTask(s.createStudio({}))); }, "创建工作室失败"},
        {"PUT", studio, [](auto& s) { return resultText(awaitTask(s.updateStudio("s1", {}))); }, "更新工作室失败"},
        {"GET", studio + "/members", [](auto& s) { return resultText(awaitTask(s.getStudioMembers("s1"))); },
         "获取工作室成员列表失败"},
        {"POST", studio + "/members", [](auto& s) { return resultText(awaitTask(s.addMember("s1", {}))); },
         "添加虚拟人到工作室失败"},
        {"PUT", studio + "/members/m1/status",
         [](auto& s) { return statusText(awaitTask(s.updateMemberStatus("s1", "m1", AIStudioMemberStatus::online))); },
         "更新虚拟成员状态失败"},
        {"DELETE", studio + "/members/m1", [](auto& s) { return statusText(awaitTask(s.removeMember("s1", "m1"))); },
         "从工作室移除虚拟人失败"},
    };
    for (const Case& c : cases) {
        refuse(c.method, c.path, "M");
        EXPECT_EQ(c.call(*service), "Exception: " + c.text + ": Exception: M") << c.path;
        refuse(c.method, c.path, "");
        EXPECT_EQ(c.call(*service), "Exception: " + c.text + ": Exception: " + c.text) << c.path;
    }
}

TEST_F(StudioServiceTest, aSuccessWithoutTheExpectedShapeFailsWithTheMessage)
{
    // The reply counts as a success, but its data is a list where a page object is expected. The
    // reply's message then becomes the inner error text.
    m_backend.route("GET", kPath, [](const backend::Call&) { return Reply::ok(Json::array(), "not a page"); });
    EXPECT_EQ(resultText(awaitTask(service->getStudios(0, 20))),
              "Exception: 获取工作室列表失败: Exception: not a page");
    // Here the data is an object but has no studios. The error comes from reading the page, so
    // only its beginning, up to StudioPage, is compared.
    m_backend.route("GET", kPath, [](const backend::Call&) { return Reply::ok({{"total_count", 1}}); });
    EXPECT_TRUE(resultText(awaitTask(service->getStudios(0, 20))).startsWith("Exception: 获取工作室列表失败: Exception: StudioPage"));
}

TEST_F(StudioServiceTest, aServiceObjectKeepsItsFirstToken)
{
    ASSERT_TRUE(awaitTask(service->getStudios(0, 20)).ok());
    // Clearing the stored user must not affect a service object already in use: its second request
    // still carries the demo token. The result of that call is ignored because only its header
    // matters.
    ASSERT_TRUE(clearStoredUser().ok());
    (void)awaitTask(service->getStudios(0, 20));
    const auto requests = m_backend.requests(kPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Authorization"), backend::LocalBackend::kDemoToken);
    // A service made after the clearing finds no token, sends an empty Authorization header and is
    // refused.
    StudioApiServiceImpl fresh;
    EXPECT_FALSE(awaitTask(fresh.getStudios(0, 20)).ok());
    EXPECT_EQ(m_backend.requests(kPath).back().header("Authorization"), "");
}

TEST_F(StudioServiceTest, anEmptySearchSendsNoSearchQuery)
{
    VirtualHumanApiService humans;
    // An empty search must leave search_query out altogether, which the exact comparison of the
    // first query string proves.
    const auto all = awaitTask(humans.getAvailableVirtualHumans(0, QString()));
    ASSERT_TRUE(all.ok()) << all.error().message.toStdString();
    const auto found = awaitTask(humans.getAvailableVirtualHumans(1, QStringLiteral("财经")));
    const auto requests = m_backend.requests(VirtualHumanApiService::kAvailablePath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "page=0&page_size=20&available_only=true");
    // Compared as name and value pairs, so the test does not depend on how the Chinese text is
    // encoded in the query.
    EXPECT_EQ(backend::queryPairs(requests[1].query),
              (std::vector<std::pair<std::string, std::string>> {
                  {"page", "1"}, {"page_size", "20"}, {"search_query", "财经"}, {"available_only", "true"}}));
    EXPECT_EQ(all->virtualHumans.size(), 4u);
    ASSERT_TRUE(found.ok());
    // The request was for page 1 with 20 to a page, past the single match, so the total is checked
    // and not the list.
    EXPECT_EQ(found->total, 1);
}

TEST_F(StudioServiceTest, generationFailuresNameWhatWentWrong)
{
    struct Case {
        Reply reply;
        QString message;
    };
    // The first four replies succeed but cannot be read, and their errors start with 数据解析失败. The
    // first two differ only in the outer data object and must fail alike, so both forms of the
    // payload are accepted. The last two count as failed requests and start with 自动生成工作室失败; a null
    // payload with an empty message falls back to that text for the inner part as well.
    const std::vector<Case> cases = {
        {Reply::ok({{"data", {{"studio", {{"id", "s"}}}}}}), "数据解析失败: plan is required and must be a map"},
        {Reply::ok({{"studio", {{"id", "s"}}}}), "数据解析失败: plan is required and must be a map"},
        {Reply::ok(Json::array({1})), "数据解析失败: 响应数据格式错误: payload must be a map"},
        {Reply::ok({{"studio", {{"id", "s"}, {"created_at", "yesterday"}}}, {"plan", {{"studio", Json::object()}}}}),
         "数据解析失败: Studio: \"created_at\" is not an ISO 8601 time"},
        {Reply::fail(1, "积分不足"), "自动生成工作室失败: Exception: 积分不足"},
        {Reply::ok(nullptr, ""), "自动生成工作室失败: Exception: 自动生成工作室失败"},
    };
    const std::string path = std::string(kPath) + "/auto-generate";
    for (const Case& c : cases) {
        // The handler refers to the loop's case, so the call has to finish within the same turn;
        // awaitTask sees to that.
        m_backend.route("POST", path, [&](const backend::Call&) { return c.reply; });
        const auto response = awaitTask(service->autoGenerateStudio({}));
        ASSERT_FALSE(response.ok()) << c.message.toStdString();
        EXPECT_EQ(response.error().message, c.message);
    }
}

TEST_F(StudioServiceTest, theLocalBackEndGeneratesAStudioOfTheAskedSizeWithTheHintedCapabilities)
{
    AutoGenerateStudioRequest request;
    request.description = QStringLiteral("专注数码产品测评的内容团队");
    request.memberCount = 2;
    request.systemCapabilityHints = QStringList {QStringLiteral("web_search")};
    const auto response = awaitTask(service->autoGenerateStudio(request));
    ASSERT_TRUE(response.ok()) << response.error().message.toStdString();
    EXPECT_EQ(response->studio.members.size(), 2u);
    ASSERT_EQ(response->studio.enabledSystemCapabilities().size(), 1u);
    EXPECT_EQ(response->studio.enabledSystemCapabilities().front().systemCapability->type, SystemCapabilityType::webSearch);
    EXPECT_EQ(response->plan.studio.systemCapabilities, QStringList({"web_search"}));
    EXPECT_EQ(response->plan.members.size(), 2u);
    // Fetching the studio by its id shows that it was stored and not merely returned.
    const auto listed = awaitTask(service->getStudio(response->studio.id));
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->name, response->studio.name);
}

TEST_F(StudioServiceTest, anUpdateKeepsWhatTheBodyLeavesOut)
{
    const auto before = awaitTask(service->getStudio(backend::StudioRoutes::kDemoStudioId));
    ASSERT_TRUE(before.ok()) << before.error().message.toStdString();
    UpdateStudioRequest change;
    // The request holds its settings as a plain value, so they are copied from the current studio
    // first; then maxMembers is the only one that differs.
    change.settings = before->settings;
    change.settings.maxMembers = 12;
    change.name = QStringLiteral("  新的名字 ");
    const auto after = awaitTask(service->updateStudio(before->id, change));
    ASSERT_TRUE(after.ok()) << after.error().message.toStdString();
    // The blanks around the name sent are gone in the answer.
    EXPECT_EQ(after->name, "新的名字");
    // The request had no description or members, so both must come back as they were.
    EXPECT_EQ(after->description, before->description);
    EXPECT_EQ(after->settings.maxMembers, 12);
    EXPECT_EQ(after->members, before->members);
}

TEST_F(StudioServiceTest, membersCarryTheirPersonaAndAbilityCounts)
{
    const QString studio = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);
    const auto members = awaitTask(service->getStudioMembers(studio));
    ASSERT_TRUE(members.ok()) << members.error().message.toStdString();
    ASSERT_FALSE(members->empty());
    const StudioMember& own = members->front();
    EXPECT_EQ(own.virtualHumanId, backend::CapabilityRoutes::kDemoPersonaId);
    // The demo persona has three capabilities, one of them mounted; the member carries both
    // counts.
    EXPECT_EQ(own.totalCapabilities, 3);
    EXPECT_EQ(own.mountedCapabilities, 1);

    const auto added = awaitTask(service->addMember(studio, {QStringLiteral("vh-sys-2"), QStringLiteral("老周")}));
    ASSERT_TRUE(added.ok()) << added.error().message.toStdString();
    ASSERT_TRUE(added->virtualHuman);
    EXPECT_EQ(added->virtualHuman->name, "财经老周");
    EXPECT_EQ(added->nickname, "老周");
    EXPECT_EQ(added->status, AIStudioMemberStatus::online);
    // The same virtual human cannot join twice. The refusal is nested under the operation's text
    // like the others.
    EXPECT_EQ(resultText(awaitTask(service->addMember(studio, {QStringLiteral("vh-sys-2")}))),
              "Exception: 添加虚拟人到工作室失败: Exception: 该虚拟人已在工作室中");

    ASSERT_TRUE(awaitTask(service->updateMemberStatus(studio, added->id, AIStudioMemberStatus::offline)).ok());
    // The enum value all is refused as a member's status, while offline is accepted just before.
    EXPECT_FALSE(awaitTask(service->updateMemberStatus(studio, added->id, AIStudioMemberStatus::all)).ok());
    ASSERT_TRUE(awaitTask(service->removeMember(studio, added->id)).ok());
    // Removing the added member brings the count back to what it was at the start.
    EXPECT_EQ(awaitTask(service->getStudioMembers(studio))->size(), members->size());
}

} // namespace
} // namespace ltt::studio::test
