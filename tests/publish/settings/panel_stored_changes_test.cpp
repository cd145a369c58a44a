// A settings panel whose post the holder stores changed while the user works in it: the
// controls stay as they are (the text being typed with its caret and focus, the loaded list
// pages, the cover control) and no creator-site lookup runs again; only another post (or
// another first account) gets new controls, whose lists start at their first page.

#include "content_field_test_support.h"

#include "platforms/publishers/douyin_lookups.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/control_test_support.h"
#include "publish/controls/multi_select_field.h"
#include "publish/image_picker_controller.h"
#include "publish/settings/douyin_settings_panel.h"
#include "publish/settings/kuaishou_settings_panel.h"
#include "publish/settings/shipinhao_settings_panel.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/suggestion_list.h"
#include "publish/settings/zhihu_settings_panel.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_state.h"
#include "support/spin.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::publish {
namespace {

struct StoringBloc : PublishIIBloc {
    using PublishIIBloc::emitState;
};

template <typename Record>
void storeInHolder(StoringBloc& bloc, const Record& post)
{
    PublishIIState state;
    viewsOfType<Record>(state).insertOrAssign(post.id, post);
    bloc.emitState(state);
}

template <typename Record>
Record postWithAccount(const char* id, const char* accountId = "acc-1")
{
    Record post;
    post.id = QString::fromLatin1(id);
    typename Record::AccountLink link;
    link.id = QStringLiteral("link-1");
    platforms::PlatformEntity account;
    account.id = QString::fromLatin1(accountId);
    account.cookie = QStringLiteral("[]");
    link.platformEntity = account;
    if constexpr (std::is_same_v<Record, ViewDouyinEntity>)
        post.viewDouyinCookies = std::vector<typename Record::AccountLink> {link};
    else if constexpr (std::is_same_v<Record, ViewKuaishouEntity>)
        post.viewKuaishouCookies = std::vector<typename Record::AccountLink> {link};
    else
        post.viewShipinhaoCookies = std::vector<typename Record::AccountLink> {link};
    return post;
}

// The site lookups of the three video panels, counting what they were asked.
struct CountedLookups {
    std::vector<qint64> douyinCursors;
    std::vector<int> shipinhaoPages;
    int kuaishouCollections = 0;
    int kuaishouDomains = 0;
    test::ScriptedLookups content;

    DouyinPanelLookups douyin()
    {
        DouyinPanelLookups lookups;
        lookups.collections = [this](QString, qint64 cursor) -> QCoro::Task<publishers::DouyinCollectionPage> {
            douyinCursors.push_back(cursor);
            publishers::DouyinCollectionPage page;
            for (int i = 1; i <= 12; ++i) {
                const qint64 time = cursor + i;
                page.items.push_back({QString::number(time), QStringLiteral("合集%1").arg(time),
                                      Json {{"mix_id", std::to_string(time)}, {"create_time", time}}});
            }
            page.cursor = cursor + 12;
            co_return page;
        };
        lookups.locations = [](QString, QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
        lookups.content = content.functions();
        return lookups;
    }
    ShipinhaoPanelLookups shipinhao()
    {
        ShipinhaoPanelLookups lookups;
        lookups.collections = [this](QString, int page) -> QCoro::Task<DropdownItems> {
            shipinhaoPages.push_back(page);
            DropdownItems items;
            for (int i = 0; i < 20; ++i)
                items.push_back({QString::number(page * 100 + i), QStringLiteral("合集"), Json {{"id", std::to_string(page * 100 + i)}}});
            co_return items;
        };
        lookups.events = [](QString, QString) -> QCoro::Task<Json> { co_return Json::object(); };
        lookups.locations = [](QString, QString) -> QCoro::Task<Json> { co_return Json::object(); };
        lookups.content = content.functions();
        return lookups;
    }
    KuaishouPanelLookups kuaishou()
    {
        KuaishouPanelLookups lookups;
        lookups.collections = [this](QString) -> QCoro::Task<DropdownItems> {
            ++kuaishouCollections;
            co_return DropdownItems {};
        };
        lookups.locations = [](QString, QString) -> QCoro::Task<DropdownItems> { co_return DropdownItems {}; };
        lookups.domains = [this](QString) -> QCoro::Task<SelectOptions> {
            ++kuaishouDomains;
            co_return SelectOptions {};
        };
        lookups.content = content.functions();
        return lookups;
    }
    // Every site lookup the panels made so far, the suggestion searches aside.
    std::size_t siteLookups() const
    {
        return douyinCursors.size() + shipinhaoPages.size() + std::size_t(kuaishouCollections + kuaishouDomains);
    }
};

struct PanelStoredChangeTest : testing::Test {
    test::SentUpdates sent;
    CountedLookups lookups;
    std::shared_ptr<StoringBloc> bloc = std::make_shared<StoringBloc>();
    // Last, so that the panels (whose focused field sends on going) leave before what they use.
    test::HostWindow window;

    ~PanelStoredChangeTest() override { bloc->close(); }

    DouyinSettingsPanel* douyin(const ViewDouyinEntity& post)
    {
        return window.host(new DouyinSettingsPanel(post, {}, bloc, DouyinPanelOptions {sent.sender(), lookups.douyin()}));
    }
    ShipinhaoSettingsPanel* shipinhao(const ViewShipinhaoEntity& post)
    {
        return window.host(new ShipinhaoSettingsPanel(post, {}, bloc, ShipinhaoPanelOptions {sent.sender(), lookups.shipinhao()}));
    }
    KuaishouSettingsPanel* kuaishou(const ViewKuaishouEntity& post)
    {
        return window.host(new KuaishouSettingsPanel(post, {}, bloc, KuaishouPanelOptions {sent.sender(), lookups.kuaishou()}));
    }

    // Types into the description as a user does, and leaves the caret after `caret` characters.
    void typeDescription(SpecialContentField* field, const QString& text, int caret)
    {
        field->textEdit()->setFocus();
        ASSERT_TRUE(ltt::test::spinUntil([&] { return field->textEdit()->hasFocus(); }));
        QTest::keyClicks(field->textEdit(), text);
        for (int i = int(text.size()); i > caret; --i)
            QTest::keyClick(field->textEdit(), Qt::Key_Left);
    }

    // Types `typed` with the caret left at 1, lets the holder store `stored` (the same post with
    // other settings and the description as it was before), and checks that nothing was rebuilt
    // or asked again and that typing simply goes on.
    template <typename Panel, typename Record>
    void expectTypingSurvivesAStoredChange(Panel* panel, Record stored)
    {
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->collectionSelector()->state().loading; }));
        const std::size_t asked = lookups.siteLookups();
        SpecialContentField* content = panel->contentField();
        VideoCoverEditor* cover = panel->coverField();
        QSignalSpy rebuilt(panel, &PendingPostPanel::rebuilt);

        typeDescription(content, QStringLiteral("ab"), 1);
        storeInHolder(*bloc, stored);
        ASSERT_EQ(panel->pendingPost(), PendingPost(stored));

        EXPECT_EQ(rebuilt.count(), 0);
        EXPECT_EQ(panel->contentField(), content) << "the description is the one being typed in";
        EXPECT_EQ(panel->coverField(), cover) << "a new cover control would capture and upload a cover again";
        EXPECT_TRUE(content->textEdit()->hasFocus());
        EXPECT_EQ(content->text(), QStringLiteral("ab"));
        EXPECT_EQ(content->caret(), 1);
        EXPECT_EQ(content->state()->pendingPost(), PendingPost(stored)) << "later updates go out for the stored post";
        QTest::keyClicks(content->textEdit(), QStringLiteral("c"));
        EXPECT_EQ(content->text(), QStringLiteral("acb"));
        EXPECT_EQ(lookups.siteLookups(), asked) << "no collection, domain or category lookup ran again";

        window.setFocus();
        ASSERT_FALSE(sent.data.empty());
        EXPECT_EQ(sent.data.back(), (Json {{content->state()->variant().textKey, "acb"}}));
    }
};

TEST_F(PanelStoredChangeTest, douyinKeepsTheDescriptionBeingTypedThroughAStoredChange)
{
    ViewDouyinEntity post = postWithAccount<ViewDouyinEntity>("dy-1");
    auto* panel = douyin(post);
    post.publicType = 2;
    post.ats = QStringLiteral(R"([{"nickName":"小明","uid":"1"}])");
    expectTypingSurvivesAStoredChange(panel, post);
}

TEST_F(PanelStoredChangeTest, kuaishouKeepsTheDescriptionBeingTypedThroughAStoredChange)
{
    ViewKuaishouEntity post = postWithAccount<ViewKuaishouEntity>("ks-1");
    auto* panel = kuaishou(post);
    post.visibilityType = 4;
    post.topics = QStringLiteral(R"([{"name":"日常"}])");
    expectTypingSurvivesAStoredChange(panel, post);
}

TEST_F(PanelStoredChangeTest, shipinhaoKeepsTheDescriptionBeingTypedThroughAStoredChange)
{
    ViewShipinhaoEntity post = postWithAccount<ViewShipinhaoEntity>("sph-1");
    auto* panel = shipinhao(post);
    post.immediatelyPublish = true;
    expectTypingSurvivesAStoredChange(panel, post);
}

TEST_F(PanelStoredChangeTest, aMentionPickKeepsItsNameAndCaretWhenTheHolderStoresTheOlderDescription)
{
    ViewDouyinEntity post = postWithAccount<ViewDouyinEntity>("dy-2");
    post.videoDesc = QStringLiteral("hi");
    auto* panel = douyin(post);
    SpecialContentField* content = panel->contentField();
    lookups.content.mentions.answer = Json::array({test::douyinUser("2", "小红")});
    content->setCaret(2);
    typeDescription(content, QStringLiteral(" @xh"), 4);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return content->suggestionList(SuggestionKind::mention) != nullptr; }));
    content->pickSuggestion(SuggestionKind::mention, test::douyinUser("2", "小红"));
    ASSERT_EQ(content->text(), QStringLiteral("hi @小红 "));

    ASSERT_FALSE(sent.data.empty());
    post.ats = QString::fromStdString(sent.data.back()["ats"].get<std::string>());
    storeInHolder(*bloc, post);
    EXPECT_EQ(panel->contentField(), content);
    EXPECT_TRUE(content->textEdit()->hasFocus());
    QTest::keyClicks(content->textEdit(), QStringLiteral("ok"));
    EXPECT_EQ(content->text(), QStringLiteral("hi @小红 ok")) << "typing goes on after the inserted name";
}

TEST_F(PanelStoredChangeTest, douyinCollectionsKeepTheirPagesThroughStoredChangesAndANewPostStartsAtTheFirst)
{
    ViewDouyinEntity post = postWithAccount<ViewDouyinEntity>("dy-3");
    auto* panel = douyin(post);
    CollectionSelector* selector = panel->collectionSelector();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return selector->state().initialized && !selector->state().loading; }));
    QCoro::waitFor(selector->loadNextCollectionPage());
    ASSERT_EQ(selector->state().allItems.size(), 24u);

    post.allowSave = 1;
    storeInHolder(*bloc, post);
    EXPECT_EQ(panel->collectionSelector(), selector);
    EXPECT_EQ(selector->state().allItems.size(), 24u);
    EXPECT_EQ(lookups.douyinCursors, (std::vector<qint64> {0, 12}));

    panel->setPendingPost(postWithAccount<ViewDouyinEntity>("dy-4"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.douyinCursors.size() == 3 && !panel->collectionSelector()->state().loading; }));
    EXPECT_EQ(lookups.douyinCursors.back(), 0) << "another post lists its collections from the first page";
    EXPECT_EQ(panel->collectionSelector()->state().allItems.front().id, QStringLiteral("1"));
}

TEST_F(PanelStoredChangeTest, shipinhaoAfterALoadMoreANewPostAsksPageOne)
{
    auto* panel = shipinhao(postWithAccount<ViewShipinhaoEntity>("sph-2"));
    CollectionSelector* selector = panel->collectionSelector();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return selector->state().initialized && !selector->state().loading; }));
    QCoro::waitFor(selector->loadNextCollectionPage());
    panel->setPendingPost(postWithAccount<ViewShipinhaoEntity>("sph-3"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.shipinhaoPages.size() == 3 && !panel->collectionSelector()->state().loading; }));
    EXPECT_EQ(lookups.shipinhaoPages, (std::vector<int> {1, 2, 1}));
}

TEST_F(PanelStoredChangeTest, anotherFirstAccountGetsNewControlsThatAskItsSite)
{
    ViewKuaishouEntity post = postWithAccount<ViewKuaishouEntity>("ks-2");
    auto* panel = kuaishou(post);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.kuaishouCollections == 1 && lookups.kuaishouDomains == 1; }));
    QSignalSpy rebuilt(panel, &PendingPostPanel::rebuilt);
    storeInHolder(*bloc, postWithAccount<ViewKuaishouEntity>("ks-2", "acc-2"));
    EXPECT_EQ(rebuilt.count(), 1);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.kuaishouCollections == 2 && lookups.kuaishouDomains == 2; }));
}

// ---- Zhihu ----

struct ZhihuStoredChangeTest : testing::Test {
    test::SentUpdates sent;
    ViewZhihuEntity post;
    test::PendingCalls<std::optional<ZhihuPublishConfig>> config;
    test::HostWindow window;

    ZhihuSettingsPanel* make()
    {
        post.id = QStringLiteral("z9");
        ArticlePanelSettings settings;
        settings.post = post;
        settings.send = sent.sender();
        settings.imageServices.cacheImage = [](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        ZhihuPanelLookups lookups;
        lookups.config = config.function();
        lookups.questions = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownLookup(DropdownItems {}); };
        lookups.topics = [](QString) -> QCoro::Task<std::optional<MultiSelectOptions>> {
            co_return MultiSelectOptions {{QStringLiteral("4"), QStringLiteral("写作")}};
        };
        return window.host(new ZhihuSettingsPanel(std::move(settings), std::move(lookups)));
    }
};

TEST_F(ZhihuStoredChangeTest, aPickedTopicStaysThroughTheConfigurationsArrivalAndAStoredChange)
{
    ZhihuSettingsPanel* panel = make();
    MultiSelectField* topics = panel->topicField();
    topics->edit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return topics->edit()->hasFocus(); }));
    QSignalSpy offered(topics, &MultiSelectField::optionsOffered);
    QTest::keyClicks(topics->edit(), QStringLiteral("xie"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return offered.count() > 0; }));
    topics->addSelectedOption(QStringLiteral("写作"));
    ASSERT_EQ(topics->chipCount(), 1);

    QSignalSpy loaded(panel, &ConfiguredArticlePanel::configLoaded);
    ZhihuPublishConfig labels;
    labels.disclaimers = {{QStringLiteral("no"), QStringLiteral("无声明")}};
    ASSERT_EQ(config.count(), 1);
    config.answer(0, labels);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(panel->statementField()->select()->shownText(), QStringLiteral("无声明")) << "the labels arrive in the list";

    // The holder's answer to an earlier update, from before the topic was stored.
    post.creationDeclare = QStringLiteral("no");
    panel->setPendingPost(post);

    EXPECT_EQ(panel->topicField(), topics);
    EXPECT_EQ(topics->chipCount(), 1) << "the required topic is not cleared";
    EXPECT_TRUE(topics->edit()->hasFocus());
}

TEST_F(ZhihuStoredChangeTest, anAddedCoverStaysInItsSlotWhenTheReloadedPostArrives)
{
    ZhihuSettingsPanel* panel = make();
    ImagePickerField* cover = panel->coverField();
    // As the strip leaves it once the add has answered the media id: the uploaded picture's address.
    cover->controller()->addImage(QStringLiteral("m1"), QStringLiteral("https://oss.test/shown/1.png"));

    ViewZhihuMedia row;
    row.id = QStringLiteral("m1");
    row.mediaType = QStringLiteral("image");
    row.mediaURL = QStringLiteral("covers/1.png");
    post.viewZhihuMedia = std::vector<ViewZhihuMedia> {row};
    panel->setPendingPost(post);

    EXPECT_EQ(panel->coverField(), cover);
    ASSERT_EQ(cover->controller()->images().size(), 1u);
    EXPECT_EQ(cover->controller()->images()[0], (ImageEntry {QStringLiteral("m1"), QStringLiteral("https://oss.test/shown/1.png")}));
}

} // namespace
} // namespace ltt::publish
