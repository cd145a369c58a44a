/*
 * Holds the state of the notification centre and keeps it in step with the back end. Each action
 * wraps a service call in an operation, runs it through safeExecute and changes the state in a
 * callback once the answer is in, so rows are marked or removed only after the server has agreed.
 * Paging relies on two counters: removedSincePage tells how far the server's list has shrunk under
 * the pages held, and m_firstPageLoads tells a late page that its list has been replaced.
 */
#include "studio/notifications/notification_cubit.h"

#include "models/paged_response.h"

#include <algorithm>

namespace ltt::studio {

// Filters the held rows by their present isRead, so under the unread filter a row just marked read
// drops out of view while it stays in `notifications`. With the filter false and rows unread,
// read, unread, two come back.
std::vector<StudioNotification> NotificationListState::visibleNotifications() const
{
    if (!readFilter)
        return notifications;
    std::vector<StudioNotification> out;
    std::copy_if(notifications.begin(), notifications.end(), std::back_inserter(out),
                 [this](const StudioNotification& n) { return n.isRead == *readFilter; });
    return out;
}

// A null service is replaced by a new one, so the actions use m_service without a check.
NotificationCubit::NotificationCubit(std::shared_ptr<NotificationApiService> service, QObject* parent)
    : BaseCubit<NotificationListState>(NotificationListState {}, parent),
      m_service(service ? std::move(service) : std::make_shared<NotificationApiService>())
{
}

void NotificationCubit::setLoading(bool loading)
{
    change([loading](NotificationListState& s) { s.isLoading = loading; });
}

QCoro::Task<> NotificationCubit::refresh()
{
    // The rows go before the request is made, so a failed refresh leaves an empty list.
    // loadNotifications called directly keeps the old rows until the answer arrives.
    change([](NotificationListState& s) {
        s.currentPage = 1;
        s.notifications.clear();
        s.totalCount = 0;
        s.hasMore = true;
        s.unreadCount = 0;
    });
    co_await loadNotifications();
}

QCoro::Task<> NotificationCubit::loadNotifications(std::optional<bool> readFilter)
{
    // Raised before the request starts, so a loadMore still under way sees that its page belongs
    // to an older listing.
    ++m_firstPageLoads;
    NotificationQuery query;
    query.isRead = readFilter;
    // The operation holds its own share of the service, which therefore lasts as long as the
    // operation does.
    std::shared_ptr<NotificationApiService> service = m_service;
    const std::function<QCoro::Task<Result<NotificationPage>>()> operation = [service, query] {
        return service->fetchNotifications(query);
    };
    const std::function<void(const NotificationPage&)> onPage = [this, readFilter](const NotificationPage& page) {
        change([&](NotificationListState& s) {
            s.notifications = page.notifications;
            // A fresh first page matches the server's list again, so earlier removals no longer
            // shift the next page.
            s.removedSincePage = 0;
            s.currentPage = page.currentPage;
            s.totalCount = page.totalCount;
            s.hasMore = page.hasMore;
            s.unreadCount = page.unreadCount;
            // Stored together with the rows it selected; until the answer is in, the old rows keep
            // their old filter.
            s.readFilter = readFilter;
            s.hasNewNotifications = false;
            // Only an unfiltered list, sorted newest first, has the latest notification at its
            // front; the first unread row may be an older one. An empty page leaves the last known
            // id in place.
            if (!readFilter && !page.notifications.empty())
                s.lastNotificationId = page.notifications.front().id;
        });
    };
    (void)co_await safeExecute<NotificationPage>(operation, onPage);
}

QCoro::Task<> NotificationCubit::loadMore()
{
    if (!state().hasMore || state().isLoadingMore)
        co_return;
    NotificationQuery query;
    const qint64 removedBefore = state().removedSincePage;
    // Removals pull later rows forward on the server. With pages of 20 and 3 rows removed, the old
    // row 21 now stands at 18, so asking plainly for page 2 would skip three rows.
    const NextPage asked = nextPageAfterRemovals(state().currentPage, state().pageSize, removedBefore, 1);
    query.page = asked.page;
    query.isRead = state().readFilter;
    const quint64 listing = m_firstPageLoads;
    // Together with the check at the top this lets one loadMore run at a time. Each way out of the
    // callbacks has to clear it, or no further page could be loaded.
    change([](NotificationListState& s) { s.isLoadingMore = true; });
    std::shared_ptr<NotificationApiService> service = m_service;
    const std::function<QCoro::Task<Result<NotificationPage>>()> operation = [service, query] {
        return service->fetchNotifications(query);
    };
    const std::function<void(const NotificationPage&)> onPage = [this, listing, asked, removedBefore](const NotificationPage& page) {
        // A first page was asked for in the meantime, so these rows and counts are dropped and
        // only the flag is cleared.
        if (listing != m_firstPageLoads) {
            change([](NotificationListState& s) { s.isLoadingMore = false; });
            return;
        }
        change([&](NotificationListState& s) {
            appendNotHeld(s.notifications, page.notifications, asked);
            // Takes off only the removals allowed for when the page was asked for. If 3 were
            // counted then and 2 more came while it was under way, 5 - 3 leaves 2 for the next
            // request.
            s.removedSincePage -= removedBefore;
            s.currentPage = page.currentPage;
            s.totalCount = page.totalCount;
            s.hasMore = page.hasMore;
            s.unreadCount = page.unreadCount;
            s.isLoadingMore = false;
        });
    };
    const std::function<void(const QString&)> onFailure = [this](const QString&) {
        change([](NotificationListState& s) { s.isLoadingMore = false; });
    };
    (void)co_await safeExecute<NotificationPage>(operation, onPage, onFailure, false);
}

QCoro::Task<> NotificationCubit::showAll()
{
    // Cleared ahead of the request, so visibleNotifications stops hiding held rows at once.
    change([](NotificationListState& s) { s.readFilter.reset(); });
    co_await loadNotifications();
}

QCoro::Task<> NotificationCubit::markAsRead(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    std::shared_ptr<NotificationApiService> service = m_service;
    const std::function<QCoro::Task<Result<NotificationBatchResult>>()> operation = [service, ids] {
        return service->markNotificationsRead(NotificationIdsRequest {ids});
    };
    const std::function<void(const NotificationBatchResult&)> onMarked = [this, ids](const NotificationBatchResult&) {
        const QDateTime now = QDateTime::currentDateTime();
        change([&](NotificationListState& s) {
            for (StudioNotification& n : s.notifications) {
                if (!ids.contains(n.id))
                    continue;
                // The unread list on the server loses it, though the row stays here.
                if (s.readFilter == false && !n.isRead)
                    ++s.removedSincePage;
                // Replaces the row, so the test of the old isRead above has to come first.
                n = n.markedRead(now);
            }
            s.unreadCount -= ids.size();
        });
    };
    (void)co_await safeExecute<NotificationBatchResult>(operation, onMarked);
}

QCoro::Task<> NotificationCubit::deleteNotifications(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    // Counted now: once the answer is in, the rows may have been read or reloaded.
    const qint64 removedUnread = std::count_if(state().notifications.begin(), state().notifications.end(),
                                               [&](const StudioNotification& n) { return !n.isRead && ids.contains(n.id); });
    std::shared_ptr<NotificationApiService> service = m_service;
    const std::function<QCoro::Task<Result<NotificationBatchResult>>()> operation = [service, ids] {
        return service->removeNotifications(NotificationIdsRequest {ids});
    };
    const std::function<void(const NotificationBatchResult&)> onRemoved = [this, ids, removedUnread](
                                                                              const NotificationBatchResult&) {
        change([&](NotificationListState& s) {
            // Under the unread filter a read row had already left the server's list.
            for (const StudioNotification& n : s.notifications)
                if (ids.contains(n.id) && !(s.readFilter == false && n.isRead))
                    ++s.removedSincePage;
            // Erased only after the count above, which needs the rows still in the list.
            std::erase_if(s.notifications, [&](const StudioNotification& n) { return ids.contains(n.id); });
            s.totalCount -= ids.size();
            // Uses the number taken before the request: deleting three held rows of which one was
            // unread lowers the total by 3 and this by 1.
            s.unreadCount -= removedUnread;
        });
    };
    (void)co_await safeExecute<NotificationBatchResult>(operation, onRemoved);
}

QCoro::Task<> NotificationCubit::markAllAsRead()
{
    if (state().unreadCount == 0)
        co_return;
    std::shared_ptr<NotificationApiService> service = m_service;
    const std::function<QCoro::Task<Result<NotificationBatchResult>>()> operation = [service] {
        return service->markAllNotificationsRead();
    };
    const std::function<void(const NotificationBatchResult&)> onMarked = [this](const NotificationBatchResult&) {
        const QDateTime now = QDateTime::currentDateTime();
        change([&](NotificationListState& s) {
            for (StudioNotification& n : s.notifications) {
                // Rows already read are left as they are and do not take the new time.
                if (!n.isRead)
                    n = n.markedRead(now);
            }
            // Set to zero, not lowered per row, because the server also marks rows on pages not
            // held here: 20 held rows may stand beside a count of 35.
            s.unreadCount = 0;
        });
    };
    (void)co_await safeExecute<NotificationBatchResult>(operation, onMarked);
}

QCoro::Task<> NotificationCubit::refreshUnreadCounts()
{
    // Empty until an unfiltered page with rows has been loaded; the query then sends no id.
    const NotificationCountsQuery query {state().lastNotificationId};
    std::shared_ptr<NotificationApiService> service = m_service;
    const std::function<QCoro::Task<Result<NotificationUnreadCounts>>()> operation = [service, query] {
        return service->fetchUnreadCounts(query);
    };
    const std::function<void(const NotificationUnreadCounts&)> onCounts = [this](const NotificationUnreadCounts& counts) {
        change([&](NotificationListState& s) {
            // Only the count and the flag change; the rows stay as loaded, and the next first page
            // clears the flag.
            s.unreadCount = counts.totalUnread;
            s.hasNewNotifications = counts.hasNew;
        });
    };
    (void)co_await safeExecute<NotificationUnreadCounts>(operation, onCounts, {}, false);
}

std::shared_ptr<NotificationCubit> createNotificationHolder()
{
    // A QCoro task starts when called and runs on when its handle is dropped, so the holder is
    // returned with its first load already begun and its rows still to come.
    auto holder = std::make_shared<NotificationCubit>();
    (void)holder->refresh();
    return holder;
}

} // namespace ltt::studio
