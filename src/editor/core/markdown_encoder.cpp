/*
 * Turns a document tree into Markdown text by recursion. A block's type selects a function from a
 * table filled by the constructor; that function writes the block's own text and asks the encoder
 * for its children, so nested blocks go through the same table. Containers indent or prefix the
 * finished text of their children, which is why no depth is passed down. Inline text is split into
 * lines, then into stretches with or without a link, then into pieces of equal marks, where
 * delimiters or HTML tags are chosen. Encoding only reads the table; setBlockEncoder is what
 * changes it.
 */
#include "editor/core/markdown_encoder.h"

#include "editor/core/block_types.h"
#include "editor/core/html_encoder.h"
#include "editor/core/table_editing.h"

#include <map>

namespace ltt::editor {

namespace {

// Only the blanks that encodeEmphasis moves outside the delimiters and escapeClosingHashes looks
// for; isWhitespace is the wider test used for the flanking rules.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isPunctuation(QChar c)
{
    // Markdown counts every ASCII symbol as punctuation, including "$", "+", "<", "=", "^", "`",
    // "|" and "~", which Unicode files under symbols and QChar::isPunct would therefore miss.
    if (c.unicode() < 128)
        return c.isPrint() && !c.isLetterOrNumber() && c != u' ';
    return c.isPunct();
}

// Unicode whitespace, so a no-break space counts here although isSpace does not trim it. Bold text
// that starts with one therefore fails the opening test and is written with tags.
bool isWhitespace(QChar c)
{
    return c.isSpace();
}

// The visible marks of a run, in the order they are opened.
struct Marks {
    bool strike = false;
    bool bold = false;
    bool italic = false;
    bool code = false;
    // Empty means no link; encodeLine relies on this to tell linked pieces from unlinked ones.
    QString href;

    [[nodiscard]] bool emphasis() const { return strike || bold || italic; }
    friend bool operator==(const Marks&, const Marks&) = default;
};

// A stretch of one line, without line breaks, whose characters all carry the same marks.
// encodeInline makes no empty pieces and merges neighbours with equal marks.
struct Piece {
    QString text;
    Marks marks;
};

// A table cell is split at every "|" that no backslash escapes, before its inline syntax is read,
// and one backslash before each "|" is dropped: code spans and link targets, which take backslashes
// as they stand, need it as much as plain text.
enum class InlinePlace { block, tableCell };

QString escapePipes(QString text, InlinePlace place)
{
    // Plain text must not pass through here, since escapeText already puts a backslash before each
    // "|" and a second one would undo the first.
    if (place == InlinePlace::tableCell)
        text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return text;
}

// A mark is on only when its attribute is the JSON value true; the string "true" leaves it off.
// Attributes without a counterpart in Marks are dropped here.
Marks marksOf(const TextRun& run)
{
    Marks marks;
    marks.strike = run.attribute(attrs::kStrikethrough) == Json(true);
    marks.bold = run.attribute(attrs::kBold) == Json(true);
    marks.italic = run.attribute(attrs::kItalic) == Json(true);
    marks.code = run.attribute(attrs::kCode) == Json(true);
    const Json& href = run.attribute(attrs::kHref);
    if (href.is_string()) {
        // A target that is blank or that isSafeLink refuses leaves href empty: the words stay in
        // the output, without the link.
        const QString target = toQString(href.get_ref<const std::string&>()).trimmed();
        if (!target.isEmpty() && HtmlEncoder::isSafeLink(target))
            marks.href = target;
    }
    return marks;
}

// Backslashes do not escape inside a code span, so the fence has to be longer than the longest run
// of backticks in the text: "a`b" becomes "``a`b``".
QString codeSpan(const QString& text, InlinePlace place)
{
    int longest = 0;
    int run = 0;
    for (QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(longest + 1, u'`');
    // A backtick at either end would merge with the fence, so "`x`" becomes "`` `x` ``". Readers
    // strip one blank from each side when both are there, so a text with blanks at both ends gets
    // an extra pair to lose.
    const bool pad = text.startsWith(u'`') || text.endsWith(u'`') || (text.startsWith(u' ') && text.endsWith(u' '));
    return fence + (pad ? QStringLiteral(" ") : QString()) + escapePipes(text, place) + (pad ? QStringLiteral(" ") : QString()) + fence;
}

// The destination is written without angle brackets, where a blank or an unbalanced parenthesis
// would end it. Percent-encoding avoids that: "a (b)" becomes "a%20%28b%29". Other characters, "%"
// included, pass unchanged, so an already encoded target is not encoded twice.
QString linkDestination(const QString& href, InlinePlace place = InlinePlace::block)
{
    QString out;
    for (QChar c : href) {
        switch (c.unicode()) {
        case ' ': out += QStringLiteral("%20"); break;
        case '(': out += QStringLiteral("%28"); break;
        case ')': out += QStringLiteral("%29"); break;
        case '<': out += QStringLiteral("%3C"); break;
        case '>': out += QStringLiteral("%3E"); break;
        default: out += c;
        }
    }
    return escapePipes(out, place);
}

// Pieces with emphasis, each on its own: the delimiters when Markdown's flanking rules allow
// them where they stand, else inline HTML.
QString encodeEmphasis(const std::vector<Piece>& pieces, QChar before, QChar after, InlinePlace place)
{
    QString out;
    bool previousClosedWithDelimiter = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const QString& text = piece.text;
        // Delimiters beside a blank on their inner side do not count as emphasis, so outer blanks
        // are moved outside: bold " a " becomes " **a** ".
        int start = 0;
        int end = int(text.size());
        while (start < end && isSpace(text[start]))
            ++start;
        while (end > start && isSpace(text[end - 1]))
            --end;
        const QString lead = text.left(start);
        const QString trail = text.mid(end);
        const QString core = text.mid(start, end - start);
        // A piece of blanks alone is written without its marks, as there is nothing for delimiters
        // to enclose.
        if (core.isEmpty() || (!piece.marks.emphasis() && !piece.marks.code)) {
            out += MarkdownEncoder::escapeText(text);
            previousClosedWithDelimiter = false;
            continue;
        }
        out += MarkdownEncoder::escapeText(lead);
        // Code keeps its text unescaped, because a backslash inside a code span would show.
        const QString content = piece.marks.code ? codeSpan(core, place) : MarkdownEncoder::escapeText(core);
        if (!piece.marks.emphasis()) {
            out += content + MarkdownEncoder::escapeText(trail);
            previousClosedWithDelimiter = false;
            continue;
        }
        // Read after the leading blanks were added, so a moved blank counts as the character
        // before the delimiter. A null character stands for the edge of the line.
        const QChar prev = out.isEmpty() ? before : out.back();
        // A following piece with emphasis or code begins with a delimiter, a tag or a backtick,
        // all punctuation, or with a blank. A "*" stands for them, since the closing test accepts
        // punctuation and whitespace alike.
        QChar next = after;
        if (!trail.isEmpty())
            next = trail[0];
        else if (i + 1 < pieces.size() && !pieces[i + 1].text.isEmpty())
            next = pieces[i + 1].marks.emphasis() || pieces[i + 1].marks.code ? QChar(u'*') : pieces[i + 1].text[0];
        // "~~" and "*" are runs of their own: struck emphasis puts the "~~" run beside a "*", whose
        // flanking rules then hold for the "~~" against the text around it.
        const bool strikeAroundStars = piece.marks.strike && (piece.marks.bold || piece.marks.italic);
        // With struck bold text, the stars are what "~~" touches inside. After the letter "b",
        // struck bold "a" thus fails the opening test and becomes "<del><strong>a</strong></del>".
        const QChar first = strikeAroundStars ? QChar(u'*') : content.front();
        const QChar last = strikeAroundStars ? QChar(u'*') : content.back();
        // Content that starts with punctuation can open only after whitespace, punctuation or the
        // line's edge; the closing test mirrors this. Bold "a." before a plain "b" fails to close
        // and becomes "<strong>a.</strong>b".
        const bool opens = !isWhitespace(first) && (!isPunctuation(first) || prev.isNull() || isWhitespace(prev) || isPunctuation(prev));
        const bool closes = !isWhitespace(last) && (!isPunctuation(last) || next.isNull() || isWhitespace(next) || isPunctuation(next));
        // Two delimiter runs that touch would be read as one longer run. Bold "a" followed
        // directly by italic "b" therefore becomes "**a**<em>b</em>".
        const bool html = !opens || !closes || (previousClosedWithDelimiter && lead.isEmpty());
        QString open;
        QString close;
        // Opening marks are appended and closing marks prepended, so they nest whatever
        // combination is on: struck bold "a" gives "~~**a**~~". All marks of a piece use the same
        // form, delimiters or tags.
        auto wrap = [&](bool on, const char* delimiter, const char* tag) {
            if (!on)
                return;
            if (html) {
                open += QStringLiteral("<%1>").arg(QLatin1String(tag));
                close.prepend(QStringLiteral("</%1>").arg(QLatin1String(tag)));
            } else {
                open += QLatin1String(delimiter);
                close.prepend(QLatin1String(delimiter));
            }
        };
        wrap(piece.marks.strike, "~~", "del");
        wrap(piece.marks.bold, "**", "strong");
        wrap(piece.marks.italic, "*", "em");
        out += open + content + close + MarkdownEncoder::escapeText(trail);
        previousClosedWithDelimiter = !html && trail.isEmpty();
    }
    return out;
}

// Takes neighbouring pieces with the same target as one link, so a link with a bold word in it
// stays a single link with the emphasis inside its brackets.
QString encodeLine(const std::vector<Piece>& pieces, QChar before, QChar after, InlinePlace place)
{
    QString out;
    for (size_t i = 0; i < pieces.size();) {
        if (pieces[i].marks.href.isEmpty()) {
            std::vector<Piece> group;
            for (; i < pieces.size() && pieces[i].marks.href.isEmpty(); ++i)
                group.push_back(pieces[i]);
            // The bracket of a following link is what the last delimiter of this group will stand
            // against.
            const QChar next = i < pieces.size() ? QChar(u'[') : after;
            out += encodeEmphasis(group, out.isEmpty() ? before : out.back(), next, place);
            continue;
        }
        const QString href = pieces[i].marks.href;
        std::vector<Piece> group;
        for (; i < pieces.size() && pieces[i].marks.href == href; ++i)
            group.push_back(pieces[i]);
        // Inside the link text the brackets are the neighbours. Both are punctuation, so emphasis
        // at either end of the link may use delimiters.
        out += QLatin1Char('[') + encodeEmphasis(group, u'[', u']', place) + QStringLiteral("](") + linkDestination(href, place)
            + QLatin1Char(')');
    }
    // What would start a block at the start of a line is escaped there; a code span starts with
    // its backtick, or with the blanks before it, which the line would lose.
    if (!out.isEmpty()) {
        const QChar c = out[0];
        if (c == u'#' || c == u'-' || c == u'+' || c == u'=' || c == u'>') {
            out.prepend(u'\\');
        } else if (c == u' ') {
            // A character reference keeps the blank as text, where a literal one would be stripped
            // from the start of the line or count as indentation.
            out.replace(0, 1, QStringLiteral("&#32;"));
        } else if (c == u'\t') {
            out.replace(0, 1, QStringLiteral("&#9;"));
        } else if (c.isDigit()) {
            // Digits followed by "." or ")" would start a numbered list: "12. x" becomes "12\\. x"
            // with a single backslash in the output, while "12 x" stays as it is.
            int digits = 0;
            while (digits < out.size() && out[digits].isDigit())
                ++digits;
            if (digits < out.size() && (out[digits] == u'.' || out[digits] == u')'))
                out.insert(digits, u'\\');
        }
    }
    return out;
}

// Line breaks may fall inside a run, so runs are cut at them first; each line is then encoded
// alone and its emphasis closes before the break.
QString encodeInline(const Delta& delta, const QString& lineBreak, InlinePlace place)
{
    std::vector<std::vector<Piece>> lines(1);
    for (const TextRun& run : delta.runs()) {
        // An embedded object has no inline Markdown; a run holding just its placeholder character
        // is left out.
        if (run.text == QString(QChar(Delta::kEmbedCharacter)))
            continue;
        const Marks marks = marksOf(run);
        const QStringList parts = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                lines.emplace_back();
            if (parts[i].isEmpty())
                continue;
            std::vector<Piece>& line = lines.back();
            // Runs that differ only in something Markdown cannot carry, such as colour, become one
            // piece. Two bold runs "a" and "b" give "**ab**" instead of two touching pairs of
            // delimiters.
            if (!line.empty() && line.back().marks == marks)
                line.back().text += parts[i];
            else
                line.push_back({parts[i], marks});
        }
    }
    QStringList encoded;
    for (const std::vector<Piece>& line : lines)
        encoded << encodeLine(line, QChar(), QChar(), place);
    // A hard break at the end of a block has no line to lead to and its backslash would show as
    // text, so empty lines at the end are dropped: "a\\n" gives "a".
    while (!encoded.isEmpty() && encoded.back().isEmpty())
        encoded.removeLast();
    return encoded.join(lineBreak);
}

bool isListItem(const Node& node)
{
    return isListType(node.type());
}

// Blocks that follow each other in one Markdown list.
bool sameList(const Node& a, const Node& b)
{
    // Bulleted and task items both use the "-" marker and so share a list; numbered items form the
    // other family.
    auto family = [](const QString& type) { return type == blocks::kNumberedList ? 1 : 0; };
    return isListItem(a) && isListItem(b) && family(a.type()) == family(b.type());
}

// Keeps a block without text or without children from leaving stray blank lines around the part
// that remains.
QString joinBlocks(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("\n\n") + second;
}

// `marker` ends in the blank that separates it from the text; a task marker keeps it even without
// text, since only "[ ]" followed by a blank marks a task.
QString listItem(const Node& node, const MarkdownEncoder& encoder, const QString& marker, int indent, bool taskMarker = false)
{
    // `indent` is the column where the item's text starts. Later lines and children must be
    // indented that far to belong to the item.
    const QString text = node.delta() ? encoder.encodeText(*node.delta()) : QString();
    QString item = MarkdownEncoder::prefixLines(text, marker, QString(indent, u' '));
    if (text.isEmpty())
        item = taskMarker ? marker : marker.trimmed();
    const QString children = encoder.encodeChildren(node);
    if (!children.isEmpty()) {
        // An item may start with one blank line at most: without text of its own, its blocks
        // start on the marker's next line, or they would fall out of the list. A nested item
        // without text cannot interrupt the item's text: a bare "-" under it would underline it
        // as a heading, a bare "1." continue it.
        const Node* first = node.firstChild();
        const bool bareFirstItem = first && isListItem(*first) && first->type() != blocks::kTodoList
            && encoder.encodeText(first->delta() ? *first->delta() : Delta()).isEmpty();
        // Item "a" with a nested item "b" gives "- a" and, on the next line, "  - b". A paragraph
        // below "a" needs a blank line first, or it would continue the item's text.
        const bool tight = text.isEmpty() || (first && isListItem(*first) && !bareFirstItem);
        item += (tight ? QStringLiteral("\n") : QStringLiteral("\n\n")) + MarkdownEncoder::prefixLines(children, QString(indent, u' '), QString(indent, u' '));
    }
    return item;
}

QString tableMarkdown(const Node& table, const MarkdownEncoder& encoder)
{
    const int rows = tableRowCount(table);
    const int columns = tableColumnCount(table);
    if (rows <= 0 || columns <= 0)
        return {};
    std::map<std::pair<int, int>, const Node*> grid;
    for (const NodePtr& child : table.children()) {
        // When two cells claim the same position, the first one in the table wins. Cells without a
        // position are passed over.
        if (auto at = cellPosition(*child); at && !grid.count(*at))
            grid[*at] = child.get();
    }
    // A position without a cell gives an empty text, so each row still has as many cells as the
    // rule below the header.
    auto cellText = [&](int row, int column) {
        auto it = grid.find({row, column});
        if (it == grid.end())
            return QString();
        QStringList parts;
        // Walks all blocks below the cell in document order and stops at the first one outside it.
        // A cell has to fit on one line, so nested blocks are flattened to their texts.
        for (const Node* block = it->second->firstChild(); block; block = block->nextInDocument()) {
            if (!it->second->isAncestorOf(*block))
                break;
            if (block->delta() && !block->delta()->isEmpty())
                parts << encoder.encodeTableCellText(*block->delta());
        }
        return parts.join(QStringLiteral("<br>"));
    };
    QStringList lines;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << cellText(row, column);
        lines << QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        // Markdown requires a header with a rule under it, so the first row takes that place
        // whatever the table says of it. Two columns give "| --- | --- |".
        if (row == 0) {
            QStringList rule;
            for (int column = 0; column < columns; ++column)
                rule << QStringLiteral("---");
            lines << QStringLiteral("| ") + rule.join(QStringLiteral(" | ")) + QStringLiteral(" |");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString codeFence(const QString& code, const QString& language)
{
    int longest = 0;
    int run = 0;
    for (QChar c : code) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // The fence must outlast any run of backticks in the code: code holding three of them is
    // fenced with four, code without any with three.
    const QString fence(std::max(3, longest + 1), u'`');
    // A backtick after an opening backtick fence would stop it from being a fence, and a line
    // break would push the rest of the language into the code.
    QString info = language;
    info.remove(QLatin1Char('`')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return fence + info.trimmed() + QLatin1Char('\n') + code + (code.isEmpty() ? QString() : QStringLiteral("\n")) + fence;
}

} // namespace

MarkdownEncoder::MarkdownEncoder()
{
    // The prefix appears only with text. A block without text still hands on its children, which
    // follow it at the same level, since Markdown has no nesting for paragraphs.
    auto textThenChildren = [](const QString& prefix) {
        return [prefix](const Node& node, const MarkdownEncoder& encoder, int) {
            const QString text = node.delta() ? encoder.encodeText(*node.delta()) : QString();
            return joinBlocks(text.isEmpty() ? QString() : prefix + text, encoder.encodeChildren(node));
        };
    };
    setBlockEncoder(blocks::kPage, [](const Node& node, const MarkdownEncoder& encoder, int) { return encoder.encodeChildren(node); });
    setBlockEncoder(blocks::kTableCell, [](const Node& node, const MarkdownEncoder& encoder, int) { return encoder.encodeChildren(node); });
    setBlockEncoder(blocks::kParagraph, textThenChildren(QString()));
    setBlockEncoder(blocks::kHeading, [](const Node& node, const MarkdownEncoder& encoder, int) {
        const Json& level = node.attribute(attrs::kLevel);
        // Markdown has six heading levels: 9 becomes 6, 0 becomes 1, and a level that is no number
        // counts as 1.
        const int n = level.is_number() ? std::clamp(level.get<int>(), 1, 6) : 1;
        // A heading of this form is one line, so its breaks are written as "<br>"; the default
        // break would push the rest out of the heading.
        const QString text = node.delta() ? MarkdownEncoder::escapeClosingHashes(encoder.encodeText(*node.delta(), QStringLiteral("<br>"))) : QString();
        return joinBlocks(text.isEmpty() ? QString() : QString(n, u'#') + QLatin1Char(' ') + text, encoder.encodeChildren(node));
    });
    setBlockEncoder(blocks::kBulletedList, [](const Node& node, const MarkdownEncoder& encoder, int) {
        return listItem(node, encoder, QStringLiteral("- "), 2);
    });
    setBlockEncoder(blocks::kNumberedList, [](const Node& node, const MarkdownEncoder& encoder, int ordinal) {
        // The marker grows with the number, and the indent with it: children of item 9 are
        // indented by three blanks, those of item 10 by four.
        const QString marker = QString::number(ordinal) + QStringLiteral(". ");
        return listItem(node, encoder, marker, int(marker.size()));
    });
    setBlockEncoder(blocks::kTodoList, [](const Node& node, const MarkdownEncoder& encoder, int) {
        // The indent stays 2, the width of "- ", because the checkbox belongs to the item's text
        // and not to the list marker.
        const bool checked = node.attribute(attrs::kChecked) == Json(true);
        return listItem(node, encoder, checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "), 2, true);
    });
    auto quoted = [](const QString& prefix) {
        return [prefix](const Node& node, const MarkdownEncoder& encoder, int) {
            const QString text = node.delta() ? encoder.encodeText(*node.delta()) : QString();
            const QString body = joinBlocks(text.isEmpty() ? QString() : prefix + text, encoder.encodeChildren(node));
            // Applied to the children's finished Markdown as well, so a quote within a quote gets
            // "> > ". Blank lines get a bare ">", which holds the paragraphs in one quote.
            return body.isEmpty() ? QString() : prefixLines(body, QStringLiteral("> "), QStringLiteral("> "));
        };
    };
    setBlockEncoder(blocks::kQuote, quoted(QString()));
    setBlockEncoder(blocks::kCallout, [quoted](const Node& node, const MarkdownEncoder& encoder, int ordinal) {
        const QString icon = node.stringAttribute(attrs::kIcon);
        return quoted(icon.isEmpty() ? QString() : icon + QLatin1Char(' '))(node, encoder, ordinal);
    });
    // Directly under a paragraph "---" would turn it into a heading; the blank line that
    // encodeBlocks and joinBlocks put between blocks prevents that.
    setBlockEncoder(blocks::kDivider, [](const Node&, const MarkdownEncoder&, int) { return QStringLiteral("---"); });
    // Uses the plain text, since neither escapes nor emphasis are read inside a fence.
    setBlockEncoder(blocks::kCode, [](const Node& node, const MarkdownEncoder&, int) {
        return codeFence(node.plainText(), node.stringAttribute(attrs::kLanguage));
    });
    setBlockEncoder(blocks::kImage, [](const Node& node, const MarkdownEncoder&, int) {
        const QString url = node.stringAttribute(attrs::kUrl);
        return url.isEmpty() ? QString() : QStringLiteral("![](") + linkDestination(url) + QLatin1Char(')');
    });
    setBlockEncoder(blocks::kTable, [](const Node& node, const MarkdownEncoder& encoder, int) { return tableMarkdown(node, encoder); });
    // The empty result makes encodeBlocks skip the block together with its separator.
    setBlockEncoder(blocks::kAiAssistant, [](const Node&, const MarkdownEncoder&, int) { return QString(); });
    setBlockEncoder(blocks::kAiImageGenerator, [](const Node&, const MarkdownEncoder&, int) { return QString(); });
}

// Replaces an encoder already set for the type, so the standard ones can be overridden after
// construction.
void MarkdownEncoder::setBlockEncoder(const QString& type, BlockEncoder encoder)
{
    m_encoders.insert(type, std::move(encoder));
}

QString MarkdownEncoder::encode(const Document& document) const
{
    // Starts at the root's children, so an encoder set for the root's type is not consulted for
    // the root itself.
    QString markdown = encodeChildren(document.root());
    if (!markdown.isEmpty())
        markdown += QLatin1Char('\n');
    return markdown;
}

QString MarkdownEncoder::encodeBlocks(const std::vector<const Node*>& nodes) const
{
    QString out;
    const Node* previous = nullptr;
    int ordinal = 0;
    for (const Node* node : nodes) {
        // Counts by exact type and restarts at 1 after a block of another type, even one that
        // writes nothing. Numbered items thus get 1, 2, 3, whatever number they had before.
        ordinal = previous && previous->type() == node->type() ? ordinal + 1 : 1;
        const QString block = encodeNode(*node, ordinal);
        if (!block.isEmpty()) {
            // Items of one list are joined by a single line break, which keeps the list tight; a
            // blank line separates other blocks so that they do not run together.
            if (!out.isEmpty())
                out += previous && sameList(*previous, *node) ? QStringLiteral("\n") : QStringLiteral("\n\n");
            out += block;
        }
        previous = node;
    }
    return out;
}

QString MarkdownEncoder::encodeNode(const Node& node, int ordinal) const
{
    auto it = m_encoders.constFind(node.type());
    if (it != m_encoders.constEnd())
        return (*it)(node, *this, ordinal);
    // A type without an encoder still keeps its text and children, written like a paragraph.
    const QString text = node.delta() ? encodeText(*node.delta()) : QString();
    return joinBlocks(text, encodeChildren(node));
}

QString MarkdownEncoder::encodeChildren(const Node& node) const
{
    std::vector<const Node*> children;
    children.reserve(node.children().size());
    for (const NodePtr& child : node.children())
        children.push_back(child.get());
    return encodeBlocks(children);
}

QString MarkdownEncoder::encodeText(const Delta& delta, const QString& lineBreak) const
{
    return encodeInline(delta, lineBreak, InlinePlace::block);
}

QString MarkdownEncoder::encodeTableCellText(const Delta& delta) const
{
    return encodeInline(delta, QStringLiteral("<br>"), InlinePlace::tableCell);
}

QString MarkdownEncoder::prefixLines(const QString& text, const QString& first, const QString& rest)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Without its blanks, an indent leaves nothing on a blank line, while "> " leaves ">".
    const QString blankRest = rest.trimmed().isEmpty() ? QString() : rest.trimmed();
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n');
        if (i == 0)
            out += first + lines[i];
        else if (lines[i].isEmpty())
            out += blankRest;
        else
            out += rest + lines[i];
    }
    return out;
}

QString MarkdownEncoder::escapeClosingHashes(QString heading)
{
    qsizetype end = heading.size();
    while (end > 0 && isSpace(heading[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && heading[start - 1] == u'#')
        --start;
    // One backslash before the run is enough: in "a ##" the second "#" then no longer follows a
    // blank. "C#" stays as it is, because no blank stands before its "#".
    if (start < end && (start == 0 || isSpace(heading[start - 1])))
        heading.insert(start, u'\\');
    return heading;
}

// Covers characters with a meaning anywhere in a line. Those that matter only at a line's start,
// such as "#" or "-", are left to encodeLine, which knows where the line begins.
QString MarkdownEncoder::escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>': case '~': case '|':
            out += u'\\';
            out += c;
            break;
        case '&':
            // An ampersand matters only where it could begin a character reference: "&lt;" gets a
            // backslash, "a & b" does not.
            if (i + 1 < text.size() && (text[i + 1].isLetter() || text[i + 1] == u'#'))
                out += u'\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString documentToMarkdown(const Document& document)
{
    return MarkdownEncoder().encode(document);
}

} // namespace ltt::editor
