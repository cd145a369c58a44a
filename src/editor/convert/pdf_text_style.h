#pragma once

// The text styles of the PDF layout as the HTML gives them: by tag, and from a "style" attribute.

#include <QColor>
#include <QString>

#include <optional>
#include <utility>

namespace ltt::editor {
struct HtmlNode;
}

namespace ltt::convert {

// What a text sets; unset members come from the style it is merged over.
struct PdfTextStyle {
    std::optional<bool> bold;
    std::optional<bool> italic;
    bool underline = false;
    bool lineThrough = false;
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<double> fontSize;

    PdfTextStyle mergedWith(const PdfTextStyle& over) const;
    bool operator==(const PdfTextStyle&) const = default;
};

// Bold, italic, underline, line-through, the link colour and the inline code background by
// tag, with each child element's style merged over it (the child wins, decorations add up).
PdfTextStyle inlineStyleOf(const editor::HtmlNode& element);

// font-weight, text-decoration, background-color, color, font-style and text-align of the
// element's "style"; colours only as rgba() of whole numbers.
std::pair<PdfTextStyle, std::optional<Qt::Alignment>> cssStyleOf(const editor::HtmlNode& element);

} // namespace ltt::convert
