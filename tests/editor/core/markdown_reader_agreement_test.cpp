// The Markdown the editor writes, read by cmark-gfm itself (tables, strikethrough and task items on):
// every text of the document comes back in the block and the place it was written from. The
// walk below is independent of the editor's own Markdown reader, which shares the writer's view.

#include "editor/core/block_types.h"
#include "editor/core/markdown_encoder.h"
#include "editor/core/table_editing.h"

#include "random_documents.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ltt::editor {
namespace {

// What a reader sees: where it stands (list items, quotes and tables, numbered in the order they
// open, with their kind), what kind of block it is, and its text.
using Reading = std::vector<std::string>;

// Both the document walk and the cmark-gfm walk fill one of these, so two readings are equal when
// the same places open and the same texts come in the same order. Each open() needs its close()
// after the blocks it holds, or the texts that follow are recorded in the wrong place.
class ReadingBuilder {
public:
    // Random texts put blanks where Markdown cannot keep them as they stand: around line breaks,
    // in runs. Those readings compare them collapsed.
    explicit ReadingBuilder(bool collapseBlanks = false) : m_collapseBlanks(collapseBlanks) {}

    // A list item, quote or table opens; the name carries its kind.
    void open(const std::string& kind)
    {
        // The number only counts up and is not given back by close(), so two items side by side
        // stay apart: the first is bullet#1, the next bullet#2. A text that slips from one item
        // into its neighbour therefore changes its line.
        m_places.push_back(kind + "#" + std::to_string(++m_opened));
        // Recorded after the push, so the line names the new place itself, as in "/bullet#1/
        // opens". It is written even when no text follows, which is how an item without text still
        // counts.
        m_reading.push_back(place() + " opens");
    }
    // Must follow a matching open(): pop_back on an empty vector is undefined.
    void close() { m_places.pop_back(); }
    // Blanks at a block's end are no text a reader sees, and Markdown drops them.
    void text(const std::string& kind, QString text)
    {
        // Only spaces and tabs go, so a line break at the end stays and is compared. The empty
        // check comes first because back() needs at least one character.
        while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
        // simplified() also turns line breaks into single spaces and trims the front: "a \n  b"
        // becomes "a b". In this mode a hard break and a soft one compare equal.
        if (m_collapseBlanks)
            text = text.simplified();
        // Blocks without text leave no line on either side, so an empty paragraph that was never
        // written is no difference.
        if (!text.isEmpty())
            m_reading.push_back(place() + " " + kind + ": " + text.toStdString());
    }
    // Moves the lines out, so this is the last call on a builder.
    Reading take() { return std::move(m_reading); }

private:
    // The top level is "/", and a text in a quote in the first item stands at
    // "/bullet#1/quote#2/".
    std::string place() const
    {
        std::string out = "/";
        for (const std::string& p : m_places)
            out += p + "/";
        return out;
    }

    bool m_collapseBlanks = false;
    std::vector<std::string> m_places;
    int m_opened = 0;
    Reading m_reading;
};

// ---- the document's side ------------------------------------------------------------------

QString cellText(const Node& node)
{
    QStringList parts;
    // A std::function because the lambda calls itself. It takes a node's own text before its
    // children's and skips empty ones, so an empty paragraph in a cell adds no blank line.
    std::function<void(const Node&)> collect = [&](const Node& n) {
        if (!n.plainText().isEmpty())
            parts << n.plainText();
        for (const NodePtr& child : n.children())
            collect(*child);
    };
    collect(node);
    // Joined by the same character that inlineText() gives for a <br> in a cell, so a cell holding
    // "a" and "b" in two paragraphs reads "a\nb" here.
    return parts.join(QLatin1Char('\n'));
}

// Walks depth first, in the order the blocks are written. Headings and code blocks do not call
// children(), so blocks under them would go unread; comparable() keeps random documents with such
// blocks out.
void readDocument(const Node& node, ReadingBuilder& out)
{
    const QString type = node.type();
    auto children = [&] {
        for (const NodePtr& child : node.children())
            readDocument(*child, out);
    };
    if (type == blocks::kHeading) {
        out.text("heading " + std::to_string(node.attribute(attrs::kLevel).get<int>()), node.plainText());
    } else if (type == blocks::kCode) {
        // Without a language the kind is "code " with its blank, just as the cmark-gfm side builds
        // it from an empty info string.
        out.text("code " + node.stringAttribute(attrs::kLanguage).toStdString(), node.plainText());
    } else if (type == blocks::kTable) {
        out.open("table");
        // Cells are looked up by position and not taken in child order, because the reader meets
        // them row by row. An empty cell leaves no line, but the others still carry their own row
        // and column in the kind.
        for (int row = 0; row < tableRowCount(node); ++row) {
            for (int column = 0; column < tableColumnCount(node); ++column) {
                for (const NodePtr& cell : node.children()) {
                    if (cellPosition(*cell) == std::pair {row, column})
                        out.text("cell " + std::to_string(row) + "," + std::to_string(column), cellText(*cell));
                }
            }
        }
        out.close();
    } else if (isListType(type) || type == blocks::kQuote) {
        // Whatever is neither bulleted, numbered nor a quote is read as a task here. Only a
        // checked value of exactly true gives "task[x]"; a missing one counts as open.
        std::string kind = type == blocks::kBulletedList ? "bullet"
            : type == blocks::kNumberedList              ? "number"
            : type == blocks::kQuote                     ? "quote"
                                                         : (node.attribute(attrs::kChecked) == Json(true) ? "task[x]" : "task[ ]");
        out.open(kind);
        // The item's own text comes after open() and before the children, since Markdown writes it
        // as the first paragraph inside the item.
        out.text("text", node.plainText());
        children();
        out.close();
    } else {
        // Opens no place: a paragraph "a" with a child "b" reads as "/ text: a" and "/ text: b",
        // because Markdown has no blocks nested under a paragraph.
        out.text("text", node.plainText());
        children();
    }
}

// ---- cmark-gfm's side -----------------------------------------------------------------------

std::string typeOf(cmark_node* node) { return cmark_node_get_type_string(node); }

QString literalOf(cmark_node* node)
{
    // Null for nodes that carry no literal, which reads as empty text.
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

// The text a reader is shown: raw inline HTML is markup, except the line break a cell takes.
QString inlineText(cmark_node* node)
{
    QString out;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        // The marks themselves add nothing; text comes from the leaves. Emphasis, links and
        // strikethrough reach the default branch, which descends into them.
        switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE: out += literalOf(child); break;
        // A soft break reads as a blank, so in the exact comparison a line break of the document
        // must come back as a hard break: "one\ntwo" written with a plain newline would read "one
        // two" and fail.
        case CMARK_NODE_SOFTBREAK: out += QLatin1Char(' '); break;
        case CMARK_NODE_LINEBREAK: out += QLatin1Char('\n'); break;
        case CMARK_NODE_HTML_INLINE:
            // Matching the beginning accepts <br>, <br/> and <BR /> alike. Other inline tags add
            // no text.
            if (literalOf(child).startsWith(QLatin1String("<br"), Qt::CaseInsensitive))
                out += QLatin1Char('\n');
            break;
        // An image's children are its alternative text, which would otherwise be read as text of
        // the paragraph.
        case CMARK_NODE_IMAGE: break;
        default: out += inlineText(child);
        }
    }
    return out;
}

// Declared ahead because the two functions call each other: a block reads its children, and each
// child is a block.
void readMarkdownBlocks(cmark_node* parent, ReadingBuilder& out);

void readMarkdownBlock(cmark_node* node, ReadingBuilder& out)
{
    // Compared by name because table and task item types belong to extensions, which receive their
    // type numbers when they are registered.
    const std::string type = typeOf(node);
    if (type == "paragraph") {
        out.text("text", inlineText(node));
    } else if (type == "heading") {
        out.text("heading " + std::to_string(cmark_node_get_heading_level(node)), inlineText(node));
    } else if (type == "code_block") {
        // cmark ends a code literal with a newline that belongs to the line before the closing
        // fence. Just one is removed, "x = 1\n" to "x = 1", so blank lines at the end of the code
        // itself remain.
        QString code = literalOf(node);
        if (code.endsWith(QLatin1Char('\n')))
            code.chop(1);
        const char* info = cmark_node_get_fence_info(node);
        out.text(std::string("code ") + (info ? info : ""), code);
    } else if (type == "html_block") {
        // The document side has no kind "html", so text that turns into an HTML block by accident
        // shows up as a mismatch.
        out.text("html", literalOf(node));
    } else if (type == "list") {
        // The list itself opens no place, only its items do. Whether neighbouring items came back
        // as one list or as two makes no difference, while the kind and order of the items do.
        const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
            // The tasklist extension gives such items their own type name. The tick is part of the
            // place's kind, so a lost or swapped tick changes the line of the item and of
            // everything inside it.
            if (typeOf(item) == "tasklist")
                out.open(cmark_gfm_extensions_get_tasklist_item_checked(item) ? "task[x]" : "task[ ]");
            else
                out.open(ordered ? "number" : "bullet");
            readMarkdownBlocks(item, out);
            out.close();
        }
    } else if (type == "block_quote") {
        out.open("quote");
        readMarkdownBlocks(node, out);
        out.close();
    } else if (type == "table") {
        out.open("table");
        // The header row is a child of the table like the others, so it becomes row 0 and matches
        // row 0 of the document.
        int row = 0;
        for (cmark_node* r = cmark_node_first_child(node); r; r = cmark_node_next(r), ++row) {
            int column = 0;
            for (cmark_node* cell = cmark_node_first_child(r); cell; cell = cmark_node_next(cell), ++column)
                out.text("cell " + std::to_string(row) + "," + std::to_string(column), inlineText(cell));
        }
        // A thematic break leaves no line, having no text to compare.
        out.close();
    } else if (type != "thematic_break") {
        // Other blocks are listed under their own type name, so an unexpected one with text fails
        // the comparison and does not vanish.
        out.text(type, inlineText(node));
    }
}

void readMarkdownBlocks(cmark_node* parent, ReadingBuilder& out)
{
    for (cmark_node* child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        readMarkdownBlock(child, out);
}

Reading readByCmark(const QString& markdown, bool collapseBlanks = false)
{
    // Has to run before the lookup below, which finds extensions by name among the registered
    // ones.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    // Attached before any text is fed, since the parser asks its extensions while it reads the
    // lines.
    for (const char* name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    // Kept in a variable so that the bytes outlive the pointer passed to the parser.
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* root = cmark_parser_finish(parser);
    ReadingBuilder out(collapseBlanks);
    readMarkdownBlocks(root, out);
    // The tree from cmark_parser_finish belongs to the caller and is freed apart from the parser.
    // The reading holds copies of the texts, so it survives both.
    cmark_node_free(root);
    cmark_parser_free(parser);
    return out.take();
}

// Starts at the blocks under the page, because the page itself has no counterpart in Markdown.
Reading readDocument(const Document& document, bool collapseBlanks = false)
{
    ReadingBuilder out(collapseBlanks);
    for (const NodePtr& block : document.topLevelBlocks())
        readDocument(*block, out);
    return out.take();
}

// ---- documents ------------------------------------------------------------------------------

Json run(const char* text, Json attributes = nullptr)
{
    // The attributes key is left out when none are given, so a plain run holds only its text.
    Json r = {{"insert", text}};
    if (!attributes.is_null())
        r["attributes"] = std::move(attributes);
    return r;
}

Json block(const char* type, Json data, std::vector<Json> children = {})
{
    // Children are written only when there are some, so a leaf block has no "children" key.
    Json b = {{"type", type}, {"data", std::move(data)}};
    if (!children.empty())
        b["children"] = children;
    return b;
}

Json textData(std::vector<Json> runs) { return {{"delta", runs}}; }
Json paragraph(const char* text, std::vector<Json> children = {}) { return block("paragraph", textData({run(text)}), std::move(children)); }
Json heading(int level, const char* text) { return block("heading", {{"level", level}, {"delta", {run(text)}}}); }
Json bullet(const char* text, std::vector<Json> children = {}) { return block("bulleted_list", textData({run(text)}), std::move(children)); }
Json numbered(const char* text, std::vector<Json> children = {}) { return block("numbered_list", textData({run(text)}), std::move(children)); }
Json task(bool checked, const char* text, std::vector<Json> children = {})
{
    return block("todo_list", {{"checked", checked}, {"delta", {run(text)}}}, std::move(children));
}
Json quote(const char* text, std::vector<Json> children = {}) { return block("quote", textData({run(text)}), std::move(children)); }
Json code(const char* text, const char* language) { return block("code", {{"language", language}, {"delta", {run(text)}}}); }

// Rows of cells, each cell the runs of one paragraph.
Json table(std::vector<std::vector<std::vector<Json>>> rows)
{
    // The column count is taken from the first row, so the rows passed in should be equally long.
    // A cell's position is its index in the nested vectors.
    std::vector<Json> cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c)
            cells.push_back(block("table/cell", {{"rowPosition", r}, {"colPosition", c}}, {block("paragraph", textData(rows[r][c]))}));
    }
    return block("table", {{"rowsLen", rows.size()}, {"colsLen", rows.empty() ? 0 : rows[0].size()}}, cells);
}

const Json kCode = {{"code", true}};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. PrintTo keeps failure messages to that name.
struct ExportCase {
    const char* name;
    std::vector<Json> blocks;
    friend void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }
};

// Each case puts characters or blocks where Markdown could give them another meaning. For example,
// a heading "C #" written plainly as "## C #" would read back as "C", because a run of hashes
// after a blank closes a heading.
const ExportCase kCases[] = {
    {"headingsEndingInHashes", {heading(3, "foo ###"), heading(2, "C #"), heading(1, "#"), heading(4, "版本 # "), heading(2, "a#")}},
    {"pipesInCodeAndLinksOfATableCell",
     {table({{{run("x | y")}, {run("head")}},
             {{run("b "), run("|", kCode), run(" az")}, {run("a\\|b", kCode)}},
             {{run("link", {{"href", "https://example.com/a|b"}})}, {run("trailing \\")}}})}},
    {"itemsWithoutTextFollowedByBlocks",
     {bullet("", {paragraph("first"), paragraph("second")}), numbered("", {code("x = 1", "py"), paragraph("after")}),
      task(true, "", {paragraph("done below")}), bullet("", {bullet("nested")})}},
    {"emptyTaskItems", {task(false, ""), task(true, ""), task(false, "not empty")}},
    {"nestedListsOfThreeKinds", {bullet("a", {numbered("b", {task(false, "c"), task(true, "d")})}), numbered("10th"), numbered("11th", {paragraph("body")})}},
    {"quoteHoldingAListAndAParagraph", {quote("q", {bullet("in quote"), paragraph("para")}), quote("", {quote("deep")})}},
    {"textThatLooksLikeMarkup",
     {paragraph("# not a heading"), paragraph("1986. a year"), paragraph("- not a list"), paragraph("> not a quote"),
      paragraph("    four spaces"), paragraph("| a | b |"), paragraph("***"), paragraph("```"), bullet("[x] not a task"),
      paragraph("&amp; &#35; \\ * _ ` ~ < > [a](b)"), paragraph("=")}},
    {"lineBreaksInAParagraphAHeadingAndACell",
     {paragraph("one\ntwo\n# three"), heading(2, "up\ndown"), table({{{run("a\nb")}, {run("c")}}})}},
    {"marksAroundPunctuationAndLinks",
     {block("paragraph", textData({run("a"), run("(b)", {{"bold", true}}), run("c "), run("x*y", {{"italic", true}}), run(" "),
                                   run("[a] b", {{"href", "https://example.com/?q=(1)"}}), run(" "), run("~~", {{"strikethrough", true}}),
                                   run(" "), run("`tick`", kCode), run("end")})),
      block("heading", {{"level", 2}, {"delta", {run("bold ", {{"bold", true}}), run("and #")}}})}},
    {"blocksInsideItemsAndQuotes",
     {bullet("item", {heading(3, "inside #"), quote("quoted", {code("in quote", "js")})}), quote("", {bullet("", {paragraph("deep")})})}},
    {"itemsWhoseFirstNestedItemHasNoText",
     {bullet("a", {bullet("")}), numbered("b", {numbered("", {paragraph("under")})}), bullet("c", {bullet(""), bullet("d")})}},
    {"struckEmphasisBetweenLetters",
     {block("paragraph", textData({run("x"), run("y", {{"strikethrough", true}, {"italic", true}}), run("z")})),
      block("paragraph", textData({run("p"), run("q", {{"strikethrough", true}, {"bold", true}}), run("r")}))}},
    {"codeAfterBlanksAtALineStart",
     {block("paragraph", textData({run(" a", kCode), run(" b")})), block("paragraph", textData({run("abc\n"), run(" ", kCode)}))}},
    {"codeWithFencesAndAnItemAround", {code("```\ninside\n```", "md"), bullet("item", {code("  indented\n\nblank above", "")})}},
};

class MarkdownReaderAgreement : public ::testing::TestWithParam<ExportCase> {};

TEST_P(MarkdownReaderAgreement, everyTextReadsBackInItsBlockAndPlace)
{
    const Json json = {{"document", {{"type", "page"}, {"children", GetParam().blocks}}}};
    const std::optional<Document> document = Document::fromJsonText(QByteArray::fromStdString(json.dump()));
    // Stops here if the JSON is no valid document, before the optional is used below.
    ASSERT_TRUE(document);
    const QString markdown = documentToMarkdown(*document);
    // Blanks are not collapsed here, so line breaks and inner blanks must come back exactly. The
    // Markdown is printed on failure.
    EXPECT_EQ(readByCmark(markdown), readDocument(*document)) << markdown.toStdString();
}

// What the random documents hold that this comparison cannot take: callouts (their icon joins the
// text), blocks under a block the editor never nests under, a quote without visible text (written
// as nothing), and task items in quotes, which this cmark-gfm reads as bullets starting "[ ]".
bool comparable(const Document& document)
{
    bool comparable = true;
    // The walk visits the nodes without stopping early, so the flag only ever goes from true to
    // false.
    document.forEachNode([&](const Node& node) {
        const QString type = node.type();
        const bool nests = type == blocks::kPage || type == blocks::kParagraph || isListType(type) || type == blocks::kQuote;
        if (type == blocks::kCallout || (!nests && node.childCount() > 0))
            comparable = false;
        // Such a quote would open a place on the document side with nothing on the other, and
        // shift the numbers of the places after it.
        if (type == blocks::kQuote && MarkdownEncoder().encodeNode(node).isEmpty())
            comparable = false;
        // Climbs from the task item to the root, so a quote at any height above it counts, not
        // just the direct parent. For other types the condition ends the loop at once.
        for (const Node* up = node.parent(); up && type == blocks::kTodoList; up = up->parent())
            comparable = comparable && up->type() != blocks::kQuote;
    });
    return comparable;
}

TEST(MarkdownReaderAgreementProperty, randomDocumentsReadBackWordForWord)
{
    // Counts the documents that pass the filter, so the test cannot succeed by skipping nearly all
    // of them: more than 1000 of the 3000 must be compared.
    int compared = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        // A fresh generator for each seed, so the seed printed on failure is enough to build that
        // document again.
        testing::RandomEditing random(seed);
        const Document document = random.document();
        if (!comparable(document))
            continue;
        ++compared;
        const QString markdown = documentToMarkdown(document);
        // Both sides collapse their blanks; with one side only, the readings would differ wherever
        // a text has a run of blanks.
        ASSERT_EQ(readByCmark(markdown, true), readDocument(document, true)) << "seed " << seed << "\n" << markdown.toStdString();
    }
    EXPECT_GT(compared, 1000);
}

// The last argument names each test after its case, so a failure shows the case's name and not its
// index.
INSTANTIATE_TEST_SUITE_P(Shapes, MarkdownReaderAgreement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt::editor
