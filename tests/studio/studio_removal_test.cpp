/*
 * Runs studio deletion and member clearing through the management cubit, then looks at the state
 * it leaves and at a fresh load from the back end. A delete that succeeds puts the id in
 * deletedStudioId, while a refused call answers false and fills errorMessage. The last test
 * removes nothing on the back end: it checks what clearCurrentStudio drops from the cubits' own
 * states.
 */
#include "studio/studios/ai_studio_cubit.h"

#include "studio_fixture.h"

namespace ltt::studio::test {
namespace {

using backend::Reply;

class StudioRemovalTest : public StudioTest {
protected:
    const QString demoId = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);
    // Built together with the fixture object, before SetUp runs, so service is read as the
    // StudioTest base constructed it.
    AIStudioCubit cubit {service, std::make_shared<VirtualHumanApiService>()};
};

TEST_F(StudioRemovalTest, deletingRecordsTheIdAndTheStudioIsGoneFromTheList)
{
    EXPECT_TRUE(ltt::test::awaitTask(cubit.managementCubit().deleteStudio(demoId)));
    EXPECT_EQ(cubit.managementCubit().state().deletedStudioId, demoId);
    EXPECT_FALSE(cubit.managementCubit().state().errorMessage);
    // The list is loaded again after the delete, so the check reads the back end's answer and not
    // a list held from before.
    finish(cubit.listCubit().refresh());
    for (const Studio& s : cubit.listCubit().state().items)
        EXPECT_NE(s.id, demoId);
}

TEST_F(StudioRemovalTest, aRefusedDeleteOrClearAnswersFalseAndLeavesTheWrappedErrorInTheState)
{
    const struct {
        const char* path;
        const char* operation;
        bool clear;
    } cases[] = {{"", "删除工作室失败", false}, {"/members", "清空工作室成员失败", true}};
    // One cubit serves both cases. The second sends DELETE to kPath + "/s1/members" and still
    // finds deletedStudioId empty, because the first delete was refused as well.
    for (const auto& c : cases) {
        refuse("DELETE", std::string(kPath) + "/s1" + c.path, "M");
        const bool done = ltt::test::awaitTask(c.clear ? cubit.managementCubit().clearStudioMembers("s1")
                                                       : cubit.managementCubit().deleteStudio("s1"));
        EXPECT_FALSE(done) << c.operation;
        // The refusal text M is wrapped twice, so the first case expects "Exception: 删除工作室失败:
        // Exception: M".
        EXPECT_EQ(cubit.managementCubit().state().errorMessage,
                  QStringLiteral("Exception: ") + QString::fromUtf8(c.operation) + QStringLiteral(": Exception: M"));
        EXPECT_FALSE(cubit.managementCubit().state().deletedStudioId);
    }
}

TEST_F(StudioRemovalTest, clearingMembersEmptiesTheStudioOnTheBackEnd)
{
    EXPECT_TRUE(ltt::test::awaitTask(cubit.managementCubit().clearStudioMembers(demoId)));
    finish(cubit.detailCubit().loadStudio(demoId));
    ASSERT_TRUE(cubit.detailCubit().state().studio);
    EXPECT_TRUE(cubit.detailCubit().state().studio->members.empty());
}

TEST_F(StudioRemovalTest, clearingTheCurrentStudioForgetsSelectionDetailAndMembers)
{
    finish(cubit.selectStudio(demoId));
    finish(cubit.memberCubit().loadMembers(demoId));
    // Detail and members must be filled first, or the checks after the clear would pass on states
    // that never held anything.
    ASSERT_TRUE(cubit.detailCubit().state().studio);
    ASSERT_FALSE(cubit.memberCubit().state().members.empty());
    cubit.markInitialized();

    cubit.clearCurrentStudio();
    EXPECT_FALSE(cubit.state().selectedStudioId);
    EXPECT_TRUE(cubit.state().isInitialized);
    EXPECT_FALSE(cubit.detailCubit().state().studio);
    EXPECT_EQ(cubit.memberCubit().state(), VirtualMemberState {});
}

} // namespace
} // namespace ltt::studio::test
