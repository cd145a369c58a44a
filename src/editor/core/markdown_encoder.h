#pragma once

#include "editor/core/document.h"

#include <QHash>

#include <functional>
#include <vector>

namespace ltt::editor {

// Writes documents as GitHub-flavoured Markdown: headings, emphasis, strikethrough, inline code,
// links, images, nested lists, task items ("- [ ]", "- [x]"), quotes, fenced code with its
// language, tables and rules. What Markdown cannot carry (underline, colours, fonts, the AI
// blocks) is left out; emphasis that Markdown's delimiter rules cannot express at its place is
// written as inline HTML.
class MarkdownEncoder {
public:
    // Gets the node, the encoder and the node's number among equal siblings before it (1 for
    // the first; numbered lists count with it); answers the block's Markdown or "" to skip it.
    using BlockEncoder = std::function<QString(const Node& node, const MarkdownEncoder& encoder, int ordinal)>;

    MarkdownEncoder();
    void setBlockEncoder(const QString& type, BlockEncoder encoder);

    [[nodiscard]] QString encode(const Document& document) const;
    [[nodiscard]] QString encodeBlocks(const std::vector<const Node*>& nodes) const;
    [[nodiscard]] QString encodeNode(const Node& node, int ordinal = 1) const;
    [[nodiscard]] QString encodeChildren(const Node& node) const;
    // A text as inline Markdown; line breaks inside it become `lineBreak`.
    [[nodiscard]] QString encodeText(const Delta& delta, const QString& lineBreak = QStringLiteral("\\\n")) const;
    // A text as the inline Markdown of a table cell: line breaks as "<br>", and every "|" escaped,
    // in code spans and link targets too, so that the cell keeps it.
    [[nodiscard]] QString encodeTableCellText(const Delta& delta) const;

    // Every line prefixed: the first with `first`, the others with `rest` (blank lines stay
    // blank unless `rest` has visible characters).
    [[nodiscard]] static QString prefixLines(const QString& text, const QString& first, const QString& rest);
    [[nodiscard]] static QString escapeText(const QString& text);
    // A heading's inline Markdown with a run of "#" at its end escaped: after a blank, that run
    // would be read as the heading's closing sequence and dropped.
    [[nodiscard]] static QString escapeClosingHashes(QString heading);

private:
    QHash<QString, BlockEncoder> m_encoders;
};

[[nodiscard]] QString documentToMarkdown(const Document& document);

} // namespace ltt::editor
