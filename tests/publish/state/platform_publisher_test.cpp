/*
 * Checks how platform publishers behave between a stored draft and the requests sent for it: the
 * body built for an update, the factory that makes a publisher, the creation of drafts, and the
 * grouping of accounts and drafts by platform. A test usually stores a post through the fixture,
 * reads it into a typed entity with record, and passes it on as a PendingPost, whose held type
 * decides the platform. Results are then read from the returned value, from the requests the local
 * back end received, or from its stored state. Registering a factory changes what later lookups
 * return, so the order of steps inside that test matters.
 */
#include "models/errors.h"
#include "publish/state/platform_grouping.h"
#include "publish_fixture.h"

namespace ltt::publish::test {
namespace {

using namespace publish_event;

// A platform publisher as the publishers library would install it.
class CheckingDouyinPublisher : public DouyinPublisher {
public:
    using DouyinPublisher::DouyinPublisher;
    QCoro::Task<> validate(workspace::ViewEntity) override
    {
        // The built-in publisher reports errors too, so this exact text is what lets the test tell
        // the two apart.
        errors()["title"] = "标题不能为空";
        co_return;
    }
};

// One row of the table: word is the back end's short platform name, data is what a panel would
// hand over, and body is the expected result in the expected key order.
struct UpdateBodyCase {
    const char* name;
    const char* word;
    Json data;
    Json body; // after "id"
};

// PublishTest is a plain fixture, so the parameter interface is mixed in here to make it usable
// with TEST_P.
class UpdateBodyTest : public PublishTest, public ::testing::WithParamInterface<UpdateBodyCase> {};

TEST_P(UpdateBodyTest, sendsTheAcceptedKeysInThePlatformsOrder)
{
    const UpdateBodyCase& c = GetParam();
    // Back end word to account platform name; they differ for bjh (baijiahao) and xhs
    // (xiaohongshu). The lookup with at throws on an unlisted word, so the final else below can be
    // reached by toutiao alone.
    const std::map<std::string, std::string> platforms {{"douyin", "douyin"}, {"zhihu", "zhihu"}, {"bjh", "baijiahao"},
                                                        {"xhs", "xiaohongshu"}, {"toutiao", "toutiao"}};
    const Json json = postOn(c.word, account(platforms.at(c.word)));
    // The entity type stored here is what publisherForDraft goes by, so each word has to be read
    // into its own type.
    std::optional<PendingPost> post;
    if (std::string(c.word) == "douyin")
        post = record<ViewDouyinEntity>(json);
    else if (std::string(c.word) == "zhihu")
        post = record<ViewZhihuEntity>(json);
    else if (std::string(c.word) == "bjh")
        post = record<ViewBjhEntity>(json);
    else if (std::string(c.word) == "xhs")
        post = record<ViewXhsEntity>(json);
    else
        post = record<ViewToutiaoEntity>(json);
    // The id goes in first because the comparison below depends on key order.
    Json expected {{"id", json["id"]}};
    for (const auto& item : c.body.items())
        expected[item.key()] = item.value();
    const Json body = publisherForDraft(*post)->updateBody(c.data);
    // Comparing the dumped texts makes key order count, which comparing parsed objects might not.
    // For douyinDescription, {"videoDesc": "d"} must give id, cookie_op "", cookie_id "",
    // video_desc "d", in that order.
    EXPECT_EQ(body.dump(), expected.dump());
}

// The rows cover three rules: camel-case keys become snake-case ones, a null stays null except for
// the cookie keys, which become "", and the order comes from the platform rather than from data.
// In the toutiao row, data lists cover_type, creationDeclare, name, while the body lists name,
// creation_declare, cover_type. Zhihu differs from the others by leaving out the cookie keys
// unless data names them. The row names become test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateBodyTest,
    ::testing::Values(
        UpdateBodyCase {"douyinDescription", "douyin", Json {{"videoDesc", "d"}},
                        Json {{"cookie_op", ""}, {"cookie_id", ""}, {"video_desc", "d"}}},
        UpdateBodyCase {"zhihuIgnoresTheDescription", "zhihu", Json {{"videoDesc", "d"}}, Json::object()},
        UpdateBodyCase {"zhihuCreationStatement", "zhihu", Json {{"creationStatement", "no"}}, Json {{"creation_declare", "no"}}},
        UpdateBodyCase {"zhihuCookieKeysOnlyWhenGiven", "zhihu", Json {{"cookieID", "7"}, {"cookieOp", nullptr}},
                        Json {{"cookie_op", ""}, {"cookie_id", "7"}}},
        UpdateBodyCase {"emptyDataSendsTheCookieKeys", "bjh", Json::object(), Json {{"cookie_op", ""}, {"cookie_id", ""}}},
        UpdateBodyCase {"nullGoesAsNullButCookiesAsEmptyTexts", "xhs",
                        Json {{"delayAt", nullptr}, {"cookieOp", nullptr}, {"name", "n"}},
                        Json {{"name", "n"}, {"cookie_op", ""}, {"cookie_id", ""}, {"delay_at", nullptr}}},
        UpdateBodyCase {"toutiaoOrderIsTheTablesNotTheDatas", "toutiao",
                        Json {{"cover_type", 3}, {"creationDeclare", "x"}, {"name", "n"}},
                        Json {{"name", "n"}, {"creation_declare", "x"}, {"cover_type", 3}, {"cookie_op", ""}, {"cookie_id", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs through three stages for douyin in a fixed order: the built-in publisher, an installed
// replacement, then a factory that makes nothing. Each registration replaces the one before it, so
// the built-in check has to come first.
TEST_F(PublishTest, theInstalledFactoryMakesThePublishersOfItsPlatform)
{
    const PendingPost douyin = record<ViewDouyinEntity>(postOn("douyin", account("douyin")));
    const PendingPost zhihu = record<ViewZhihuEntity>(postOn("zhihu", account("zhihu")));

    auto builtIn = publisherForDraft(douyin);
    workspace::test::await(builtIn->validate(workspace::ViewEntity {}));
    EXPECT_FALSE(builtIn->errors().empty()) << "an account whose login nobody checked must not pass validation";

    // The draft is empty when a publisher is asked for by platform name alone. When it is set,
    // std::get throws unless it holds a douyin post, so the factory relies on being called for its
    // own platform.
    registerPublisherFactory(QStringLiteral("douyin"), [](std::optional<PendingPost> draft) {
        return std::make_unique<CheckingDouyinPublisher>(draft ? std::optional(std::get<ViewDouyinEntity>(*draft)) : std::nullopt);
    });
    auto installed = publisherForDraft(douyin);
    ASSERT_NE(dynamic_cast<CheckingDouyinPublisher*>(installed.get()), nullptr);
    // The draft has gone from PendingPost to ViewDouyinEntity and back, and must come out equal.
    EXPECT_EQ(installed->draft(), std::optional<PendingPost>(douyin));
    EXPECT_EQ(publisherForPlatform(QStringLiteral("douyin"))->platform(), QStringLiteral("douyin"));
    workspace::test::await(installed->validate(workspace::ViewEntity {}));
    EXPECT_EQ(installed->errors(), (Json {{"title", "标题不能为空"}}));
    // Asking by name for a platform without a publisher gives null, whereas asking for a draft's
    // publisher throws, as the last stage shows.
    EXPECT_EQ(publisherForPlatform(QStringLiteral("weibo")), nullptr);
    EXPECT_TRUE(collectPublishers({}).empty());

    registerPublisherFactory(QStringLiteral("douyin"), [](std::optional<PendingPost>) { return nullptr; });
    // Written as try and catch because the message is checked as well as the exception type.
    try {
        (void)publisherForDraft(douyin);
        ADD_FAILURE() << "no publisher was made";
    } catch (const AppException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unknown publisher type."));
    }
    // Two drafts go in and one publisher comes out: collecting skips the draft whose factory
    // returned null instead of throwing.
    const auto collected = collectPublishers({douyin, zhihu});
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0]->platform(), QStringLiteral("zhihu"));

    // An update sent through the bloc while no douyin publisher can be made must not reach the
    // back end.
    handle({UpdateViewGeneric {douyin, Json {{"name", "n"}}}});
    EXPECT_TRUE(requestsTo("/api/v1/update-douyin-view").empty());
}

// Both failures return false; what sets them apart is whether the request arrived at the back end
// and what is logged.
TEST_F(PublishTest, aCreationRefusedIsSilentAndOneThatCannotBeSentIsLogged)
{
    const workspace::ViewEntity video = view("video");
    const auto publisher = publisherForPlatform(QStringLiteral("kuaishou"));
    // No account with the id 404 was added, so the request arrives, as the next line checks, but
    // creates no draft.
    EXPECT_FALSE(workspace::test::await(publisher->createDraft(video, {QStringLiteral("404")})));
    EXPECT_EQ(requestsTo("/api/v1/create-kuaishou-view").size(), 1u);

    // Points the same publisher at a loopback port where no server is expected, so sending itself
    // fails. This works because the base address is read when a request is made, not when the
    // publisher is.
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1"));
    EXPECT_FALSE(workspace::test::await(publisher->createDraft(video, {QStringLiteral("404")})));
    EXPECT_TRUE(logArrives(QStringLiteral("【kuaishou:创建待发布数据异常】")));
}

TEST_F(PublishTest, aVideoWorksNewPostsStartWithItsVideoAndItsCommonCover)
{
    // Builds one media row; sort_order is 0 in all of them, so their place in the array is what
    // makes one picture the first.
    const auto row = [](const char* id, const char* type, const char* url) {
        return Json {{"id", id}, {"user_workspace_id", LocalBackend::kDemoWorkspaceId}, {"uuid", std::string("u") + id},
                     {"view_id", "77"}, {"media_type", type}, {"media_url", url}, {"description", ""}, {"sort_order", 0}};
    };
    // The video sits between the two pictures, so the expected result, video first and then
    // c1.jpg, cannot come from copying the rows in stored order.
    Json stored {{"id", "77"}, {"name", "待发布"}, {"view_type", "video"}, {"version", "1"},
                 {"view_media", Json::array({row("5", "image", "https://oss.local/c1.jpg"), row("6", "video", "/videos/walk.mp4"),
                                             row("7", "image", "https://oss.local/c2.jpg")})}};
    // Index 1 is the video row. Its extra is a JSON text inside a string, and is later compared as
    // that same string.
    stored["view_media"][1]["extra"] = R"({"path":"/videos/walk.mp4","duration":5.0})";
    const workspace::ViewEntity video = viewOf(backend::WorkspaceRoutes::addView(m_backend, stored));
    for (const char* platform : {"douyin", "kuaishou", "shipinhao"}) {
        SCOPED_TRACE(platform);
        const auto publisher = publisherForPlatform(QString::fromLatin1(platform));
        ASSERT_TRUE(workspace::test::await(publisher->createDraft(video, {QString::fromStdString(account(platform))})));
        // Copies the rows out while inside withState. Each platform gets one post in this test, so
        // the first entry is the new one; without a post the result is a null Json, which fails
        // the array check below.
        const Json media = m_backend.withState([&](Json& state) {
            const Json& posts = state["pending_posts"]["posts"][platform];
            return posts.empty() ? Json() : posts.begin().value()[std::string(platform) + "_view_media"];
        });
        ASSERT_TRUE(media.is_array() && media.size() == 2) << media.dump();
        EXPECT_EQ(media[0]["media_type"], "video");
        EXPECT_EQ(media[0]["media_url"], "/videos/walk.mp4");
        EXPECT_EQ(media[0]["extra"], stored["view_media"][1]["extra"]) << "the video's facts travel with it";
        EXPECT_EQ(media[1]["media_type"], "image");
        EXPECT_EQ(media[1]["media_url"], "https://oss.local/c1.jpg") << "the work's cover is its first picture";
        EXPECT_NE(media[0]["id"], "6") << "each post's rows are its own";
    }
}

// Sets just the two fields grouping needs here; the account exists in memory and is not added to
// the back end.
platforms::PlatformEntity boundAccount(const char* id, const char* platform)
{
    platforms::PlatformEntity account;
    account.id = QString::fromLatin1(id);
    account.platform = QString::fromLatin1(platform);
    return account;
}

TEST_F(PublishTest, groupingKeepsSuitablePlatformsInTheOrderOfTheirFirstAccount)
{
    PublishIIState grouped;
    // Zhihu appears second and fourth: it must form one group of two accounts, placed where its
    // first account stands.
    grouped.platforms = {boundAccount("1", "douyin"), boundAccount("2", "zhihu"), boundAccount("3", "baijiahao"),
                         boundAccount("4", "zhihu")};
    workspace::ViewEntity article;
    article.viewType = QStringLiteral("article");
    const AccountGroups groups = groupAccountsByPlatform(grouped.platforms);
    EXPECT_EQ(groups.keys(), (std::vector<QString> {QStringLiteral("douyin"), QStringLiteral("zhihu"), QStringLiteral("baijiahao")}));
    EXPECT_EQ(groups.find(QStringLiteral("zhihu"))->size(), 2u);
    EXPECT_EQ(platformsForViewType(groups, article).keys(), (std::vector<QString> {QStringLiteral("zhihu"), QStringLiteral("baijiahao")}));
    // Without a view there is no type to suit, so no platform is offered.
    EXPECT_TRUE(platformsForViewType(groups, std::nullopt).empty());

    const ViewZhihuEntity zhihu = record<ViewZhihuEntity>(postOn("zhihu", account("zhihu")));
    const ViewToutiaoEntity toutiao = record<ViewToutiaoEntity>(postOn("toutiao", account("toutiao")));
    // Toutiao gets a draft but has no bound account, and baijiahao has an account but no draft, so
    // zhihu alone remains.
    grouped.zhihuViews.insertOrAssign(zhihu.id, zhihu);
    grouped.toutiaoViews.insertOrAssign(toutiao.id, toutiao);
    const auto drafts = groupDraftsByPlatform(grouped, article);
    EXPECT_EQ(drafts.keys(), std::vector<QString> {QStringLiteral("zhihu")});
    EXPECT_EQ(draftsOfPlatform(grouped, QString()).size(), 0u);
}

TEST_F(PublishTest, firstAccountOfDraftIsTheFirstLinkOfItsPlatform)
{
    Json json = postOn("zhihu", account("zhihu"));
    Json second = json["zhihu_view_cookies"][0];
    // The copied link differs from the first in its id alone, which is what the check below
    // compares.
    second["id"] = "second";
    json["zhihu_view_cookies"].push_back(second);
    const PendingPost two = record<ViewZhihuEntity>(json);
    // The result has two layers: ok tells whether the links could be read, and has_value whether
    // one was found. That is why the entity is reached with two dereferences.
    const auto first = firstAccountOfDraft(two, QStringLiteral("zhihu"));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first->has_value());
    EXPECT_EQ(std::get<ViewZhihuCookieEntity>(**first).id, toQString(json["zhihu_view_cookies"][0]["id"].get<std::string>()));
    EXPECT_FALSE(firstAccountOfDraft(two, QStringLiteral("weibo"))->has_value());

    json["zhihu_view_cookies"] = Json::array();
    EXPECT_FALSE(firstAccountOfDraft(record<ViewZhihuEntity>(json), QStringLiteral("zhihu"))->has_value());
    // An empty list is a successful answer without an account, while a null list is a failure;
    // callers have to tell these apart.
    json["zhihu_view_cookies"] = nullptr;
    EXPECT_FALSE(firstAccountOfDraft(record<ViewZhihuEntity>(json), QStringLiteral("zhihu")).ok());
}

} // namespace
} // namespace ltt::publish::test
