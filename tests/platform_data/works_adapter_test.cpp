/*
 * Checks how work times are read, compared and written, and how raw Baijiahao and Douyin works
 * become report rows. Literal JSON goes straight into the adapters, so no server or runner takes
 * part. The time tests share a fixture that pins both zone and clock, since local text and the
 * recent-works window depend on them. The adapter tests start from one complete work and override
 * single fields, so that each odd row shows the effect of its own change.
 */
#include "data_collection_fixture.h"

#include "platform_data/recent_works.h"
#include "platform_data/works_adapter.h"

#include <gtest/gtest.h>

namespace ltt::test {
namespace {

using namespace ltt::data;

// TearDown takes the still clock out again, because it is installed globally and would otherwise
// reach the tests that run afterwards.
class WorkTimeTest : public ::testing::Test {
protected:
    void SetUp() override { setCollectionClock(m_clock); }
    void TearDown() override { setCollectionClock(nullptr); }

    ScopedZone m_zone {"Asia/Shanghai"};
    std::shared_ptr<StillCollectionClock> m_clock =
        std::make_shared<StillCollectionClock>(QDateTime::fromSecsSinceEpoch(1'718'000'000));
};

TEST_F(WorkTimeTest, secondsMillisecondsAndLocalTextNameTheirMoments)
{
    // Ten digits count as seconds, whether number or text; the nine-digit and eleven-digit values
    // stay as they are. Text without an offset is local: 14:13:20 in Shanghai is 06:13:20 UTC, the
    // same moment as 08:13:20+02:00. Impossible dates, words, fractions and null give no time
    // instead of throwing.
    const struct {
        Json value;
        std::optional<qint64> ms;
    } cases[] = {
        {1718000000, 1718000000000},
        {"1718000000000", 1718000000000},
        {"1718000000", 1718000000000},
        {"2024-06-10 14:13:20", 1718000000000},
        {"2024-06-10T14:13:20", 1718000000000},
        {"2024-06-10T06:13:20Z", 1718000000000},
        {"2024-06-10T08:13:20+02:00", 1718000000000},
        {171800000, 171800000},          // nine digits: milliseconds
        {"17180000000", 17180000000},    // eleven digits: milliseconds
        {"2024-13-45 99:00:00", std::nullopt},
        {"soon", std::nullopt},
        {1718000000.5, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseWorkTime(c.value), c.ms) << c.value.dump();
}

TEST_F(WorkTimeTest, aWorkOnTheWindowIsNeitherOlderNorKept)
{
    // The edge is measured from the fixture's held clock; with a running clock, the one-second
    // steps below could tip over.
    const qint64 window = 1'718'000'000 - kRecentWorksWindowSeconds;
    const Json onWindow {{"t", window}};
    const Json newer {{"t", window + 1}};
    const Json older {{"t", window - 1}};
    const Json timeless {{"t", nullptr}};
    // Both comparisons are strict. A work exactly on the edge does not count as older, and a work
    // without a time is ignored here.
    EXPECT_FALSE(anyOlderThanWindow({onWindow, newer, timeless}, "t"));
    EXPECT_TRUE(anyOlderThanWindow({newer, older}, "t"));
    // The same edge work is not kept either, and the timeless one is dropped, so only the work one
    // second inside the window remains.
    EXPECT_EQ(keepRecentWorks({onWindow, newer, older, timeless}, "t"), (std::vector<Json> {newer}));
}

TEST_F(WorkTimeTest, aDottedPathReadsNestedValuesAndStopsAtText)
{
    EXPECT_EQ(valueAtPath(Json {{"article_attr", {{"create_time", 5}}}}, "article_attr.create_time"), Json(5));
    // Text in the middle of a path gives null, so callers need not check each level first.
    EXPECT_TRUE(valueAtPath(Json {{"article_attr", "text"}}, "article_attr.create_time").is_null());
    EXPECT_EQ(valueAtPath(Json {{"plain", "x"}}, "plain"), Json("x"));
}

TEST_F(WorkTimeTest, formatWorkTimeWritesTheLocalTime)
{
    // 1700000000 is 22:13:20 UTC on 14 November, hence 06:13:20 the next day in Shanghai. The
    // second argument says whether the number is in seconds, which is the default.
    EXPECT_EQ(formatWorkTime(1700000000), QStringLiteral("2023-11-15 06:13:20"));
    EXPECT_EQ(formatWorkTime(1700000000000, false), QStringLiteral("2023-11-15 06:13:20"));
    EXPECT_THROW(formatWorkTime(8'640'000'000'000'001, false), std::out_of_range);
}

Json bjhWork(const Json& changes = Json::object())
{
    // The cover list is JSON inside a string, not an array, so the adapter has to parse it a
    // second time.
    Json work {{"feed_id", "f1"},       {"nid", "n1"},        {"title", "标题"},      {"cover_images", R"([{"src":"https://c/1.jpg"}])"},
               {"publish_at", "2024-06-10 14:13:20"}, {"read_amount", 10}, {"comment_amount", 2}, {"collection_amount", 3},
               {"share_amount", 4}, {"like_amount", 5}, {"type", "news"}, {"status", "publish"}, {"url", "https://b/1"}};
    // Replaces whole top-level keys. A change to null leaves the key present with a null value; it
    // does not remove it.
    work.update(changes);
    return work;
}

TEST(WorksAdapterTest, baijiahaoRowsTakeTheirIdCoverAndCodes)
{
    // Five works give four rows: the third has neither feed_id nor nid and is dropped, so rows 2
    // and 3 below are the works f3 and f4.
    const WorksAdapter adapter = bjhWorksAdapter({
        bjhWork(),
        bjhWork({{"feed_id", nullptr}, {"cover_images", ""}, {"status", "audit"}}),
        bjhWork({{"feed_id", nullptr}, {"nid", nullptr}}),
        bjhWork({{"feed_id", "f3"}, {"cover_images", "[]"}, {"read_amount", nullptr}, {"type", "moment"}}),
        bjhWork({{"feed_id", "f4"}, {"cover_images", "not json"}, {"title", nullptr}}),
    });
    EXPECT_EQ(adapter.columns(), (QStringList {"title", "cover", "pubtime", "views", "comments", "collections", "shares", "diggs", "ctype",
                                               "cstatus", "openurl"}));
    ASSERT_EQ(adapter.rows().size(), 4u);
    EXPECT_EQ(adapter.rows()[0], (ContentRow {"f1", {"标题", "https://c/1.jpg", "2024-06-10 14:13:20", "10", "2", "3", "4", "5", "article",
                                                     "published", "https://b/1"}}));
    // Without a feed_id the nid identifies the row. A status that has no mapping, such as audit,
    // passes through as its own text.
    EXPECT_EQ(adapter.rows()[1].doc_id, QStringLiteral("n1"));
    EXPECT_EQ(adapter.rows()[1].values[1], QString());
    EXPECT_EQ(adapter.rows()[1].values[9], QStringLiteral("audit"));
    EXPECT_EQ(adapter.rows()[2].values[1], QString());
    // A null count becomes the text null, whereas a null title or an unreadable cover list becomes
    // an empty string.
    EXPECT_EQ(adapter.rows()[2].values[3], QStringLiteral("null"));
    EXPECT_EQ(adapter.rows()[2].values[8], QStringLiteral("microArticle"));
    EXPECT_EQ(adapter.rows()[3].values[0], QString());
    EXPECT_EQ(adapter.rows()[3].values[1], QString());
}

Json douyinWork(const std::string& id, const Json& changes = Json::object())
{
    Json work {{"Cover", {{"url_list", {"https://p/1.jpg", "https://p/2.jpg"}}}},
               {"aweme_id", id},
               {"aweme_type", 4},
               {"desc", "视频"},
               {"create_time", 1700000000},
               {"statistics", {{"collect_count", 1}, {"comment_count", 2}, {"digg_count", 3}, {"forward_count", 2}, {"play_count", 9}, {"share_count", 3}}},
               {"status", {{"private_status", 0}}},
               {"status_value", 102}};
    // The update is shallow: a changed statistics or status replaces the whole nested object, not
    // single figures in it.
    work.update(changes);
    return work;
}

TEST(WorksAdapterTest, douyinRowsSumTheSharesMapTheCodesAndKeepUnknownOnesAsText)
{
    // create_time is in seconds and is written as local text, so this test needs a fixed zone of
    // its own.
    ScopedZone zone("Asia/Shanghai");
    const WorksAdapter adapter = douyinWorksAdapter({
        douyinWork("a"),
        douyinWork("b", {{"statistics", nullptr}, {"aweme_type", 2}, {"status_value", 150}, {"status", {{"private_status", 1}}}}),
        douyinWork("c", {{"aweme_id", nullptr}}),
        douyinWork("d", {{"Cover", nullptr}, {"status", nullptr}, {"aweme_type", nullptr}, {"desc", nullptr}}),
    });
    ASSERT_EQ(adapter.rows().size(), 3u);
    // Shares are forward_count plus share_count, 2 + 3 = 5, and the cover is the first address in
    // url_list.
    EXPECT_EQ(adapter.rows()[0],
              (ContentRow {"a", {"视频", "https://p/1.jpg", "2023-11-15 06:13:20", "", "1", "2", "3", "9", "5", "public", "video", "published"}}));
    // Without statistics all five figures read null, the summed shares too, instead of a
    // misleading 0. The unmapped status 150 stays as text.
    EXPECT_EQ(adapter.rows()[1],
              (ContentRow {"b", {"视频", "https://p/1.jpg", "2023-11-15 06:13:20", "", "null", "null", "null", "null", "null", "oneself",
                                 "article", "150"}}));
    // Work c has no id and is left out, so this row is work d.
    EXPECT_EQ(adapter.rows()[2].values[0], QString());
    EXPECT_EQ(adapter.rows()[2].values[1], QString());
    EXPECT_EQ(adapter.rows()[2].values[9], QStringLiteral("null"));
    EXPECT_EQ(adapter.rows()[2].values[10], QStringLiteral("null"));
}

TEST(WorksAdapterTest, theDouyinColumnsStandAlsoWithoutAWork)
{
    const ContentsReport report = douyinWorksAdapter({}).report();
    EXPECT_EQ(report.scopes, (QStringList {"title", "cover", "pubtime", "openurl", "collections", "comments", "diggs", "views", "shares",
                                           "cvisibility", "ctype", "cstatus"}));
    EXPECT_TRUE(report.contents.empty());
    // The text must begin with scopes; an object that sorted its keys would put contents first.
    EXPECT_EQ(jsonText(report.toJson()).left(20), QStringLiteral("{\"scopes\":[\"title\",\""));
}

} // namespace
} // namespace ltt::test
