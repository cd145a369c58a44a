#pragma once

#include "editor/core/html_decoder.h"

namespace ltt::editor {

// Reads GitHub-flavoured Markdown (headings, paragraphs, emphasis, strikethrough, links,
// images, nested and task lists, quotes, fenced code with its language, tables, rules, inline
// HTML) into blocks, straight from cmark-gfm's node tree: the blocks are those the HTML reader
// makes of the HTML the Markdown renders to, without that HTML being written and parsed. Raw
// HTML in the Markdown is read by the HTML reader, a block at a time; raw HTML whose reading
// depends on the rest of the document (an element left open, a table row) has the whole
// document read through HTML, and so does a decoder with element readers of any element, which
// are tried on the rendered element tree before the standard ones.
class MarkdownDecoder {
public:
    // A reader limited to "pre" is offered each code block as the element the Markdown renders it
    // to; a reader of any element has the whole document read through HTML.
    void addElementReader(HtmlDecoder::ElementReader reader, QStringList tags = {})
    {
        m_html.addElementReader(std::move(reader), std::move(tags));
    }

    [[nodiscard]] Document decode(const QString& markdown) const;
    // The same reading through the rendered HTML, whatever the Markdown holds.
    [[nodiscard]] Document decodeThroughHtml(const QString& markdown) const;
    // The HTML the Markdown renders to.
    [[nodiscard]] static QString toHtml(const QString& markdown);

private:
    HtmlDecoder m_html;
};

[[nodiscard]] Document markdownToDocument(const QString& markdown);

} // namespace ltt::editor
