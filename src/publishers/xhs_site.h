#pragma once

// The Xiaohongshu requests of a publish: the upload permits of the creator site, the image PUT
// to the upload host a permit names, the note form (topics, mentions, place, privacy, schedule,
// images) and its signed submission to the API host. The site clients and the default header
// map serve the settings panel's lookups too.
//
// Nothing here writes a cookie or an upload token into a log line.

#include "platforms/platform_entity.h"
#include "platforms/site_client.h"
#include "publish/model/pending_post_records.h"
#include "publishers/publisher_frame.h"
#include "workspace/view_entity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace ltt::publishers {

inline constexpr const char* kXhsLogTag = "XhsPublisher";
inline constexpr const char* kXhsPermitPath =
    "/api/media/v1/upload/web/permit?biz_name=spectrum&scene=image&file_count=1&version=1&source=web";
inline constexpr const char* kXhsNotePath = "/web_api/sns/v2/note";
inline constexpr int kXhsUploadAttempts = 5;
inline constexpr std::chrono::seconds kXhsUploadRetryPause {3};
// The size the note names for an image whose size could not be read.
inline constexpr qint64 kXhsDefaultImageSide = 4096;

// One uploaded image: the permit's fields, then what the upload learnt of the image.
struct XhsUploadNode {
    QStringList fileIds;
    QString token;
    qint64 expireTime = 0;
    qint64 qos = 0;
    qint64 cloudType = 0;
    QString uploadAddr;
    QString bucket;
    QString region;
    qint64 uploadId = 0;
    std::optional<qint64> width;
    std::optional<qint64> height;
    QString mimeType;

    // The first element of a permit answer's "data" "uploadTempPermits"; raises when it is missing.
    [[nodiscard]] static XhsUploadNode fromPermitAnswer(const Json& answer);
    // The node as the debug line shows it, its token left out.
    [[nodiscard]] Json toLogJson() const;
};

// A site client that carries the context of one publish: the workspace view and the pending post.
class XhsSiteClient : public platforms::PlatformSiteClient {
public:
    XhsSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewXhsEntity draft);
    const workspace::ViewEntity& view() const { return m_view; }
    const publish::ViewXhsEntity& draft() const { return m_draft; }

private:
    workspace::ViewEntity m_view;
    publish::ViewXhsEntity m_draft;
};

// A client on any Xiaohongshu origin; the creator site's (permits), the main site's (the panel's
// place search) and the API host's (notes, user and topic searches) are made through it. All
// three origins are settings.
[[nodiscard]] XhsSiteClient newXhsClient(const QString& baseUrl, const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft);
[[nodiscard]] XhsSiteClient xhsCreatorClientFor(const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft);
[[nodiscard]] XhsSiteClient xhsClientFor(const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft);
[[nodiscard]] XhsSiteClient xhsApiClientFor(const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft);

// "Accept", "Accept-Encoding", "Accept-Language", "Content-Type" (JSON), "Pragma", "Referer",
// "Origin", "sec-ch-ua-mobile", the three "Sec-Fetch-" headers and "User-Agent": built once.
// The copy alone, and a copy with the account's "Cookie" and an empty "Authorization".
[[nodiscard]] platforms::SiteHeaders xhsDefaultHeaders();
[[nodiscard]] platforms::SiteHeaders xhsHeadersFor(const platforms::PlatformEntity& account);

// The headers as a debug line may show them: without "Cookie" and "Authorization".
[[nodiscard]] QString xhsLoggableHeaders(const platforms::SiteHeaders& headers);

// The image PUT to https://uploadAddr/<first file id> with exactly the six headers the upload
// host takes; the answer's "x-ros-preview-url", or its body.
[[nodiscard]] QCoro::Task<QString> putXhsImage(QByteArray bytes, XhsUploadNode node, QString userAgent);

struct XhsUploadOptions {
    ImageCache imageCache; // the registry's cloud storage when none
    // The pause between attempts; the timer when none.
    std::function<QCoro::Task<>(std::chrono::seconds)> pause;
};

// The post's images one after another, each reported before its upload (the whole part of
// 90 / count times its number); an image that fails all five attempts is left out. A post
// without images gives none.
[[nodiscard]] QCoro::Task<std::vector<XhsUploadNode>> uploadXhsImages(const XhsSiteClient& client, platforms::SiteHeaders headers,
                                                                      PublishProgress onProgress, QString accountKey,
                                                                      XhsUploadOptions options = {});

// "#" and each topic's name turned into "#name[话题]#", longest name first, where no ideograph,
// letter or digit follows the name.
[[nodiscard]] QString xhsNoteDescription(const QString& content, const Json& hashTags);
// The topics whose "#name" the text holds, as {"id", "name", "link", "type"}.
[[nodiscard]] Json xhsHashTags(const publish::ViewXhsEntity& draft);
// The users whose "@name" the text holds, as {"user_id", "name", "nickname"}.
[[nodiscard]] Json xhsMentions(const publish::ViewXhsEntity& draft);
// The scheduled time in milliseconds as text ("0" when unreadable), or "" for an immediate note.
[[nodiscard]] QString xhsPostTime(const publish::ViewXhsEntity& draft);

// The note form: "common", "video_info", "image_info".
[[nodiscard]] Json buildXhsNoteForm(const XhsSiteClient& client, const std::vector<XhsUploadNode>& nodes);

// The note signed ("X-S", "X-T") and posted to the API host; the decoded answer, an empty map
// on any error. Without a signing script the note goes unsigned and the site refuses it.
[[nodiscard]] QCoro::Task<Json> submitXhsNote(const XhsSiteClient& apiClient, Json form, platforms::SiteHeaders headers);

} // namespace ltt::publishers
