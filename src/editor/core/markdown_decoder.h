#pragma once

#include "editor/core/html_decoder.h"

namespace ltt::editor {

// Reads GitHub-flavoured Markdown (headings, paragraphs, emphasis, strikethrough, links,
// images, nested and task lists, quotes, fenced code with its language, tables, rules, inline
// HTML) into blocks. The Markdown is rendered to an element tree first; element readers an
// application adds are tried on it before the standard ones.
class MarkdownDecoder {
public:
    void addElementReader(HtmlDecoder::ElementReader reader) { m_html.addElementReader(std::move(reader)); }

    [[nodiscard]] Document decode(const QString& markdown) const;
    // The HTML the Markdown renders to.
    [[nodiscard]] static QString toHtml(const QString& markdown);

private:
    HtmlDecoder m_html;
};

[[nodiscard]] Document markdownToDocument(const QString& markdown);

} // namespace ltt::editor
