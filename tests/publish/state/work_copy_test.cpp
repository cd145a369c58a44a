// What the back end makes of a work: a copy for editing again is the whole work under a name the
// title checks accept, and a Xiaohongshu post starts with the pictures of the work's body.

#include "core/api_client.h"
#include "local-backend/workspace_routes.h"
#include "publish/state/publish_validation.h"
#include "publish_fixture.h"

namespace ltt::publish::test {
namespace {

// Sends requests through the application's API client to the local back end and checks both the
// answers and the stored rows, so the routes are tested together with the client that calls them.
class WorkCopyTest : public PublishTest {
protected:
    // Waits for the answer and returns its data. A refused request throws with the back end's
    // message, which ends the test before it can read fields that are not there.
    Json post(const char* path, Json body)
    {
        const auto answer = workspace::test::await(apiClient().post(QString::fromLatin1(path), std::move(body)));
        if (!answer.ok())
            throw std::runtime_error(answer.error().message.toStdString());
        return answer.value().data;
    }
};

TEST_F(WorkCopyTest, aCopyKeepsTheVideoTheCoverAndThePostsSettingsAndItsNamePassesTheTitleCheck)
{
    // The work is written straight into the back end with a fixed id, because the copy request and
    // the final check refer to it as 77.
    backend::WorkspaceRoutes::addView(
        m_backend, Json {{"id", "77"}, {"name", "春天的第一场雨"}, {"view_type", "video"}, {"cover_type", 2},
                         {"content", R"({"document":{"type":"page","children":[]}})"},
                         {"view_media", Json::array({Json {{"id", "5"}, {"user_workspace_id", LocalBackend::kDemoWorkspaceId},
                                                           {"uuid", "media-5"}, {"view_id", "77"}, {"media_type", "video"},
                                                           {"media_url", "/home/u/雨.mp4"}, {"description", ""},
                                                           {"sort_order", 0}}})}});
    const std::string zhihu = account("zhihu");
    const Json original = postOn("zhihu", zhihu);
    // Topics are set so that the copied post has a setting of its own to carry over.
    post("/api/v1/update-zhihu-view", Json {{"id", original["id"]}, {"bind_topics", R"({"19551556": "写作"})"}});

    const workspace::ViewEntity copy = viewOf(post("/api/v1/copy-workspace-view", Json {{"view_id", "77"}}));
    EXPECT_NE(copy.id, QStringLiteral("77"));
    // The suffix adds a space and two characters: 7 + 0.5 + 2 = 9.5 in weight, which the title
    // check below accepts.
    EXPECT_EQ(copy.name, QStringLiteral("春天的第一场雨 副本"));
    EXPECT_EQ(checkTitle(copy.name), TitleCheckResult::valid);
    EXPECT_EQ(copy.coverType, 2);
    // The media list is optional, so it must be present and hold one row before it is
    // dereferenced.
    ASSERT_TRUE(copy.viewMedia);
    ASSERT_EQ(copy.viewMedia->size(), 1u);
    EXPECT_EQ(copy.viewMedia->front().mediaURL, QStringLiteral("/home/u/雨.mp4"));
    // The copied row has its own id and points to the new work, while the file's address stays the
    // same.
    EXPECT_EQ(copy.viewMedia->front().viewID, copy.id);
    EXPECT_NE(copy.viewMedia->front().id, QStringLiteral("5"));

    const std::vector<Json> posts = PendingPostRoutes::pendingPostsOfView(m_backend, "zhihu", toStd(copy.id));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0]["id"], original["id"]);
    // The topics come over with the post, but its status must start as unpublished.
    EXPECT_EQ(posts[0]["bind_topics"], R"({"19551556": "写作"})");
    EXPECT_EQ(posts[0]["publish_status"], "unpublished");
    // The link keeps the same account but has to point to the new post; otherwise it would still
    // belong to the original.
    EXPECT_EQ(posts[0]["zhihu_view_cookies"][0]["from_cookie_id"], zhihu);
    EXPECT_EQ(posts[0]["zhihu_view_cookies"][0]["zhihu_view_id"], posts[0]["id"]);
    // The original keeps its own.
    EXPECT_EQ(PendingPostRoutes::pendingPostsOfView(m_backend, "zhihu", "77").size(), 1u);
}

TEST_F(WorkCopyTest, aXiaohongshuPostStartsWithThePicturesOfTheBodyInTheirOrder)
{
    Json children = Json::array();
    children.push_back(Json {{"type", "paragraph"}, {"data", {{"delta", Json::array({Json {{"insert", "正文"}}})}}}});
    children.push_back(Json {{"type", "image"}, {"data", {{"url", "https://oss.example/u/a.png"}}}});
    // A picture without an address must be skipped. The two remaining ones are numbered 0 and 1,
    // so the skipped one leaves no gap in the order.
    children.push_back(Json {{"type", "image"}, {"data", {{"url", ""}}}});
    // A relative address is expected back unchanged, just like the full one.
    children.push_back(Json {{"type", "image"}, {"data", {{"url", "u/2026/b.jpg"}}}});
    const Json document {{"document", {{"type", "page"}, {"children", children}}}};
    view("article", QString::fromStdString(document.dump()));
    const std::string xhs = account("xiaohongshu");

    const Json created = post("/api/v1/create-xhs-view", Json {{"view_id", "77"}, {"publish_content", "正文"}, {"cookie_ids", Json::array({xhs})}});
    // One account was requested, so one post is expected; the size is asserted before the first
    // element is read.
    ASSERT_EQ(created.size(), 1u);
    const Json& media = created[0]["xhs_view_media"];
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0]["media_url"], "https://oss.example/u/a.png");
    EXPECT_EQ(media[1]["media_url"], "u/2026/b.jpg");
    EXPECT_EQ(media[0]["sort_order"], 0);
    EXPECT_EQ(media[1]["sort_order"], 1);
    EXPECT_EQ(media[1]["xhs_view_id"], created[0]["id"]);
}

} // namespace
} // namespace ltt::publish::test
