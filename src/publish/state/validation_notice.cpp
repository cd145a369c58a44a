#include "publish/state/validation_notice.h"

#include "platforms/platform_registry.h"
#include "publish/state/platform_grouping.h"

#include <map>

namespace ltt::publish {

namespace {

QString messageText(const Json& message)
{
    return message.is_string() ? QString::fromStdString(message.get<std::string>()) : QString::fromStdString(message.dump());
}

QString accountNameOf(const PendingPost& post)
{
    const auto link = firstAccountOfDraft(post, pendingPostPlatform(post));
    if (!link.ok() || !link.value())
        return {};
    return std::visit([](const auto& record) { return record.platformUsername; }, *link.value());
}

template <typename Record>
bool settingDiffers(const Record& a, const Record& b, const QString& field)
{
    if (field == QLatin1String("name"))
        return a.name != b.name;
    if (field == QLatin1String("media")) {
        bool differs = a.mediaRows() != b.mediaRows();
        if constexpr (requires { a.coverType; })
            differs = differs || a.coverType != b.coverType;
        return differs;
    }
    if (field == QLatin1String("bindTopics")) {
        if constexpr (requires { a.bindTopics; })
            return a.bindTopics != b.bindTopics;
    }
    if (field == QLatin1String("publishContent")) {
        if constexpr (requires { a.publishContent; })
            return a.publishContent != b.publishContent;
    }
    if (field == QLatin1String("videoDesc")) {
        if constexpr (requires { a.videoDesc; })
            return a.videoDesc != b.videoDesc;
    }
    if (field == QLatin1String("visibilityType")) {
        // Kuaishou refuses a collection with a visibility other than public: either setting mends it.
        if constexpr (requires { a.visibilityType; a.collection; })
            return a.visibilityType != b.visibilityType || a.collection != b.collection;
    }
    if (field == QLatin1String("allowSave")) {
        if constexpr (requires { a.allowSave; })
            return a.allowSave != b.allowSave;
    }
    return false;
}

QString platformOfPost(const PublishIIState& state, const QString& postId)
{
    for (const QString& key : publishingPlatformKeys()) {
        for (const PendingPost& post : draftsOfPlatform(state, key)) {
            if (pendingPostId(post) == postId)
                return key;
        }
    }
    return {};
}

} // namespace

QString validationErrorField(const QString& platform, const QString& errorKey)
{
    static const std::map<QString, QString> fields {
        {QStringLiteral("name_error"), QStringLiteral("name")},
        {QStringLiteral("title_length_error"), QStringLiteral("name")},
        {QStringLiteral("title_error"), QStringLiteral("name")},
        {QStringLiteral("bind_topics"), QStringLiteral("bindTopics")},
        {QStringLiteral("image_size_error"), QStringLiteral("media")},
        {QStringLiteral("image_count_error"), QStringLiteral("media")},
        {QStringLiteral("cover_error"), QStringLiteral("media")},
        {QStringLiteral("video_error"), QStringLiteral("media")},
        {QStringLiteral("video_size_error"), QStringLiteral("media")},
        {QStringLiteral("video_type_error"), QStringLiteral("media")},
        {QStringLiteral("video_desc_error"), QStringLiteral("videoDesc")},
        {QStringLiteral("visibility_type_error"), QStringLiteral("visibilityType")},
        {QStringLiteral("allow_save_error"), QStringLiteral("allowSave")},
    };
    // Only a Xiaohongshu note's text is a setting; the other platforms measure the document.
    if (errorKey == QLatin1String("content_length_error"))
        return platform == QLatin1String("xiaohongshu") ? QStringLiteral("publishContent") : QString();
    const auto it = fields.find(errorKey);
    return it == fields.end() ? QString() : it->second;
}

Json errorsStillStanding(const Json& errors, const PendingPost& refused, const PendingPost& stored)
{
    if (!errors.is_object() || refused.index() != stored.index())
        return errors;
    const QString platform = pendingPostPlatform(refused);
    Json standing = Json::object();
    for (const auto& [key, message] : errors.items()) {
        const QString field = validationErrorField(platform, QString::fromStdString(key));
        const bool mended = !field.isEmpty() && std::visit(
            [&](const auto& before) { return settingDiffers(before, std::get<std::decay_t<decltype(before)>>(stored), field); },
            refused);
        if (!mended)
            standing[key] = message;
    }
    return standing;
}

std::map<QString, QString> refusedSettings(const PublishIIState& state, const QString& postId)
{
    const auto errors = state.validateErrors.find(postId);
    if (errors == state.validateErrors.end() || !errors->second.is_object())
        return {};
    const QString platform = platformOfPost(state, postId);
    std::map<QString, QString> settings;
    for (const auto& [key, message] : errors->second.items()) {
        const QString field = validationErrorField(platform, QString::fromStdString(key));
        if (field.isEmpty())
            continue;
        QString& text = settings[field];
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + messageText(message);
    }
    return settings;
}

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
    const QString platform = platformOfPost(state, postId);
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
            lines.append(platforms::platformDisplayName(platform) + QStringLiteral(" > \"") + accountNameOf(post)
                         + QStringLiteral("\" ") + fields.join(QStringLiteral("；")));
        }
    }
    return lines;
}

} // namespace ltt::publish
