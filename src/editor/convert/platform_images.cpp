/*
 * Turns an image block into each site's picture markup. Baijiahao gets the address as it stands,
 * while the Toutiao and Zhihu converters pass the picture to an upload callback and build the tag
 * from the JSON answer. The helpers that check the answer throw ConversionError; both uploading
 * converters catch that along with whatever the callbacks throw, so a failed upload becomes an
 * empty block with a DroppedImage entry. The address and the callbacks are copied into locals
 * before the first co_await, so neither the node nor the converter is touched after a suspension.
 */
#include "editor/convert/platform_converters.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "editor/core/block_types.h"
#include "editor/core/html_encoder.h"
#include "editor/core/node.h"
#include "workspace/cloud_storage_service.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace ltt::convert {

namespace {

using editor::HtmlEncoder;

// These prefixes go into the log line only; the reason handed to the caller does not carry them.
const QString kToutiaoImageFailed = QStringLiteral("头条内容区图片上传失败：");
const QString kZhihuImageFailed = QStringLiteral("知乎图片上传失败：");

// Works on its own copy, so filling in the default leaves the converter's m_uploads as it was. A
// cacheRemoteImage that is already installed is kept.
PlatformImageUploads withCloudCache(PlatformImageUploads uploads)
{
    if (!uploads.cacheRemoteImage)
        uploads.cacheRemoteImage = cacheWithCloudStorage;
    return uploads;
}

// The value of a field of the upload answer as it goes into the markup, escaped: a text as it
// is, a number in its JSON form.
QString answerField(const Json& data, const char* key)
{
    const auto it = data.find(key);
    // An absent field, null, a boolean, an array or an object is refused, so no tag goes out with
    // a gap in it. A width sent as the number 640 or as the text "640" gives the same 640.
    if (it == data.end() || !(it->is_string() || it->is_number()))
        throw ConversionError(QStringLiteral("the answer's data has no \"%1\"").arg(QLatin1String(key)));
    return HtmlEncoder::escapeAttribute(it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>())
                                                        : QString::fromStdString(it->dump()));
}

// Unlike answerField this neither throws nor escapes: a missing or non-text field gives an empty
// string, and the caller decides whether that is fatal and does the escaping.
QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>()) : QString();
}

// The body in the character set the answer names, UTF-8 when it names none this build knows.
QString decodeAnswerBody(const SiteAnswer& answer)
{
    // Quotes are optional and the name ends at a quote, a semicolon or white space: both
    // charset=gbk and charset="gbk"; q=1 capture gbk.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(answer.contentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        // An unknown name makes the decoder invalid, and control falls through to UTF-8 below.
        if (decoder.isValid())
            return decoder.decode(answer.body);
    }
    return QString::fromUtf8(answer.body);
}

Json parseAnswerObject(const QString& text)
{
    // Text that does not parse becomes a discarded value, which is no object either, so broken
    // JSON and a valid array or number end in the same error.
    Json value = parseJson(text).value_or(Json(Json::value_t::discarded));
    if (!value.is_object())
        throw ConversionError(QStringLiteral("the answer is no JSON object"));
    return value;
}

// The block's text is empty, so the article simply lacks the picture, while the DroppedImage entry
// tells the caller which address was lost and why.
ConvertedBlock droppedImage(const QString& logPrefix, const QString& address, const QString& reason)
{
    logDebug(logPrefix + redactSecrets(reason));
    return ConvertedBlock {QString(), {DroppedImage {address, reason}}};
}

QString exceptionReason(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

QCoro::Task<Result<QString>> cacheWithCloudStorage(QString address)
{
    const auto storage = service<workspace::CloudStorageService>();
    // A missing service is reported as an error result and not thrown, so callers have one kind of
    // failure to check with ok().
    if (!storage)
        co_return ApiError(ErrorCode::Internal, QStringLiteral("no cloud storage service"));
    auto cache = storage->cacheRemoteImage(address, true);
    co_return co_await std::move(cache);
}

// Never suspends; it is a coroutine only because the interface returns a task.
QCoro::Task<ConvertedBlock> BaijiahaoHtmlConverter::convertImage(const editor::Node& node, SiteHeaders) const
{
    const QString address = node.stringAttribute(editor::attrs::kUrl);
    // A block without an address has no picture to lose, so it gives an empty block and no
    // DroppedImage entry. The other two converters do the same.
    if (address.isEmpty())
        co_return ConvertedBlock {};
    co_return ConvertedBlock {QLatin1String("<p class=\"bjh-image-container cant-justify\"><img src=\"")
                                  + HtmlEncoder::escapeAttribute(address) + QLatin1String("\" data-bjh-type=\"IMG\"></p>"),
                              {}};
}

QCoro::Task<ConvertedBlock> ToutiaoHtmlConverter::convertImage(const editor::Node& node, SiteHeaders headers) const
{
    const QString address = node.stringAttribute(editor::attrs::kUrl);
    if (address.isEmpty())
        co_return ConvertedBlock {};
    const PlatformImageUploads uploads = withCloudCache(m_uploads);
    QString failure;
    try {
        // Checked before the picture is fetched, so that no download is made that could not be
        // uploaded afterwards.
        if (!uploads.platformUploadFile)
            throw ConversionError(QStringLiteral("no Toutiao upload service is installed"));
        auto cache = uploads.cacheRemoteImage(address);
        const Result<QString> local = co_await std::move(cache);
        // The error result is turned into an exception here, which gives it the same way out as a
        // thrown transport failure: the catch below and droppedImage.
        if (!local.ok())
            throw ConversionError(QStringLiteral("the picture could not be fetched: ") + local.error().message);
        auto upload = uploads.platformUploadFile(QString::fromLatin1(kToutiaoImageUploadPath), std::move(headers), local.value());
        const SiteAnswer answer = co_await std::move(upload);
        // The status is not read: the site answers errors with a status of its own choosing,
        // and a complete data object is a stored picture whatever it says.
        const Json body = parseAnswerObject(QString::fromUtf8(answer.body));
        const auto data = body.find("data");
        if (data == body.end() || !data->is_object())
            throw ConversionError(QStringLiteral("the answer holds no data (HTTP %1)").arg(answer.status));
        // All four fields are required; if one is missing, answerField throws and the picture is
        // dropped even though the upload itself went through. The values come back escaped and go
        // into the tag as they are.
        const QString url = answerField(*data, "image_url");
        const QString uri = answerField(*data, "image_uri");
        const QString width = answerField(*data, "image_width");
        const QString height = answerField(*data, "image_height");
        co_return ConvertedBlock {QLatin1String("<div class=\"pgc-img\"><img src=\"") + url
                                      + QLatin1String("\" class=\"\" image_type=\"\" mime_type=\"\" web_uri=\"") + uri
                                      + QLatin1String("\" img_width=\"") + width + QLatin1String("\" img_height=\"") + height
                                      + QLatin1String("\"><p class=\"pgc-img-caption\"></p></div>"),
                                  {}};
    } catch (const std::exception& error) {
        failure = exceptionReason(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // Reached only after a catch, because the successful path returns inside the try block.
    co_return droppedImage(kToutiaoImageFailed, address, failure);
}

QCoro::Task<ConvertedBlock> ZhihuHtmlConverter::convertImage(const editor::Node& node, SiteHeaders headers) const
{
    const QString address = node.stringAttribute(editor::attrs::kUrl);
    if (address.isEmpty())
        co_return ConvertedBlock {};
    // A plain copy is enough: this path hands over the address itself and never calls
    // cacheRemoteImage, so no default has to be filled in.
    const PlatformImageUploads uploads = m_uploads;
    QString failure;
    try {
        if (!uploads.uploadZhihuImage)
            throw ConversionError(QStringLiteral("no Zhihu image service is installed"));
        auto upload = uploads.uploadZhihuImage(address, std::move(headers));
        const SiteAnswer answer = co_await std::move(upload);
        const Json record = parseAnswerObject(decodeAnswerBody(answer));
        const QString original = textOf(record, "original_src");
        // Only original_src is required. An absent watermark_src leaves its attribute empty and
        // the picture still goes out. The status serves the message alone, as with Toutiao.
        if (original.isEmpty())
            throw ConversionError(QStringLiteral("the image record has no original_src (HTTP %1)").arg(answer.status));
        const QString source = HtmlEncoder::escapeAttribute(original);
        co_return ConvertedBlock {QLatin1String("<img src =\"") + source + QLatin1String("\" data-original-src=\"") + source
                                      + QLatin1String("\" data-watermark-src=\"")
                                      + HtmlEncoder::escapeAttribute(textOf(record, "watermark_src")) + QLatin1String("\"> "),
                                  {}};
    } catch (const std::exception& error) {
        failure = exceptionReason(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    co_return droppedImage(kZhihuImageFailed, address, failure);
}

} // namespace ltt::convert
