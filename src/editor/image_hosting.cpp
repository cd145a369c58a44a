/*
 * Turns a chosen picture into an image block with an address and, when it can be measured, a
 * width. The three insert coroutines share a path: get the storage service, stop without a storage
 * domain, bring the picture into a local file, measure it, and change the document last, in a
 * single transaction. Local and web pictures are also uploaded to get their address, while cloud
 * pictures keep the one they came with. The editor can close while a coroutine is suspended, so
 * the target holds guarded pointers and a node id, which are resolved again after the waits.
 */
#include "editor/image_hosting.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/core/paste_operations.h"
#include "editor/editor_extensions.h"
#include "editor/view/editor_widget.h"
#include "kit/toasts.h"
#include "workspace/cloud_storage_service.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImageReader>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::editor {

namespace {

// Tries the header first, which spares decoding a large picture. The device must already be open
// for reading.
std::optional<QSize> readImageSize(QIODevice& device)
{
    QImageReader reader(&device);
    QSize size = reader.size();
    if (!size.isValid()) {
        // Some headers carry no size: decode the first frame.
        const QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        size = image.size();
    }
    return size;
}

// For the debug log only: 800 by 600 gives "{width: 800, height: 600}", an unmeasured picture
// "null".
QString sizeText(const std::optional<QSize>& size)
{
    if (!size)
        return QStringLiteral("null");
    return QStringLiteral("{width: %1, height: %2}").arg(size->width()).arg(size->height());
}

// The log gets the precise cause, the user only the general toast. The context is a guarded
// pointer, so the toast call receives null once that widget is destroyed.
void failWithToast(const ImagePlaceholderTarget& target, const QString& log, const QString& error, const QString& toast)
{
    logError(log, error);
    showErrorToast(target.context.data(), toast);
}

// A picture put into a work is addressed under the account's storage domain: without one,
// nothing is uploaded and the user learns what is missing instead of being asked to retry.
bool refusedWithoutStorageDomain(const ImagePlaceholderTarget& target, const workspace::CloudStorageService& storage,
                                 const QString& log)
{
    // The empty key names no object; the call only asks whether an address can be formed at all.
    if (storage.publicObjectAddress(QString()))
        return false;
    failWithToast(target, log, QStringLiteral("the account has no storage domain"), workspace::CloudStorageService::missingStorageDomainText());
    return true;
}

// Puts the new blocks in the placeholder's place in one change.
bool replacePlaceholder(const ImagePlaceholderTarget& target, std::vector<NodePtr> nodes)
{
    if (!target.state)
        return false;
    EditorState& state = *target.state;
    // Looked up by id at the last moment, because the document may have been edited while the
    // pictures were fetched or uploaded.
    const Node* placeholder = state.document().nodeById(target.placeholder);
    if (!placeholder || nodes.empty())
        return false;
    const Path path = placeholder->path();
    // Insertion and deletion travel in the same transaction. The new blocks go to the path the
    // placeholder has now, and the deletion names the node itself, not a path.
    Transaction transaction = state.transaction();
    transaction.insertNodes(path, std::move(nodes));
    transaction.deleteNode(*placeholder);
    return state.apply(std::move(transaction)).isApplied();
}

QString cacheFolderOf(const ImagePlaceholderTarget& target, const workspace::CloudStorageService& storage)
{
    return target.cacheFolder.isEmpty() ? storage.imageCacheFolder() : target.cacheFolder;
}

} // namespace

std::shared_ptr<workspace::CloudStorageService> cloudStorage()
{
    auto& registry = ServiceRegistry::instance();
    // Asked before get, so that a missing service becomes a logged null which the insert functions
    // turn into a toast.
    if (!registry.isRegistered<workspace::CloudStorageService>()) {
        logError(QStringLiteral("[ImageHosting] no CloudStorageService is registered"));
        return nullptr;
    }
    return registry.get<workspace::CloudStorageService>();
}

// Both parameters are taken by value: the coroutine frame then keeps the service and the path
// alive while the upload is awaited.
QCoro::Task<std::optional<QString>> uploadFileAndGetUrl(std::shared_ptr<workspace::CloudStorageService> storage, QString path)
{
    if (!storage)
        co_return std::nullopt;
    const std::optional<workspace::UploadedFile> uploaded = co_await storage->uploadLocalFile(path);
    if (!uploaded || uploaded->objectKey.isEmpty())
        co_return std::nullopt;
    // The insert functions check the domain beforehand, but here the upload is already done, so
    // the log names the object key that was left without an address.
    std::optional<QString> address = storage->publicObjectAddress(uploaded->objectKey);
    if (!address)
        logError(QStringLiteral("[ImageHosting] no storage domain for the uploaded picture"), uploaded->objectKey);
    co_return address;
}

std::optional<QSize> probeImageBytesSize(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened: QBuffer ignores setData on an open buffer.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<QSize> size = readImageSize(buffer);
    if (!size)
        logError(QStringLiteral("获取图片分辨率失败"), QStringLiteral("undecodable picture of %1 bytes").arg(bytes.size()));
    return size;
}

std::optional<QSize> probeImageFileSize(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened logs the system's reason, one that opens but is no picture logs
    // "undecodable picture"; callers see the same empty result for both.
    if (!file.open(QIODevice::ReadOnly)) {
        logError(QStringLiteral("解析图片分辨率失败"), file.errorString());
        return std::nullopt;
    }
    const std::optional<QSize> size = readImageSize(file);
    if (!size)
        logError(QStringLiteral("解析图片分辨率失败"), QStringLiteral("undecodable picture"));
    return size;
}

QCoro::Task<std::optional<QSize>> probeImageFileSizeInBackground(QString path)
{
    // The lambda holds its own copy of the path for the worker thread. Awaiting the future
    // suspends this coroutine and leaves the calling thread free.
    const auto probe = [path] { return probeImageFileSize(path); };
    QFuture<std::optional<QSize>> probing = QtConcurrent::run(probe);
    co_return co_await probing;
}

NodePtr chosenImageNode(const QString& url, const std::optional<QSize>& size)
{
    Json attributes = Json::object();
    attributes[attrs::kUrl] = url.toStdString();
    // An 800 by 600 picture gets width 800 and align "center"; the height is not stored. With an
    // unknown size only the address is set.
    if (size) {
        attributes[attrs::kWidth] = size->width();
        attributes[attrs::kAlign] = "center";
    }
    return Node::create(blocks::kImage, attributes);
}

ApplyResult insertImageNode(EditorState& state, const QString& url, int width, HistoryGrouping grouping)
{
    Json attributes = Json::object();
    attributes[attrs::kUrl] = url.toStdString();
    attributes[attrs::kWidth] = width;
    attributes[attrs::kAlign] = "center";
    return insertNodeAtCaret(state, Node::create(blocks::kImage, attributes), grouping);
}

NodePtr emptyImageNode(const QString& placeholderKey)
{
    Json attributes = Json::object();
    attributes[attrs::kUrl] = "";
    attributes[attrs::kAlign] = "center";
    attributes[attrs::kHeight] = nullptr;
    attributes[attrs::kWidth] = nullptr;
    NodePtr node = Node::create(blocks::kImage, attributes);
    // The key sits beside the attributes, not among them, so empty blocks have equal attributes
    // and are still told apart.
    node->extraInfo().insert(QString::fromLatin1(kImagePlaceholderKey), placeholderKey);
    return node;
}

bool insertImagePlaceholder(EditorWidget& editor)
{
    // A fresh key for each placement lets the menu hook find exactly this block among other empty
    // ones.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!insertNodeAtCaret(editor.state(), emptyImageNode(key)).isApplied())
        return false;
    // The callback runs later, when the editor may already be destroyed, and the hook may not have
    // been set; in both cases no menu opens and the block stays.
    QPointer<EditorWidget> guard(&editor);
    editor.afterNextFrame([guard, key] {
        if (guard && editorExtensions().openImageSourceMenu)
            editorExtensions().openImageSourceMenu(*guard, key);
    });
    return true;
}

bool isValidWebImageAddress(const QString& text)
{
    if (text.isEmpty() || text.size() > 2083 || text.startsWith(QLatin1String("mailto:")))
        return false;
    for (QChar c : text) {
        if (c.isSpace())
            return false;
    }
    const bool hasScheme = text.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https" && scheme != u"ftp")
        return false;
    const QString host = url.host();
    if (host.contains(u'_'))
        return false;
    // Accepted ahead of the top-level domain rule, which would turn an IPv4 address down because
    // its last part is digits.
    if (QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol)
        return true;
    const int dot = host.lastIndexOf(u'.');
    // Needs a dot with text on both sides: "host" (no dot, index -1), ".io" (index 0) and "a."
    // (dot last) fail. "a.io" has its dot at 1 and leaves "io", two letters, which passes; "a.b"
    // leaves one letter and fails.
    if (dot <= 0 || dot == host.size() - 1)
        return false;
    const QString topLevel = host.mid(dot + 1);
    return topLevel.size() >= 2 && std::all_of(topLevel.begin(), topLevel.end(), [](QChar c) { return c.isLetter(); });
}

QCoro::Task<bool> insertLocalImages(ImagePlaceholderTarget target, QStringList paths)
{
    // Empty paths are dropped first; if nothing remains, the function ends without a toast.
    paths.removeAll(QString());
    if (paths.isEmpty())
        co_return false;
    const QString toast = QStringLiteral("无法上传图片，请稍后再试。");
    const QString log = QStringLiteral("无法复制或上传图片文件");
    auto storage = cloudStorage();
    if (!storage) {
        failWithToast(target, log, QStringLiteral("no cloud storage"), toast);
        co_return false;
    }
    if (refusedWithoutStorageDomain(target, *storage, log))
        co_return false;
    const QString folder = cacheFolderOf(target, *storage);
    // The folder must exist before the worker starts, since QFile::copy creates no folders.
    if (!makeOwnerOnlyFolder(folder)) {
        failWithToast(target, log, QStringLiteral("cannot create ") + folder, toast);
        co_return false;
    }
    std::vector<NodePtr> nodes;
    for (const QString& path : paths) {
        // Only the part after the last dot is kept: "shot.final.png" gives "png". The new UUID
        // name keeps equally named picks apart, as QFile::copy never overwrites an existing file.
        const QString suffix = QFileInfo(path).suffix();
        const QString copy = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        // A picked picture may be large or on a slow disk: copied and measured on a worker.
        const auto copyAndProbe = [path, copy]() -> std::optional<std::optional<QSize>> {
            // A copy keeps the picked file's mode; the cache is the user's alone.
            if (!QFile::copy(path, copy) || !QFile::setPermissions(copy, kOwnerOnlyFile))
                return std::nullopt;
            return probeImageFileSize(copy);
        };
        QFuture<std::optional<std::optional<QSize>>> copying = QtConcurrent::run(copyAndProbe);
        // Two levels of optional: an empty outer one means the copy or its permissions failed and
        // ends the whole insertion; an empty inner one means only that the size is unknown, and
        // the picture still goes in.
        const std::optional<std::optional<QSize>> copied = co_await copying;
        if (!copied) {
            failWithToast(target, log, QStringLiteral("cannot copy %1").arg(path), toast);
            co_return false;
        }
        // Checked before the upload, so nothing is sent for an editor that closed during the copy.
        if (!target.state) {
            logError(log, QStringLiteral("the editor is gone"));
            co_return false;
        }
        const std::optional<QSize> size = *copied;
        const std::optional<QString> url = co_await uploadFileAndGetUrl(storage, copy);
        qDebug().noquote() << QStringLiteral("插入本地图片: ") + copy + QStringLiteral(", 分辨率: ") + sizeText(size);
        if (!url) {
            failWithToast(target, log, QStringLiteral("the upload of %1 gave no address").arg(copy), toast);
            co_return false;
        }
        nodes.push_back(chosenImageNode(*url, size));
    }
    // Reached only when every picture has its address. The state is checked again inside, as the
    // editor may have closed during the last upload.
    if (!replacePlaceholder(target, std::move(nodes))) {
        failWithToast(target, log, QStringLiteral("the image block is gone"), toast);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> insertWebImage(ImagePlaceholderTarget target, QString address)
{
    if (!isValidWebImageAddress(address)) {
        showErrorToast(target.context.data(), translate(QStringLiteral("document.imageBlock.error.invalidImage")));
        co_return false;
    }
    const QString toast = QStringLiteral("无法插入网络图片，请稍后再试。");
    const QString log = QStringLiteral("无法解析或插入网络图片");
    auto storage = cloudStorage();
    if (!storage) {
        failWithToast(target, log, QStringLiteral("no cloud storage"), toast);
        co_return false;
    }
    if (refusedWithoutStorageDomain(target, *storage, log))
        co_return false;
    // Fetched unsigned, whereas insertCloudImages leaves this argument at its default.
    const Result<QString> cached = co_await storage->cacheRemoteImage(address, false);
    if (!cached.ok()) {
        failWithToast(target, log, cached.error().message, toast);
        co_return false;
    }
    auto probing = probeImageFileSizeInBackground(cached.value());
    const std::optional<QSize> size = co_await std::move(probing);
    const std::optional<QString> url = co_await uploadFileAndGetUrl(storage, cached.value());
    if (!url) {
        failWithToast(target, log, QStringLiteral("the upload gave no address"), toast);
        co_return false;
    }
    // Resolved after the last wait; nothing suspends between here and apply, so the node pointer
    // cannot go stale in between.
    const Node* placeholder = target.state ? target.state->document().nodeById(target.placeholder) : nullptr;
    if (!placeholder) {
        failWithToast(target, log, QStringLiteral("the image block is gone"), toast);
        co_return false;
    }
    qDebug().noquote() << QStringLiteral("插入网络图片: ") + address + QStringLiteral(", 分辨率: ") + sizeText(size);
    Transaction transaction = target.state->transaction();
    // A single picture fills the existing block, so the node built here only lends its attributes.
    transaction.updateNode(*placeholder, chosenImageNode(*url, size)->attributes());
    co_return target.state->apply(std::move(transaction)).isApplied();
}

QCoro::Task<bool> insertCloudImages(ImagePlaceholderTarget target, QStringList addresses)
{
    if (addresses.isEmpty())
        co_return false;
    const QString toast = QStringLiteral("无法插入云空间图片，请稍后再试。");
    const QString log = QStringLiteral("无法解析或插入云空间图片");
    auto storage = cloudStorage();
    if (!storage) {
        failWithToast(target, log, QStringLiteral("no cloud storage"), toast);
        co_return false;
    }
    if (refusedWithoutStorageDomain(target, *storage, log))
        co_return false;
    std::vector<NodePtr> nodes;
    for (const QString& address : addresses) {
        // The local copy serves only for measuring; the block stores the given address. One failed
        // fetch ends the insertion with the document unchanged.
        const Result<QString> cached = co_await storage->cacheRemoteImage(address);
        if (!cached.ok()) {
            failWithToast(target, log, cached.error().message, toast);
            co_return false;
        }
        auto probing = probeImageFileSizeInBackground(cached.value());
        const std::optional<QSize> size = co_await std::move(probing);
        // Checked in each round, so the remaining pictures are not fetched for a closed editor.
        if (!target.state) {
            logError(log, QStringLiteral("the editor is gone"));
            co_return false;
        }
        qDebug().noquote() << QStringLiteral("插入云空间图片: ") + address + QStringLiteral(", 分辨率: ") + sizeText(size);
        nodes.push_back(chosenImageNode(address, size));
    }
    if (!replacePlaceholder(target, std::move(nodes))) {
        failWithToast(target, log, QStringLiteral("the image block is gone"), toast);
        co_return false;
    }
    co_return true;
}

} // namespace ltt::editor
