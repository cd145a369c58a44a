/*
 * Turns the back end's notification JSON into typed records and back, builds the query parameters
 * and supplies labels, icons and colours for the enums. A public read function goes through
 * readNotificationRecord(), which runs a builder such as notificationFrom(); the builder takes
 * each field with a small reader. A reader gives a default when the member is absent or null, and
 * most throw when it has the wrong kind, which the wrapper turns into an ApiError. In the other
 * direction the toJson() overloads write unset optionals as null, which the readers take as
 * absent.
 */
#include "studio/notifications/notification.h"

#include "core/logging.h"
#include "models/record_reading.h"
#include "studio/tasks/global_task.h"

#include <cmath>
#include <stdexcept>

namespace ltt::studio {

namespace {

// Raised by the readers below and turned into the read's error at its public entry, so that a
// value of the wrong kind anywhere fails the whole record.
struct NotificationReadFailure : std::runtime_error {
    explicit NotificationReadFailure(const std::string& what) : std::runtime_error(what) {}
};

// Builds messages such as "is_read" is not a boolean, with the key in quotes. The key stands
// without its path, so a bad title inside the task reads the same as one on the notification.
[[noreturn]] void failNotificationRead(std::string_view key, const char* expected)
{
    throw NotificationReadFailure("\"" + std::string(key) + "\" is not " + expected);
}

// The member, or none when it is absent or null.
const Json* noteMember(const Json& object, std::string_view key)
{
    // find() adds nothing to the record, unlike operator[] on a mutable object. The pointer
    // returned below leads into the caller's JSON and must not outlive it.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Ids skip the check for a string: whatever is present and not null goes to valueText(), so a
// numeric id is not refused here.
std::optional<QString> noteOptId(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    return v ? std::optional<QString>(valueText(*v)) : std::nullopt;
}

// For ids a record should have: a missing one becomes an empty string and does not fail the
// record. Use noteOptId() where absence has to stay visible.
QString noteId(const Json& object, std::string_view key)
{
    return noteOptId(object, key).value_or(QString());
}

// Three outcomes: none for absent or null, the text for a string, and a failure for anything else.
// An empty string counts as present.
std::optional<QString> noteOptText(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        failNotificationRead(key, "a string");
    return toQString(v->get<std::string>());
}

QString noteText(const Json& object, std::string_view key)
{
    return noteOptText(object, key).value_or(QString());
}

// Strict about the kind: 3 is read, while 3.0 is a real to the JSON library and fails the record.
// Page counters use noteCounter(), which accepts both.
qint64 noteInteger(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return 0;
    if (!v->is_number_integer())
        failNotificationRead(key, "an integer");
    return v->get<qint64>();
}

// A page counter: the back end sends some as reals (12.0).
qint64 noteCounter(const Json& object, std::string_view key, qint64 fallback)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return fallback;
    // Integers are taken directly, because a detour through double would lose digits above 2^53.
    if (v->is_number_integer())
        return v->get<qint64>();
    if (!v->is_number())
        failNotificationRead(key, "a number");
    // Cuts towards zero: 12.0 gives 12 and 12.9 gives 12 as well.
    return qint64(std::trunc(v->get<double>()));
}

double noteReal(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return 0.0;
    // Integers pass this test too, so a progress of 40 reads as 40.0.
    if (!v->is_number())
        failNotificationRead(key, "a number");
    return v->get<double>();
}

bool noteFlag(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return false;
    // There is no conversion from 0, 1 or "true"; each of them fails the record.
    if (!v->is_boolean())
        failNotificationRead(key, "a boolean");
    return v->get<bool>();
}

// Text that is no valid time fails the record and is not treated as missing. A valid time is
// converted to the local zone: 08:00 UTC becomes 16:00 on a machine at UTC+8.
std::optional<QDateTime> noteOptTime(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        failNotificationRead(key, "a time");
    const QDateTime t = record::isoTime(toQString(v->get<std::string>()));
    if (!t.isValid())
        failNotificationRead(key, "an ISO-8601 time");
    return t.toLocalTime();
}

// The current time replaces a missing value only; a malformed one still fails. When created_at and
// updated_at are both missing, the clock is read twice, so the two can differ slightly.
QDateTime noteTimeOrNow(const Json& object, std::string_view key)
{
    return noteOptTime(object, key).value_or(QDateTime::currentDateTime());
}

// Returns a pointer into the caller's JSON, or nullptr for absent or null, so callers can test and
// use it in one if.
const Json* noteOptObject(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (v && !v->is_object())
        failNotificationRead(key, "an object");
    return v;
}

// One item that is not a string, null included, fails the whole record. noteChannels() is the
// lenient counterpart.
QStringList noteTextList(const Json& object, std::string_view key)
{
    const Json* v = noteMember(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        failNotificationRead(key, "an array");
    QStringList out;
    for (const Json& item : *v) {
        if (!item.is_string())
            failNotificationRead(key, "an array of strings");
        out << toQString(item.get<std::string>());
    }
    return out;
}

// The back end has sent channels as a list, as one text and as a number over time.
QStringList noteChannels(const Json& object)
{
    // Unlike the other readers, this one raises no failure of its own for a wrong kind, so an odd
    // channels value does not cost the whole notification.
    const Json* v = noteMember(object, "channels");
    if (!v)
        return {};
    if (v->is_array()) {
        QStringList out;
        for (const Json& item : *v) {
            // Null and empty items are left out, so ["app", null, ""] gives one channel. Other
            // kinds go through valueText().
            const QString text = item.is_null() ? QString() : valueText(item);
            if (!text.isEmpty())
                out << text;
        }
        return out;
    }
    // A single text becomes a list of one. It is not split, so "a,b" stays one entry.
    if (v->is_string())
        return {toQString(v->get<std::string>())};
    // A number is logged and dropped, as is any other kind below, and the notification ends up
    // without channels.
    if (v->is_number_integer()) {
        writeConsoleLine(QStringLiteral("Warning: channels is int type: ") + valueText(*v));
        return {};
    }
    writeConsoleLine(QStringLiteral("Warning: Unexpected channels type: ") + QString::fromLatin1(v->type_name()));
    return {};
}

// A missing name reaches fromWire() as an empty string, so that function decides the value for
// absent and for unknown names alike. A name that is not a string fails earlier, in noteOptText().
template <typename E>
E noteEnum(const Json& object, std::string_view key)
{
    return fromWire<E>(noteOptText(object, key).value_or(QString()));
}

// Needed because find() on an array or a number finds nothing. Without this test, [] would pass as
// a record made up of defaults.
void requireNoteObject(const Json& json)
{
    if (!json.is_object())
        throw NotificationReadFailure("the record is not an object");
}

// Does not test the kind of json itself; notificationFrom() gets it from noteOptObject(), which
// has done so. The same holds for the task and assignment summaries.
NotificationStudioSummary studioSummaryFrom(const Json& json)
{
    NotificationStudioSummary s;
    s.id = noteId(json, "id");
    s.name = noteText(json, "name");
    s.status = noteText(json, "status");
    s.memberCount = noteInteger(json, "member_count");
    return s;
}

NotificationTaskSummary taskSummaryFrom(const Json& json)
{
    NotificationTaskSummary t;
    t.id = noteId(json, "id");
    t.title = noteText(json, "title");
    t.description = noteText(json, "description");
    t.type = noteText(json, "type");
    t.status = noteText(json, "status");
    t.creatorId = noteId(json, "creator_id");
    t.complexity = noteText(json, "complexity");
    t.priority = noteText(json, "priority");
    t.createdAt = noteTimeOrNow(json, "created_at");
    t.updatedAt = noteTimeOrNow(json, "updated_at");
    // The deadline stays plain text and is not parsed, so an unusual format does not fail the
    // record as a bad created_at would.
    t.deadline = noteOptText(json, "deadline");
    return t;
}

NotificationAssignmentSummary assignmentSummaryFrom(const Json& json)
{
    NotificationAssignmentSummary a;
    a.id = noteId(json, "id");
    a.taskId = noteId(json, "task_id");
    a.studioId = noteId(json, "studio_id");
    a.assignedBy = noteId(json, "assigned_by");
    a.assignedAt = noteTimeOrNow(json, "assigned_at");
    // Unset while the step has not happened, in contrast to assigned_at above, where a missing
    // value becomes the current time.
    a.startedAt = noteOptTime(json, "started_at");
    a.completedAt = noteOptTime(json, "completed_at");
    a.deadline = noteOptText(json, "deadline");
    a.progressPercentage = noteReal(json, "progress_percentage");
    a.currentStep = noteInteger(json, "current_step");
    a.totalSteps = noteInteger(json, "total_steps");
    a.assignedMemberIds = noteTextList(json, "assigned_member_ids");
    // The result is kept as raw JSON. The only demand on it is that it is an object.
    if (const Json* result = noteOptObject(json, "result"))
        a.result = *result;
    a.lastActivityAt = noteOptTime(json, "last_activity_at");
    return a;
}

// Builds one notification and throws at the first field that does not fit, so with several bad
// fields the error names the one read first: title before is_read, for instance.
StudioNotification notificationFrom(const Json& json)
{
    requireNoteObject(json);
    StudioNotification n;
    n.id = noteId(json, "id");
    n.userId = noteId(json, "user_id");
    n.studioId = noteOptId(json, "studio_id");
    n.taskId = noteOptId(json, "task_id");
    n.assignmentId = noteOptId(json, "assignment_id");
    n.type = noteEnum<NotificationType>(json, "type");
    n.priority = noteEnum<NotificationPriority>(json, "priority");
    n.title = noteText(json, "title");
    n.content = noteText(json, "content");
    // Without a data object, n.data keeps the value the record type starts with.
    if (const Json* data = noteOptObject(json, "data"))
        n.data = *data;
    n.channels = noteChannels(json);
    n.isRead = noteFlag(json, "is_read");
    n.readAt = noteOptTime(json, "read_at");
    n.expiresAt = noteOptTime(json, "expires_at");
    n.actionUrl = noteOptText(json, "action_url");
    n.relatedEntityType = noteText(json, "related_entity_type");
    n.relatedEntityId = noteOptId(json, "related_entity_id");
    n.status = noteEnum<NotificationStatus>(json, "status");
    n.createdAt = noteTimeOrNow(json, "created_at");
    n.updatedAt = noteTimeOrNow(json, "updated_at");
    // The three nested summaries are optional, but one that is present must be sound: a bad field
    // inside it fails the whole notification.
    if (const Json* studio = noteOptObject(json, "studio"))
        n.studio = studioSummaryFrom(*studio);
    if (const Json* task = noteOptObject(json, "task"))
        n.task = taskSummaryFrom(*task);
    if (const Json* assignment = noteOptObject(json, "assignment"))
        n.assignment = assignmentSummaryFrom(*assignment);
    return n;
}

// The one place where exceptions become results. Each public read function passes its builder
// through here, so a caller gets either a full record or an ApiError and no half-filled record.
template <typename T, typename Read>
Result<T> readNotificationRecord(const Json& json, Read read)
{
    try {
        requireNoteObject(json);
        return read(json);
    } catch (const NotificationReadFailure& failure) {
        return ApiError(ErrorCode::Internal, QString::fromUtf8(failure.what()));
    } catch (const nlohmann::json::exception& failure) {
        // Covers errors raised by the JSON library itself. They do not derive from
        // NotificationReadFailure, so they need a handler of their own.
        return ApiError(ErrorCode::Internal, QString::fromUtf8(failure.what()));
    }
}

// Keeps none and empty apart: none becomes null and an empty text becomes "", and noteOptText()
// reads both back as they were.
Json noteTextJson(const std::optional<QString>& value)
{
    return value ? Json(toStd(*value)) : Json(nullptr);
}

// An invalid time is written as null. Qt adds no offset to a local time, so the output is plain
// local clock time with milliseconds, ending like 16:00:00.000.
Json noteTimeJson(const QDateTime& time)
{
    return time.isValid() ? Json(toStd(time.toLocalTime().toString(Qt::ISODateWithMs))) : Json(nullptr);
}

Json noteTimeJson(const std::optional<QDateTime>& time)
{
    return time ? noteTimeJson(*time) : Json(nullptr);
}

// The type of the record picks the toJson() overload, here for the studio, task and assignment
// summaries.
template <typename T>
Json noteRecordJson(const std::optional<T>& record)
{
    return record ? toJson(*record) : Json(nullptr);
}

} // namespace

// The enum's numeric value is the index, so the rows must stand in the order of the enumerators,
// and a new type needs its row at the same position. Value 2 gives the third row, 任务完成. The table
// is built once, so the returned reference stays valid.
const NotificationTypeInfo& notificationTypeInfo(NotificationType type)
{
    static const std::vector<NotificationTypeInfo> table = {
        {QStringLiteral("任务状态变更"), QStringLiteral("assets/icons/notifications/task_status_changed.svg"), 0x0A84FF},
        {QStringLiteral("任务分配"), QStringLiteral("assets/icons/notifications/task_assigned.svg"), 0x5E5CE6},
        {QStringLiteral("任务完成"), QStringLiteral("assets/icons/notifications/task_completed.svg"), 0x30B158},
        {QStringLiteral("任务失败"), QStringLiteral("assets/icons/notifications/task_failed.svg"), 0xFF3B30},
        {QStringLiteral("截止提醒"), QStringLiteral("assets/icons/notifications/task_deadline_warning.svg"), 0xFF9500},
        {QStringLiteral("任务开始"), QStringLiteral("assets/icons/notifications/task_started.svg"), 0x32ADE6},
        {QStringLiteral("任务暂停"), QStringLiteral("assets/icons/notifications/task_paused.svg"), 0xA2845E},
        {QStringLiteral("任务取消"), QStringLiteral("assets/icons/notifications/task_cancelled.svg"), 0x8E8E93},
        {QStringLiteral("成员加入"), QStringLiteral("assets/icons/notifications/member_joined_studio.svg"), 0x34C759},
        {QStringLiteral("成员离开"), QStringLiteral("assets/icons/notifications/member_left_studio.svg"), 0xAC8E68},
        {QStringLiteral("工作室创建"), QStringLiteral("assets/icons/notifications/studio_created.svg"), 0xAF52DE},
        {QStringLiteral("工作室更新"), QStringLiteral("assets/icons/notifications/studio_updated.svg"), 0xBF5AF2},
        {QStringLiteral("系统提醒"), QStringLiteral("assets/icons/notifications/system_alert.svg"), 0xFF9F0A},
        {QStringLiteral("能力调用"), QStringLiteral("assets/icons/notifications/capability_used.svg"), 0x00C7BE},
    };
    // at() throws std::out_of_range for a value beyond the 14 rows, where operator[] would read
    // past the end.
    return table.at(std::size_t(type));
}

// Indexed like the type table: the rows run from low to urgent, so value 3 gives 紧急. Reordering
// the enum without the rows would swap labels and colours silently.
const NotificationPriorityInfo& notificationPriorityInfo(NotificationPriority priority)
{
    static const std::vector<NotificationPriorityInfo> table = {
        {QStringLiteral("低"), 0x8E8E93},
        {QStringLiteral("普通"), 0x0A84FF},
        {QStringLiteral("高"), 0xFF9500},
        {QStringLiteral("紧急"), 0xFF3B30},
    };
    return table.at(std::size_t(priority));
}

QString notificationStatusLabel(NotificationStatus status)
{
    // There is no default branch, so a compiler can warn when a new status lacks a label. A value
    // outside the enumerators gets an empty text.
    switch (status) {
    case NotificationStatus::active:
        return QStringLiteral("未读");
    case NotificationStatus::read:
        return QStringLiteral("已读");
    case NotificationStatus::expired:
        return QStringLiteral("已过期");
    case NotificationStatus::deleted:
        return QStringLiteral("已删除");
    case NotificationStatus::archived:
        return QStringLiteral("已归档");
    }
    return {};
}

// Returns a changed copy and leaves this object alone. Only isRead and readAt differ; status and
// updatedAt keep their values, so a label made from status does not change with it.
StudioNotification StudioNotification::markedRead(const QDateTime& at) const
{
    StudioNotification copy = *this;
    copy.isRead = true;
    copy.readAt = at;
    return copy;
}

QueryParams NotificationQuery::queryParameters() const
{
    QueryParams query;
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("page_size"), QString::number(pageSize)});
    // Three states: true and false filter by the flag, and unset leaves the parameter out, so no
    // filter is sent.
    if (isRead)
        query.append({QStringLiteral("is_read"), *isRead ? QStringLiteral("true") : QStringLiteral("false")});
    query.append({QStringLiteral("sort_by"), sortBy});
    query.append({QStringLiteral("sort_order"), sortOrder});
    return query;
}

Json NotificationIdsRequest::toJson() const
{
    // The outer braces hold a pair that starts with a string, so the JSON library builds an object
    // and not an array: {"notification_ids": ["a", "b"]}.
    return Json {{"notification_ids", jsonStringArray(notificationIds)}};
}

QueryParams NotificationCountsQuery::queryParameters() const
{
    QueryParams query;
    // Without a last id the query is empty, which suits a first request that has nothing to
    // compare with.
    if (lastNotificationId)
        query.append({QStringLiteral("last_notification_id"), *lastNotificationId});
    return query;
}

Result<StudioNotification> readStudioNotification(const Json& json)
{
    return readNotificationRecord<StudioNotification>(json, notificationFrom);
}

Result<NotificationPage> readNotificationPage(const Json& json)
{
    return readNotificationRecord<NotificationPage>(json, [](const Json& object) {
        NotificationPage page;
        // Accepts an array or a single object, which becomes a page of one. Absent, null or any
        // other kind gives an empty page and no error.
        if (const Json* list = noteMember(object, "notifications")) {
            if (list->is_array()) {
                for (const Json& item : *list) {
                    // Inside an array the rule is strict: one item that is not an object, null
                    // included, fails the whole page. So does an item whose own fields do not fit.
                    if (!item.is_object())
                        failNotificationRead("notifications", "an array of objects");
                    page.notifications.push_back(notificationFrom(item));
                }
            } else if (list->is_object()) {
                page.notifications.push_back(notificationFrom(*list));
            }
        }
        page.totalCount = noteCounter(object, "total_count", 0);
        page.unreadCount = noteCounter(object, "unread_count", 0);
        // Missing paging values fall back to page 1 and the page size that queries use, while the
        // two counts above fall back to 0.
        page.currentPage = noteCounter(object, "current_page", 1);
        page.pageSize = noteCounter(object, "page_size", NotificationQuery::kPageSize);
        page.hasMore = noteFlag(object, "has_more");
        return page;
    });
}

Result<NotificationBatchResult> readNotificationBatchResult(const Json& json)
{
    return readNotificationRecord<NotificationBatchResult>(json, [](const Json& object) {
        NotificationBatchResult result;
        result.successCount = noteInteger(object, "success_count");
        result.failureCount = noteInteger(object, "failure_count");
        // Keeps an unset list apart from an empty one. noteTextList() returns an empty list for
        // both, so the presence has to be tested first.
        if (noteMember(object, "errors"))
            result.errors = noteTextList(object, "errors");
        return result;
    });
}

// These counts go through noteInteger(), so a real such as 3.0 fails here although
// readNotificationPage() would accept it in its counters.
Result<NotificationUnreadCounts> readNotificationUnreadCounts(const Json& json)
{
    return readNotificationRecord<NotificationUnreadCounts>(json, [](const Json& object) {
        NotificationUnreadCounts counts;
        counts.totalUnread = noteInteger(object, "total_unread");
        counts.studioUnread = noteInteger(object, "studio_unread");
        counts.highPriorityUnread = noteInteger(object, "high_priority_unread");
        counts.hasNew = noteFlag(object, "has_new");
        return counts;
    });
}

Json toJson(const NotificationStudioSummary& studio)
{
    return Json {{"id", toStd(studio.id)},
                 {"name", toStd(studio.name)},
                 {"status", toStd(studio.status)},
                 {"member_count", studio.memberCount}};
}

// Writes the times as they were read, so a created_at that was missing goes out as the moment of
// reading, not as null. The deadline is passed on as text, unchanged.
Json toJson(const NotificationTaskSummary& task)
{
    return Json {{"id", toStd(task.id)},
                 {"title", toStd(task.title)},
                 {"description", toStd(task.description)},
                 {"type", toStd(task.type)},
                 {"status", toStd(task.status)},
                 {"creator_id", toStd(task.creatorId)},
                 {"complexity", toStd(task.complexity)},
                 {"priority", toStd(task.priority)},
                 {"created_at", noteTimeJson(task.createdAt)},
                 {"updated_at", noteTimeJson(task.updatedAt)},
                 {"deadline", noteTextJson(task.deadline)}};
}

// Unset times, deadline and result become null and are not left out, so the set of keys is the
// same for each assignment.
Json toJson(const NotificationAssignmentSummary& assignment)
{
    return Json {{"id", toStd(assignment.id)},
                 {"task_id", toStd(assignment.taskId)},
                 {"studio_id", toStd(assignment.studioId)},
                 {"assigned_by", toStd(assignment.assignedBy)},
                 {"assigned_at", noteTimeJson(assignment.assignedAt)},
                 {"started_at", noteTimeJson(assignment.startedAt)},
                 {"completed_at", noteTimeJson(assignment.completedAt)},
                 {"deadline", noteTextJson(assignment.deadline)},
                 {"progress_percentage", assignment.progressPercentage},
                 {"current_step", assignment.currentStep},
                 {"total_steps", assignment.totalSteps},
                 {"assigned_member_ids", jsonStringArray(assignment.assignedMemberIds)},
                 {"result", assignment.result ? *assignment.result : Json(nullptr)},
                 {"last_activity_at", noteTimeJson(assignment.lastActivityAt)}};
}

// Mirrors notificationFrom(): the same keys, with enums written by toWire() as the names that
// fromWire() reads. A new field has to be added in both functions, or it is lost when a record is
// written and read again.
Json toJson(const StudioNotification& n)
{
    return Json {{"id", toStd(n.id)},
                 {"user_id", toStd(n.userId)},
                 {"studio_id", noteTextJson(n.studioId)},
                 {"task_id", noteTextJson(n.taskId)},
                 {"assignment_id", noteTextJson(n.assignmentId)},
                 {"type", toStd(toWire(n.type))},
                 {"priority", toStd(toWire(n.priority))},
                 {"title", toStd(n.title)},
                 {"content", toStd(n.content)},
                 {"data", n.data},
                 {"channels", jsonStringArray(n.channels)},
                 {"is_read", n.isRead},
                 {"read_at", noteTimeJson(n.readAt)},
                 {"expires_at", noteTimeJson(n.expiresAt)},
                 {"action_url", noteTextJson(n.actionUrl)},
                 {"related_entity_type", toStd(n.relatedEntityType)},
                 {"related_entity_id", noteTextJson(n.relatedEntityId)},
                 {"status", toStd(toWire(n.status))},
                 {"created_at", noteTimeJson(n.createdAt)},
                 {"updated_at", noteTimeJson(n.updatedAt)},
                 {"studio", noteRecordJson(n.studio)},
                 {"task", noteRecordJson(n.task)},
                 {"assignment", noteRecordJson(n.assignment)}};
}

Json toJson(const NotificationPage& page)
{
    // Starts as an explicit array, because a default Json is null and an empty page would then be
    // written as null and not as [].
    Json list = Json::array();
    for (const StudioNotification& n : page.notifications)
        list.push_back(toJson(n));
    return Json {{"notifications", std::move(list)},
                 {"total_count", page.totalCount},
                 {"unread_count", page.unreadCount},
                 {"current_page", page.currentPage},
                 {"page_size", page.pageSize},
                 {"has_more", page.hasMore}};
}

Json toJson(const NotificationBatchResult& result)
{
    // Unset errors go out as null and an empty list as [], the distinction
    // readNotificationBatchResult() makes when reading.
    return Json {{"success_count", result.successCount},
                 {"failure_count", result.failureCount},
                 {"errors", result.errors ? jsonStringArray(*result.errors) : Json(nullptr)}};
}

Json toJson(const NotificationUnreadCounts& counts)
{
    return Json {{"total_unread", counts.totalUnread},
                 {"studio_unread", counts.studioUnread},
                 {"high_priority_unread", counts.highPriorityUnread},
                 {"has_new", counts.hasNew}};
}

} // namespace ltt::studio
