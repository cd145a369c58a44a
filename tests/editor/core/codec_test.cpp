/*
 * Checks the HTML, Markdown and JSON text codecs by running documents through them and comparing
 * the results. The round-trip tests encode one fixture document that they share, decode the
 * result, and compare it with the fixture after adjusting the blocks the format cannot carry. The
 * table-driven tests pair a piece of source text with the expected blocks, or a run of marked text
 * with the exact Markdown. Documents are mostly reduced to a JSON shape holding the chosen marks
 * and attributes, so a difference outside those lists goes unnoticed. The remaining tests cover
 * link filtering, table padding and element readers supplied by an application.
 */
#include "editor/core/block_types.h"
#include "editor/core/html_decoder.h"
#include "editor/core/html_encoder.h"
#include "editor/core/markdown_decoder.h"
#include "editor/core/markdown_encoder.h"

#include "document_shape.h"
#include "fixture_document.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

using testing::shapeOf;
using testing::ShapeOptions;

// Equal as JSON values, whatever the key order.
bool sameJson(const Json& a, const Json& b)
{
    // Reparsing into the default nlohmann::json, which sorts object keys, removes the insertion
    // order that Json keeps. Array order still counts, so blocks and runs must match in sequence.
    return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump());
}

// The first list names the marks to compare, the second the block attributes. A new attribute that
// HTML should carry is not checked by the round trip until it is added here.
const ShapeOptions kHtmlShape{{"bold", "italic", "underline", "strikethrough", "code", "href", "font_color", "bg_color", "font_family"},
                              {"level", "checked", "language", "url", "width", "align", "rowPosition", "colPosition"}};
// Underline, colours, fonts, width and alignment are left out, so the Markdown tests do not demand
// that they survive.
const ShapeOptions kMarkdownShape{{"bold", "italic", "strikethrough", "code", "href"},
                                  {"level", "checked", "language", "url", "rowPosition", "colPosition"}};

// The fixture as a codec should give it back: `keep` maps each top-level block's shape to the
// expected one (or null when the codec cannot carry the block).
Json expectedShape(const ShapeOptions& options, const std::function<Json(Json)>& keep)
{
    // Only top-level blocks reach `keep`; nested blocks travel inside their parent under
    // "children", and a callback that cares about them must go into that array itself, as the HTML
    // test does for table cells.
    Json expected = Json::array();
    // Each block is taken by value, so `keep` may erase or overwrite keys freely.
    for (Json block : shapeOf(fixtures::everyBlockDocument(), options)) {
        Json kept = keep(std::move(block));
        // A null is the callback's signal to leave the block out. Appending it would put a null
        // entry in the array and break the comparison with the decoded document.
        if (!kept.is_null())
            expected.push_back(kept);
    }
    return expected;
}

TEST(CodecTest, htmlRoundTripKeepsTextStructureAndMarks)
{
    const QString html = documentToHtml(fixtures::everyBlockDocument());
    const Json actual = shapeOf(htmlToDocument(html), kHtmlShape);
    const Json expected = expectedShape(kHtmlShape, [](Json block) -> Json {
        const std::string type = block["type"];
        // These two are expected back as ordinary paragraphs. The object is built anew from the
        // type and the runs, so nothing else in the block's shape is expected to return.
        if (type == "callout" || type == "toggle_list")
            return Json{{"type", "paragraph"}, {"runs", block["runs"]}};
        // HTML output has no counterpart for these types, so the decoded document must have no
        // block at all in their place, not even an empty paragraph.
        if (type == "outline" || type == "mystery_block" || type == "ai_assistant" || type == "ai_image_generator")
            return Json();
        // The image is expected back without its alignment, while its other shape keys must still
        // match.
        if (type == "image")
            block.erase("align");
        if (type == "table") {
            // Cells are written and read row by row with the default width.
            for (Json& cell : block["children"])
                cell["width"] = 160;
        }
        return block;
    });
    // Comparing dumps makes key order count, unlike sameJson, so the objects rebuilt above must
    // list type before runs. The indentation lets a failure show the differing lines, and the HTML
    // is printed to tell a writer error from a reader error.
    EXPECT_EQ(actual.dump(1), expected.dump(1)) << html.toStdString();
}

TEST(CodecTest, markdownRoundTripKeepsWhatGfmCarries)
{
    const QString markdown = documentToMarkdown(fixtures::everyBlockDocument());
    const Json actual = shapeOf(markdownToDocument(markdown), kMarkdownShape);
    const Json expected = expectedShape(kMarkdownShape, [](Json block) -> Json {
        const std::string type = block["type"];
        // A callout is written as a quote with its icon in front of the text. The expected text is
        // spelled out instead of derived, so a change to the fixture's callout has to be repeated
        // here.
        if (type == "callout")
            return Json{{"type", "quote"}, {"runs", Json::array({Json{{"text", "💡 note"}, {"marks", Json::object()}}})}};
        if (type == "toggle_list")
            return Json{{"type", "paragraph"}, {"runs", block["runs"]}};
        if (type == "outline" || type == "mystery_block" || type == "ai_assistant" || type == "ai_image_generator")
            return Json();
        // Blank lines in Markdown only separate blocks, so an empty paragraph has nothing to be
        // read back from.
        if (type == "paragraph" && block["runs"].empty())
            return Json();
        return block;
    });
    EXPECT_EQ(actual.dump(1), expected.dump(1)) << markdown.toStdString();
}

TEST(CodecTest, jsonTextRoundTripOfTheFixtureIsExact)
{
    const Document document = fixtures::everyBlockDocument();
    // Both sides are parsed first, so the indentation of 2 and the fixture's own layout do not
    // matter. No shape is taken here: unknown block types and attributes must come through too.
    EXPECT_EQ(Json::parse(document.toJsonText(2).toStdString()), Json::parse(fixtures::kEveryBlockDocument));
}

TEST(CodecTest, htmlOutputEscapesValuesAndKeepsOnlyWebAndMailLinks)
{
    Delta text;
    // The link holds quotes, an ampersand and angle brackets, which must be escaped in the
    // attribute; the visible text needs the same care outside it.
    text.insert(QStringLiteral("<b>&"), Json{{"href", "https://x.test/?a=\"1\"&b=<2>"}});
    // A link with a refused scheme loses only its anchor: " evil" must still appear as plain text.
    text.insert(QStringLiteral(" evil"), Json{{"href", "javascript:alert(1)"}});
    text.insert(QStringLiteral(" mail"), Json{{"href", "mailto:a@b.c"}});
    std::vector<NodePtr> blocks;
    blocks.push_back(paragraphNode(text));
    // Written raw, the quote in this URL would end the src attribute and start an onerror one. As
    // &quot; it remains part of the value.
    blocks.push_back(imageNode(QStringLiteral("x\" onerror=\"alert(1)")));
    const QString html = documentToHtml(Document(Node::create(blocks::kPage, Json::object(), std::move(blocks))));
    EXPECT_EQ(html, QStringLiteral("<p><a href=\"https://x.test/?a=&quot;1&quot;&amp;b=&lt;2&gt;\">&lt;b&gt;&amp;</a> evil"
                                   "<a href=\"mailto:a@b.c\"> mail</a></p><img src=\"x&quot; onerror=&quot;alert(1)\" alt=\"\">"));
}

// One row of a reader table: `name` labels failures, and `shape` is a JSON array of the expected
// top-level blocks. Key order in it is free because the rows are compared with sameJson.
struct HtmlCase {
    const char* name;
    // The source text to decode, which is Markdown in the rows of markdownReaderCoversGfm.
    const char* html;
    const char* shape;
};

TEST(CodecTest, htmlReaderMapsTheCommonTags)
{
    const ShapeOptions options{{"bold", "italic", "underline", "strikethrough", "code", "href", "font_color", "bg_color", "font_family"},
                               {"level", "checked", "language", "url", "align"}};
    // Neighbouring runs with equal marks are expected merged, so <b>b</b><strong>s</strong> gives
    // one bold "bs". Colours become opaque 0xAARRGGBB text: rgb(244, 67, 54) is f4, 43, 36 in hex,
    // hence 0xfff44336. Of a font list only the first name is kept, without quotes. In a list item
    // the first paragraph supplies the item's text and the second becomes a child. A final <br>,
    // and the newline that ends a code block, are dropped.
    const std::vector<HtmlCase> cases = {
        {"inline tags", "<p>a <b>b</b><strong>s</strong> <i>i</i><em>e</em> <u>u</u> <s>s</s><del>d</del><strike>k</strike> <code>c</code></p>",
         R"j([{"type":"paragraph","runs":[{"text":"a ","marks":{}},{"text":"bs","marks":{"bold":true}},{"text":" ","marks":{}},{"text":"ie","marks":{"italic":true}},{"text":" ","marks":{}},{"text":"u","marks":{"underline":true}},{"text":" ","marks":{}},{"text":"sdk","marks":{"strikethrough":true}},{"text":" ","marks":{}},{"text":"c","marks":{"code":true}}]}])j"},
        {"colours and fonts", "<p><span style=\"color: rgb(244, 67, 54); background-color:#ffeb3b\">x</span><font face=\"'Kai', serif\">y</font></p>",
         R"j([{"type":"paragraph","runs":[{"text":"x","marks":{"bg_color":"0xffffeb3b","font_color":"0xfff44336"}},{"text":"y","marks":{"font_family":"Kai"}}]}])j"},
        {"unsafe links lose the anchor", "<p><a href=\"javascript:x()\">j</a><a href=\"https://ok.test\">k</a></p>",
         R"j([{"type":"paragraph","runs":[{"text":"j","marks":{}},{"text":"k","marks":{"href":"https://ok.test"}}]}])j"},
        {"nested lists", "<ul><li>a<ul><li>b</li></ul></li><li><p>c</p><p>d</p></li></ul><ol><li>e</li></ol>",
         R"j([{"type":"bulleted_list","runs":[{"text":"a","marks":{}}],"children":[{"type":"bulleted_list","runs":[{"text":"b","marks":{}}]}]},{"type":"bulleted_list","runs":[{"text":"c","marks":{}}],"children":[{"type":"paragraph","runs":[{"text":"d","marks":{}}]}]},{"type":"numbered_list","runs":[{"text":"e","marks":{}}]}])j"},
        {"task items", "<ul><li><input type=\"checkbox\" checked> done</li><li><input type=checkbox> open</li></ul>",
         R"j([{"type":"todo_list","checked":true,"runs":[{"text":"done","marks":{}}]},{"type":"todo_list","checked":false,"runs":[{"text":"open","marks":{}}]}])j"},
        {"headings, quote, rule, breaks", "<h3 style=\"text-align:right\">T</h3><blockquote>q<br>r</blockquote><hr><p>a<br>b<br></p>",
         R"j([{"type":"heading","level":3,"align":"right","runs":[{"text":"T","marks":{}}]},{"type":"quote","runs":[{"text":"q\nr","marks":{}}]},{"type":"divider"},{"type":"paragraph","runs":[{"text":"a\nb","marks":{}}]}])j"},
        {"code keeps its text", "<pre><code class=\"hljs language-cpp\">int a = 1;\n  b &lt; c;\n</code></pre>",
         R"j([{"type":"code","language":"cpp","runs":[{"text":"int a = 1;\n  b < c;","marks":{}}]}])j"},
        {"an image splits a paragraph", "<p>before <img src=\"https://i.test/a.png\"> after</p>",
         R"j([{"type":"paragraph","runs":[{"text":"before","marks":{}}]},{"type":"image","url":"https://i.test/a.png"},{"type":"paragraph","runs":[{"text":"after","marks":{}}]}])j"},
        {"loose text, whitespace and scripts", "<!--StartFragment-->  hello \n  <b>world</b> <script>alert(1)</script><style>p{}</style><!--EndFragment-->",
         R"j([{"type":"paragraph","runs":[{"text":"hello ","marks":{}},{"text":"world","marks":{"bold":true}}]}])j"},
    };
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json actual = shapeOf(htmlToDocument(QString::fromUtf8(c.html)), options);
        EXPECT_TRUE(sameJson(actual, Json::parse(c.shape))) << actual.dump();
    }
}

TEST(CodecTest, htmlTablesBecomeCompleteGrids)
{
    // The second row is one cell short on purpose, so the reader has to fill the 2 by 2 grid.
    const Document document = htmlToDocument(QStringLiteral("<table><tr><th>a</th><th>b</th></tr><tr><td>c</td></tr></table>"));
    const Node& table = *document.nodeAtPath({0});
    EXPECT_EQ(table.type(), blocks::kTable);
    EXPECT_EQ(table.attribute("rowsLen"), Json(2));
    EXPECT_EQ(table.attribute("colsLen"), Json(2));
    // This must stop the test on failure, since the paths below dereference cells 2 and 3.
    ASSERT_EQ(table.childCount(), 4);
    // Cells are stored row by row, so row 1, column 0 of a two-column table is child 1 * 2 + 0 =
    // 2; the last 0 is the paragraph inside the cell.
    EXPECT_EQ(document.nodeAtPath({0, 2, 0})->plainText(), QStringLiteral("c"));
    // The added cell also holds a paragraph, with empty text.
    EXPECT_EQ(document.nodeAtPath({0, 3, 0})->plainText(), QString());
}

TEST(CodecTest, markdownReaderCoversGfm)
{
    const ShapeOptions options = kMarkdownShape;
    // The <u> element adds no mark to the shape, so its text is expected joined to the space
    // before it as " u". The table's delimiter row yields no cells: the header is row 0 and the
    // line after the delimiter is row 1.
    const std::vector<HtmlCase> cases = {
        {"inline", "# H\n\nt **b** *i* ~~s~~ `c` [l](https://x.test) <u>u</u>",
         R"j([{"type":"heading","level":1,"runs":[{"text":"H","marks":{}}]},{"type":"paragraph","runs":[{"text":"t ","marks":{}},{"text":"b","marks":{"bold":true}},{"text":" ","marks":{}},{"text":"i","marks":{"italic":true}},{"text":" ","marks":{}},{"text":"s","marks":{"strikethrough":true}},{"text":" ","marks":{}},{"text":"c","marks":{"code":true}},{"text":" ","marks":{}},{"text":"l","marks":{"href":"https://x.test"}},{"text":" u","marks":{}}]}])j"},
        {"lists", "- a\n  - b\n- [x] c\n\n1. d\n2. e",
         R"j([{"type":"bulleted_list","runs":[{"text":"a","marks":{}}],"children":[{"type":"bulleted_list","runs":[{"text":"b","marks":{}}]}]},{"type":"todo_list","checked":true,"runs":[{"text":"c","marks":{}}]},{"type":"numbered_list","runs":[{"text":"d","marks":{}}]},{"type":"numbered_list","runs":[{"text":"e","marks":{}}]}])j"},
        {"quote, code, rule, image", "> q\n\n```python\nprint(1)\n```\n\n---\n\n![](https://i.test/p.png)",
         R"j([{"type":"quote","runs":[{"text":"q","marks":{}}]},{"type":"code","language":"python","runs":[{"text":"print(1)","marks":{}}]},{"type":"divider"},{"type":"image","url":"https://i.test/p.png"}])j"},
        {"table", "| a | b |\n|---|:-:|\n| 1 | **2** |",
         R"j([{"type":"table","children":[{"type":"table/cell","colPosition":0,"rowPosition":0,"children":[{"type":"paragraph","runs":[{"text":"a","marks":{}}]}]},{"type":"table/cell","colPosition":1,"rowPosition":0,"children":[{"type":"paragraph","runs":[{"text":"b","marks":{}}]}]},{"type":"table/cell","colPosition":0,"rowPosition":1,"children":[{"type":"paragraph","runs":[{"text":"1","marks":{}}]}]},{"type":"table/cell","colPosition":1,"rowPosition":1,"children":[{"type":"paragraph","runs":[{"text":"2","marks":{"bold":true}}]}]}]}])j"},
    };
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json actual = shapeOf(markdownToDocument(QString::fromUtf8(c.html)), options);
        EXPECT_TRUE(sameJson(actual, Json::parse(c.shape))) << actual.dump();
    }
}

// Builds a reader that claims a <pre> whose first child element is <code> and answers nullopt for
// anything else, which leaves the element to the decoder's standard readers. The extra "app"
// attribute shows in the result that this reader made the node.
HtmlDecoder::ElementReader markedCodeReader()
{
    return [](const HtmlNode& element, const HtmlDecoder&) -> std::optional<std::vector<NodePtr>> {
        const HtmlNode* code = element.firstElementChild();
        if (!element.isElement(u"pre") || !code || !code->isElement(u"code"))
            return std::nullopt;
        QString language;
        for (const QString& name : code->classes()) {
            if (name.startsWith(QLatin1String("language-"))) {
                // "language-" is 9 characters long, so "language-cpp" gives "cpp". The first
                // matching class wins, and without one the language stays empty.
                language = name.mid(9);
                break;
            }
        }
        std::vector<NodePtr> nodes;
        // The text is taken whole, including the final newline that the standard code reader
        // drops.
        NodePtr node = Node::create(blocks::kCode, Delta(code->textContent()), Json{{"language", toStd(language)}, {"app", true}});
        nodes.push_back(std::move(node));
        return nodes;
    };
}

TEST(CodecTest, applicationElementReadersComeBeforeTheStandardOnes)
{
    MarkdownDecoder decoder;
    decoder.addElementReader(markedCodeReader());
    const Document document = decoder.decode(QStringLiteral("```\nx\n```\n\ntext"));
    // Both the "app" attribute and the newline kept in "x\n" show that the application's reader
    // took the block. The dump is compared as text, so the order in which the reader sets its keys
    // matters.
    EXPECT_EQ(document.nodeAtPath({0})->data().dump(), R"({"delta":[{"insert":"x\n"}],"language":"","app":true})");
    // The paragraph was declined with nullopt and must still be read the standard way.
    EXPECT_EQ(document.nodeAtPath({1})->plainText(), QStringLiteral("text"));
}

// Links are kept by their scheme as a URL parser reads it; the check reads only the scheme.
TEST(CodecTest, aLinkIsSafeExactlyWhenTheUrlParsersSchemeIsWebOrMail)
{
    // A scheme starts with a letter and may contain digits, plus, minus and dots, so "ht+tp",
    // "http.s" and "x-http" are schemes of their own and not http. A colon after a slash, question
    // mark or hash belongs to a later part of the URL.
    for (const char* href : {"http://a.b", "HTTPS://A", " https://x ", "mailto:x@y", "http:", "https://host:abc/", "http://[::1",
                             "https://a b", "javascript:alert(1)", "JavaScript:x", "data:text/html,x", "//host/path", "/http:x",
                             "?http:x", "#http:x", "h ttp://x", "1http://x", "ht+tp://x", "http.s://x", ":http", "", "http", "mailto",
                             "ftp://x", "file:///etc", "http\u00e9://x", "x-http://y", "https:/no-slash"}) {
        SCOPED_TRACE(href);
        const QString text = QString::fromUtf8(href);
        // The expected answer is computed by QUrl, so a new sample needs no verdict written beside
        // it.
        const QString scheme = QUrl(text.trimmed()).scheme().toLower();
        const bool parserSafe = scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
        // The untrimmed text is passed on purpose: isSafeLink has to cope with surrounding spaces
        // and capitals itself. Equality fails the test both for a link wrongly accepted and for
        // one wrongly refused.
        EXPECT_EQ(HtmlEncoder::isSafeLink(text), parserSafe);
    }
}

// A reader limited to "pre" keeps the direct reading of the Markdown and must see every code
// block as the rendered element tree shows it: fenced or indented, nested, in raw HTML.
TEST(CodecTest, aReaderLimitedToCodeReadsAsTheWholeDocumentThroughHtmlDoes)
{
    MarkdownDecoder anyElement;
    anyElement.addElementReader(markedCodeReader());
    MarkdownDecoder limited;
    limited.addElementReader(markedCodeReader(), {QStringLiteral("pre")});
    // The last sample has no code block, so it checks that the two ways of reading also agree on
    // headings and inline marks.
    for (const char* markdown : {"```js extra\nlet a = 1;\n\n```\n", "    indented\n    code\n", "- item\n\n  ```go\n  x\n  ```\n",
                                 "> ```\n> quoted <b>\n> ```\n", "<pre><code class=\"language-c\">raw</code></pre>\n\nafter",
                                 "# Title\n\n**bold** and `inline`\n"}) {
        SCOPED_TRACE(markdown);
        const QString text = QString::fromUtf8(markdown);
        // The whole JSON is compared instead of a shape, so every attribute counts, including
        // "app" and the exact code text.
        EXPECT_EQ(limited.decode(text).toJson().dump(), anyElement.decode(text).toJson().dump());
    }
}

// One writer case: `text` becomes the only paragraph of a document, and `markdown` is the exact
// output without its final newline.
struct MarkdownCase {
    const char* name;
    Delta text;
    const char* markdown;
    const char* readBack = nullptr;  // the shape read back, when it differs from the text's
};



TEST(CodecTest, markdownWriterPicksDelimitersThatReadBack)
{
    // Builds a Delta from text and attribute pairs; a null Json stands for a run without marks.
    auto delta = [](std::initializer_list<std::pair<const char*, Json>> runs) {
        Delta d;
        for (const auto& [text, attributes] : runs)
            d.insert(QString::fromUtf8(text), attributes);
        return d;
    };
    const Json bold{{"bold", true}};
    // CommonMark's delimiter rules decide these forms. Asterisks followed by a space cannot open
    // bold, so " b " moves its spaces outside. Between a letter and punctuation, as in a**(b)**c,
    // they cannot open either, so <strong> is used. Bold followed directly by italic would run the
    // asterisks together, hence <em>. Code containing one backtick is fenced with two. A # is
    // escaped only at the start of the text, where it would make a heading.
    const std::vector<MarkdownCase> cases = {
        {"plain specials are escaped", delta({{"1. *a* _b_ [c] <d> # e | f ` g \\ h", Json()}}), "1\\. \\*a\\* \\_b\\_ \\[c\\] \\<d\\> # e \\| f \\` g \\\\ h"},
        {"heading-like text", delta({{"# not a heading", Json()}}), "\\# not a heading"},
        {"bold keeps spaces outside", delta({{"a", Json()}, {" b ", bold}, {"c", Json()}}), "a **b** c",
         R"j([{"type":"paragraph","runs":[{"text":"a ","marks":{}},{"text":"b","marks":{"bold":true}},{"text":" c","marks":{}}]}])j"},
        {"bold inside a word of CJK", delta({{"中", Json()}, {"文", bold}, {"字", Json()}}), "中**文**字"},
        {"punctuation needs HTML", delta({{"a", Json()}, {"(b)", bold}, {"c", Json()}}), "a<strong>(b)</strong>c"},
        {"adjacent emphasis", delta({{"x", bold}, {"y", Json{{"italic", true}}}}), "**x**<em>y</em>"},
        {"nested marks and link", delta({{"go", Json{{"bold", true}, {"href", "https://x.test/a b"}}}}), "[**go**](https://x.test/a%20b)",
         R"j([{"type":"paragraph","runs":[{"text":"go","marks":{"bold":true,"href":"https://x.test/a%20b"}}]}])j"},
        {"code with backticks", delta({{"a`b", Json{{"code", true}}}}), "``a`b``"},
        {"line break", delta({{"a\nb", Json()}}), "a\\\nb"},
    };
    for (const MarkdownCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NodePtr> blocks;
        blocks.push_back(paragraphNode(c.text));
        const Document document(Node::create(blocks::kPage, Json::object(), std::move(blocks)));
        const QString markdown = documentToMarkdown(document);
        EXPECT_EQ(markdown, QString::fromUtf8(c.markdown) + QLatin1Char('\n'));
        const Document back = markdownToDocument(markdown);
        // Without `readBack` the decoded document must have the same shape as the one written.
        // Rows that set it change on the way, for example when a space in a link becomes %20.
        const Json expected = c.readBack ? Json::parse(c.readBack) : shapeOf(document, kMarkdownShape);
        EXPECT_TRUE(sameJson(shapeOf(back, kMarkdownShape), expected)) << markdown.toStdString() << shapeOf(back, kMarkdownShape).dump();
    }
}

TEST(CodecTest, markdownWriterNestsListsAndQuotes)
{
    const char* json = R"({"document":{"type":"page","children":[
      {"type":"numbered_list","data":{"delta":[{"insert":"one"}]},"children":[
        {"type":"todo_list","data":{"checked":true,"delta":[{"insert":"done"}]}},
        {"type":"code","data":{"delta":[{"insert":"x"}],"language":"js"}}]},
      {"type":"numbered_list","data":{"delta":[{"insert":"two"}]}},
      {"type":"quote","data":{"delta":[{"insert":"q"}]},"children":[{"type":"paragraph","data":{"delta":[{"insert":"inner"}]}}]}]}})";
    const QString markdown = documentToMarkdown(*Document::fromJsonText(QByteArray(json)));
    // Children of "1. one" are indented by three spaces, the width of "1. ", so that they stay
    // inside the item. The nested code block does not interrupt the numbering, and the next item
    // is 2. In the quote even the blank line carries ">", since without it the inner paragraph
    // would start a separate quote.
    EXPECT_EQ(markdown, QStringLiteral("1. one\n   - [x] done\n\n   ```js\n   x\n   ```\n2. two\n\n> q\n>\n> inner\n"));
}

} // namespace
} // namespace ltt::editor
