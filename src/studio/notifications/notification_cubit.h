#pragma once

// The holder of the AI studio area's notifications: the loaded pages, the read filter, the unread
// count and whether the back end knows of notifications newer than the last unfiltered first page.
// The studio home creates it (createNotificationHolder) and polls the unread count; the bell and
// the notification centre rebuild from its state and call its operations.
//
// A first-page load (a refresh, a tab, the banner) replaces the list. A next page that was asked
// for before such a load and answers after it belonged to the old listing: it is dropped, so it
// can never be appended to the new one; only its loading-more flag goes off.

#include "core/base_cubit.h"
#include "studio/notifications/notification.h"
#include "studio/notifications/notification_api_service.h"

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace ltt::studio {

struct NotificationListState : BaseState {
    std::vector<StudioNotification> notifications; // newest first, pages appended in order
    qint64 currentPage = 1;                         // the last loaded page
    qint64 pageSize = NotificationQuery::kPageSize; // always 20
    qint64 totalCount = 0;                          // of the current query
    bool hasMore = true;
    bool isLoadingMore = false;
    qint64 unreadCount = 0; // of the user, whatever the filter
    std::optional<bool> readFilter; // none: every notification; false: unread ones only
    bool hasNewNotifications = false;
    // The newest id of the last unfiltered first page, which the unread poll asks about.
    std::optional<QString> lastNotificationId;
    // Held notifications that left the query's list on the server since the last page arrived
    // (deleted, or marked read under the unread filter): the next page starts that many earlier.
    qint64 removedSincePage = 0;

    // What the centre lists: the loaded notifications whose read flag matches the filter.
    [[nodiscard]] std::vector<StudioNotification> visibleNotifications() const;
    bool isEmpty() const { return notifications.empty(); }

    LTT_FIELDS(NotificationListState, isLoading, errorMessage, notifications, currentPage, pageSize, totalCount,
               hasMore, isLoadingMore, unreadCount, readFilter, hasNewNotifications, lastNotificationId, removedSincePage)
    friend bool operator==(const NotificationListState&, const NotificationListState&) = default;
};

class NotificationCubit : public BaseCubit<NotificationListState> {
public:
    explicit NotificationCubit(std::shared_ptr<NotificationApiService> service = nullptr, QObject* parent = nullptr);

    // Empties the list and counters, then loads the first page without a filter.
    QCoro::Task<> refresh();
    // Page 1 with the filter (false: unread only; none: all), replacing the list.
    QCoro::Task<> loadNotifications(std::optional<bool> readFilter = std::nullopt);
    // The next page under the current filter, appended; nothing while one loads or none is left.
    QCoro::Task<> loadMore();
    QCoro::Task<> showAll();
    QCoro::Task<> markAsRead(QStringList ids);
    QCoro::Task<> deleteNotifications(QStringList ids);
    QCoro::Task<> markAllAsRead();
    QCoro::Task<> refreshUnreadCounts();

    // As every other change, the loading flag's drops the error text: a failure shows in one state.
    void setLoading(bool loading) override;

private:
    std::shared_ptr<NotificationApiService> m_service;
    // Counts first-page loads, so that a next page knows whether the list it extends is still there.
    quint64 m_firstPageLoads = 0;
};

// The holder as the studio home registers it: the initial state, a service of its own, and the
// first refresh started at once without waiting.
[[nodiscard]] std::shared_ptr<NotificationCubit> createNotificationHolder();

} // namespace ltt::studio
