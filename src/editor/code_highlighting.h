#pragma once

// Syntax highlighting of code blocks. highlight.js runs in one hidden browser page shared by every
// code block; its HTML result is read into styled spans, and the spans into the text formats that
// the block's text area lays over its plain text. Until the spans arrive, and wherever no page can
// run, a block shows its plain text.

#include "editor/core/html_element.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::editor {

struct CodeTextStyle {
    QColor color;       // invalid: inherited
    QColor background;  // invalid: none
    bool bold = false;
    bool italic = false;
};

// The highlighter's class names (without "hljs-") and their styles, a dark scheme, in map order:
// "root" first, then "subst", "keyword", … "function", "title" and the rest.
[[nodiscard]] const std::vector<std::pair<QString, CodeTextStyle>>& codeBlockTheme();
[[nodiscard]] std::optional<CodeTextStyle> codeThemeStyle(const QString& className);

// One styled piece of the highlighted text: a text, or a group of spans with a class of its own.
struct CodeSpan {
    QString text;
    QString className;  // empty: no style of its own (inherits)
    std::vector<CodeSpan> children;
    bool isGroup = false;
    friend bool operator==(const CodeSpan&, const CodeSpan&) = default;
};

// The spans of the highlighter's result nodes, depth first: a text node is a text span, an element
// a group with its first class (less the "hljs-" prefix); elements without children are skipped.
[[nodiscard]] std::vector<CodeSpan> highlightToSpans(const std::vector<HtmlNode>& nodes);
// The spans of the highlighter's HTML.
[[nodiscard]] std::vector<CodeSpan> highlightHtmlToSpans(const QString& html);
// The texts of the spans joined.
[[nodiscard]] QString spansText(const std::vector<CodeSpan>& spans);
// The spans as formats over offsets of their joined text; styles of groups pass to what they hold.
[[nodiscard]] QList<QTextLayout::FormatRange> spansToFormats(const std::vector<CodeSpan>& spans);

// Runs highlight.js. `language` none detects among the picker's highlighted languages; a language
// it does not colour is never asked for (the block then stays plain).
class CodeHighlighter {
public:
    virtual ~CodeHighlighter() = default;
    // The result's HTML; none when the highlighter cannot run or gave no result.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> highlight(QString code, std::optional<QString> language) = 0;
};

// Whether highlight.js can run in this process (a browser engine that may start).
[[nodiscard]] bool codeHighlighterAvailable();
// The shared highlighter: the hidden page, or none where it cannot run. Tests put in their own.
[[nodiscard]] std::shared_ptr<CodeHighlighter> codeHighlighter();
void setCodeHighlighter(std::shared_ptr<CodeHighlighter> highlighter);

// The hidden browser page with highlight.js, started on the first request.
[[nodiscard]] std::shared_ptr<CodeHighlighter> makeBrowserCodeHighlighter();

// The highlighted formats of a code text with a language (none: detection), for the code blocks:
// results are kept for the texts asked for last, so a block laid out again does not ask again.
// A language outside highlightedCodeLanguages() gives no formats and asks nothing.
[[nodiscard]] QCoro::Task<std::optional<QList<QTextLayout::FormatRange>>> highlightCode(QString code, std::optional<QString> language);
[[nodiscard]] std::optional<QList<QTextLayout::FormatRange>> cachedHighlight(const QString& code, const std::optional<QString>& language);
// Whether a block with this language is highlighted at all.
[[nodiscard]] bool isHighlightedLanguage(const std::optional<QString>& language);

} // namespace ltt::editor
