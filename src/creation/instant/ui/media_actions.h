#pragma once

// What the preview dialogs do with a picture or a video of a creation: save it into a folder
// the user picks (named by the time in milliseconds and its format), copy a picture into the
// user's cloud space, or quote it into the article through the page's callback. Each action
// reports its outcome in a toast and closes the progress dialog it opened on every path.

#include "creation/instant/creation_record.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ltt::workspace {
class CloudStorageService;
class ImageCacheManager;
}

namespace ltt::creation {

// How long one save may take in all and how large its answer may be: a media server that keeps
// sending, slowly or without end, is given up instead of holding the dialog and the memory.
struct MediaFetchLimits {
    std::chrono::milliseconds deadline;
    qint64 maxBytes;
};
inline constexpr MediaFetchLimits kPictureSaveLimits {std::chrono::minutes(2), 32 * 1024 * 1024};
// Sized for the large rendition of a stock video.
inline constexpr MediaFetchLimits kVideoSaveLimits {std::chrono::minutes(30), qint64(512) * 1024 * 1024};

// The outside world of the actions; each empty member takes the application's own.
struct MediaActionServices {
    // The chosen folder, or "" when the picker was cancelled.
    std::function<QString(QWidget* context)> pickFolder;
    std::function<qint64()> nowMs; // milliseconds since the epoch
    std::function<std::shared_ptr<workspace::CloudStorageService>()> cloudStorage;
    std::optional<MediaFetchLimits> pictureLimits; // kPictureSaveLimits when none
    std::optional<MediaFetchLimits> videoLimits;   // kVideoSaveLimits when none
};

// Replaces the services of every later action (tests); an empty set puts the application's back.
void setMediaActionServices(MediaActionServices services);

// The image cache the side column loads its pictures through; none without a cloud storage
// service (the pictures then show the error picture).
[[nodiscard]] std::shared_ptr<workspace::ImageCacheManager> mediaImageCache();

// The page's `addCreationAttachment`: never fails to its caller.
using ImageQuoteCallback = std::function<QCoro::Task<>(ReferenceImage image)>;

// The outcome of a save, for the dialogs' tests: the file written, or none.
struct MediaSaveOutcome {
    QString path;
    QString message; // the toast shown ("" when the picker was cancelled)
};

[[nodiscard]] QCoro::Task<MediaSaveOutcome> downloadImageToFolder(ReferenceImage image, QPointer<QWidget> context);
// A status other than 2xx fails with "下载视频时出错：HTTP " + the status and writes nothing.
[[nodiscard]] QCoro::Task<MediaSaveOutcome> downloadVideoToFolder(PixabayVideo video, QPointer<QWidget> context);
// True when the copy reached the cloud space.
[[nodiscard]] QCoro::Task<bool> syncImageToCloudSpace(ReferenceImage image, QPointer<QWidget> context);
[[nodiscard]] QCoro::Task<> quoteSelectedImage(ReferenceImage image, ImageQuoteCallback onQuote, QPointer<QWidget> context);

} // namespace ltt::creation
