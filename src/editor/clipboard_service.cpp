/*
 * Carries text, HTML, a link, the app's own JSON and an image between the system clipboard and a
 * plain data struct. Reading fills only the parts that are both asked for and present, while
 * writing offers all given parts together as one clipboard entry. Both directions share the image
 * format list and the MIME naming, so an image written here is found again on reading.
 */
#include "editor/clipboard_service.h"

#include "core/service_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace ltt::editor {

namespace {

// The order is a preference: reading stops at the first format on offer, so png wins over jpeg.
const QStringList& imageFormats()
{
    static const QStringList formats {QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("gif")};
    return formats;
}

} // namespace

bool isClipboardImageFormat(const QString& format)
{
    return imageFormats().contains(format);
}

QString imageMimeType(const QString& format)
{
    return QStringLiteral("image/") + format;
}

ClipboardServiceData ClipboardService::getData(ClipboardParts parts) const
{
    ClipboardServiceData data;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return data;
    if (parts.testFlag(ClipboardPart::plainText) && mime->hasText())
        data.plainText = mime->text();
    if (parts.testFlag(ClipboardPart::html) && mime->hasHtml())
        data.html = mime->html();
    // Of several URLs only the first is kept.
    if (parts.testFlag(ClipboardPart::uri) && mime->hasUrls() && !mime->urls().isEmpty())
        data.uri = mime->urls().front().toString();
    if (parts.testFlag(ClipboardPart::inAppJson) && mime->hasFormat(QLatin1String(kInAppJsonMimeType)))
        data.inAppJson = QString::fromUtf8(mime->data(QLatin1String(kInAppJsonMimeType)));
    if (!parts.testFlag(ClipboardPart::image))
        return data;
    for (const QString& format : imageFormats()) {
        if (!mime->hasFormat(imageMimeType(format)))
            continue;
        const QByteArray bytes = mime->data(imageMimeType(format));
        // A format that is offered but delivers no data still yields an image, with its format set
        // and no bytes; setData leaves such an image out.
        data.image = ClipboardImage {format, bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes)};
        break;
    }
    return data;
}

Status ClipboardService::setData(const ClipboardServiceData& data)
{
    // Checked before anything is built, so a refused image leaves the clipboard as it was.
    if (data.image && data.image->bytes && !data.image->bytes->isEmpty() && !isClipboardImageFormat(data.image->format))
        return ApiError(ErrorCode::Internal, QStringLiteral("unsupported image format: ") + data.image->format);
    auto* mime = new QMimeData;
    if (data.plainText)
        mime->setText(*data.plainText);
    if (data.html)
        mime->setHtml(*data.html);
    if (data.uri)
        mime->setUrls({QUrl(*data.uri)});
    if (data.inAppJson)
        mime->setData(QLatin1String(kInAppJsonMimeType), data.inAppJson->toUtf8());
    if (data.image && data.image->bytes && !data.image->bytes->isEmpty())
        mime->setData(imageMimeType(data.image->format), *data.image->bytes);
    // The clipboard takes ownership of the object and drops its former contents, even when no part
    // was set.
    QGuiApplication::clipboard()->setMimeData(mime);
    return okStatus();
}

std::shared_ptr<ClipboardService> clipboardService()
{
    auto& registry = ServiceRegistry::instance();
    // Asked on every call, so a service registered later takes over from the shared fallback
    // below.
    if (registry.isRegistered<ClipboardService>())
        return registry.get<ClipboardService>();
    static const auto own = std::make_shared<ClipboardService>();
    return own;
}

} // namespace ltt::editor
