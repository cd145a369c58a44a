/*
 * Decodes Markdown with one shared decoder that reads "pre" elements through the code block's
 * parser.
 */
#include "editor/markdown_reading.h"

#include "editor/code_block.h"

namespace ltt::editor {

namespace {

MarkdownDecoder makeApplicationDecoder()
{
    MarkdownDecoder decoder;
    decoder.addElementReader(codeBlockMarkdownParser(), {QStringLiteral("pre")});
    return decoder;
}

} // namespace

const MarkdownDecoder& applicationMarkdownDecoder()
{
    // Built on the first call, then reused; C++ makes this initialization thread-safe.
    static const MarkdownDecoder decoder = makeApplicationDecoder();
    return decoder;
}

Document applicationMarkdownToDocument(const QString& markdown)
{
    return applicationMarkdownDecoder().decode(markdown);
}

} // namespace ltt::editor
