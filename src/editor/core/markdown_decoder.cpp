#include "editor/core/markdown_decoder.h"

#include "editor/core/block_types.h"
#include "editor/core/editor_log.h"
#include "editor/core/html_block_reader.h"
#include "editor/core/html_encoder.h"
#include "editor/core/table_editing.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <array>
#include <map>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace ltt::editor {

namespace {

// Inline HTML passes through to the element tree, which reads only what makes blocks and
// marks (scripts, styles and frames are dropped there). The text is a QString's UTF-8, which is
// always valid (a lone surrogate comes out as "?"), so the parser is not asked to check it.
constexpr int kOptions = CMARK_OPT_UNSAFE;

// The element tree keeps markup nested deeper than 256 elements as plain text; Markdown nested
// anywhere near that is left to it, so both readings agree.
constexpr int kMaxWalkDepth = 100;

void registerExtensions()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

// Memory for one parse and the tree it builds. cmark-gfm allocates a node, a buffer or two for
// every piece of the text and frees them one by one with the tree: through malloc that is most
// of the parse's cost and leaves the heap to be consolidated by whoever frees next. Here they
// come from a few large blocks that go all at once with the tree.
// cmark-gfm's allocator takes no context, so the parse in progress on each thread names its
// arena; parses on one thread do not overlap (a tree is read to the end before the next).
class ParseArena {
public:
    ParseArena() : m_previous(t_current) { t_current = this; }
    ~ParseArena()
    {
        t_current = m_previous;
        for (void* block : m_blocks)
            std::free(block);
    }
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    static cmark_mem* allocator()
    {
        static cmark_mem mem{&ParseArena::callocate, &ParseArena::reallocate, &ParseArena::release};
        return &mem;
    }

private:
    // Every allocation is preceded by its size, for realloc; 16 keeps malloc's alignment.
    static constexpr size_t kHeader = 16;
    static constexpr size_t kBlockSize = size_t(1) << 20;

    static size_t rounded(size_t size) { return (size + 15) & ~size_t(15); }
    static size_t& sizeOf(void* p) { return *reinterpret_cast<size_t*>(static_cast<char*>(p) - kHeader); }

    void* allocate(size_t size)
    {
        const size_t needed = kHeader + rounded(size);
        if (size_t(m_end - m_next) < needed) {
            // A request larger than a block gets one of its own, so the current block stays.
            const size_t blockSize = std::max(kBlockSize, needed);
            char* block = static_cast<char*>(std::malloc(blockSize));
            if (!block)
                return nullptr;
            m_blocks.push_back(block);
            if (blockSize > kBlockSize) {
                *reinterpret_cast<size_t*>(block) = size;
                return block + kHeader;
            }
            m_next = block;
            m_end = block + blockSize;
        }
        char* p = m_next;
        m_next += needed;
        *reinterpret_cast<size_t*>(p) = size;
        m_last = p + kHeader;
        return m_last;
    }

    void* grow(void* p, size_t size)
    {
        if (!p)
            return allocate(size);
        size_t& old = sizeOf(p);
        if (size <= old) {
            old = size;
            return p;
        }
        // The newest allocation grows where it stands while its block has room.
        if (p == m_last && size_t(m_end - static_cast<char*>(p)) >= rounded(size)) {
            m_next = static_cast<char*>(p) + rounded(size);
            old = size;
            return p;
        }
        const size_t copied = old;
        void* moved = allocate(size);
        if (moved)
            std::memcpy(moved, p, copied);
        return moved;
    }

    static void* callocate(size_t count, size_t size)
    {
        if (size && count > SIZE_MAX / size)
            return nullptr;
        void* p = t_current->allocate(count * size);
        if (p)
            std::memset(p, 0, count * size);
        return p;
    }
    static void* reallocate(void* p, size_t size) { return t_current->grow(p, size); }
    static void release(void*) {}

    static thread_local ParseArena* t_current;

    ParseArena* m_previous;
    std::vector<void*> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
    void* m_last = nullptr;
};

thread_local ParseArena* ParseArena::t_current = nullptr;

// A parser with the GFM extensions and the tree it built from one text, both in an arena of
// their own: neither is freed node by node.
class ParsedMarkdown {
public:
    explicit ParsedMarkdown(const QByteArray& utf8)
    {
        registerExtensions();
        m_parser = cmark_parser_new_with_mem(kOptions, ParseArena::allocator());
        for (const char* name : {"table", "strikethrough", "tasklist"}) {
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(m_parser, extension);
        }
        cmark_parser_feed(m_parser, utf8.constData(), size_t(utf8.size()));
        m_root = cmark_parser_finish(m_parser);
    }
    ParsedMarkdown(const ParsedMarkdown&) = delete;
    ParsedMarkdown& operator=(const ParsedMarkdown&) = delete;

    [[nodiscard]] cmark_node* root() const { return m_root; }

    // The HTML the node renders to, as cmark-gfm writes it within the whole document.
    [[nodiscard]] QString html(cmark_node* node) const
    {
        cmark_mem* heap = cmark_get_default_mem_allocator();
        char* rendered = cmark_render_html_with_mem(node, kOptions, cmark_parser_get_syntax_extensions(m_parser), heap);
        if (!rendered)
            return {};
        QString html = QString::fromUtf8(rendered);
        heap->free(rendered);
        return html;
    }

private:
    ParseArena m_arena;
    cmark_parser* m_parser = nullptr;
    cmark_node* m_root = nullptr;
};

QString literalOf(cmark_node* node)
{
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

bool isTypeString(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// A link or image target as the HTML renderer writes it and a browser reads it back: bytes
// outside letters, digits and -_.+!*'(),%#@?=;:/&$~ become %XX, so what is left is ASCII.
std::string rendererUrlBytes(const char* url)
{
    static const auto safe = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : std::string_view("-_.+!*'(),%#@?=;:/&$~"))
            table[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            table[size_t(c)] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            table[size_t(c)] = table[size_t(c - 'a' + 'A')] = true;
        return table;
    }();
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (!url)
        return {};
    const size_t length = std::strlen(url);
    std::string out(length * 3, '\0');
    char* end = out.data();
    for (const char* p = url; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (safe[c]) {
            *end++ = char(c);
        } else {
            *end++ = '%';
            *end++ = kHex[c >> 4];
            *end++ = kHex[c & 15];
        }
    }
    out.resize(size_t(end - out.data()));
    return out;
}

QString rendererUrl(const char* url)
{
    const std::string bytes = rendererUrlBytes(url);
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

bool isTagNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names) {
        if (name == n)
            return true;
    }
    return false;
}

// Raw HTML that the element reader reads alike on its own and within the whole document:
// every element it opens it closes again, in order, and it holds no tag whose reading depends
// on the elements around it (table parts, list items, forms, check boxes that make a list item
// a task, foreign content). Anything else is left to a reading of the whole document.
bool isSelfContainedHtml(std::string_view html)
{
    std::vector<std::string> open;
    size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const size_t end = html.find("-->", i + 2);
            if (end == std::string_view::npos)
                return false;
            i = end + 3;
            continue;
        }
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
            const size_t end = html.find('>', i);
            if (end == std::string_view::npos)
                return false;
            i = end + 1;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        size_t at = i + 1 + (closing ? 1 : 0);
        if (at >= html.size() || !isTagNameStart(html[at])) {
            if (closing)
                return false;
            ++i;
            continue;
        }
        std::string name;
        while (at < html.size() && !isTagSpace(html[at]) && html[at] != '/' && html[at] != '>')
            name += char(std::tolower(static_cast<unsigned char>(html[at++])));
        // The end of the tag, past quoted attribute values.
        bool afterEquals = false;
        while (at < html.size() && html[at] != '>') {
            const char c = html[at];
            if (afterEquals && (c == '"' || c == '\'')) {
                const size_t close = html.find(c, at + 1);
                if (close == std::string_view::npos)
                    return false;
                at = close + 1;
                afterEquals = false;
                continue;
            }
            if (c == '=')
                afterEquals = true;
            else if (!isTagSpace(c))
                afterEquals = false;
            ++at;
        }
        if (at >= html.size())
            return false;
        if (isOneOf(name, {"html", "head", "body", "frameset", "frame", "template", "table", "caption", "colgroup", "col",
                           "tbody", "thead", "tfoot", "tr", "td", "th", "li", "dd", "dt", "select", "option", "optgroup",
                           "form", "input", "image", "plaintext", "svg", "math", "noscript"}))
            return false;
        i = at + 1;
        if (closing) {
            if (open.empty() || open.back() != name)
                return false;
            open.pop_back();
        } else if (isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "embed", "hr", "img", "keygen", "link", "meta",
                                  "param", "source", "track", "wbr"})) {
            continue;
        } else if (isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})) {
            // Raw text up to the matching end tag.
            size_t end = i;
            for (;;) {
                end = html.find("</", end);
                if (end == std::string_view::npos)
                    return false;
                std::string candidate;
                for (size_t k = end + 2; k < html.size() && candidate.size() < name.size(); ++k)
                    candidate += char(std::tolower(static_cast<unsigned char>(html[k])));
                const size_t after = end + 2 + name.size();
                if (candidate == name && after < html.size() && (isTagSpace(html[after]) || html[after] == '/' || html[after] == '>'))
                    break;
                end += 2;
            }
            const size_t close = html.find('>', end);
            if (close == std::string_view::npos)
                return false;
            i = close + 1;
        } else {
            open.push_back(std::move(name));
        }
    }
    return open.empty();
}

SharedJson withMark(const SharedJson& marks, const char* key, Json value)
{
    Json result = marks.is_object() ? marks.json() : Json::object();
    result[key] = std::move(value);
    return result;
}

// The lines of a text that hold a "<", where raw HTML can stand. A block on other lines holds
// none, and its inline tree need not be searched for it.
class AngleBracketLines {
public:
    explicit AngleBracketLines(const QByteArray& utf8)
    {
        // Lines end at "\n" here; a text that also ends lines at a lone "\r" is not sorted out.
        m_known = !utf8.contains('\r');
        if (!m_known)
            return;
        const char* const begin = utf8.constData();
        const char* const end = begin + utf8.size();
        const char* counted = begin;
        int line = 1;
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))); ++p) {
            line += int(std::count(counted, p, '\n'));
            counted = p;
            if (m_lines.empty() || m_lines.back() != line)
                m_lines.push_back(line);
        }
    }

    // False when the block's lines surely hold no "<"; true when they may.
    [[nodiscard]] bool mayHold(cmark_node* block) const
    {
        const int first = cmark_node_get_start_line(block);
        const int last = cmark_node_get_end_line(block);
        if (!m_known || first <= 0 || last < first)
            return true;
        const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), first);
        return it != m_lines.end() && *it <= last;
    }

    [[nodiscard]] bool any() const { return !m_known || !m_lines.empty(); }

private:
    bool m_known = false;
    std::vector<int> m_lines;
};

// Walks cmark-gfm's tree and feeds the block reader with what the HTML renderer would have
// written, element by element, without writing or parsing that HTML. Raw HTML in the Markdown
// goes through the element reader, a block at a time.
class MarkdownWalker {
public:
    // Raw HTML starts with "<": blocks on lines without one are not searched for it.
    MarkdownWalker(const ParsedMarkdown& parsed, const HtmlDecoder& html, const AngleBracketLines& angleBrackets)
        : m_parsed(parsed), m_html(html), m_angleBrackets(angleBrackets)
    {
    }

    // True once some part turned out to need the whole document read as HTML; the blocks read
    // so far are then of no use.
    [[nodiscard]] bool failed() const { return m_failed; }

    void blocks(cmark_node* parent, HtmlBlockReader& reader, int depth)
    {
        if (depth > kMaxWalkDepth) {
            m_failed = true;
            return;
        }
        for (cmark_node* node = cmark_node_first_child(parent); node && !m_failed; node = cmark_node_next(node))
            block(node, reader, depth + 1);
    }

private:
    // A cell's content (the cell element itself only makes sense inside its table), or the
    // whole block otherwise.
    QString innerOrOuterHtml(cmark_node* block) const
    {
        if (cmark_node_get_type(block) == CMARK_NODE_PARAGRAPH || cmark_node_get_type(block) == CMARK_NODE_HEADING)
            return m_parsed.html(block);
        QString html;
        for (cmark_node* child = cmark_node_first_child(block); child; child = cmark_node_next(child))
            html += m_parsed.html(child);
        return html;
    }

    // The HTML of a paragraph, heading or table cell that holds raw inline HTML: its opening and
    // closing tags are apart in the tree, so the block is read as HTML whole.
    std::optional<QString> rawHtmlOf(cmark_node* block)
    {
        if (!m_angleBrackets.any() || !m_angleBrackets.mayHold(block))
            return std::nullopt;
        cmark_node* node = cmark_node_first_child(block);
        while (node && cmark_node_get_type(node) != CMARK_NODE_HTML_INLINE) {
            if (cmark_node* child = cmark_node_first_child(node)) {
                node = child;
                continue;
            }
            while (node != block && !cmark_node_next(node))
                node = cmark_node_parent(node);
            node = node == block ? nullptr : cmark_node_next(node);
        }
        if (!node)
            return std::nullopt;
        QString html = innerOrOuterHtml(block);
        if (!isSelfContainedHtml(html.toStdString()))
            m_failed = true;
        return html;
    }

    void readHtml(const QString& html, HtmlBlockReader& reader)
    {
        const HtmlNode body = parseHtml(html);
        reader.readChildren(body, Json::object(), false);
    }

    static bool isTight(cmark_node* paragraph)
    {
        cmark_node* item = cmark_node_parent(paragraph);
        cmark_node* list = item ? cmark_node_parent(item) : nullptr;
        return list && cmark_node_get_type(list) == CMARK_NODE_LIST && cmark_node_get_list_tight(list);
    }

    void block(cmark_node* node, HtmlBlockReader& reader, int depth)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            if (const std::optional<QString> html = rawHtmlOf(node))
                readHtml(*html, reader);
            else if (isTight(node))
                inlines(node, reader, m_noMarks, depth);
            else
                reader.readParagraph([&] { inlines(node, reader, m_noMarks, depth); });
            return;
        case CMARK_NODE_HEADING: {
            if (const std::optional<QString> html = rawHtmlOf(node)) {
                readHtml(*html, reader);
                return;
            }
            const int level = cmark_node_get_heading_level(node);
            reader.flush();
            reader.readTextContainer([&](HtmlBlockReader& inner) { inlines(node, inner, m_noMarks, depth); },
                                     [&](Delta&& text) { return headingNode(level, std::move(text)); }, false);
            return;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            reader.flush();
            reader.readTextContainer([&](HtmlBlockReader& inner) { blocks(node, inner, depth); },
                                     [](Delta&& text) { return quoteNode(std::move(text)); }, true);
            return;
        case CMARK_NODE_LIST: {
            reader.flush();
            const QString& type = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? blocks::kNumberedList : blocks::kBulletedList;
            for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
                const bool task = isTypeString(item, "tasklist");
                const bool checked = task && cmark_gfm_extensions_get_tasklist_item_checked(item);
                reader.readTextContainer([&](HtmlBlockReader& inner) { blocks(item, inner, depth); },
                                         [&](Delta&& text) {
                                             return task ? todoListNode(checked, std::move(text)) : Node::create(type, std::move(text));
                                         },
                                         true);
            }
            return;
        }
        case CMARK_NODE_CODE_BLOCK: {
            QString text = literalOf(node);
            const char* info = cmark_node_get_fence_info(node);
            size_t word = 0;
            while (info && info[word] && !isTagSpace(info[word]) && info[word] != '\v')
                ++word;
            const QString language = word ? QString::fromUtf8(info, qsizetype(word)) : QString();
            if (m_html.hasElementReaders() && readCodeElement(text, language, reader))
                return;
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            reader.addBlock(codeNode(text, language.isEmpty() ? std::nullopt : std::optional<QString>(language)));
            return;
        }
        case CMARK_NODE_HTML_BLOCK: {
            const char* literal = cmark_node_get_literal(node);
            if (!isSelfContainedHtml(literal ? literal : "")) {
                m_failed = true;
                return;
            }
            // The renderer sets raw HTML on a line of its own.
            reader.appendText(QStringLiteral("\n"), m_noMarks, false);
            readHtml(literalOf(node), reader);
            reader.appendText(QStringLiteral("\n"), m_noMarks, false);
            return;
        }
        case CMARK_NODE_THEMATIC_BREAK:
            reader.addBlock(dividerNode());
            return;
        default:
            if (isTypeString(node, "table"))
                table(node, reader, depth);
            return;
        }
    }

    // The code block as the element the Markdown renders it to, offered to the element readers.
    bool readCodeElement(const QString& text, const QString& language, HtmlBlockReader& reader)
    {
        HtmlNode code;
        code.tag = QStringLiteral("code");
        if (!language.isEmpty())
            code.attributes.emplace_back(QStringLiteral("class"), QStringLiteral("language-") + language);
        HtmlNode literal;
        literal.kind = HtmlNode::Kind::text;
        literal.text = text;
        code.children.push_back(std::move(literal));
        HtmlNode pre;
        pre.tag = QStringLiteral("pre");
        pre.children.push_back(std::move(code));
        auto nodes = m_html.readWithElementReaders(pre);
        if (!nodes)
            return false;
        for (NodePtr& n : *nodes) {
            if (n)
                reader.addBlock(std::move(n));
        }
        return true;
    }

    void table(cmark_node* node, HtmlBlockReader& reader, int depth)
    {
        reader.flush();
        std::vector<std::vector<cmark_node*>> grid;
        int columns = 0;
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
            std::vector<cmark_node*> cells;
            for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                cells.push_back(cell);
            columns = std::max(columns, int(cells.size()));
            grid.push_back(std::move(cells));
        }
        if (grid.empty() || columns == 0)
            return;
        reader.addBlock(makeTable(columns, int(grid.size()), [&](int row, int column) {
            std::vector<NodePtr> content;
            if (column < int(grid[size_t(row)].size())) {
                cmark_node* cell = grid[size_t(row)][size_t(column)];
                HtmlBlockReader inner(m_html, content);
                if (const std::optional<QString> html = rawHtmlOf(cell))
                    readHtml(*html, inner);
                else
                    inlines(cell, inner, m_noMarks, depth + 2);
                inner.flush();
            }
            return content;
        }));
    }

    void inlines(cmark_node* parent, HtmlBlockReader& reader, const SharedJson& marks, int depth)
    {
        if (++depth > kMaxWalkDepth) {
            m_failed = true;
            return;
        }
        for (cmark_node* node = cmark_node_first_child(parent); node && !m_failed; node = cmark_node_next(node)) {
            switch (cmark_node_get_type(node)) {
            case CMARK_NODE_TEXT:
                reader.appendText(literalOf(node), marks, false);
                break;
            case CMARK_NODE_SOFTBREAK:
                reader.appendText(QStringLiteral("\n"), marks, false);
                break;
            case CMARK_NODE_LINEBREAK:
                reader.appendLineBreak(marks);
                break;
            case CMARK_NODE_CODE:
                reader.appendText(literalOf(node), withFlag(marks, attrs::kCode), false);
                break;
            case CMARK_NODE_EMPH:
                inlines(node, reader, withFlag(marks, attrs::kItalic), depth);
                break;
            case CMARK_NODE_STRONG:
                inlines(node, reader, withFlag(marks, attrs::kBold), depth);
                break;
            case CMARK_NODE_LINK: {
                std::string href = rendererUrlBytes(cmark_node_get_url(node));
                if (!href.empty() && HtmlEncoder::isSafeLink(std::string_view(href)))
                    inlines(node, reader, withMark(marks, attrs::kHref, Json(std::move(href))), depth);
                else
                    inlines(node, reader, marks, depth);
                break;
            }
            case CMARK_NODE_IMAGE:
                reader.addImage(rendererUrl(cmark_node_get_url(node)));
                break;
            case CMARK_NODE_HTML_INLINE:
                // Read with its whole block (rawHtmlOf).
                break;
            default:
                if (isTypeString(node, "strikethrough"))
                    inlines(node, reader, withFlag(marks, attrs::kStrikethrough), depth);
                else
                    inlines(node, reader, marks, depth);
                break;
            }
        }
    }

    // The same few sets of marks (bold, italic, bold in a link, …) recur all through a text:
    // each is made once and shared by its runs. An entry keeps the set it extends alive, so
    // that set's address cannot be reused for another one while the entry stands.
    const SharedJson& withFlag(const SharedJson& marks, std::string_view key)
    {
        FlagMarks& entry = m_flagMarks[{marks.identity(), key}];
        if (entry.marks.is_null()) {
            entry.base = marks;
            entry.marks = withMark(marks, key.data(), true);
        }
        return entry.marks;
    }

    struct FlagMarks {
        SharedJson base;
        SharedJson marks;
    };

    const ParsedMarkdown& m_parsed;
    const HtmlDecoder& m_html;
    const SharedJson m_noMarks;
    std::map<std::pair<const void*, std::string_view>, FlagMarks> m_flagMarks;
    const AngleBracketLines& m_angleBrackets;
    bool m_failed = false;
};

} // namespace

QString MarkdownDecoder::toHtml(const QString& markdown)
{
    const ParsedMarkdown parsed(markdown.toUtf8());
    return parsed.root() ? parsed.html(parsed.root()) : QString();
}

Document MarkdownDecoder::decodeThroughHtml(const QString& markdown) const
{
    return m_html.decode(toHtml(markdown));
}

Document MarkdownDecoder::decode(const QString& markdown) const
{
    // Element readers of any element expect the element tree of the whole document.
    if (m_html.hasElementReadersForAnyElement())
        return decodeThroughHtml(markdown);
    const QByteArray utf8 = markdown.toUtf8();
    const ParsedMarkdown parsed(utf8);
    if (!parsed.root()) {
        qCWarning(lcEditorCore) << "the Markdown parser gave no document";
        return Document();
    }
    const AngleBracketLines angleBrackets(utf8);
    MarkdownWalker walker(parsed, m_html, angleBrackets);
    std::vector<NodePtr> blocks;
    HtmlBlockReader reader(m_html, blocks);
    walker.blocks(parsed.root(), reader, 0);
    if (walker.failed())
        return m_html.decode(parsed.html(parsed.root()));
    reader.flush();
    return Document(Node::create(blocks::kPage, Json::object(), std::move(blocks)));
}

Document markdownToDocument(const QString& markdown)
{
    return MarkdownDecoder().decode(markdown);
}

} // namespace ltt::editor
