/*
 * Feeds small documents to five platform converters and compares the result with the exact markup
 * or plain text expected. Helpers build the node tree, walk runs walkDocument over its root with
 * one converter, and the ConvertedBlock that comes back holds the text and the pictures that were
 * dropped. Pictures reach the outside through the hooks of PlatformImageUploads, which
 * FakeImageServices answers and records. A malformed table ends the walk with a ConversionError,
 * whereas a failed picture is left out, listed and logged.
 */
#include "platform_walk.h"

#include "editor/convert/platform_converters.h"
#include "editor/core/document.h"
#include "editor/core/table_editing.h"
#include "support/backend_test.h"
#include "support/udp_collector.h"

#include <gtest/gtest.h>

#include <memory>

namespace ltt::convert::test {
namespace {

using editor::Delta;
using editor::Document;
using editor::Node;
using editor::NodePtr;

// A new value also needs its case in converterFor and targetName and its place in kAllTargets;
// otherwise the tests that loop over all targets do not cover it.
enum class Target { baijiahao, toutiao, zhihu, video, xiaohongshu };

// The upload hooks matter to Toutiao and Zhihu alone and are ignored for the other three. With the
// default argument those two get hooks that are not set.
std::unique_ptr<PlatformContentConverter> converterFor(Target target, PlatformImageUploads uploads = {})
{
    switch (target) {
    case Target::baijiahao: return std::make_unique<BaijiahaoHtmlConverter>();
    case Target::toutiao: return std::make_unique<ToutiaoHtmlConverter>(std::move(uploads));
    case Target::zhihu: return std::make_unique<ZhihuHtmlConverter>(std::move(uploads));
    case Target::video: return std::make_unique<VideoDescriptionConverter>();
    case Target::xiaohongshu: return std::make_unique<XiaohongshuTextConverter>();
    }
    return nullptr;
}

const char* targetName(Target target)
{
    switch (target) {
    case Target::baijiahao: return "baijiahao";
    case Target::toutiao: return "toutiao";
    case Target::zhihu: return "zhihu";
    case Target::video: return "video";
    case Target::xiaohongshu: return "xiaohongshu";
    }
    return "";
}

constexpr Target kAllTargets[] = {Target::baijiahao, Target::toutiao, Target::zhihu, Target::video, Target::xiaohongshu};

// Wraps the blocks in a page node, because the walk starts at the document's root and the blocks
// under test have to be its children.
Document documentOf(std::vector<NodePtr> blocks)
{
    return Document(Node::create(editor::blocks::kPage, Json::object(), std::move(blocks)));
}

// The text becomes a single insert, so the marks cover all of it. A null Json stands for no marks.
NodePtr block(const QString& type, const QString& text, const Json& attributes = Json::object(), const Json& marks = Json())
{
    return Node::create(type, Delta(text, marks), attributes);
}

// Takes up to three nodes and skips null ones. They are moved in one by one, since a braced
// initializer list would have to copy its elements.
std::vector<NodePtr> blocks(NodePtr a, NodePtr b = nullptr, NodePtr c = nullptr)
{
    std::vector<NodePtr> out;
    for (NodePtr* n : {&a, &b, &c})
        if (*n)
            out.push_back(std::move(*n));
    return out;
}

// Blocks until the walk has ended. The converter and the document are passed by reference, and a
// temporary converter in the call lives long enough, because it is destroyed only at the end of
// the caller's full expression.
ConvertedBlock walk(const PlatformContentConverter& converter, const Document& document, SiteHeaders headers = {})
{
    return ltt::test::awaitTask(walkDocument(converter, document.root(), std::move(headers)));
}

QString convertOne(Target target, NodePtr node)
{
    const Document document = documentOf(blocks(std::move(node)));
    return walk(*converterFor(target), document).text;
}

// The order matters: with the ampersand replaced last, "<" would first become "&lt;" and then
// "&amp;lt;". The fourth row shows the reverse case, where text that already looks escaped is
// escaped again.
TEST(EscapeHtmlTest, replacesTheSixCharactersAmpersandFirst)
{
    const struct {
        QString text;
        QString escaped;
    } rows[] = {
        {QStringLiteral("a/b&c"), QStringLiteral("a&#x2F;b&amp;c")},
        {QString(), QString()},
        {QStringLiteral("<\"'>"), QStringLiteral("&lt;&quot;&#x27;&gt;")},
        {QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")},
        {QStringLiteral("中文"), QStringLiteral("中文")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(escapeHtml(row.text), row.escaped) << row.text.toStdString();
}

TEST(PlatformConverterTest, eachBlockKindGivesItsPlatformsMarkup)
{
    // The ampersand tells the two families apart: HTML targets must write it as "&amp;", the text
    // targets must leave it as it is.
    const QString t = QStringLiteral("A&B");
    const QString e = QStringLiteral("A&amp;B");
    const QString baijiahaoHeading = QStringLiteral("<h3 data-diagnose-id=\"%1\" >").arg(QLatin1String(BaijiahaoHtmlConverter::kHeadingDiagnoseId));
    // The rows also pin what is ignored. Headings of level 2 and 3 keep the platform's one tag,
    // and Toutiao writes "javascript" for a Python block. Zhihu names the language only when it is
    // a string with content: empty, null and absent all give a plain pre element.
    const struct {
        Target target;
        QString type;
        Json attributes;
        QString expected;
    } rows[] = {
        {Target::baijiahao, QStringLiteral("paragraph"), Json::object(), "<p>" + e + "</p>"},
        {Target::toutiao, QStringLiteral("paragraph"), Json::object(), "<p>" + e + "</p>"},
        {Target::zhihu, QStringLiteral("paragraph"), Json::object(), "<p>" + e + "</p>"},
        {Target::video, QStringLiteral("paragraph"), Json::object(), t + "\n"},
        {Target::baijiahao, QStringLiteral("heading"), Json {{"level", 2}}, baijiahaoHeading + e + "</h3>"},
        {Target::toutiao, QStringLiteral("heading"), Json {{"level", 3}},
         "<h1 spellcheck=\"false\" class=\"pgc-h-arrow-right\" >" + e + "</h1>"},
        {Target::zhihu, QStringLiteral("heading"), Json {{"level", 3}}, "<h1>" + e + "</h1>"},
        {Target::xiaohongshu, QStringLiteral("heading"), Json::object(), t + "\n"},
        {Target::baijiahao, QStringLiteral("quote"), Json::object(),
         "<blockquote class=\"pgc-blockquote-abstract\"><p>" + e + "</p></blockquote>"},
        {Target::zhihu, QStringLiteral("quote"), Json::object(), "<blockquote>" + e + "</blockquote>"},
        {Target::video, QStringLiteral("quote"), Json::object(), t + "\n"},
        {Target::toutiao, QStringLiteral("code"), Json {{"language", "python"}},
         "<pre language=\"javascript\" code_block=\"true\"><code>" + e + "</code></pre>"},
        {Target::zhihu, QStringLiteral("code"), Json {{"language", "python"}}, "<pre lang=\"python\">" + e + "</pre>"},
        {Target::zhihu, QStringLiteral("code"), Json {{"language", ""}}, "<pre>" + e + "</pre>"},
        {Target::zhihu, QStringLiteral("code"), Json {{"language", nullptr}}, "<pre>" + e + "</pre>"},
        {Target::zhihu, QStringLiteral("code"), Json::object(), "<pre>" + e + "</pre>"},
        {Target::zhihu, QStringLiteral("code"), Json {{"language", "c\"++"}}, "<pre lang=\"c&quot;++\">" + e + "</pre>"},
        {Target::xiaohongshu, QStringLiteral("code"), Json::object(), t + "\n"},
        {Target::baijiahao, QStringLiteral("divider"), Json::object(), "<hr>"},
        {Target::toutiao, QStringLiteral("divider"), Json::object(), "<hr>"},
        {Target::zhihu, QStringLiteral("divider"), Json::object(), "<hr />"},
        {Target::video, QStringLiteral("divider"), Json::object(), "\n"},
    };
    for (const auto& row : rows) {
        // A divider is created without any text, unlike the other kinds, which carry the sample
        // text.
        NodePtr node = row.type == u"divider" ? Node::create(row.type, row.attributes) : block(row.type, t, row.attributes);
        EXPECT_EQ(convertOne(row.target, std::move(node)), row.expected) << targetName(row.target) << " " << row.type.toStdString();
    }
}

// The blocks must leave nothing at all behind, not even the line break that an empty paragraph
// gives in the text targets.
TEST(PlatformConverterTest, todoItemsToggleListsAndOtherBlocksVanishEverywhere)
{
    for (const Target target : kAllTargets) {
        const Document document = documentOf(blocks(block(QStringLiteral("todo_list"), QStringLiteral("待办"), Json {{"checked", false}}),
                                                block(QStringLiteral("toggle_list"), QStringLiteral("折叠")),
                                                block(QStringLiteral("callout"), QStringLiteral("提示"))));
        EXPECT_EQ(walk(*converterFor(target), document).text, QString()) << targetName(target);
    }
}

TEST(PlatformConverterTest, anEmptyParagraphIsAnEmptyElementOrALineBreak)
{
    // An empty text and a node without any text must come out alike, so both ways of building an
    // empty paragraph are used.
    EXPECT_EQ(convertOne(Target::baijiahao, block(QStringLiteral("paragraph"), QString())), QStringLiteral("<p></p>"));
    EXPECT_EQ(convertOne(Target::zhihu, Node::create(QStringLiteral("paragraph"))), QStringLiteral("<p></p>"));
    EXPECT_EQ(convertOne(Target::video, Node::create(QStringLiteral("paragraph"))), QStringLiteral("\n"));
}

TEST(PlatformConverterTest, marksOfTheFirstInsertApplyToTheWholeBlock)
{
    // Two inserts with different marks. The expected result puts bold around both characters and
    // loses the italic, since marks are read from the first insert alone.
    Delta boldThenItalic;
    boldThenItalic.insert(QStringLiteral("粗"), Json {{"bold", true}});
    boldThenItalic.insert(QStringLiteral("斜"), Json {{"italic", true}});
    EXPECT_EQ(convertOne(Target::baijiahao, Node::create(QStringLiteral("paragraph"), boldThenItalic)),
              QStringLiteral("<p><strong>粗斜</strong></p>"));

    // All five marks at once show the nesting order, with the link innermost. Zhihu's form leaves
    // out underline and strikethrough and uses the short i and b tags.
    const Json everything {{"href", "https://example.com/a?b=1&c=2"}, {"bold", true}, {"italic", true}, {"underline", true},
                           {"strikethrough", true}};
    EXPECT_EQ(convertOne(Target::toutiao, block(QStringLiteral("paragraph"), QStringLiteral("x"), Json::object(), everything)),
              QStringLiteral("<p><s><u><em><strong><a class='pgc-link' data-content='mp'  data-source='outerLink' "
                             "rel='noopener noreferrer' target='_blank' href=\"https://example.com/a?b=1&amp;c=2\">x</a>"
                             "</strong></em></u></s></p>"));
    EXPECT_EQ(convertOne(Target::zhihu, block(QStringLiteral("paragraph"), QStringLiteral("x"), Json::object(), everything)),
              QStringLiteral("<p><i><b><a href=\"https://example.com/a?b=1&amp;c=2\">x</a></b></i></p>"));
    // Quotes carry no marks in the Baijiahao and Toutiao form.
    EXPECT_EQ(convertOne(Target::toutiao, block(QStringLiteral("quote"), QStringLiteral("x"), Json::object(), everything)),
              QStringLiteral("<blockquote class=\"pgc-blockquote-abstract\"><p>x</p></blockquote>"));
}

TEST(PlatformConverterTest, onlyAnHttpHttpsOrMailtoLinkBecomesAnAnchorAndItsValueIsEscaped)
{
    // The link test has to see through a leading blank and capital letters, and a value that is no
    // string, like 42, counts as no link. Inside an address the apostrophe becomes "&#39;" and
    // slashes stay, unlike in escapeHtml, which writes "&#x27;" and "&#x2F;".
    const struct {
        Json href;
        QString zhihu;
    } rows[] = {
        {"javascript:alert(1)", QStringLiteral("<p>a</p>")},
        {" JavaScript:alert(1)", QStringLiteral("<p>a</p>")},
        {"data:text/html,<script>", QStringLiteral("<p>a</p>")},
        {"", QStringLiteral("<p>a</p>")},
        {42, QStringLiteral("<p>a</p>")},
        {"mailto:me@example.com", QStringLiteral("<p><a href=\"mailto:me@example.com\">a</a></p>")},
        {"https://x.test/\"><script>'", QStringLiteral("<p><a href=\"https://x.test/&quot;&gt;&lt;script&gt;&#39;\">a</a></p>")},
    };
    for (const auto& row : rows) {
        const Json marks {{"href", row.href}};
        EXPECT_EQ(convertOne(Target::zhihu, block(QStringLiteral("paragraph"), QStringLiteral("a"), Json::object(), marks)), row.zhihu)
            << row.href.dump();
        const QString toutiao = convertOne(Target::toutiao, block(QStringLiteral("paragraph"), QStringLiteral("a"), Json::object(), marks));
        // Toutiao's anchor carries more attributes, so only its presence is compared with the
        // Zhihu expectation.
        EXPECT_EQ(toutiao.contains(QLatin1String("<a ")), row.zhihu.contains(QLatin1String("<a "))) << toutiao.toStdString();
        // The visible text is just "a", so a script tag in the output could come from nowhere but
        // the address.
        EXPECT_FALSE(toutiao.contains(QLatin1String("<script"))) << toutiao.toStdString();
    }
}

// The tag depends on where the heading stands and not on a level, which none of these headings
// has. Directly below the page it is h1; one or two levels deeper it is h2 in both cases.
TEST(PlatformConverterTest, aZhihuHeadingUnderThePageIsH1AndANestedOneH2)
{
    // The tree is built from the inside out: heading three sits in a quote, and that quote and
    // heading two are children of the list item.
    std::vector<NodePtr> deeper;
    deeper.push_back(block(QStringLiteral("heading"), QStringLiteral("三")));
    std::vector<NodePtr> nested;
    nested.push_back(block(QStringLiteral("heading"), QStringLiteral("二")));
    nested.push_back(Node::create(QStringLiteral("quote"), Delta(QStringLiteral("q")), Json::object(), std::move(deeper)));
    const Document document = documentOf(blocks(block(QStringLiteral("heading"), QStringLiteral("一")),
                                            Node::create(QStringLiteral("bulleted_list"), Delta(QStringLiteral("b")), Json::object(),
                                                         std::move(nested))));
    // Children are written after their parent's finished markup, so the list is closed before its
    // nested heading starts.
    EXPECT_EQ(walk(ZhihuHtmlConverter(), document).text,
              QStringLiteral("<h1>一</h1><ul><li>b</li></ul><h2>二</h2><blockquote>q</blockquote><h2>三</h2>"));
}

TEST(PlatformConverterTest, listRunsBecomeOneListEachInEveryConverter)
{
    // Built to end a run in both ways: a paragraph parts two bulleted runs, and the change from
    // bulleted to numbered parts two neighbouring lists. The last item has no text and must still
    // appear as an empty item.
    const Document document = [] {
        std::vector<NodePtr> nodes;
        nodes.push_back(block(QStringLiteral("bulleted_list"), QStringLiteral("a"), Json::object(), Json {{"bold", true}}));
        nodes.push_back(block(QStringLiteral("bulleted_list"), QStringLiteral("b")));
        nodes.push_back(block(QStringLiteral("paragraph"), QStringLiteral("p")));
        nodes.push_back(block(QStringLiteral("bulleted_list"), QStringLiteral("c")));
        nodes.push_back(block(QStringLiteral("numbered_list"), QStringLiteral("d")));
        nodes.push_back(Node::create(QStringLiteral("numbered_list")));
        return documentOf(std::move(nodes));
    }();
    // The text targets know no lists, so each item is a line of its own and the empty item is an
    // empty line at the end.
    const struct {
        Target target;
        QString expected;
    } rows[] = {
        {Target::baijiahao, QStringLiteral("<ul><li><strong>a</strong></li><li>b</li></ul><p>p</p><ul><li>c</li></ul>"
                                           "<ol start=\"1\"><li>d</li><li></li></ol>")},
        {Target::toutiao, QStringLiteral("<ul><li><strong>a</strong></li><li>b</li></ul><p>p</p><ul><li>c</li></ul>"
                                         "<ol start=\"1\"><li>d</li><li></li></ol>")},
        {Target::zhihu, QStringLiteral("<ul><li><b>a</b></li><li>b</li></ul><p>p</p><ul><li>c</li></ul><ol><li>d</li><li></li></ol>")},
        {Target::video, QStringLiteral("a\nb\np\nc\nd\n\n")},
        {Target::xiaohongshu, QStringLiteral("a\nb\np\nc\nd\n\n")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(walk(*converterFor(row.target), document).text, row.expected) << targetName(row.target);
}

// ---- tables

NodePtr cell(int row, int column, const Json& width, NodePtr content)
{
    // A null width leaves the attribute out, and null content gives a cell without a child block.
    // These are the two gaps that the malformed tables need.
    Json attributes {{"rowPosition", row}, {"colPosition", column}};
    if (!width.is_null())
        attributes["width"] = width;
    std::vector<NodePtr> children;
    if (content)
        children.push_back(std::move(content));
    return Node::create(editor::blocks::kTableCell, attributes, std::move(children));
}

NodePtr text(const QString& t, const Json& marks = Json())
{
    return block(QStringLiteral("paragraph"), t, Json::object(), marks);
}

// The sizes are Json rather than int so that a test can pass a string, a real number or null,
// which leaves the attribute out.
NodePtr table(const Json& rowsLen, const Json& colsLen, std::vector<NodePtr> cells)
{
    Json attributes = Json::object();
    if (!rowsLen.is_null())
        attributes["rowsLen"] = rowsLen;
    if (!colsLen.is_null())
        attributes["colsLen"] = colsLen;
    return Node::create(editor::blocks::kTable, attributes, std::move(cells));
}

// The widths are chosen for rounding: 120.4 gives 120 and 79.6 gives 80, 200 in total. One cell
// has an empty paragraph and one has bold text, so both cases appear in the expected markup.
NodePtr twoByTwo()
{
    std::vector<NodePtr> cells;
    cells.push_back(cell(0, 0, 120.4, text(QStringLiteral("a<b"))));
    cells.push_back(cell(0, 1, 79.6, text(QStringLiteral("a<b"))));
    cells.push_back(cell(1, 0, 120.4, text(QString())));
    cells.push_back(cell(1, 1, 79.6, text(QStringLiteral("d"), Json {{"bold", true}})));
    return table(2, 2, std::move(cells));
}

// The empty cell turns into a line break element without a paragraph, and the bold mark of "d" is
// lost, as cells in this form hold plain escaped text.
TEST(PlatformTableTest, baijiahaoAndToutiaoWriteTheColgroupFormWithRoundedWidths)
{
    const QString expected = QStringLiteral(
        "<div class=\"tableWrapper\"><table style=\"width: 200px;\"><colgroup><col style=\"width: 120px;\">"
        "<col style=\"width: 80px;\"></colgroup><tbody>"
        "<tr><td data-colwidth=\"120\"><p>a&lt;b</p></td><td data-colwidth=\"80\"><p>a&lt;b</p></td></tr>"
        "<tr><td data-colwidth=\"120\"><br></td><td data-colwidth=\"80\"><p>d</p></td></tr>"
        "</tbody></table></div>");
    EXPECT_EQ(convertOne(Target::toutiao, twoByTwo()), expected);
    EXPECT_EQ(convertOne(Target::baijiahao, twoByTwo()), expected);
}

TEST(PlatformTableTest, zhihuSizeWordFollowsTheAverageRowWidth)
{
    // One column and three rows, where only the last width varies, so that the average can be
    // moved in thirds of a pixel.
    const auto threeRows = [](double lastWidth) {
        std::vector<NodePtr> cells;
        cells.push_back(cell(0, 0, 400, text(QStringLiteral("a"), Json {{"bold", true}})));
        cells.push_back(cell(1, 0, 400, text(QString())));
        cells.push_back(cell(2, 0, lastWidth, text(QStringLiteral("c"))));
        return table(3, 1, std::move(cells));
    };
    // Unlike the colgroup form, Zhihu cells keep their marks, and an empty cell is an empty td.
    const QString body = QStringLiteral("\"><tbody><tr><td><b>a</b></td></tr><tr><td></td></tr><tr><td>c</td></tr></tbody></table>");
    const QString opening = QStringLiteral("<table data-draft-node=\"block\" data-draft-type=\"table\" data-size=\"");
    // The widths sum to 1200 over three rows, an average of exactly 400, which still counts as
    // small.
    EXPECT_EQ(convertOne(Target::zhihu, threeRows(400)), opening + "small" + body);
    // Now 1201 / 3 is about 400.33 and must be normal. An average cut to a whole number would give
    // 400 and the wrong word.
    EXPECT_EQ(convertOne(Target::zhihu, threeRows(401)), opening + "normal" + body);
    // A table without rows must not divide by its row count; it is small and has an empty body.
    EXPECT_EQ(convertOne(Target::zhihu, table(0, 2, {})), opening + "small\"><tbody></tbody></table>");
}

// The grid has holes, and a missing cell still gives its space. Row 0 is "a ", " " and "b ", row 1
// is " ", "<x> " and " ", each followed by a line break. The angle brackets stay unescaped.
TEST(PlatformTableTest, textConvertersWriteEachCellWithASpaceAndEachRowOnALine)
{
    std::vector<NodePtr> cells;
    cells.push_back(cell(0, 0, 100, text(QStringLiteral("a"))));
    cells.push_back(cell(0, 2, 100, text(QStringLiteral("b"))));
    cells.push_back(cell(1, 1, 100, text(QStringLiteral("<x>"))));
    EXPECT_EQ(convertOne(Target::video, table(2, 3, std::move(cells))), QStringLiteral("a  b \n <x>  \n"));
}

TEST(PlatformTableTest, aMalformedTableFailsWithAClearError)
{
    // Builds a table with one column and one cell whose row count, row position, width and content
    // can each be broken on their own.
    const auto oneCell = [](const Json& rows, const Json& row, const Json& width, bool withChild) {
        std::vector<NodePtr> cells;
        Json attributes {{"rowPosition", row}, {"colPosition", 0}};
        if (!width.is_null())
            attributes["width"] = width;
        std::vector<NodePtr> children;
        if (withChild)
            children.push_back(text(QStringLiteral("a")));
        cells.push_back(Node::create(editor::blocks::kTableCell, attributes, std::move(children)));
        return table(rows, 1, std::move(cells));
    };
    // The faults are spread over all five targets, because each converter has to refuse a bad
    // table itself.
    const struct {
        const char* name;
        NodePtr node;
        Target target;
    } rows[] = {
        {"no rowsLen", oneCell(nullptr, 0, 10, true), Target::video},
        {"rowsLen not an integer", oneCell("1", 0, 10, true), Target::zhihu},
        {"row outside", oneCell(1, 1, 10, true), Target::video},
        {"row not an integer", oneCell(1, 0.5, 10, true), Target::baijiahao},
        {"cell without a block", oneCell(1, 0, 10, false), Target::xiaohongshu},
        {"no width in row 0", oneCell(1, 0, nullptr, true), Target::toutiao},
        {"no width in the Zhihu form", oneCell(1, 0, nullptr, true), Target::zhihu},
        {"a column without a width", table(1, 2, [] {
             // The table claims two columns but has a cell in the first one only, so there is no
             // width for the second. The lambda exists because the vector has to be filled by
             // moving.
             std::vector<NodePtr> cells;
             cells.push_back(cell(0, 0, 10, text(QStringLiteral("a"))));
             return cells;
         }()), Target::baijiahao},
    };
    // Calls convertTable directly, without a walk, so the exception has to come from the
    // conversion itself.
    for (const auto& row : rows)
        EXPECT_THROW((void)converterFor(row.target)->convertTable(*row.node), ConversionError) << row.name;
    // A well-formed table with a whole width written as a real number converts.
    EXPECT_NO_THROW((void)ToutiaoHtmlConverter().convertTable(*oneCell(1.0, 0, 10.0, true)));
}

// Turns the exception into a value that can be compared: the message of a ConversionError, or an
// empty string when the walk succeeds. Other exceptions pass through. Both arguments are
// references held by the coroutine, so they must live until it has been awaited.
QCoro::Task<QString> walkFailure(const PlatformContentConverter& converter, const Document& document)
{
    try {
        auto walking = walkDocument(converter, document.root());
        co_await std::move(walking);
    } catch (const ConversionError& error) {
        co_return error.message();
    }
    co_return QString();
}

// The paragraph in front converts without trouble, yet the walk gives no partial text. The message
// names the position as stored, (3, 0) in a table of one row.
TEST(PlatformTableTest, aMalformedTableEndsTheWalkWithItsError)
{
    std::vector<NodePtr> cells;
    cells.push_back(cell(3, 0, 10, text(QStringLiteral("a"))));
    const Document document = documentOf(blocks(text(QStringLiteral("p")), table(1, 1, std::move(cells))));
    EXPECT_EQ(ltt::test::awaitTask(walkFailure(ZhihuHtmlConverter(), document)),
              QStringLiteral("the table cannot be converted: a cell at (3, 0) lies outside the table"));
}

// ---- images

struct UploadCall {
    // Holds the service path for a Toutiao upload and the picture's own address for a Zhihu
    // upload.
    QString pathOrAddress;
    SiteHeaders headers;
    // Stays empty for Zhihu, whose hook is given no file.
    QString localFile;
};

// The sites' image services as a test wants them to answer, recording every call.
struct FakeImageServices {
    // The width is a number and the height a string on purpose; the converter has to accept both.
    SiteAnswer toutiaoAnswer {200, "application/json",
                              R"({"data":{"image_url":"https://p3.toutiao.test/a.png","image_uri":"tos/a","image_width":800,"image_height":"600"}})"};
    SiteAnswer zhihuAnswer {200, "application/json; charset=utf-8",
                            R"({"original_src":"https://pic.zhihu.test/o.jpg","watermark_src":"https://pic.zhihu.test/w.jpg","original_hash":"h"})"};
    // When not empty, both upload hooks throw this text after they have recorded the call, which
    // plays a failed connection.
    QString throwOnUpload;
    // What the cache hook answers: a local path, or an error to play a failed download.
    Result<QString> cached = QStringLiteral("/cache/picture.png");
    std::vector<QString> cacheCalls;
    std::vector<UploadCall> uploads;

    // The hooks refer to this object, so it must outlive the converter that receives them. They
    // read the answers when called, not when the seam is made, and a test can still change an
    // answer in between.
    PlatformImageUploads seam()
    {
        PlatformImageUploads s;
        s.cacheRemoteImage = [this](QString address) -> QCoro::Task<Result<QString>> {
            cacheCalls.push_back(address);
            co_return cached;
        };
        // The parameters are taken by value, so that they live in the coroutine's frame and not
        // with the caller.
        s.platformUploadFile = [this](QString path, SiteHeaders headers, QString file) -> QCoro::Task<SiteAnswer> {
            uploads.push_back({path, headers, file});
            if (!throwOnUpload.isEmpty())
                throw std::runtime_error(throwOnUpload.toStdString());
            co_return toutiaoAnswer;
        };
        s.uploadZhihuImage = [this](QString address, SiteHeaders headers) -> QCoro::Task<SiteAnswer> {
            uploads.push_back({address, headers, QString()});
            if (!throwOnUpload.isEmpty())
                throw std::runtime_error(throwOnUpload.toStdString());
            co_return zhihuAnswer;
        };
        return s;
    }
};

ConvertedBlock convertImage(const PlatformContentConverter& converter, const QString& url, SiteHeaders headers = {})
{
    const Document document = documentOf(blocks(editor::imageNode(url)));
    return walk(converter, document, std::move(headers));
}

class PlatformImageTest : public ::testing::Test {
protected:
    // Log lines arrive as datagrams some time after the conversion, so this polls until one
    // contains the text or spinUntil gives up. The text may stand anywhere in the line, despite
    // the parameter's name.
    bool logged(const QString& prefix)
    {
        return ltt::test::spinUntil([&] {
            for (const QByteArray& line : m_collector.datagrams(0))
                if (QString::fromUtf8(line).contains(prefix))
                    return true;
            return false;
        });
    }

    ltt::test::UdpCollector m_collector;
    FakeImageServices m_sites;
};

// Covers both forms, an image node without the attribute and one with an empty address. The
// comparison with an empty block also requires that no picture is listed as dropped, as there was
// nothing to lose.
TEST_F(PlatformImageTest, anImageWithoutAddressGivesNothingAndAsksNobody)
{
    for (const Target target : kAllTargets) {
        const Document document = documentOf(blocks(Node::create(QStringLiteral("image")), editor::imageNode(QString())));
        EXPECT_EQ(walk(*converterFor(target, m_sites.seam()), document), ConvertedBlock {}) << targetName(target);
    }
    EXPECT_TRUE(m_sites.cacheCalls.empty());
    EXPECT_TRUE(m_sites.uploads.empty());
}

TEST_F(PlatformImageTest, baijiahaoTakesTheAddressAsItIsEscaped)
{
    // The address goes into the markup without an upload, so neither hooks nor headers are needed;
    // just the quote and the ampersand are escaped.
    EXPECT_EQ(convertImage(BaijiahaoHtmlConverter(), QStringLiteral("https://cdn.test/a\"b.png?x=1&y=2")).text,
              QStringLiteral("<p class=\"bjh-image-container cant-justify\"><img src=\"https://cdn.test/a&quot;b.png?x=1&amp;y=2\" "
                             "data-bjh-type=\"IMG\"></p>"));
    // The video description leaves pictures out by design and does not report them as dropped.
    EXPECT_EQ(convertImage(VideoDescriptionConverter(), QStringLiteral("https://cdn.test/a.png")), ConvertedBlock {});
}

TEST_F(PlatformImageTest, toutiaoUploadsTheCachedFileAndReferencesTheSitesCopy)
{
    // Stands for the login headers, which must reach the upload call unchanged.
    const SiteHeaders headers {{QStringLiteral("Cookie"), QStringLiteral("sessionid=s")}};
    const ConvertedBlock result = convertImage(ToutiaoHtmlConverter(m_sites.seam()), QStringLiteral("https://own.test/u/a.png"), headers);
    EXPECT_EQ(result.text, QStringLiteral("<div class=\"pgc-img\"><img src=\"https://p3.toutiao.test/a.png\" class=\"\" image_type=\"\" "
                                          "mime_type=\"\" web_uri=\"tos/a\" img_width=\"800\" img_height=\"600\">"
                                          "<p class=\"pgc-img-caption\"></p></div>"));
    EXPECT_TRUE(result.droppedImages.empty());
    // The order is cache first, then upload: the original address goes to the cache hook, and the
    // path that it returns is the file sent to the site.
    EXPECT_EQ(m_sites.cacheCalls, std::vector<QString> {QStringLiteral("https://own.test/u/a.png")});
    ASSERT_EQ(m_sites.uploads.size(), 1u);
    EXPECT_EQ(m_sites.uploads[0].pathOrAddress,
              QStringLiteral("/spice/image?upload_source=20020002&aid=1231&device_platform=web&need_enhance=true"));
    EXPECT_EQ(m_sites.uploads[0].headers, headers);
    EXPECT_EQ(m_sites.uploads[0].localFile, QStringLiteral("/cache/picture.png"));
}

TEST_F(PlatformImageTest, toutiaoUsesACompleteDataObjectWhateverTheStatusAndEscapesItsValues)
{
    // A status of 500 and a non-zero code do not matter as long as the data object has its four
    // fields. The address and the uri contain quotes and brackets to show that values from the
    // site are escaped as well.
    m_sites.toutiaoAnswer = {500, "application/json",
                             R"({"code":1,"data":{"image_url":"https://p.test/a\"><script>","image_uri":"u'1","image_width":1,"image_height":2}})"};
    EXPECT_EQ(convertImage(ToutiaoHtmlConverter(m_sites.seam()), QStringLiteral("a.png")).text,
              QStringLiteral("<div class=\"pgc-img\"><img src=\"https://p.test/a&quot;&gt;&lt;script&gt;\" class=\"\" image_type=\"\" "
                             "mime_type=\"\" web_uri=\"u&#39;1\" img_width=\"1\" img_height=\"2\"><p class=\"pgc-img-caption\"></p></div>"));
}

TEST_F(PlatformImageTest, aToutiaoPictureThatCannotBeUploadedIsDroppedListedAndLogged)
{
    // Each row breaks one step: the answer's content, its format, the upload or the download
    // before it. The reason is a part of the text that the dropped picture must carry, which tells
    // the causes apart.
    const struct {
        const char* name;
        std::function<void(FakeImageServices&)> arrange;
        QString reason;
    } rows[] = {
        {"no data", [](FakeImageServices& s) { s.toutiaoAnswer.body = R"({"message":"error"})"; }, QStringLiteral("no data")},
        {"missing field", [](FakeImageServices& s) { s.toutiaoAnswer.body = R"({"data":{"image_url":"x","image_uri":"y","image_width":1}})"; },
         QStringLiteral("image_height")},
        {"no JSON", [](FakeImageServices& s) { s.toutiaoAnswer.body = "<html>"; }, QStringLiteral("no JSON")},
        {"transport failure", [](FakeImageServices& s) { s.throwOnUpload = QStringLiteral("connection refused"); },
         QStringLiteral("connection refused")},
        {"download failure", [](FakeImageServices& s) { s.cached = ApiError(ErrorCode::Internal, QStringLiteral("Status code: 404")); },
         QStringLiteral("404")},
    };
    for (const auto& row : rows) {
        // New services for each row, so that one row's broken answer is not carried into the next.
        FakeImageServices sites;
        row.arrange(sites);
        // Drops the lines of earlier rows; all rows log with the same beginning, and an old line
        // could otherwise satisfy the check.
        m_collector.clear();
        const ConvertedBlock result = convertImage(ToutiaoHtmlConverter(sites.seam()), QStringLiteral("https://own.test/b.png"));
        EXPECT_EQ(result.text, QString()) << row.name;
        // ASSERT, because the checks below read the first entry.
        ASSERT_EQ(result.droppedImages.size(), 1u) << row.name;
        EXPECT_EQ(result.droppedImages[0].address, QStringLiteral("https://own.test/b.png"));
        EXPECT_TRUE(result.droppedImages[0].reason.contains(row.reason)) << row.name << ": " << result.droppedImages[0].reason.toStdString();
        // The log line must hold the very reason that the result lists, so that the two can be
        // matched.
        EXPECT_TRUE(logged(QStringLiteral("头条内容区图片上传失败：") + result.droppedImages[0].reason)) << row.name;
    }
}

TEST_F(PlatformImageTest, zhihuReferencesTheOriginalAndWatermarkedCopies)
{
    const SiteHeaders headers {{QStringLiteral("Cookie"), QStringLiteral("z_c0=z")}};
    // The original address is written twice, as source and as data attribute, and the hash from
    // the answer is not used. The second, empty member asserts that nothing was dropped.
    EXPECT_EQ(convertImage(ZhihuHtmlConverter(m_sites.seam()), QStringLiteral("https://own.test/a.png"), headers),
              (ConvertedBlock {QStringLiteral("<img src =\"https://pic.zhihu.test/o.jpg\" data-original-src=\"https://pic.zhihu.test/o.jpg\" "
                                              "data-watermark-src=\"https://pic.zhihu.test/w.jpg\"> "),
                               {}}));
    ASSERT_EQ(m_sites.uploads.size(), 1u);
    EXPECT_EQ(m_sites.uploads[0].pathOrAddress, QStringLiteral("https://own.test/a.png"));
    EXPECT_EQ(m_sites.uploads[0].headers, headers);

    // The body is read in the character set the answer names.
    m_sites.zhihuAnswer = {200, "application/json; charset=ISO-8859-1", QByteArray(R"({"original_src":"https://z.test/)") + char(0xE9)
                                                                            + R"(.jpg","watermark_src":"w'"})"};
    // The byte 0xE9 is "é" in ISO-8859-1 but no complete character in UTF-8, so the right address
    // proves that the charset of the content type was followed.
    EXPECT_EQ(convertImage(ZhihuHtmlConverter(m_sites.seam()), QStringLiteral("a.png")).text,
              QStringLiteral("<img src =\"https://z.test/é.jpg\" data-original-src=\"https://z.test/é.jpg\" data-watermark-src=\"w&#39;\"> "));
}

TEST_F(PlatformImageTest, aZhihuPictureWithoutOriginalIsDroppedListedAndLogged)
{
    // An answer with a watermarked copy but an empty original is a failure too, since the markup
    // is built on the original.
    const struct {
        const char* name;
        std::function<void(FakeImageServices&)> arrange;
    } rows[] = {
        {"empty original", [](FakeImageServices& s) { s.zhihuAnswer.body = R"({"original_src":"","watermark_src":"w"})"; }},
        {"not JSON", [](FakeImageServices& s) { s.zhihuAnswer.body = "busy"; }},
        {"transport failure", [](FakeImageServices& s) { s.throwOnUpload = QStringLiteral("timed out"); }},
    };
    for (const auto& row : rows) {
        FakeImageServices sites;
        row.arrange(sites);
        m_collector.clear();
        const ConvertedBlock result = convertImage(ZhihuHtmlConverter(sites.seam()), QStringLiteral("https://own.test/c.png"));
        EXPECT_EQ(result.text, QString()) << row.name;
        ASSERT_EQ(result.droppedImages.size(), 1u) << row.name;
        EXPECT_EQ(result.droppedImages[0].address, QStringLiteral("https://own.test/c.png"));
        // Checks just the fixed beginning, because the rows give no expected reason.
        EXPECT_TRUE(logged(QStringLiteral("知乎图片上传失败："))) << row.name;
    }
}

TEST_F(PlatformImageTest, anArticleGoesOutWithoutItsFailedPicturesWhichTheWalkLists)
{
    std::vector<NodePtr> nodes;
    nodes.push_back(text(QStringLiteral("前")));
    nodes.push_back(editor::imageNode(QStringLiteral("https://own.test/1.png")));
    nodes.push_back(editor::imageNode(QStringLiteral("https://own.test/2.png")));
    nodes.push_back(text(QStringLiteral("后")));
    const Document document = documentOf(std::move(nodes));
    // Counts the uploads so that the first picture succeeds and the second is refused.
    int calls = 0;
    // Starts from the fake's hooks and replaces the upload alone, so the cache still answers with
    // its local path. The new hook refers to calls and m_sites, which both outlive the walk.
    PlatformImageUploads seam = m_sites.seam();
    seam.platformUploadFile = [&](QString, SiteHeaders, QString) -> QCoro::Task<SiteAnswer> {
        if (++calls == 2)
            co_return SiteAnswer {403, "text/plain", "forbidden"};
        co_return m_sites.toutiaoAnswer;
    };
    const ConvertedBlock result = walk(ToutiaoHtmlConverter(seam), document);
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("<p>前</p><div class=\"pgc-img\">")));
    // The text goes straight from the first picture's closing tag to the last paragraph: the
    // failed picture leaves no empty frame, and the walk goes on after it.
    EXPECT_TRUE(result.text.endsWith(QStringLiteral("</div><p>后</p>")));
    ASSERT_EQ(result.droppedImages.size(), 1u);
    EXPECT_EQ(result.droppedImages[0].address, QStringLiteral("https://own.test/2.png"));
    // The notice gets the number of dropped pictures, here 1, and not the number of pictures in
    // the article.
    EXPECT_EQ(droppedImagesNotice(int(result.droppedImages.size())), QStringLiteral("1 张图片未能上传，已从正文略去"));
}

TEST_F(PlatformImageTest, withoutAnInstalledUploadServiceThePictureIsDroppedNotLost)
{
    // Built without hooks. The converter has to notice that they are not set and report the
    // picture with a reason, so the caller can still tell the user what is missing from the
    // article.
    const ConvertedBlock toutiao = convertImage(ToutiaoHtmlConverter(), QStringLiteral("https://own.test/d.png"));
    ASSERT_EQ(toutiao.droppedImages.size(), 1u);
    EXPECT_TRUE(toutiao.droppedImages[0].reason.contains(QLatin1String("no Toutiao upload service")));
    EXPECT_EQ(convertImage(ZhihuHtmlConverter(), QStringLiteral("https://own.test/d.png")).droppedImages.size(), 1u);
}

} // namespace
} // namespace ltt::convert::test
