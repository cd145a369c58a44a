/*
 * Tests how abilities are mounted in a studio, from the click on an entry through the
 * StudioSoftCapabilityCubit to the request, the reload and the toast. The panel tests set what the
 * back end answers, load a cubit from it and hand that to a panel, which draws from the cubit's
 * state. Clicks return before the answers arrive, so toasts and state are waited for before
 * anything is counted. An ability can have several mount records and counts as mounted when one of
 * them is enabled; unmounting switches that record off.
 */
#include "capability_fixture.h"

#include "kit/app_chip.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/ui/capability_dialogs.h"
#include "virtual_humans/ui/capability_management_page.h"
#include "virtual_humans/ui/capability_mount_panel.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Json;
using backend::Reply;

using test::clickShown;
using test::topContent;

class StudioMountTest : public test::CapabilityTest {
protected:
    std::shared_ptr<StudioSoftCapabilityCubit> loadedHolder()
    {
        auto holder = std::make_shared<StudioSoftCapabilityCubit>();
        test::awaitDone(holder->init(QString::fromLatin1(kStudio), QString::fromLatin1(kPersona)));
        return holder;
    }

    CapabilityMountPanel* showPanel(std::shared_ptr<StudioSoftCapabilityCubit> holder, bool onlyMounted = false)
    {
        CapabilityMountPanelInputs in;
        in.studioId = QString::fromLatin1(kStudio);
        in.studioName = QString::fromUtf8(kStudioName);
        in.virtualHumanId = QString::fromLatin1(kPersona);
        in.virtualHumanName = QStringLiteral("林晓");
        in.onlyMounted = onlyMounted;
        // The callback writes to this fixture, so the panel must not outlive the test.
        in.onMembersChanged = [this] { ++m_membersChanged; };
        auto* panel = host(new CapabilityMountPanel(std::move(in), holder, nullptr));
        QCoreApplication::processEvents();
        return panel;
    }

    std::vector<backend::RecordedRequest> requestsOf(const std::string& method, const std::string& path) const
    {
        std::vector<backend::RecordedRequest> out;
        // rfind(path, 0) can match at position 0 alone, which makes this a prefix test: a PUT to
        // the mounts path plus "/m-on" is found under the mounts path.
        for (const auto& r : m_backend.requests())
            if (r.method == method && r.path.rfind(path, 0) == 0)
                out.push_back(r);
        return out;
    }

    // How often the panel reported a change of the studio's members; a mount or unmount that
    // succeeds adds one, a failed or needless one adds nothing.
    int m_membersChanged = 0;
};

TEST(MountPanelFilter, searchIsLowerCasedUntrimmedOverNameDescriptionCategoryAndTagsThenMountedOnly)
{
    StudioSoftCapabilityState state;
    SoftCapability tagged;
    tagged.id = QStringLiteral("t");
    tagged.tags = {QStringLiteral("seo优化")};
    SoftCapability described;
    described.id = QStringLiteral("d");
    described.description = QStringLiteral("Weekly report");
    // The prompt holds "seo" too, yet the search below must find t alone, since prompts are not
    // searched.
    described.prompt = QStringLiteral("only in the prompt: seo");
    state.capabilities = {tagged, described};
    SoftCapabilityEnable off;
    off.softCapabilityId = QStringLiteral("t");
    off.isEnabled = false;
    SoftCapabilityEnable on;
    // isEnabled is left at its default, which counts as mounted: the mounted-only query below
    // returns d.
    on.softCapabilityId = QStringLiteral("d");
    state.enables = {off, on};
    const auto ids = [&](const QString& search, bool onlyMounted) {
        QStringList out;
        for (const SoftCapability& c : mountPanelCapabilities(state, search, onlyMounted))
            out << c.id;
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(ids(QStringLiteral("SEO"), false), QStringLiteral("t"));
    EXPECT_EQ(ids(QStringLiteral("WEEKLY"), false), QStringLiteral("d"));
    // The leading space stays part of the search, and no searched text contains " weekly".
    EXPECT_EQ(ids(QStringLiteral(" weekly"), false), QString());
    // Neither ability sets a category, so both are found through the default one.
    EXPECT_EQ(ids(QStringLiteral("GENERAL"), false), QStringLiteral("t,d"));
    EXPECT_EQ(ids(QString(), true), QStringLiteral("d"));
    EXPECT_EQ(ids(QStringLiteral("seo"), true), QString());
}

TEST_F(StudioMountTest, aMountSendsTheSevenKeysThenShowsTheLoadingViewThenMounted)
{
    seedAbilities(2);
    setMounts({});
    auto holder = loadedHolder();
    CapabilityMountPanel* panel = showPanel(holder);
    ASSERT_EQ(panel->view(), CapabilityMountPanel::View::list);
    CapabilityMountEntry* entry = panel->entry(QStringLiteral("c1"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->badge()->text(), QStringLiteral("未挂载"));
    EXPECT_EQ(entry->toggleButton()->text(), QStringLiteral("挂载"));
    // The loading view is gone again by the time the mount is done, so the view is noted at each
    // state change instead of once at the end.
    std::vector<CapabilityMountPanel::View> views;
    holder->subscribe(panel, [&](const StudioSoftCapabilityState&) { views.push_back(panel->view()); });

    clickShown(entry->toggleButton());
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("能力已挂载")); }));
    // The success toast can come before the reload ends. The entry is looked up again here and
    // below, because the pointer taken earlier may not survive the reload.
    ASSERT_TRUE(test::spinUntil([&] { return !holder->state().isLoadingEnables && panel->entry(QStringLiteral("c1")); }));
    const auto posts = requestsOf("POST", kMountsPath);
    ASSERT_EQ(posts.size(), 1u);
    // The unset options must be sent as explicit nulls; leaving a key out would not compare equal.
    EXPECT_EQ(posts[0].json(), Json::parse(R"({"virtual_human_id": "vh-own-1", "soft_capability_id": "c1", "is_enabled": true,
        "priority": 0, "custom_prompt": null, "custom_config": null, "usage_limits": null})"));
    EXPECT_NE(std::find(views.begin(), views.end(), CapabilityMountPanel::View::loading), views.end());
    EXPECT_EQ(panel->entry(QStringLiteral("c1"))->badge()->text(), QStringLiteral("已挂载"));
    EXPECT_EQ(panel->entry(QStringLiteral("c1"))->toggleButton()->text(), QStringLiteral("卸载"));
    EXPECT_EQ(m_membersChanged, 1);
}

TEST_F(StudioMountTest, anUnmountSwitchesOffTheFirstEnabledRecordEvenBehindASwitchedOffOne)
{
    seedAbilities(1);
    setMounts({{"m-off", "c1", false}, {"m-on", "c1", true}});
    auto holder = loadedHolder();
    // findEnable() gives the first record whatever its switch, here m-off, while isMounted() looks
    // for an enabled one. Unmounting by findEnable() would switch off m-off again and leave c1
    // mounted.
    EXPECT_EQ(holder->findEnable(QStringLiteral("c1"))->id, QStringLiteral("m-off"));
    EXPECT_TRUE(holder->isMounted(QStringLiteral("c1")));
    CapabilityMountPanel* panel = showPanel(holder);
    clickShown(panel->entry(QStringLiteral("c1"))->toggleButton());
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("能力已卸载")); }));
    const auto puts = requestsOf("PUT", kMountsPath);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].path, std::string(kMountsPath) + "/m-on");
    EXPECT_EQ(puts[0].json(), Json::parse(R"({"is_enabled": false})"));
    ASSERT_TRUE(test::spinUntil([&] { return !holder->state().isLoadingEnables && !holder->isMounted(QStringLiteral("c1")); }));
    EXPECT_EQ(holder->state().enables.size(), 2u); // switched off, never deleted
    EXPECT_EQ(m_membersChanged, 1);
}

TEST_F(StudioMountTest, anUnmountWithoutAnEnabledRecordSendsNothingAndShowsNoToast)
{
    seedAbilities(1);
    // No record at all and a switched-off record both mean not mounted, so the outcome must be the
    // same.
    for (const bool recordOff : {false, true}) {
        if (recordOff)
            setMounts({{"m-off", "c1", false}});
        else
            setMounts({});
        auto holder = loadedHolder();
        CapabilityMountPanel* panel = showPanel(holder);
        EXPECT_EQ(panel->entry(QStringLiteral("c1"))->toggleButton()->text(), QStringLiteral("挂载")) << recordOff;
        // The button offers to mount in both cases, so a click would mount; the unmount is asked
        // for directly.
        test::awaitDone(panel->toggleCapabilityMount(holder->state().capabilities.front(), false));
        EXPECT_TRUE(requestsOf("PUT", kMountsPath).empty()) << recordOff;
        EXPECT_TRUE(shownToasts().empty()) << recordOff;
        EXPECT_EQ(m_membersChanged, 0);
        delete panel;
    }
}

TEST_F(StudioMountTest, aFailedMountShowsOneErrorToastAndNeitherTheSuccessToastNorTheMembersCallback)
{
    seedAbilities(1);
    setMounts({});
    m_backend.route("POST", "/api/v1/ai/studio-v2/studios/:id/soft-capabilities",
                    [](const backend::Call&) { return Reply::fail(7, "工作室已满"); });
    auto holder = loadedHolder();
    CapabilityMountPanel* panel = showPanel(holder);
    clickShown(panel->entry(QStringLiteral("c1"))->toggleButton());
    ASSERT_TRUE(test::spinUntil([&] { return toastCount(ToastKind::error) > 0; }));
    // Gives a second toast the chance to appear before the count is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(toastCount(ToastKind::error), 1);
    EXPECT_TRUE(shownToasts().front().message.contains(QStringLiteral("工作室已满")));
    EXPECT_FALSE(toastShown(QStringLiteral("能力已挂载")));
    EXPECT_EQ(m_membersChanged, 0);
    // The failure goes to the toast and leaves the state's error empty, and no record stays behind
    // for a mount the back end refused.
    EXPECT_FALSE(holder->state().errorMessage.has_value());
    EXPECT_TRUE(holder->state().enables.empty());
}

TEST_F(StudioMountTest, onlyMountedWithOnlyASwitchedOffRecordShowsNoMatch)
{
    seedAbilities(2);
    setMounts({{"m-off", "c1", false}});
    CapabilityMountPanel* panel = showPanel(loadedHolder(), true);
    // The two abilities exist but the mounted-only filter drops both: c1's record is off and c2
    // has none. That gives noMatch; the empty view is for a persona without abilities.
    EXPECT_EQ(panel->view(), CapabilityMountPanel::View::noMatch);
}

TEST_F(StudioMountTest, withoutAbilitiesTheChipOpensTheManagementPageReadyToCreate)
{
    backend::CapabilityRoutes::setCapabilities(m_backend, kPersona, Json::array());
    CapabilityMountPanel* panel = showPanel(loadedHolder());
    ASSERT_EQ(panel->view(), CapabilityMountPanel::View::empty);
    EXPECT_EQ(panel->emptyExplanation(), QStringLiteral("虚拟人的能力属于虚拟人自身，挂载是指将虚拟人的\n部分能力在\"林晓的内容工作室\""
                                                        "工作室下启用，挂载后的能力才会参与创作"));
    clickShown(panel->createChip());
    ASSERT_TRUE(test::spinUntil([] { return topContent<CreateCapabilityDialog>() != nullptr; }));
    // Two panels are stacked: the create dialog on top and the management page under it, which
    // openPanels() lists first.
    const auto panels = ModalPanel::openPanels();
    auto* page = qobject_cast<CapabilityManagementPage*>(panels.front()->content());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->subtitle(), QStringLiteral("林晓 • 专业能力配置与管理"));
}

TEST_F(StudioMountTest, scrollingNearTheEndFetchesTheNextPageOnceAndThenTheFooterSaysNoMore)
{
    // Low enough that 20 entries do not fit; without a scroll range there would be no end to
    // scroll near.
    m_window->resize(800, 500);
    seedAbilities(25);
    setMounts({});
    auto holder = loadedHolder();
    CapabilityMountPanel* panel = showPanel(holder);
    ASSERT_EQ(panel->entries().size(), 20u);
    EXPECT_EQ(panel->footerText(), QString());
    QScrollBar* bar = panel->scrollFrame()->scrollArea()->verticalScrollBar();
    // The range appears once layout has run; until then setValue() would be clamped to 0.
    ASSERT_TRUE(test::spinUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(test::spinUntil([&] { return holder->state().capabilities.size() == 25u && !holder->state().isLoadingMore; }));
    EXPECT_FALSE(holder->state().hasMore);
    EXPECT_EQ(panel->footerText(), QStringLiteral("没有更多了"));
    const std::size_t pages = requestCount(kListPath);
    // Qt reports no change when a scroll bar is set to the value it has, so it goes to the top
    // first to make the second arrival at the end count. With hasMore false that must request
    // nothing.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(requestCount(kListPath), pages);
}

TEST_F(StudioMountTest, theDetailDialogNamesTheStateAndItsButtonClosesItBeforeUnmounting)
{
    seedAbilities(1);
    setMounts({{"m-on", "c1", true}});
    auto holder = loadedHolder();
    CapabilityMountPanel* panel = showPanel(holder);
    CapabilityMountEntry* entry = panel->entry(QStringLiteral("c1"));
    // A point near the entry's corner, away from the toggle button, whose click would unmount at
    // once.
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(6, 6));
    auto* dialog = topContent<CapabilityMountDetailDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->width(), 480);
    EXPECT_EQ(dialog->subtitle(), QStringLiteral("写作 • 已挂载"));
    EXPECT_EQ(dialog->toggleButton()->text(), QStringLiteral("卸载"));
    clickShown(dialog->toggleButton());
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("能力已卸载")); }));
    EXPECT_EQ(topContent<CapabilityMountDetailDialog>(), nullptr);
    EXPECT_EQ(requestsOf("PUT", kMountsPath).size(), 1u);
}

TEST_F(StudioMountTest, refreshMountedCapabilitiesReloadsBothListsWithoutWaiting)
{
    seedAbilities(1);
    auto holder = loadedHolder();
    const std::size_t mounts = requestCount(kMountsPath);
    const std::size_t pages = requestCount(kListPath);
    refreshMountedCapabilities(holder.get());
    // Read right after the call: the reload has begun and nothing waited for it.
    EXPECT_TRUE(holder->state().isLoadingEnables);
    ASSERT_TRUE(waitForRequests(kMountsPath, mounts + 1));
    ASSERT_TRUE(waitForRequests(kListPath, pages + 1));
    refreshMountedCapabilities(nullptr);
}

} // namespace
} // namespace ltt::virtual_humans
