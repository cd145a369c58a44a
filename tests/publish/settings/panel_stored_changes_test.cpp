// A settings panel whose post the holder stores changed while the user works in it: the
// controls stay as they are (the text being typed with its caret and focus, the loaded list
// pages, the cover control) and no creator-site lookup runs again; only another post (or
// another first account) gets new controls, whose lists start at their first page.

#include "content_field_test_support.h"

#include "kit/text_fields.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/control_test_support.h"
#include "publish/controls/multi_select_field.h"
#include "publish/controls/publish_title_field.h"
#include "publish/image_picker_controller.h"
#include "publish/settings/douyin_settings_panel.h"
#include "publish/settings/kuaishou_settings_panel.h"
#include "publish/settings/shipinhao_settings_panel.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/suggestion_list.h"
#include "publish/settings/video_panel_parts.h"
#include "publish/settings/zhihu_settings_panel.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_state.h"
#include "publishers/douyin_lookups.h"
#include "support/screenshots.h"
#include "support/spin.h"
#include "workspace/cloud_storage_service.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::publish {
namespace {

// Makes emitState callable from the tests, which play the holder: they emit the state that a
// stored change would leave.
struct StoringBloc : PublishIIBloc {
    using PublishIIBloc::emitState;
};

// Emits a fresh state that contains this one post and nothing else, so anything emitted earlier is
// replaced, not merged. The tests check the panel straight after the call, without spinning, so
// the panels must take over the post during the emit.
template <typename Record>
void storeInHolder(StoringBloc& bloc, const Record& post)
{
    PublishIIState state;
    viewsOfType<Record>(state).insertOrAssign(post.id, post);
    bloc.emitState(state);
}

// A post with one linked account, the first account that the panels look things up for. Calling it
// twice with the same id and another accountId gives the same post under a new account.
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
    // The branches have to be constexpr: each record type has only its own link member, and the
    // branches not taken would not compile for it. The last one takes every remaining type, so a
    // new record type needs its own branch.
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

    // The functions capture this object, so it has to outlive the panels that hold them; the
    // fixture's member order sees to that.
    DouyinPanelLookups douyin()
    {
        DouyinPanelLookups lookups;
        // Each page holds 12 collections numbered on from the cursor. Cursor 0 gives the ids 1 to
        // 12 and hands back 12, and cursor 12 gives 13 to 24, so an id tells which page it came
        // from.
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
        // Pages are counted here instead of cursors, and the ids carry the page: page 1 gives 100
        // to 119, page 2 gives 200 to 219.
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
        // The lists stay empty because only the number of calls matters for this panel.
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
        // Compared before and after a stored change: an unchanged sum means that none of the
        // counted lookups ran again.
        return douyinCursors.size() + shipinhaoPages.size() + std::size_t(kuaishouCollections + kuaishouDomains);
    }
};

// Hosts one panel or several in a window and plays the holder through the bloc. What the panels
// send is collected in sent, and what they ask is counted in lookups.
struct PanelStoredChangeTest : testing::Test {
    test::SentUpdates sent;
    CountedLookups lookups;
    std::shared_ptr<StoringBloc> bloc = std::make_shared<StoringBloc>();
    // Last, so that the panels (whose focused field sends on going) leave before what they use.
    test::HostWindow window;

    // The destructor's body runs before any member is destroyed, so the bloc closes while the
    // window and its panels still exist.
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
        // Focus arrives through the event loop, so it is awaited. The tests check later that a
        // stored change does not take it away.
        field->textEdit()->setFocus();
        ASSERT_TRUE(ltt::test::spinUntil([&] { return field->textEdit()->hasFocus(); }));
        QTest::keyClicks(field->textEdit(), text);
        // Steps back from the end of what was typed, so the caret argument counts within the typed
        // text, not the whole field. "ab" with 1 needs one key press; " @xh" with 4 needs none.
        for (int i = int(text.size()); i > caret; --i)
            QTest::keyClick(field->textEdit(), Qt::Key_Left);
    }

    // Types `typed` with the caret left at 1, lets the holder store `stored` (the same post with
    // other settings and the description as it was before), and checks that nothing was rebuilt
    // or asked again and that typing simply goes on.
    template <typename Panel, typename Record>
    void expectTypingSurvivesAStoredChange(Panel* panel, Record stored)
    {
        // The first collection list must have arrived before the lookups are counted, or its own
        // request could be taken for one caused by the stored change.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !panel->collectionSelector()->state().loading; }));
        const std::size_t asked = lookups.siteLookups();
        SpecialContentField* content = panel->contentField();
        VideoCoverEditor* cover = panel->coverField();
        QSignalSpy rebuilt(panel, &PendingPostPanel::rebuilt);

        typeDescription(content, QStringLiteral("ab"), 1);
        storeInHolder(*bloc, stored);
        // Proves that the change reached the panel. Without it, every check below for something
        // unchanged would also pass if the panel had ignored the holder.
        ASSERT_EQ(panel->pendingPost(), PendingPost(stored));

        EXPECT_EQ(rebuilt.count(), 0);
        EXPECT_EQ(panel->contentField(), content) << "the description is the one being typed in";
        EXPECT_EQ(panel->coverField(), cover) << "a new cover control would capture and upload a cover again";
        EXPECT_TRUE(content->textEdit()->hasFocus());
        EXPECT_EQ(content->text(), QStringLiteral("ab"));
        EXPECT_EQ(content->caret(), 1);
        EXPECT_EQ(content->state()->pendingPost(), PendingPost(stored)) << "later updates go out for the stored post";
        // The caret stood at 1, so the letter lands between the other two and "ab" becomes "acb".
        // A caret reset to the start or the end would give "cab" or "abc".
        QTest::keyClicks(content->textEdit(), QStringLiteral("c"));
        EXPECT_EQ(content->text(), QStringLiteral("acb"));
        EXPECT_EQ(lookups.siteLookups(), asked) << "no collection, domain or category lookup ran again";

        // Taking the focus away makes the field send its text. The last update must be exactly
        // that one key, so settings from the stored record are not sent back along with it.
        window.setFocus();
        ASSERT_FALSE(sent.data.empty());
        EXPECT_EQ(sent.data.back(), (Json {{content->state()->variant().textKey, "acb"}}));
    }
};

TEST_F(PanelStoredChangeTest, douyinKeepsTheDescriptionBeingTypedThroughAStoredChange)
{
    ViewDouyinEntity post = postWithAccount<ViewDouyinEntity>("dy-1");
    auto* panel = douyin(post);
    // The change touches a plain setting and also the mentions, which belong to the description
    // field itself; neither may rebuild it.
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

// Covers the moment after a pick, when the holder answers with the new entries but still has the
// description from before. The text in the field must win over the stored one.
TEST_F(PanelStoredChangeTest, aPickedMentionOrTopicKeepsItsNameAndTypingGoesOnWhenTheHolderStoresTheOlderDescription)
{
    // One pick: what is typed behind "hi", the entry chosen from the list, the whole text expected
    // afterwards, and the key under which the entries were sent.
    struct Row {
        const char* name;
        SuggestionKind kind;
        const char* typed;
        Json entry;
        const char* written;
        const char* key; // what the pick sent
    };
    const std::vector<Row> rows {
        {"douyinMention", SuggestionKind::mention, " @xh", test::douyinUser("2", "小红"), "hi @小红 ", "ats"},
        {"kuaishouTopic", SuggestionKind::topic, " #ri", Json {{"name", "日常"}, {"viewCount", 12}, {"id", 5}}, "hi #日常 ", "topics"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The record of updates is shared by both rows, so it is emptied to keep the first row's
        // updates out of the second row's checks.
        sent.data.clear();
        (row.kind == SuggestionKind::mention ? lookups.content.mentions : lookups.content.topics).answer = Json::array({row.entry});
        // The kind also decides the platform: the mention row runs in a Douyin panel, the topic
        // row in a Kuaishou panel.
        const bool douyinRow = row.kind == SuggestionKind::mention;
        ViewDouyinEntity douyinPost = postWithAccount<ViewDouyinEntity>("dy-2");
        ViewKuaishouEntity kuaishouPost = postWithAccount<ViewKuaishouEntity>("ks-3");
        douyinPost.videoDesc = kuaishouPost.videoDesc = QStringLiteral("hi");
        SpecialContentField* content = douyinRow ? douyin(douyinPost)->contentField() : kuaishou(kuaishouPost)->contentField();
        // Puts the caret behind "hi", so that typing " @xh" gives "hi @xh" with the query at the
        // end.
        content->setCaret(2);
        typeDescription(content, QString::fromUtf8(row.typed), 4);
        // The pick replaces the query being typed, so the test waits for the list to exist, as a
        // user would have to.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return content->suggestionList(row.kind) != nullptr; }));
        content->pickSuggestion(row.kind, row.entry);
        ASSERT_EQ(content->text(), QString::fromUtf8(row.written));

        // The holder's answer to the pick: the picked entries stored, the description as it was.
        ASSERT_FALSE(sent.data.empty());
        // The entries travel as JSON text inside the update, not as a nested list. The same text
        // goes into the post's own member, just as a holder would store it.
        const QString picked = QString::fromStdString(sent.data.back()[row.key].get<std::string>());
        if (douyinRow) {
            douyinPost.ats = picked;
            storeInHolder(*bloc, douyinPost);
        } else {
            kuaishouPost.topics = picked;
            storeInHolder(*bloc, kuaishouPost);
        }
        EXPECT_EQ(content->state()->pendingPost(), douyinRow ? PendingPost(douyinPost) : PendingPost(kuaishouPost));
        EXPECT_TRUE(content->textEdit()->hasFocus());
        QTest::keyClicks(content->textEdit(), QStringLiteral("ok"));
        EXPECT_EQ(content->text(), QString::fromUtf8(row.written) + QStringLiteral("ok")) << "typing goes on after the inserted name";
        window.setFocus();
        ASSERT_FALSE(sent.data.empty());
        EXPECT_EQ(sent.data.back(), (Json {{content->state()->variant().textKey, toStd(QString::fromUtf8(row.written) + QStringLiteral("ok"))}}));
    }
}

// Lists that page keep their pages through stored changes of their post; another post lists
// from the first page.
TEST_F(PanelStoredChangeTest, collectionListsKeepTheirPagesThroughStoredChangesAndANewPostStartsAtTheFirstPage)
{
    // The two panels share no accessor for their selector and count their requests in different
    // types. These functions hide that, so one loop can check both.
    struct Row {
        const char* name;
        std::function<PendingPostPanel*()> make;
        std::function<CollectionSelector*(PendingPostPanel*)> selector;
        std::function<void()> storeAChange;
        std::function<void(PendingPostPanel*)> openAnotherPost;
        std::function<std::vector<qint64>()> asked;
        std::vector<qint64> pagesAsked; // by the first two pages
        qint64 firstPage;
        QString firstItemId;
    };
    // The rows capture these posts by reference. The stored change therefore alters the very post
    // the panel was opened with, under the same id, and counts as a change, not as another post.
    ViewDouyinEntity douyinPost = postWithAccount<ViewDouyinEntity>("dy-3");
    ViewShipinhaoEntity shipinhaoPost = postWithAccount<ViewShipinhaoEntity>("sph-2");
    const std::vector<Row> rows {
        {"douyin", [&] { return douyin(douyinPost); },
         [](PendingPostPanel* panel) { return static_cast<DouyinSettingsPanel*>(panel)->collectionSelector(); },
         [&] {
             douyinPost.allowSave = 1;
             storeInHolder(*bloc, douyinPost);
         },
         [](PendingPostPanel* panel) { panel->setPendingPost(postWithAccount<ViewDouyinEntity>("dy-4")); },
         [&] { return lookups.douyinCursors; }, {0, 12}, 0, QStringLiteral("1")},
        {"shipinhao", [&] { return shipinhao(shipinhaoPost); },
         [](PendingPostPanel* panel) { return static_cast<ShipinhaoSettingsPanel*>(panel)->collectionSelector(); },
         [&] {
             shipinhaoPost.immediatelyPublish = true;
             storeInHolder(*bloc, shipinhaoPost);
         },
         [](PendingPostPanel* panel) { panel->setPendingPost(postWithAccount<ViewShipinhaoEntity>("sph-3")); },
         [&] { return std::vector<qint64>(lookups.shipinhaoPages.begin(), lookups.shipinhaoPages.end()); }, {1, 2}, 1,
         QStringLiteral("100")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PendingPostPanel* panel = row.make();
        CollectionSelector* selector = row.selector(panel);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return selector->state().initialized && !selector->state().loading; }));
        // Loads the second page by hand and waits for it, so there is something beyond the first
        // page to lose.
        QCoro::waitFor(selector->loadNextCollectionPage());
        const std::size_t loaded = selector->state().allItems.size();
        // Two pages bring 24 items for Douyin and 40 for Shipinhao; the list of requests below
        // shows that exactly these two pages were asked for, in order.
        ASSERT_GT(loaded, 12u);
        ASSERT_EQ(row.asked(), row.pagesAsked);

        QSignalSpy rebuilt(panel, &PendingPostPanel::rebuilt);
        row.storeAChange();
        EXPECT_EQ(rebuilt.count(), 0);
        EXPECT_EQ(row.selector(panel), selector);
        EXPECT_EQ(selector->state().allItems.size(), loaded) << "both pages stay";
        EXPECT_EQ(row.asked(), row.pagesAsked) << "nothing was asked again";

        row.openAnotherPost(panel);
        // The selector is fetched from the panel again each time, because another post replaces
        // the controls and the pointer taken earlier must not be used any more. Two requests came
        // before, so the third is the new post's first.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return row.asked().size() == 3 && !row.selector(panel)->state().loading; }));
        EXPECT_EQ(row.asked().back(), row.firstPage) << "another post lists its collections from the first page";
        // The front item also has to come from the first page: id 1 for cursor 0, id 100 for page
        // 1. Items carried over from the old post would not show up in the request count alone.
        EXPECT_EQ(row.selector(panel)->state().allItems.front().id, row.firstItemId);
    }
}

TEST_F(PanelStoredChangeTest, anotherFirstAccountGetsNewControlsThatAskItsSite)
{
    ViewKuaishouEntity post = postWithAccount<ViewKuaishouEntity>("ks-2");
    auto* panel = kuaishou(post);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.kuaishouCollections == 1 && lookups.kuaishouDomains == 1; }));
    QSignalSpy rebuilt(panel, &PendingPostPanel::rebuilt);
    // The post keeps its id and only the account differs. Collections and domains belong to the
    // account, so the old lists must not stay.
    storeInHolder(*bloc, postWithAccount<ViewKuaishouEntity>("ks-2", "acc-2"));
    EXPECT_EQ(rebuilt.count(), 1);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookups.kuaishouCollections == 2 && lookups.kuaishouDomains == 2; }));
}

// A post without a cover gets its video's first frame once: neither a stored change nor the
// removal of a cover captures or uploads another one.
TEST_F(PanelStoredChangeTest, theFirstFrameCoverIsTakenOnceAndNotAgainAfterAStoredChangeOrARemoval)
{
    workspace::ViewEntity video;
    video.id = QStringLiteral("41");
    video.viewType = QStringLiteral("video");
    video.viewMedia = std::vector<workspace::ViewMedia> {
        {QStringLiteral("1"), {}, {}, {}, QStringLiteral("video"), QStringLiteral("/videos/v.mp4"), {}, 0}};
    // Captures and uploads are counted apart, because a repeated capture shows even if its upload
    // never starts.
    int captures = 0;
    int uploads = 0;
    auto services = std::make_shared<VideoCoverServices>();
    services->capture = [&captures](QString, int) -> QCoro::Task<QByteArray> {
        ++captures;
        co_return QByteArray("\xff\xd8\xff\xe0jpeg", 8);
    };
    // The cloud space refuses: each capture that got this far would be one more file there.
    services->upload = [&uploads](QString, QByteArray) -> QCoro::Task<std::optional<workspace::UploadedFile>> {
        ++uploads;
        co_return std::nullopt;
    };
    const auto make = [&](const ViewDouyinEntity& post) {
        return window.host(new DouyinSettingsPanel(post, video, bloc, DouyinPanelOptions {sent.sender(), lookups.douyin(), services}));
    };

    ViewDouyinEntity bare = postWithAccount<ViewDouyinEntity>("dy-5");
    DouyinSettingsPanel* panel = make(bare);
    // Waits for the one expected attempt to end up at the upload. As that is refused, the post
    // stays without a cover, which is just the situation in which another attempt would be
    // tempting.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return captures == 1 && uploads == 1; }));
    bare.publicType = 1;
    storeInHolder(*bloc, bare);
    ASSERT_EQ(panel->pendingPost(), PendingPost(bare));
    // Runs whatever the stored change may have queued, so that a second capture would have a
    // chance to be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(uploads, 1);

    // A post whose cover the user removes: the post stored without it keeps the cover empty.
    ViewDouyinEntity covered = postWithAccount<ViewDouyinEntity>("dy-6");
    // This post arrives with a picture, so its panel has no reason to take a frame, and the counts
    // at the end are still those of the first panel.
    ViewDouyinMedia image;
    image.id = QStringLiteral("m1");
    image.mediaType = QStringLiteral("image");
    image.mediaURL = QStringLiteral("covers/1.jpg");
    covered.viewDouyinMedia = std::vector<ViewDouyinMedia> {image};
    DouyinSettingsPanel* withCover = make(covered);
    VideoCoverEditor* cover = withCover->coverField();
    ASSERT_TRUE(cover->currentCover());
    QCoro::waitFor(cover->removeCover());
    ASSERT_FALSE(cover->currentCover());
    // The media list is present but empty, as it is once the last picture has been removed. To the
    // panel this looks like a post that never had a cover, so only the kept control knows better.
    covered.viewDouyinMedia = std::vector<ViewDouyinMedia> {};
    storeInHolder(*bloc, covered);
    ASSERT_EQ(withCover->pendingPost(), PendingPost(covered));
    QCoreApplication::processEvents();
    EXPECT_EQ(withCover->coverField(), cover);
    EXPECT_FALSE(cover->currentCover()) << "no first-frame cover comes back by itself";
    // Still the single capture and upload from the first half of the test.
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(uploads, 1);
}

// ---- Zhihu ----

struct ZhihuStoredChangeTest : testing::Test {
    test::SentUpdates sent;
    ViewZhihuEntity post;
    test::PendingCalls<std::optional<ZhihuPublishConfig>> config;
    test::HostWindow window;

    ZhihuSettingsPanel* make()
    {
        // The id is set here, so a test has to call make() before it changes or emits the post.
        post.id = QStringLiteral("z9");
        ArticlePanelSettings settings;
        settings.post = post;
        settings.send = sent.sender();
        settings.imageServices.cacheImage = [](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        ZhihuPanelLookups lookups;
        lookups.config = config.function();
        lookups.questions = [](QString) -> QCoro::Task<DropdownLookup> { co_return DropdownLookup(DropdownItems {}); };
        // Offers the same single topic for any search text.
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
    // Set up before typing, so that an offer made early is counted too.
    QSignalSpy offered(topics, &MultiSelectField::optionsOffered);
    // Typed while the configuration is on its way: the search waits for it.
    QTest::keyClicks(topics->edit(), QStringLiteral("xie"));

    QSignalSpy loaded(panel, &ConfiguredArticlePanel::configLoaded);
    ZhihuPublishConfig labels;
    labels.disclaimers = {{QStringLiteral("no"), QStringLiteral("无声明")}};
    // The panel asks for its configuration once, on its own; answering call 0 lets the waiting
    // topic search go ahead.
    ASSERT_EQ(config.count(), 1);
    config.answer(0, labels);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(panel->statementField()->select()->shownText(), QStringLiteral("无声明")) << "the labels arrive in the list";
    // The topic is added only after the search has offered it, the order in which a user would
    // pick it.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return offered.count() > 0; }));
    EXPECT_EQ(panel->topicField(), topics) << "the configuration's arrival keeps the field being typed in";
    EXPECT_EQ(topics->edit()->text(), QStringLiteral("xie"));
    topics->addSelectedOption(QStringLiteral("写作"));
    ASSERT_EQ(topics->chipCount(), 1);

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
    // The same media id as the picture added above, but another address. The slot is matched by
    // id, so the row neither adds a second picture nor replaces the address already shown.
    row.id = QStringLiteral("m1");
    row.mediaType = QStringLiteral("image");
    row.mediaURL = QStringLiteral("covers/1.png");
    post.viewZhihuMedia = std::vector<ViewZhihuMedia> {row};
    panel->setPendingPost(post);

    EXPECT_EQ(panel->coverField(), cover);
    ASSERT_EQ(cover->controller()->images().size(), 1u);
    EXPECT_EQ(cover->controller()->images()[0], (ImageEntry {QStringLiteral("m1"), QStringLiteral("https://oss.test/shown/1.png")}));
}

TEST_F(ZhihuStoredChangeTest, theRefusedSettingsAreMarkedInTheirControlsUntilTheirRefusalGoes)
{
    ZhihuSettingsPanel* panel = make();
    const auto bloc = std::make_shared<StoringBloc>();
    PublishIIState refused;
    viewsOfType<ViewZhihuEntity>(refused).insertOrAssign(post.id, post);
    // Refusals are kept by post id, then by setting. The topic and title entries have controls
    // that are checked below; the login entry stays throughout.
    refused.validateErrors = {{post.id, Json {{"login_status_error", "账号失效"}, {"bind_topics", "请至少绑定一个话题"},
                                              {"title_length_error", "标题长度需在2到100字之间"}}}};
    // Emitted before the panel follows the bloc, so the marks must come from the state already
    // there and not only from later changes.
    bloc->emitState(refused);
    panel->follow(bloc);
    QSignalSpy rebuilt(panel, &PendingPostPanel::rebuilt);
    MultiSelectField* topics = panel->topicField();
    auto* title = panel->body()->findChild<PublishTitleField*>();
    ASSERT_NE(title, nullptr);

    EXPECT_EQ(topics->errorText(), QStringLiteral("请至少绑定一个话题"));
    EXPECT_TRUE(topics->input()->hasError()) << "the topic box is drawn in red";
    // Asks whether the line is shown within the field, which does not depend on the window itself
    // being visible.
    EXPECT_TRUE(topics->findChild<QWidget*>(QStringLiteral("fieldErrorLine"))->isVisibleTo(topics));
    EXPECT_EQ(title->errorText(), QStringLiteral("标题长度需在2到100字之间"));
    EXPECT_TRUE(title->input()->hasError());
    EXPECT_TRUE(panel->coverField()->errorText().isEmpty()) << "the cover was not refused";
    panel->grab().save(ltt::test::galleryFile(QStringLiteral("pubfix-zhihu-refused.png")));

    // The topic was picked: the holder dropped its refusal.
    PublishIIState mended = refused;
    // The topics are JSON text that maps each id to its label, here the option the scripted search
    // offers.
    post.bindTopics = QStringLiteral("{\"4\":\"写作\"}");
    viewsOfType<ViewZhihuEntity>(mended).insertOrAssign(post.id, post);
    // Replaces the whole set of refusals. The topic's entry is absent, not empty, and that absence
    // has to clear its mark.
    mended.validateErrors = {{post.id, Json {{"login_status_error", "账号失效"}, {"title_length_error", "标题长度需在2到100字之间"}}}};
    bloc->emitState(mended);

    EXPECT_EQ(panel->topicField(), topics) << "the controls stay";
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_TRUE(topics->errorText().isEmpty());
    EXPECT_FALSE(topics->input()->hasError());
    EXPECT_FALSE(topics->findChild<QWidget*>(QStringLiteral("fieldErrorLine"))->isVisibleTo(topics));
    // Only the mark whose refusal went may go; clearing all of them on a new state would fail
    // here.
    EXPECT_FALSE(title->errorText().isEmpty()) << "the title is still refused";
}

} // namespace
} // namespace ltt::publish
