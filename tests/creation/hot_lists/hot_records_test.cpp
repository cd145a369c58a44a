#include "creation/hot_lists/favourites_panel.h"
#include "creation/hot_lists/hot_carousel.h"
#include "creation/hot_lists/hot_list_page.h"
#include "creation/hot_lists/hot_lists_overview.h"
#include "creation/hot_lists/hot_records.h"
#include "creation/hot_lists/index_bloc.h"

#include <gtest/gtest.h>

namespace ltt::hotlists {
namespace {

Json itemJson(int n)
{
    return Json {{"id", "i" + std::to_string(n)}, {"title", "T" + std::to_string(n)}, {"url", "https://a.test/" + std::to_string(n)},
                 {"hot_value", 100 + n}, {"cover", ""}};
}

Json listJson(const std::string& name, int items)
{
    Json list {{"name", name}, {"title", name + " title"}, {"type", "热榜"}, {"batch_value", 1700000000}};
    Json array = Json::array();
    for (int i = 0; i < items; ++i)
        array.push_back(itemJson(i));
    list["data"] = Json {{"items", array}, {"page", 0}, {"max_page", 1}, {"total", items}};
    return list;
}

QStringList namesOf(const HotData& data)
{
    QStringList names;
    for (const HotListPtr& list : data.lists())
        names << list->name;
    return names;
}

TEST(HotRecords, listsFollowTheFixedSourceOrderAndSkipAbsentSources)
{
    Json reply = Json::object();
    for (const char* source : {"36kr", "weibo", "zhihu", "toutiao", "baidu", "thepaper", "netease", "tencent"})
        reply[source] = listJson(source, 1);
    reply["other"] = listJson("other", 1);
    reply["sspai"] = nullptr;
    const Result<HotDataPtr> data = readHotData(reply);
    ASSERT_TRUE(data.ok()) << data.error().message.toStdString();
    EXPECT_EQ(namesOf(*data.value()),
              QStringList({"toutiao", "tencent", "thepaper", "netease", "zhihu", "baidu", "weibo", "36kr"}));
    EXPECT_EQ(data.value()->lists().front()->items.front()->source, "toutiao");
}

TEST(HotRecords, aMemberOfTheWrongTypeFailsTheWholeReply)
{
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> faults = {
        {"list without items", [](Json& r) { r["zhihu"]["data"].erase("items"); }},
        {"numeric item id", [](Json& r) { r["zhihu"]["data"]["items"][0]["id"] = 7; }},
        {"text hot value", [](Json& r) { r["zhihu"]["data"]["items"][0]["hot_value"] = "7"; }},
        {"numeric label", [](Json& r) { r["zhihu"]["data"]["items"][0]["label"] = 1; }},
        {"list not an object", [](Json& r) { r["weibo"] = Json::array(); }},
        {"data not an object", [](Json& r) { r["weibo"]["data"] = "x"; }},
    };
    for (const auto& [name, spoil] : faults) {
        Json reply {{"toutiao", listJson("toutiao", 2)}, {"zhihu", listJson("zhihu", 2)}, {"weibo", listJson("weibo", 2)}};
        spoil(reply);
        EXPECT_FALSE(readHotData(reply).ok()) << name;
    }
}

TEST(HotRecords, nullsAndAbsentMembersTakeTheirDefaultsAndNeteaseLabelsAreNotRead)
{
    Json reply {{"netease", listJson("netease", 1)}};
    Json& item = reply["netease"]["data"]["items"][0];
    item["hot_value"] = nullptr;
    item.erase("cover");
    item["label"] = 5; // netease items are read without their labels
    reply["netease"].erase("batch_value");
    const Result<HotDataPtr> data = readHotData(reply);
    ASSERT_TRUE(data.ok());
    const HotListPtr list = data.value()->lists().front();
    EXPECT_EQ(list->batchValue, 0);
    EXPECT_EQ(list->items.front()->hotValue, 0);
    EXPECT_EQ(list->items.front()->cover, "");
}

TEST(HotRecords, favouritesPageNeedsItemsAndMaxPage)
{
    const Json favourite {{"id", "1"}, {"platform", "zhihu"}, {"title", "T"}, {"hot_value", 3}, {"created_at", "2024-03-05T08:09:00"}};
    EXPECT_TRUE(readHotCollectionPage(Json {{"items", Json::array({favourite})}, {"max_page", 0}}).ok());
    EXPECT_FALSE(readHotCollectionPage(Json {{"items", Json::array({favourite})}}).ok());
    EXPECT_FALSE(readHotCollectionPage(Json {{"max_page", 0}}).ok());
    Json spoilt = favourite;
    spoilt["cover"] = 1;
    EXPECT_FALSE(readHotCollectionPage(Json {{"items", Json::array({spoilt})}, {"max_page", 0}}).ok());
}

TEST(HotRecords, collectionTimeIsShownToTheMinuteInLocalTime)
{
    EXPECT_EQ(formatCollectionTime("2024-03-05T08:09:00"), "2024-03-05 08:09");
    EXPECT_EQ(formatCollectionTime(""), "");
    EXPECT_EQ(formatCollectionTime("yesterday"), "");
    const QDateTime utc(QDate(2024, 3, 5), QTime(8, 9), Qt::UTC);
    EXPECT_EQ(formatCollectionTime("2024-03-05T08:09:00Z"), utc.toLocalTime().toString("yyyy-MM-dd HH:mm"));
}

TEST(HotRecords, eventsAndStatePrintTheirTextForms)
{
    EXPECT_EQ(textForm(IndexEvent(index_event::Init {})), "IndexEvent.init()");
    EXPECT_EQ(textForm(IndexEvent(index_event::FetchPage {"zhihu", 1})), "IndexEvent.fetchPage(platformName: zhihu, page: 1)");
    EXPECT_EQ(textForm(IndexEvent(index_event::DeleteCollection {"9"})), "IndexEvent.deleteCollection(id: 9)");
    EXPECT_TRUE(textForm(IndexState {}).startsWith("IndexState(hotData: "));
    EXPECT_EQ(IndexEvent(index_event::LoadCollections {true}), IndexEvent(index_event::LoadCollections {true}));
    IndexState a;
    IndexState b;
    EXPECT_EQ(a, b);
    // The lists compare by identity: two equal-looking replies are two states.
    a.hotData = std::make_shared<HotData>();
    b.hotData = std::make_shared<HotData>();
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(IndexState {}), hashValue(copyWith(IndexState {}, [](IndexState& s) { s.isLoading = true; })));
}

TEST(HotViews, carouselTakesTheFirstThreeItemsOfFiveSources)
{
    Json reply {{"toutiao", listJson("toutiao", 2)}, {"zhihu", listJson("zhihu", 50)}, {"weibo", listJson("weibo", 10)},
                {"baidu", listJson("baidu", 10)},   {"36kr", listJson("36kr", 10)},   {"sspai", listJson("sspai", 10)}};
    const std::vector<CarouselSlide> slides = carouselSlides(*readHotData(reply).value());
    ASSERT_EQ(slides.size(), 5u);
    EXPECT_EQ(slides[1].source, "toutiao");
    EXPECT_EQ(slides[2].source, "zhihu");
    EXPECT_EQ(slides[4].item->title, "T2");
    Json none {{"weibo", listJson("weibo", 10)}, {"toutiao", listJson("toutiao", 0)}};
    EXPECT_TRUE(carouselSlides(*readHotData(none).value()).empty());
}

TEST(HotViews, gridColumnsFollowTheWidth)
{
    const std::vector<std::tuple<double, double, int>> cases = {
        {800, 800 / 3.0, 3}, {1200, 300, 4}, {600, 250, 2}, {240, 250, 1}, {2000, 300, 6}};
    for (const auto& [width, column, columns] : cases) {
        const GridColumns grid = gridColumns(width);
        EXPECT_NEAR(grid.columnWidth, column, 0.01) << width;
        EXPECT_EQ(grid.columns, columns) << width;
    }
}

TEST(HotViews, theValueLineDependsOnTheSource)
{
    EXPECT_EQ(hotValueLine("36kr", 1200), "阅读：1200");
    EXPECT_EQ(hotValueLine("zhihu", 1200), "🔥1200");
    EXPECT_EQ(hotValueLine("netease", 1200), "");
    EXPECT_TRUE(rowCopiesTitle("baidu"));
    EXPECT_TRUE(rowCopiesTitle("weibo"));
    EXPECT_FALSE(rowCopiesTitle("zhihu"));
}

} // namespace
} // namespace ltt::hotlists
