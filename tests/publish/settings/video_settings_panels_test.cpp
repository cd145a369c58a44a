/*
 * Checks how the Douyin, Kuaishou and Shipinhao settings panels read a stored post and which
 * updates they send back. Some tests call the plain functions that turn stored JSON text into
 * selections and choices into updates; others host a panel in a window, operate its controls and
 * compare the recorded updates. The scripted lookups answer without a site and write down the
 * Douyin cursors and Shipinhao pages asked for, so paging can be checked as a sequence. Stored
 * choices travel as JSON text inside an update, and since Json keeps the order of its keys, many
 * checks compare dumped text.
 */
#include "content_field_test_support.h"

#include "publish/controls/collection_selector.h"
#include "publish/controls/control_test_support.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/radio_group_field.h"
#include "publish/page/account_picker.h"
#include "publish/settings/douyin_settings_panel.h"
#include "publish/settings/kuaishou_settings_panel.h"
#include "publish/settings/shipinhao_settings_panel.h"
#include "publish/settings/video_settings_panels.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_state.h"
#include "publishers/douyin_lookups.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

std::string toStd(const QString& text)
{
    return text.toStdString();
}

// A collection with its statis complete, as the reader drops one that lacks play_vv there. The
// tests compare its dumped text, so the order of the keys is part of the value.
Json douyinMix(const char* id, const char* name, qint64 createTime)
{
    return Json {{"cover_url", {{"url_list", Json::array({"https://p3.example/c.jpg"})}}},
                 {"create_time", createTime},
                 {"desc", "d"},
                 {"mix_id", id},
                 {"mix_name", name},
                 {"statis", {{"collect_vv", 1}, {"current_episode", 2}, {"play_vv", 3}, {"updated_to_episode", 4}}},
                 {"type", 0}};
}

// Ids and creation times count up from firstTime and the cursor is the last entry's time. For
// firstTime 1 and count 12 the entries run from 1 to 12 and the cursor is 12.
publishers::DouyinCollectionPage douyinPage(qint64 firstTime, int count)
{
    publishers::DouyinCollectionPage page;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(firstTime + i);
        page.items.push_back({QString::fromStdString(id), QStringLiteral("合集"), douyinMix(id.c_str(), "合集", firstTime + i)});
    }
    page.cursor = firstTime + count - 1;
    return page;
}

// Every video panel's lookups recording what they were asked.
struct ScriptedPanelLookups {
    std::vector<qint64> douyinCursors;
    std::vector<int> shipinhaoPages;
    Json shipinhaoLocationAnswer = Json::object();

    DouyinPanelOptions douyin(test::SentUpdates& sent)
    {
        DouyinPanelLookups lookups;
        lookups.collections = [this](QString, qint64 cursor) -> QCoro::Task<publishers::DouyinCollectionPage> {
            douyinCursors.push_back(cursor);
            // The next page starts one after the cursor asked with: cursor 0 gives times 1 to 12,
            // cursor 12 gives 13 to 24, so the pages do not overlap.
            co_return douyinPage(cursor + 1, 12);
        };
        lookups.locations = [](QString, QString) -> QCoro::Task<DropdownItems> {
            // Keys arrive in another order than the publisher reads them back.
            Json poi {{"poi_id", "p1"}, {"address_info", {{"district", "朝阳区"}, {"city", "北京"}}}, {"poi_name", "三里屯"}};
            co_return DropdownItems {{QStringLiteral("p1"), QStringLiteral("三里屯"), poi}};
        };
        lookups.content = ContentFieldLookups {};
        return DouyinPanelOptions {sent.sender(), lookups};
    }
    ShipinhaoPanelOptions shipinhao(test::SentUpdates& sent)
    {
        ShipinhaoPanelLookups lookups;
        lookups.collections = [this](QString, int page) -> QCoro::Task<DropdownItems> {
            shipinhaoPages.push_back(page);
            DropdownItems items;
            // Twenty entries a page with ids from the page number times 100: page 1 gives 100 to
            // 119, page 2 gives 200 to 219, so ids stay distinct between pages.
            for (int i = 0; i < 20; ++i)
                items.push_back({QString::number(page * 100 + i), QStringLiteral("合集"), Json {{"id", std::to_string(page * 100 + i)}, {"name", "合集"}}});
            co_return items;
        };
        lookups.events = [](QString, QString) -> QCoro::Task<Json> { co_return Json::object(); };
        lookups.locations = [this](QString, QString) -> QCoro::Task<Json> { co_return Json(shipinhaoLocationAnswer); };
        lookups.content = ContentFieldLookups {};
        return ShipinhaoPanelOptions {sent.sender(), lookups};
    }
    KuaishouPanelOptions kuaishou(test::SentUpdates& sent)
    {
        KuaishouPanelLookups lookups;
        lookups.collections = [](QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
        lookups.locations = [](QString, QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
        lookups.domains = [](QString) -> QCoro::Task<SelectOptions> { co_return SelectOptions {}; };
        lookups.content = ContentFieldLookups {};
        return KuaishouPanelOptions {sent.sender(), lookups};
    }
};

// Gives the post one linked account, since a post without one leads to no collection request, as
// the Shipinhao test below checks. Each record names its account list differently, so the branch
// is chosen at compile time; a further record type would fall into the last branch and fail to
// compile without that list.
template <typename Record>
Record accountPost(const char* id)
{
    Record post;
    post.id = QString::fromLatin1(id);
    using Link = typename Record::AccountLink;
    Link link;
    link.id = QStringLiteral("link-1");
    platforms::PlatformEntity account;
    account.cookie = QStringLiteral("[]");
    link.platformEntity = account;
    if constexpr (std::is_same_v<Record, ViewDouyinEntity>)
        post.viewDouyinCookies = std::vector<Link> {link};
    else if constexpr (std::is_same_v<Record, ViewKuaishouEntity>)
        post.viewKuaishouCookies = std::vector<Link> {link};
    else
        post.viewShipinhaoCookies = std::vector<Link> {link};
    return post;
}

struct VideoPanelFixture : testing::Test {
    test::HostWindow window;
    test::SentUpdates sent;
    ScriptedPanelLookups lookups;
    workspace::ViewEntity view;
};

TEST(DouyinPanelState, restoresOnlyACompleteCollectionAndALocationWithIdAndName)
{
    struct Row {
        std::optional<QString> collection;
        std::optional<QString> location;
        std::size_t collections;
        std::size_t locations;
    };
    const QString mix = QString::fromStdString(douyinMix("m1", "旅行", 1700000000).dump());
    Json incomplete = douyinMix("m1", "旅行", 1);
    incomplete["statis"].erase("play_vv");
    // The rows go through empty objects, absent texts, texts that cannot be used because they are
    // no JSON or an array, and entries with a part missing. Only the last row is complete and
    // gives one entry each.
    const std::vector<Row> rows {
        {QStringLiteral("{}"), QStringLiteral("{}"), 0, 0},
        {std::nullopt, std::nullopt, 0, 0},
        {QStringLiteral("not json"), QStringLiteral("[1]"), 0, 0},
        {QString::fromStdString(incomplete.dump()), QStringLiteral(R"({"poi_id":"p1"})"), 0, 0},
        {mix, QStringLiteral(R"({"poi_id":"p1","poi_name":"三里屯","extra":1})"), 1, 1},
    };
    for (const Row& row : rows) {
        ViewDouyinEntity post;
        post.collection = row.collection;
        post.location = row.location;
        const DouyinInitialEntries entries = readDouyinInitialEntries(post);
        EXPECT_EQ(entries.collection.size(), row.collections) << toStd(row.collection.value_or("absent"));
        EXPECT_EQ(entries.location.size(), row.locations) << toStd(row.location.value_or("absent"));
    }
    ViewDouyinEntity post;
    post.collection = mix;
    post.location = QStringLiteral(R"({"poi_id":"p1","poi_name":"三里屯","extra":1})");
    const DouyinInitialEntries entries = readDouyinInitialEntries(post);
    EXPECT_EQ(entries.collection[0].id, QStringLiteral("m1"));
    EXPECT_EQ(entries.collection[0].label, QStringLiteral("旅行"));
    EXPECT_EQ(entries.collection[0].data.dump(), douyinMix("m1", "旅行", 1700000000).dump());
    EXPECT_EQ(entries.location[0].data["extra"], 1) << "the stored map is kept whole";
}

TEST(DouyinPanelState, aPointOfInterestIsWrittenInTheRecordsKeyOrder)
{
    // The keys come in mixed order, inside address_info too. The expected text puts
    // business_area_name first and address_info last, and its province, city, district order shows
    // that the nested object is arranged as well.
    const Json poi = Json::parse(R"({"view_count":"9","address_info":{"district":"朝阳区","province":"北京","city":"北京"},
        "poi_id":"p1","poi_longitude":116.4,"poi_latitude":39.9,"poi_name":"三里屯","business_area_name":"三里屯"})");
    EXPECT_EQ(douyinPoiJson(poi).dump(),
              R"({"business_area_name":"三里屯","poi_name":"三里屯","poi_id":"p1","poi_latitude":39.9,"poi_longitude":116.4,)"
              R"("view_count":"9","address_info":{"province":"北京","city":"北京","district":"朝阳区"}})");
}

TEST(KuaishouPanelState, domainChoicesAndResetsSendWhatChangedAndNothingElse)
{
    // With reset set, the value is not used and the level names the one to clear. Level 0 is
    // firstDomain and level 1 is secondDomain.
    struct Row {
        std::optional<QString> stored;
        bool reset;
        int level;
        QString value;
        std::optional<std::string> sent; // the "domain" text, none: nothing sent
    };
    // A new first level sends secondDomain as null, so the old second level does not stay under a
    // first level it was not chosen for; choosing what is already stored sends nothing. A reset of
    // level 1 drops secondDomain instead of writing null, and a reset of level 0 sends an empty
    // object; either sends nothing if there was nothing to clear. So 科技 with 数码 becomes 美食 with
    // null by a choice at level 0, and 科技 alone by a reset at level 1.
    const std::vector<Row> rows {
        {std::nullopt, false, 0, QStringLiteral("科技"), R"({"firstDomain":"科技","secondDomain":null})"},
        {QStringLiteral(R"({"firstDomain":"科技","secondDomain":"数码"})"), false, 0, QStringLiteral("美食"),
         R"({"firstDomain":"美食","secondDomain":null})"},
        {QStringLiteral(R"({"firstDomain":"科技"})"), false, 0, QStringLiteral("科技"), std::nullopt},
        {QStringLiteral(R"({"firstDomain":"科技","secondDomain":null})"), false, 1, QStringLiteral("数码"),
         R"({"firstDomain":"科技","secondDomain":"数码"})"},
        {QStringLiteral(R"({"firstDomain":"科技","secondDomain":"数码"})"), false, 1, QStringLiteral("数码"), std::nullopt},
        {QStringLiteral(R"({"firstDomain":"科技"})"), true, 1, {}, std::nullopt},
        {QStringLiteral(R"({"firstDomain":"科技"})"), true, 0, {}, "{}"},
        {QStringLiteral(R"({"firstDomain":"科技","secondDomain":"数码"})"), true, 1, {}, R"({"firstDomain":"科技"})"},
        {std::nullopt, true, 0, {}, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto sent = row.reset ? kuaishouDomainReset(row.stored, row.level) : kuaishouDomainChoice(row.stored, row.value, row.level);
        const std::string where = toStd(row.stored.value_or("absent")) + (row.reset ? " reset " : " choose ") + std::to_string(row.level);
        ASSERT_EQ(sent.has_value(), row.sent.has_value()) << where;
        if (sent) {
            EXPECT_EQ(*sent, (Json {{"domain", *row.sent}})) << where;
        }
    }
    // A second level stored as null is no choice, so one entry comes back and not two.
    const SelectChoices restored = kuaishouDomainSelection(QStringLiteral(R"({"firstDomain":"科技","secondDomain":null})"));
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored.at(0).label, QStringLiteral("科技"));
}

TEST(KuaishouPanelState, theRestoredCollectionCarriesItsBareTitleAndAnUnreadableOneIsEmpty)
{
    ViewKuaishouEntity post;
    // The id is stored as 77.0 and comes back as 77, both in the id text and in the data, which
    // shows that the data is written anew and not passed through.
    post.collection = QStringLiteral(R"({"collectionId":77.0,"photoSize":3,"title":"日常"})");
    post.location = QStringLiteral(R"({"id":5150,"title":"西湖","address":"杭州"})");
    KuaishouInitialEntries entries = readKuaishouInitialEntries(post);
    ASSERT_EQ(entries.collection.size(), 1u);
    EXPECT_EQ(entries.collection[0].id, QStringLiteral("77"));
    EXPECT_EQ(entries.collection[0].label, QStringLiteral("日常"));
    EXPECT_EQ(entries.collection[0].data.dump(), R"({"collectionId":77,"photoSize":3,"title":"日常"})");
    ASSERT_EQ(entries.location.size(), 1u);
    EXPECT_EQ(entries.location[0].id, QStringLiteral("5150"));

    // An id that is text instead of a number makes the collection unreadable, and an empty object
    // is the form of a cleared choice; both give an empty list.
    post.collection = QStringLiteral(R"({"collectionId":"x","photoSize":3,"title":"日常"})");
    post.location = QStringLiteral("{}");
    entries = readKuaishouInitialEntries(post);
    EXPECT_TRUE(entries.collection.empty());
    EXPECT_TRUE(entries.location.empty());
}

TEST(ShipinhaoPanelState, eachSelectionIsRestoredOnItsOwn)
{
    ViewShipinhaoEntity post;
    post.collection = QStringLiteral("{}");
    post.location = QStringLiteral(R"({"name":"广州塔"})");
    // The event is complete while the two texts above are not, so it must come back although the
    // others do not. Its label is the creator's nickname, a separator and the name.
    post.event = QStringLiteral(R"({"eventTopicId":"e1","eventName":"春日","eventCreatorNickname":"小林"})");
    const ShipinhaoSelections selections = restoreShipinhaoSelections(post);
    EXPECT_TRUE(selections.collection.empty());
    EXPECT_TRUE(selections.location.empty()) << "a location without uid is not restored";
    ASSERT_EQ(selections.event.size(), 1u);
    EXPECT_EQ(selections.event[0].label, QStringLiteral("小林 · 春日"));
}

TEST(ShipinhaoPanelState, searchAnswersListOnlyUsableEntriesAndKeepTheSitesRecords)
{
    // Only u1 can be listed: u2 has no name and the last entry has an empty uid. The city is not
    // needed for the list, but stays in the item's data.
    const Json places = Json::parse(R"({"errCode":0,"data":{"list":[{"uid":"u1","name":"广州塔","city":"广州"},
        {"uid":"u2"},{"uid":"","name":"空"}]}})");
    const auto items = shipinhaoLocationItems(places);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u) << "entries without uid or name are not listed";
    EXPECT_EQ((*items)[0].data, places["data"]["list"][0]);

    const Json events = Json::parse(R"({"errCode":0,"data":{"eventList":[{"eventTopicId":"e1","eventName":"春日","x":[1,2]},
        {"eventTopicId":"e2","eventName":"夏夜","eventCreatorNickname":"阿青"}]}})");
    const auto activities = shipinhaoEventItems(events);
    ASSERT_TRUE(activities);
    ASSERT_EQ(activities->size(), 2u);
    EXPECT_EQ((*activities)[0].label, QStringLiteral(" · 春日")) << "listed without a creator nickname";
    EXPECT_EQ((*activities)[0].data.dump(), events["data"]["eventList"][0].dump());
    EXPECT_EQ((*activities)[1].label, QStringLiteral("阿青 · 夏夜"));

    // No value and an empty list are different answers: an entry with a wrong type gives no value,
    // while an answer with an error code gives a list without entries.
    EXPECT_FALSE(shipinhaoEventItems(Json::parse(R"({"errCode":0,"data":{"eventList":[{"eventTopicId":7}]}})")))
        << "an id that is not text fails the whole answer";
    EXPECT_EQ(shipinhaoEventItems(Json::parse(R"({"errCode":300,"errMsg":"no"})")), DropdownItems {});
}

TEST(VideoPanelParts, aViewWithoutVideoGivesTheCoverAnEmptyPathAndThePostsFirstImageIsItsCover)
{
    workspace::ViewEntity view;
    workspace::ViewMedia image;
    image.mediaType = QStringLiteral("image");
    image.mediaURL = QStringLiteral("https://img/1.png");
    view.viewMedia = std::vector<workspace::ViewMedia> {image};
    EXPECT_EQ(firstViewMediaUrl(view, QLatin1String("video")), QString());
    workspace::ViewMedia video = image;
    video.mediaType = QStringLiteral("video");
    video.mediaURL = QStringLiteral("/videos/a.mp4");
    view.viewMedia->push_back(video);
    EXPECT_EQ(firstViewMediaUrl(view, QLatin1String("video")), QStringLiteral("/videos/a.mp4"));

    ViewDouyinEntity post;
    EXPECT_FALSE(firstPostImage(post));
    ViewDouyinMedia row;
    row.id = QStringLiteral("m9");
    row.mediaType = QStringLiteral("image");
    row.mediaURL = QStringLiteral("covers/9.jpg");
    ViewDouyinMedia clip = row;
    clip.mediaType = QStringLiteral("video");
    post.viewDouyinMedia = std::vector<ViewDouyinMedia> {clip, row};
    EXPECT_EQ(firstPostImage(post), (ImageEntry {QStringLiteral("m9"), QStringLiteral("covers/9.jpg")}));
}

TEST(VideoPanelParts, publishTimeAndSelectionUpdatesAreTheHoldersShapes)
{
    // The time given is left out when the post goes out at once; only a delayed post carries
    // delayAt.
    EXPECT_EQ(publishTimeUpdate(true, QStringLiteral("2025-01-01 10:00:00")), (Json {{"immediatelyPublish", true}}));
    EXPECT_EQ(publishTimeUpdate(false, QStringLiteral("2025-01-01 10:00:00")),
              (Json {{"immediatelyPublish", false}, {"delayAt", "2025-01-01 10:00:00"}}));
    // An absent selection is sent as the text of an empty object, the same text the readers take
    // for no selection.
    EXPECT_EQ(selectionUpdate("collection", std::nullopt), (Json {{"collection", "{}"}}));
    EXPECT_EQ(selectionUpdate("event", Json {{"b", 1}, {"a", 2}}), (Json {{"event", R"({"b":1,"a":2})"}}));
}

TEST_F(VideoPanelFixture, douyinChoicesSendTheirKeys)
{
    auto* panel = window.host(new DouyinSettingsPanel(accountPost<ViewDouyinEntity>("dy-1"), view, nullptr, lookups.douyin(sent)));
    // The position of an option is not the value it sends: visibility option 1 sends 2, option 2
    // sends 1, and save option 1 sends 0. The expected list below is in the order of these
    // actions.
    test::click(panel->visibilityField()->optionWidget(1));
    test::click(panel->visibilityField()->optionWidget(2));
    test::click(panel->saveField()->optionWidget(1));
    panel->collectionSelector()->clearSelection();
    panel->locationField()->pickOption(DropdownItemModel {QStringLiteral("p1"), QStringLiteral("三里屯"),
                                                          douyinPoiJson(Json {{"poi_id", "p1"}, {"poi_name", "三里屯"}})});
    const std::vector<Json> expected {
        Json {{"public", 2}}, Json {{"public", 1}}, Json {{"allowSave", 0}}, Json {{"collection", "{}"}},
        Json {{"location", R"({"poi_name":"三里屯","poi_id":"p1"})"}},
    };
    EXPECT_EQ(sent.data, expected);
}

TEST_F(VideoPanelFixture, douyinLocationSearchStoresThePointInItsRecordOrder)
{
    auto* panel = window.host(new DouyinSettingsPanel(accountPost<ViewDouyinEntity>("dy-1"), view, nullptr, lookups.douyin(sent)));
    QSignalSpy searched(panel->locationField(), &SearchableOptionList::searchFinished);
    QTest::keyClicks(panel->locationField()->edit(), QStringLiteral("sl"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->locationField()->results().empty(); }));
    // The scripted point has poi_id first and the district before the city; what is sent has
    // poi_name first and the city before the district, so the keys are rearranged on the way from
    // the lookup to the update.
    panel->locationField()->pickOption(panel->locationField()->results()[0]);
    ASSERT_FALSE(sent.data.empty());
    EXPECT_EQ(sent.data.back(), (Json {{"location", R"({"poi_name":"三里屯","poi_id":"p1","address_info":{"city":"北京","district":"朝阳区"}})"}}));
}

TEST_F(VideoPanelFixture, douyinCollectionPagesFollowTheLastPagesCursorAndRefreshStartsAtZero)
{
    auto* panel = window.host(new DouyinSettingsPanel(accountPost<ViewDouyinEntity>("dy-1"), view, nullptr, lookups.douyin(sent)));
    CollectionSelector* selector = panel->collectionSelector();
    // Opening the panel loads the first page by itself. The pages below are asked for only after
    // it is done, so that the requests have a fixed order.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.douyinCursors.size() == 1 && !selector->state().loading; }));
    QCoro::waitFor(selector->loadNextCollectionPage());
    QCoro::waitFor(selector->loadNextCollectionPage());
    QCoro::waitFor(selector->refreshCollections());
    // The first load asks with 0 and its page ends at 12, the second ends at 24 and the third at
    // 36; the refresh goes back to 0 and its page ends at 12 again, which is the cursor left in
    // the panel.
    EXPECT_EQ(lookups.douyinCursors, (std::vector<qint64> {0, 12, 24, 0}));
    EXPECT_EQ(panel->collectionCursor(), 12);

    // The list starts with the entry of time 1, so index 3 is the one with id and time 4.
    selector->pickCollection(selector->state().allItems.at(3));
    EXPECT_EQ(panel->collectionCursor(), 0) << "a choice starts the pages again";
    EXPECT_EQ(sent.data.back(), (Json {{"collection", douyinMix("4", "合集", 4).dump()}}));
}

TEST_F(VideoPanelFixture, aNewDouyinPostIsReadAgainAndItsChoicesShown)
{
    ViewDouyinEntity post = accountPost<ViewDouyinEntity>("dy-1");
    auto* panel = window.host(new DouyinSettingsPanel(post, view, nullptr, lookups.douyin(sent)));
    EXPECT_TRUE(panel->collectionSelector()->selection().empty());
    post.id = QStringLiteral("dy-2");
    post.collection = QString::fromStdString(douyinMix("m7", "旅行", 5).dump());
    post.publicType = 2;
    panel->setPendingPost(post);
    ASSERT_EQ(panel->collectionSelector()->selection().size(), 1u);
    EXPECT_EQ(panel->collectionSelector()->selection()[0].label, QStringLiteral("旅行"));
    EXPECT_EQ(panel->visibilityField()->currentIndex(), 1);
    EXPECT_TRUE(sent.data.empty()) << "showing a post sends nothing";
}

TEST_F(VideoPanelFixture, kuaishouShowsTheStoredVisibilityAndDelayedTime)
{
    ViewKuaishouEntity post = accountPost<ViewKuaishouEntity>("ks-1");
    post.visibilityType = 4;
    post.immediatelyPublish = false;
    post.delayAt = QStringLiteral("2026-12-24 20:30:00");
    auto* panel = window.host(new KuaishouSettingsPanel(post, view, nullptr, lookups.kuaishou(sent)));
    EXPECT_EQ(panel->visibilityField()->currentIndex(), 1) << "4 is friends";
    EXPECT_EQ(panel->timeField()->choice(), GeneralPublishTimeIIOptions::delay);
    EXPECT_EQ(panel->timeField()->delayedInput()->text(), QStringLiteral("2026-12-24 20:30:00"));
    EXPECT_EQ(panel->timeField()->identityKey(), QStringLiteral("publishTimeks-1"));
    test::click(panel->visibilityField()->optionWidget(2));
    test::click(panel->timeField()->optionWidget(GeneralPublishTimeIIOptions::immediately));
    const std::vector<Json> expected {Json {{"visibilityType", 2}}, Json {{"immediatelyPublish", true}}};
    EXPECT_EQ(sent.data, expected);
}

TEST_F(VideoPanelFixture, shipinhaoRefreshAfterTwoLoadMoresAsksForPageOne)
{
    auto* panel = window.host(new ShipinhaoSettingsPanel(accountPost<ViewShipinhaoEntity>("sph-1"), view, nullptr, lookups.shipinhao(sent)));
    CollectionSelector* selector = panel->collectionSelector();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.shipinhaoPages.size() == 1 && !selector->state().loading; }));
    QCoro::waitFor(selector->loadNextCollectionPage());
    QCoro::waitFor(selector->loadNextCollectionPage());
    QCoro::waitFor(selector->refreshCollections());
    // Opening asks for page 1, the two loads for 2 and 3, and the refresh starts again at 1
    // instead of going on to 4.
    EXPECT_EQ(lookups.shipinhaoPages, (std::vector<int> {1, 2, 3, 1}));

    // Moves past the first page again, so that the reset by clearing can be told from the one by
    // the refresh.
    QCoro::waitFor(selector->loadNextCollectionPage());
    selector->clearSelection();
    EXPECT_EQ(panel->pageCursor(), 1) << "clearing starts the pages again";
    EXPECT_EQ(sent.data.back(), (Json {{"collection", "{}"}}));
}

TEST_F(VideoPanelFixture, shipinhaoLocationsWithoutNameAreNotOfferedAndAPostWithoutAccountAsksNothing)
{
    lookups.shipinhaoLocationAnswer = Json::parse(R"({"errCode":0,"data":{"list":[{"uid":"u1","name":"广州塔"},{"uid":"u2"}]}})");
    auto* panel = window.host(new ShipinhaoSettingsPanel(accountPost<ViewShipinhaoEntity>("sph-1"), view, nullptr, lookups.shipinhao(sent)));
    QTest::keyClicks(panel->locationField()->edit(), QStringLiteral("gz"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->locationField()->results().empty(); }));
    EXPECT_EQ(panel->locationField()->results().size(), 1u);

    // This post has an id but no linked account; the one page request counted below was made by
    // the first panel when it opened.
    ViewShipinhaoEntity lonely;
    lonely.id = QStringLiteral("sph-2");
    auto* other = window.host(new ShipinhaoSettingsPanel(lonely, view, nullptr, lookups.shipinhao(sent)));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !other->collectionSelector()->state().loading; }));
    EXPECT_EQ(lookups.shipinhaoPages.size(), 1u) << "no request without an account";
}

// A holder whose states the test sets.
struct SettableBloc : PublishIIBloc {
    using PublishIIBloc::emitState;
};

TEST_F(VideoPanelFixture, aStateOfTheHolderReachesThePanelForItsOwnPostOnlyAndKeepsItsControls)
{
    auto bloc = std::make_shared<SettableBloc>();
    ViewKuaishouEntity post = accountPost<ViewKuaishouEntity>("ks-1");
    post.visibilityType = 1;
    KuaishouPanelOptions options = lookups.kuaishou(sent);
    auto* panel = window.host(new KuaishouSettingsPanel(post, view, bloc, options));
    QSignalSpy rebuilt(panel, &SettingsPanelFrame::rebuilt);
    QWidget* body = panel->body();

    ViewKuaishouEntity other = accountPost<ViewKuaishouEntity>("ks-2");
    other.visibilityType = 2;
    PublishIIState state;
    // States are keyed by the post's id, and this one holds ks-2 alone, so the panel for ks-1
    // finds nothing in it to take over.
    state.kuaishouViews.insertOrAssign(other.id, other);
    bloc->emitState(state);
    EXPECT_EQ(panel->pendingPost(), PendingPost(post)) << "another post changes nothing";

    post.visibilityType = 2;
    state.kuaishouViews.insertOrAssign(post.id, post);
    // The panel takes over the changed post, but neither signals a rebuild nor replaces its body.
    bloc->emitState(state);
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(panel->body(), body);
    EXPECT_EQ(panel->pendingPost(), PendingPost(post));
}

TEST(VideoSettingsPanels, theVideoPlatformsGetTheirPanelsAndOthersKeepTheEarlierSlot)
{
    QWidget marker;
    // Has to be set before the install, which keeps the slot it finds as the fallback for
    // platforms it has no panel for.
    settingsPanelSlot() = [&marker](const SettingsPanelArgs&) -> QWidget* { return &marker; };
    installVideoSettingsPanels();
    const auto build = [](PendingPost post) {
        // Braces evaluate their values from left to right, so the platform is read before the post
        // is moved from; the order of these two matters.
        return settingsPanelSlot()(SettingsPanelArgs {pendingPostPlatform(post), std::move(post), {}, nullptr, nullptr});
    };
    // The test owns the three panels built here and deletes them. The marker lives on the stack,
    // so it is only compared by its address and must not be deleted.
    std::unique_ptr<QWidget> douyin(build(ViewDouyinEntity {}));
    std::unique_ptr<QWidget> kuaishou(build(ViewKuaishouEntity {}));
    std::unique_ptr<QWidget> shipinhao(build(ViewShipinhaoEntity {}));
    EXPECT_TRUE(qobject_cast<DouyinSettingsPanel*>(douyin.get()));
    EXPECT_TRUE(qobject_cast<KuaishouSettingsPanel*>(kuaishou.get()));
    EXPECT_TRUE(qobject_cast<ShipinhaoSettingsPanel*>(shipinhao.get()));
    EXPECT_EQ(build(ViewZhihuEntity {}), &marker);
    // The slot lasts beyond this test and its function refers to the local marker, so it is
    // emptied before the marker is gone.
    settingsPanelSlot() = {};
}

} // namespace
} // namespace ltt::publish
