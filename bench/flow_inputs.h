#pragma once

// What the benchmarks' heaviest flows work on, made one way for all of them: the 10 000-block
// article held by the local back end and the local database, and the 1 GB Douyin video work.

#include "editor_core/sample_document.h"
#include "local-backend/local_backend.h"
#include "local-backend/media_routes.h"
#include "local-backend/workspace_routes.h"
#include "platforms/platform_entity.h"
#include "publish/model/pending_post_records.h"
#include "workspace/document_entity.h"
#include "workspace/editor_document_json.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace ltt::bench {

// Seeds the article in the back end and, as if it was opened before on this machine, the same
// version in the local database, so that an open reads it there (the back end's copy would come
// brotli-compressed by the stand-in's HTTP library at its top quality, which costs seconds per
// megabyte on the stand-in's side alone). Its pictures are served by the back end, as a stored
// article's would be. Answers the view's id.
inline QString seedTenThousandBlockArticle(backend::LocalBackend& backend,
                                           const std::function<void(const workspace::DocumentEntity&)>& putRow)
{
    const QString picture = QString::fromStdString(backend::MediaRoutes::address(backend.baseUrl(), "picture.png"));
    const QString content = workspace::EditorDocumentJson::encode(editor::bench::sampleDocument(10'000))
                                .replace(QRegularExpression(QStringLiteral(R"(https://cdn\.example\.com/\d+\.png)")), picture);
    const backend::Json seeded = backend::WorkspaceRoutes::addView(
        backend, {{"version", "3"}, {"name", "万段长文"}, {"view_type", "article"}, {"content", content.toStdString()}});
    workspace::DocumentEntity row;
    row.id = QString::fromStdString(seeded["id"].get<std::string>());
    row.version = QStringLiteral("3");
    row.doc = content;
    row.name = QStringLiteral("万段长文");
    putRow(row);
    return row.id;
}

inline constexpr qint64 kGigabyteVideoBytes = qint64(1) << 30;

// A 1 GB video work for Douyin in `folder`: the video is an MP4's first box, which the site's
// stand-in looks for as the site would, then zeros (a sparse file, as `truncate -s 1G` makes it).
// Empty when a file could not be written.
inline std::optional<publish::ViewDouyinEntity> gigabyteDouyinPost(const QDir& folder, const QString& id,
                                                                   const platforms::PlatformEntity& account)
{
    QFile videoFile(folder.filePath(QStringLiteral("v.mp4")));
    if (!videoFile.open(QIODevice::WriteOnly) || videoFile.write(QByteArray("\0\0\0\x14" "ftypmp42" "\0\0\0\0" "mp42", 20)) != 20
        || !videoFile.resize(kGigabyteVideoBytes))
        return std::nullopt;
    videoFile.close();
    QFile coverFile(folder.filePath(QStringLiteral("cover.jpg")));
    if (!coverFile.open(QIODevice::WriteOnly) || coverFile.write(QByteArray("\xFF\xD8\xFF\xE0 cover", 10)) != 10)
        return std::nullopt;
    coverFile.close();

    publish::ViewDouyinEntity post;
    post.id = id;
    post.name = QStringLiteral("周末的海边");
    post.videoDesc = QStringLiteral("日落");
    post.publicType = 0;
    post.allowSave = 1;
    post.immediatelyPublish = true;
    publish::ViewDouyinMedia video;
    video.mediaType = QStringLiteral("video");
    video.mediaURL = videoFile.fileName();
    publish::ViewDouyinMedia cover;
    cover.mediaType = QStringLiteral("image");
    cover.mediaURL = coverFile.fileName();
    post.viewDouyinMedia = std::vector {video, cover};
    publish::ViewDouyinCookieEntity link;
    link.platformEntity = account;
    post.viewDouyinCookies = std::vector {link};
    return post;
}

} // namespace ltt::bench
