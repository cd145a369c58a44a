/*
 * Drives the member screens as a user would, with clicks and typed text against the local back
 * end, and checks widgets, holder state, toasts and recorded requests together. A test that needs
 * a particular answer replaces a route, and holdUntil keeps a reply back while the in-between
 * state is examined. Waiting goes through spinUntil or finish, whereas a check placed directly
 * after a click demands that the change is immediate. The last tests build single widgets from
 * sample members and need no back end.
 */
#include "members_view_fixture.h"

#include "studio/members/member_display.h"
#include "studio/members/ui/member_detail_view.h"
#include "studio/members/ui/member_dialogs.h"
#include "studio/members/ui/members_panel.h"
#include "studio/members/ui/studio_member_tile.h"
#include "studio/members/ui/virtual_human_dialog.h"
#include "studio/studios/ui/studio_overview_panel.h"
#include "studio/studios/ui/studio_views.h"

#include "kit/buttons.h"
#include "kit/text_fields.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <atomic>

namespace ltt::studio::test {
namespace {

using backend::Call;
using backend::Json;
using backend::Reply;
using ltt::test::spinUntil;

// Blocks a route's handler until the test sets the flag. The ten-second cap lets the handler end
// even when a failed check leaves the test before the release.
void holdUntil(const std::atomic<bool>& released)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!released && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The persona id is derived from the member id, so distinct ids give distinct personas. The status
// starts as online, which the overview's online count relies on.
StudioMember sampleMember(const QString& id, std::optional<QString> nickname = QStringLiteral("成员"))
{
    StudioMember m;
    m.id = id;
    m.virtualHumanId = "vh-" + id;
    m.nickname = std::move(nickname);
    m.status = AIStudioMemberStatus::online;
    return m;
}

class MembersPanelTest : public MembersViewTest {
protected:
    // Call this once per test, since a widget takes just one layout. The wait uses EXPECT because
    // an ASSERT cannot return from a function that yields a value.
    MembersPanel* showPanel()
    {
        auto* layout = new QVBoxLayout(m_window.get());
        auto* panel = new MembersPanel(studio(), *m_page);
        layout->addWidget(panel);
        EXPECT_TRUE(spinUntil([&] { return panel->listView()->shownCase() == MemberListView::Case::list; }));
        return panel;
    }
    static void type(QWidget* field, const QString& text)
    {
        auto* edit = field->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        // Setting the text in code raises textChanged but not textEdited, so the search has to
        // listen to the former.
        edit->setText(text);
    }
    // Counts by path alone, whatever the method.
    std::size_t statusPuts(const std::string& memberId) const
    {
        return m_backend.requests(membersPath() + "/" + memberId + "/status").size();
    }
};

TEST_F(MembersPanelTest, theTabLoadsItsMembersAndASearchWithoutMatchesOffersToClearIt)
{
    MembersPanel* panel = showPanel();
    ASSERT_EQ(panel->listView()->tiles().size(), 2u);
    type(panel->searchField(), QStringLiteral("无此成员"));
    // The filter works on members already loaded, so the case changes at once and no wait is
    // needed.
    EXPECT_EQ(panel->listView()->shownCase(), MemberListView::Case::noMatch);
    EXPECT_TRUE(panel->listView()->caseTexts().contains(QStringLiteral("没有找到匹配的成员")));
    click(panel->listView()->caseButton(QStringLiteral("清除筛选")));
    // Clearing must reset both the panel's search and the visible field, or the two would
    // disagree.
    EXPECT_EQ(panel->searchText(), QString());
    EXPECT_EQ(panel->searchField()->findChild<QLineEdit*>()->text(), QString());
    EXPECT_EQ(panel->listView()->tiles().size(), 2u);
}

TEST_F(MembersPanelTest, aFailedLoadShowsItsErrorAndClearingItShowsTheEmptyCase)
{
    // The failing route has to be in place before the panel is built, because the panel starts its
    // load by itself. showPanel is no use here, as it waits for the list case.
    m_backend.route("GET", membersPath(), [](const Call&) { return Reply::fail(1, "M"); });
    auto* layout = new QVBoxLayout(m_window.get());
    auto* panel = new MembersPanel(studio(), *m_page);
    layout->addWidget(panel);
    ASSERT_TRUE(spinUntil([&] { return panel->listView()->shownCase() == MemberListView::Case::error; }));
    // The back end's "M" is wrapped with the operation's text, and both layers keep their
    // "Exception: " prefix in this view.
    EXPECT_TRUE(panel->listView()->caseTexts().contains(
        QStringLiteral("Exception: 获取工作室成员列表失败: Exception: M")));
    click(panel->listView()->caseButton(QStringLiteral("清除错误")));
    // Dismissing the error sends no new load. It reveals what is there, which is an empty list.
    EXPECT_EQ(panel->listView()->shownCase(), MemberListView::Case::empty);
    EXPECT_TRUE(panel->listView()->caseTexts().contains(QStringLiteral("暂无成员")));
}

TEST_F(MembersPanelTest, theSelectedMemberFollowsItsStatusChangeWithoutANewSelection)
{
    MembersPanel* panel = showPanel();
    EXPECT_TRUE(panel->detailView()->emptyView());
    click(panel->listView()->tiles()[0]);
    MemberOverviewCard* card = panel->detailView()->overviewCard();
    ASSERT_TRUE(card);
    // A copy, since the update below replaces the state this would otherwise refer into.
    const StudioMember first = members().state().members[0];
    EXPECT_EQ(card->titleText(), memberTitle(first));
    EXPECT_EQ(card->statusText(), "在线");
    ASSERT_TRUE(panel->detailView()->centre());
    EXPECT_TRUE(panel->listView()->tiles()[0]->isSelected());

    // The closure is a temporary that lives to the end of this full expression. finish waits
    // within it, so the captures stay valid while the coroutine runs.
    finish([&]() -> QCoro::Task<> {
        (void)co_await members().updateMemberStatus(QString::fromLatin1(kStudioId), first.id, AIStudioMemberStatus::offline);
    }());
    // Nothing is clicked again: the detail card has to pick up the new status by itself.
    EXPECT_TRUE(spinUntil([&] { return panel->detailView()->overviewCard()->statusText() == "离线"; }));
}

TEST_F(MembersPanelTest, aReloadAskedForByTheAbilityCentreUpdatesTheChip)
{
    MembersPanel* panel = showPanel();
    click(panel->listView()->tiles()[0]);
    const QString firstId = members().state().members[0].id;
    // Replaced after the first load, so the chip can show these counts solely through a second
    // one. The id stays that of the selected member, which keeps the selection meaningful across
    // the reload.
    m_backend.route("GET", membersPath(), [firstId](const Call&) {
        return Reply::ok(Json::array({{{"id", firstId.toStdString()},
                                       {"virtual_human_id", "vh-own-1"},
                                       {"nickname", "林晓"},
                                       {"status", "online"},
                                       {"capability_stats", {{"total_capabilities", 4}, {"mounted_capabilities", 1}}}}}));
    });
    panel->notifyMembersChanged();
    EXPECT_TRUE(spinUntil([&] {
        return panel->detailView()->overviewCard()->abilityChip()->text() == QStringLiteral("1/4 个能力");
    }));
}

TEST_F(MembersPanelTest, theStatusMenuPutsTheChosenStatusToastsAndTheSameStatusSendsNothing)
{
    MembersPanel* panel = showPanel();
    const StudioMember first = members().state().members[0];
    ASSERT_EQ(first.status, AIStudioMemberStatus::online);
    panel->listView()->tiles()[0]->chooseMenuEntry("config");
    ASSERT_TRUE(spinUntil([&] { return openDialog<MemberStatusDialog>() != nullptr; }));
    MemberStatusDialog* dialog = openDialog<MemberStatusDialog>();
    EXPECT_EQ(MemberStatusDialog::options(),
              (std::vector<AIStudioMemberStatus> {AIStudioMemberStatus::online, AIStudioMemberStatus::offline}));
    click(dialog->optionRow(AIStudioMemberStatus::offline));
    click(dialog->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return openDialog<MemberStatusDialog>() == nullptr; }));
    // One request carrying nothing but the status proves that the choice was sent once and no
    // other field was touched.
    const auto puts = m_backend.requests(membersPath() + "/" + first.id.toStdString() + "/status");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(Json::parse(puts[0].body), Json({{"status", "offline"}}));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("成员更新成功")));

    // The dialog now opens on a member that is already offline, and confirming without a choice
    // keeps that status. It closes as before, but the request count stays at one and no toast is
    // added.
    const auto toastsBefore = toastTexts().size();
    panel->listView()->tiles()[0]->chooseMenuEntry("config");
    ASSERT_TRUE(spinUntil([&] { return openDialog<MemberStatusDialog>() != nullptr; }));
    click(openDialog<MemberStatusDialog>()->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return openDialog<MemberStatusDialog>() == nullptr; }));
    EXPECT_EQ(statusPuts(first.id.toStdString()), 1u);
    EXPECT_EQ(toastTexts().size(), toastsBefore);
}

TEST_F(MembersPanelTest, aStatusChangeOfAMemberNoLongerListedKeepsTheDialogOpenWithoutTheToast)
{
    // No panel is shown in this test, so the list is loaded by hand. The member made below is not
    // in it.
    finish(members().loadMembers(QString::fromLatin1(kStudioId)));
    bool updated = false;
    StudioMember gone = sampleMember("member-gone");
    gone.studioId = QString::fromLatin1(kStudioId);
    MemberStatusDialog* dialog = openMemberStatusDialog(m_window.get(), gone, members(), [&] { updated = true; });
    dialog->choose(AIStudioMemberStatus::offline);
    // Awaiting confirm directly tells when the attempt is over, so the checks after it need no
    // further wait.
    finish(dialog->confirm());
    EXPECT_FALSE(updated);
    EXPECT_EQ(openDialog<MemberStatusDialog>(), dialog);
    // After a failure the dialog must be usable again: still open, no longer busy, its button
    // enabled, and the callback for a successful update not run.
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(members().state().errorMessage, "未找到要更新的成员");
}

TEST_F(MembersPanelTest, aRefusedRemovalKeepsTheDialogOpenAndASuccessfulOneClosesIt)
{
    MembersPanel* panel = showPanel();
    const StudioMember first = members().state().members[0];
    // The refusal contains the word "权限", so the stored error and the toast both carry the fixed
    // permission text instead of the server's wording.
    m_backend.route("DELETE", membersPath() + "/" + first.id.toStdString(),
                    [](const Call&) { return Reply::fail(1, "没有权限"); });
    panel->listView()->tiles()[0]->chooseMenuEntry("remove");
    ASSERT_TRUE(spinUntil([&] { return openDialog<RemoveMemberDialog>() != nullptr; }));
    RemoveMemberDialog* dialog = openDialog<RemoveMemberDialog>();
    finish(dialog->confirm());
    EXPECT_EQ(openDialog<RemoveMemberDialog>(), dialog);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(members().state().members.size(), 2u);
    EXPECT_EQ(members().state().errorMessage, "删除虚拟人失败: 没有删除该成员的权限");
    EXPECT_TRUE(spinUntil([&] { return toastTexts().contains(QStringLiteral("移除失败：没有删除该成员的权限")); }));

    // The new route replaces the refusing one, and the same dialog is confirmed again, which shows
    // that a refusal leaves it fit for another try.
    m_backend.route("DELETE", membersPath() + "/" + first.id.toStdString(), [](const Call&) { return Reply::ok(nullptr); });
    click(dialog->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return openDialog<RemoveMemberDialog>() == nullptr; }));
    EXPECT_EQ(members().state().members.size(), 1u);
    EXPECT_TRUE(spinUntil([&] { return panel->listView()->tiles().size() == 1; }));
}

TEST_F(MembersPanelTest, aRefusedStatusChangeKeepsTheDialogOpenAndSaysWhy)
{
    MembersPanel* panel = showPanel();
    const StudioMember first = members().state().members[0];
    struct Row {
        const char* what;
        Reply reply;
        QString toast;
    };
    // Each toast nests the holder's prefix, the service's operation text and the reason. The
    // reason is the server's message if there is one, else the operation text again, which is why
    // the second row repeats it. An unreadable body is described by its HTTP status.
    const Row rows[] = {
        {"a refusal with a message", Reply::fail(1, "成员已被锁定"), QStringLiteral("更新成员状态失败: 更新虚拟成员状态失败: 成员已被锁定")},
        // Without a message the service's operation text stands in for it.
        {"a refusal without one", Reply::text(200, R"({"code":1})", "application/json"),
         QStringLiteral("更新成员状态失败: 更新虚拟成员状态失败: 更新虚拟成员状态失败")},
        {"a 5xx with an empty body", Reply::text(500, ""),
         QStringLiteral("更新成员状态失败: 更新虚拟成员状态失败: 服务器返回了无法识别的内容 (HTTP 500 Internal Server Error)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The handler owns a copy of the reply, so it does not depend on the loop's row.
        m_backend.route("PUT", membersPath() + "/" + first.id.toStdString() + "/status", [reply = row.reply](const Call&) { return reply; });
        panel->listView()->tiles()[0]->chooseMenuEntry("config");
        ASSERT_TRUE(spinUntil([&] { return openDialog<MemberStatusDialog>() != nullptr; }));
        MemberStatusDialog* dialog = openDialog<MemberStatusDialog>();
        click(dialog->optionRow(AIStudioMemberStatus::offline));
        click(dialog->confirmButton());
        // The toast and the end of the busy state may come in either order, so both are awaited
        // before the dialog is examined.
        ASSERT_TRUE(spinUntil([&] { return !toastTexts().isEmpty() && !dialog->isBusy(); }));
        // Compares the whole list, so a second toast for the same failure would be noticed too.
        EXPECT_EQ(toastTexts(), QStringList {row.toast}) << toastTexts().join(u'|').toStdString();
        EXPECT_EQ(openDialog<MemberStatusDialog>(), dialog);
        EXPECT_FALSE(toastTexts().contains(QStringLiteral("成员更新成功")));
        // The member must still be online, which also lets the next row choose offline as a real
        // change.
        EXPECT_EQ(members().state().members[0].status, AIStudioMemberStatus::online);
        click(dialog->cancelButton());
        ASSERT_TRUE(spinUntil([&] { return openDialog<MemberStatusDialog>() == nullptr; }));
        // A toast left from this row would satisfy the next row's wait before its own request had
        // been answered.
        dismissToasts(m_window.get(), row.toast);
        ASSERT_TRUE(spinUntil([&] { return toastTexts().isEmpty(); }));
    }
}

class VirtualHumanDialogTest : public MembersViewTest {
protected:
    // The dialog marks personas that are already members and counts them in its header, so the
    // member list is loaded before it opens. No panel is there to do it.
    VirtualHumanDialog* openAdd()
    {
        finish(members().loadMembers(QString::fromLatin1(kStudioId)));
        VirtualHumanDialog* dialog = openVirtualHumanDialog(m_window.get(), studio(), *m_page);
        EXPECT_TRUE(spinUntil([&] { return dialog->shownCase() == VirtualHumanDialog::Case::list; }));
        return dialog;
    }
    // Query strings of the persona loads, in the order the back end recorded them. The dialog's
    // opening load is among them.
    std::vector<std::string> availableQueries() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_backend.requests(VirtualHumanApiService::kAvailablePath))
            out.push_back(r.query);
        return out;
    }
};

TEST_F(VirtualHumanDialogTest, anAdditionMarksTheCardAndCountsTheMemberBeforeTheServerAnswers)
{
    VirtualHumanDialog* dialog = openAdd();
    EXPECT_EQ(dialog->headerLine(), QStringLiteral("当前工作室：") + studio().name + QStringLiteral("（2 人）"));
    ASSERT_TRUE(dialog->card("vh-sys-2"));
    EXPECT_FALSE(dialog->card("vh-sys-2")->isAdded());
    EXPECT_TRUE(dialog->card("vh-own-1")->isAdded());

    // While this stays false the reply is held, so everything checked before the release is the
    // dialog's own doing.
    std::atomic<bool> release {false};
    m_backend.route("POST", membersPath(), [&release](const Call&) {
        holdUntil(release);
        return Reply::ok({{"id", "member-new"}, {"virtual_human_id", "vh-sys-2"}, {"status", "online"}});
    });
    click(dialog->card("vh-sys-2")->actionButton());
    // The mark, the count of three and the member with a temporary id all appear without waiting,
    // ahead of the reply.
    EXPECT_TRUE(dialog->card("vh-sys-2")->isAdded());
    EXPECT_TRUE(dialog->headerLine().endsWith(QStringLiteral("（3 人）")));
    EXPECT_TRUE(members().state().members.back().id.startsWith(QStringLiteral("temp_vh-sys-2_")));
    release = true;
    ASSERT_TRUE(spinUntil([&] { return toastTexts().contains(QStringLiteral("虚拟人 财经老周 添加成功")); }));
    // The answer swaps the temporary id for the server's, in the same place at the end of the
    // list.
    EXPECT_EQ(members().state().members.back().id, "member-new");
}

TEST_F(VirtualHumanDialogTest, aRefusedAdditionTakesTheMarkBackAndToastsTheBareMessage)
{
    VirtualHumanDialog* dialog = openAdd();
    m_backend.route("POST", membersPath(), [](const Call&) { return Reply::fail(1, "M"); });
    click(dialog->card("vh-sys-3")->actionButton());
    // The toast drops the "Exception: " prefixes that the holder's own message keeps. The
    // provisional member is gone again, which brings the count back to two.
    ASSERT_TRUE(spinUntil([&] { return toastTexts().contains(QStringLiteral("添加失败：添加虚拟人到工作室失败: M")); }));
    EXPECT_EQ(members().state().members.size(), 2u);
    EXPECT_EQ(members().state().errorMessage, "添加虚拟人失败: Exception: 添加虚拟人到工作室失败: Exception: M");
    // The holder's error hides the list until the next load.
    EXPECT_EQ(dialog->shownCase(), VirtualHumanDialog::Case::error);
    // In the error case this button loads again, which clears the error and brings the cards back.
    click(dialog->caseButton());
    ASSERT_TRUE(spinUntil([&] { return dialog->shownCase() == VirtualHumanDialog::Case::list; }));
    EXPECT_FALSE(dialog->card("vh-sys-3")->isAdded());
}

TEST_F(VirtualHumanDialogTest, removingAPendingMemberFromTheDialogSendsNoRequest)
{
    VirtualHumanDialog* dialog = openAdd();
    std::atomic<bool> release {false};
    m_backend.route("POST", membersPath(), [&release](const Call&) {
        holdUntil(release);
        return Reply::fail(1, "M");
    });
    click(dialog->card("vh-sys-2")->actionButton());
    ASSERT_TRUE(dialog->card("vh-sys-2")->isAdded());
    // The second click removes a member that has just a temporary id. The server does not know
    // that id, so the removal is done locally and reported as a success while the addition is
    // still unanswered.
    click(dialog->card("vh-sys-2")->actionButton());
    ASSERT_TRUE(spinUntil([&] { return toastTexts().contains(QStringLiteral("虚拟人 财经老周 移除成功")); }));
    release = true;
    // The held refusal arrives after the removal. Taking the addition back a second time must not
    // cost another member, so the list keeps its original two.
    ASSERT_TRUE(spinUntil([&] { return toastTexts().contains(QStringLiteral("添加失败：添加虚拟人到工作室失败: M")); }));
    for (const auto& r : m_backend.requests())
        EXPECT_NE(r.method, "DELETE");
    EXPECT_EQ(members().state().members.size(), 2u);
}

TEST_F(VirtualHumanDialogTest, typingWithinTheSettleTimeLoadsOnceWithTheLastText)
{
    VirtualHumanDialog* dialog = openAdd();
    // Opening the dialog has already made one query, so later counts are taken relative to this.
    const std::size_t before = availableQueries().size();
    dialog->onSearchChanged(QStringLiteral("ab"));
    dialog->onSearchChanged(QStringLiteral("abc"));
    ASSERT_TRUE(spinUntil([&] { return availableQueries().size() > before; }));
    // The "ab" timer would have fired before the "abc" one.
    ASSERT_EQ(availableQueries().size(), before + 1);
    EXPECT_EQ(availableQueries().back(), "page=0&page_size=20&search_query=abc&available_only=true");
    ASSERT_TRUE(spinUntil([&] { return dialog->shownCase() == VirtualHumanDialog::Case::noMatch; }));
    EXPECT_TRUE(dialog->caseTexts().contains(QStringLiteral("没有找到匹配的虚拟人")));
    // In the no-match case the button drops the search and loads again. The second query therefore
    // has no search_query part.
    click(dialog->caseButton());
    ASSERT_TRUE(spinUntil([&] { return availableQueries().size() == before + 2; }));
    EXPECT_EQ(availableQueries().back(), "page=0&page_size=20&available_only=true");
}

TEST_F(VirtualHumanDialogTest, aFurtherPageIsAskedForOnceWhileItLoads)
{
    std::atomic<bool> release {false};
    m_backend.route("GET", VirtualHumanApiService::kAvailablePath, [&release](const Call& call) {
        // Page 0 is answered at once because openAdd waits for the list. Later pages are held,
        // which keeps the further load pending for as long as the test needs.
        if (call.param("page") != "0")
            holdUntil(release);
        const Json persona = {{"id", "vh-p" + call.param("page")}, {"name", "P"}};
        return Reply::ok({{"virtual_humans", Json::array({persona})}, {"has_more", true}});
    });
    VirtualHumanDialog* dialog = openAdd();
    ASSERT_TRUE(dialog->loadMoreButton());
    click(dialog->loadMoreButton());
    // The button disappears for the duration of the load, so it cannot be clicked twice.
    EXPECT_FALSE(dialog->loadMoreButton());
    // A direct call gets round the missing button and must be ignored as well. The two queries
    // counted below are the opening page and one further page.
    dialog->loadVirtualHumans(true);
    release = true;
    // Since has_more stays true, the button's return marks the end of the load.
    ASSERT_TRUE(spinUntil([&] { return dialog->cards().size() == 2 && dialog->loadMoreButton(); }));
    EXPECT_EQ(availableQueries().size(), 2u);
    // The reply holds just an id and a name, so the title line falls back to a default.
    EXPECT_EQ(dialog->cards()[1]->titleLine(), "专业助手");
}

TEST(MemberTileLooks, theAbilityBadgeToneFollowsTheCounts)
{
    struct Row {
        qint64 total, mounted;
        const char* text;
        QColor colour;
    };
    // The badge follows the same rules as the text helpers: grey without abilities, even if two
    // are reported as mounted, orange when none of four is mounted, and green once some are.
    for (const Row& r : {Row {0, 2, "0/0", QColor(0x8E, 0x8E, 0x93)}, Row {4, 0, "0/4", QColor(0xFF, 0x95, 0x00)},
                         Row {4, 3, "3/4", QColor(0x34, 0xC7, 0x59)}}) {
        StudioMember m = sampleMember("m1");
        m.totalCapabilities = r.total;
        m.mountedCapabilities = r.mounted;
        StudioMemberTile tile(m, false, {}, nullptr);
        EXPECT_EQ(tile.abilityBadgeText(), r.text);
        EXPECT_EQ(tile.abilityBadgeColour(), r.colour);
        MemberAbilityChip chip(m);
        // With a total of zero there is no share to draw, so the chip leaves out its bar.
        EXPECT_EQ(chip.showsBar(), r.total > 0);
    }
    EXPECT_EQ(MemberAbilityChip(sampleMember("m0")).text(), "0/0 个能力");
}

TEST(MemberAvatarLooks, aStackShowsThreeAvatarsAndCountsTheOthersInItsBadge)
{
    std::vector<StudioMember> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(sampleMember(QString::number(i)));
    // Takes three of the five through the name fallbacks: nickname, then persona name, then
    // "Unknown".
    five[1].nickname.reset();
    five[1].virtualHuman = VirtualHumanSummary {.name = "小新"};
    five[2].nickname.reset();
    MemberAvatarStack stack(five, 3, 40, 0.33);
    ASSERT_EQ(stack.avatars().size(), 3u);
    ASSERT_TRUE(stack.badge());
    EXPECT_EQ(stack.badge()->accessibleName(), "+2");
    EXPECT_EQ(stack.badge()->toolTip(), "还有 2 个成员");
    EXPECT_EQ(stack.avatars()[0]->toolTip(), "成员");
    EXPECT_EQ(stack.avatars()[1]->toolTip(), "小新");
    EXPECT_EQ(stack.avatars()[2]->toolTip(), "Unknown");
    const int step = stack.avatars()[1]->x() - stack.avatars()[0]->x();
    // Neighbours overlap by a third: 40 * (1 - 0.33) = 26.8 pixels from one to the next, with one
    // pixel of slack for rounding.
    EXPECT_NEAR(step, 40 * (1 - 0.33), 1);
    // One full avatar, two steps and two extra pixels make 40 + 53.6 + 2 = 95.6.
    EXPECT_NEAR(stack.sizeHint().width(), 40 + 2 * 40 * (1 - 0.33) + 2, 1.5);

    // Exactly as many members as places leaves nothing to count, so there is no badge. The third
    // has neither nickname nor persona, so its picture is the placeholder.
    MemberAvatarStack three({five[0], five[1], five[2]}, 3, 32, 0.33);
    EXPECT_FALSE(three.badge());
    EXPECT_EQ(three.avatars()[2]->findChild<MemberPicture*>()->content(), MemberPicture::Content::placeholder);
}

TEST(MemberAvatarLooks, initialsAvatarsPaintTheirInitialOnItsPaletteColour)
{
    EXPECT_EQ(StudioInitialsAvatar("alpha", 60, 16).initial(), "A");
    EXPECT_EQ(StudioInitialsAvatar("alpha", 60, 16).fillColor(), QColor("#2C3E50"));
    EXPECT_EQ(StudioInitialsAvatar(" ", 60, 16).fillColor(), QColor("#2ECC71"));
    const QImage painted = [] {
        StudioInitialsAvatar avatar("云", 60, 16);
        return avatar.grab().toImage();
    }();
    // Sampled near the left edge at half height, away from the rounded corners and the initial, so
    // the pixel shows the plain fill.
    EXPECT_EQ(painted.pixelColor(4, 30), QColor("#34495E"));
}

TEST(StudioOverviewLooks, theTeamOverviewListsFiveMembersAndLinksTheRest)
{
    // Five members just fit. The sixth is the first to need the row that links to the rest, while
    // the list itself stays at five.
    for (const int count : {5, 6}) {
        Studio studio;
        studio.name = "测试工作室";
        for (int i = 0; i < count; ++i)
            studio.members.push_back(sampleMember(QString::number(i), QStringLiteral("成员%1").arg(i)));
        studio.members[0].status = AIStudioMemberStatus::offline;
        int viewMembers = 0;
        StudioOverviewPanel panel(studio, [&] { ++viewMembers; }, {});
        EXPECT_EQ(panel.teamRowNames().size(), 5);
        EXPECT_EQ(panel.teamRowNames().front(), "成员0");
        const OverviewStatCard* members = panel.statCards()[0];
        EXPECT_EQ(members->data().value, QString::number(count));
        // The first member was set offline, so one fewer than the total is online: 4 of 5, then 5
        // of 6.
        EXPECT_EQ(members->data().subtitle, QStringLiteral("%1人在线").arg(count - 1));
        EXPECT_TRUE(members->isTappable());
        EXPECT_FALSE(panel.statCards()[2]->isTappable());
        if (count == 5) {
            EXPECT_FALSE(panel.moreMembersRow());
            continue;
        }
        ASSERT_TRUE(panel.moreMembersRow());
        EXPECT_EQ(panel.moreMembersRow()->accessibleName(), "还有 1 个成员");
        // The row gets its place and size from the panel's layout, so the panel is sized and shown
        // before the click.
        panel.resize(1000, 900);
        panel.show();
        // A click near the corner suffices, as the whole row acts as the link.
        QTest::mouseClick(panel.moreMembersRow(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(viewMembers, 1);
    }
}

TEST(StudioOverviewLooks, onlyTheTappableFiguresAreStatCardsAndTheyStartWithoutHover)
{
    Studio studio;
    studio.name = "测试工作室";
    // Both callbacks are given here, so a figure that is not tappable is so by its kind and not
    // for want of a handler.
    StudioOverviewPanel panel(studio, [] {}, [] {});
    const QList<StudioStatCard*> cards = panel.findChildren<StudioStatCard*>();
    ASSERT_EQ(cards.size(), 2);
    QStringList titles;
    // The two widgets found by type must correspond to the tappable figures, which are told apart
    // by their own flag and named by title.
    for (const OverviewStatCard* card : panel.statCards())
        if (card->isTappable())
            titles << card->data().title;
    EXPECT_EQ(titles, QStringList({QStringLiteral("团队成员"), QStringLiteral("完成任务")}));
    for (StudioStatCard* card : cards) {
        EXPECT_FALSE(card->isHovered());
        // Enter and leave are sent directly, so the result does not depend on where the real
        // pointer is. sendEvent delivers at once, which lets the hover state be read on the next
        // line.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(card, &enter);
        EXPECT_TRUE(card->isHovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        EXPECT_FALSE(card->isHovered());
    }
}

} // namespace
} // namespace ltt::studio::test
