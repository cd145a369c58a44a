/*
 * Turns an HTML element tree into editor blocks. HtmlBlockReader walks the tree with the inline
 * marks handed down from parent to child, gathers text in m_text, and flush() closes it as a
 * paragraph whenever a block element begins or ends. Elements that hold both a text and blocks,
 * such as headings, quotes and list items, are read by an inner reader whose first paragraph
 * becomes their text. HtmlDecoder starts the reader, lets registered element readers answer before
 * the built-in rules, and converts CSS colours. Whoever drives a reader must call flush() at the
 * end, or the last loose text is lost.
 */
#include "editor/core/html_decoder.h"

#include "editor/core/html_block_reader.h"

#include "editor/core/block_types.h"
#include "editor/core/html_encoder.h"
#include "editor/core/table_editing.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace ltt::editor {

namespace {

// The no-break space is not among these, so it is neither collapsed nor trimmed and counts as
// content.
bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Elements without a block of their own: they only end the paragraph before them and the one
// inside them. Table parts are listed for when they turn up outside readTable(), so that their
// text is still read.
const QSet<QString>& containerTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("body"),    QStringLiteral("html"),   QStringLiteral("div"),     QStringLiteral("section"),
        QStringLiteral("article"), QStringLiteral("main"),   QStringLiteral("header"),  QStringLiteral("footer"),
        QStringLiteral("nav"),     QStringLiteral("aside"),  QStringLiteral("figure"),  QStringLiteral("figcaption"),
        QStringLiteral("center"),  QStringLiteral("form"),   QStringLiteral("fieldset"), QStringLiteral("details"),
        QStringLiteral("summary"), QStringLiteral("dl"),     QStringLiteral("dt"),      QStringLiteral("dd"),
        QStringLiteral("address"), QStringLiteral("tbody"),  QStringLiteral("thead"),   QStringLiteral("tfoot"),
        QStringLiteral("tr"),      QStringLiteral("td"),     QStringLiteral("th"),      QStringLiteral("caption"),
        QStringLiteral("hgroup"),  QStringLiteral("search"), QStringLiteral("menu"),
    };
    return tags;
}

// Dropped together with everything inside them. read() checks this list before it asks the element
// readers, so a registered reader is not offered these tags.
const QSet<QString>& skippedTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("script"), QStringLiteral("style"),  QStringLiteral("head"),     QStringLiteral("title"),
        QStringLiteral("template"), QStringLiteral("noscript"), QStringLiteral("iframe"), QStringLiteral("object"),
        QStringLiteral("embed"),  QStringLiteral("svg"),    QStringLiteral("math"),     QStringLiteral("canvas"),
        QStringLiteral("video"),  QStringLiteral("audio"),  QStringLiteral("select"),   QStringLiteral("textarea"),
        QStringLiteral("button"), QStringLiteral("colgroup"), QStringLiteral("meta"),   QStringLiteral("link"),
    };
    return tags;
}

// Gives 1 to 6 for "h1" to "h6" and 0 for anything else, "hr" included; read() relies on 0 meaning
// "not a heading".
int headingLevel(const QString& tag)
{
    if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6')
        return tag[1].unicode() - u'0';
    return 0;
}

// The declarations of a style attribute, names in lower case.
QHash<QString, QString> styleOf(const HtmlNode& element)
{
    // When a property is declared twice the later value replaces the earlier one, as in CSS.
    QHash<QString, QString> style;
    const QStringList declarations = element.attribute(u"style").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& declaration : declarations) {
        // Only the first colon splits, so a value may contain colons itself. A declaration without
        // a name or without a colon is passed over.
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon > 0)
            style.insert(declaration.left(colon).trimmed().toLower(), declaration.mid(colon + 1).trimmed());
    }
    return style;
}

// Takes the first choice of a font list and strips its quotes: 'My Font', serif gives My Font.
QString firstFontFamily(const QString& value)
{
    QString family = value.section(QLatin1Char(','), 0, 0).trimmed();
    if (family.size() >= 2 && (family.startsWith(QLatin1Char('"')) || family.startsWith(QLatin1Char('\''))))
        family = family.mid(1, family.size() - 2);
    return family.trimmed();
}

bool isTaskBox(const HtmlNode& node)
{
    return node.isElement(u"input") && node.attribute(u"type").toLower() == QLatin1String("checkbox");
}

// The first check box of a list item, outside nested lists.
const HtmlNode* findTaskBox(const HtmlNode& item)
{
    for (const HtmlNode& child : item.children) {
        if (child.isText())
            continue;
        if (isTaskBox(child))
            return &child;
        // A box inside a nested list belongs to that list's own item and must not turn the outer
        // item into a task.
        if (child.isElement(u"ul") || child.isElement(u"ol"))
            continue;
        if (const HtmlNode* found = findTaskBox(child))
            return found;
        // Only leading content can hold the box.
        if (!child.textContent().trimmed().isEmpty())
            return nullptr;
    }
    return nullptr;
}

} // namespace

void HtmlBlockReader::readChildren(const HtmlNode& element, const SharedJson& marks, bool pre)
{
    for (const HtmlNode& child : element.children)
        read(child, marks, pre);
}

// Reads one node. Block elements flush first, so the text gathered before them keeps its place
// ahead of them; inline elements do not flush and only add marks for their children. A tag that no
// branch knows is read as inline, so its text is kept.
void HtmlBlockReader::read(const HtmlNode& node, const SharedJson& marks, bool pre)
{
    if (node.isText()) {
        appendText(node.text, marks, pre);
        return;
    }
    const QString& tag = node.tag;
    if (skippedTags().contains(tag))
        return;
    if (m_decoder.hasElementReaders()) {
        // An answer, even an empty list, settles the element: its children are not read again by
        // the rules below. No answer lets the built-in rules go on.
        if (auto nodes = m_decoder.readWithElementReaders(node)) {
            flush();
            for (NodePtr& n : *nodes) {
                if (n)
                    m_out.push_back(std::move(n));
            }
            return;
        }
    }
    if (tag == QLatin1String("p")) {
        flush();
        // Set after the flush above, because flush() clears the block attributes along with the
        // rest of the paragraph's state.
        m_blockAttributes = blockAttributesOf(node);
        const size_t before = m_out.size();
        readChildren(node, marks, pre);
        // An empty <p> is an empty paragraph; one that held only an image is that image.
        m_explicitBlock = m_out.size() == before;
        flush();
    } else if (const int level = headingLevel(tag)) {
        flush();
        // Blocks found inside a heading follow it as siblings, because `nested` is false:
        // <h2>a<img>b</h2> gives the heading "a", the image and a paragraph "b".
        emitTextContainer(node, marks, [&](const Delta& text) {
            NodePtr heading = headingNode(level, text);
            mergeBlockAttributes(*heading, node);
            return heading;
        }, false);
    } else if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
        flush();
        readList(node, marks, tag == QLatin1String("ol") ? blocks::kNumberedList : blocks::kBulletedList);
    } else if (tag == QLatin1String("li")) {
        // An item met outside a list that readList() handles, for example in a <menu>, is read as
        // a bulleted one.
        flush();
        readListItem(node, marks, blocks::kBulletedList);
    } else if (tag == QLatin1String("blockquote")) {
        flush();
        // Here `nested` is true: the first paragraph is the quote's text and further blocks become
        // its children.
        emitTextContainer(node, marks, [&](const Delta& text) { return quoteNode(text); }, true);
    } else if (tag == QLatin1String("pre")) {
        flush();
        readCode(node);
    } else if (tag == QLatin1String("table")) {
        flush();
        readTable(node, marks);
    } else if (tag == QLatin1String("hr")) {
        addBlock(dividerNode());
    } else if (tag == QLatin1String("img")) {
        addImage(node.attribute(u"src"), node.attribute(u"width"));
    } else if (tag == QLatin1String("br")) {
        appendLineBreak(marks);
    } else if (isTaskBox(node)) {
        // The box itself adds nothing to the text; readListItem() has already looked it up to
        // choose the node type.
        return;
    } else if (containerTags().contains(tag)) {
        // Flushing on both sides keeps <div>a</div>b as two paragraphs.
        flush();
        readChildren(node, marks, pre);
        flush();
    } else {
        // No flush here, so a word that is partly bold stays in one paragraph.
        readChildren(node, inlineMarks(node, marks), pre);
    }
}

// Closes the gathered text as a paragraph and resets the state for the next one. Without content
// and without an explicit <p> nothing is built, so white space between two blocks leaves no empty
// paragraph.
void HtmlBlockReader::flush()
{
    if (m_hasContent || m_explicitBlock) {
        // Trailing spaces and one trailing line break do not show in HTML.
        Delta shown = m_text.take();
        const QString& text = shown.plainText();
        int end = int(text.size());
        // "a<br>" is gathered as "a" and a break and is shown as "a"; with two breaks one of them
        // stays. The flag limits this to a break that was appended on its own, so a line end
        // inside longer preformatted text is kept.
        while (end > 0 && text[end - 1] == u' ')
            --end;
        if (end > 0 && text[end - 1] == u'\n' && m_lastBreakAtEnd)
            --end;
        if (end != int(text.size()))
            shown = shown.slice(0, end);
        // Only the very first paragraph, with no block ahead of it, lends its text to the
        // container. Later ones, or one after an image, become nodes.
        if (m_holdsFirstText && !m_heldText && m_out.empty()) {
            m_heldText = std::move(shown);
        } else {
            NodePtr paragraph = paragraphNode(std::move(shown));
            if (m_blockAttributes.is_object()) {
                for (auto it = m_blockAttributes.begin(); it != m_blockAttributes.end(); ++it)
                    paragraph->setAttribute(it.key(), it.value());
            }
            m_out.push_back(std::move(paragraph));
        }
    }
    m_text.clear();
    m_hasContent = false;
    // A new paragraph starts as if a space came before it, which drops its leading white space.
    m_lastWasSpace = true;
    m_lastBreakAtEnd = false;
    m_blockAttributes = Json();
    m_explicitBlock = false;
}

void HtmlBlockReader::appendLineBreak(const SharedJson& marks)
{
    appendRaw(QStringLiteral("\n"), marks);
    // Spaces after a break are swallowed: "a<br> b" becomes "a", the break, "b".
    m_lastWasSpace = true;
}

void HtmlBlockReader::addBlock(NodePtr block)
{
    // Must come before the push, or the text gathered ahead of the block would land after it.
    flush();
    m_out.push_back(std::move(block));
}

void HtmlBlockReader::addImage(const QString& src, const QString& width)
{
    const QString url = src.trimmed();
    // Leaves before the flush, so an image without a source does not split the paragraph around
    // it.
    if (url.isEmpty())
        return;
    flush();
    NodePtr image = imageNode(url);
    bool ok = false;
    // Only a plain positive number is taken: "320" sets the width, while "50%" and "320px" do not
    // parse and leave it unset.
    const int pixels = width.toInt(&ok);
    if (ok && pixels > 0)
        image->setAttribute(attrs::kWidth, pixels);
    m_out.push_back(std::move(image));
}

// Returns null instead of an empty object when nothing was found; the callers test is_object() to
// tell whether there is anything to set.
Json HtmlBlockReader::blockAttributesOf(const HtmlNode& element)
{
    Json attributes = Json::object();
    const QString align = styleOf(element).value(QStringLiteral("text-align")).toLower();
    const QString alignAttribute = element.attribute(u"align").toLower();
    // The style is looked at before the align attribute and the first known value wins. With a
    // style of "justify" and align="right" the result is "right".
    for (const QString& value : {align, alignAttribute}) {
        if (value == QLatin1String("left") || value == QLatin1String("center") || value == QLatin1String("right")) {
            attributes[attrs::kAlign] = toStd(value);
            break;
        }
    }
    const QString dir = element.attribute(u"dir").toLower();
    if (dir == QLatin1String("rtl") || dir == QLatin1String("ltr"))
        attributes[attrs::kTextDirection] = toStd(dir);
    return attributes.empty() ? Json() : attributes;
}

void HtmlBlockReader::mergeBlockAttributes(Node& node, const HtmlNode& element)
{
    const Json attributes = blockAttributesOf(element);
    if (attributes.is_object())
        node.updateAttributes(attributes);
}

// Starts from a copy of the parent's marks and adds to it, so <b><i>x</i></b> gives x both marks
// while the parent's own marks stay as they are for the siblings that follow.
Json HtmlBlockReader::inlineMarks(const HtmlNode& element, const SharedJson& marks) const
{
    Json result = marks.is_object() ? marks.json() : Json::object();
    const QString& tag = element.tag;
    if (tag == QLatin1String("b") || tag == QLatin1String("strong"))
        result[attrs::kBold] = true;
    else if (tag == QLatin1String("i") || tag == QLatin1String("em") || tag == QLatin1String("cite"))
        result[attrs::kItalic] = true;
    else if (tag == QLatin1String("u") || tag == QLatin1String("ins"))
        result[attrs::kUnderline] = true;
    else if (tag == QLatin1String("s") || tag == QLatin1String("del") || tag == QLatin1String("strike"))
        result[attrs::kStrikethrough] = true;
    else if (tag == QLatin1String("code") || tag == QLatin1String("kbd") || tag == QLatin1String("tt") || tag == QLatin1String("samp"))
        result[attrs::kCode] = true;
    else if (tag == QLatin1String("a")) {
        const QString href = element.attribute(u"href").trimmed();
        // A link that isSafeLink() turns down loses only its address; the text inside is still
        // read.
        if (!href.isEmpty() && HtmlEncoder::isSafeLink(href))
            result[attrs::kHref] = toStd(href);
    } else if (tag == QLatin1String("font")) {
        const QString color = HtmlDecoder::argbFromCss(element.attribute(u"color"));
        if (!color.isEmpty())
            result[attrs::kFontColor] = toStd(color);
        const QString family = firstFontFamily(element.attribute(u"face"));
        if (!family.isEmpty())
            result[attrs::kFontFamily] = toStd(family);
    }
    // The style is read after the tag, so a colour or font family given there replaces one from a
    // <font> attribute.
    const QHash<QString, QString> style = styleOf(element);
    if (!style.isEmpty()) {
        const QString color = HtmlDecoder::argbFromCss(style.value(QStringLiteral("color")));
        if (!color.isEmpty())
            result[attrs::kFontColor] = toStd(color);
        QString background = style.value(QStringLiteral("background-color"));
        // The `background` shorthand is a fallback and sets a mark only when its whole value reads
        // as a colour.
        if (background.isEmpty())
            background = style.value(QStringLiteral("background"));
        const QString bg = HtmlDecoder::argbFromCss(background);
        if (!bg.isEmpty())
            result[attrs::kBgColorInline] = toStd(bg);
        const QString family = firstFontFamily(style.value(QStringLiteral("font-family")));
        if (!family.isEmpty())
            result[attrs::kFontFamily] = toStd(family);
        const QString weight = style.value(QStringLiteral("font-weight")).toLower();
        // A word such as "normal" converts to 0 and fails the comparison; "700" passes it.
        if (weight == QLatin1String("bold") || weight == QLatin1String("bolder") || weight.toInt() >= 600)
            result[attrs::kBold] = true;
        if (style.value(QStringLiteral("font-style")).toLower() == QLatin1String("italic"))
            result[attrs::kItalic] = true;
        // Both properties are joined with a space so that one search covers them. It looks for a
        // part of the text because a value can carry more words, as in "underline dotted red".
        const QString decoration = style.value(QStringLiteral("text-decoration")).toLower()
            + QLatin1Char(' ') + style.value(QStringLiteral("text-decoration-line")).toLower();
        if (decoration.contains(QLatin1String("underline")))
            result[attrs::kUnderline] = true;
        if (decoration.contains(QLatin1String("line-through")))
            result[attrs::kStrikethrough] = true;
    }
    return result;
}

// Collapsing works across calls through m_lastWasSpace: in a <b> b</b> the first text ends with a
// space, so the leading space of the second is dropped and the result is "a b".
void HtmlBlockReader::appendText(const QString& text, const SharedJson& marks, bool pre)
{
    if (pre) {
        appendRaw(text, marks);
        return;
    }
    // Most texts have nothing to collapse and are kept as they are, without a copy.
    const auto needsCollapsing = [&] {
        // Works on a copy of the flag: this is only a look ahead, and the loop that collapses
        // further down must start from the untouched member.
        bool lastWasSpace = m_lastWasSpace;
        for (QChar c : text) {
            const bool space = isHtmlSpace(c);
            // A single tab or line end also asks for the slow way, since it has to be replaced by
            // a space.
            if (space && (lastWasSpace || c != u' '))
                return true;
            lastWasSpace = space;
        }
        return false;
    };
    if (!text.isEmpty() && !needsCollapsing()) {
        m_lastWasSpace = isHtmlSpace(text.back());
        appendRaw(text, marks);
        return;
    }
    // After a letter, a text of space, line end, x, tab, y comes out as " x y".
    QString collapsed;
    collapsed.reserve(text.size());
    for (QChar c : text) {
        if (isHtmlSpace(c)) {
            if (!m_lastWasSpace)
                collapsed += u' ';
            m_lastWasSpace = true;
        } else {
            collapsed += c;
            m_lastWasSpace = false;
        }
    }
    if (!collapsed.isEmpty())
        appendRaw(collapsed, marks);
}

void HtmlBlockReader::appendRaw(const QString& text, const SharedJson& marks)
{
    // Returns before m_lastBreakAtEnd is touched, so white space that collapsed to nothing does
    // not hide a break at the end.
    if (text.isEmpty())
        return;
    m_text.insert(text, marks);
    // Spaces are stored but do not count as content, since they may turn out to separate two
    // words. A line break does count, so a lone <br> yields an empty paragraph once flush() has
    // trimmed it.
    for (QChar c : text) {
        if (!isHtmlSpace(c) || c == u'\n') {
            m_hasContent = true;
            break;
        }
    }
    m_lastBreakAtEnd = text.size() == 1 && text.front() == u'\n';
}

Delta HtmlBlockReader::firstText(const std::vector<NodePtr>& content)
{
    if (!content.empty() && content.front()->type() == blocks::kParagraph && content.front()->childCount() == 0)
        return *content.front()->delta();
    return Delta();
}

// Puts the built node and the remaining blocks into the output. For <li>a<ul><li>b</li></ul></li>
// the text "a" was held, and the item "b" becomes a child of the outer item.
void HtmlBlockReader::placeTextContainer(std::vector<NodePtr>& content, NodePtr node, bool nested, bool textWasHeld)
{
    // A held text was never a node, so nothing is left out. Otherwise, when an element reader
    // supplied a leading paragraph, firstText() has copied its text and the paragraph is skipped.
    // The test has to match the one in firstText(): if they differ, a text appears twice or
    // disappears.
    const size_t first = !textWasHeld && !content.empty() && content.front()->type() == blocks::kParagraph
            && content.front()->childCount() == 0
        ? 1
        : 0;
    if (nested) {
        for (size_t i = first; i < content.size(); ++i)
            node->appendChild(std::move(content[i]));
        m_out.push_back(std::move(node));
    } else {
        m_out.push_back(std::move(node));
        for (size_t i = first; i < content.size(); ++i)
            m_out.push_back(std::move(content[i]));
    }
}

void HtmlBlockReader::emitTextContainer(const HtmlNode& element, const SharedJson& marks,
                                        const std::function<NodePtr(Delta&& text)>& make, bool nested)
{
    readTextContainer([&](HtmlBlockReader& inner) { inner.readChildren(element, marks, false); }, make, nested);
}

void HtmlBlockReader::readList(const HtmlNode& list, const SharedJson& marks, const QString& type)
{
    for (const HtmlNode& child : list.children) {
        if (child.isText()) {
            // Loose text in a list is wrapped in an item of its own, so it goes the same way as a
            // real one; white space between items is ignored.
            if (!child.text.trimmed().isEmpty()) {
                HtmlNode item;
                item.tag = QStringLiteral("li");
                item.children.push_back(child);
                readListItem(item, marks, type);
            }
            continue;
        }
        if (child.isElement(u"li")) {
            readListItem(child, marks, type);
        } else if ((child.isElement(u"ul") || child.isElement(u"ol")) && !m_out.empty() && isListType(m_out.back()->type())) {
            // A list right inside a list belongs to the item before it.
            std::vector<NodePtr> nested;
            // A separate reader collects the inner items so that they can be hung under the last
            // item. Without a list item before it, the inner list takes the last branch and its
            // items land on this level.
            HtmlBlockReader inner(m_decoder, nested);
            inner.read(child, marks, false);
            for (NodePtr& node : nested)
                m_out.back()->appendChild(std::move(node));
        } else {
            read(child, marks, false);
            // Closes inline content such as a <span> placed directly in the list, so that it does
            // not run into what follows.
            flush();
        }
    }
}

void HtmlBlockReader::readListItem(const HtmlNode& item, const SharedJson& marks, const QString& type)
{
    // The search runs before the text is read, because the box leaves no trace in the blocks. A
    // box makes a task item whatever the list's type is, and its "checked" attribute counts by
    // being there, whatever its value.
    const HtmlNode* box = findTaskBox(item);
    emitTextContainer(item, marks, [&](const Delta& text) {
        NodePtr node = box ? todoListNode(box->hasAttribute(u"checked"), text) : Node::create(type, text);
        mergeBlockAttributes(*node, item);
        return node;
    }, true);
}

void HtmlBlockReader::readCode(const HtmlNode& pre)
{
    const HtmlNode* code = pre.firstElementChild();
    QString language = pre.attribute(u"lang");
    const HtmlNode& source = code && code->isElement(u"code") ? *code : pre;
    if (&source != &pre) {
        for (const QString& name : source.classes()) {
            if (name.startsWith(QLatin1String("language-"))) {
                // The prefix has nine characters, so "language-cpp" gives "cpp". A class on the
                // inner <code> wins over the lang attribute of the <pre>.
                language = name.mid(9);
                break;
            }
        }
    }
    QString text = codeText(pre);
    // One final line end closes the last line and is not part of the code; with two of them an
    // empty last line remains.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_out.push_back(codeNode(text, language.isEmpty() ? std::nullopt : std::optional<QString>(language)));
}

// Collects the text as it stands, without the collapsing of appendText(), because indentation and
// line ends matter in code. Marks of elements inside, such as highlighting spans, are not taken
// over.
QString HtmlBlockReader::codeText(const HtmlNode& node)
{
    if (node.isText())
        return node.text;
    if (node.isElement(u"br"))
        return QStringLiteral("\n");
    QString text;
    for (const HtmlNode& child : node.children)
        text += codeText(child);
    return text;
}

void HtmlBlockReader::readTable(const HtmlNode& table, const SharedJson& marks)
{
    std::vector<const HtmlNode*> rows;
    // Goes down only through the table's row groups. It does not enter cells, so the rows of a
    // table inside a cell are not mixed with those of the outer one.
    std::function<void(const HtmlNode&)> findRows = [&](const HtmlNode& node) {
        for (const HtmlNode& child : node.children) {
            if (child.isElement(u"tr"))
                rows.push_back(&child);
            else if (child.isElement(u"thead") || child.isElement(u"tbody") || child.isElement(u"tfoot"))
                findRows(child);
        }
    };
    findRows(table);
    int columns = 0;
    std::vector<std::vector<const HtmlNode*>> grid;
    for (const HtmlNode* row : rows) {
        std::vector<const HtmlNode*> cells;
        for (const HtmlNode& cell : row->children) {
            if (cell.isElement(u"td") || cell.isElement(u"th"))
                cells.push_back(&cell);
        }
        // The widest row sets the width: rows of two and three cells make a table of three
        // columns.
        columns = std::max(columns, int(cells.size()));
        grid.push_back(std::move(cells));
    }
    // Without a single cell there is nothing to build, and no block is added.
    if (grid.empty() || columns == 0)
        return;
    m_out.push_back(makeTable(columns, int(grid.size()), [&](int row, int column) {
        std::vector<NodePtr> blocks;
        // A shorter row has no cell here, and the empty list of blocks is returned for that
        // position.
        if (column < int(grid[size_t(row)].size())) {
            // Each cell has its own reader, so its text and state stay apart from the block being
            // gathered outside.
            HtmlBlockReader inner(m_decoder, blocks);
            inner.readChildren(*grid[size_t(row)][size_t(column)], marks, false);
            inner.flush();
        }
        return blocks;
    }));
}

// Readers are asked in the order they were added. An empty tag list means the reader is asked for
// every element that gets this far.
void HtmlDecoder::addElementReader(ElementReader reader, QStringList tags)
{
    m_readers.push_back({std::move(reader), std::move(tags)});
}

bool HtmlDecoder::hasElementReadersForAnyElement() const
{
    return std::any_of(m_readers.begin(), m_readers.end(), [](const LimitedReader& r) { return r.tags.isEmpty(); });
}

std::optional<std::vector<NodePtr>> HtmlDecoder::readWithElementReaders(const HtmlNode& element) const
{
    for (const LimitedReader& reader : m_readers) {
        if (!reader.tags.isEmpty() && !reader.tags.contains(element.tag))
            continue;
        // The first reader with an answer wins; one that returns none passes the element on to the
        // next.
        if (auto nodes = reader.read(element, *this))
            return nodes;
    }
    return std::nullopt;
}

// Reads the children of `element`, not the element itself. An element reader can therefore call it
// for the inside of its own element without being asked for that same element again.
std::vector<NodePtr> HtmlDecoder::decodeBlocks(const HtmlNode& element) const
{
    std::vector<NodePtr> nodes;
    HtmlBlockReader reader(*this, nodes);
    reader.readChildren(element, Json::object(), false);
    // Closes text that stands outside any block element, which no end tag has closed.
    reader.flush();
    return nodes;
}

// Joins the texts of the top-level blocks with line breaks: <p>a</p><hr><p>b</p> gives "a", a
// break, "b". The rule has no text and is passed over, without an extra break; blocks nested in
// others are not visited.
Delta HtmlDecoder::decodeText(const HtmlNode& element) const
{
    Delta text;
    bool first = true;
    for (const NodePtr& node : decodeBlocks(element)) {
        if (!node->hasText())
            continue;
        if (!first)
            text.insert(QStringLiteral("\n"));
        text = text.concat(*node->delta());
        first = false;
    }
    return text;
}

Document HtmlDecoder::decode(const QString& html) const
{
    const HtmlNode body = parseHtml(html);
    return Document(Node::create(blocks::kPage, Json::object(), decodeBlocks(body)));
}

// Returns an empty text for anything it cannot read, and inlineMarks() then sets no mark. CSS
// writes the alpha last while argbColorText() takes it first, so the parts are reordered on the
// way.
QString HtmlDecoder::argbFromCss(const QString& css)
{
    const QString value = css.trimmed().toLower();
    if (value.isEmpty())
        return {};
    auto hexDigit = [](QChar c) { return QString(c).toInt(nullptr, 16); };
    if (value.startsWith(QLatin1Char('#'))) {
        const QString hex = value.mid(1);
        bool ok = false;
        hex.toUInt(&ok, 16);
        if (!ok)
            return {};
        if (hex.size() == 3 || hex.size() == 4) {
            // Short notation repeats each digit, which is the same as multiplying by 17: #f80
            // gives 255, 136, 0, and with no fourth digit the colour is opaque.
            const int a = hex.size() == 4 ? hexDigit(hex[3]) * 17 : 255;
            return argbColorText(a, hexDigit(hex[0]) * 17, hexDigit(hex[1]) * 17, hexDigit(hex[2]) * 17);
        }
        if (hex.size() == 6 || hex.size() == 8) {
            // In #ff000080 the last two digits are the alpha, 128, and the colour is full red.
            const int a = hex.size() == 8 ? hex.mid(6, 2).toInt(nullptr, 16) : 255;
            return argbColorText(a, hex.mid(0, 2).toInt(nullptr, 16), hex.mid(2, 2).toInt(nullptr, 16),
                                 hex.mid(4, 2).toInt(nullptr, 16));
        }
        return {};
    }
    // Takes the notation with commas; percentages are read for the alpha only. The value is
    // already in lower case, so the pattern need not care about case.
    static const QRegularExpression rgb(QStringLiteral(R"(^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+%?)\s*)?\)$)"));
    if (const auto match = rgb.match(value); match.hasMatch()) {
        // Rounds and then limits to a byte, so rgb(300, 0, 0) reads as 255, 0, 0.
        auto channel = [](const QString& text) { return std::clamp(int(std::lround(text.toDouble())), 0, 255); };
        int a = 255;
        if (match.capturedLength(4) > 0) {
            QString alpha = match.captured(4);
            const bool percent = alpha.endsWith(QLatin1Char('%'));
            if (percent)
                alpha.chop(1);
            // Both ways of writing the alpha end on the same scale: .5 and 50% give 127.5, rounded
            // to 128.
            const double value = alpha.toDouble() / (percent ? 100.0 : 1.0);
            a = std::clamp(int(std::lround(value * 255)), 0, 255);
        }
        return argbColorText(a, channel(match.captured(1)), channel(match.captured(2)), channel(match.captured(3)));
    }
    static const std::map<QString, quint32> names = {
        {QStringLiteral("black"), 0x000000},  {QStringLiteral("white"), 0xffffff},  {QStringLiteral("red"), 0xff0000},
        {QStringLiteral("green"), 0x008000},  {QStringLiteral("blue"), 0x0000ff},   {QStringLiteral("yellow"), 0xffff00},
        {QStringLiteral("orange"), 0xffa500}, {QStringLiteral("purple"), 0x800080}, {QStringLiteral("gray"), 0x808080},
        {QStringLiteral("grey"), 0x808080},   {QStringLiteral("pink"), 0xffc0cb},   {QStringLiteral("brown"), 0xa52a2a},
        {QStringLiteral("cyan"), 0x00ffff},   {QStringLiteral("magenta"), 0xff00ff},
    };
    // The table holds red, green and blue in one number: orange, 0xffa500, splits into 255, 165
    // and 0. A name that is not listed gives an empty text.
    if (auto it = names.find(value); it != names.end())
        return argbColorText(255, int(it->second >> 16), int((it->second >> 8) & 0xff), int(it->second & 0xff));
    return {};
}

// Uses a fresh decoder with no element readers added here; a caller that needs its own readers
// sets up an HtmlDecoder and calls decode().
Document htmlToDocument(const QString& html)
{
    return HtmlDecoder().decode(html);
}

} // namespace ltt::editor
