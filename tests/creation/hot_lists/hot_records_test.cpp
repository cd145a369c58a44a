/*
 * These checks cover the code that turns the back end's JSON into hot lists, items and favourites,
 * and the small pure functions that the views draw from. No window or back end is needed: JSON
 * goes in, and a Result holding either the record or an error message comes out. Two rules run
 * through the reading tests. A null or absent member mostly takes its default, while a member of
 * the wrong type fails the whole record and whatever contains it.
 */
#include "creation/hot_lists/favourites_panel.h"
#include "creation/hot_lists/hot_carousel.h"
#include "creation/hot_lists/hot_list_page.h"
#include "creation/hot_lists/hot_lists_overview.h"
#include "creation/hot_lists/hot_records.h"
#include "creation/hot_lists/index_bloc.h"

#include <gtest/gtest.h>

namespace ltt::hotlists {
namespace {

// Builds an item whose members all follow from n: 3 gives id "i3", title "T3" and hot value 103.
// Labels are left out, and a test that needs one adds it.
Json itemJson(int n)
{
    return Json {{"id", "i" + std::to_string(n)}, {"title", "T" + std::to_string(n)}, {"url", "https://a.test/" + std::to_string(n)},
                 {"hot_value", 100 + n}, {"cover", ""}};
}

// Builds a valid list for one source with items numbered from 0. With items at 0 the array is
// empty but present, which still reads.
Json listJson(const std::string& name, int items)
{
    Json list {{"name", name}, {"title", name + " title"}, {"type", "热榜"}, {"batch_value", 1700000000}};
    Json array = Json::array();
    for (int i = 0; i < items; ++i)
        array.push_back(itemJson(i));
    // The array is copied into the list here, so it has to be filled before this line.
    list["data"] = Json {{"items", array}, {"page", 0}, {"max_page", 1}, {"total", items}};
    return list;
}

// Returns the names in the order in which lists() gives them. listJson stores the source key as
// the name, so the result shows the order of the sources.
QStringList namesOf(const HotData& data)
{
    QStringList names;
    for (const HotListPtr& list : data.lists())
        names << list->name;
    return names;
}

TEST(HotRecords, listsFollowTheFixedSourceOrderAndSkipAbsentSources)
{
    // The sources go in with an order that differs from the expected one, so the check cannot pass
    // by keeping the order of the reply.
    Json reply = Json::object();
    for (const char* source : {"36kr", "weibo", "zhihu", "toutiao", "baidu", "thepaper", "netease", "tencent"})
        reply[source] = listJson(source, 1);
    // A key that is not a known source is ignored even though its list is valid, and a known
    // source with null counts as absent. Neither fails the reply.
    reply["other"] = listJson("other", 1);
    reply["sspai"] = nullptr;
    const Result<HotDataPtr> data = readHotData(reply);
    ASSERT_TRUE(data.ok()) << data.error().message.toStdString();
    EXPECT_EQ(namesOf(*data.value()),
              QStringList({"toutiao", "tencent", "thepaper", "netease", "zhihu", "baidu", "weibo", "36kr"}));
    // itemJson writes no source member; the item gets it from the key its list stood under.
    EXPECT_EQ(data.value()->lists().front()->items.front()->source, "toutiao");
}

TEST(HotRecords, aMemberOfTheWrongTypeFailsTheWholeReply)
{
    // Each entry pairs a name for the failure output with a function that breaks one member of a
    // good reply.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> faults = {
        {"list without items", [](Json& r) { r["zhihu"]["data"].erase("items"); }},
        {"numeric item id", [](Json& r) { r["zhihu"]["data"]["items"][0]["id"] = 7; }},
        {"text hot value", [](Json& r) { r["zhihu"]["data"]["items"][0]["hot_value"] = "7"; }},
        {"numeric label", [](Json& r) { r["zhihu"]["data"]["items"][0]["label"] = 1; }},
        {"list not an object", [](Json& r) { r["weibo"] = Json::array(); }},
        {"data not an object", [](Json& r) { r["weibo"]["data"] = "x"; }},
    };
    for (const auto& [name, spoil] : faults) {
        // The reply is built anew for each fault so that faults do not add up. The toutiao list
        // stays good throughout, yet the read must fail: no partial result is handed out.
        Json reply {{"toutiao", listJson("toutiao", 2)}, {"zhihu", listJson("zhihu", 2)}, {"weibo", listJson("weibo", 2)}};
        spoil(reply);
        EXPECT_FALSE(readHotData(reply).ok()) << name;
    }
}

TEST(HotRecords, nullsAndAbsentMembersTakeTheirDefaultsAndNeteaseLabelsAreNotRead)
{
    Json reply {{"netease", listJson("netease", 1)}};
    // This is a reference into reply, so the edits below change the record that is read.
    Json& item = reply["netease"]["data"]["items"][0];
    // Null, an erased member and an absent batch value are three ways of leaving something out,
    // and they end in the same defaults of 0 or empty text.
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
    // The address, cover and remark are missing on purpose: a favourite without them still reads.
    const Json favourite {{"id", "1"}, {"platform", "zhihu"}, {"title", "T"}, {"hot_value", 3}, {"created_at", "2024-03-05T08:09:00"}};
    // A max_page of 0 is a real value for a single page and must not be taken for a missing one.
    EXPECT_TRUE(readHotCollectionPage(Json {{"items", Json::array({favourite})}, {"max_page", 0}}).ok());
    EXPECT_FALSE(readHotCollectionPage(Json {{"items", Json::array({favourite})}}).ok());
    EXPECT_FALSE(readHotCollectionPage(Json {{"max_page", 0}}).ok());
    // A single bad favourite fails the whole page, just as a bad item fails a whole reply.
    Json spoilt = favourite;
    spoilt["cover"] = 1;
    EXPECT_FALSE(readHotCollectionPage(Json {{"items", Json::array({spoilt})}, {"max_page", 0}}).ok());
}

TEST(HotRecords, collectionTimeIsShownToTheMinuteInLocalTime)
{
    // A time without a zone is taken as local and shown as it stands, without its seconds. Text
    // that is empty or not a time gives empty text.
    EXPECT_EQ(formatCollectionTime("2024-03-05T08:09:00"), "2024-03-05 08:09");
    EXPECT_EQ(formatCollectionTime(""), "");
    EXPECT_EQ(formatCollectionTime("yesterday"), "");
    // The expected text is computed through toLocalTime so that the check holds in whatever zone
    // it runs. At eight hours ahead of UTC, 08:09Z would show as 16:09.
    const QDateTime utc(QDate(2024, 3, 5), QTime(8, 9), Qt::UTC);
    EXPECT_EQ(formatCollectionTime("2024-03-05T08:09:00Z"), utc.toLocalTime().toString("yyyy-MM-dd HH:mm"));
}

TEST(HotRecords, eventsAndStatePrintTheirTextForms)
{
    EXPECT_EQ(textForm(IndexEvent(index_event::Init {})), "IndexEvent.init()");
    EXPECT_EQ(textForm(IndexEvent(index_event::FetchPage {"zhihu", 1})), "IndexEvent.fetchPage(platformName: zhihu, page: 1)");
    EXPECT_EQ(textForm(IndexEvent(index_event::DeleteCollection {"9"})), "IndexEvent.deleteCollection(id: 9)");
    EXPECT_TRUE(textForm(IndexState {}).startsWith("IndexState(hotData: "));
    // Events compare by their contents: two that were made separately with the same argument are
    // equal.
    EXPECT_EQ(IndexEvent(index_event::LoadCollections {true}), IndexEvent(index_event::LoadCollections {true}));
    IndexState a;
    IndexState b;
    EXPECT_EQ(a, b);
    // The lists compare by identity: two equal-looking replies are two states.
    a.hotData = std::make_shared<HotData>();
    b.hotData = std::make_shared<HotData>();
    EXPECT_NE(a, b);
    // copyWith hands a copy to the function and returns it edited. One changed flag has to reach
    // the hash as well.
    EXPECT_NE(hashValue(IndexState {}), hashValue(copyWith(IndexState {}, [](IndexState& s) { s.isLoading = true; })));
}

TEST(HotViews, carouselTakesTheFirstThreeItemsOfFiveSources)
{
    // Toutiao gives its two items and zhihu its first three, which makes five slides with zhihu's
    // T2 at index 4. Weibo, baidu, 36kr and sspai have items but add no slide, as they are not
    // among the carousel's sources.
    Json reply {{"toutiao", listJson("toutiao", 2)}, {"zhihu", listJson("zhihu", 50)}, {"weibo", listJson("weibo", 10)},
                {"baidu", listJson("baidu", 10)},   {"36kr", listJson("36kr", 10)},   {"sspai", listJson("sspai", 10)}};
    const std::vector<CarouselSlide> slides = carouselSlides(*readHotData(reply).value());
    ASSERT_EQ(slides.size(), 5u);
    EXPECT_EQ(slides[1].source, "toutiao");
    EXPECT_EQ(slides[2].source, "zhihu");
    EXPECT_EQ(slides[4].item->title, "T2");
    // The one list with items belongs to a source the carousel does not use, and the one it does
    // use is empty, so no slide is left.
    Json none {{"weibo", listJson("weibo", 10)}, {"toutiao", listJson("toutiao", 0)}};
    EXPECT_TRUE(carouselSlides(*readHotData(none).value()).empty());
}

TEST(HotViews, gridColumnsFollowTheWidth)
{
    // The cases fit a column of a third of the width, held between 250 and 300, and as many whole
    // columns as fit, with at least one. At 600 a third is 200, raised to 250, and two fit; at
    // 2000 the column is cut to 300 and six fit; at 240 none would fit, so one is kept.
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
    // Three outcomes depend on the source: a worded prefix, a flame, or an empty line for a source
    // that shows no value.
    EXPECT_EQ(hotValueLine("36kr", 1200), "阅读：1200");
    EXPECT_EQ(hotValueLine("zhihu", 1200), "🔥1200");
    EXPECT_EQ(hotValueLine("netease", 1200), "");
    // For these sources a click on a row copies the title instead of opening the item.
    EXPECT_TRUE(rowCopiesTitle("baidu"));
    EXPECT_TRUE(rowCopiesTitle("weibo"));
    EXPECT_FALSE(rowCopiesTitle("zhihu"));
}

} // namespace
} // namespace ltt::hotlists

namespace ltt::hotlists {
namespace {

// One source's list with every key the back end sends, labels, link and total included.
constexpr const char* kFullHotList =
    R"({"name":"zhihu","title":"知乎热榜","type":"热榜","link":"https://z.test","batch_value":1700000000,)"
    R"("data":{"items":[{"id":"i1","title":"话题","url":"https://z.test/1","hot_value":9007199254740993,)"
    R"("label":"热","label_desc":"很热","cover":"https://z.test/1.png"}],"page":2,"max_page":5,"total":40}})";

TEST(HotRecordReading, aFullListReadsEveryKeptMemberAndASparseOneItsDefaults)
{
    const Result<HotListPtr> full = readHotList(Json::parse(kFullHotList), QStringLiteral("zhihu"));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    const HotList& list = *full.value();
    EXPECT_EQ(list.name, "zhihu");
    EXPECT_EQ(list.title, "知乎热榜");
    EXPECT_EQ(list.type, "热榜");
    EXPECT_EQ(list.batchValue, 1700000000);
    EXPECT_EQ(list.page, 2);
    EXPECT_EQ(list.maxPage, 5);
    // The source comes from the second argument of readHotList, not from the JSON, which has no
    // such member; the items inherit it.
    EXPECT_EQ(list.source, "zhihu");
    ASSERT_EQ(list.items.size(), 1u);
    const HotItem& item = *list.items[0];
    EXPECT_EQ(item.id, "i1");
    EXPECT_EQ(item.title, "话题");
    EXPECT_EQ(item.url, "https://z.test/1");
    // This is 2^53 + 1, the first whole number a double cannot hold. Read by way of a double it
    // would come out as 9007199254740992, so the check proves that the value stays an integer all
    // the way.
    EXPECT_EQ(item.hotValue, 9007199254740993);
    EXPECT_EQ(item.cover, "https://z.test/1.png");
    EXPECT_EQ(item.source, "zhihu");

    // The name is null and the page numbers and batch value are absent. An item that is an empty
    // object is kept with its defaults, not dropped, so two items come back.
    const Result<HotListPtr> sparse =
        readHotList(Json::parse(R"({"name":null,"data":{"items":[{"title":null},{}]}})"), QStringLiteral("weibo"));
    ASSERT_TRUE(sparse.ok()) << sparse.error().message.toStdString();
    EXPECT_EQ(sparse.value()->name, "");
    EXPECT_EQ(sparse.value()->batchValue, 0);
    EXPECT_EQ(sparse.value()->page, 0);
    EXPECT_EQ(sparse.value()->maxPage, 0);
    ASSERT_EQ(sparse.value()->items.size(), 2u);
    EXPECT_EQ(sparse.value()->items[1]->title, "");
    EXPECT_EQ(sparse.value()->items[1]->hotValue, 0);
    EXPECT_EQ(sparse.value()->items[1]->source, "weibo");

    // The first favourite has every member filled in and the second is an empty object, which
    // reads with defaults just as an item does.
    const Result<HotCollectionPage> favourites = readHotCollectionPage(Json::parse(
        R"({"items":[{"id":"f1","user_id":"u","platform":"zhihu","hot_item_id":"i1","title":"话题","cover":"c",)"
        R"("hot_value":12,"url":"https://z.test/1","remark":"记","created_at":"2024-03-05T08:09:00"},{}],"max_page":3})"));
    ASSERT_TRUE(favourites.ok()) << favourites.error().message.toStdString();
    EXPECT_EQ(favourites->maxPage, 3);
    ASSERT_EQ(favourites->items.size(), 2u);
    const HotCollection& kept = *favourites->items[0];
    EXPECT_EQ(kept.id, "f1");
    EXPECT_EQ(kept.platform, "zhihu");
    EXPECT_EQ(kept.title, "话题");
    EXPECT_EQ(kept.hotValue, 12);
    EXPECT_EQ(kept.url, "https://z.test/1");
    EXPECT_EQ(kept.remark, "记");
    EXPECT_EQ(kept.createdAt, "2024-03-05T08:09:00");
    EXPECT_EQ(favourites->items[1]->id, "");
    EXPECT_EQ(favourites->items[1]->hotValue, 0);
}

TEST(HotRecordReading, aFailedReadNamesTheRecordAndItsFirstWrongMember)
{
    // The lambda is generic because each reader returns a Result of another type. Success becomes
    // the text "(read)", so a row in the table can expect a read that works as well as a message.
    const auto message = [](const auto& read) { return read.ok() ? std::string("(read)") : read.error().message.toStdString(); };
    const std::vector<std::function<std::string(const Json&)>> readers {
        [&](const Json& j) { return message(readHotItem(j, QStringLiteral("zhihu"))); },
        [&](const Json& j) { return message(readHotItem(j, QStringLiteral("netease"))); },
        [&](const Json& j) { return message(readHotList(j, QStringLiteral("zhihu"))); },
        [&](const Json& j) { return message(readHotData(j)); },
        [&](const Json& j) { return message(readHotCollection(j)); },
        [&](const Json& j) { return message(readHotCollectionPage(j)); },
    };
    // The enumerators serve as indices into readers, so both must keep the same order; a reader
    // added to one needs its place in the other.
    enum Reader { Item, NeteaseItem, List, Data, Favourite, FavouritePage };
    // The rows also fix the order of checking. With both cover and title wrong the message names
    // title, so the reader's order counts and not the text's. A wrong total is reported before a
    // bad entry in items, because the list's own members are checked first. A failure inside an
    // item or favourite comes up under that inner record's name, not the container's.
    const struct {
        Reader reader;
        const char* text;
        const char* message;
    } rows[] = {
        {Item, R"([])", "HotItem: not a JSON object"},
        {Item, R"({"id":7})", R"(HotItem: "id" is not text)"},
        {Item, R"({"hot_value":"7"})", R"(HotItem: "hot_value" is not an integer)"},
        {Item, R"({"hot_value":1.5})", R"(HotItem: "hot_value" is not an integer)"},
        {Item, R"({"label":1})", R"(HotItem: "label" is not text)"},
        {Item, R"({"label_desc":[]})", R"(HotItem: "label_desc" is not text)"},
        {Item, R"({"cover":1,"title":2})", R"(HotItem: "title" is not text)"},
        {NeteaseItem, R"({"label":1,"label_desc":2})", "(read)"},
        {NeteaseItem, R"({"label":1,"cover":2})", R"(HotItem: "cover" is not text)"},
        {List, R"(5)", "HotList: not a JSON object"},
        {List, R"({"link":1,"data":{"items":[]}})", R"(HotList: "link" is not text)"},
        {List, R"({"batch_value":"x","data":{"items":[]}})", R"(HotList: "batch_value" is not an integer)"},
        {List, R"({"name":1})", R"(HotList: "name" is not text)"},
        {List, R"({})", R"(HotList: "data" is not an object)"},
        {List, R"({"data":null})", R"(HotList: "data" is not an object)"},
        {List, R"({"data":"x"})", R"(HotList: "data" is not an object)"},
        {List, R"({"data":{}})", R"(HotList.data: "items" is not an array)"},
        {List, R"({"data":{"items":{}}})", R"(HotList.data: "items" is not an array)"},
        {List, R"({"data":{"items":[],"page":"1"}})", R"(HotList.data: "page" is not an integer)"},
        {List, R"({"data":{"items":[],"max_page":true}})", R"(HotList.data: "max_page" is not an integer)"},
        {List, R"({"data":{"items":[1],"total":1.5}})", R"(HotList.data: "total" is not an integer)"},
        {List, R"({"data":{"items":[1]}})", "HotItem: not a JSON object"},
        {List, R"({"data":{"items":[{},{"url":1}]}})", R"(HotItem: "url" is not text)"},
        {Data, R"([])", "HotData: not a JSON object"},
        {Data, R"({"zhihu":5})", "HotList: not a JSON object"},
        {Data, R"({"zhihu":null,"other":5})", "(read)"},
        {Favourite, R"(1)", "HotCollection: not a JSON object"},
        {Favourite, R"({"user_id":1})", R"(HotCollection: "user_id" is not text)"},
        {Favourite, R"({"hot_item_id":1})", R"(HotCollection: "hot_item_id" is not text)"},
        {Favourite, R"({"cover":1})", R"(HotCollection: "cover" is not text)"},
        {Favourite, R"({"hot_value":"3"})", R"(HotCollection: "hot_value" is not an integer)"},
        {Favourite, R"({"created_at":5})", R"(HotCollection: "created_at" is not text)"},
        {FavouritePage, R"([])", "HotCollectionPage: not a JSON object"},
        {FavouritePage, R"({"items":[]})", R"(HotCollectionPage: "items" or "max_page" missing)"},
        {FavouritePage, R"({"max_page":0})", R"(HotCollectionPage: "items" or "max_page" missing)"},
        {FavouritePage, R"({"items":{},"max_page":0})", R"(HotCollectionPage: "items" or "max_page" missing)"},
        {FavouritePage, R"({"items":[],"max_page":1.5})", R"(HotCollectionPage: "items" or "max_page" missing)"},
        {FavouritePage, R"({"items":[1]})", R"(HotCollectionPage: "items" or "max_page" missing)"},
        {FavouritePage, R"({"items":[1],"max_page":0})", "HotCollection: not a JSON object"},
        {FavouritePage, R"({"items":[{},{"remark":1}],"max_page":0})", R"(HotCollection: "remark" is not text)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(readers[row.reader](Json::parse(row.text)), row.message) << row.text;
}

} // namespace
} // namespace ltt::hotlists
