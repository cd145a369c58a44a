/*
 * Turns code text into the format ranges a text layout draws, in three stages: HTML from
 * highlight.js in a hidden page, a tree of spans, then flat ranges with offsets. highlightCode()
 * drives this path; it checks the language and the cache first, and drops a result whose text
 * differs from the code. The shared state is a highlighter slot and a short list of recent
 * results, both function-local statics used without a lock, so callers must stay on one thread.
 * Putting in another highlighter empties the results too.
 */
#include "editor/code_highlighting.h"

#include "core/logging.h"
#include "desktop/browser_engine.h"
#include "desktop/browser_info.h"
#include "desktop/embedded_browser_controller.h"
#include "desktop/signal_waiter.h"
#include "editor/code_block.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTextCharFormat>

#include <chrono>
#include <list>

// One line per highlighted class: off unless asked for (QT_LOGGING_RULES), as a big block has thousands.
Q_LOGGING_CATEGORY(lcCodeHighlighting, "ltt.editor.highlighting", QtWarningMsg)

namespace ltt::editor {

namespace {

using namespace std::chrono_literals;

// Read by start() and tested by codeHighlighterAvailable(), so both must go by the same path.
constexpr const char* kHighlightScript = ":/ltt/editor/highlight.min.js";
// Upper bound of resultCache(); the result unused for longest is dropped first, because a hit
// moves its entry to the front.
constexpr int kCachedResults = 64;

// The empty background is an invalid QColor, which inherit() takes as "keep the outer one".
CodeTextStyle plainStyle(QRgb color)
{
    return {QColor::fromRgba(color), {}, false, false};
}

CodeTextStyle boldStyle(QRgb color)
{
    return {QColor::fromRgba(color), {}, true, false};
}

// Walks the nodes depth first and keeps their order, as spansText() and the offsets of the formats
// both depend on it.
void appendSpans(const std::vector<HtmlNode>& nodes, std::vector<CodeSpan>& out)
{
    for (const HtmlNode& node : nodes) {
        if (node.isText()) {
            if (!node.text.isEmpty())
                out.push_back(CodeSpan {node.text, {}, {}, false});
            continue;
        }
        // A group without children holds no text, so leaving it out moves no offset.
        if (node.children.empty())
            continue;
        CodeSpan group;
        group.isGroup = true;
        const QStringList classes = node.classes();
        // An element without a class still becomes a group, with an empty className, so that its
        // texts take the style around it.
        if (!classes.isEmpty()) {
            // The prefix is five characters long: "hljs-keyword" gives "keyword", and the classes
            // "hljs-title function_" give "title", since the second class is not looked at.
            group.className = classes.front().startsWith(QLatin1String("hljs-")) ? classes.front().mid(5) : classes.front();
            qCDebug(lcCodeHighlighting).noquote() << "node.className:" << group.className;
        }
        appendSpans(node.children, group.children);
        out.push_back(std::move(group));
    }
}

// Visits the spans in the same order as appendFormats(), so an offset counted there points at the
// same character in this joined text.
void appendText(const std::vector<CodeSpan>& spans, QString& out)
{
    for (const CodeSpan& span : spans) {
        if (span.isGroup)
            appendText(span.children, out);
        else
            out += span.text;
    }
}

// Lays a class's own style over the style around it. A class the theme does not know changes
// nothing. "emphasis" inside "section", for example, keeps the colour 0xFFD7BA7D and the bold of
// "section" and adds italic.
CodeTextStyle inherit(const CodeTextStyle& outer, const QString& className)
{
    const std::optional<CodeTextStyle> own = codeThemeStyle(className);
    if (!own)
        return outer;
    CodeTextStyle style = outer;
    if (own->color.isValid())
        style.color = own->color;
    if (own->background.isValid())
        style.background = own->background;
    // Bold and italic add up: an inner class whose own flag is false does not switch off what an
    // outer group set.
    style.bold = style.bold || own->bold;
    style.italic = style.italic || own->italic;
    return style;
}

// Flattens the tree into ranges. The offset is one counter passed by reference through the whole
// recursion. For a "keyword" group "int", the text " x = " and a "number" group "5", the ranges
// are 0 to 3 and 8 to 9; the plain text between them gets none but still counts five characters.
void appendFormats(const std::vector<CodeSpan>& spans, const CodeTextStyle& outer, int& offset,
                   QList<QTextLayout::FormatRange>& out)
{
    for (const CodeSpan& span : spans) {
        const CodeTextStyle style = span.className.isEmpty() ? outer : inherit(outer, span.className);
        if (span.isGroup) {
            appendFormats(span.children, style, offset, out);
            continue;
        }
        // QString counts UTF-16 units, and so does QTextLayout, so the sizes need no conversion.
        const int length = int(span.text.size());
        if (length > 0 && (style.color.isValid() || style.background.isValid() || style.bold || style.italic)) {
            QTextLayout::FormatRange range;
            range.start = offset;
            range.length = length;
            if (style.color.isValid())
                range.format.setForeground(style.color);
            if (style.background.isValid())
                range.format.setBackground(style.background);
            if (style.bold)
                range.format.setFontWeight(QFont::Bold);
            if (style.italic)
                range.format.setFontItalic(true);
            out.append(range);
        }
        // Counted for unstyled text as well; otherwise the ranges after it would slide to the
        // left.
        offset += length;
    }
}

// Built on first use, so it does not depend on the order in which static objects are initialised.
std::shared_ptr<CodeHighlighter>& highlighterSlot()
{
    static std::shared_ptr<CodeHighlighter> slot;
    return slot;
}

} // namespace

// The hidden page: started once, on the first request; requests made while it starts wait for it.
class BrowserCodeHighlighter : public QObject, public CodeHighlighter {
    Q_OBJECT
public:
    // The first request starts the page, and those that come during the start wait for settled().
    // Once the phase is failed, requests return none at once, as start() runs from idle alone.
    QCoro::Task<std::optional<QString>> highlight(QString code, std::optional<QString> language) override
    {
        // The object may be destroyed during a wait, so self is tested before any member is read
        // again.
        QPointer<BrowserCodeHighlighter> self(this);
        if (m_phase == Phase::idle) {
            // A QCoro task runs at once up to its first suspension, so the phase is already
            // "starting" when this coroutine suspends, and a second request does not start another
            // page.
            auto starting = start();
            co_await starting;
        } else if (m_phase == Phase::starting) {
            (void)co_await waitForSignal(this, &BrowserCodeHighlighter::settled, 60s);
        }
        // A wait that ran into its 60 seconds finds the phase still at "starting" and ends here
        // without a result.
        if (!self || m_phase != Phase::ready || !m_page)
            co_return std::nullopt;
        // Limits detection to the languages of the picker, so highlightAuto does not choose one
        // outside that list.
        const Json candidates = [] {
            Json list = Json::array();
            for (const QString& name : highlightedCodeLanguages())
                list.push_back(name.toStdString());
            return list;
        }();
        // The values go in as JSON literals, so quotes, backslashes and line breaks in the code
        // stay inside their string. The one arg() call with three values replaces all markers in a
        // single pass; chained calls would also replace a "%2" that stands in the code itself.
        const QString script = QStringLiteral(
            "(function () {"
            " if (typeof hljs === 'undefined') return null;"
            " const code = %1, language = %2;"
            " const result = language ? hljs.highlight(code, {language: language, ignoreIllegals: true})"
            "                         : hljs.highlightAuto(code, %3);"
            " return result && typeof result.value === 'string' ? result.value : null;"
            "})()")
            .arg(QString::fromStdString(Json(code.toStdString()).dump()),
                 language ? QString::fromStdString(Json(language->toStdString()).dump()) : QStringLiteral("null"),
                 QString::fromStdString(candidates.dump()));
        desktop::EmbeddedBrowserController* page = m_page.get();
        const std::optional<Json> result = co_await page->executeScript(script);
        // The script returns null when hljs is undefined or gave no string, which ends here as no
        // result.
        if (!result || !result->is_string())
            co_return std::nullopt;
        co_return QString::fromStdString(result->get<std::string>());
    }

Q_SIGNALS:
    // Sent at the end of a start, whether it worked or not; the waiting requests read m_phase to
    // learn which.
    void settled();

private:
    // Runs from idle to starting and then to ready or failed, and does not leave either of these
    // two.
    enum class Phase { idle, starting, ready, failed };

    // Loads highlight.js into a new page. Every way out passes through finish(), except when the
    // object is gone, as there is then no phase left to set.
    QCoro::Task<void> start()
    {
        m_phase = Phase::starting;
        QPointer<BrowserCodeHighlighter> self(this);
        QFile file(QString::fromLatin1(kHighlightScript));
        // A resource that cannot be opened gives an empty source and so fails in the same way as
        // an empty one.
        const QString source = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (source.isEmpty()) {
            logError(QStringLiteral("[CodeBlock] highlight.js is not compiled in"));
            finish(Phase::failed);
            co_return;
        }
        m_page = desktop::makeEmbeddedBrowser();
        if (!m_page) {
            finish(Phase::failed);
            co_return;
        }
        desktop::EmbeddedBrowserController* page = m_page.get();
        co_await page->initialize();
        if (!self)
            co_return;
        // The line break ends a comment that may close the source, and the last expression becomes
        // the script's value: "object" once the library has defined hljs.
        auto running = page->executeScript(source + QStringLiteral("\n;typeof hljs"));
        const std::optional<Json> loaded = co_await std::move(running);
        if (!self)
            co_return;
        const bool ready = loaded && loaded->is_string() && loaded->get<std::string>() == "object";
        if (!ready)
            logError(QStringLiteral("[CodeBlock] highlight.js did not start in its page"));
        finish(ready ? Phase::ready : Phase::failed);
    }

    void finish(Phase phase)
    {
        // Set before the signal, because the requests it wakes test the phase straight away.
        m_phase = phase;
        Q_EMIT settled();
    }

    Phase m_phase = Phase::idle;
    desktop::BrowserControllerPtr m_page;
};

struct CachedResult {
    QString key;
    QList<QTextLayout::FormatRange> formats;
};

namespace {

// Ordered by last use, newest at the front.
std::list<CachedResult>& resultCache()
{
    static std::list<CachedResult> cache;
    return cache;
}

// The zero character keeps the two parts apart: without it, language "c" with "pp x" and language
// "cpp" with " x" would share the key "cpp x".
QString cacheKey(const QString& code, const std::optional<QString>& language)
{
    return language.value_or(QString()) + QChar(0) + code;
}

} // namespace

// Entries with an invalid colour, "emphasis" and "strong", change the weight or slant alone.
// "root" is not applied to the text as a whole, as spansToFormats() starts from an empty style.
const std::vector<std::pair<QString, CodeTextStyle>>& codeBlockTheme()
{
    static const std::vector<std::pair<QString, CodeTextStyle>> theme = {
        {QStringLiteral("root"), {QColor::fromRgba(0xFFD4D4D4), QColor::fromRgba(0xFF1E1E1E), false, false}},
        {QStringLiteral("subst"), plainStyle(0xFFD4D4D4)},
        {QStringLiteral("keyword"), boldStyle(0xFF569CD6)},
        {QStringLiteral("selector-tag"), plainStyle(0xFF569CD6)},
        {QStringLiteral("built_in"), plainStyle(0xFF569CD6)},
        {QStringLiteral("type"), plainStyle(0xFF4EC9B0)},
        {QStringLiteral("string"), plainStyle(0xFFCE9178)},
        {QStringLiteral("number"), plainStyle(0xFFB5CEA8)},
        {QStringLiteral("literal"), plainStyle(0xFFB5CEA8)},
        {QStringLiteral("symbol"), plainStyle(0xFFB5CEA8)},
        {QStringLiteral("boolean"), boldStyle(0xFF569CD6)},
        {QStringLiteral("null"), boldStyle(0xFF569CD6)},
        {QStringLiteral("comment"), {QColor::fromRgba(0xFF6A9955), {}, false, true}},
        {QStringLiteral("function"), plainStyle(0xFFDCDCAA)},
        {QStringLiteral("title"), plainStyle(0xFFDCDCAA)},
        {QStringLiteral("params"), plainStyle(0xFF9CDCFE)},
        {QStringLiteral("variable"), plainStyle(0xFF9CDCFE)},
        {QStringLiteral("template-variable"), plainStyle(0xFF9CDCFE)},
        {QStringLiteral("attr"), plainStyle(0xFF9CDCFE)},
        {QStringLiteral("attribute"), plainStyle(0xFF9CDCFE)},
        {QStringLiteral("property"), plainStyle(0xFF9CDCFE)},
        {QStringLiteral("meta"), plainStyle(0xFF9B9B9B)},
        {QStringLiteral("doctag"), plainStyle(0xFF608B4E)},
        {QStringLiteral("quote"), {QColor::fromRgba(0xFF6A9955), {}, false, true}},
        {QStringLiteral("regexp"), plainStyle(0xFFD16969)},
        {QStringLiteral("link"), plainStyle(0xFFD69D85)},
        {QStringLiteral("tag"), plainStyle(0xFF569CD6)},
        {QStringLiteral("name"), plainStyle(0xFF569CD6)},
        {QStringLiteral("section"), boldStyle(0xFFD7BA7D)},
        {QStringLiteral("selector-id"), plainStyle(0xFFD7BA7D)},
        {QStringLiteral("selector-class"), plainStyle(0xFFD7BA7D)},
        {QStringLiteral("bullet"), plainStyle(0xFFD7BA7D)},
        {QStringLiteral("operator"), plainStyle(0xFFD4D4D4)},
        {QStringLiteral("punctuation"), plainStyle(0xFFD4D4D4)},
        {QStringLiteral("addition"), plainStyle(0xFFB5CEA8)},
        {QStringLiteral("deletion"), plainStyle(0xFFCE9178)},
        {QStringLiteral("emphasis"), {QColor(), {}, false, true}},
        {QStringLiteral("strong"), {QColor(), {}, true, false}},
    };
    return theme;
}

// Compares whole names with case, so a class must arrive here without its "hljs-" prefix.
std::optional<CodeTextStyle> codeThemeStyle(const QString& className)
{
    for (const auto& [name, style] : codeBlockTheme()) {
        if (name == className)
            return style;
    }
    return std::nullopt;
}

std::vector<CodeSpan> highlightToSpans(const std::vector<HtmlNode>& nodes)
{
    std::vector<CodeSpan> spans;
    appendSpans(nodes, spans);
    return spans;
}

std::vector<CodeSpan> highlightHtmlToSpans(const QString& html)
{
    // Inside an element, so that the parser keeps white space at the start of the code.
    const HtmlNode body = parseHtml(QStringLiteral("<div>") + html + QStringLiteral("</div>"));
    // This is the wrapping div, so its children are the nodes the highlighter wrote. Without it
    // the result is empty, which highlightCode() treats as a failure.
    const HtmlNode* holder = body.firstElementChild();
    return holder ? highlightToSpans(holder->children) : std::vector<CodeSpan>();
}

QString spansText(const std::vector<CodeSpan>& spans)
{
    QString text;
    appendText(spans, text);
    return text;
}

QList<QTextLayout::FormatRange> spansToFormats(const std::vector<CodeSpan>& spans)
{
    QList<QTextLayout::FormatRange> formats;
    int offset = 0;
    // Starts with no colour and no weight, so text outside the known classes gets no range and
    // keeps its plain look.
    appendFormats(spans, CodeTextStyle {}, offset, formats);
    return formats;
}

bool codeHighlighterAvailable()
{
    return desktop::embeddedBrowserCanRun() && QFile::exists(QString::fromLatin1(kHighlightScript));
}

// Creates the highlighter when first asked for. While none can run the slot stays empty and the
// test is repeated at the next call.
std::shared_ptr<CodeHighlighter> codeHighlighter()
{
    std::shared_ptr<CodeHighlighter>& slot = highlighterSlot();
    if (!slot && codeHighlighterAvailable())
        slot = makeBrowserCodeHighlighter();
    return slot;
}

// Results of the former highlighter must not answer for the new one, so they go too. A null
// pointer empties the slot, and codeHighlighter() then makes the browser one again where it can
// run.
void setCodeHighlighter(std::shared_ptr<CodeHighlighter> highlighter)
{
    highlighterSlot() = std::move(highlighter);
    resultCache().clear();
}

std::shared_ptr<CodeHighlighter> makeBrowserCodeHighlighter()
{
    return std::make_shared<BrowserCodeHighlighter>();
}

bool isHighlightedLanguage(const std::optional<QString>& language)
{
    return !language || highlightedCodeLanguages().contains(*language);
}

std::optional<QList<QTextLayout::FormatRange>> cachedHighlight(const QString& code, const std::optional<QString>& language)
{
    const QString key = cacheKey(code, language);
    std::list<CachedResult>& cache = resultCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->key == key) {
            // Moves the entry to the front without copying it; erasing order at the other end
            // relies on this.
            cache.splice(cache.begin(), cache, it);
            return cache.front().formats;
        }
    }
    return std::nullopt;
}

// Takes its arguments by value because they are used again after the wait, when the caller's own
// may be gone.
QCoro::Task<std::optional<QList<QTextLayout::FormatRange>>> highlightCode(QString code, std::optional<QString> language)
{
    if (!isHighlightedLanguage(language))
        co_return std::nullopt;
    if (auto cached = cachedHighlight(code, language))
        co_return cached;
    // This copy of the pointer keeps the highlighter alive during the wait, even if
    // setCodeHighlighter() replaces it meanwhile.
    std::shared_ptr<CodeHighlighter> highlighter = codeHighlighter();
    if (!highlighter)
        co_return std::nullopt;
    auto highlighting = highlighter->highlight(code, language);
    const std::optional<QString> html = co_await highlighting;
    const std::vector<CodeSpan> spans = html ? highlightHtmlToSpans(*html) : std::vector<CodeSpan>();
    // The ranges are offsets into the code, so one character lost or changed on the way through
    // HTML would colour the wrong places. Such a result is refused and not cached; for empty code
    // this is not logged.
    if (!html || spans.empty() || spansText(spans) != code) {
        if (!code.isEmpty())
            logError(QStringLiteral("Code block parse error."), html ? QStringLiteral("the spans do not hold the code")
                                                                     : QStringLiteral("no highlighting result"));
        co_return std::nullopt;
    }
    QList<QTextLayout::FormatRange> formats = spansToFormats(spans);
    std::list<CachedResult>& cache = resultCache();
    cache.push_front(CachedResult {cacheKey(code, language), formats});
    // One entry was added, so removing one is enough to return from 65 to 64.
    if (int(cache.size()) > kCachedResults)
        cache.pop_back();
    co_return formats;
}

} // namespace ltt::editor

#include "code_highlighting.moc"
