/*
 * Drives the two-tab management centre of one persona through clicks, against abilities and mount
 * records seeded in the local back end. A test seeds first, then shows the centre and waits until
 * its list holder and its mount holder have loaded, and then checks widgets, holder state and the
 * requests sent. The cases share the idea that filters belong to the centre and outlive a change
 * of tab or persona, while the tab bodies are built afresh and the holders change with the persona
 * id.
 */
#include "capability_fixture.h"

#include "kit/app_chip.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/text_fields.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/ui/capability_card.h"
#include "virtual_humans/ui/capability_grid.h"
#include "virtual_humans/ui/capability_management_center.h"
#include "virtual_humans/ui/capability_management_page.h"
#include "virtual_humans/ui/capability_mount_panel.h"
#include "virtual_humans/ui/member_capability_panel.h"

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using test::clickShown;
using test::topContent;

class CapabilityCenterTest : public test::CapabilityTest {
protected:
    // Seed at least one ability before calling this, because the wait inside it is not met by an
    // empty list. The default member is the seeded persona, in the demo studio.
    CapabilityManagementCenter* showCenter(CapabilityMember member = {QString::fromLatin1(kPersona), QStringLiteral("小林"), {}})
    {
        // The callback counts the centre's notices about member changes, so that a test can tell
        // one notice from two.
        auto* center = host(new CapabilityManagementCenter(member, {QString::fromLatin1(kStudio), QString::fromUtf8(kStudioName)},
                                                           [this] { ++m_membersChanged; }));
        waitLoaded(center);
        return center;
    }

    // Both holders load on their own, so the wait covers the ability list and both loading flags
    // of the mount state. A failed assertion here leaves only this helper, and the test goes on
    // with a centre that is not loaded.
    static void waitLoaded(CapabilityManagementCenter* center)
    {
        ASSERT_TRUE(test::spinUntil([&] {
            const auto& mounts = center->mountHolder()->state();
            return !center->listHolder()->state().isLoading && !center->listHolder()->state().capabilities.empty()
                && !mounts.isLoadingEnables && !mounts.isLoadingCapabilities;
        }));
    }

    // A tap on the tab; the new body and toolbar show on the next turn of the event loop.
    static void switchTo(CapabilityManagementCenter* center, CapabilityManagementMode mode)
    {
        clickShown(center->tabButton(mode));
        QCoreApplication::processEvents();
    }

    // Starts at zero for each test, since the test framework builds a new fixture object every
    // time.
    int m_membersChanged = 0;
};

TEST(CapabilityCenterRules, theModesAndTabsComeInTheirOrder)
{
    EXPECT_EQ(enumTextForm(CapabilityManagementMode::enable), QStringLiteral("CapabilityManagementMode.enable"));
    const auto& tabs = capabilityModeTabs();
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].mode, CapabilityManagementMode::management);
    EXPECT_EQ(tabs[0].label, QStringLiteral("能力管理"));
    EXPECT_EQ(tabs[1].label, QStringLiteral("能力挂载"));
    EXPECT_EQ(tabs[1].description, QStringLiteral("控制工作室中的能力启用状态"));
}

TEST_F(CapabilityCenterTest, opensOnManagementWithAllMarkedAndTheBodyInPlaceWithoutAnimation)
{
    seedAbilities(3);
    CapabilityManagementCenter* center = showCenter();
    EXPECT_EQ(center->mode(), CapabilityManagementMode::management);
    ASSERT_EQ(center->statusChips().size(), 3u);
    EXPECT_TRUE(center->statusChips()[0]->isSelected());
    EXPECT_FALSE(center->statusChips()[1]->isSelected());
    // The progress is awaited, not read at once, but no animation may be running when it stands at
    // 1.
    ASSERT_TRUE(test::spinUntil([&] { return center->entryProgress() == 1.0; }));
    EXPECT_FALSE(center->isEntryRunning());
    EXPECT_TRUE(center->memberPanel());
    EXPECT_EQ(center->badgeText(), QStringLiteral("3 个能力"));
}

// The body's address tells whether it was rebuilt: a click on the selected tab must leave the same
// panel in place with its progress still at 1, while the other tab brings a new panel that starts
// at 0.
TEST_F(CapabilityCenterTest, theSelectedTabChangesNothingAndTheOtherAnimatesItsFreshBodyIn)
{
    seedAbilities(2);
    CapabilityManagementCenter* center = showCenter();
    ASSERT_TRUE(test::spinUntil([&] { return center->entryProgress() == 1.0; }));
    MemberCapabilityPanel* body = center->memberPanel();
    switchTo(center, CapabilityManagementMode::management);
    EXPECT_EQ(center->memberPanel(), body);
    EXPECT_EQ(center->entryProgress(), 1.0);
    EXPECT_FALSE(center->isEntryRunning());

    switchTo(center, CapabilityManagementMode::enable);
    EXPECT_EQ(center->mode(), CapabilityManagementMode::enable);
    EXPECT_TRUE(center->mountPanel());
    // One turn of the event loop has passed inside the switch, and the fresh body must still be at
    // its starting point. The running state is therefore awaited below before the end state is.
    EXPECT_EQ(center->entryProgress(), 0.0);
    ASSERT_TRUE(test::spinUntil([&] { return center->isEntryRunning(); }));
    ASSERT_TRUE(test::spinUntil([&] { return center->entryProgress() == 1.0 && !center->isEntryRunning(); }));
}

// Goes to the mount tab, back to management and to the mount tab again, so each tab's toolbar is
// left and re-entered once with its settings changed.
TEST_F(CapabilityCenterTest, switchingTabsKeepsTheChipTheSearchTextAndTheMountedSwitch)
{
    seedAbilities(3);
    CapabilityManagementCenter* center = showCenter();
    clickShown(center->statusChips()[1]);
    switchTo(center, CapabilityManagementMode::enable);
    // The text matches the name of c2, but with the mounted switch on as well no entry is left,
    // which gives the no-match view.
    center->searchField()->setText(QStringLiteral("能力 2"));
    clickShown(center->mountedSwitch());
    EXPECT_TRUE(center->mountedSwitch()->isSelected());
    EXPECT_EQ(center->mountPanel()->view(), CapabilityMountPanel::View::noMatch);
    switchTo(center, CapabilityManagementMode::management);
    EXPECT_TRUE(center->statusChips()[1]->isSelected());
    EXPECT_EQ(center->statusFilter(), CapabilityStatus::active);
    switchTo(center, CapabilityManagementMode::enable);
    EXPECT_EQ(center->searchField()->text(), QStringLiteral("能力 2"));
    EXPECT_TRUE(center->mountedSwitch()->isSelected());
    EXPECT_TRUE(center->mountedOnly());
}

// The chip's filter sits in the holder that the centre and the page share. Of c1, c2 and c3 the
// odd ones are seeded active, so two remain in the panel and also on the page, although the page's
// own status select starts on its text for all statuses.
TEST_F(CapabilityCenterTest, theEnabledChipNarrowsTheSharedHolderAndThePageOpenedFromItShowsAllStatuses)
{
    seedAbilities(3);
    CapabilityManagementCenter* center = showCenter();
    clickShown(center->statusChips()[1]);
    ASSERT_EQ(center->listHolder()->state().filteredCapabilities.size(), 2u);
    EXPECT_EQ(center->memberPanel()->rows().size(), 2u);
    clickShown(center->memberPanel()->viewAllButton());
    auto* page = topContent<CapabilityManagementPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->holder(), center->listHolder());
    EXPECT_EQ(page->statusSelect()->shownText(), QStringLiteral("全部状态"));
    // The page is awaited until its holder is idle and cards exist, as the count below would
    // otherwise depend on timing.
    ASSERT_TRUE(test::spinUntil([&] { return !page->holder()->state().isLoading && !page->grid()->cards().empty(); }));
    EXPECT_EQ(page->grid()->cards().size(), 2u);
    for (CapabilityCard* card : page->grid()->cards())
        EXPECT_EQ(card->ability().status, CapabilityStatus::active);
}

TEST_F(CapabilityCenterTest, theMountBadgeCountsOnlyThisPersonasEnabledRecords)
{
    seedAbilities(3);
    setMounts({{"m1", "c1", true}, {"m2", "c2", false}});
    // Appends to the stored records, so it has to follow the call that replaces the whole list.
    addMount("m3", "x1", true, "vh-other");
    CapabilityManagementCenter* center = showCenter();
    switchTo(center, CapabilityManagementMode::enable);
    // m1 is the one enabled record of this persona: m2 is disabled and m3 belongs to another
    // persona. The 3 is the number of the persona's abilities, not of the mount records, which
    // also happen to be three.
    EXPECT_EQ(center->badgeText(), QStringLiteral("已挂载 1/3"));
}

TEST_F(CapabilityCenterTest, aMountFromTheCentreNotifiesTheMembersAndAnAbilityChangeRefreshesTheMounts)
{
    seedAbilities(2);
    // Starts without records, so that the single mount below moves the badge to exactly 1/2.
    setMounts({});
    CapabilityManagementCenter* center = showCenter();
    switchTo(center, CapabilityManagementMode::enable);
    // c2 is seeded inactive, so this also shows that an inactive ability can be mounted.
    clickShown(center->mountPanel()->entry(QStringLiteral("c2"))->toggleButton());
    ASSERT_TRUE(test::spinUntil([&] { return m_membersChanged == 1; }));
    ASSERT_TRUE(test::spinUntil([&] { return center->badgeText() == QStringLiteral("已挂载 1/2"); }));

    switchTo(center, CapabilityManagementMode::management);
    // Counted before the deletion, so that the wait below can only be met by a further request to
    // the mounts path.
    const std::size_t mounts = requestCount(kMountsPath);
    center->memberPanel()->rows()[0]->chooseMenuAction(QStringLiteral("delete"));
    ASSERT_TRUE(test::spinUntil([] { return topContent<DeleteCapabilityDialog>() != nullptr; }));
    clickShown(topContent<DeleteCapabilityDialog>()->deleteButton());
    ASSERT_TRUE(waitForRequests(kMountsPath, mounts + 1));
    // One notice came from the mount and the second from the deletion.
    EXPECT_EQ(m_membersChanged, 2);
}

TEST_F(CapabilityCenterTest, anotherPersonaGetsFreshHoldersWhileTheSamePersonaKeepsThem)
{
    setPersonas({persona(kPersona, demoUserId(), "林晓"), persona("vh-own-2", demoUserId(), "周末")});
    seedAbilities(3);
    // d1 takes the default status and d2 is inactive, so the active filter carried over to this
    // persona must leave d1 alone.
    backend::CapabilityRoutes::setCapabilities(
        m_backend, "vh-own-2",
        backend::Json::array({backend::CapabilityRoutes::capability("d1", "vh-own-2", "别人的能力", "另一位虚拟人的提示词内容"),
                              backend::CapabilityRoutes::capability("d2", "vh-own-2", "停用的能力", "另一位虚拟人的提示词内容",
                                                                    "inactive")}));
    CapabilityManagementCenter* center = showCenter();
    clickShown(center->statusChips()[1]);
    // These copies keep the old holders alive after the centre has dropped them, which lets the
    // test ask whether they were closed.
    const auto list = center->listHolder();
    const auto mounts = center->mountHolder();
    // Only the nickname differs here. The persona id decides about the holders, so the loaded list
    // stays.
    center->setMember({QString::fromLatin1(kPersona), QStringLiteral("另一个昵称"), {}});
    EXPECT_EQ(center->listHolder(), list);

    // Without a nickname, the member's third value becomes the name in the new holder's state.
    center->setMember({QStringLiteral("vh-own-2"), std::nullopt, QStringLiteral("周末")});
    EXPECT_NE(center->listHolder(), list);
    EXPECT_NE(center->mountHolder(), mounts);
    EXPECT_TRUE(list->isClosed());
    EXPECT_TRUE(mounts->isClosed());
    waitLoaded(center);
    // The chip stays selected and its filter is applied to the new holder too, which is why one of
    // the two abilities is left.
    EXPECT_TRUE(center->statusChips()[1]->isSelected());
    EXPECT_EQ(center->listHolder()->state().virtualHumanName, QStringLiteral("周末"));
    ASSERT_EQ(center->listHolder()->state().filteredCapabilities.size(), 1u);
    EXPECT_EQ(center->listHolder()->state().filteredCapabilities[0].id, QStringLiteral("d1"));
    EXPECT_EQ(center->mode(), CapabilityManagementMode::management);
}

TEST_F(CapabilityCenterTest, closingTheCentreClosesBothHolders)
{
    seedAbilities(1);
    CapabilityManagementCenter* center = showCenter();
    // Taken before the deletion, since the centre can no longer be asked for its holders
    // afterwards.
    const auto list = center->listHolder();
    const auto mounts = center->mountHolder();
    delete center;
    EXPECT_TRUE(list->isClosed());
    EXPECT_TRUE(mounts->isClosed());
}

} // namespace
} // namespace ltt::virtual_humans
