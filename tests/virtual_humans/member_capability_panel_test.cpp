/*
 * Exercises the panel that lists one member's abilities, with the dialogs and the page it opens.
 * The plain rules for names, chips and prompt previews are checked first, without a window. The
 * other tests seed abilities in the test back end, call showPanel(), which loads them into a
 * holder and hosts a panel on it, then press buttons and read the rows, the topmost dialog and the
 * recorded requests. Seeding has to come before showPanel(), because the list is loaded there.
 */
#include "capability_fixture.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/ui/capability_dialogs.h"
#include "virtual_humans/ui/capability_management_page.h"
#include "virtual_humans/ui/member_capability_panel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Json;

using test::clickShown;
using test::topContent;

class MemberCapabilityPanelTest : public test::CapabilityTest {
protected:
    MemberCapabilityPanel* showPanel(CapabilityMember member = {QString::fromLatin1(kPersona), QStringLiteral("小林"), {}})
    {
        // A new holder for each panel, loaded to the end before the panel is built, so the panel
        // finds its rows in the first state it reads.
        m_holder = std::make_shared<SoftCapabilityCubit>();
        test::awaitDone(m_holder->selectVirtualHuman(member.virtualHumanId, member.displayName()));
        // The two callbacks only count, which lets a test tell a change reported to the members'
        // side from one reported to the abilities' side.
        auto* panel = host(new MemberCapabilityPanel(member, m_holder, [this] { ++m_membersChanged; },
                                                     [this] { ++m_abilitiesChanged; }));
        QCoreApplication::processEvents();
        return panel;
    }

    // Filters by method as well as path, because changing the status and deleting use the same
    // path with PUT and DELETE.
    std::vector<backend::RecordedRequest> requestsOf(const std::string& method, const std::string& path) const
    {
        std::vector<backend::RecordedRequest> out;
        for (const auto& r : m_backend.requests())
            if (r.method == method && r.path == path)
                out.push_back(r);
        return out;
    }

    std::shared_ptr<SoftCapabilityCubit> m_holder;
    int m_membersChanged = 0;
    int m_abilitiesChanged = 0;
};

TEST(MemberCapabilityRules, theDisplayNameIsTheNicknameElseThePersonasNameElseUnknown)
{
    // A nickname that is set but empty still wins over the persona's name, as the second row
    // shows; just an absent one falls through.
    const std::tuple<std::optional<QString>, std::optional<QString>, QString> cases[] = {
        {QStringLiteral("小林"), QStringLiteral("林晓"), QStringLiteral("小林")},
        {QString(), QStringLiteral("林晓"), QString()},
        {std::nullopt, QStringLiteral("林晓"), QStringLiteral("林晓")},
        {std::nullopt, std::nullopt, QStringLiteral("Unknown")},
    };
    for (const auto& [nickname, name, shown] : cases)
        EXPECT_EQ((CapabilityMember {QStringLiteral("vh"), nickname, name}.displayName()), shown);
}

TEST(MemberCapabilityRules, rowChipsShowTwoTagsAndTwoVariablesEachWithTheRestCounted)
{
    SoftCapability a;
    a.tags = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
    a.variables = {QStringLiteral("v")};
    // Three tags become two and "+1", while the single variable is shown in braces with no count
    // after it.
    EXPECT_EQ(capabilityRowChips(a), (QStringList {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("+1"),
                                                  QStringLiteral("{v}")}));
    SoftCapability b;
    b.variables = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // Tags and variables have separate limits: without any tags the four variables still show two
    // and "+2".
    EXPECT_EQ(capabilityRowChips(b), (QStringList {QStringLiteral("{a}"), QStringLiteral("{b}"), QStringLiteral("+2")}));
}

TEST(MemberCapabilityRules, thePromptPreviewCutsAfterTwoHundredUtf16Units)
{
    // Exactly 200 units stay whole and get no dots.
    const QString exact(200, QLatin1Char('a'));
    EXPECT_EQ(capabilityPromptPreview(exact), exact);
    // This character is one UTF-16 unit but three bytes in UTF-8, so a cut counted in bytes would
    // leave fewer than 200 of them.
    const QString longer = QString(250, QChar(0x4E2D));
    EXPECT_EQ(capabilityPromptPreview(longer), QString(200, QChar(0x4E2D)) + QStringLiteral("..."));
}

TEST_F(MemberCapabilityPanelTest, twentyRowsAndTheNoticeWithTheServersTotalOnlyWhileMoreExist)
{
    // Twenty is one full page: with 20 abilities nothing is held back and the notice stays away.
    // With 25 there are still 20 rows, and the notice gives the server's 25, not the number of
    // rows.
    for (const auto& [count, notice] : {std::pair {20, false}, std::pair {25, true}}) {
        seedAbilities(count);
        MemberCapabilityPanel* panel = showPanel();
        EXPECT_EQ(panel->view(), MemberCapabilityPanel::View::list);
        EXPECT_EQ(panel->rows().size(), 20u) << count;
        EXPECT_EQ(panel->showsNotice(), notice) << count;
        if (notice)
            EXPECT_EQ(panel->noticeText(), QStringLiteral("仅显示前20条数据，共 25 个能力。点击\"查看全部能力\"查看更多数据。"));
        delete panel;
    }
}

TEST_F(MemberCapabilityPanelTest, aStatusFilterWithNoMatchShowsTheEmptyStateAndARowShowsItsStatus)
{
    seedAbilities(1);
    MemberCapabilityPanel* panel = showPanel();
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->rows()[0]->badgeText(), QStringLiteral("已启用"));
    // The badge names the present status and the button the action, so an enabled ability offers
    // to disable.
    EXPECT_EQ(panel->rows()[0]->statusButton()->text(), QStringLiteral("禁用"));
    // The filter is set on the holder, not on the panel, and the panel follows without any further
    // event being run.
    m_holder->filterByStatus(CapabilityStatus::inactive);
    EXPECT_EQ(panel->view(), MemberCapabilityPanel::View::empty);
    EXPECT_TRUE(panel->createButton()->isVisible());
}

TEST_F(MemberCapabilityPanelTest, theStatusButtonSendsOnlyTheStatusAndReloadsTheList)
{
    seedAbilities(1);
    MemberCapabilityPanel* panel = showPanel();
    // Loading the panel already asked for the list, so the reload is recognised by one request
    // more than now.
    const std::size_t pages = requestCount(kListPath);
    clickShown(panel->rows()[0]->statusButton());
    ASSERT_TRUE(waitForRequests(kListPath, pages + 1));
    const auto puts = requestsOf("PUT", softPath("c1"));
    ASSERT_EQ(puts.size(), 1u);
    // The whole body is compared: sending the name or the prompt along would fail here.
    EXPECT_EQ(puts[0].json(), Json::parse(R"({"status": "inactive"})"));
    // The row is looked up anew on each try, because the reload may replace the row objects and
    // the id may be missing for a moment.
    ASSERT_TRUE(test::spinUntil([&] { return panel->row(QStringLiteral("c1"))
                                             && panel->row(QStringLiteral("c1"))->badgeText() == QStringLiteral("已禁用"); }));
}

TEST_F(MemberCapabilityPanelTest, deletingAsksFirstAndCancelChangesNothing)
{
    seedAbilities(2);
    MemberCapabilityPanel* panel = showPanel();
    panel->row(QStringLiteral("c1"))->chooseMenuAction(QStringLiteral("delete"));
    auto* dialog = topContent<DeleteCapabilityDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->message(), QStringLiteral("确定要删除能力\"能力 1\"吗？\n此操作不可撤销，删除后将无法恢复。"));
    clickShown(dialog->cancelButton());
    QCoreApplication::processEvents();
    EXPECT_TRUE(requestsOf("DELETE", softPath("c1")).empty());
    // Neither counter can go down, so a sum of zero means that neither callback ran.
    EXPECT_EQ(m_membersChanged + m_abilitiesChanged, 0);

    panel->row(QStringLiteral("c1"))->chooseMenuAction(QStringLiteral("delete"));
    ASSERT_TRUE(test::spinUntil([] { return topContent<DeleteCapabilityDialog>() != nullptr; }));
    clickShown(topContent<DeleteCapabilityDialog>()->deleteButton());
    // Waits for the counter and not for the request, since the callbacks come after the back end's
    // answer.
    ASSERT_TRUE(test::spinUntil([&] { return m_abilitiesChanged == 1; }));
    EXPECT_EQ(m_membersChanged, 1);
    EXPECT_EQ(requestsOf("DELETE", softPath("c1")).size(), 1u);
    EXPECT_EQ(panel->rows().size(), 1u);
    EXPECT_TRUE(toastShown(QStringLiteral("删除能力成功")));
}

TEST_F(MemberCapabilityPanelTest, aMemberWithoutNicknameOrSummaryOpensTheSharedPageAsUnknown)
{
    seedAbilities(1);
    MemberCapabilityPanel* panel = showPanel({QString::fromLatin1(kPersona), std::nullopt, std::nullopt});
    clickShown(panel->viewAllButton());
    auto* page = topContent<CapabilityManagementPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->subtitle(), QStringLiteral("Unknown • 专业能力配置与管理"));
    // The page shares the panel's holder instead of loading its own, so both show the same state.
    EXPECT_EQ(page->holder(), m_holder);
}

TEST_F(MemberCapabilityPanelTest, theDetailDialogPreviewsThePromptAndEditsOnlyAfterClosing)
{
    // A prompt of 250 letters is longer than the preview's 200, so the dialog has to cut it.
    Json ability = backend::CapabilityRoutes::capability("c1", kPersona, "长提示词", std::string(250, 'p'));
    ability["tags"] = Json::array({"测评"});
    backend::CapabilityRoutes::setCapabilities(m_backend, kPersona, Json::array({ability}));
    MemberCapabilityPanel* panel = showPanel();
    // Pressed near the corner, so that the row itself takes the click and not one of the buttons
    // on it.
    QTest::mouseClick(panel->rows()[0], Qt::LeftButton, {}, QPoint(4, 4));
    auto* dialog = topContent<CapabilityDetailDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->width(), 480);
    EXPECT_EQ(dialog->promptPreview(), QString(200, QLatin1Char('p')) + QStringLiteral("..."));
    EXPECT_EQ(dialog->tagTexts(), QStringList {QStringLiteral("测评")});
    EXPECT_EQ(dialog->statusButton()->text(), QStringLiteral("禁用"));
    clickShown(dialog->editButton());
    // The edit dialog comes up after the detail dialog has closed, so it is waited for; the check
    // below then finds no detail dialog on top.
    ASSERT_TRUE(test::spinUntil([] { return topContent<EditCapabilityDialog>() != nullptr; }));
    EXPECT_EQ(topContent<CapabilityDetailDialog>(), nullptr);
}

} // namespace
} // namespace ltt::virtual_humans
