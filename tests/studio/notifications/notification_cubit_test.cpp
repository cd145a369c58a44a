/*
 * Drives the notification holder against the local back end and checks the state it ends in, the
 * states it emitted on the way and the requests the back end recorded. NotificationRoutes plays
 * the other side: it adds or clears stored notifications, refuses an operation, or holds an answer
 * back so that two calls overlap. finish() runs a call to its end on the event loop, so a held
 * answer has to be released before its own task is finished. m_states grows from set-up on, which
 * is why some tests clear it just before the call they look at.
 */
#include "notification_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

using backend::NotificationRoutes;
using test::finish;

// TEST_F takes the suite name from the fixture class, so this subclass adds a name and nothing
// else; the holder, m_states and the request helpers come from NotificationTest.
class NotificationCubitTest : public test::NotificationTest {};

TEST_F(NotificationCubitTest, refreshLoadsTheNewestPageAndRemembersItsFirstId)
{
    finish(m_cubit->refresh());
    const NotificationListState& s = m_cubit->state();
    // The back end's own list is the reference for order and total: its first entry is the newest,
    // and its size is larger than the 20 rows of one page, hence hasMore.
    const backend::Json stored = NotificationRoutes::notifications(m_backend, demoUser());
    ASSERT_EQ(s.notifications.size(), 20u);
    EXPECT_EQ(s.totalCount, qint64(stored.size()));
    EXPECT_TRUE(s.hasMore);
    EXPECT_EQ(s.notifications.front().id.toStdString(), stored[0]["id"].get<std::string>());
    EXPECT_EQ(s.lastNotificationId, s.notifications.front().id);
    EXPECT_EQ(s.unreadCount, 5);
    EXPECT_FALSE(s.isLoading);
    // The reset shows an empty list while the page loads.
    ASSERT_GE(m_states.size(), 2u);
    EXPECT_TRUE(m_states.front().notifications.empty());
}

TEST_F(NotificationCubitTest, refreshWithoutNotificationsEndsEmptyWithoutALastId)
{
    NotificationRoutes::clear(m_backend, demoUser());
    finish(m_cubit->refresh());
    EXPECT_TRUE(m_cubit->state().isEmpty());
    EXPECT_FALSE(m_cubit->state().hasMore);
    EXPECT_FALSE(m_cubit->state().lastNotificationId.has_value());
    EXPECT_FALSE(m_cubit->state().hasNewNotifications);
}

// The seed has 5 unread notifications, so 20 more make 25: page 1 brings 20, page 2 the remaining
// 5, and nothing is left after that. The filter has to travel with page 2 as well, or read
// notifications would be appended to the unread list.
TEST_F(NotificationCubitTest, theUnreadListAndItsNextPageBothAskForUnreadOnly)
{
    addUnread(20);
    finish(m_cubit->loadNotifications(false));
    finish(m_cubit->loadMore());
    const auto requests = requestsOf();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "page=1&page_size=20&is_read=false&sort_by=created_at&sort_order=desc");
    EXPECT_EQ(requests[1].query, "page=2&page_size=20&is_read=false&sort_by=created_at&sort_order=desc");
    EXPECT_EQ(m_cubit->state().notifications.size(), 25u);
    EXPECT_EQ(m_cubit->state().currentPage, 2);
    EXPECT_EQ(m_cubit->state().readFilter, std::optional<bool>(false));
    EXPECT_FALSE(m_cubit->state().hasMore);
}

TEST_F(NotificationCubitTest, loadMoreSendsNothingWithoutMorePagesOrWhileOneLoads)
{
    // The 5 seeded unread rows fit on one page, so hasMore is false and the following loadMore
    // must end without a request.
    finish(m_cubit->loadNotifications(false));
    ASSERT_FALSE(m_cubit->state().hasMore);
    finish(m_cubit->loadMore());
    EXPECT_EQ(requestsOf().size(), 1u);

    finish(m_cubit->loadNotifications());
    // Holding page 2 keeps the first loadMore under way while the second one is called.
    NotificationRoutes::hold(m_backend, "list-page-2", true);
    auto first = m_cubit->loadMore();
    ASSERT_TRUE(m_cubit->state().isLoadingMore);
    // This ends although page 2 is still held, so the second call returns at once instead of
    // waiting for the first.
    finish(m_cubit->loadMore());
    NotificationRoutes::hold(m_backend, "list-page-2", false);
    finish(std::move(first));
    // One request for the unread list, one for the unfiltered list and one for page 2; neither of
    // the two idle loadMore calls adds to them.
    EXPECT_EQ(requestsOf().size(), 3u);
    EXPECT_FALSE(m_cubit->state().isLoadingMore);
}

TEST_F(NotificationCubitTest, aNextPageThatAnswersAfterARefreshIsDropped)
{
    finish(m_cubit->loadNotifications());
    const QStringList firstPage = idsOf(m_cubit->state().notifications);
    NotificationRoutes::hold(m_backend, "list-page-2", true);
    auto more = m_cubit->loadMore();
    // Waits until the back end has recorded the page 2 request, so that the refresh starts while
    // that request is really out and its answer is the late one.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf().size() == 2u; }));
    finish(m_cubit->refresh());
    NotificationRoutes::hold(m_backend, "list-page-2", false);
    finish(std::move(more));
    const NotificationListState& s = m_cubit->state();
    // The late rows are not appended, and the page number stays at 1 with hasMore set, so a later
    // loadMore asks for page 2 again. The loading flag has to be down too, or that loadMore would
    // be refused as a second one.
    EXPECT_EQ(idsOf(s.notifications), firstPage);
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_TRUE(s.hasMore);
    EXPECT_FALSE(s.isLoadingMore);
}

// The same overlap as with a refresh, but here the list changes its filter: page 2 of the
// unfiltered list must not end up under the unread rows. With 25 unread notifications the unread
// list has a second page of its own, so the two could be confused by page number alone.
TEST_F(NotificationCubitTest, aNextPageThatAnswersAfterATabSwitchIsDropped)
{
    addUnread(20);
    finish(m_cubit->loadNotifications());
    NotificationRoutes::hold(m_backend, "list-page-2", true);
    auto more = m_cubit->loadMore();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf().size() == 2u; }));
    finish(m_cubit->loadNotifications(false));
    const QStringList unreadPage = idsOf(m_cubit->state().notifications);
    NotificationRoutes::hold(m_backend, "list-page-2", false);
    finish(std::move(more));
    EXPECT_EQ(idsOf(m_cubit->state().notifications), unreadPage);
    EXPECT_EQ(m_cubit->state().readFilter, std::optional<bool>(false));
    EXPECT_FALSE(m_cubit->state().isLoadingMore);
}

// The last id marks the newest notification known from the unfiltered list. A filtered page must
// leave it alone, since its first row is the newest unread one and not the newest of the whole
// list.
TEST_F(NotificationCubitTest, unreadCountsSendTheLastIdOfAnUnfilteredFirstPageOnly)
{
    // No list has been loaded yet, so there is no last id and the query stays empty.
    finish(m_cubit->refreshUnreadCounts());
    finish(m_cubit->loadNotifications());
    const QString newest = *m_cubit->state().lastNotificationId;
    // Arrives after the last id was taken, so the back end can report it as new; it also lifts the
    // unread count from 5 to 6.
    addUnread(1);
    finish(m_cubit->loadNotifications(false));
    EXPECT_EQ(m_cubit->state().lastNotificationId, newest);
    finish(m_cubit->refreshUnreadCounts());
    const auto counts = requestsOf("/unread-count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].query, "");
    EXPECT_EQ(counts[1].query, "last_notification_id=" + newest.toStdString());
    EXPECT_EQ(m_cubit->state().unreadCount, 6);
    EXPECT_TRUE(m_cubit->state().hasNewNotifications);
    EXPECT_FALSE(m_cubit->state().isLoading);
}

TEST_F(NotificationCubitTest, hasNewRaisesTheFlagAndTheNextFirstPageLowersIt)
{
    finish(m_cubit->loadNotifications());
    // The id sent is that of the newest notification, so nothing counts as new until one is added.
    finish(m_cubit->refreshUnreadCounts());
    EXPECT_FALSE(m_cubit->state().hasNewNotifications);
    const std::string added = NotificationRoutes::add(m_backend, demoUser(), {{"title", "新通知"}});
    finish(m_cubit->refreshUnreadCounts());
    EXPECT_TRUE(m_cubit->state().hasNewNotifications);
    finish(m_cubit->loadNotifications());
    EXPECT_FALSE(m_cubit->state().hasNewNotifications);
    EXPECT_EQ(m_cubit->state().lastNotificationId, QString::fromStdString(added));
}

TEST_F(NotificationCubitTest, deletingCountsTheUnreadOnesItRemoves)
{
    finish(m_cubit->loadNotifications());
    const NotificationListState before = m_cubit->state();
    QStringList ids;
    // Picks the first unread row and then the first read one, so ids[0] is unread and ids[1] is
    // read. Deleting both lowers the total by 2 but the unread count by 1.
    for (const bool read : {false, true}) {
        // The break leaves this inner loop alone; the outer loop goes on to look for the read row.
        for (const StudioNotification& n : before.notifications) {
            if (n.isRead == read) {
                ids << n.id;
                break;
            }
        }
    }
    ASSERT_EQ(ids.size(), 2);
    finish(m_cubit->deleteNotifications(ids));
    const NotificationListState& after = m_cubit->state();
    EXPECT_EQ(after.totalCount, before.totalCount - 2);
    EXPECT_EQ(after.unreadCount, before.unreadCount - 1);
    EXPECT_EQ(after.notifications.size(), before.notifications.size() - 2);
    // The ids go out as JSON strings in the order they were passed in.
    EXPECT_EQ(requestsOf("/delete").at(0).json(), backend::Json::parse(R"({"notification_ids": [")" + ids[0].toStdString()
                                                                          + R"(", ")" + ids[1].toStdString() + R"("]})"));
    EXPECT_EQ(NotificationRoutes::notifications(m_backend, demoUser()).size(), std::size_t(before.totalCount - 2));
}

TEST_F(NotificationCubitTest, aRefusedDeleteKeepsTheRowAndReportsOnce)
{
    finish(m_cubit->loadNotifications());
    const NotificationListState before = m_cubit->state();
    NotificationRoutes::refuse(m_backend, "delete", "通知正在处理中");
    // Drops the states of the load, so that errors() sees the delete and nothing else.
    m_states.clear();
    finish(m_cubit->deleteNotifications({before.notifications.front().id}));
    EXPECT_EQ(m_cubit->state().notifications, before.notifications);
    EXPECT_EQ(m_cubit->state().totalCount, before.totalCount);
    // errors() takes one text from each state that carries one, so a second state with the same
    // message would show up as a second entry. The final state has none: the message is passed on
    // once and then gone.
    EXPECT_EQ(errors(), std::vector<std::string> {"Exception: 网络请求失败: Exception: 删除通知失败: 通知正在处理中"});
    EXPECT_FALSE(m_cubit->state().errorMessage.has_value());
}

TEST_F(NotificationCubitTest, failureTextsNestTheOperationsText)
{
    // One refused operation: the name NotificationRoutes::refuse() knows it by, the message the
    // back end gives, the call that runs into it and the full text expected. That text is built
    // from the outside in: the network prefix, the operation's own text, then the back end's
    // message.
    struct Row {
        const char* operation;
        const char* message;
        std::function<QCoro::Task<>()> call;
        const char* expected;
    };
    finish(m_cubit->loadNotifications());
    const QString id = m_cubit->state().notifications.front().id;
    const std::vector<Row> rows = {
        {"list", "服务繁忙", [&] { return m_cubit->loadNotifications(); },
         "Exception: 网络请求失败: Exception: 获取通知列表失败: 服务繁忙"},
        {"mark-read", "已读失败", [&] { return m_cubit->markAsRead({id}); },
         "Exception: 网络请求失败: Exception: 标记通知已读失败: 已读失败"},
        {"mark-all", "不行", [&] { return m_cubit->markAllAsRead(); },
         "Exception: 网络请求失败: Exception: 标记所有通知已读失败: 不行"},
        {"counts", "忙", [&] { return m_cubit->refreshUnreadCounts(); },
         "Exception: 网络请求失败: Exception: 获取未读数量失败: 忙"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        NotificationRoutes::refuse(m_backend, row.operation, row.message);
        // Without this the texts of the earlier rows would still be in errors(), and the single
        // expected entry would not match.
        m_states.clear();
        const NotificationListState before = m_cubit->state();
        finish(row.call());
        EXPECT_EQ(errors(), std::vector<std::string> {row.expected});
        EXPECT_EQ(m_cubit->state().notifications, before.notifications);
        NotificationRoutes::refuse(m_backend, row.operation, "");
    }
}

TEST_F(NotificationCubitTest, aRefusalWithoutMessageReadsTheFailureTextAlone)
{
    // Replaces the route's handler with one whose answer has a code but no message, so the
    // expected text stops right after the operation's own part.
    m_backend.route("POST", std::string(kPath) + "/mark-read",
                    [](const backend::Call&) {
                        backend::Reply refusal;
                        refusal.body = R"({"code": 3})";
                        return refusal;
                    });
    finish(m_cubit->markAsRead({"1"}));
    EXPECT_EQ(errors(), std::vector<std::string> {"Exception: 网络请求失败: Exception: 标记通知已读失败: "});
}

TEST_F(NotificationCubitTest, aPageThatDoesNotReadFailsWithTheReadingError)
{
    m_backend.route("GET", kPath, [](const backend::Call&) {
        return backend::Reply::ok(backend::Json {{"notifications", {{{"id", 1}, {"title", 5}}}}});
    });
    finish(m_cubit->loadNotifications());
    // The reading error follows the network prefix directly; the operation's text seen with
    // refusals is not in between. One bad title fails the whole page, so no rows are shown.
    EXPECT_EQ(errors(), std::vector<std::string> {"Exception: 网络请求失败: \"title\" is not a string"});
    EXPECT_TRUE(m_cubit->state().isEmpty());
}

TEST_F(NotificationCubitTest, markingReadKeepsTheRowAndDropsItFromTheUnreadView)
{
    finish(m_cubit->loadNotifications(false));
    const NotificationListState before = m_cubit->state();
    const QString id = before.notifications.front().id;
    finish(m_cubit->markAsRead({id}));
    const NotificationListState& after = m_cubit->state();
    EXPECT_EQ(after.notifications.size(), before.notifications.size());
    EXPECT_TRUE(after.notifications.front().isRead);
    EXPECT_TRUE(after.notifications.front().readAt.has_value());
    // The row stays in notifications, now marked read, while visibleNotifications() applies the
    // unread filter and leaves it out: 5 rows are held and 4 are visible.
    EXPECT_EQ(after.visibleNotifications().size(), before.notifications.size() - 1);
    EXPECT_EQ(after.unreadCount, before.unreadCount - 1);
}

// Pages are counted over the back end's current list, so rows that leave it move the later ones
// up. Of 45 rows 20 are loaded and 2 leave; the rows at indexes 20 and 21 move to 18 and 19, and a
// plain page 2, starting at index 20, would miss them.
TEST_F(NotificationCubitTest, theNextPageAfterRowsLeftTheListSkipsNoneAndRepeatsNone)
{
    struct Row {
        const char* name;
        std::optional<bool> filter;
        bool markRead; // else delete
    };
    const Row rows[] = {{"deleted from every notification", std::nullopt, false}, {"read in the unread list", false, true}};
    for (const Row& row : rows) {
        // Each case starts from its own 45 notifications, without the seed or what the previous
        // case left behind.
        NotificationRoutes::clear(m_backend, demoUser());
        addUnread(45);
        finish(m_cubit->loadNotifications(row.filter));
        ASSERT_EQ(m_cubit->state().notifications.size(), 20u) << row.name;
        const QStringList leaving {m_cubit->state().notifications[2].id, m_cubit->state().notifications[9].id};
        if (row.markRead)
            finish(m_cubit->markAsRead(leaving));
        else
            finish(m_cubit->deleteNotifications(leaving));
        // The bound keeps a hasMore that stays set from looping forever; 45 rows need far fewer
        // than five further pages.
        for (int i = 0; i < 5 && m_cubit->state().hasMore; ++i)
            finish(m_cubit->loadMore());
        QStringList shown;
        // Reads the visible rows because, in the unread case, the two marked rows are still held
        // in notifications.
        for (const StudioNotification& n : m_cubit->state().visibleNotifications())
            shown << n.id;
        EXPECT_EQ(shown.size(), 43) << row.name;
        // A set folds equal ids together, so it is as large as the list just when no id occurs
        // twice.
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << row.name << ": none repeated";
        EXPECT_FALSE(shown.contains(leaving[0])) << row.name;
    }
}

TEST_F(NotificationCubitTest, markAllReadsEveryRowAndSendsNothingAtZero)
{
    finish(m_cubit->loadNotifications(false));
    finish(m_cubit->markAllAsRead());
    EXPECT_EQ(m_cubit->state().unreadCount, 0);
    EXPECT_TRUE(m_cubit->state().visibleNotifications().empty());
    EXPECT_EQ(requestsOf("/mark-all-as-read").at(0).json(), backend::Json::object());
    // The unread count is 0 by now, so this call ends without a second request.
    finish(m_cubit->markAllAsRead());
    EXPECT_EQ(requestsOf("/mark-all-as-read").size(), 1u);
}

TEST_F(NotificationCubitTest, showAllClearsTheFilterBeforeLoading)
{
    finish(m_cubit->loadNotifications(false));
    m_states.clear();
    finish(m_cubit->showAll());
    ASSERT_FALSE(m_states.empty());
    // The first state emitted already has no filter, before the page has arrived.
    EXPECT_FALSE(m_states.front().readFilter.has_value());
    EXPECT_EQ(requestsOf().back().query, "page=1&page_size=20&sort_by=created_at&sort_order=desc");
}

// The request is out when the holder closes. Its task must still run to its end, which finish()
// checks, but the answer may not alter the state.
TEST_F(NotificationCubitTest, aHolderClosedDuringARequestChangesNothing)
{
    NotificationRoutes::hold(m_backend, "list", true);
    auto load = m_cubit->loadNotifications();
    // A copy taken just before closing, with the load still under way, so even a change of the
    // loading flag afterwards would show.
    const NotificationListState atClose = m_cubit->state();
    m_cubit->close();
    NotificationRoutes::hold(m_backend, "list", false);
    finish(std::move(load));
    EXPECT_EQ(m_cubit->state(), atClose);
}

TEST_F(NotificationCubitTest, aCompletingDemoTaskAddsATaskCompletedNotification)
{
    const std::size_t before = NotificationRoutes::notifications(m_backend, demoUser()).size();
    const ltt::TokenApiClient client(demoToken());
    // The seeded task in progress needs three reads to reach 100.
    for (int i = 0; i < 3; ++i)
        (void)ltt::test::awaitTask(client.get(QStringLiteral("/api/v1/ai/global-tasks/tasks/4")));
    const backend::Json after = NotificationRoutes::notifications(m_backend, demoUser());
    ASSERT_EQ(after.size(), before + 1);
    // The list is newest first, so the notification added by the finished task is at index 0, in
    // the back end's list and then in the holder's.
    EXPECT_EQ(after[0]["type"], "task_completed");
    EXPECT_EQ(after[0]["task"]["title"], "连载小说第三章");
    finish(m_cubit->loadNotifications());
    finish(m_cubit->refreshUnreadCounts());
    EXPECT_EQ(m_cubit->state().notifications.front().type, NotificationType::taskCompleted);
}

} // namespace
} // namespace ltt::studio
