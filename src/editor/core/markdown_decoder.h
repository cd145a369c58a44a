#pragma once

#include "editor/core/html_decoder.h"

namespace ltt::editor {

// Reads GitHub-flavoured Markdown (headings, paragraphs, emphasis, strikethrough, links,
// images, nested and task lists, quotes, fenced code with its language, tables, rules, inline
// HTML) into blocks, straight from cmark-gfm's node tree: the blocks are those the HTML reader
// makes of the HTML the Markdown renders to, without that HTML being written and parsed. Raw
// HTML in the Markdown is read by the HTML reader, a block at a time; raw HTML whose reading
// depends on the rest of the document (an element left open, a table row) has the whole
// document read through HTML, and so does a decoder with element readers, which are tried on
// the rendered element tree before the standard ones.
class MarkdownDecoder {
public:
    void addElementReader(HtmlDecoder::ElementReader reader) { m_html.addElementReader(std::move(reader)); }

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
