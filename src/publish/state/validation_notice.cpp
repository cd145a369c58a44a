/*
 * Turns the error map that a refused validation left in the state into lines for the user.
 * validationFailureLines walks the platforms and their drafts, postValidationLines looks up one
 * post's errors by its id and words each through validationFieldName, and a post without errors
 * adds no line. Nothing is kept here: each call reads the state as it is at that moment, so the
 * validation must have written its errors before.
 */
#include "publish/state/validation_notice.h"

#include "platforms/platform_registry.h"
#include "publish/state/platform_grouping.h"

#include <map>

namespace ltt::publish {

namespace {

// A message that is not a JSON string is shown as its JSON text, so a stored number 30 reads 30
// instead of raising from the string conversion.
QString messageText(const Json& message)
{
    return message.is_string() ? QString::fromStdString(message.get<std::string>()) : QString::fromStdString(message.dump());
}

// Empty when the lookup fails or finds no account; the line is still written then, with nothing
// between its quotes. Only the draft's first account is named.
QString accountNameOf(const PendingPost& post)
{
    const auto link = firstAccountOfDraft(post, pendingPostPlatform(post));
    if (!link.ok() || !link.value())
        return {};
    return std::visit([](const auto& record) { return record.platformUsername; }, *link.value());
}

} // namespace

QString validationFieldName(const QString& platform, const QString& errorKey)
{
    // The short title of WeChat Channels and the pictures of a Xiaohongshu note travel under the
    // keys other platforms use for the title and the cover.
    if (errorKey == QLatin1String("name_error"))
        return platform == QLatin1String("shipinhao") ? QStringLiteral("短标题") : QStringLiteral("标题");
    if (errorKey == QLatin1String("image_size_error") || errorKey == QLatin1String("image_count_error"))
        return platform == QLatin1String("xiaohongshu") ? QStringLiteral("图片") : QStringLiteral("封面");
    static const std::map<QString, QString> names {
        {QStringLiteral("login_status_error"), QStringLiteral("账号")},
        {QStringLiteral("bind_topics"), QStringLiteral("话题")},
        {QStringLiteral("title_length_error"), QStringLiteral("标题")},
        {QStringLiteral("title_error"), QStringLiteral("标题")},
        {QStringLiteral("content_length_error"), QStringLiteral("正文")},
        {QStringLiteral("content_error"), QStringLiteral("正文")},
        {QStringLiteral("content_image_error"), QStringLiteral("正文图片")},
        {QStringLiteral("cover_error"), QStringLiteral("封面")},
        {QStringLiteral("video_error"), QStringLiteral("视频")},
        {QStringLiteral("video_size_error"), QStringLiteral("视频")},
        {QStringLiteral("video_type_error"), QStringLiteral("视频")},
        {QStringLiteral("video_desc_error"), QStringLiteral("视频描述")},
        {QStringLiteral("visibility_type_error"), QStringLiteral("可见范围")},
        {QStringLiteral("allow_save_error"), QStringLiteral("允许下载")},
    };
    const auto it = names.find(errorKey);
    return it == names.end() ? errorKey : it->second;
}

QStringList postValidationLines(const PublishIIState& state, const QString& postId)
{
    const auto errors = state.validateErrors.find(postId);
    if (errors == state.validateErrors.end() || !errors->second.is_object())
        return {};
    QString platform;
    // The errors are filed by post id alone, so the platform is searched for among the drafts. For
    // an id with errors but no draft it stays empty, and name_error then reads 标题.
    for (const QString& key : publishingPlatformKeys()) {
        for (const PendingPost& post : draftsOfPlatform(state, key)) {
            if (pendingPostId(post) == postId)
                platform = key;
        }
    }
    QStringList lines;
    for (const auto& [key, message] : errors->second.items())
        lines.append(validationFieldName(platform, QString::fromStdString(key)) + QStringLiteral("：") + messageText(message));
    return lines;
}

QStringList validationFailureLines(const PublishIIState& state)
{
    QStringList lines;
    for (const QString& platform : publishingPlatformKeys()) {
        for (const PendingPost& post : draftsOfPlatform(state, platform)) {
            const QStringList fields = postValidationLines(state, pendingPostId(post));
            if (fields.isEmpty())
                continue;
            // Two errors on one post still make one line: P > "A" 账号：x；标题：y.
            lines.append(platforms::platformDisplayName(platform) + QStringLiteral(" > \"") + accountNameOf(post)
                         + QStringLiteral("\" ") + fields.join(QStringLiteral("；")));
        }
    }
    return lines;
}

} // namespace ltt::publish
