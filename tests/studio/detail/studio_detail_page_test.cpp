/*
 * Drives the studio detail page against the local back end, from the sidebar's figures to loading,
 * retrying and deleting. Tests open the page through `openPage`, wait until it shows the
 * workspace, then act through its header, sidebar or settings tab and check both the page and the
 * requests the back end recorded. The page's navigation callback only appends to `m_went`, so
 * leaving the page is seen as an entry there. Loads and deletes finish on the event loop, which is
 * why outcomes are awaited with `spinUntil` before they are checked.
 */
#include "detail_fixture.h"

#include "studio/members/ui/members_panel.h"
#include "studio/studios/ui/detail/studio_detail_page.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/tasks/board/studio_tasks_tab.h"
#include "studio/tasks/global_task_cubit.h"
#include "studio/tasks/global_task_selection.h"

#include "kit/studio_palette.h"

namespace ltt::studio::test {
namespace {

using backend::Json;

// Builds a studio in memory with the online members first: `studioWith(2, 3)` gives ids "0" to
// "4", of which "0" and "1" are online.
Studio studioWith(int online, int offline)
{
    Studio s;
    s.name = QStringLiteral("测试");
    s.createdAt = QDateTime::currentDateTime();
    for (int i = 0; i < online + offline; ++i) {
        StudioMember m;
        m.id = QString::number(i);
        m.status = i < online ? AIStudioMemberStatus::online : AIStudioMemberStatus::offline;
        s.members.push_back(m);
    }
    return s;
}

TEST(WorkspaceSidebarFigures, activeMembersInThePrimaryColourAndTheAgeInDaysWeeksOrTheDate)
{
    // The figure is online over total, so 2 online and 3 offline read "2/5". The primary colour
    // needs at least one member online; "0/5" and the empty "0/0" both go without it.
    const struct {
        int online;
        int offline;
        const char* figure;
        bool primary;
    } members[] = {{2, 3, "2/5", true}, {0, 5, "0/5", false}, {0, 0, "0/0", false}};
    for (const auto& c : members) {
        const WorkspaceSidebar sidebar(studioWith(c.online, c.offline), WorkspacePanel::overview, {}, {});
        EXPECT_EQ(sidebar.memberFigure(), QString::fromLatin1(c.figure));
        EXPECT_EQ(sidebar.memberFigureColour() == accentBlue(), c.primary) << c.figure;
    }
    // One `now` serves as both the base and the reference, so the ages are exact and the clock
    // moving on during the test cannot shift them.
    const QDateTime now = QDateTime::currentDateTime();
    // Under 7 days the age is in days, and from 7 to 29 in whole weeks rounded down: 29 / 7 gives
    // 4. At 30 days the date itself is shown.
    EXPECT_EQ(formatStudioAge(now.addDays(-6), now), QStringLiteral("6天前"));
    EXPECT_EQ(formatStudioAge(now.addDays(-7), now), QStringLiteral("1周前"));
    EXPECT_EQ(formatStudioAge(now.addDays(-29), now), QStringLiteral("4周前"));
    // The expected date is put together from plain integers, so month and day carry no leading
    // zero.
    const QDate thirty = now.addDays(-30).date();
    EXPECT_EQ(formatStudioAge(now.addDays(-30), now),
              QStringLiteral("%1/%2/%3").arg(thirty.year()).arg(thirty.month()).arg(thirty.day()));
}

class StudioDetailPageTest : public DetailTest {
protected:
    // Without a panel the page picks its own, which the retry test expects to be the overview. The
    // page is returned while its first load may still be running; call `waitForWorkspace` before
    // touching the panels.
    StudioDetailPage* openPage(std::optional<WorkspacePanel> panel = std::nullopt)
    {
        m_detail = new StudioDetailPage({QString::fromLatin1(kStudioId), panel},
                                        [this](const QString& path, const QVariant& extra) {
                                            // Navigation is recorded, not carried out, so the page
                                            // stays alive for the checks that follow.
                                            m_went.emplace_back(path, extra.toMap());
                                        },
                                        m_window.get());
        m_detail->resize(m_window->size());
        m_detail->show();
        return m_detail;
    }
    void waitForWorkspace()
    {
        ASSERT_TRUE(ltt::test::spinUntil([&] { return m_detail->shownCase() == StudioDetailPage::Case::workspace; }));
    }
    void TearDown() override
    {
        // The page goes before the base fixture is torn down. Deleting through the `QPointer` also
        // covers the test that has already deleted the page, as the pointer is then null.
        delete m_detail.data();
        DetailTest::TearDown();
    }

    QPointer<StudioDetailPage> m_detail;
    std::vector<std::pair<QString, QVariantMap>> m_went;
};

TEST_F(StudioDetailPageTest, theTasksPanelIsTheStudiosTaskTabListingOnlyItsTasks)
{
    // The selection state is reached through a static call and not through the page, so it is
    // emptied first to keep an earlier selection from affecting this list.
    GlobalTaskSelectionState::clear();
    openPage(WorkspacePanel::tasks);
    waitForWorkspace();
    auto* tab = qobject_cast<tasks::StudioTasksTab*>(m_detail->panelBody());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->studioId(), QString::fromLatin1(kStudioId));
    // Waiting for a non-empty list matters as much as waiting for the load to end: the loop below
    // would pass without checking anything if there were no tasks.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !tab->tasks().empty() && !tab->taskCubit().state().isLoading; }));
    for (const GlobalTask& task : tab->tasks())
        EXPECT_EQ(task.assignments.at(0).studioId, QString::fromLatin1(kStudioId)) << task.id.toStdString();
    const auto lists = sent("GET", GlobalTaskApiService::kBasePath);
    // Exactly one list request means the studio filter was in the first query, not added by a
    // second load.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].query.find(std::string("assigned_studio_id=") + kStudioId), std::string::npos);
}

TEST_F(StudioDetailPageTest, theInitialPanelOpensAndTheHeadersSettingsButtonLeadsToTheSettingsTab)
{
    openPage(WorkspacePanel::members);
    waitForWorkspace();
    EXPECT_EQ(m_detail->currentPanel(), WorkspacePanel::members);
    EXPECT_TRUE(qobject_cast<MembersPanel*>(m_detail->panelBody()));
    // The header button and the sidebar have to agree: after this click the panel, the body widget
    // and the marked entry, the last of four, all stand for settings.
    click(m_detail->header()->settingsButton());
    EXPECT_EQ(m_detail->currentPanel(), WorkspacePanel::settings);
    EXPECT_EQ(m_detail->panelBody(), m_detail->settingsTab());
    const auto items = m_detail->sidebar()->navItems();
    // Must stop the test on failure, since the entries are indexed next.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[3]->isCurrent());
    click(items[0]);
    EXPECT_EQ(m_detail->currentPanel(), WorkspacePanel::overview);
    // The member list is fetched asynchronously, so its request is waited for, not expected at
    // once.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !sent("GET", studioPath("/members")).empty(); }));
}

TEST_F(StudioDetailPageTest, aRefusedFirstLoadShowsTheErrorViewAndRetrySelectsAgain)
{
    // The route has to be refused before the page opens, because opening starts the load.
    refuse("GET", studioPath(), "服务暂不可用");
    openPage();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_detail->shownCase() == StudioDetailPage::Case::error; }));
    // Only the ending is compared, which leaves room for text placed in front of the back end's
    // message.
    EXPECT_TRUE(m_detail->shownError().endsWith(QStringLiteral("服务暂不可用")));
    // The error view joins the page's layout and shows on the next turn of the event loop.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return buttonWithText(m_detail, QStringLiteral("重试")) != nullptr; }));
    // The failure belongs in the error view alone, so no toast may repeat its message.
    for (const QString& t : toastTexts())
        EXPECT_FALSE(t.contains(QStringLiteral("服务暂不可用"))) << t.toStdString();

    // The refusal replaced only the route's answer, so the studio's record can still be read from
    // the store. It is captured by value for the new route, which has to be in place before retry
    // is pressed.
    Json stored;
    for (const Json& s : backend::StudioRoutes::studios(m_backend))
        if (s.value("id", std::string()) == kStudioId)
            stored = s;
    m_backend.route("GET", studioPath(), [stored](const backend::Call&) { return backend::Reply::ok(stored); });
    click(m_detail->retryButton());
    waitForWorkspace();
    EXPECT_EQ(m_detail->currentPanel(), WorkspacePanel::overview);
}

TEST_F(StudioDetailPageTest, deletingFromTheSettingsTabGoesBackToTheStudioSegment)
{
    openPage(WorkspacePanel::settings);
    waitForWorkspace();
    StudioSettingsTab* tab = m_detail->settingsTab();
    ASSERT_TRUE(tab);
    // Opening the confirmation deletes nothing; the DELETE goes out when its button, found by
    // text, is clicked.
    QWidget* confirmation = tab->dangerZone()->confirmDelete();
    click(buttonWithText(confirmation, QStringLiteral("确认删除")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_went.empty(); }));
    EXPECT_EQ(sent("DELETE", studioPath()).size(), 1u);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("工作室已删除")));
    EXPECT_EQ(m_went[0].first, QStringLiteral("/ai_studio_v2"));
    EXPECT_EQ(m_went[0].second.value(QStringLiteral("activeSegment")).toString(), QStringLiteral("studios"));
    // After the delete the cubit must no longer hold the deleted studio as its selection.
    EXPECT_FALSE(m_detail->cubit().state().selectedStudioId);
}

// Two deletes run on one page. The first is refused while the page is open and must leave a toast
// and no navigation; the second is still pending when the page is destroyed and must leave
// neither.
TEST_F(StudioDetailPageTest, aRefusedDeleteStaysAndLeavingDuringADeleteShowsNothing)
{
    refuse("DELETE", studioPath(), "M");
    openPage(WorkspacePanel::settings);
    waitForWorkspace();
    (void)m_detail->settingsTab()->dangerZone()->deleteStudioAndLeave();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toastTexts().contains(QStringLiteral("删除工作室失败，请稍后重试")); }));
    EXPECT_TRUE(m_went.empty());

    auto released = std::make_shared<std::atomic<bool>>(false);
    holdRefusing("DELETE", studioPath(), released);
    // Taken after the first refusal's toast, so that a toast from the second delete would show up
    // as a higher count.
    const int before = int(toastTexts().size());
    (void)m_detail->settingsTab()->dangerZone()->deleteStudioAndLeave();
    // The count includes the delete refused earlier, so 2 means the second one has reached the
    // back end and is being held.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return sent("DELETE", studioPath()).size() == 2; }));
    // Becomes null when the cubit is destroyed; the wait below uses this to know that nothing
    // keeps the cubit alive any longer.
    QPointer<AIStudioCubit> cubit = &m_detail->cubit();
    // The page has to go before the answer is released on the next line, or the refusal could
    // still find it open.
    delete m_detail.data();
    *released = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !cubit; }));
    m_backend.clearRequests();
    // A full load through the other holder runs the event loop for a whole round trip, giving a
    // stray toast or navigation the time to appear before the final checks.
    finish(m_page->detailCubit().loadStudio(QString::fromLatin1(kStudioId)));
    EXPECT_EQ(int(toastTexts().size()), before);
    EXPECT_TRUE(m_went.empty());
}

} // namespace
} // namespace ltt::studio::test
