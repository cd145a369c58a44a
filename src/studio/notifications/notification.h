#pragma once

// The records in which the back end tells the signed-in user about studio tasks, members, studios
// and the system, and the requests and answers of the notification endpoints.
//
// Readers are tolerant where the back end is known to vary (ids as numbers or texts, "channels" in
// five shapes, counters as integers or reals, one object where a list is expected) and strict
// elsewhere: a present value of the wrong JSON kind fails the record, and the page holding it.

#include "core/api_client.h"
#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ltt::studio {

LTT_ENUM(NotificationType, taskStatusChanged, taskAssigned, taskCompleted, taskFailed, taskDeadlineWarning,
         taskStarted, taskPaused, taskCancelled, memberJoinedStudio, memberLeftStudio, studioCreated, studioUpdated,
         systemAlert, capabilityUsed)
LTT_ENUM_DEFAULT(NotificationType, systemAlert)
LTT_ENUM(NotificationPriority, low, normal, high, urgent)
LTT_ENUM_DEFAULT(NotificationPriority, normal)
LTT_ENUM(NotificationStatus, active, read, expired, deleted, archived)
// The centre's filter tabs; never sent.
LTT_ENUM(NotificationFilter, all, unread)

// What the detail dialog shows of a type. `icon` names a row of the icon table; `colour` is an
// opaque 0xRRGGBB that reads on light and dark surfaces alike.
struct NotificationTypeInfo {
    QString label;
    QString icon;
    quint32 colour = 0;
};
const NotificationTypeInfo& notificationTypeInfo(NotificationType type);

// Labels of the two enumerations no view shows; the priority's `colour` as above.
struct NotificationPriorityInfo {
    QString label;
    quint32 colour = 0;
};
const NotificationPriorityInfo& notificationPriorityInfo(NotificationPriority priority);
QString notificationStatusLabel(NotificationStatus status);

struct NotificationStudioSummary {
    QString id;
    QString name;
    QString status;
    qint64 memberCount = 0;

    LTT_FIELDS(NotificationStudioSummary, id, name, status, memberCount)
    friend bool operator==(const NotificationStudioSummary&, const NotificationStudioSummary&) = default;
};

struct NotificationTaskSummary {
    QString id;
    QString title;
    QString description;
    QString type;
    QString status;
    QString creatorId;
    QString complexity;
    QString priority;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> deadline; // as received

    LTT_FIELDS(NotificationTaskSummary, id, title, description, type, status, creatorId, complexity, priority,
               createdAt, updatedAt, deadline)
    friend bool operator==(const NotificationTaskSummary&, const NotificationTaskSummary&) = default;
};

struct NotificationAssignmentSummary {
    QString id;
    QString taskId;
    QString studioId;
    QString assignedBy;
    QDateTime assignedAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> deadline; // as received
    double progressPercentage = 0;
    qint64 currentStep = 0;
    qint64 totalSteps = 0;
    QStringList assignedMemberIds;
    std::optional<Json> result; // an object when present
    std::optional<QDateTime> lastActivityAt;

    LTT_FIELDS(NotificationAssignmentSummary, id, taskId, studioId, assignedBy, assignedAt, startedAt, completedAt,
               deadline, progressPercentage, currentStep, totalSteps, assignedMemberIds, result, lastActivityAt)
    friend bool operator==(const NotificationAssignmentSummary&, const NotificationAssignmentSummary&) = default;
};

struct StudioNotification {
    QString id;
    QString userId;
    std::optional<QString> studioId;
    std::optional<QString> taskId;
    std::optional<QString> assignmentId;
    NotificationType type = NotificationType::systemAlert;
    NotificationPriority priority = NotificationPriority::normal;
    QString title;
    QString content;
    Json data = Json::object();
    QStringList channels;
    bool isRead = false;
    std::optional<QDateTime> readAt;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> actionUrl;
    QString relatedEntityType;
    std::optional<QString> relatedEntityId;
    NotificationStatus status = NotificationStatus::active;
    QDateTime createdAt; // local time; the moment of reading when the back end sent none
    QDateTime updatedAt;
    std::optional<NotificationStudioSummary> studio;
    std::optional<NotificationTaskSummary> task;
    std::optional<NotificationAssignmentSummary> assignment;

    // The copy the centre keeps once the back end has marked it read.
    [[nodiscard]] StudioNotification markedRead(const QDateTime& at) const;

    LTT_FIELDS(StudioNotification, id, userId, studioId, taskId, assignmentId, type, priority, title, content, data,
               channels, isRead, readAt, expiresAt, actionUrl, relatedEntityType, relatedEntityId, status, createdAt,
               updatedAt, studio, task, assignment)
    friend bool operator==(const StudioNotification&, const StudioNotification&) = default;
};

struct NotificationPage {
    std::vector<StudioNotification> notifications;
    qint64 totalCount = 0;
    qint64 unreadCount = 0;
    qint64 currentPage = 1;
    qint64 pageSize = 20;
    bool hasMore = false;

    LTT_FIELDS(NotificationPage, notifications, totalCount, unreadCount, currentPage, pageSize, hasMore)
    friend bool operator==(const NotificationPage&, const NotificationPage&) = default;
};

struct NotificationQuery {
    static constexpr qint64 kPageSize = 20;

    qint64 page = 1;
    qint64 pageSize = kPageSize;
    std::optional<bool> isRead; // none: every notification
    QString sortBy = QStringLiteral("created_at");
    QString sortOrder = QStringLiteral("desc");

    // "page", "page_size", "is_read" only with a filter, "sort_by", "sort_order".
    [[nodiscard]] QueryParams queryParameters() const;

    LTT_FIELDS(NotificationQuery, page, pageSize, isRead, sortBy, sortOrder)
    friend bool operator==(const NotificationQuery&, const NotificationQuery&) = default;
};

struct NotificationIdsRequest {
    QStringList notificationIds;

    [[nodiscard]] Json toJson() const;

    LTT_FIELDS(NotificationIdsRequest, notificationIds)
    friend bool operator==(const NotificationIdsRequest&, const NotificationIdsRequest&) = default;
};

struct NotificationBatchResult {
    qint64 successCount = 0;
    qint64 failureCount = 0;
    std::optional<QStringList> errors;

    LTT_FIELDS(NotificationBatchResult, successCount, failureCount, errors)
    friend bool operator==(const NotificationBatchResult&, const NotificationBatchResult&) = default;
};

struct NotificationCountsQuery {
    std::optional<QString> lastNotificationId;

    // "last_notification_id" only when set; nothing at all otherwise.
    [[nodiscard]] QueryParams queryParameters() const;

    LTT_FIELDS(NotificationCountsQuery, lastNotificationId)
    friend bool operator==(const NotificationCountsQuery&, const NotificationCountsQuery&) = default;
};

struct NotificationUnreadCounts {
    qint64 totalUnread = 0;
    qint64 studioUnread = 0;
    qint64 highPriorityUnread = 0;
    bool hasNew = false;

    LTT_FIELDS(NotificationUnreadCounts, totalUnread, studioUnread, highPriorityUnread, hasNew)
    friend bool operator==(const NotificationUnreadCounts&, const NotificationUnreadCounts&) = default;
};

// Each fails with the reading error as its message ("\"title\" is not a string").
[[nodiscard]] Result<StudioNotification> readStudioNotification(const Json& json);
[[nodiscard]] Result<NotificationPage> readNotificationPage(const Json& json);
[[nodiscard]] Result<NotificationBatchResult> readNotificationBatchResult(const Json& json);
[[nodiscard]] Result<NotificationUnreadCounts> readNotificationUnreadCounts(const Json& json);

// Written back under the same keys: wire names, local ISO-8601 times, null for what is absent.
Json toJson(const NotificationStudioSummary& studio);
Json toJson(const NotificationTaskSummary& task);
Json toJson(const NotificationAssignmentSummary& assignment);
Json toJson(const StudioNotification& notification);
Json toJson(const NotificationPage& page);
Json toJson(const NotificationBatchResult& result);
Json toJson(const NotificationUnreadCounts& counts);

} // namespace ltt::studio
