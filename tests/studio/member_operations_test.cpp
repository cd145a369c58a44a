/*
 * Tests how the member holder changes its list before the server has answered and what it does
 * when the answer is a refusal. Each test starts from the two seeded members, calls an operation
 * and compares the list, the stored error and the back end's request log. Slow answers are made by
 * a route that blocks on a flag, so that a second operation can finish while the first is under
 * way. The rule behind those tests is that a rollback undoes its own change and leaves others
 * alone.
 */
#include "studio/studios/ai_studio_cubit.h"

#include "studio_fixture.h"

#include <QDateTime>

namespace ltt::studio::test {
namespace {

using backend::Call;
using backend::Json;
using backend::Reply;
using ltt::test::awaitTask;

const QString kStudio = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);

AddStudioMemberRequest requestFor(const QString& personaId, const QString& name)
{
    return {personaId, name, QStringLiteral("助手"), std::nullopt};
}

std::vector<QString> idsOf(const std::vector<StudioMember>& members)
{
    std::vector<QString> ids;
    for (const StudioMember& m : members)
        ids.push_back(m.id);
    return ids;
}

class MemberOperationsTest : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        // Loads the seeded members first. If they differ from the expected two, the fatal
        // assertion in SetUp keeps the test body from running.
        finish(members().loadMembers(kStudio));
        ASSERT_EQ(idsOf(members().state().members), (std::vector<QString> {"member-seed-1", "member-seed-2"}));
    }

    VirtualMemberCubit& members() { return cubit.memberCubit(); }
    std::string membersPath() const { return std::string(kPath) + "/" + backend::StudioRoutes::kDemoStudioId + "/members"; }
    // Counts by the start of the path, so requests to a single member or its status are included
    // along with those to the list itself.
    std::size_t requestsUnder(const std::string& method) const
    {
        std::size_t n = 0;
        for (const auto& r : m_backend.requests())
            if (r.method == method && r.path.rfind(membersPath(), 0) == 0)
                ++n;
        return n;
    }

    // Built together with the fixture, but without members until SetUp loads them.
    AIStudioCubit cubit {service, std::make_shared<VirtualHumanApiService>()};
};

TEST_F(MemberOperationsTest, anAdditionShowsTheTemporaryMemberAtOnceAndTheCreatedOneInItsPlace)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The task is kept, not awaited: the call runs up to its first suspension, and by then the
    // temporary member must be in the list.
    auto adding = members().addMember(kStudio, requestFor("vh-sys-2", "财经老周"));
    // A reference into the current list, to be read before the addition is awaited, as the created
    // member then takes its place.
    const StudioMember& pending = members().state().members.back();
    ASSERT_TRUE(pending.id.startsWith("temp_vh-sys-2_"));
    // The temporary id is "temp_", the persona's id, "_" and a time in milliseconds. A tail that
    // is no number would parse as 0 and fail the comparison below.
    const qint64 stamp = pending.id.mid(QStringLiteral("temp_vh-sys-2_").size()).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_EQ(pending.status, AIStudioMemberStatus::online);
    EXPECT_EQ(pending.nickname, "财经老周");
    EXPECT_EQ(pending.totalCapabilities, 0);

    EXPECT_TRUE(awaitTask(std::move(adding)).ok());
    const auto& shown = members().state().members;
    // Three, not four: the created member replaces the temporary one instead of joining it.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[2].isTemporary());
    EXPECT_EQ(shown[2].virtualHumanId, "vh-sys-2");
    EXPECT_FALSE(members().state().errorMessage);
}

TEST_F(MemberOperationsTest, aRefusedAdditionRestoresTheListAndNestsTheServersMessage)
{
    refuse("POST", membersPath(), "M");
    // A copy, so that it stays as it was while the holder's list changes.
    const auto before = members().state().members;
    const Status added = awaitTask(members().addMember(kStudio, requestFor("vh-sys-2", "财经老周")));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(members().state().members, before);
    // Each layer puts its own text before the message it received, so the server's "M" stands at
    // the very end.
    EXPECT_EQ(members().state().errorMessage, "添加虚拟人失败: Exception: 添加虚拟人到工作室失败: Exception: M");
    EXPECT_FALSE(members().state().isLoading);
}

TEST_F(MemberOperationsTest, aSlowRefusedAdditionKeepsAnAdditionThatSucceededMeanwhile)
{
    // The handler waits on this local by reference, so the flag must be set and the held request
    // awaited before the test returns.
    std::atomic<bool> release {false};
    // One route serves both additions and tells them apart by the persona: vh-sys-2 is held and
    // then refused, any other is accepted at once.
    m_backend.route("POST", membersPath(), [&release](const Call& call) {
        const std::string persona = call.body.value("virtual_human_id", std::string());
        if (persona == "vh-sys-2") {
            holdUntil(release);
            return Reply::fail(1, "M");
        }
        return Reply::ok({{"id", "member-new"}, {"virtual_human_id", persona}, {"studio_id", kStudio.toStdString()},
                          {"status", "online"}});
    });
    auto slow = members().addMember(kStudio, requestFor("vh-sys-2", "财经老周"));
    // Finishes while the first addition is still held, so both changes overlap.
    EXPECT_TRUE(awaitTask(members().addMember(kStudio, requestFor("vh-sys-3", "旅行家阿夏"))).ok());
    release = true;
    EXPECT_FALSE(awaitTask(std::move(slow)).ok());
    // Restoring the list as it was before the slow addition would leave just the two seeds and
    // lose member-new; only the refused temporary entry may go.
    EXPECT_EQ(idsOf(members().state().members),
              (std::vector<QString> {"member-seed-1", "member-seed-2", "member-new"}));
}

TEST_F(MemberOperationsTest, aPendingMemberRemovedBeforeItsAdditionSucceedsComesBackAsTheCreatedMember)
{
    std::atomic<bool> release {false};
    m_backend.route("POST", membersPath(), [&release](const Call&) {
        holdUntil(release);
        return Reply::ok({{"id", "member-new"}, {"virtual_human_id", "vh-sys-2"}, {"status", "online"}});
    });
    auto adding = members().addMember(kStudio, requestFor("vh-sys-2", "财经老周"));
    const QString pending = members().state().members.back().id;
    // The server does not know the temporary id yet, so the removal succeeds locally and no DELETE
    // is sent.
    EXPECT_TRUE(awaitTask(members().removeMember(kStudio, pending)).ok());
    EXPECT_EQ(members().state().members.size(), 2u);
    EXPECT_EQ(requestsUnder("DELETE"), 0u);
    release = true;
    EXPECT_TRUE(awaitTask(std::move(adding)).ok());
    // The removal does not cancel the addition: once the server has created the member, the list
    // shows it although its temporary entry is gone.
    EXPECT_EQ(idsOf(members().state().members).back(), "member-new");
}

TEST_F(MemberOperationsTest, aRefusedRemovalPutsTheMemberBackAtItsPlaceWithTheUserText)
{
    struct Row {
        const char* what;
        Reply reply;
        const char* userText;
    };
    // A gateway's own page for a member the server no longer knows: its words are no status.
    const std::string gatewayPage = "<html><head><title>出错了</title></head><body><h1>页面不存在</h1>"
        + std::string(2000, ' ') + "</body></html>";
    // Each row pairs a server answer with the text for the user. The third names a missing
    // permission and a network failure, and the permission wins; the last fits no known case and
    // passes through unchanged.
    const Row rows[] = {
        {"a refusal ending in 404 Not Found", Reply::fail(1, "Member 404 Not Found"), "该成员可能已经被删除或不存在"},
        {"an HTML page with status 404", Reply::text(404, gatewayPage, "text/html"), "该成员可能已经被删除或不存在"},
        {"a refusal naming both", Reply::fail(1, "没有权限，网络也断了"), "没有删除该成员的权限"},
        {"a refusal matching no row", Reply::fail(1, "服务器忙"), "服务器忙"},
    };
    const auto before = members().state().members;
    for (const Row& row : rows) {
        // The route is replaced for each row, and the reply is copied into the handler. The member
        // has to be back after each refusal, or the next row would have nothing to remove.
        m_backend.route("DELETE", membersPath() + "/member-seed-1", [reply = row.reply](const Call&) { return reply; });
        const Status removed = awaitTask(members().removeMember(kStudio, "member-seed-1"));
        ASSERT_FALSE(removed.ok()) << row.what;
        EXPECT_EQ(removed.error().message, QString::fromUtf8(row.userText)) << row.what;
        // member-seed-1 is the first entry, so comparing whole lists also catches a member put
        // back at the end.
        EXPECT_EQ(members().state().members, before) << row.what;
        // The caller gets the bare text, while the holder stores it with a prefix.
        EXPECT_EQ(members().state().errorMessage, QStringLiteral("删除虚拟人失败: ") + QString::fromUtf8(row.userText)) << row.what;
    }
}

TEST_F(MemberOperationsTest, aRemovalOfAnUnknownIdFailsBeforeAnyChangeOrRequest)
{
    const auto before = members().state();
    const Status removed = awaitTask(members().removeMember(kStudio, "nobody"));
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().message, "未找到要删除的成员");
    // The whole state is compared, so the failure must not leave an error message behind either;
    // the caller alone learns of it.
    EXPECT_EQ(members().state(), before);
    EXPECT_EQ(requestsUnder("DELETE"), 0u);
}

TEST_F(MemberOperationsTest, aRemovalThatSucceedsLeavesTheMemberOutOnTheServerToo)
{
    EXPECT_TRUE(awaitTask(members().removeMember(kStudio, "member-seed-2")).ok());
    EXPECT_EQ(idsOf(members().state().members), (std::vector<QString> {"member-seed-1"}));
    // The list was already right without the server; loading it again shows that the member is
    // gone there as well.
    finish(members().loadMembers(kStudio));
    EXPECT_EQ(idsOf(members().state().members), (std::vector<QString> {"member-seed-1"}));
}

TEST_F(MemberOperationsTest, aStatusChangePutsTheWireValueAndTheSameStatusSendsNothing)
{
    EXPECT_TRUE(awaitTask(members().updateMemberStatus(kStudio, "member-seed-1", AIStudioMemberStatus::offline)).ok());
    EXPECT_EQ(members().state().members[0].status, AIStudioMemberStatus::offline);
    const auto puts = m_backend.requests(membersPath() + "/member-seed-1/status");
    // The log keeps earlier requests, so this count of one is also the baseline for the repeated
    // change below.
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].json(), Json({{"status", "offline"}}));

    const auto before = members().state();
    // The member is already offline: the call succeeds without touching the state or sending a
    // second PUT.
    EXPECT_TRUE(awaitTask(members().updateMemberStatus(kStudio, "member-seed-1", AIStudioMemberStatus::offline)).ok());
    EXPECT_EQ(members().state(), before);
    EXPECT_EQ(m_backend.requests(membersPath() + "/member-seed-1/status").size(), 1u);
}

TEST_F(MemberOperationsTest, aStatusChangeOfAnUnknownMemberFailsToItsCallerWithTheError)
{
    const Status changed = awaitTask(members().updateMemberStatus(kStudio, "nobody", AIStudioMemberStatus::offline));
    ASSERT_FALSE(changed.ok());
    // Unlike the removal of an unknown id, this failure is also stored in the holder's state.
    EXPECT_EQ(members().state().errorMessage, "未找到要更新的成员");
    EXPECT_EQ(requestsUnder("PUT"), 0u);
}

TEST_F(MemberOperationsTest, aRefusedStatusChangeRestoresOnlyItsOwnMember)
{
    std::atomic<bool> release {false};
    // Just member-seed-1's status path is held and refused; the change of member-seed-2 goes to
    // the usual route and can finish meanwhile.
    m_backend.route("PUT", membersPath() + "/member-seed-1/status", [&release](const Call&) {
        holdUntil(release);
        return Reply::fail(1, "M");
    });
    auto slow = members().updateMemberStatus(kStudio, "member-seed-1", AIStudioMemberStatus::offline);
    EXPECT_TRUE(awaitTask(members().updateMemberStatus(kStudio, "member-seed-2", AIStudioMemberStatus::online)).ok());
    release = true;
    EXPECT_FALSE(awaitTask(std::move(slow)).ok());
    const auto& shown = members().state().members;
    // The first member returns to its earlier status, and the second keeps the change that
    // succeeded during the wait.
    EXPECT_EQ(shown[0].status, AIStudioMemberStatus::online);
    EXPECT_EQ(shown[1].status, AIStudioMemberStatus::online);
    EXPECT_EQ(members().state().errorMessage, "更新成员状态失败: Exception: 更新虚拟成员状态失败: Exception: M");
}

TEST_F(MemberOperationsTest, theOfflineWarningNamesOnlyServerMembers)
{
    StudioMember offline;
    offline.status = AIStudioMemberStatus::offline;
    offline.id = "temp_vh_1";
    testing::internal::CaptureStdout();
    // Both calls return true, so the difference lies in the output alone: the temporary id must
    // not be printed, the server's id must.
    EXPECT_TRUE(members().warnIfOfflineMember(offline));
    offline.id = "member-9";
    EXPECT_TRUE(members().warnIfOfflineMember(offline));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("temp_vh_1"), std::string::npos);
    EXPECT_NE(printed.find("警告：尝试删除离线成员 member-9"), std::string::npos);
}

TEST_F(MemberOperationsTest, theAvailablePagesAppendAndANextPageFollowsTheAnsweredPage)
{
    m_backend.route("GET", VirtualHumanApiService::kAvailablePath, [](const Call& call) {
        // The persona's id repeats the page asked for, so the result shows which request each
        // entry came from: page 1 gives "vh-1".
        const Json persona = {{"id", "vh-" + call.param("page")}, {"name", "P"}};
        return Reply::ok({{"virtual_humans", Json::array({persona})}, {"has_more", true}});
    });
    finish(members().loadAvailableVirtualHumans(false, QString()));
    // With true the next page is asked for, one after the page of the last answer: 0 + 1 = 1. Its
    // personas are added to those of the first call.
    finish(members().loadAvailableVirtualHumans(true, QString()));
    const auto asked = m_backend.requests(VirtualHumanApiService::kAvailablePath);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].query, "page=0&page_size=20&available_only=true");
    // The answers name no page, which reads as 0.
    EXPECT_EQ(asked[1].query, "page=1&page_size=20&available_only=true");
    ASSERT_EQ(members().state().availableVirtualHumans.size(), 2u);
    EXPECT_EQ(members().state().availableVirtualHumans[1]->id, "vh-1");
}

TEST_F(MemberOperationsTest, aFailedAvailablePageStoresItsNestedErrorInTheHolder)
{
    refuse("GET", VirtualHumanApiService::kAvailablePath, "M");
    finish(members().loadAvailableVirtualHumans(false, std::nullopt));
    // The task itself reports nothing to its caller, so the failure is read from the state, where
    // the loading flag must be cleared too.
    EXPECT_EQ(members().state().errorMessage, "Exception: 获取可用虚拟人失败: Exception: M");
    EXPECT_FALSE(members().state().isLoading);
}

} // namespace
} // namespace ltt::studio::test
