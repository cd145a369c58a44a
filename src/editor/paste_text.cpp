/*
 * Finds web addresses in pasted text and builds linked paragraphs from them. webAddressRanges does
 * the matching; the single-address check and the line conversion rest on its offsets, and
 * plainTextParagraphs runs the conversion line by line.
 */
#include "editor/paste_text.h"

#include "editor/core/block_types.h"

#include <QRegularExpression>

namespace ltt::editor {

namespace {

const QRegularExpression& webAddressPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("https?://(?:www\\.)?[a-zA-Z0-9\\-\\.]+\\.[a-zA-Z]{2,}(?:/[^\\s]*)?"));
    return pattern;
}

bool isChinesePunctuation(QChar c)
{
    // The numeric range adds the fullwidth forms of ASCII "!" to "~", letters and digits included.
    static const QString marks = QStringLiteral("。，、；：！？）】」』》〉”’…—～·（【「『《〈“‘");
    return marks.contains(c) || (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E);
}

} // namespace

std::vector<LinkRange> webAddressRanges(const QString& text)
{
    std::vector<LinkRange> ranges;
    auto it = webAddressPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        int length = int(match.capturedLength());
        const QStringView address = QStringView(text).mid(match.capturedStart(), length);
        for (int i = 0; i < length; ++i) {
            if (isChinesePunctuation(address[i])) {
                length = i;
                break;
            }
        }
        if (!webAddressPattern().match(address.left(length)).hasMatch())
            continue;
        ranges.push_back({int(match.capturedStart()), length});
    }
    return ranges;
}

bool isSingleWebAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    const std::vector<LinkRange> ranges = webAddressRanges(trimmed);
    return ranges.size() == 1 && ranges.front().offset == 0 && ranges.front().length == trimmed.size();
}

Delta lineToDelta(const QString& line)
{
    Delta delta;
    int at = 0;
    for (const LinkRange& range : webAddressRanges(line)) {
        if (range.offset > at)
            delta.insert(line.mid(at, range.offset - at));
        const QString address = line.mid(range.offset, range.length);
        delta.insert(address, Json {{attrs::kHref, address.toStdString()}});
        at = range.offset + range.length;
    }
    if (at < line.size())
        delta.insert(line.mid(at));
    return delta;
}

std::vector<NodePtr> plainTextParagraphs(const QString& text)
{
    std::vector<NodePtr> paragraphs;
    // Empty parts are kept, so "a\n\nb" gives three paragraphs and an empty text gives one empty
    // paragraph.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        paragraphs.push_back(paragraphNode(lineToDelta(line)));
    }
    return paragraphs;
}

} // namespace ltt::editor
