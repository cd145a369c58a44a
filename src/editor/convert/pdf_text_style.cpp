/*
 * Derives PDF text styles from HTML nodes, once from the tags and once from the "style" attribute.
 * inlineStyleOf walks an element's subtree and folds the child styles together through
 * PdfTextStyle::mergedWith, while cssStyleOf reads only the element's own declarations. Both leave
 * a member unset when the HTML says nothing about it, and merging relies on that.
 */
#include "editor/convert/pdf_text_style.h"

#include "editor/core/html_element.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace ltt::convert {

using editor::HtmlNode;

// The tests ask whether `over` sets a member, not what it holds: a bold of false in `over`
// replaces true. The two decorations are plain flags, so a merge can add them but not take them
// away.
PdfTextStyle PdfTextStyle::mergedWith(const PdfTextStyle& over) const
{
    PdfTextStyle s = *this;
    if (over.bold)
        s.bold = over.bold;
    if (over.italic)
        s.italic = over.italic;
    s.underline = underline || over.underline;
    s.lineThrough = lineThrough || over.lineThrough;
    if (over.color)
        s.color = over.color;
    if (over.background)
        s.background = over.background;
    if (over.fontSize)
        s.fontSize = over.fontSize;
    return s;
}

namespace {

// Gives nothing for other notations, such as names, "#" colours or a fractional alpha, and the
// caller then keeps what it had. Channels are capped: rgba(300, 0, 0, 255) reads as 255, 0, 0,
// 255.
std::optional<QColor> rgbaColor(const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(rgba\((\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\))"));
    const auto match = pattern.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    auto channel = [&](int i) { return std::min(255, std::abs(match.captured(i).toInt())); };
    // The alpha is read on the 0 to 255 scale the colour's highest byte takes.
    return QColor(channel(1), channel(2), channel(3), channel(4));
}

} // namespace

PdfTextStyle inlineStyleOf(const HtmlNode& element)
{
    PdfTextStyle style;
    const QString& tag = element.tag;
    if (tag == u"b" || tag == u"strong")
        style.bold = true;
    else if (tag == u"i" || tag == u"em")
        style.italic = true;
    else if (tag == u"u")
        style.underline = true;
    else if (tag == u"del")
        style.lineThrough = true;
    else if (tag == u"a" && element.hasAttribute(u"href")) {
        style.underline = true;
        style.color = QColor(33, 150, 243);
    } else if (tag == u"code")
        style.background = QColor(158, 158, 158);
    // The result is one style for the whole element: <b>x<i>y</i></b> gives bold and italic. Among
    // siblings that both set a colour, the later one wins.
    for (const HtmlNode& child : element.children) {
        if (!child.isText())
            style = style.mergedWith(inlineStyleOf(child));
    }
    return style;
}

std::pair<PdfTextStyle, std::optional<Qt::Alignment>> cssStyleOf(const HtmlNode& element)
{
    PdfTextStyle style;
    std::optional<Qt::Alignment> alignment;
    for (const QString& part : element.attribute(u"style").split(QLatin1Char(';'))) {
        const QStringList pieces = part.split(QLatin1Char(':'));
        // An absent or empty attribute yields one empty part, which is dropped here along with
        // anything lacking a colon.
        if (pieces.size() < 2)
            continue;
        const QString key = pieces[0].trimmed();
        const QString value = pieces[1].trimmed();
        // A weight below 500 or "normal" leaves bold unset instead of false, so merging this style
        // over a bold one keeps it bold.
        if (key == u"font-weight") {
            bool number = false;
            const int weight = value.toInt(&number);
            if (value == u"bold" || (number && weight >= 500))
                style.bold = true;
        } else if (key == u"text-decoration") {
            for (const QString& word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (word == u"line-through")
                    style.lineThrough = true;
                else if (word == u"underline")
                    style.underline = true;
            }
        } else if (key == u"background-color") {
            if (auto colour = rgbaColor(value))
                style.background = colour;
        } else if (key == u"color") {
            if (auto colour = rgbaColor(value))
                style.color = colour;
        } else if (key == u"font-style") {
            if (value == u"italic")
                style.italic = true;
        } else if (key == u"text-align") {
            // Every other value, "left" included, becomes left; only a missing declaration leaves
            // the alignment empty, so a caller can tell the two apart.
            if (value == u"right")
                alignment = Qt::AlignRight;
            else if (value == u"center")
                alignment = Qt::AlignHCenter;
            else if (value == u"justify")
                alignment = Qt::AlignJustify;
            else
                alignment = Qt::AlignLeft;
        }
    }
    return {style, alignment};
}

} // namespace ltt::convert
