/*
 * Checks how JSON is read into notification records and how records, requests and queries are
 * written out again, without a back end or an event loop. The readers return either a value or an
 * error, so ok() is asked before the value is used. The expectations separate what is tolerated,
 * such as missing fields, numeric ids and unknown types, from values that make reading fail, such
 * as a number as title. Such a failure in one notification also fails the page that contains it.
 */
#include "studio/notifications/notification.h"

#include <gtest/gtest.h>

#include <functional>

namespace ltt::studio {
namespace {

// Reads a notification that is expected to be valid. A failure is recorded with the reader's
// message, and a default record is returned so that the caller can go on without touching a
// missing value.
StudioNotification readOne(const std::string& text)
{
    const auto n = readStudioNotification(Json::parse(text));
    EXPECT_TRUE(n.ok()) << (n.ok() ? QString() : n.error().message).toStdString();
    return n.ok() ? *n : StudioNotification {};
}

// One input with the check for its result. console is the exact text the reader prints to standard
// output; rows that leave it out expect none.
struct NotificationRow {
    const char* name;
    std::string json;
    std::function<void(const StudioNotification&)> check;
    std::string console = {};
};

// Reading falls back instead of failing here. In a channel list null and empty entries are dropped
// and a number becomes text, so ["app", null, "", 3] gives "app" and "3"; a lone text becomes a
// list of one. A number or an object as channels gives an empty list and a warning on the console.
TEST(NotificationRecords, tolerantReadingOfOneNotification)
{
    const std::vector<NotificationRow> rows = {
        {"unknown type falls back", R"({"type": "party_started"})",
         [](const StudioNotification& n) { EXPECT_EQ(n.type, NotificationType::systemAlert); }},
        {"missing priority and status fall back", R"({"type": "task_completed"})",
         [](const StudioNotification& n) {
             EXPECT_EQ(n.type, NotificationType::taskCompleted);
             EXPECT_EQ(n.priority, NotificationPriority::normal);
             EXPECT_EQ(n.status, NotificationStatus::active);
         }},
        {"numeric id", R"({"id": 42, "studio_id": 7})",
         [](const StudioNotification& n) {
             EXPECT_EQ(n.id, "42");
             EXPECT_EQ(n.studioId, std::optional<QString>("7"));
         }},
        {"missing id", R"({})",
         [](const StudioNotification& n) {
             // A missing id reads as empty text, whereas a missing studio id stays absent.
             EXPECT_EQ(n.id, "");
             EXPECT_FALSE(n.studioId.has_value());
             EXPECT_FALSE(n.isRead);
         }},
        {"channels as a mixed list", R"({"channels": ["app", null, "", 3]})",
         [](const StudioNotification& n) { EXPECT_EQ(n.channels, QStringList({"app", "3"})); }},
        {"channels as one text", R"({"channels": "email"})",
         [](const StudioNotification& n) { EXPECT_EQ(n.channels, QStringList({"email"})); }},
        {"channels as a number", R"({"channels": 5})",
         [](const StudioNotification& n) { EXPECT_TRUE(n.channels.isEmpty()); },
         "Warning: channels is int type: 5\n"},
        {"channels as an object", R"({"channels": {"app": true}})",
         [](const StudioNotification& n) { EXPECT_TRUE(n.channels.isEmpty()); },
         "Warning: Unexpected channels type: object\n"},
        {"times in local time", R"({"created_at": "2026-03-05T02:00:00Z", "expires_at": "2026-03-06T10:00:00+08:00"})",
         [](const StudioNotification& n) {
             // QDateTime compares points in time, so a local time equals the UTC one given here;
             // that the value is held in local time needs the separate timeSpec check.
             EXPECT_EQ(n.createdAt, QDateTime(QDate(2026, 3, 5), QTime(2, 0), Qt::UTC));
             EXPECT_EQ(n.createdAt.timeSpec(), Qt::LocalTime);
             // ASSERT leaves just this lambda, so the value is not read when absent and the
             // remaining rows still run.
             ASSERT_TRUE(n.expiresAt.has_value());
             // 10:00 at +08:00 is 02:00 UTC.
             EXPECT_EQ(*n.expiresAt, QDateTime(QDate(2026, 3, 6), QTime(2, 0), Qt::UTC));
         }},
        {"summaries", R"({"assignment": {"id": "a1", "progress_percentage": 35}, "task": {"title": "T"}})",
         [](const StudioNotification& n) {
             ASSERT_TRUE(n.assignment.has_value());
             EXPECT_EQ(n.assignment->id, "a1");
             EXPECT_EQ(n.assignment->progressPercentage, 35.0);
             ASSERT_TRUE(n.task.has_value());
             EXPECT_EQ(n.task->title, "T");
             EXPECT_FALSE(n.studio.has_value());
         }},
    };
    for (const NotificationRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The capture covers the reading alone. It has to end before the check runs, so that
        // failures print normally, and before the next row starts a capture of its own.
        testing::internal::CaptureStdout();
        const StudioNotification n = readOne(row.json);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.console);
        row.check(n);
    }
}

TEST(NotificationRecords, aNotificationWithoutCreationTimeIsFromTheMomentOfReading)
{
    const QDateTime before = QDateTime::currentDateTime();
    const StudioNotification n = readOne(R"({"id": 1})");
    // The time of reading is not known exactly, so it is bounded by the clock before and after;
    // the bounds are inclusive because both may fall in the same millisecond.
    EXPECT_GE(n.createdAt, before);
    EXPECT_LE(n.createdAt, QDateTime::currentDateTime());
}

TEST(NotificationRecords, valuesOfTheWrongKindFailTheNotificationAndItsPage)
{
    for (const char* text : {R"({"title": 5})", R"({"data": [1]})", R"({"created_at": 17})", R"({"is_read": "yes"})",
                             R"({"created_at": "yesterday"})"}) {
        EXPECT_FALSE(readStudioNotification(Json::parse(text)).ok()) << text;
    }
    // The first entry is readable by itself, yet the page gives no partial list: the second
    // entry's error becomes the page's error, unchanged.
    const auto page = readNotificationPage(Json::parse(R"({"notifications": [{"id": 1}, {"id": 2, "title": 5}]})"));
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error().message, "\"title\" is not a string");
}

TEST(NotificationRecords, pageReadsOneObjectAsTheListAndTruncatesItsCounters)
{
    // A single object in place of the list counts as a list of one. The counters left out take
    // their defaults: page 1, page size 20 and nothing more to load.
    const auto single = readNotificationPage(Json::parse(R"({"notifications": {"id": "n1"}, "total_count": 12.0})"));
    ASSERT_TRUE(single.ok());
    ASSERT_EQ(single->notifications.size(), 1u);
    EXPECT_EQ(single->notifications.front().id, "n1");
    EXPECT_EQ(single->totalCount, 12);
    EXPECT_EQ(single->currentPage, 1);
    EXPECT_EQ(single->pageSize, 20);
    EXPECT_FALSE(single->hasMore);
    // A list that is missing, null or a text gives an empty page, not an error.
    for (const char* text : {R"({})", R"({"notifications": "none"})", R"({"notifications": null})"}) {
        const auto empty = readNotificationPage(Json::parse(text));
        ASSERT_TRUE(empty.ok()) << text;
        EXPECT_TRUE(empty->notifications.empty()) << text;
    }
    // Fractions are cut off, not rounded: 3.9 becomes 3 and 20.5 becomes 20.
    const auto reals = readNotificationPage(Json::parse(R"({"unread_count": 3.9, "current_page": 2.0, "page_size": 20.5})"));
    ASSERT_TRUE(reals.ok());
    EXPECT_EQ(reals->unreadCount, 3);
    EXPECT_EQ(reals->currentPage, 2);
    EXPECT_EQ(reals->pageSize, 20);
}

TEST(NotificationRecords, batchResultKeepsAMissingErrorListAbsent)
{
    const auto plain = readNotificationBatchResult(Json::parse(R"({"success_count": 2})"));
    ASSERT_TRUE(plain.ok());
    // Without an error list the field is absent, which is not the same as an empty list; the
    // missing failure count reads as 0.
    EXPECT_EQ(*plain, (NotificationBatchResult {2, 0, std::nullopt}));
    const auto failed = readNotificationBatchResult(Json::parse(R"({"failure_count": 1, "errors": ["x"]})"));
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->errors, std::optional<QStringList>(QStringList {"x"}));
}

TEST(NotificationRecords, queriesSendTheFilterAndTheLastIdOnlyWhenSet)
{
    using Params = QueryParams;
    NotificationQuery unread;
    // A filter of false is a set filter and must be sent; testing the value instead of its
    // presence would lose it.
    unread.isRead = false;
    EXPECT_EQ(unread.queryParameters(), (Params {{"page", "1"}, {"page_size", "20"}, {"is_read", "false"},
                                                 {"sort_by", "created_at"}, {"sort_order", "desc"}}));
    EXPECT_EQ(NotificationQuery {}.queryParameters(),
              (Params {{"page", "1"}, {"page_size", "20"}, {"sort_by", "created_at"}, {"sort_order", "desc"}}));
    EXPECT_TRUE(NotificationCountsQuery {}.queryParameters().isEmpty());
    EXPECT_EQ(NotificationCountsQuery {QStringLiteral("9")}.queryParameters(), (Params {{"last_notification_id", "9"}}));
    const NotificationIdsRequest ids {{"1", "2"}};
    EXPECT_EQ(ids.toJson(), Json::parse(R"({"notification_ids": ["1", "2"]})"));
}

TEST(NotificationRecords, aNotificationWrittenBackReadsAsItself)
{
    const StudioNotification n = readOne(R"({"id": "5", "type": "task_failed", "priority": "urgent",
        "title": "失败", "content": "c", "data": {"k": 1}, "channels": ["app"], "is_read": true,
        "read_at": "2026-03-05T02:00:00.000Z", "status": "read", "created_at": "2026-03-05T01:00:00Z",
        "updated_at": "2026-03-05T01:30:00Z", "studio": {"id": 3, "name": "S", "member_count": 2},
        "task": {"id": "t", "created_at": "2026-03-01T00:00:00Z", "updated_at": "2026-03-01T00:00:00Z"},
        "assignment": {"id": "a", "assigned_at": "2026-03-01T00:00:00Z", "result": {"ok": true}}})");
    const Json written = toJson(n);
    EXPECT_EQ(written["type"], "task_failed");
    // An absent time is written as null, and reading that null back gives an absent time again, or
    // the comparison below would fail.
    EXPECT_EQ(written["expires_at"], nullptr);
    EXPECT_EQ(readOne(written.dump()), n);
    const StudioNotification read = n.markedRead(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    EXPECT_TRUE(read.isRead);
    // n was already read, so readAt is the one field markedRead() may have changed; with the old
    // time put back the record has to equal n.
    EXPECT_EQ(copyWith(read, [&](StudioNotification& c) { c.readAt = n.readAt; }), n);
}

} // namespace
} // namespace ltt::studio
