/*
 * Sends the five notification requests and turns each answer into a typed record or an ApiError.
 * An operation copies the client, starts its GET or POST, awaits the answer and passes it to
 * notificationRecordOf with its own failure text and the reader for its record. That template
 * alone judges answers, so the operations hold no error handling of their own. The client is the
 * only state kept between calls.
 */
#include "studio/notifications/notification_api_service.h"


namespace ltt::studio {

namespace {

const QString kNetworkFailure = QStringLiteral("网络请求失败: ");

// A failure raised inside an operation, as its text form reads once caught ("Exception: " + message).
QString raisedText(const QString& message)
{
    return QStringLiteral("Exception: ") + message;
}

// The outer layer every failure of an operation goes through: the caught error's text under the
// network failure text.
ApiError networkFailure(const ApiError& caught, const QString& caughtText)
{
    // Only the message is rewritten; code and data pass through from the caught error.
    return ApiError(caught.code, kNetworkFailure + caughtText, caught.data);
}

template <typename T, typename Read>
Result<T> notificationRecordOf(const QString& failureText, const Result<ApiResponse>& answer, Read read)
{
    // A request that got no answer, or an expired login: the client's error is what was caught.
    if (!answer.ok() && (answer.error().isTransportFailure() || answer.error().isUnauthorized()))
        return networkFailure(answer.error(), raisedText(answer.error().message));
    // The order of these tests matters: the answer is dereferenced only once it is known to be
    // there. A successful answer with null data counts as a refusal too, since it holds nothing to
    // read a record from.
    if (!answer.ok() || !answer->success || answer->data.is_null()) {
        // A refusal without a message shows the operation's text alone, never a "null".
        const QString message = answer.ok() ? answer->msg.value_or(QString()) : answer.error().message;
        // Every refusal gets the code Internal, whatever code the client's error had; its data is
        // kept for the caller.
        const ApiError refused(ErrorCode::Internal, failureText + message, answer.ok() ? answer->data : answer.error().data);
        return networkFailure(refused, raisedText(refused.message));
    }
    Result<T> record = read(answer->data);
    // The reader's text goes in without "Exception: ", so a title of the wrong kind gives `网络请求失败:
    // "title" is not a string`.
    if (!record.ok())
        return networkFailure(record.error(), record.error().message);
    return record;
}

} // namespace

const TokenApiClient& NotificationApiService::ensureApiClient()
{
    // Made once and then reused, so later calls on this service go out through the same client.
    if (!m_client) {
        m_client.emplace(apiClient().tokenClient());
    }
    return *m_client;
}

QCoro::Task<Result<NotificationPage>> NotificationApiService::fetchNotifications(NotificationQuery query)
{
    // A copy in the coroutine's own frame, so nothing after the co_await has to reach m_client
    // through `this`.
    const TokenApiClient client = ensureApiClient();
    auto getting = client.get(QString::fromLatin1(kBasePath), query.queryParameters());
    const Result<ApiResponse> answer = co_await std::move(getting);
    co_return notificationRecordOf<NotificationPage>(QStringLiteral("获取通知列表失败: "), answer, readNotificationPage);
}

QCoro::Task<Result<NotificationBatchResult>> NotificationApiService::removeNotifications(NotificationIdsRequest request)
{
    const TokenApiClient client = ensureApiClient();
    auto posting = client.post(QString::fromLatin1(kBasePath) + QStringLiteral("/delete"), request.toJson());
    const Result<ApiResponse> answer = co_await std::move(posting);
    co_return notificationRecordOf<NotificationBatchResult>(QStringLiteral("删除通知失败: "), answer,
                                                           readNotificationBatchResult);
}

QCoro::Task<Result<NotificationBatchResult>> NotificationApiService::markNotificationsRead(NotificationIdsRequest request)
{
    const TokenApiClient client = ensureApiClient();
    auto posting = client.post(QString::fromLatin1(kBasePath) + QStringLiteral("/mark-read"), request.toJson());
    const Result<ApiResponse> answer = co_await std::move(posting);
    co_return notificationRecordOf<NotificationBatchResult>(QStringLiteral("标记通知已读失败: "), answer,
                                                           readNotificationBatchResult);
}

QCoro::Task<Result<NotificationBatchResult>> NotificationApiService::markAllNotificationsRead()
{
    const TokenApiClient client = ensureApiClient();
    // There are no ids to name here, so the body is an empty object.
    auto posting = client.post(QString::fromLatin1(kBasePath) + QStringLiteral("/mark-all-as-read"), Json::object());
    const Result<ApiResponse> answer = co_await std::move(posting);
    co_return notificationRecordOf<NotificationBatchResult>(QStringLiteral("标记所有通知已读失败: "), answer,
                                                           readNotificationBatchResult);
}

QCoro::Task<Result<NotificationUnreadCounts>> NotificationApiService::fetchUnreadCounts(NotificationCountsQuery query)
{
    const TokenApiClient client = ensureApiClient();
    auto getting = client.get(QString::fromLatin1(kBasePath) + QStringLiteral("/unread-count"),
                              query.queryParameters());
    const Result<ApiResponse> answer = co_await std::move(getting);
    co_return notificationRecordOf<NotificationUnreadCounts>(QStringLiteral("获取未读数量失败: "), answer,
                                                            readNotificationUnreadCounts);
}

} // namespace ltt::studio
