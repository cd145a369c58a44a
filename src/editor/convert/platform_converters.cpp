/*
 * Writes document blocks as the HTML dialects of Baijiahao, Toutiao and Zhihu, or as plain text.
 * For HTML, publishedText supplies the raw text, escapeHtml makes it markup-free, and the marks
 * from blockMarks are then wrapped around it as tags. That order matters, since escaping
 * afterwards would destroy the tags. The plain text converter uses publishedText directly, without
 * escaping or marks.
 */
#include "editor/convert/platform_converters.h"

#include "core/logging.h"
#include "editor/convert/platform_markup.h"
#include "editor/core/block_types.h"
#include "editor/core/html_encoder.h"
#include "editor/core/node.h"

#include <QUrl>

#include <algorithm>

namespace ltt::convert {

namespace {

// Two spaces before data-source, as the Baijiahao and Toutiao editors write their own links.
const QString kPgcLinkOpening = QStringLiteral(
    "<a class='pgc-link' data-content='mp'  data-source='outerLink' rel='noopener noreferrer' target='_blank' href=\"");

// `itemText` has to return finished HTML, as nothing is escaped here. No items give an empty
// string, so the caller's list tags end up around nothing.
QString listItems(const std::vector<const editor::Node*>& items, QString (*itemText)(const editor::Node&))
{
    QString html;
    for (const editor::Node* item : items)
        html += QLatin1String("<li>") + itemText(*item) + QLatin1String("</li>");
    return html;
}

// Each item ends its own line and gets no bullet or number, so both kinds of list look the same in
// plain text.
QString plainLines(const std::vector<const editor::Node*>& items)
{
    QString text;
    for (const editor::Node* item : items)
        text += publishedText(*item) + QLatin1Char('\n');
    return text;
}

} // namespace

// Joins the inserts and leaves out embeds; a node without a delta gives an empty text. The result
// is unescaped, so callers that build HTML must escape it.
QString publishedText(const editor::Node& node)
{
    const editor::Delta* delta = node.delta();
    if (!delta)
        return {};
    QString text;
    for (const editor::DeltaOp& op : delta->ops()) {
        if (!op.isEmbed())
            text += op.text;
    }
    return text;
}

// An empty result means either no link or a refused one, and callers then write no anchor at all.
// Otherwise the address is already escaped for a quoted attribute and must not be escaped again.
QString publishableLink(const BlockMarks& marks)
{
    if (marks.link.isEmpty())
        return {};
    if (!editor::HtmlEncoder::isSafeLink(marks.link)) {
        // The scheme only: the rest of the address is the document's business.
        logWarn(QStringLiteral("[Convert] a link of scheme \"%1\" is published as plain text")
                    .arg(QUrl(marks.link.trimmed()).scheme().left(20)));
        return {};
    }
    return editor::HtmlEncoder::escapeAttribute(marks.link);
}

// ---- Baijiahao and Toutiao

QString RichMarkHtmlConverter::applyRichMarks(const QString& inner, const BlockMarks& marks)
{
    // Each mark wraps what is there so far, so the link is innermost and the strike-through
    // outermost: a bold, struck "x" becomes <s><strong>x</strong></s>. `inner` must already be
    // escaped.
    QString html = inner;
    if (const QString link = publishableLink(marks); !link.isEmpty())
        html = kPgcLinkOpening + link + QLatin1String("\">") + html + QLatin1String("</a>");
    if (marks.bold)
        html = QLatin1String("<strong>") + html + QLatin1String("</strong>");
    if (marks.italic)
        html = QLatin1String("<em>") + html + QLatin1String("</em>");
    if (marks.underline)
        html = QLatin1String("<u>") + html + QLatin1String("</u>");
    if (marks.strikethrough)
        html = QLatin1String("<s>") + html + QLatin1String("</s>");
    return html;
}

QString RichMarkHtmlConverter::richText(const editor::Node& node)
{
    return applyRichMarks(escapeHtml(publishedText(node)), blockMarks(node));
}

QString RichMarkHtmlConverter::convertParagraph(const editor::Node& node) const
{
    return QLatin1String("<p>") + richText(node) + QLatin1String("</p>");
}

// Quotes carry their text only: unlike paragraphs they bypass richText, so marks and links are not
// written.
QString RichMarkHtmlConverter::convertQuote(const editor::Node& node) const
{
    return QLatin1String("<blockquote class=\"pgc-blockquote-abstract\"><p>") + escapeHtml(publishedText(node))
        + QLatin1String("</p></blockquote>");
}

QString RichMarkHtmlConverter::convertDivider() const
{
    return QStringLiteral("<hr>");
}

QString RichMarkHtmlConverter::convertCode(const editor::Node& node) const
{
    // Both editors highlight only what they are told is javascript, whatever the code is.
    return QLatin1String("<pre language=\"javascript\" code_block=\"true\"><code>") + escapeHtml(publishedText(node))
        + QLatin1String("</code></pre>");
}

QString RichMarkHtmlConverter::convertBulletedList(const std::vector<const editor::Node*>& items) const
{
    return QLatin1String("<ul>") + listItems(items, &richText) + QLatin1String("</ul>");
}

// Numbering begins at 1 for every run; numbers stored in the items are not consulted.
QString RichMarkHtmlConverter::convertNumberedList(const std::vector<const editor::Node*>& items) const
{
    return QLatin1String("<ol start=\"1\">") + listItems(items, &richText) + QLatin1String("</ol>");
}

// The heading's own level is not read, so every heading comes out as h3; ToutiaoHtmlConverter does
// the same with h1.
QString BaijiahaoHtmlConverter::convertHeading(const editor::Node& node) const
{
    return QLatin1String("<h3 data-diagnose-id=\"") + QLatin1String(kHeadingDiagnoseId) + QLatin1String("\" >")
        + richText(node) + QLatin1String("</h3>");
}

ToutiaoHtmlConverter::ToutiaoHtmlConverter(PlatformImageUploads uploads) : m_uploads(std::move(uploads)) {}

QString ToutiaoHtmlConverter::convertHeading(const editor::Node& node) const
{
    return QLatin1String("<h1 spellcheck=\"false\" class=\"pgc-h-arrow-right\" >") + richText(node) + QLatin1String("</h1>");
}

// ---- Zhihu

ZhihuHtmlConverter::ZhihuHtmlConverter(PlatformImageUploads uploads) : m_uploads(std::move(uploads)) {}

// Only link, bold and italic are written for Zhihu; underline and strike-through are left out and
// their text stays. As with the rich marks, the link is innermost.
QString ZhihuHtmlConverter::applySimpleMarks(const QString& inner, const BlockMarks& marks)
{
    QString html = inner;
    if (const QString link = publishableLink(marks); !link.isEmpty())
        html = QLatin1String("<a href=\"") + link + QLatin1String("\">") + html + QLatin1String("</a>");
    if (marks.bold)
        html = QLatin1String("<b>") + html + QLatin1String("</b>");
    if (marks.italic)
        html = QLatin1String("<i>") + html + QLatin1String("</i>");
    return html;
}

QString ZhihuHtmlConverter::simpleText(const editor::Node& node)
{
    return applySimpleMarks(escapeHtml(publishedText(node)), blockMarks(node));
}

QString ZhihuHtmlConverter::convertParagraph(const editor::Node& node) const
{
    return QLatin1String("<p>") + simpleText(node) + QLatin1String("</p>");
}

// The size follows how deep the node sits, not a level attribute: one ancestor gives h1, two give
// h2, and five are clamped to h2.
QString ZhihuHtmlConverter::convertHeading(const editor::Node& node) const
{
    // Zhihu has two heading sizes; a heading outside any document still gets the larger one.
    const int level = std::clamp(int(node.ancestors().size()), 1, 2);
    return QStringLiteral("<h%1>").arg(level) + simpleText(node) + QStringLiteral("</h%1>").arg(level);
}

// Goes through simpleText, so a quote keeps its link, bold and italic here, unlike in
// RichMarkHtmlConverter.
QString ZhihuHtmlConverter::convertQuote(const editor::Node& node) const
{
    return QLatin1String("<blockquote>") + simpleText(node) + QLatin1String("</blockquote>");
}

QString ZhihuHtmlConverter::convertDivider() const
{
    return QStringLiteral("<hr />");
}

QString ZhihuHtmlConverter::convertCode(const editor::Node& node) const
{
    // A block left on automatic detection stores no language (absent or null).
    const QString language = node.stringAttribute(editor::attrs::kLanguage);
    // The code is escaped as text and the language as an attribute value, since both come from the
    // document. Marks are not applied to code.
    const QString code = escapeHtml(publishedText(node));
    if (language.isEmpty())
        return QLatin1String("<pre>") + code + QLatin1String("</pre>");
    return QLatin1String("<pre lang=\"") + editor::HtmlEncoder::escapeAttribute(language) + QLatin1String("\">") + code
        + QLatin1String("</pre>");
}

QString ZhihuHtmlConverter::convertBulletedList(const std::vector<const editor::Node*>& items) const
{
    return QLatin1String("<ul>") + listItems(items, &simpleText) + QLatin1String("</ul>");
}

QString ZhihuHtmlConverter::convertNumberedList(const std::vector<const editor::Node*>& items) const
{
    return QLatin1String("<ol>") + listItems(items, &simpleText) + QLatin1String("</ol>");
}

// ---- plain text

QString PlainTextConverter::convertParagraph(const editor::Node& node) const
{
    return publishedText(node) + QLatin1Char('\n');
}

QString PlainTextConverter::convertHeading(const editor::Node& node) const
{
    return publishedText(node) + QLatin1Char('\n');
}

// The picture is not listed as dropped either, so a count of dropped images stays at zero for
// plain text.
QCoro::Task<ConvertedBlock> PlainTextConverter::convertImage(const editor::Node&, SiteHeaders) const
{
    co_return ConvertedBlock {};
}

QString PlainTextConverter::convertQuote(const editor::Node& node) const
{
    return publishedText(node) + QLatin1Char('\n');
}

// The block before has already ended its line, so this one newline shows as an empty line.
QString PlainTextConverter::convertDivider() const
{
    return QStringLiteral("\n");
}

// The code's own line breaks are kept, and one more newline separates it from the next block.
QString PlainTextConverter::convertCode(const editor::Node& node) const
{
    return publishedText(node) + QLatin1Char('\n');
}

QString PlainTextConverter::convertBulletedList(const std::vector<const editor::Node*>& items) const
{
    return plainLines(items);
}

QString PlainTextConverter::convertNumberedList(const std::vector<const editor::Node*>& items) const
{
    return plainLines(items);
}

} // namespace ltt::convert
