#include "editor/core/markdown_decoder.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <mutex>

namespace ltt::editor {

namespace {

// Inline HTML passes through to the element tree, which reads only what makes blocks and
// marks (scripts, styles and frames are dropped there).
constexpr int kOptions = CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8;

void registerExtensions()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

} // namespace

QString MarkdownDecoder::toHtml(const QString& markdown)
{
    registerExtensions();
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser* parser = cmark_parser_new(kOptions);
    for (const char* name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* root = cmark_parser_finish(parser);
    QString html;
    if (root) {
        char* rendered = cmark_render_html(root, kOptions, cmark_parser_get_syntax_extensions(parser));
        if (rendered) {
            html = QString::fromUtf8(rendered);
            cmark_get_default_mem_allocator()->free(rendered);
        }
        cmark_node_free(root);
    }
    cmark_parser_free(parser);
    return html;
}

Document MarkdownDecoder::decode(const QString& markdown) const
{
    return m_html.decode(toHtml(markdown));
}

Document markdownToDocument(const QString& markdown)
{
    return MarkdownDecoder().decode(markdown);
}

} // namespace ltt::editor
