/*
 * Saves pictures and videos to disk, copies pictures into cloud storage and hands pictures to a
 * quote callback, each as a coroutine that shows a loading dialog while it waits. Both downloads
 * run through saveMediaToFolder and give it their own limits, texts and function that turns the
 * answer into an extension. A failed step inside a save travels as an exception and ends as a log
 * line, a toast and an outcome without a path. The replaceable services sit in one shared slot,
 * from which an action takes a copy with the gaps filled. The context widget is held weakly
 * because it may be gone when a wait ends.
 */
#include "creation/instant/ui/media_actions.h"

#include "core/logging.h"
#include "core/network.h"
#include "core/service_registry.h"
#include "creation/instant/media_formats.h"
#include "editor/image_hosting.h"
#include "kit/toasts.h"
#include "workspace/cloud_storage_service.h"

#include <QDateTime>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcoronetworkreply.h>

#include <optional>
#include <stdexcept>

namespace ltt::creation {

namespace {

// Media servers that stall are given up after this long without progress.
constexpr int kMediaTransferTimeoutMs = 60'000;

MediaActionServices& installedMediaServices()
{
    static MediaActionServices services;
    return services;
}

// Works on a copy, so the defaults never enter the installed set and an action that has taken its
// copy keeps it when setMediaActionServices runs during a wait.
MediaActionServices mediaServices()
{
    MediaActionServices services = installedMediaServices();
    if (!services.pickFolder)
        services.pickFolder = [](QWidget* context) { return QFileDialog::getExistingDirectory(context, QString(), QString()); };
    if (!services.nowMs)
        services.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!services.cloudStorage)
        services.cloudStorage = [] { return editor::cloudStorage(); };
    return services;
}

struct FetchedMedia {
    std::optional<int> status; // none when no answer came
    QByteArray body;
    // Filled only when status is none; saveMediaToFolder then throws it as the reason of the
    // failure.
    QString errorText;
};

// A plain GET: no header of ours beyond what the network manager sends itself.
QCoro::Task<FetchedMedia> fetchMedia(QString address, MediaFetchLimits limits)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        co_return FetchedMedia {std::nullopt, {}, QStringLiteral("not a web address: ") + redactUrl(address)};
    QNetworkRequest request(url);
    // This limit concerns a stall only. A server that keeps trickling bytes passes it and is
    // stopped by limits.deadline instead.
    request.setTransferTimeout(kMediaTransferTimeoutMs);
    QNetworkReply* reply = networkManager().get(request);
    // Later, not at once: an abort resumes this frame from inside the reply's own signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> hold(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Must be set before the wait; the shared flag is read afterwards to learn whether a limit
    // ended the reply.
    const std::shared_ptr<const ReplyCut> cut = boundReply(*reply, limits.deadline, limits.maxBytes);
    if (!reply->isFinished())
        co_await reply;
    // The cut is tested before the status, since a reply stopped halfway may already carry a
    // status and would pass as a complete answer. With the picture limits the texts say 120 s
    // (120000 ms / 1000) and 32 MiB.
    if (*cut == ReplyCut::late)
        co_return FetchedMedia {std::nullopt, {}, QStringLiteral("%1 was not had within %2 s").arg(redactUrl(url)).arg(limits.deadline.count() / 1000)};
    if (*cut == ReplyCut::tooLarge)
        co_return FetchedMedia {std::nullopt, {}, QStringLiteral("%1 is larger than %2 MiB").arg(redactUrl(url)).arg(limits.maxBytes / (1024 * 1024))};
    FetchedMedia fetched;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error such as 404 also has a status and so counts as an answer here; judging it is
    // left to the caller's extensionOf.
    if (status.isValid())
        fetched.status = status.toInt();
    else
        fetched.errorText = safeErrorText(*reply);
    fetched.body = reply->readAll();
    co_return fetched;
}

// Folder "/pics", time 1700000000000 and extension "png" give "/pics/1700000000000.png".
QString savedMediaPath(const QString& folder, qint64 nowMs, const QString& extension)
{
    return folder + QLatin1Char('/') + QString::number(nowMs) + QLatin1Char('.') + extension;
}

void writeMediaFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed open, a
    // short write or a failed commit leaves no half-written file under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

// The loading dialog of one action: closed when the action leaves, whichever way.
class ShownLoadingDialog {
public:
    explicit ShownLoadingDialog(const QPointer<QWidget>& context) : m_window(context ? context->window() : nullptr)
    {
        showLoadingDialog(m_window);
    }
    ~ShownLoadingDialog() { hideLoadingDialog(m_window); }
    // A copy would hide the dialog a second time from its own destructor.
    ShownLoadingDialog(const ShownLoadingDialog&) = delete;
    ShownLoadingDialog& operator=(const ShownLoadingDialog&) = delete;

private:
    // Weak, because the window can be destroyed while the action is suspended; the destructor then
    // passes null.
    QPointer<QWidget> m_window;
};

// An empty path together with a message marks a failure; a cancelled picker leaves both empty.
MediaSaveOutcome failedSave(const QPointer<QWidget>& context, const QString& message)
{
    logWarn(QStringLiteral("[Creation] ") + message);
    showErrorToast(context, message);
    return {QString(), message};
}

// The prefixes are completed with the written path or the error text, while unrecognised is shown
// as it stands.
struct SaveTexts {
    QString unrecognised;
    QString savedPrefix;
    QString failedPrefix;
};

// The steps both downloads share: the folder, the progress dialog, the fetch, the extension
// (from `extensionOf`, which may refuse the answer by throwing), the file and the toast.
QCoro::Task<MediaSaveOutcome> saveMediaToFolder(QString url, QPointer<QWidget> context, MediaFetchLimits limits,
                                                std::function<QString(const FetchedMedia&)> extensionOf, SaveTexts texts)
{
    const MediaActionServices services = mediaServices();
    // The folder is asked for before the loading dialog opens, so a cancelled picker ends the
    // action with neither dialog nor toast.
    const QString folder = services.pickFolder(context);
    if (folder.isEmpty())
        co_return MediaSaveOutcome {};
    // Optional so that reset() can close the dialog before each toast; its destructor covers the
    // remaining ways out.
    std::optional<ShownLoadingDialog> loading;
    loading.emplace(context);
    try {
        auto fetching = fetchMedia(url, limits);
        const FetchedMedia fetched = co_await std::move(fetching);
        if (!fetched.status)
            throw std::runtime_error(fetched.errorText.toStdString());
        // Decided before anything is written, so a refused answer leaves no file in the folder.
        const QString extension = extensionOf(fetched);
        if (extension.isEmpty()) {
            loading.reset();
            co_return failedSave(context, texts.unrecognised);
        }
        const QString path = savedMediaPath(folder, services.nowMs(), extension);
        writeMediaFile(path, fetched.body);
        loading.reset();
        const QString message = texts.savedPrefix + path;
        showSuccessToast(context, message);
        co_return MediaSaveOutcome {path, message};
    } catch (const std::exception& error) {
        // Fetch failures, refusals thrown by extensionOf and write errors all arrive here. A video
        // answered with 404 gives "下载视频时出错：HTTP 404".
        loading.reset();
        co_return failedSave(context, texts.failedPrefix + QString::fromUtf8(error.what()));
    }
}

} // namespace

void setMediaActionServices(MediaActionServices services)
{
    installedMediaServices() = std::move(services);
}

// Asks the service anew on each call, so a storage service that appears later is picked up by the
// next dialog.
std::shared_ptr<workspace::ImageCacheManager> mediaImageCache()
{
    const std::shared_ptr<workspace::CloudStorageService> storage = mediaServices().cloudStorage();
    return storage ? storage->getImageCacheManager() : nullptr;
}

QCoro::Task<MediaSaveOutcome> downloadImageToFolder(ReferenceImage image, QPointer<QWidget> context)
{
    // The status is not examined: an error page is refused by its bytes.
    std::function<QString(const FetchedMedia&)> format = [](const FetchedMedia& fetched) { return detectImageFormat(fetched.body); };
    SaveTexts texts {QStringLiteral("无法识别图片格式"), QStringLiteral("图片成功下载到: "), QStringLiteral("下载图片时出错：")};
    // Named first: GCC 12 destroys temporaries of a co_await expression twice.
    const MediaFetchLimits limits = mediaServices().pictureLimits.value_or(kPictureSaveLimits);
    QCoro::Task<MediaSaveOutcome> saving = saveMediaToFolder(image.url, context, limits, std::move(format), std::move(texts));
    auto outcome = co_await std::move(saving);
    co_return outcome;
}

QCoro::Task<MediaSaveOutcome> downloadVideoToFolder(PixabayVideo video, QPointer<QWidget> context)
{
    // Copied out so that the lambda owns its address: it is moved into the save and runs only
    // after the fetch.
    const QString url = video.largeUrl;
    // Dereferencing the status is valid because saveMediaToFolder throws before calling this when
    // there is none.
    std::function<QString(const FetchedMedia&)> extension = [url](const FetchedMedia& fetched) {
        // A video has no signature to test, so an error page would be saved as the video.
        if (*fetched.status < 200 || *fetched.status > 299)
            throw std::runtime_error(("HTTP " + QString::number(*fetched.status)).toStdString());
        // The extension comes from the address, not from the bytes; an empty one ends in the
        // "unrecognised" text.
        return videoExtensionOf(url);
    };
    SaveTexts texts {QStringLiteral("无法识别视频格式"), QStringLiteral("视频成功下载到: "), QStringLiteral("下载视频时出错：")};
    const MediaFetchLimits limits = mediaServices().videoLimits.value_or(kVideoSaveLimits);
    QCoro::Task<MediaSaveOutcome> saving = saveMediaToFolder(url, context, limits, std::move(extension), std::move(texts));
    auto outcome = co_await std::move(saving);
    co_return outcome;
}

QCoro::Task<bool> syncImageToCloudSpace(ReferenceImage image, QPointer<QWidget> context)
{
    const MediaActionServices services = mediaServices();
    std::optional<ShownLoadingDialog> loading;
    loading.emplace(context);
    // Stays empty when a step throws, which is how the code after the block tells failure from
    // success.
    std::optional<QString> uploaded;
    try {
        const std::shared_ptr<workspace::CloudStorageService> storage = services.cloudStorage();
        if (!storage)
            throw std::runtime_error("no cloud storage service");
        // Two steps: the remote picture is first brought into the cache, then the cached result is
        // what gets uploaded.
        const Result<QString> cached = co_await storage->cacheRemoteImage(image.url, false);
        if (!cached.ok())
            throw std::runtime_error(cached.error().message.toStdString());
        uploaded = co_await editor::uploadFileAndGetUrl(storage, cached.value());
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Creation] syncing a picture to the cloud space failed"), error);
    }
    loading.reset();
    if (!uploaded) {
        showErrorToast(context, QStringLiteral("图片同步失败"));
        co_return false;
    }
    showSuccessToast(context, QStringLiteral("图片同步成功"));
    co_return true;
}

QCoro::Task<> quoteSelectedImage(ReferenceImage image, ImageQuoteCallback onQuote, QPointer<QWidget> context)
{
    // Tested before the loading dialog is made, so without a callback nothing flashes up.
    if (!onQuote)
        co_return;
    const ShownLoadingDialog loading(context);
    try {
        // The dialog stays open until the callback's task is done; an exception from it ends in
        // the log and does not reach the caller.
        co_await onQuote(std::move(image));
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Creation] quoting a picture failed"), error);
    }
}

} // namespace ltt::creation
