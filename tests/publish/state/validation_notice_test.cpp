/*
 * Checks how stored validation errors become the lines shown to the user. Accounts and posts are
 * made on the local back end, converted to records and put into a state object, whose error map is
 * then filled by hand, so no validation runs. Lines are read for one post and for the whole state,
 * and a table checks the field names used in them.
 */
#include "platforms/platform_registry.h"
#include "publish/state/validation_notice.h"
#include "publish_fixture.h"

namespace ltt::publish::test {
namespace {

class ValidationNoticeTest : public PublishTest {};

TEST_F(ValidationNoticeTest, eachRefusedPostNamesItsPlatformAccountAndFields)
{
    const std::string zhihuAccount =
        PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId, Json {{"platform", "zhihu"}, {"platform_username", "小岚"}})["id"];
    const std::string xhsAccount = PendingPostRoutes::addAccount(
        m_backend, LocalBackend::kDemoUserId, Json {{"platform", "xiaohongshu"}, {"platform_username", "阿拓"}})["id"];
    const ViewZhihuEntity zhihu = record<ViewZhihuEntity>(postOn("zhihu", zhihuAccount));
    // This post uses the same account as the next one, so the result shows that errors are matched
    // by post id and not by account.
    const ViewXhsEntity passed = record<ViewXhsEntity>(postOn("xhs", xhsAccount));
    const ViewXhsEntity xhs = record<ViewXhsEntity>(postOn("xhs", xhsAccount));
    PublishIIState state;
    putPendingPost(state, zhihu);
    putPendingPost(state, passed);
    putPendingPost(state, xhs);
    // The errors are keyed by post id. The passed post has no entry, and "gone" belongs to no post
    // in the state, so neither may produce a line.
    state.validateErrors = {{zhihu.id, Json {{"bind_topics", "请至少绑定一个话题"}, {"title_length_error", "标题太短"}}},
                            {xhs.id, Json {{"image_size_error", "请至少上传一张图片"}}},
                            {QStringLiteral("gone"), Json {{"title_error", "x"}}}};

    // The lines follow the order of the error keys, bind_topics before title_length_error, each
    // with its field name in front.
    EXPECT_EQ(postValidationLines(state, zhihu.id), (QStringList {QStringLiteral("话题：请至少绑定一个话题"), QStringLiteral("标题：标题太短")}));
    EXPECT_TRUE(postValidationLines(state, passed.id).isEmpty());
    // A refused post gives one line, with its errors joined by "；".
    EXPECT_EQ(validationFailureLines(state),
              (QStringList {platforms::platformDisplayName(QStringLiteral("zhihu")) + QStringLiteral(" > \"小岚\" 话题：请至少绑定一个话题；标题：标题太短"),
                            platforms::platformDisplayName(QStringLiteral("xiaohongshu")) + QStringLiteral(" > \"阿拓\" 图片：请至少上传一张图片")}));
}

TEST(ValidationFieldNameTest, errorKeysNameTheFieldOfTheirPlatform)
{
    struct Row {
        const char* platform;
        const char* key;
        const char* field;
    };
    // The same key can name different fields: image_size_error is the cover on zhihu but the
    // picture on xiaohongshu. An unknown key comes back unchanged, so a new error still shows
    // something.
    for (const Row& row : {Row {"zhihu", "bind_topics", "话题"}, Row {"zhihu", "image_size_error", "封面"},
                           Row {"xiaohongshu", "image_size_error", "图片"}, Row {"shipinhao", "name_error", "短标题"},
                           Row {"douyin", "name_error", "标题"}, Row {"toutiao", "content_error", "正文"},
                           Row {"kuaishou", "visibility_type_error", "可见范围"}, Row {"douyin", "login_status_error", "账号"},
                           Row {"baijiahao", "something_new", "something_new"}}) {
        SCOPED_TRACE(std::string(row.platform) + " " + row.key);
        EXPECT_EQ(validationFieldName(QString::fromLatin1(row.platform), QString::fromLatin1(row.key)), QString::fromUtf8(row.field));
    }
}

} // namespace
} // namespace ltt::publish::test
