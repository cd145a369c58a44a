/*
 * Writes a document, or a chosen list of blocks, as HTML. encodeBlocks goes through sibling blocks
 * and adds the list tags around them, while encodeNode hands each block to the encoder registered
 * for its type. Those encoders call back into encodeText for the block's inline text and
 * encodeChildren for its nested blocks, which leads to encodeBlocks again, so the output is built
 * by recursion over the node tree. Text and attribute values taken from the document are escaped
 * before they are placed in the markup.
 */
#include "editor/core/html_encoder.h"

#include "editor/core/block_types.h"
#include "editor/core/table_editing.h"

#include <map>
#include <string_view>

namespace ltt::editor {

namespace {

QString textBlock(const Node& node, const HtmlEncoder& encoder, const QString& tag)
{
    QString html = QLatin1Char('<') + tag + HtmlEncoder::blockAttributes(node) + QLatin1Char('>');
    if (const Delta* delta = node.delta())
        html += encoder.encodeText(*delta);
    html += QStringLiteral("</") + tag + QLatin1Char('>');
    return html;
}

// A block whose children are not nested in HTML: they follow it.
QString textBlockThenChildren(const Node& node, const HtmlEncoder& encoder, const QString& tag)
{
    return textBlock(node, encoder, tag) + encoder.encodeChildren(node);
}

// Writes only the li element; the ul or ol around it comes from encodeBlocks. Children go inside
// the li, so a nested list ends up within its parent item. The prefix is inserted as ready markup
// and is not escaped.
QString listItem(const Node& node, const HtmlEncoder& encoder, const QString& prefix)
{
    QString html = QStringLiteral("<li") + HtmlEncoder::blockAttributes(node) + QLatin1Char('>') + prefix;
    if (const Delta* delta = node.delta())
        html += encoder.encodeText(*delta);
    html += encoder.encodeChildren(node);
    html += QStringLiteral("</li>");
    return html;
}

// Writes the full grid of rows by columns, whatever the order of the child cells. A position
// without a cell still gets an empty td, so later cells keep their column.
QString table(const Node& node, const HtmlEncoder& encoder)
{
    const int rows = tableRowCount(node);
    const int columns = tableColumnCount(node);
    std::map<std::pair<int, int>, const Node*> grid;
    for (const NodePtr& child : node.children()) {
        // Children without a cell position are left out, and when two cells claim the same
        // position the first one is kept.
        if (auto at = cellPosition(*child); at && !grid.count(*at))
            grid[*at] = child.get();
    }
    QString html = QStringLiteral("<table><tbody>");
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < columns; ++column) {
            html += QStringLiteral("<td>");
            if (auto it = grid.find({row, column}); it != grid.end())
                html += encoder.encodeChildren(*it->second);
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table>");
    return html;
}

} // namespace

HtmlEncoder::HtmlEncoder()
{
    auto encodeTextBlock = [](const QString& tag) {
        // The tag is captured by value because the returned encoder is stored and runs long after
        // this call has ended.
        return [tag](const Node& node, const HtmlEncoder& encoder) { return textBlockThenChildren(node, encoder, tag); };
    };
    setBlockEncoder(blocks::kPage, [](const Node& node, const HtmlEncoder& encoder) { return encoder.encodeChildren(node); });
    setBlockEncoder(blocks::kTableCell, [](const Node& node, const HtmlEncoder& encoder) { return encoder.encodeChildren(node); });
    setBlockEncoder(blocks::kParagraph, encodeTextBlock(QStringLiteral("p")));
    setBlockEncoder(blocks::kHeading, [](const Node& node, const HtmlEncoder& encoder) {
        const Json& level = node.attribute(attrs::kLevel);
        // Keeps the tag within h1 to h6: level 0 gives h1, level 9 gives h6, and a level that is
        // missing or not a number gives h1.
        const int n = level.is_number() ? std::clamp(level.get<int>(), 1, 6) : 1;
        return textBlockThenChildren(node, encoder, QStringLiteral("h%1").arg(n));
    });
    setBlockEncoder(blocks::kBulletedList, [](const Node& node, const HtmlEncoder& encoder) {
        return listItem(node, encoder, QString());
    }, QStringLiteral("ul"));
    setBlockEncoder(blocks::kNumberedList, [](const Node& node, const HtmlEncoder& encoder) {
        return listItem(node, encoder, QString());
    }, QStringLiteral("ol"));
    setBlockEncoder(blocks::kTodoList, [](const Node& node, const HtmlEncoder& encoder) {
        // Only a JSON true counts as checked; a missing attribute, or a string such as "true",
        // gives an open box.
        const bool checked = node.attribute(attrs::kChecked) == Json(true);
        return listItem(node, encoder,
                        checked ? QStringLiteral("<input type=\"checkbox\" disabled checked> ")
                                : QStringLiteral("<input type=\"checkbox\" disabled> "));
    }, QStringLiteral("ul"));
    // The block attributes go on the blockquote and the text into an inner p. Unlike those of a
    // paragraph, the children stay inside the closing tag, so nested blocks remain part of the
    // quote.
    setBlockEncoder(blocks::kQuote, [](const Node& node, const HtmlEncoder& encoder) {
        return QStringLiteral("<blockquote") + blockAttributes(node) + QStringLiteral("><p>")
            + (node.delta() ? encoder.encodeText(*node.delta()) : QString()) + QStringLiteral("</p>")
            + encoder.encodeChildren(node) + QStringLiteral("</blockquote>");
    });
    setBlockEncoder(blocks::kDivider, [](const Node&, const HtmlEncoder&) { return QStringLiteral("<hr>"); });
    setBlockEncoder(blocks::kCode, [](const Node& node, const HtmlEncoder&) {
        const QString language = node.stringAttribute(attrs::kLanguage);
        QString html = language.isEmpty() ? QStringLiteral("<pre><code>")
                                          : QStringLiteral("<pre><code class=\"language-%1\">").arg(escapeAttribute(language));
        // Uses the plain text, so inline formatting is dropped, and line breaks stay as they are
        // because pre preserves them. encodeText would turn them into br elements.
        return html + escapeText(node.plainText()) + QStringLiteral("</code></pre>");
    });
    setBlockEncoder(blocks::kImage, [](const Node& node, const HtmlEncoder&) {
        const QString url = node.stringAttribute(attrs::kUrl);
        // An image without a URL writes nothing at all, rather than an img with an empty source.
        if (url.isEmpty())
            return QString();
        QString html = QStringLiteral("<img src=\"%1\" alt=\"\"").arg(escapeAttribute(url));
        if (const Json& width = node.attribute(attrs::kWidth); width.is_number())
            html += QStringLiteral(" width=\"%1\"").arg(qRound(width.get<double>()));
        return html + QLatin1Char('>');
    });
    setBlockEncoder(blocks::kTable, table);
    setBlockEncoder(blocks::kCallout, [](const Node& node, const HtmlEncoder& encoder) {
        return QStringLiteral("<div class=\"callout\">") + textBlock(node, encoder, QStringLiteral("p"))
            + encoder.encodeChildren(node) + QStringLiteral("</div>");
    });
    // The AI blocks are working surfaces of the editor, not content.
    setBlockEncoder(blocks::kAiAssistant, [](const Node&, const HtmlEncoder&) { return QString(); });
    setBlockEncoder(blocks::kAiImageGenerator, [](const Node&, const HtmlEncoder&) { return QString(); });
}

// The list tag is what makes encodeBlocks group blocks of this type. An encoder that writes li
// elements needs ul or ol here, or its items end up outside any list.
void HtmlEncoder::setBlockEncoder(const QString& type, BlockEncoder encoder, const QString& listTag)
{
    m_encoders.insert(type, Entry{std::move(encoder), listTag});
}

QString HtmlEncoder::encode(const Document& document) const
{
    return encodeChildren(document.root());
}

// Neighbouring blocks with the same list tag share one list. A bulleted item, a to-do item and a
// numbered item give one ul with two li, then an ol with one, since the first two types both use
// ul. A block with no list tag closes the open list.
QString HtmlEncoder::encodeBlocks(const std::vector<const Node*>& nodes) const
{
    QString html;
    QString openList;
    for (const Node* node : nodes) {
        auto it = m_encoders.constFind(node->type());
        const QString listTag = it == m_encoders.constEnd() ? QString() : it->listTag;
        // The old list has to be closed before the new one is opened, and both before the block
        // itself is written. Two empty tags compare equal, so ordinary blocks in a row add
        // nothing.
        if (listTag != openList) {
            if (!openList.isEmpty())
                html += QStringLiteral("</") + openList + QLatin1Char('>');
            if (!listTag.isEmpty())
                html += QLatin1Char('<') + listTag + QLatin1Char('>');
            openList = listTag;
        }
        html += encodeNode(*node);
    }
    // A list that runs up to the last block has no following block to close it.
    if (!openList.isEmpty())
        html += QStringLiteral("</") + openList + QLatin1Char('>');
    return html;
}

// For a list type the result is a bare li, so callers that need valid lists go through
// encodeBlocks.
QString HtmlEncoder::encodeNode(const Node& node) const
{
    auto it = m_encoders.constFind(node.type());
    if (it != m_encoders.constEnd())
        return it->encoder(node, *this);
    // A type without an encoder shows its text and its children.
    return (node.hasText() ? textBlock(node, *this, QStringLiteral("p")) : QString()) + encodeChildren(node);
}

QString HtmlEncoder::encodeChildren(const Node& node) const
{
    std::vector<const Node*> children;
    children.reserve(node.children().size());
    for (const NodePtr& child : node.children())
        children.push_back(child.get());
    return encodeBlocks(children);
}

// Each run is written on its own with all its tags opened and closed, so two bold runs in a row
// give two strong elements and tags never overlap across runs.
QString HtmlEncoder::encodeText(const Delta& delta) const
{
    QString html;
    for (const TextRun& run : delta.runs()) {
        // A run that consists of just the embed character has no text to show and is skipped.
        if (run.text == QString(QChar(Delta::kEmbedCharacter)))
            continue;
        QString open;
        QString close;
        auto wrap = [&](const QString& start, const QString& end) {
            open += start;
            // Opening tags are appended and closing tags prepended, which keeps them nested: a
            // bold italic run opens strong, em and closes em, strong. The order of the wrap calls
            // below therefore sets the nesting, with the link outermost and the styled span
            // innermost.
            close.prepend(end);
        };
        const QString href = run.attribute(attrs::kHref).is_string()
            ? toQString(run.attribute(attrs::kHref).get_ref<const std::string&>()) : QString();
        // A link that isSafeLink refuses loses only its a element; the text and its other
        // formatting are still written.
        if (!href.isEmpty() && isSafeLink(href))
            wrap(QStringLiteral("<a href=\"%1\">").arg(escapeAttribute(href)), QStringLiteral("</a>"));
        if (run.attribute(attrs::kBold) == Json(true))
            wrap(QStringLiteral("<strong>"), QStringLiteral("</strong>"));
        if (run.attribute(attrs::kItalic) == Json(true))
            wrap(QStringLiteral("<em>"), QStringLiteral("</em>"));
        if (run.attribute(attrs::kUnderline) == Json(true))
            wrap(QStringLiteral("<u>"), QStringLiteral("</u>"));
        if (run.attribute(attrs::kStrikethrough) == Json(true))
            wrap(QStringLiteral("<s>"), QStringLiteral("</s>"));
        if (run.attribute(attrs::kCode) == Json(true))
            wrap(QStringLiteral("<code>"), QStringLiteral("</code>"));
        QStringList style;
        auto colorOf = [&](const char* key) {
            const Json& value = run.attribute(key);
            // A colour that is not a string, or that cssColor cannot read, becomes an empty
            // string, and its style entry is then left out.
            return value.is_string() ? cssColor(toQString(value.get_ref<const std::string&>())) : QString();
        };
        if (const QString color = colorOf(attrs::kFontColor); !color.isEmpty())
            style << QStringLiteral("color: ") + color;
        if (const QString color = colorOf(attrs::kBgColorInline); !color.isEmpty())
            style << QStringLiteral("background-color: ") + color;
        // The name is placed between single quotes, so any single quote within it is removed to
        // keep it from ending the CSS string early.
        if (const Json& family = run.attribute(attrs::kFontFamily); family.is_string() && !family.get_ref<const std::string&>().empty())
            style << QStringLiteral("font-family: '%1'").arg(toQString(family.get<std::string>()).remove(QLatin1Char('\'')));
        if (!style.isEmpty())
            wrap(QStringLiteral("<span style=\"%1\">").arg(escapeAttribute(style.join(QStringLiteral("; ")))), QStringLiteral("</span>"));
        // Line breaks are replaced after escaping; the other way round, the br elements would
        // themselves be escaped and show up as text.
        html += open + escapeText(run.text).replace(QLatin1Char('\n'), QStringLiteral("<br>")) + close;
    }
    return html;
}

// Only the listed values are written, and other values are ignored. Each attribute starts with its
// own space, so callers append the result directly to the tag name.
QString HtmlEncoder::blockAttributes(const Node& node)
{
    QString html;
    const QString align = node.stringAttribute(attrs::kAlign);
    if (align == QLatin1String("left") || align == QLatin1String("center") || align == QLatin1String("right"))
        html += QStringLiteral(" style=\"text-align: %1\"").arg(align);
    const QString direction = node.stringAttribute(attrs::kTextDirection);
    if (direction == QLatin1String("rtl") || direction == QLatin1String("ltr"))
        html += QStringLiteral(" dir=\"%1\"").arg(direction);
    return html;
}

QString HtmlEncoder::escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// Escapes both kinds of quote, so the result fits in an attribute quoted either way. The quotes
// come after escapeText, which would otherwise turn the ampersand of each new reference into
// another reference.
QString HtmlEncoder::escapeAttribute(const QString& text)
{
    QString out = escapeText(text);
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

namespace {

// The scheme as a URL parser reads it, without parsing the rest: what comes before the first
// ":", a letter and then letters, digits, "+", "-" or "."; anything else first means none.
char16_t codeUnit(QChar c)
{
    return c.unicode();
}

char16_t codeUnit(char c)
{
    // Going through unsigned char keeps a byte such as 0xC3 at 0x00C3; where char is signed, a
    // direct conversion would give 0xFFC3.
    return char16_t(static_cast<unsigned char>(c));
}

bool isLeadingSpace(QChar c)
{
    return c.isSpace();
}

bool isLeadingSpace(char c)
{
    // The range from tab to carriage return covers tab, line feed, vertical tab, form feed and
    // carriage return. Comparing directly keeps the result independent of the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The scheme as a URL parser reads it, without parsing the rest: what comes before the first
// ":", a letter and then letters, digits, "+", "-" or "."; anything else first means none.
template <typename Text>
bool hasSafeLinkScheme(const Text& text)
{
    const qsizetype size = qsizetype(text.size());
    qsizetype begin = 0;
    while (begin < size && isLeadingSpace(text[begin]))
        ++begin;
    qsizetype colon = -1;
    for (qsizetype i = begin; i < size; ++i) {
        const char16_t c = codeUnit(text[i]);
        if (c == u':') {
            colon = i;
            break;
        }
        // Setting this bit turns A to Z into a to z and moves no other character into that range,
        // so one comparison covers both cases.
        const char16_t lower = c | 0x20;
        const bool letter = lower >= u'a' && lower <= u'z';
        const bool later = c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
        if (!letter && !(later && i > begin))
            return false;
    }
    // Covers both a missing colon, where colon is still -1, and a colon that comes first and
    // leaves the scheme empty.
    if (colon <= begin)
        return false;
    const auto schemeIs = [&](std::string_view name) {
        if (colon - begin != qsizetype(name.size()))
            return false;
        for (qsizetype i = 0; i < qsizetype(name.size()); ++i) {
            if ((codeUnit(text[begin + i]) | 0x20) != char16_t(name[size_t(i)]))
                return false;
        }
        return true;
    };
    return schemeIs("http") || schemeIs("https") || schemeIs("mailto");
}

} // namespace

bool HtmlEncoder::isSafeLink(const QString& href)
{
    return hasSafeLinkScheme(QStringView(href));
}

bool HtmlEncoder::isSafeLink(std::string_view href)
{
    return hasSafeLinkScheme(href);
}

// Opaque colours become #rrggbb, with each channel padded to two hex digits, so 10 gives 0a.
// Others become rgba() with alpha scaled from 0–255 to 0–1, so 128 gives 0.502. Unreadable input
// gives an empty string.
QString HtmlEncoder::cssColor(const QString& argb)
{
    int a = 0, r = 0, g = 0, b = 0;
    if (!parseArgbColorText(argb, &a, &r, &g, &b))
        return {};
    if (a == 255)
        return QStringLiteral("#%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0'));
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(r).arg(g).arg(b).arg(QString::number(a / 255.0, 'g', 4));
}

QString documentToHtml(const Document& document)
{
    return HtmlEncoder().encode(document);
}

// Builds an encoder with the standard block types for this one call, so encoders added to another
// HtmlEncoder have no effect here.
QString nodesToHtml(const std::vector<const Node*>& nodes)
{
    return HtmlEncoder().encodeBlocks(nodes);
}

} // namespace ltt::editor
