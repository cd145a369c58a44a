/*
 * Drives a SoftCapabilityCubit against the local back end and reads the outcome from its state,
 * the toasts shown and the number of requests sent. Abilities are seeded, or a failing list route
 * set, before select() chooses the persona, because that choice loads the first page. Later calls
 * are awaited to their end, so the state read next is settled. Creation, change and deletion edit
 * the loaded list without a new selection, and paging has to go on correctly from there.
 */
#include "capability_fixture.h"

#include "virtual_humans/soft_capability_cubit.h"

#include <QSet>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Reply;

class SoftCapabilityCubitTest : public test::CapabilityTest {
protected:
    void select(SoftCapabilityCubit& cubit)
    {
        test::awaitDone(cubit.selectVirtualHuman(QString::fromLatin1(kPersona), QStringLiteral("林晓")));
    }

    static CreateSoftCapabilityRequest creation(const QString& name)
    {
        // The values go by position, so a new or moved field in CreateSoftCapabilityRequest could
        // silently shift their meaning.
        return {name, {}, QStringLiteral("一段足够长的提示词内容"), {}, QStringLiteral("通用"), {}};
    }

    static QStringList ids(const std::vector<SoftCapability>& list)
    {
        QStringList out;
        for (const SoftCapability& c : list)
            out << c.id;
        return out;
    }
};

TEST_F(SoftCapabilityCubitTest, aCreationUnderTheInactiveFilterHeadsTheListNotTheFilteredOne)
{
    seedAbilities(3);
    SoftCapabilityCubit cubit;
    select(cubit);
    ASSERT_EQ(cubit.state().totalCount, 3);
    cubit.filterByStatus(CapabilityStatus::inactive);
    ASSERT_EQ(ids(cubit.state().filteredCapabilities), QStringList {QStringLiteral("c2")});
    EXPECT_TRUE(test::awaitTask(cubit.createCapability(creation(QStringLiteral("新能力")))));
    const SoftCapabilityState& s = cubit.state();
    EXPECT_EQ(s.capabilities.front().name, QStringLiteral("新能力"));
    // The new ability is not inactive, so it joins the full list (3 + 1 = 4) while the filtered
    // one still holds just c2.
    EXPECT_EQ(ids(s.filteredCapabilities), QStringList {QStringLiteral("c2")});
    EXPECT_EQ(s.totalCount, 4);
    EXPECT_TRUE(toastShown(QStringLiteral("创建能力成功")));
    cubit.filterByStatus(std::nullopt);
    EXPECT_EQ(cubit.state().filteredCapabilities.size(), 4u);
}

TEST_F(SoftCapabilityCubitTest, aChangeStaysInPlaceAndADeletionLowersTheTotal)
{
    seedAbilities(3);
    SoftCapabilityCubit cubit;
    select(cubit);
    // Copied before the edits, this order is the measure for both: the update must leave it as it
    // is, the deletion must leave it from index 1 on.
    const QStringList before = ids(cubit.state().capabilities);
    EXPECT_TRUE(test::awaitTask(
        cubit.updateCapability(before[1], UpdateSoftCapabilityRequest::statusOnly(CapabilityStatus::inactive))));
    EXPECT_EQ(ids(cubit.state().capabilities), before);
    EXPECT_EQ(cubit.state().capabilities[1].status, CapabilityStatus::inactive);
    EXPECT_TRUE(toastShown(QStringLiteral("更新能力成功")));
    EXPECT_TRUE(test::awaitTask(cubit.deleteCapability(before[0])));
    EXPECT_EQ(ids(cubit.state().capabilities), before.mid(1));
    EXPECT_EQ(cubit.state().totalCount, 2);
    EXPECT_TRUE(toastShown(QStringLiteral("删除能力成功")));
}

TEST_F(SoftCapabilityCubitTest, aCreationWithoutAPersonaReportsFalseAndShowsNoToast)
{
    SoftCapabilityCubit cubit;
    EXPECT_FALSE(test::awaitTask(cubit.createCapability(creation(QStringLiteral("新能力")))));
    EXPECT_TRUE(shownToasts().empty());
    // Creation posts to this same path, so a count of 0 shows the cubit gave up before asking the
    // back end.
    EXPECT_EQ(requestCount(kListPath), 0u);
}

TEST_F(SoftCapabilityCubitTest, aRefusedCreationToastsItsDisplayTextAndKeepsTheList)
{
    seedAbilities(2);
    SoftCapabilityCubit cubit;
    select(cubit);
    // Replaced after select(), and for POST alone, so the two abilities are loaded and just the
    // creation fails.
    m_backend.route("POST", kListPath, [](const backend::Call&) { return Reply::fail(1, "名称重复"); });
    EXPECT_FALSE(test::awaitTask(cubit.createCapability(creation(QStringLiteral("新能力")))));
    EXPECT_TRUE(toastShown(QStringLiteral("Exception: Exception: 名称重复")));
    EXPECT_EQ(cubit.state().capabilities.size(), 2u);
    EXPECT_FALSE(cubit.state().isCreating);
    EXPECT_FALSE(cubit.state().isLoading);
}

TEST_F(SoftCapabilityCubitTest, pagesAppendUntilTheBackEndHasNoMore)
{
    seedAbilities(25);
    SoftCapabilityCubit cubit;
    select(cubit);
    EXPECT_EQ(cubit.state().capabilities.size(), 20u);
    EXPECT_TRUE(cubit.state().hasMore);
    test::awaitDone(cubit.loadMore());
    EXPECT_EQ(cubit.state().capabilities.size(), 25u);
    // Pages count from 0: the first brought 20 abilities, page 1 the remaining 5.
    EXPECT_EQ(cubit.state().currentPage, 1);
    EXPECT_FALSE(cubit.state().hasMore);
    const std::size_t sent = requestCount(kListPath);
    test::awaitDone(cubit.loadMore());
    EXPECT_EQ(requestCount(kListPath), sent);
}

TEST_F(SoftCapabilityCubitTest, theNextPageAfterADeletionAndACreationSkipsNoAbilityAndRepeatsNone)
{
    seedAbilities(45);
    SoftCapabilityCubit cubit;
    select(cubit);
    // A page holds 20. Deletions pull later abilities forward on the back end, so a next page
    // counted from item 20 regardless could skip some; 45 - 2 + 1 = 44 must be shown in the end.
    ASSERT_EQ(cubit.state().capabilities.size(), 20u);
    const QString gone = cubit.state().capabilities[3].id;
    EXPECT_TRUE(test::awaitTask(cubit.deleteCapability(gone)));
    EXPECT_TRUE(test::awaitTask(cubit.deleteCapability(cubit.state().capabilities[7].id)));
    EXPECT_TRUE(test::awaitTask(cubit.createCapability(creation(QStringLiteral("新能力")))));
    // The limit of 5 ends the loop even if hasMore stays true, so the test fails instead of
    // hanging.
    for (int i = 0; i < 5 && cubit.state().hasMore; ++i)
        test::awaitDone(cubit.loadMore());
    QStringList shown = ids(cubit.state().capabilities);
    EXPECT_EQ(shown.size(), 44);
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << "none repeated";
    EXPECT_FALSE(shown.contains(gone));
    EXPECT_FALSE(cubit.state().hasMore);
}

TEST_F(SoftCapabilityCubitTest, aFailedFirstPageLeavesOnlyTheErrorText)
{
    m_backend.route("GET", kListPath, [](const backend::Call&) { return Reply::fail(1, "忙"); });
    SoftCapabilityCubit cubit;
    select(cubit);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Exception: 获取虚拟人能力模板失败: Exception: 忙"));
    // A failed load is told through errorMessage in the state, whereas a refused creation is told
    // by a toast.
    EXPECT_TRUE(shownToasts().empty());
    EXPECT_FALSE(cubit.state().isLoading);
}

} // namespace
} // namespace ltt::virtual_humans
