/*
 * Checks how a style attribute and inline tags turn into a PdfTextStyle. Small HTML snippets are
 * parsed, their first element is handed to cssStyleOf or inlineStyleOf, and the complete style is
 * compared, so a property set by mistake fails as much as a missing one.
 */
#include "editor/convert/pdf_text_style.h"
#include "editor/core/html_element.h"

#include <gtest/gtest.h>

namespace ltt::convert {
namespace {

// Returns a copy because the pointer leads into the parsed tree, which ends with this function.
// HTML without an element gives an empty node.
editor::HtmlNode firstElement(const QString& html)
{
    const editor::HtmlNode body = editor::parseHtml(html);
    const editor::HtmlNode* element = body.firstElementChild();
    return element ? *element : editor::HtmlNode {};
}

PdfTextStyle style(std::optional<bool> bold, std::optional<bool> italic, bool underline, bool lineThrough,
                   std::optional<QColor> color = {}, std::optional<QColor> background = {})
{
    PdfTextStyle s;
    s.bold = bold;
    s.italic = italic;
    s.underline = underline;
    s.lineThrough = lineThrough;
    s.color = color;
    s.background = background;
    return s;
}

// Weight 400 leaves bold unset rather than false, a red of 300 is cut to 255, and a part that is
// not understood does not disturb the alignment before it.
TEST(PdfTextStyleTest, theStyleAttributeSetsWhatItUnderstands)
{
    const struct {
        const char* css;
        PdfTextStyle style;
        std::optional<Qt::Alignment> alignment;
    } rows[] = {
        {"font-weight: 600; color: rgba(0, 0, 0, 0)", style(true, {}, false, false, QColor(0, 0, 0, 0)), {}},
        {"font-weight: 400", style({}, {}, false, false), {}},
        {"font-weight:bold;font-style:italic;text-decoration:underline line-through", style(true, true, true, true), {}},
        {"color: #ff0000; background-color: rgba(300, 10, 20, 255)", style({}, {}, false, false, {}, QColor(255, 10, 20)), {}},
        {"text-align: center", style({}, {}, false, false), Qt::AlignHCenter},
        {"text-align: start; nonsense", style({}, {}, false, false), Qt::AlignLeft},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.css);
        const auto [css, alignment] = cssStyleOf(firstElement(QStringLiteral("<p style=\"%1\">x</p>").arg(QString::fromLatin1(row.css))));
        EXPECT_TRUE(css == row.style);
        EXPECT_EQ(alignment, row.alignment);
    }
}

// Only the outer element is passed in, yet the style of the nested one is expected too. A link
// without an address stays unstyled.
TEST(PdfTextStyleTest, tagsSetTheirStyleAndNestedDecorationsAddUp)
{
    const struct {
        const char* html;
        PdfTextStyle style;
    } rows[] = {
        {"<del><u>x</u></del>", style({}, {}, true, true)},
        {"<a href=\"https://example.invalid\">l</a>", style({}, {}, true, false, QColor(0x21, 0x96, 0xF3))},
        {"<a>no address</a>", style({}, {}, false, false)},
        {"<code>c</code>", style({}, {}, false, false, {}, QColor(0x9E, 0x9E, 0x9E))},
        {"<strong><em>x</em></strong>", style(true, true, false, false)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.html);
        EXPECT_TRUE(inlineStyleOf(firstElement(QString::fromLatin1(row.html))) == row.style);
    }
}

} // namespace
} // namespace ltt::convert
