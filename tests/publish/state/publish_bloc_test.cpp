/*
 * Drives the publishing bloc with events and checks the state it reaches, the requests it sends
 * and what it logs. Accounts, a view and posts are first put into the local back end; Initial then
 * loads the accounts, SelectView loads the view's posts and picks the platform to open, and later
 * events refresh, delete, create or edit posts. That order matters, because the bloc knows what
 * was loaded and not what the back end gained since. Where a test needs a particular or unreadable
 * answer, it replaces the back end's reply before sending the event.
 */
#include "publish_fixture.h"

namespace ltt::publish::test {
namespace {

using namespace publish_event;

// Returns the keys in the object's own order, so comparing them with a list also checks the order
// in which a body was written.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

TEST_F(PublishTest, aVideoViewOpensItsFirstSuitablePlatform)
{
    const std::string zhihu = account("zhihu");
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video");
    // Zhihu comes first both as an account and as a post, so opening douyin shows that the choice
    // follows the video type. The zhihu post is still loaded.
    postOn("zhihu", zhihu);
    const QString douyinPost = idOf(postOn("douyin", douyin));

    handle({Initial {}});
    ASSERT_EQ(state().platforms.size(), 2u);
    handle({SelectView {video}});
    EXPECT_EQ(state().selectView, video);
    EXPECT_EQ(state().openPlatform, QStringLiteral("douyin"));
    EXPECT_EQ(state().openIndexPerPlatform, (std::map<QString, qint64> {{QStringLiteral("douyin"), 0}}));
    EXPECT_EQ(state().zhihuViews.size(), 1u);
    EXPECT_TRUE(state().douyinViews.contains(douyinPost));
    EXPECT_EQ(requestsTo("/api/v1/view_data").back().json(), Json::parse(R"({"view_id":"77"})"));
}

TEST_F(PublishTest, aBoundAccountThatCannotBeReadIsSkippedAndLoggedAndTheOthersStay)
{
    const Json zhihu = PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId, Json {{"platform", "zhihu"}});
    const Json douyin = PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId, Json {{"platform", "douyin"}});
    Json broken = zhihu;
    broken["id"] = "broken-1";
    // An array where a text is expected makes this one account unreadable, while its id stays
    // readable for the log line.
    broken["platform"] = Json::array({"zhihu"});
    const Json list = Json::array({zhihu, broken, douyin});
    // The list is captured by value because the handler runs later, when the bloc asks for the
    // accounts.
    m_backend.route("POST", "/api/v1/user-all-platforms", [list](const backend::Call&) { return backend::Reply::ok(list); });
    handle({Initial {}});
    std::vector<QString> ids;
    for (const auto& account : state().platforms)
        ids.push_back(account.id);
    // The unreadable account stood between the two others, so this also shows that reading goes on
    // after it and keeps the order.
    EXPECT_EQ(ids, (std::vector<QString> {idOf(zhihu), idOf(douyin)}));
    EXPECT_TRUE(logArrives(QStringLiteral("【绑定账号读取失败，已跳过】 id broken-1")));
}

TEST_F(PublishTest, aViewWithoutPendingPostsOpensNoTab)
{
    account("douyin");
    handle({Initial {}});
    handle({SelectView {view("video")}});
    // A bound account alone opens nothing; a tab needs a post, although the view counts as
    // selected either way.
    EXPECT_EQ(state().openPlatform, QString());
    EXPECT_TRUE(state().selectView.has_value());
}

TEST_F(PublishTest, aPostThatCannotBeReadKeepsTheMapsAndStillSelectsTheView)
{
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video");
    postOn("douyin", douyin);
    handle({Initial {}});
    handle({SelectView {video}});
    const auto before = state().douyinViews;

    Json broken = postOn("douyin", douyin);
    // Without its name the post cannot be read, and this failure must not wipe the posts loaded
    // earlier.
    broken.erase("name");
    answerViewData(Json {{"douyin_views", Json::array({broken})}});
    // Differs from the selected view in its name alone, which is enough to tell whether the new
    // selection was stored.
    workspace::ViewEntity other = video;
    other.name = QStringLiteral("另一个");
    handle({SelectView {other}});
    EXPECT_EQ(state().douyinViews, before);
    EXPECT_EQ(state().openPlatform, QStringLiteral("douyin"));
    EXPECT_EQ(state().selectView, other);
}

TEST_F(PublishTest, refreshKeepsTheOpenPostWhenPostsComeAndGoBeforeIt)
{
    const std::string toutiao = account("toutiao");
    const workspace::ViewEntity article = view("article");
    const Json first = postOn("toutiao", toutiao);
    const Json second = postOn("toutiao", toutiao);
    // Exists from the start, but the prepared answers below decide when the bloc gets to see it.
    const Json added = postOn("toutiao", toutiao);
    answerViewData(Json {{"toutiao_views", Json::array({first, second})}});
    handle({Initial {}});
    handle({SelectView {article}});
    handle({SelectViewByIndex {QStringLiteral("toutiao"), 1}});

    answerViewData(Json {{"toutiao_views", Json::array({added, first, second})}});
    handle({RefreshViewData {article}});
    // The open post is followed by id, not by position: second was at index 1, and with added
    // placed in front it is at 2.
    EXPECT_EQ(state().openIndexPerPlatform.at(QStringLiteral("toutiao")), 2);
    EXPECT_EQ(state().toutiaoViews.keys(), (std::vector<QString> {idOf(added), idOf(first), idOf(second)}));

    answerViewData(Json {{"toutiao_views", Json::array({first})}});
    handle({RefreshViewData {article}});
    // The open post is gone, so the index falls back to 0, the one post left.
    EXPECT_EQ(state().openIndexPerPlatform.at(QStringLiteral("toutiao")), 0);
}

TEST_F(PublishTest, refreshMovesToTheNearestPlatformWhenTheOpenOneHasNoPostsLeft)
{
    const std::string zhihu = account("zhihu");
    const std::string toutiao = account("toutiao");
    const workspace::ViewEntity article = view("article");
    const Json zhihuPost = postOn("zhihu", zhihu);
    answerViewData(Json {{"zhihu_views", Json::array({zhihuPost})}, {"toutiao_views", Json::array({postOn("toutiao", toutiao)})}});
    handle({Initial {}});
    handle({SelectView {article}});
    handle({OpenPlatform {QStringLiteral("toutiao")}});

    // A null list counts as no posts, just as a missing one would leave none to show.
    answerViewData(Json {{"zhihu_views", Json::array({zhihuPost})}, {"toutiao_views", nullptr}});
    handle({RefreshViewData {article}});
    EXPECT_EQ(state().openPlatform, QStringLiteral("zhihu"));
    EXPECT_TRUE(state().toutiaoViews.empty());
}

TEST_F(PublishTest, deletingTheOnlyToutiaoPostOpensTheEarlierNeighbour)
{
    const std::string zhihu = account("zhihu");
    const std::string toutiao = account("toutiao");
    const std::string bjh = account("baijiahao");
    const workspace::ViewEntity article = view("article");
    postOn("zhihu", zhihu);
    const QString doomed = idOf(postOn("toutiao", toutiao));
    // Gives toutiao a neighbour on both sides, so that opening zhihu shows the earlier one is
    // preferred over baijiahao.
    postOn("bjh", bjh);
    handle({Initial {}});
    handle({SelectView {article}});
    handle({OpenPlatform {QStringLiteral("toutiao")}});

    // Despite the event's name, the id is that of a pending post, not of an account, and it goes
    // to the back end as view_id.
    handle({DeleteAccount {QStringLiteral("toutiao"), doomed}});
    EXPECT_EQ(state().openPlatform, QStringLiteral("zhihu"));
    EXPECT_EQ(state().openIndexPerPlatform.at(QStringLiteral("zhihu")), 0);
    EXPECT_TRUE(state().toutiaoViews.empty());
    EXPECT_FALSE(PendingPostRoutes::pendingPost(m_backend, "toutiao", toStd(doomed)).has_value());
    EXPECT_EQ(requestsTo("/api/v1/delete-toutiao-view").back().json(), (Json {{"view_id", toStd(doomed)}}));
}

// Positions in a list of three posts: which one is open, which one is deleted, and the index
// expected afterwards.
struct DeleteIndexCase {
    const char* name;
    int open;
    int deleted;
    qint64 openAfter;
};

class DeleteIndexTest : public PublishTest, public ::testing::WithParamInterface<DeleteIndexCase> {};

TEST_P(DeleteIndexTest, deletingAPostBeforeTheOpenOneKeepsItOpen)
{
    const DeleteIndexCase& c = GetParam();
    const std::string toutiao = account("toutiao");
    const workspace::ViewEntity article = view("article");
    std::vector<QString> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(idOf(postOn("toutiao", toutiao)));
    handle({Initial {}});
    handle({SelectView {article}});
    handle({SelectViewByIndex {QStringLiteral("toutiao"), c.open}});
    // The created ids are indexed by position, which relies on the bloc listing the posts in the
    // order they were made.
    handle({DeleteAccount {QStringLiteral("toutiao"), ids[std::size_t(c.deleted)]}});
    EXPECT_EQ(state().toutiaoViews.size(), 2u);
    EXPECT_EQ(state().openIndexPerPlatform.at(QStringLiteral("toutiao")), c.openAfter);
}

// Deleting before the open post shifts its index by one (open 2, deleted 1, then 1); deleting
// after it changes nothing (open 0, deleted 1, still 0); deleting the open post at 1 leads to 0.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteIndexTest,
                         ::testing::Values(DeleteIndexCase {"secondWhileThirdIsOpen", 2, 1, 1},
                                           DeleteIndexCase {"secondWhileFirstIsOpen", 0, 1, 0},
                                           DeleteIndexCase {"theOpenOne", 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PublishTest, aRefusedDeleteChangesNothing)
{
    const std::string toutiao = account("toutiao");
    const workspace::ViewEntity article = view("article");
    postOn("toutiao", toutiao);
    handle({Initial {}});
    handle({SelectView {article}});
    const PublishIIState before = state();
    // The first event names a post that was not created, the second a platform for which no
    // request may go out. Comparing the whole state catches a change in any compared field.
    handle({DeleteAccount {QStringLiteral("toutiao"), QStringLiteral("404")}});
    handle({DeleteAccount {QStringLiteral("weibo"), QStringLiteral("1")}});
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(requestsTo("/api/v1/delete-weibo-view").empty());
}

TEST_F(PublishTest, confirmingASelectionCreatesOnePostPerAccountAndNeverTwice)
{
    const std::string first = account("zhihu");
    const std::string second = account("zhihu");
    const workspace::ViewEntity article = view("article");
    handle({Initial {}});
    handle({SelectView {article}});
    // Weibo is included to show that a platform without a publisher is passed over without
    // stopping the others.
    const AccountSelection selection {{QStringLiteral("zhihu"), {QString::fromStdString(first), QString::fromStdString(second)}},
                                      {QStringLiteral("weibo"), {QStringLiteral("1")}}};

    handle({UpdateSelectedAccounts {selection}});
    const auto creations = requestsTo("/api/v1/create-zhihu-view");
    ASSERT_EQ(creations.size(), 1u);
    // Both accounts travel in a single request, in the order in which they were selected.
    EXPECT_EQ(creations[0].json(), (Json {{"view_id", "77"}, {"cookie_ids", {first, second}}}));
    EXPECT_TRUE(requestsTo("/api/v1/create-weibo-view").empty());
    EXPECT_EQ(state().zhihuViews.size(), 2u);
    EXPECT_EQ(state().openPlatform, QStringLiteral("zhihu"));
    EXPECT_EQ(state().selectionsApplied, 1);

    handle({UpdateSelectedAccounts {selection}});
    // Confirming again does send a second request, yet the number of posts stays at two. So the
    // absence of duplicates must not be read as the bloc holding the request back.
    EXPECT_EQ(requestsTo("/api/v1/create-zhihu-view").size(), 2u);
    EXPECT_EQ(state().zhihuViews.size(), 2u);
    // Counts confirmations that went through, not posts made: it rises to 2 although the second
    // one added nothing.
    EXPECT_EQ(state().selectionsApplied, 2);
}

TEST_F(PublishTest, eachPlatformCreatesItsPostsWithItsOwnBody)
{
    // Account platform name paired with the word used in request paths; xiaohongshu becomes xhs
    // and baijiahao becomes bjh.
    const std::vector<std::pair<std::string, std::string>> platforms {
        {"zhihu", "zhihu"}, {"xiaohongshu", "xhs"},  {"toutiao", "toutiao"}, {"shipinhao", "shipinhao"},
        {"douyin", "douyin"}, {"kuaishou", "kuaishou"}, {"baijiahao", "bjh"}};
    AccountSelection selection;
    for (const auto& [platform, word] : platforms)
        selection.insertOrAssign(QString::fromStdString(platform), {QString::fromStdString(account(platform))});
    const workspace::ViewEntity article = view("article", documentText(QStringLiteral("你好")));
    handle({Initial {}});
    handle({SelectView {article}});
    handle({UpdateSelectedAccounts {selection}});

    // Expected body keys in sending order. The text's key is publish_content for xhs and
    // video_desc for the three video platforms; zhihu, toutiao and bjh send no text with the
    // creation.
    const std::map<std::string, std::vector<std::string>> keys {
        {"zhihu", {"view_id", "cookie_ids"}},         {"xhs", {"view_id", "publish_content", "cookie_ids"}},
        {"toutiao", {"view_id", "cookie_ids"}},       {"shipinhao", {"view_id", "video_desc", "cookie_ids"}},
        {"douyin", {"view_id", "video_desc", "cookie_ids"}}, {"kuaishou", {"view_id", "video_desc", "cookie_ids"}},
        {"bjh", {"view_id", "cookie_ids"}}};
    for (const auto& [word, expected] : keys) {
        const auto requests = requestsTo("/api/v1/create-" + word + "-view");
        ASSERT_EQ(requests.size(), 1u) << word;
        const Json body = requests[0].json();
        EXPECT_EQ(keysOf(body), expected) << word;
        // In a body of three keys the middle one holds the document's text, which the conversion
        // ends with a line break; bodies of two keys have no text to check.
        if (expected.size() == 3)
            EXPECT_EQ(body[expected[1]], "你好\n") << word;
    }
    EXPECT_EQ(state().zhihuViews.size() + state().toutiaoViews.size() + state().bjhViews.size() + state().xhsViews.size(), 4u);
    EXPECT_EQ(state().douyinViews.size(), 1u);
}

TEST_F(PublishTest, aDouyinPostOfAnUnreadableDocumentGetsAnEmptyDescription)
{
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video", QStringLiteral("{not json"));
    handle({Initial {}});
    handle({SelectView {video}});
    handle({UpdateSelectedAccounts {AccountSelection {{QStringLiteral("douyin"), {QString::fromStdString(douyin)}}}}});
    // A document that cannot be parsed converts to an empty text, and the creation goes ahead with
    // it instead of failing.
    EXPECT_EQ(requestsTo("/api/v1/create-douyin-view").at(0).json()["video_desc"], "");
    EXPECT_EQ(state().douyinViews.size(), 1u);
}

TEST_F(PublishTest, pendingPostsAreMadeFromTheLatestEditOfTheDocument)
{
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video", documentText(QStringLiteral("旧稿")));
    // The local row now holds newer text than the view stored in the back end.
    putRow({video.id, QStringLiteral("2"), documentText(QStringLiteral("新稿")), video.name, 1});
    handle({Initial {}});
    handle({SelectView {video}});
    handle({UpdateSelectedAccounts {AccountSelection {{QStringLiteral("douyin"), {QString::fromStdString(douyin)}}}}});
    // The description comes from the local edit, not from the text the view was selected with.
    EXPECT_EQ(requestsTo("/api/v1/create-douyin-view").at(0).json()["video_desc"], "新稿\n");
    // The row no longer waits to be sent, so the edit went to the back end as part of confirming
    // the selection.
    EXPECT_EQ(localRow(video.id)->syncRemote, 0);
}

TEST_F(PublishTest, aSelectionWhoseLocalEditsCannotBeSentCreatesNothingAndSaysWhy)
{
    // The fixture's bloc is closed before its replacement takes over, so that a single bloc
    // handles the events that follow.
    m_bloc->close();
    m_bloc = std::make_shared<PublishIIBloc>(makeRegistry(std::nullopt)); // no database to push from
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video", documentText(QStringLiteral("旧稿")));
    handle({Initial {}});
    handle({SelectView {video}});
    handle({UpdateSelectedAccounts {AccountSelection {{QStringLiteral("douyin"), {QString::fromStdString(douyin)}}}}});
    EXPECT_TRUE(requestsTo("/api/v1/create-douyin-view").empty()) << "a post of the back end's older copy";
    // An aborted confirmation is not counted, which lets an observer of this number tell it from
    // one that went through.
    EXPECT_EQ(state().selectionsApplied, 0);
    EXPECT_TRUE(logArrives(QStringLiteral("the local edits could not be sent")));
}

TEST_F(PublishTest, aSelectionWithoutAViewCreatesNothing)
{
    const std::string douyin = account("douyin");
    // No SelectView came before, so there is no view to create posts for, and the confirmation is
    // not counted either.
    handle({UpdateSelectedAccounts {AccountSelection {{QStringLiteral("douyin"), {QString::fromStdString(douyin)}}}}});
    EXPECT_TRUE(requestsTo("/api/v1/create-douyin-view").empty());
    EXPECT_EQ(state().selectionsApplied, 0);
}

TEST_F(PublishTest, aPanelChangeReplacesThePostWithTheStoredOne)
{
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video");
    const Json json = postOn("douyin", douyin);
    handle({Initial {}});
    handle({SelectView {video}});
    const ViewDouyinEntity post = record<ViewDouyinEntity>(json);

    // The panel's key videoDesc is sent as video_desc, with the cookie keys added as empty texts.
    handle({UpdateViewGeneric {post, Json {{"videoDesc", "新的描述"}}}});
    // The logged body begins with the id and then cookie_op, so this also fixes the order of the
    // first keys.
    EXPECT_TRUE(logArrives(QStringLiteral("【douyin:待发布数据更新】 {\"id\":\"%1\",\"cookie_op\"").arg(post.id)));
    EXPECT_EQ(requestsTo("/api/v1/update-douyin-view").back().json(),
              (Json {{"id", toStd(post.id)}, {"cookie_op", ""}, {"cookie_id", ""}, {"video_desc", "新的描述"}}));
    // The state takes over the post the back end returned, and the next check confirms that the
    // back end stored the same text.
    EXPECT_EQ(state().douyinViews.find(post.id)->videoDesc, QStringLiteral("新的描述"));
    EXPECT_EQ(PendingPostRoutes::pendingPost(m_backend, "douyin", toStd(post.id))->at("video_desc"), "新的描述");

    const auto stored = state().douyinViews;
    Json unreadable = json;
    unreadable.erase("name");
    // The reply reports success but carries a post without a name, so the failure happens while
    // reading the answer, after the request was sent.
    m_backend.route("POST", "/api/v1/update-douyin-view", [unreadable](const backend::Call&) { return backend::Reply::ok(unreadable); });
    handle({UpdateViewGeneric {post, Json {{"videoDesc", "再改"}}}});
    // The post keeps the last readable description and not the one just typed.
    EXPECT_EQ(state().douyinViews, stored);
    EXPECT_TRUE(logArrives(QStringLiteral("【douyin:待发布数据更新异常】")));
}

TEST_F(PublishTest, openingAndChoosingPostsKeepsTheirIndexWithinTheList)
{
    const std::string douyin = account("douyin");
    const workspace::ViewEntity video = view("video");
    // Stores new posts on each call and returns an answer listing just those, so the later call
    // for 5 replaces the 2 listed before.
    const auto posts = [&](int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(postOn("douyin", douyin));
        return Json {{"douyin_views", list}};
    };
    answerViewData(posts(2));
    handle({Initial {}});
    handle({SelectView {video}});
    const QString key = QStringLiteral("douyin");

    handle({SelectViewByIndex {key, 7}});
    // Choosing by index stores the number as given, even 7 with two posts; the range is checked on
    // opening the platform.
    EXPECT_EQ(state().openIndexPerPlatform.at(key), 7);
    // Both events go in together: index 3 is stored first, then opening finds it outside a list of
    // two and resets it to 0.
    handle({SelectViewByIndex {key, 3}, OpenPlatform {key}});
    EXPECT_EQ(state().openIndexPerPlatform.at(key), 0);

    answerViewData(posts(5));
    handle({RefreshViewData {video}});
    // The same pair of events with five posts: 3 is now a valid index and is kept.
    handle({SelectViewByIndex {key, 3}, OpenPlatform {key}});
    EXPECT_EQ(state().openIndexPerPlatform.at(key), 3);

    // A platform without posts can still be opened, and its index starts at 0.
    handle({OpenPlatform {QStringLiteral("kuaishou")}});
    EXPECT_EQ(state().openPlatform, QStringLiteral("kuaishou"));
    EXPECT_EQ(state().openIndexPerPlatform.at(QStringLiteral("kuaishou")), 0);

    // Created after the events above, so the count covers the reset alone, which must not announce
    // a change.
    QSignalSpy changed(m_bloc.get(), &PublishIIBloc::stateChanged);
    handle({ResetValidateTime {}});
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PublishTest, textFormsNameTheStateAndTheEventKinds)
{
    // No event was handled yet, so this is the text of the starting state; its beginning and end
    // are compared, not the fields between.
    const QString text = textForm(state());
    EXPECT_TRUE(text.startsWith(QStringLiteral("PublishIIState(platforms: [], isLocked: false, isLoading: false")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("selectionsApplied: 0, runOutcome: PublishRunOutcome.none, runFailure: )"))) << text.toStdString();
    EXPECT_TRUE(textForm(PublishIIEvent(SelectView {view("video")})).startsWith(QStringLiteral("PublishIIEvent.selectView(view: ViewEntity(id: 77")));
    EXPECT_EQ(textForm(PublishIIEvent(Initial {})), QStringLiteral("PublishIIEvent.initial()"));
    // The state of a new bloc must hash like a default-made one, since equal states need equal
    // hashes.
    EXPECT_EQ(hashValue(state()), hashValue(PublishIIState {}));
}

} // namespace
} // namespace ltt::publish::test
