#pragma once

// The client side of the notification endpoints under "/api/v1/notifications". One service per
// NotificationCubit; it holds nothing but its client, made on first use with the stored user's
// token (an empty one when nobody is stored).
//
// Every failure (a refusal, a transport error, data that does not read) comes back as an ApiError
// whose message starts "网络请求失败: ", so the holder's text of a refused list reads
// "Exception: 网络请求失败: Exception: 获取通知列表失败: " + the server's message.

#include "core/api_client.h"
#include "studio/notifications/notification.h"

#include <qcorotask.h>

#include <optional>

namespace ltt::studio {

class NotificationApiService {
public:
    static constexpr const char* kBasePath = "/api/v1/notifications";

    [[nodiscard]] QCoro::Task<Result<NotificationPage>> fetchNotifications(NotificationQuery query);
    [[nodiscard]] QCoro::Task<Result<NotificationBatchResult>> removeNotifications(NotificationIdsRequest request);
    [[nodiscard]] QCoro::Task<Result<NotificationBatchResult>> markNotificationsRead(NotificationIdsRequest request);
    [[nodiscard]] QCoro::Task<Result<NotificationBatchResult>> markAllNotificationsRead();
    [[nodiscard]] QCoro::Task<Result<NotificationUnreadCounts>> fetchUnreadCounts(NotificationCountsQuery query);

private:
    const TokenApiClient& ensureApiClient();

    std::optional<TokenApiClient> m_client;
};

} // namespace ltt::studio
