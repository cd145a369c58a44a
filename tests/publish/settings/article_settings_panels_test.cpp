// The settings panels of the article platforms, driven as a user drives them, with the view
// updates they send recorded and their lookups answering at once.

#include "content_field_test_support.h"

#include "core/translator.h"
#include "desktop/signal_waiter.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/multi_select_field.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/radio_group_field.h"
#include "publish/controls/searchable_option_list.h"
#include "publish/controls/select_field.h"
#include "publish/image_picker_controller.h"
#include "publish/page/account_picker.h"
#include "publish/settings/article_settings_panels.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/bjh_settings_panel.h"
#include "publish/settings/toutiao_settings_panel.h"
#include "publish/settings/xhs_settings_panel.h"
#include "publish/settings/zhihu_settings_panel.h"
#include "kit/choice_controls.h"
#include "kit/toasts.h"
#include "support/backend_test.h"
#include "support/spin.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::SentUpdates;

// Keeps the rows in the order given: {2, 0, 1} yields m2, m0, m1. Each number also appears in the
// id, the address and sortOrder, so a test can tell from an address which row a panel put first.
template <typename Media>
std::vector<Media> mediaInOrder(std::vector<int> sortOrders)
{
    std::vector<Media> rows;
    for (int order : sortOrders) {
        Media row;
        row.id = QStringLiteral("m%1").arg(order);
        row.mediaType = QStringLiteral("image");
        row.mediaURL = QStringLiteral("https://img.test/%1.png").arg(order);
        row.sortOrder = order;
        rows.push_back(row);
    }
    return rows;
}

// Updates of the panel are recorded in sent, which the fixture owns, so it outlives a panel made
// inside a test.
ArticlePanelSettings settingsFor(PendingPost post, SentUpdates& sent)
{
    ArticlePanelSettings settings;
    settings.post = std::move(post);
    settings.view.name = QStringLiteral("文档标题");
    settings.send = sent.sender();
    // Answers at once that there is no picture, so no tile goes to the network.
    settings.imageServices.cacheImage = [](QString address, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    return settings;
}

// A panel test's post of `Record`, with the view updates its panel sends.
template <typename Record>
class ArticlePanelTest : public ::testing::Test {
protected:
    // Holds the updates in the order they were sent. Tests check the count before they index into
    // data.
    SentUpdates sent;
    Record post;
};
using BjhSettingsPanelTest = ArticlePanelTest<ViewBjhEntity>;
using ToutiaoSettingsPanelTest = ArticlePanelTest<ViewToutiaoEntity>;
using XhsSettingsPanelTest = ArticlePanelTest<ViewXhsEntity>;
using ZhihuSettingsPanelTest = ArticlePanelTest<ViewZhihuEntity>;

ToutiaoPublishConfig toutiaoConfig()
{
    ToutiaoPublishConfig config;
    // Pairs of key and label. The key quote_instation is left out, which makes it the unmatched
    // declaration in the test below.
    config.disclaimers = {{QStringLiteral("network"), QStringLiteral("取材网络")}, {QStringLiteral("no"), QStringLiteral("不声明")}};
    return config;
}

// A tap on a box of a check box group, as the user gives it.
void tapItem(QWidget* item)
{
    // An ASSERT in a helper returns from the helper alone. With a null item the calling test goes
    // on and also fails at its count of updates.
    ASSERT_NE(item, nullptr);
    // Clicks 4 pixels from the left edge at half height, on the box itself; the middle of a wide
    // row could lie beyond it.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(4, item->height() / 2));
}

// ---- Baijiahao ----

struct CategoryCase {
    // Becomes part of the test's name, so it may hold letters and digits but no spaces, and no two
    // cases may share one.
    const char* name;
    // The categorys text before the change; none stands for a post without a path.
    std::optional<QString> stored;
    // Counts from zero: level 0 is cate_d1 and level 2 is cate_d3.
    int level;
    std::optional<Json> value; // none: a reset of the level
    std::optional<Json> sent;  // none: nothing is sent
};

class BjhCategoryUpdate : public testing::TestWithParam<CategoryCase> {};

TEST_P(BjhCategoryUpdate, changesOnlyWhatTheChoiceOrResetChanges)
{
    const CategoryCase& row = GetParam();
    const std::optional<Json> update = row.value ? bjhCategoryChoiceUpdate(row.stored, *row.value, row.level)
                                                 : bjhCategoryResetUpdate(row.stored, row.level);
    // Both sides have to agree that there is an update, or that there is none. The ASSERT ends the
    // test otherwise, so the line below does not read an empty optional.
    ASSERT_EQ(update.has_value(), row.sent.has_value());
    // The update carries the path as JSON text inside JSON, hence the second parse. Comparing
    // parsed values leaves spacing and key order out of the matter.
    if (row.sent)
        EXPECT_EQ(Json::parse((*update)["categorys"].get<std::string>()), *row.sent);
}

// A choice writes its level and nulls the deeper ones: 互联网 at level 1 of 科技, 数码, 手机 keeps 科技 and
// clears 手机. A reset touches only keys that are stored, so a path with cate_d1 alone becomes one
// null and gains no other key. If nothing would change, there is no update at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, BjhCategoryUpdate,
    testing::Values(
        CategoryCase {"firstChoiceNullsTheDeeperLevels", std::nullopt, 0, Json("科技"),
                      Json::parse(R"({"cate_d1": "科技", "cate_d2": null, "cate_d3": null})")},
        CategoryCase {"theStoredValueAgainSendsNothing", QStringLiteral(R"({"cate_d1": "科技", "cate_d2": "数码"})"), 1, Json("数码"),
                      std::nullopt},
        CategoryCase {"aDeeperChoiceKeepsTheLevelsAbove", QStringLiteral(R"({"cate_d1": "科技", "cate_d2": "数码", "cate_d3": "手机"})"), 1,
                      Json("互联网"), Json::parse(R"({"cate_d1": "科技", "cate_d2": "互联网", "cate_d3": null})")},
        CategoryCase {"resettingTheOnlyLevelNullsIt", QStringLiteral(R"({"cate_d1": "科技"})"), 0, std::nullopt,
                      Json::parse(R"({"cate_d1": null})")},
        CategoryCase {"resettingLevelsWithoutValuesSendsNothing", QStringLiteral(R"({"cate_d1": "科技", "cate_d2": null})"), 1,
                      std::nullopt, std::nullopt},
        CategoryCase {"resettingAnEmptyPathSendsNothing", std::nullopt, 0, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BjhStoredCategories, eachStoredLevelIsSelectedAndAnUnreadableTextSelectsNothing)
{
    const auto choices = bjhStoredCategories(QStringLiteral(R"({"cate_d1": "科技", "cate_d3": "手机"})"));
    ASSERT_TRUE(choices);
    // The text has no cate_d2, so the map holds keys 0 and 2. The gap stays a gap; 手机 does not
    // move up to level 1.
    ASSERT_EQ(choices->size(), 2u);
    EXPECT_EQ(choices->at(0), (SelectOption {Json("科技"), QStringLiteral("科技"), std::nullopt}));
    EXPECT_EQ(choices->at(2).label, QStringLiteral("手机"));
    EXPECT_FALSE(choices->count(1));
    // A post without a path gives an empty map, not an empty optional.
    EXPECT_TRUE(bjhStoredCategories(std::nullopt)->empty());
    // The first text is not JSON, the second is JSON but no object. Both must still give a map, an
    // empty one, since a missing result would be something else than nothing selected.
    for (const QString& unreadable : {QStringLiteral("{cate"), QStringLiteral("[1]")}) {
        ASSERT_TRUE(bjhStoredCategories(unreadable)) << unreadable.toStdString();
        EXPECT_TRUE(bjhStoredCategories(unreadable)->empty()) << unreadable.toStdString();
    }
}

TEST_F(BjhSettingsPanelTest, bothCoverFieldsShowTheMediaInSortOrderAndTheTypeChoiceSendsItsNumber)
{
    post.id = QStringLiteral("b1");
    post.coverType = 2;
    // Stored out of order, so 0.png in front below shows that the panel sorted the rows and did
    // not take them as stored.
    post.viewBjhMedia = mediaInOrder<ViewBjhMedia>({2, 0, 1});
    BjhPanelLookups lookups;
    lookups.categories = [](QString) -> QCoro::Task<std::optional<SelectOptions>> { co_return SelectOptions {}; };
    BjhSettingsPanel panel(settingsFor(post, sent), lookups);

    EXPECT_EQ(panel.coverField()->coverType(), CoverType::Single) << "2 reads as a single cover";
    ASSERT_FALSE(panel.verticalCoverField()->controller()->images().empty());
    EXPECT_EQ(panel.verticalCoverField()->controller()->images()[0].url, QStringLiteral("https://img.test/0.png"));
    // The two cover fields have controllers of their own but start from the same first picture.
    EXPECT_EQ(panel.coverField()->controller()->images()[0], panel.verticalCoverField()->controller()->images()[0]);
    // The key ends in the post's id, b1, so it differs from one post to the next.
    EXPECT_EQ(panel.categoryField()->identityKey(), QStringLiteral("muldropdownb1"));
    // Opening the panel must not write anything back, even though the stored 2 is shown as another
    // type.
    EXPECT_TRUE(sent.data.empty());

    // A triple cover is sent as 3, under the key cover_type.
    panel.coverField()->chooseCoverType(CoverType::Triple);
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], Json::parse(R"({"cover_type": 3})"));
}

TEST_F(BjhSettingsPanelTest, aCategoryChoiceSendsTheLevelOnceAndAResetOnlyWhatItClears)
{
    post.id = QStringLiteral("b2");
    BjhPanelLookups lookups;
    lookups.categories = [](QString) -> QCoro::Task<std::optional<SelectOptions>> { co_return SelectOptions {}; };
    BjhSettingsPanel panel(settingsFor(post, sent), lookups);

    panel.chooseCategory(SelectOption {Json("科技"), QStringLiteral("科技"), std::nullopt}, 0);
    ASSERT_EQ(sent.data.size(), 1u);
    // Plays the store's part: the text that the panel sent comes back to it inside the post, so 科技
    // is the stored value when it is chosen again.
    post.categorys = QString::fromStdString(sent.data[0]["categorys"].get<std::string>());
    panel.setPendingPost(post);
    panel.chooseCategory(SelectOption {Json("科技"), QStringLiteral("科技"), std::nullopt}, 0);
    EXPECT_EQ(sent.data.size(), 1u) << "the same value again";
    panel.resetCategory(0);
    ASSERT_EQ(sent.data.size(), 2u);
    // The first choice stored all three keys with the deeper two null. The reset nulls cate_d1 and
    // keeps the others, which gives three nulls here against a single one in the table above,
    // where one key was stored.
    EXPECT_EQ(Json::parse(sent.data[1]["categorys"].get<std::string>()), Json::parse(R"({"cate_d1": null, "cate_d2": null, "cate_d3": null})"));
}

TEST_F(BjhSettingsPanelTest, anUnreadableStoredPathStillShowsTheBoxesAndAChoiceRepairsIt)
{
    post.id = QStringLiteral("b3");
    // Keys without quotes and a missing closing brace make this unreadable as JSON.
    post.categorys = QStringLiteral("{cate_d1: 科技");
    BjhPanelLookups lookups;
    lookups.categories = [](QString) -> QCoro::Task<std::optional<SelectOptions>> {
        co_return SelectOptions {SelectOption {Json("科技"), QStringLiteral("科技"), std::nullopt}};
    };
    BjhSettingsPanel panel(settingsFor(post, sent), lookups);
    // The field starts its lookup from the event loop, not in the constructor. The extra round of
    // events afterwards lets the answer turn into boxes.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return panel.categoryField()->isStarted(); }));
    QCoreApplication::processEvents();
    // The one option offered has no children, so a single box is shown.
    EXPECT_EQ(panel.categoryField()->shownLevels(), 1);
    // The picked item carries id, label and a source object, and the category is under value in
    // that object.
    panel.categoryField()->levelBox(0)->pickOption({QStringLiteral("科技"), QStringLiteral("科技"), Json {{"value", "科技"}}});
    ASSERT_EQ(sent.data.size(), 1u);
    // The broken text counts as no path: the choice writes a fresh one with all three keys and
    // keeps nothing of the old text.
    EXPECT_EQ(Json::parse(sent.data[0]["categorys"].get<std::string>()), Json::parse(R"({"cate_d1": "科技", "cate_d2": null, "cate_d3": null})"));
}

// ---- Toutiao ----

ToutiaoPanelLookups toutiaoLookups()
{
    ToutiaoPanelLookups lookups;
    // Answers without suspending, so the configuration is already there when the panel's
    // constructor returns. Tests read publishConfig() straight after it and depend on that.
    lookups.config = []() -> QCoro::Task<std::optional<ToutiaoPublishConfig>> { co_return toutiaoConfig(); };
    lookups.cities = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownItems {}; };
    return lookups;
}

TEST_F(ToutiaoSettingsPanelTest, anUnmatchedDeclarationShowsNetworkAndSendsNothingUntilChosen)
{
    post.id = QStringLiteral("t1");
    // A stored key that toutiaoConfig() does not list.
    post.creationDeclare = QStringLiteral("quote_instation");
    ToutiaoSettingsPanel panel(settingsFor(post, sent), toutiaoLookups());

    ASSERT_TRUE(panel.publishConfig());
    EXPECT_EQ(panel.declarationField()->select()->value(), QStringLiteral("network"));
    EXPECT_EQ(panel.declarationField()->select()->shownText(), QStringLiteral("取材网络"));
    // The fallback to network is shown but not stored; the post keeps its own value until the user
    // chooses.
    EXPECT_TRUE(sent.data.empty());

    panel.declarationField()->select()->choose(QStringLiteral("no"));
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], Json::parse(R"({"creationDeclare": "no"})"));
}

TEST_F(ToutiaoSettingsPanelTest, aBoxIsTickedOnlyByAStoredOneAndSendsOneOrZero)
{
    post.id = QStringLiteral("t2");
    // Just a 1 ticks a box. The 2 shows unticked, so a tap sends 1; the 1 below shows ticked, so a
    // tap sends 0.
    post.claimOrigin = 2;
    post.claimExclusive = 1;
    ToutiaoSettingsPanel panel(settingsFor(post, sent), toutiaoLookups());
    // Shown before the taps, because tapItem() works from the height that the box has on screen.
    panel.show();

    tapItem(panel.claimField()->itemWidget(0));
    tapItem(panel.claimField()->itemWidget(1));
    tapItem(panel.microHeadlineField()->itemWidget(0));
    // Each tap sends an update of its own with a single key, in the order of the taps.
    ASSERT_EQ(sent.data.size(), 3u);
    EXPECT_EQ(sent.data[0], Json::parse(R"({"claimOrigin": 1})")) << "a stored 2 shows the box unchecked";
    EXPECT_EQ(sent.data[1], Json::parse(R"({"claimExclusive": 0})"));
    EXPECT_EQ(sent.data[2], Json::parse(R"({"syncWeiToutiao": 1})"));
}

TEST_F(ToutiaoSettingsPanelTest, theCoverTypeAndAdvertisingSendTheirNumbers)
{
    post.id = QStringLiteral("t3");
    post.coverType = 2;
    post.articleAdType = 3;
    ToutiaoSettingsPanel panel(settingsFor(post, sent), toutiaoLookups());

    EXPECT_EQ(panel.coverField()->coverType(), CoverType::Single);
    // The stored number is not the position: an articleAdType of 3 selects the option at index 0.
    EXPECT_EQ(panel.advertisingField()->currentIndex(), std::optional<int>(0));
    panel.coverField()->chooseCoverType(CoverType::None);
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data[0], Json::parse(R"({"cover_type": 0})"));
}

TEST_F(ToutiaoSettingsPanelTest, theCityIsRestoredForEveryNewPostAndClearingSendsAnEmptyObject)
{
    post.id = QStringLiteral("t4");
    post.location = QStringLiteral(R"({"city": "上海", "city_code": "310000"})");
    ToutiaoSettingsPanel panel(settingsFor(post, sent), toutiaoLookups());
    ASSERT_EQ(panel.locationSelection().size(), 1u);
    // The id of the selected item is the city_code, and its label is the city.
    EXPECT_EQ(panel.locationSelection()[0].id, QStringLiteral("310000"));
    EXPECT_EQ(panel.cityField()->selection(), panel.locationSelection());

    int next = 5;
    // Texts that restore no city: an object without keys, a city_code that is a number instead of
    // a text, and one that is no JSON. Each comes with a new id, t5 to t7, so the panel sees a new
    // post and has to drop the 上海 it showed before.
    for (const char* stored : {"{}", R"({"city": "上海", "city_code": 310000})", "broken"}) {
        post.id = QStringLiteral("t%1").arg(next++);
        post.location = QString::fromUtf8(stored);
        panel.setPendingPost(post);
        EXPECT_TRUE(panel.locationSelection().empty()) << stored;
    }
    // The counter has reached 8 here. A readable city must come back after the three that were
    // not.
    post.id = QStringLiteral("t%1").arg(next);
    post.location = QStringLiteral(R"({"city": "深圳", "city_code": "440300"})");
    panel.setPendingPost(post);
    ASSERT_EQ(panel.locationSelection().size(), 1u);
    EXPECT_EQ(panel.cityField()->selection()[0].label, QStringLiteral("深圳"));

    panel.cityField()->clearSelection();
    ASSERT_FALSE(sent.data.empty());
    // Clearing stores the text of an empty object, the same text from which the loop above
    // restores no city.
    EXPECT_EQ(sent.data.back(), Json::parse(R"({"location": "{}"})"));
}

// ---- Xiaohongshu ----

XhsPanelLookups xhsLookups()
{
    XhsPanelLookups lookups;
    lookups.places = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownItems {}; };
    lookups.content = ContentFieldLookups {};
    return lookups;
}

TEST_F(XhsSettingsPanelTest, aPrivateNoteShowsThePrivateOptionAndChoosingPublicSendsTrue)
{
    post.id = QStringLiteral("x1");
    post.isPublic = false;
    post.immediatelyPublish = true;
    XhsSettingsPanel panel(settingsFor(post, sent), xhsLookups());
    panel.show();

    // Index 0 is the public option and index 1 the private one.
    EXPECT_EQ(panel.visibilityField()->currentIndex(), std::optional<int>(1));
    tapItem(panel.visibilityField()->optionWidget(0));
    ASSERT_EQ(sent.data.size(), 1u);
    // The update's key is public, although the record's member is isPublic.
    EXPECT_EQ(sent.data[0], Json::parse(R"({"public": true})"));
    EXPECT_EQ(panel.timeField()->choice(), GeneralPublishTimeIIOptions::immediately);
}

TEST_F(XhsSettingsPanelTest, theImageFieldTakesEighteenImagesAndRefusesANineteenth)
{
    post.id = QStringLiteral("x2");
    std::vector<int> orders;
    // Seventeen pictures, m0 to m16, leave room for exactly one more.
    for (int i = 0; i < 17; ++i)
        orders.push_back(i);
    post.viewXhsMedia = mediaInOrder<ViewXhsMedia>(orders);
    XhsSettingsPanel panel(settingsFor(post, sent), xhsLookups());

    ImagePickerController* images = panel.imageField()->controller();
    EXPECT_EQ(panel.imageField()->coverType(), CoverType::Custom);
    ASSERT_TRUE(images->canAddMoreImages());
    // The eighteenth picture is still taken. After it the limit shows in canAddMoreImages(), which
    // is how the field tells that there is no room.
    images->addImage(QStringLiteral("m17"), QStringLiteral("https://img.test/17.png"));
    EXPECT_EQ(images->images().size(), 18u);
    EXPECT_FALSE(images->canAddMoreImages());
}

TEST_F(XhsSettingsPanelTest, thePlaceIsRestoredForEveryNewPostAndTheNoteFieldStaysForTheSameOne)
{
    post.id = QStringLiteral("x3");
    post.location = QStringLiteral(R"({"poiOid": "p1", "name": "望京公园", "subname": "朝阳区"})");
    XhsSettingsPanel panel(settingsFor(post, sent), xhsLookups());
    ASSERT_EQ(panel.locationSelection().size(), 1u);
    // The stored place is recognised by its poiOid, which becomes the item's id.
    EXPECT_EQ(panel.locationSelection()[0].id, QStringLiteral("p1"));
    SpecialContentField* note = panel.contentField();

    post.publishContent = QStringLiteral("笔记");
    panel.setPendingPost(post);
    // The id is still x3, so this must be the same object; a rebuilt field would lose the cursor
    // and text being typed.
    EXPECT_EQ(panel.contentField(), note) << "a stored change of the same note keeps its field";

    post.id = QStringLiteral("x4");
    post.location = QStringLiteral("{}");
    panel.setPendingPost(post);
    EXPECT_TRUE(panel.locationSelection().empty());
    EXPECT_TRUE(panel.placeField()->selection().empty());
    // The old field may be gone by now. Only its address is compared, so it must not be
    // dereferenced here.
    EXPECT_NE(panel.contentField(), note) << "another note gets a field of its own";
    EXPECT_EQ(panel.contentField()->text(), QStringLiteral("笔记"));

    // The item's source object is stored as it came: its key poiOuterId is sent back under that
    // name and is not turned into the poiOid of the place restored above.
    panel.placeField()->pickOption(DropdownItemModel {QStringLiteral("B1"), QStringLiteral("三里屯"), Json {{"poiOuterId", "B1"}, {"name", "三里屯"}}});
    ASSERT_FALSE(sent.data.empty());
    EXPECT_EQ(Json::parse(sent.data.back()["location"].get<std::string>()), Json::parse(R"({"poiOuterId": "B1", "name": "三里屯"})"));
}

// ---- Zhihu ----

ZhihuPanelLookups zhihuLookups(QStringList* searched = nullptr)
{
    ZhihuPanelLookups lookups;
    lookups.config = []() -> QCoro::Task<std::optional<ZhihuPublishConfig>> {
        ZhihuPublishConfig config;
        config.disclaimers = {{QStringLiteral("no"), QStringLiteral("无声明")}};
        co_return config;
    };
    lookups.questions = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownItems {}; };
    // The lambda keeps the pointer, so a list passed in has to outlive the lookups. It receives
    // each keyword that is asked for, which lets a test prove that no search ran.
    lookups.topics = [searched](QString keyword) -> QCoro::Task<std::optional<MultiSelectOptions>> {
        if (searched)
            searched->append(keyword);
        // The keyword does not affect the answer. Id 4 is not among the topics 1 to 3 stored in
        // the test below, so 写作 would be a fourth one there.
        co_return MultiSelectOptions {{QStringLiteral("4"), QStringLiteral("写作")}};
    };
    return lookups;
}

TEST_F(ZhihuSettingsPanelTest, aFourthTopicToastsTheLimitAndSendsNothing)
{
    post.id = QStringLiteral("z1");
    post.bindTopics = QStringLiteral(R"({"1": "互联网", "2": "人工智能", "3": "自媒体"})");
    // The toasts are read from the window, so the panel is placed inside one instead of standing
    // alone.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* panel = new ZhihuSettingsPanel(settingsFor(post, sent), zhihuLookups(), &window);
    column->addWidget(panel);
    window.show();

    MultiSelectField* topics = panel->topicField();
    EXPECT_EQ(topics->chipCount(), 3);
    // Set up before the typing starts, so it cannot miss the signal.
    QSignalSpy offered(topics, &MultiSelectField::optionsOffered);
    QTest::keyClicks(topics->edit(), QStringLiteral("xie"));
    // A topic can be added once it has been offered, so the test waits for the search that the
    // typed letters start.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return offered.count() > 0; }));
    topics->addSelectedOption(QStringLiteral("写作"));

    EXPECT_TRUE(sent.data.empty());
    const std::vector<ShownToast> toasts = shownToasts(&window);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].kind, ToastKind::error);
    // Error 1 is the topic limit and error 2 a failed request, which the next check ties to its
    // translated text.
    EXPECT_EQ(toasts[0].message, zhihuTopicErrorText(1));
    EXPECT_EQ(zhihuTopicErrorText(2), translate(QStringLiteral("network.requestFailed")));
}

TEST_F(ZhihuSettingsPanelTest, anUnmatchedStatementShowsNoAndAChoiceSendsTheStatementKey)
{
    post.id = QStringLiteral("z2");
    post.creationDeclare = QStringLiteral("quote_instation");
    ZhihuSettingsPanel panel(settingsFor(post, sent), zhihuLookups());

    EXPECT_EQ(panel.statementField()->select()->value(), QStringLiteral("no"));
    EXPECT_EQ(panel.statementField()->select()->shownText(), QStringLiteral("无声明"));
    EXPECT_TRUE(sent.data.empty());
    // The configuration lists just no, yet the chosen key is sent as given.
    panel.statementField()->select()->choose(QStringLiteral("ai_creation"));
    ASSERT_EQ(sent.data.size(), 1u);
    // The record's member is creationDeclare, as for Toutiao, but this panel sends the key
    // creationStatement.
    EXPECT_EQ(sent.data[0], Json::parse(R"({"creationStatement": "ai_creation"})"));
}

TEST_F(ZhihuSettingsPanelTest, theQuestionIsRestoredForEveryNewPostAndClearingStoresAnEmptyText)
{
    post.id = QStringLiteral("z3");
    // The question is nested one level down, under question, with its id and its title as the
    // label.
    post.event = QStringLiteral(R"({"question": {"id": "610000001", "title": "写作是怎样一种体验？"}})");
    ZhihuSettingsPanel panel(settingsFor(post, sent), zhihuLookups());
    ASSERT_EQ(panel.questionSelection().size(), 1u);
    EXPECT_EQ(panel.questionField()->selection()[0].label, QStringLiteral("写作是怎样一种体验？"));

    panel.questionField()->clearSelection();
    ASSERT_EQ(sent.data.size(), 1u);
    // Clearing a question stores an empty text, unlike the Toutiao city, which becomes the text of
    // an empty object.
    EXPECT_EQ(sent.data[0], Json::parse(R"({"event": ""})"));
    post.id = QStringLiteral("z3b");
    post.event = QString();
    panel.setPendingPost(post);
    EXPECT_TRUE(panel.questionSelection().empty());
    EXPECT_TRUE(panel.questionField()->selection().empty());
}

TEST_F(ZhihuSettingsPanelTest, withoutAConfigurationTheTopicSearchFailsWithoutAskingAnySite)
{
    post.id = QStringLiteral("z4");
    ZhihuPanelLookups lookups = zhihuLookups();
    lookups.config = []() -> QCoro::Task<std::optional<ZhihuPublishConfig>> { co_return std::nullopt; };
    // With no lookup given the panel falls back to its own search, which needs the configuration
    // to know where to ask.
    lookups.topics = nullptr;
    ZhihuSettingsPanel panel(settingsFor(post, sent), lookups);

    EXPECT_FALSE(panel.publishConfig());
    EXPECT_EQ(panel.statementField()->select()->shownText(), QString()) << "the labels stay empty";
    // The result has no value at all, which marks a failed search; an empty list would mean that
    // nothing matched.
    EXPECT_FALSE(ltt::test::awaitTask(panel.searchZhihuTopics(QStringLiteral("写作"))));
}

TEST_F(ZhihuSettingsPanelTest, aTopicTypedBeforeTheConfigurationArrivesIsSearchedOnceItHas)
{
    struct Case {
        const char* name;
        bool configured;
    };
    for (const Case c : {Case {"configured", true}, Case {"without configuration", false}}) {
        post.id = QStringLiteral("z5") + QString::fromLatin1(c.name);
        // The configuration answers when the gate opens.
        auto gate = std::make_shared<QTimer>();
        // The timer is not started yet, so the lookup below stays suspended until gate->start(0)
        // further down.
        gate->setSingleShot(true);
        QStringList searched;
        ZhihuPanelLookups lookups = zhihuLookups(&searched);
        // The captures live in the lambda object, not in the coroutine, and configured is read
        // after the wait. The function object therefore has to outlive the suspended call, and the
        // shared pointer keeps the timer alive as long as the object.
        lookups.config = [gate, configured = c.configured]() -> QCoro::Task<std::optional<ZhihuPublishConfig>> {
            auto opened = waitForSignal(gate.get(), &QTimer::timeout);
            co_await std::move(opened);
            if (!configured)
                co_return std::nullopt;
            ZhihuPublishConfig config;
            config.disclaimers = {{QStringLiteral("no"), QStringLiteral("无声明")}};
            co_return config;
        };
        // Without a configuration the panel's own search has no address.
        if (!c.configured)
            lookups.topics = nullptr;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* panel = new ZhihuSettingsPanel(settingsFor(post, sent), lookups, &window);
        column->addWidget(panel);
        window.show();
        ASSERT_FALSE(panel->publishConfig()) << c.name << ": the configuration is on its way";
        MultiSelectField* topics = panel->topicField();
        QSignalSpy offered(topics, &MultiSelectField::optionsOffered);
        QTest::keyClicks(topics->edit(), QStringLiteral("xie"));
        // The typing pause is over: the search waits for the configuration, it neither asks nor fails.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !topics->searchPending(); })) << c.name;
        // While the configuration is outstanding the keyword is held back: nothing is asked,
        // nothing is offered and no error is shown.
        EXPECT_TRUE(searched.isEmpty()) << c.name;
        EXPECT_EQ(offered.count(), 0) << c.name;
        EXPECT_TRUE(shownToasts(&window).empty()) << c.name;

        // Zero delay: the timer fires once the event loop runs, which the wait below does.
        gate->start(0);
        // The signal comes in both cases. Without a configuration it stands for an empty offer, so
        // waiting for it does not tell the two apart; the checks below do.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return offered.count() == 1; })) << c.name;
        EXPECT_EQ(panel->publishConfig().has_value(), c.configured) << c.name;
        const std::vector<ShownToast> toasts = shownToasts(&window);
        if (c.configured) {
            // The keyword typed before the configuration came is searched once, without further
            // typing.
            EXPECT_EQ(searched, QStringList {QStringLiteral("xie")});
            EXPECT_EQ(topics->offeredOptions(), QStringList {QStringLiteral("写作")});
            EXPECT_TRUE(toasts.empty());
        } else {
            EXPECT_TRUE(topics->offeredOptions().isEmpty());
            ASSERT_EQ(toasts.size(), 1u);
            // Reported as a failed request, not as the topic limit.
            EXPECT_EQ(toasts[0].message, zhihuTopicErrorText(2));
        }
    }
}

// ---- Installation ----

TEST(ArticleSettingsPanelsInstall, theSlotKeepsAskingThePanelsInstalledBeforeForOtherPlatforms)
{
    // The slot is shared by the whole process, so its content is put back at the end. The checks
    // in between are EXPECTs, which go on after a failure, so that line is reached either way.
    const auto saved = settingsPanelSlot();
    QWidget earlier;
    // Has to be in the slot before the installation, which passes on to the function it finds
    // there.
    settingsPanelSlot() = [&](const SettingsPanelArgs&) -> QWidget* { return &earlier; };
    installArticleSettingsPanels();

    EXPECT_EQ(settingsPanelSlot()(SettingsPanelArgs {QStringLiteral("douyin"), ViewDouyinEntity {}, {}, nullptr, nullptr}), &earlier);
    // The platform is an article platform but the record is Zhihu's. The name alone does not
    // decide; both must fit before a panel is made.
    EXPECT_EQ(settingsPanelSlot()(SettingsPanelArgs {QStringLiteral("baijiahao"), ViewZhihuEntity {}, {}, nullptr, nullptr}), &earlier)
        << "a post of another kind is not taken for the platform's";
    // The function above refers to the local widget earlier and must not stay in the slot after
    // this test ends.
    settingsPanelSlot() = saved;
}

} // namespace
} // namespace ltt::publish
