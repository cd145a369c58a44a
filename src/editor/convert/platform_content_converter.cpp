/*
 * Holds what the platform converters share: HTML escaping, the reading of a block's marks and the
 * dispatch from a node's type to the operation for it. convertBlock awaits the image operation and
 * wraps the text of the others in a block without dropped images.
 */
#include "editor/convert/platform_content_converter.h"

#include "editor/core/block_types.h"
#include "editor/core/node.h"

namespace ltt::convert {

// Stored as UTF-8, which message() decodes again.
ConversionError::ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}

// One pass over the source means an "&" that was just written is never escaped again: "a<b"
// becomes "a&lt;b", not "a&amp;lt;b".
QString escapeHtml(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#x27;"); break;
        case '/': out += QLatin1String("&#x2F;"); break;
        default: out += c;
        }
    }
    return out;
}

QString droppedImagesNotice(int count)
{
    return QStringLiteral("%1 张图片未能上传，已从正文略去").arg(count);
}

BlockMarks blockMarks(const editor::Node& node)
{
    BlockMarks marks;
    const editor::Delta* delta = node.delta();
    if (!delta || delta->ops().empty())
        return marks;
    const Json& attributes = delta->ops().front().attributes;
    if (!attributes.is_object())
        return marks;
    // Only a JSON true sets a mark; a missing key, null, 1 or "true" does not.
    auto flag = [&](const char* key) {
        const auto it = attributes.find(key);
        return it != attributes.end() && *it == Json(true);
    };
    marks.bold = flag(editor::attrs::kBold);
    marks.italic = flag(editor::attrs::kItalic);
    marks.underline = flag(editor::attrs::kUnderline);
    marks.strikethrough = flag(editor::attrs::kStrikethrough);
    // The type check has to precede get_ref, which throws for a value that is not a string.
    if (const auto it = attributes.find(editor::attrs::kHref); it != attributes.end() && it->is_string())
        marks.link = QString::fromStdString(it->get_ref<const std::string&>());
    return marks;
}

PlatformContentConverter::~PlatformContentConverter() = default;

// List items have no branch of their own: a run of them goes to convertBulletedList or
// convertNumberedList, and a single one passed here ends in convertOtherBlock with empty text.
QCoro::Task<ConvertedBlock> PlatformContentConverter::convertBlock(const editor::Node& node, SiteHeaders headers) const
{
    namespace blocks = editor::blocks;
    const QString& type = node.type();
    if (type == blocks::kImage) {
        // QCoro tasks start at once, so convertImage runs up to its first suspension while the
        // node is still sure to be alive.
        auto image = convertImage(node, std::move(headers));
        auto converted = co_await std::move(image);
        co_return converted;
    }
    QString text;
    if (type == blocks::kParagraph)
        text = convertParagraph(node);
    else if (type == blocks::kHeading)
        text = convertHeading(node);
    else if (type == blocks::kTodoList)
        text = convertTodoList();
    else if (type == blocks::kQuote)
        text = convertQuote(node);
    else if (type == blocks::kTable)
        text = convertTable(node);
    else if (type == blocks::kToggleList)
        text = convertToggleList();
    else if (type == blocks::kDivider)
        text = convertDivider();
    else if (type == blocks::kCode)
        text = convertCode(node);
    else
        text = convertOtherBlock();
    co_return ConvertedBlock {std::move(text), {}};
}

} // namespace ltt::convert
