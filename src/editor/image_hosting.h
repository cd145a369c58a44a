#pragma once

// How pictures get into the user's cloud space and into the document: the upload with its public
// address, the size probes, the placing of an image block at the caret, and what the image
// block's source menu does with a chosen local file, web address or cloud picture.

#include "editor/core/apply_result.h"
#include "editor/core/node.h"
#include "editor/core/transaction.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ltt::workspace {
class CloudStorageService;
}

namespace ltt::editor {

class EditorState;
class EditorWidget;

// The registered CloudStorageService, or null when none is registered (logged).
[[nodiscard]] std::shared_ptr<workspace::CloudStorageService> cloudStorage();

// The stored user's storage domain, "/" and the object key of the uploaded file; none when the
// upload gives no key or no storage domain is known (no address could be formed).
[[nodiscard]] QCoro::Task<std::optional<QString>> uploadFileAndGetUrl(std::shared_ptr<workspace::CloudStorageService> storage,
                                                                      QString path);

// The picture's size from its header; none (logged "获取图片分辨率失败") when it is no picture.
[[nodiscard]] std::optional<QSize> probeImageBytesSize(const QByteArray& bytes);
// The same for a file; none (logged "解析图片分辨率失败") when missing or unreadable.
[[nodiscard]] std::optional<QSize> probeImageFileSize(const QString& path);
// probeImageFileSize on a worker: a header without a size decodes the whole first frame.
[[nodiscard]] QCoro::Task<std::optional<QSize>> probeImageFileSizeInBackground(QString path);

// The node of a chosen picture: its address and, with a known size, its width centred.
[[nodiscard]] NodePtr chosenImageNode(const QString& url, const std::optional<QSize>& size);

// An "image" {url, width, align "center"} at a caret: in the place of an empty paragraph, else
// after the caret's block; the caret goes to the block after it.
ApplyResult insertImageNode(EditorState& state, const QString& url, int width,
                            HistoryGrouping grouping = HistoryGrouping::automatic);

// The extra (not saved) node information that names an empty image block's placeholder view.
inline constexpr const char* kImagePlaceholderKey = "imagePlaceholderKey";
// An "image" with an empty url, align "center", height and width null, carrying the key.
[[nodiscard]] NodePtr emptyImageNode(const QString& placeholderKey);
// Places an empty image block at the caret (as insertImageNode does) and, after the next frame,
// asks the image block to open its source menu for it. Answers whether the block was placed.
bool insertImagePlaceholder(EditorWidget& editor);

// A web address a picture may be fetched from: no "mailto:", at most 2083 characters, no white
// space, scheme http, https or ftp when given, a host with a top-level domain (or an IPv4
// address) and no underscore.
[[nodiscard]] bool isValidWebImageAddress(const QString& text);

// What the image block's source menu hands over: the editor state, the empty image block that
// the choice fills, and the view toasts show on.
struct ImagePlaceholderTarget {
    QPointer<EditorState> state;
    NodeId placeholder = 0;
    QPointer<QWidget> context;
    // Where local copies go; the cloud space's image cache folder when empty.
    QString cacheFolder;
};

// Local files: each copied into the image cache under a new UUID name with its own extension,
// measured and uploaded; the placeholder is replaced by the new blocks in the picked order.
// Any failure inserts nothing and shows "无法上传图片，请稍后再试。". Answers whether it inserted.
QCoro::Task<bool> insertLocalImages(ImagePlaceholderTarget target, QStringList paths);
// A web picture, fetched unsigned, measured and uploaded into the placeholder.
QCoro::Task<bool> insertWebImage(ImagePlaceholderTarget target, QString address);
// Cloud pictures ("domain/key"), fetched through the cache, measured; addresses kept.
QCoro::Task<bool> insertCloudImages(ImagePlaceholderTarget target, QStringList addresses);

} // namespace ltt::editor
