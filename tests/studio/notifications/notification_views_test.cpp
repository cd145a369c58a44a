/*
 * Drives the notification bell, centre, rows and detail dialog with real clicks against a local
 * backend, and checks both what is shown and which requests were sent. A test usually changes the
 * backend, lets the cubit fetch the change, then reads the widgets that follow the cubit's state.
 * A tap only starts a request, so tests spin until the state settles, whereas calls made on the
 * cubit directly are waited for with finish(). Replies can be held back to look at a loading
 * state, and must be released before the call is waited for. The expected counts rest on the
 * seeded list of 23 notifications, 5 of them unread.
 */
#include "notification_fixture.h"

#include "kit/app_text.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "kit/toasts.h"
#include "studio/notifications/ui/notification_detail_dialog.h"
#include "studio/notifications/ui/notification_parts.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

using backend::NotificationRoutes;
using test::finish;

// Visibility is judged relative to the root, so a text counts when neither it nor a parent below
// the root is hidden, even if the root itself isn't on screen.
QStringList shownTexts(const QWidget* root)
{
    QStringList out;
    for (const AppText* text : root->findChildren<AppText*>()) {
        if (text->isVisibleTo(root))
            out << text->text();
    }
    return out;
}

// Sends a press and a release to the middle of the widget, so the widget's own event handling is
// exercised and not just a signal.
void tap(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

// Builds the notification through the real JSON reader. The extra text is spliced in after the
// last member, so it must start with a comma, as in ', "assignment": {...}'. The creation time is
// written in UTC with whole seconds, so milliseconds are lost. If reading fails, the test is
// marked as failed and an empty notification is returned.
StudioNotification noticeAt(const QDateTime& createdAt, std::string extra = {})
{
    const std::string json = R"({"id": "d1", "type": "task_completed", "title": "任务已完成", "content": "内容",
        "created_at": ")" + createdAt.toUTC().toString(Qt::ISODate).toStdString() + R"(",
        "updated_at": "2026-03-05T02:00:00Z")" + extra + "}";
    const auto n = readStudioNotification(Json::parse(json));
    EXPECT_TRUE(n.ok());
    return n.ok() ? *n : StudioNotification {};
}

class NotificationViewsTest : public test::NotificationViewTest {
protected:
    // Returns null if the tap opened nothing. The check is an EXPECT because an ASSERT can't be
    // used in a function that returns a value, so the caller goes on after a failure.
    NotificationCenter* openCenter()
    {
        tap(m_header->button());
        EXPECT_NE(m_header->center(), nullptr);
        return m_header->center();
    }
};

TEST(NotificationRelativeTime, countsWholeUnitsAndTurnsToTheDateAfterAWeek)
{
    // A fixed moment makes the rows repeatable: 8 days before 13 March is 5 March, written "3/5"
    // without leading zeros.
    const QDateTime now(QDate(2026, 3, 13), QTime(12, 0));
    const struct {
        qint64 secondsAgo;
        // Units are cut off, not rounded: 59 * 60 + 59 is 3599 seconds and still reads 59 minutes,
        // and 6 days 23 hours reads 6 days. A time in the future, the -3600 row, reads as just
        // now.
        const char* expected;
    } rows[] = {
        {-3600, "刚刚"}, {0, "刚刚"}, {59, "刚刚"}, {60, "1分钟前"}, {59 * 60 + 59, "59分钟前"}, {61 * 60, "1小时前"},
        {23 * 3600 + 3599, "23小时前"}, {24 * 3600, "1天前"}, {6 * 86400 + 23 * 3600, "6天前"}, {8 * 86400, "3/5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatRelativeTime(now.addSecs(-row.secondsAgo), now), QString::fromUtf8(row.expected)) << row.secondsAgo;
}

TEST_F(NotificationViewsTest, theBellShowsADotForUnreadOnesAndOpensTheCentreBelowItself)
{
    EXPECT_EQ(m_header->button()->size(), QSize(40, 40));
    // The text starts only above 99: a count of 99 gives a bare dot and 100 gives "99+". Zero and
    // negative counts give no dot on the bell.
    const struct {
        qint64 count;
        bool dot;
        const char* text;
    } rows[] = {{0, false, ""}, {-1, false, ""}, {1, true, ""}, {99, true, ""}, {100, true, "99+"}};
    for (const auto& row : rows) {
        NotificationCountDot dot(row.count);
        EXPECT_EQ(dot.text(), QString::fromUtf8(row.text)) << row.count;
        // Starts each row from an empty backend, so the unread count is exactly the number added
        // below. For 0 and -1 the loop adds nothing.
        NotificationRoutes::clear(m_backend, demoUser());
        for (qint64 i = 0; i < row.count; ++i)
            NotificationRoutes::add(m_backend, demoUser(), {{"title", "x"}});
        finish(m_cubit->refreshUnreadCounts());
        EXPECT_EQ(m_header->button()->dot() != nullptr, row.dot) << row.count;
    }
    NotificationCenter* center = openCenter();
    ASSERT_NE(center, nullptr);
    const QRect button(m_header->button()->mapTo(m_window.get(), QPoint(0, 0)), m_header->button()->size());
    const QRect panel(center->mapTo(m_window.get(), QPoint(0, 0)), center->size());
    EXPECT_EQ(panel.size(), QSize(480, 520));
    EXPECT_EQ(panel.right(), button.right());
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below the
    // button and + 8 is the gap. With a button from 0 to 39, the panel starts at 48.
    EXPECT_EQ(panel.top(), button.bottom() + 1 + 8);
    // Only the counts have been refreshed so far, so a list request here could come only from
    // opening the centre.
    EXPECT_TRUE(requestsOf().empty()) << "the centre loads nothing when it opens";
}

TEST_F(NotificationViewsTest, theBellsOneOffRequestNeedsAHolderAbove)
{
    // The cubit is looked up from the widget through its parents. The bell's button finds one,
    // while the orphan below has no parent and only gets the failure line printed.
    requestUnreadCounts(m_header->button());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf("/unread-count").size() == 1u; }));
    // Output is redirected from here until GetCapturedStdout(), which also ends the capture, so
    // the two calls must stay paired.
    testing::internal::CaptureStdout();
    QWidget orphan;
    requestUnreadCounts(&orphan);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("❌ 通知按钮获取NotificationCubit失败: "), std::string::npos);
}

TEST_F(NotificationViewsTest, theHeaderShowsTheUnreadCountAndOffersMarkAllOnlyWithUnread)
{
    // The seeded list has unread ones, so it is cleared to reach the state with no count and no
    // mark-all action.
    NotificationRoutes::clear(m_backend, demoUser());
    NotificationCenter* center = openCenter();
    finish(m_cubit->refresh());
    EXPECT_EQ(center->header()->unreadLine(), "暂无未读消息");
    EXPECT_TRUE(center->header()->markAllAction()->isHidden());
    // This changes the backend only. The header learns of the three when the list is loaded on the
    // next line.
    addUnread(3);
    finish(m_cubit->loadNotifications());
    EXPECT_EQ(center->header()->unreadLine(), "3 条未读");
    EXPECT_FALSE(center->header()->markAllAction()->isHidden());
    tap(center->header()->markAllAction());
    // Waits for the loading flag as well as the count, so the request has finished before the
    // header and the request log are read.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_cubit->state().unreadCount == 0 && !m_cubit->state().isLoading; }));
    EXPECT_EQ(center->header()->unreadLine(), "暂无未读消息");
    EXPECT_EQ(requestsOf("/mark-all-as-read").size(), 1u);
}

TEST_F(NotificationViewsTest, placeholdersWhileTheFirstPageLoadsThenRowsAndAFooter)
{
    NotificationCenter* center = openCenter();
    // With the reply held, refresh() stays in its loading state and the placeholders can be
    // examined without a race.
    NotificationRoutes::hold(m_backend, "list", true);
    auto refresh = m_cubit->refresh();
    EXPECT_TRUE(center->list()->showsPlaceholders());
    EXPECT_EQ(center->list()->findChildren<NotificationPlaceholderRow*>().size(), 5);
    NotificationRoutes::hold(m_backend, "list", false);
    finish(std::move(refresh));
    EXPECT_FALSE(center->list()->showsPlaceholders());
    EXPECT_EQ(center->list()->items().size(), 20u);
    ASSERT_TRUE(center->list()->showsFooter());
    // The footer tells the loaded 20 apart from the total of 23, which is why a second page is
    // still on offer.
    EXPECT_EQ(center->list()->footer()->lineTexts(), QStringList({"第 1 页", "共 23 条通知", "当前显示 20 条"}));

    // Page 2 has its own hold, so the progress shown in place of the button can be checked before
    // the last 3 rows arrive.
    NotificationRoutes::hold(m_backend, "list-page-2", true);
    tap(center->list()->footer()->loadMoreButton());
    EXPECT_TRUE(center->list()->footer()->showsProgress());
    EXPECT_TRUE(center->list()->footer()->loadMoreButton()->isHidden());
    NotificationRoutes::hold(m_backend, "list-page-2", false);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_cubit->state().isLoadingMore; }));
    EXPECT_EQ(center->list()->items().size(), 23u);
    EXPECT_FALSE(center->list()->showsFooter()) << "nothing more to load";

    // A reload of a list that is already there keeps it on screen.
    NotificationRoutes::hold(m_backend, "list", true);
    // Loading alone doesn't bring the placeholders back: the 23 rows stay while the reply is held.
    auto again = m_cubit->loadNotifications();
    EXPECT_FALSE(center->list()->showsPlaceholders());
    EXPECT_EQ(center->list()->items().size(), 23u);
    NotificationRoutes::hold(m_backend, "list", false);
    finish(std::move(again));
}

TEST_F(NotificationViewsTest, theUnreadTabWithEverythingReadShowsTheEmptyViewAndRefreshSelectsAll)
{
    finish(m_cubit->refresh());
    NotificationCenter* center = openCenter();
    tap(center->filterBar()->tab(NotificationFilter::unread));
    // An optional holding false means unread only, while an empty optional means no filter.
    // Testing the optional for a value alone would not tell unread from read.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return m_cubit->state().readFilter == std::optional<bool>(false)
                                                  && !m_cubit->state().isLoading; }));
    EXPECT_EQ(center->filterBar()->selected(), NotificationFilter::unread);
    EXPECT_EQ(center->list()->items().size(), 5u);
    finish(m_cubit->markAllAsRead());
    // Marking as read leaves the notifications in the cubit's state, as the last check of this
    // block shows. The list view itself leaves out those that no longer fit the unread filter.
    EXPECT_TRUE(center->list()->showsEmptyView());
    EXPECT_TRUE(shownTexts(center->list()).contains("暂无通知"));
    EXPECT_FALSE(m_cubit->state().notifications.empty());

    // The selected tab reloads when chosen again.
    const std::size_t lists = requestsOf().size();
    tap(center->filterBar()->tab(NotificationFilter::unread));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf().size() == lists + 1; }));

    tap(center->header()->refreshAction());
    // Refresh from the header also drops the filter, so the selected tab moves back to all and the
    // last query has no read condition.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_cubit->state().readFilter && !m_cubit->state().isLoading; }));
    EXPECT_EQ(center->filterBar()->selected(), NotificationFilter::all);
    EXPECT_EQ(requestsOf().back().query, "page=1&page_size=20&sort_by=created_at&sort_order=desc");
}

TEST_F(NotificationViewsTest, theBannerShowsNewOnesAndItsTapReloadsEverything)
{
    finish(m_cubit->refresh());
    NotificationCenter* center = openCenter();
    EXPECT_FALSE(center->list()->showsBanner());
    // Added after the list was loaded, so the count refresh finds something the rows don't show
    // yet and the banner appears.
    NotificationRoutes::add(m_backend, demoUser(), {{"title", "刚刚完成"}});
    finish(m_cubit->refreshUnreadCounts());
    ASSERT_TRUE(center->list()->showsBanner());
    tap(center->list()->banner());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_cubit->state().hasNewNotifications && !m_cubit->state().isLoading; }));
    EXPECT_FALSE(center->list()->showsBanner());
    // The list is sorted by creation time, newest first, so the added one must head it after the
    // reload.
    EXPECT_EQ(center->list()->items().front()->notification().title, "刚刚完成");
}

TEST_F(NotificationViewsTest, tappingAnUnreadRowMarksItAndOpensTheDetailAReadOneOnlyOpens)
{
    finish(m_cubit->refresh());
    NotificationCenter* center = openCenter();
    NotificationListItem* read = nullptr;
    // Looks for the first row already read, since the front of the seeded list is unread.
    for (NotificationListItem* item : center->list()->items()) {
        if (item->notification().isRead) {
            read = item;
            break;
        }
    }
    ASSERT_NE(read, nullptr);
    const QString readId = read->notification().id;
    tap(read);
    EXPECT_TRUE(requestsOf("/mark-read").empty());
    // The centre is an open panel too, so the detail is looked for in the last one opened.
    auto* detail = qobject_cast<NotificationDetailDialog*>(ModalPanel::openPanels().back()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->notification().id, readId);
    // Closed so that the dialog found at the end can only be the one the second tap opened.
    ModalPanel::openPanels().back()->close();

    NotificationListItem* unread = center->list()->items().front();
    ASSERT_FALSE(unread->notification().isRead);
    const QString unreadId = unread->notification().id;
    tap(unread);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf("/mark-read").size() == 1u && !m_cubit->state().isLoading; }));
    EXPECT_EQ(requestsOf("/mark-read")[0].json(), backend::Json::parse(R"({"notification_ids": [")"
                                                                         + unreadId.toStdString() + R"("]})"));
    // The row is fetched again from the list, so the check holds whether the row was updated or
    // replaced.
    EXPECT_TRUE(center->list()->items().front()->notification().isRead);
    detail = qobject_cast<NotificationDetailDialog*>(ModalPanel::openPanels().back()->content());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->notification().id, unreadId);
}

TEST_F(NotificationViewsTest, deleteFromTheRowMenuRemovesItAtOnceAndARefusalKeepsItWithOneToast)
{
    finish(m_cubit->refresh());
    NotificationCenter* center = openCenter();
    NotificationListItem* first = center->list()->items().front();
    const QString id = first->notification().id;
    tap(first->menuButton());
    // The menu opens as a popover outside the row, so its entry is found through the popover
    // manager and not among the row's children.
    ASSERT_TRUE(ltt::test::spinUntil([] { return PopoverManager::instance().openCount() == 1; }));
    auto* entry = PopoverManager::instance().openPopovers().front()->popupEntry()->findChild<HoverMenuRow*>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->label()->text(), "删除");
    tap(entry);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf("/delete").size() == 1u && !m_cubit->state().isLoading; }));
    EXPECT_NE(center->list()->items().front()->notification().id, id);
    // One of the seeded 23 is gone, and the total follows without a reload of the list by the
    // test.
    EXPECT_EQ(m_cubit->state().totalCount, 22);

    NotificationRoutes::refuse(m_backend, "delete", "通知正在处理中");
    NotificationListItem* next = center->list()->items().front();
    const QString kept = next->notification().id;
    next->chooseMenuEntry(QStringLiteral("delete"));
    // The log still holds the accepted deletion, so the refused one makes it two requests.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf("/delete").size() == 2u && !m_cubit->state().isLoading; }));
    // The error is cleared from the state once it has been dealt with. Waiting for that lets the
    // toasts be counted after the event.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_cubit->state().errorMessage; }));
    EXPECT_EQ(center->list()->items().front()->notification().id, kept);
    int errorToasts = 0;
    for (const ShownToast& toast : shownToasts(m_window.get())) {
        // Only error toasts are counted, so one of another kind from the first deletion doesn't
        // disturb the result.
        if (toast.kind == ToastKind::error) {
            ++errorToasts;
            EXPECT_EQ(toast.message, "Exception: 网络请求失败: Exception: 删除通知失败: 通知正在处理中");
        }
    }
    EXPECT_EQ(errorToasts, 1);
}

TEST_F(NotificationViewsTest, aPollKeepsTheRowsAndTheMenuARowHasOpen)
{
    finish(m_cubit->refresh());
    NotificationCenter* center = openCenter();
    const std::vector<NotificationListItem*> before = center->list()->items();
    ASSERT_GE(before.size(), 2u);
    // A QPointer turns null when its row is deleted, which shows a replaced row even if a new one
    // were to land at the same address.
    const QPointer<NotificationListItem> first(before[0]);
    const QPointer<NotificationListItem> second(before[1]);
    tap(first->menuButton());
    ASSERT_TRUE(ltt::test::spinUntil([] { return PopoverManager::instance().openCount() == 1; }));

    NotificationRoutes::add(m_backend, demoUser(), {{"title", "刚刚完成"}});
    finish(m_cubit->refreshUnreadCounts());
    ASSERT_TRUE(center->list()->showsBanner());
    // deleteLater() takes effect only when its event is delivered. Delivering it now makes sure
    // that a row given up by the poll is really gone before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first && second);
    // The poll reveals the new one through the banner only. The same row widgets stay in the same
    // order, which is what keeps the open menu alive.
    EXPECT_EQ(center->list()->items(), before);
    EXPECT_TRUE(first->isMenuOpen());
    EXPECT_EQ(PopoverManager::instance().openCount(), 1);

    // A row whose notification changed shows the change itself.
    const QString id = second->notification().id;
    finish(m_cubit->markAsRead({id}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->notification().isRead);
    // The changed row is updated in place: the same widget is still second in the list.
    EXPECT_EQ(center->list()->items()[1], second.data());
    EXPECT_TRUE(first->isMenuOpen());
}

TEST_F(NotificationViewsTest, theCloseButtonClosesTheOverlay)
{
    NotificationCenter* center = openCenter();
    QPointer<ModalPanel> panel = m_header->centerPanel();
    tap(center->header()->closeAction());
    // Either outcome counts as closed, because the panel may already have been deleted, which
    // leaves the QPointer null.
    EXPECT_TRUE(!panel || panel->isClosed());
}

TEST_F(NotificationViewsTest, theDetailShowsOnlyTheSummariesAndTimesItHas)
{
    // Thirty seconds back keeps the age under a minute, so the header line reads as just now even
    // if the test runs slowly for a while.
    const QDateTime created = QDateTime::currentDateTime().addSecs(-30);
    NotificationDetailDialog bare(noticeAt(created));
    // Without a task, studio or assignment the details section is left out altogether, not shown
    // empty.
    EXPECT_EQ(bare.sectionTitles(), QStringList({"通知内容", "更多信息"}));
    EXPECT_EQ(bare.timeRows().size(), 2);
    EXPECT_EQ(bare.timeRows()[0], qMakePair(QStringLiteral("创建时间"), created.toString("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(bare.headerLine(), "任务完成 刚刚");
    EXPECT_EQ(bare.size(), QSize(480, 600));

    NotificationDetailDialog assigned(noticeAt(created, R"(, "assignment": {"id": "a1"}, "expires_at": "2026-03-06T02:00:00Z")"));
    EXPECT_EQ(assigned.sectionTitles(), QStringList({"通知内容", "详细信息", "更多信息"}));
    EXPECT_EQ(assigned.detailRows(), (QList<QPair<QString, QString>> {{"分配", "分配ID: a1"}}));
    ASSERT_EQ(assigned.timeRows().size(), 3);
    EXPECT_EQ(assigned.timeRows()[2].first, "过期时间");
    // The expiry is given in UTC but shown in local time, so the expected text is converted too
    // and the test passes in any time zone.
    EXPECT_EQ(assigned.timeRows()[2].second,
              QDateTime(QDate(2026, 3, 6), QTime(2, 0), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));

    NotificationDetailDialog all(noticeAt(created, R"(, "task": {"title": "写文案"}, "studio": {"name": "演示工作室"},
        "assignment": {"id": "a2"})"));
    EXPECT_EQ(all.detailRows(), (QList<QPair<QString, QString>> {
                                    {"任务标题", "写文案"}, {"工作室名称", "演示工作室"}, {"分配", "分配ID: a2"}}));
}

TEST_F(NotificationViewsTest, aLongContentIsShownWholeAndTheBodyScrolls)
{
    // Eight characters 300 times make 2400, far more than the 600 px high dialog can show at once.
    const QString longText = QString(QStringLiteral("很长的通知内容。")).repeated(300);
    StudioNotification n = noticeAt(QDateTime::currentDateTime());
    n.content = longText;
    auto* detail = new NotificationDetailDialog(n);
    openModalPanel(detail, m_window.get());
    // The scroll range comes from the layout, so the dialog has to be on screen before its body is
    // measured.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return detail->isVisible(); }));
    const auto* content = detail->findChild<AppText*>(QStringLiteral("content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), longText);
    // An ellipsis at the end of the last visible line would mean the text was cut and not left to
    // scroll.
    EXPECT_FALSE(content->visibleLines().last().endsWith(QStringLiteral("…")));
    EXPECT_GT(detail->body()->scrollArea()->verticalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace ltt::studio
