/*
 * Checks the document tree: lossless reading and writing of JSON, refusal of malformed input with
 * a message, walks in document order, and the arithmetic of paths, positions and selections.
 * Several tests share the fixture with every block type and address its blocks by fixed index
 * paths, so adding or moving a block there changes what is expected here. The others build small
 * documents from inline JSON.
 */
#include "editor/core/block_types.h"
#include "editor/core/document.h"

#include "fixture_document.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ltt::editor {
namespace {

TEST(DocumentTest, jsonRoundTripIsLosslessForEveryBlockAndUnknownContent)
{
    const Json original = Json::parse(fixtures::kEveryBlockDocument);
    const Document document = fixtures::everyBlockDocument();
    // Comparing the dumped texts makes the order of members count, along with nulls and unknown
    // members.
    EXPECT_EQ(document.toJson().dump(), original.dump());
    // A deep copy writes the same, and reads back to the same content.
    EXPECT_EQ(document.clone().toJson().dump(), original.dump());
    auto again = Document::fromJsonText(document.toJsonText());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->contentEquals(document));
}

// The most containers open at once anywhere in a JSON text.
int jsonDepth(const QByteArray& text)
{
    // Brackets inside strings do not nest, so the scan tracks whether it is in one, and a
    // backslash skips the next byte so that an escaped quote does not end the string. For
    // {"a":["]"]} the result is 2.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Blocks nested `levels` deep below the page, the innermost with formatted, linked text: the
// deepest document the editor reads back (it refuses one level more).
QByteArray nestedListDocument(int levels)
{
    // The loops run levels - 1 times, since the innermost block is written on its own without
    // children. Each wrapping block opens an object and an array, so a level adds two to the JSON
    // depth.
    QByteArray text = R"({"document":{"type":"page","children":[)";
    for (int level = 1; level < levels; ++level)
        text += R"({"type":"bulleted_list","data":{"delta":[{"insert":"item"}]},"children":[)";
    text += R"({"type":"bulleted_list","data":{"delta":[{"insert":"last","attributes":{"bold":true,"mention":{"type":"page","page_id":"7"}}}]}})";
    for (int level = 1; level < levels; ++level)
        text += "]}";
    text += "]}}";
    return text;
}

TEST(DocumentTest, theDeepestDocumentTheEditorReadsStaysInsideTheJsonNestingBound)
{
    const QByteArray deepest = nestedListDocument(512);
    // For 512 levels the depth is 3 for the page, 511 * 2 for the wrapping blocks and 6 down to
    // the mention object, 1031 in all. A lower kMaxJsonDepth would make the JSON reader refuse
    // documents the editor allows.
    EXPECT_LE(jsonDepth(deepest), kMaxJsonDepth);
    QString error;
    const std::optional<Document> document = Document::fromJsonText(deepest, &error);
    ASSERT_TRUE(document) << error.toStdString();
    const QByteArray written = document->toJsonText();
    EXPECT_EQ(jsonDepth(written), jsonDepth(deepest));
    EXPECT_TRUE(Document::fromJsonText(written));
    // One block level more is the editor's own refusal, not the JSON reader's.
    EXPECT_FALSE(Document::fromJsonText(nestedListDocument(513), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nests deeper"))) << error.toStdString();
}

TEST(DocumentTest, malformedDocumentsGiveAnErrorNotACrash)
{
    // In turn: empty text, an array as root, no "document" member, no type, children that are no
    // array, a child that is no object, and text that breaks off.
    for (const char* text : {"", "[]", "{\"doc\": {}}", "{\"document\": {\"data\": {}}}",
                             "{\"document\": {\"type\": \"page\", \"children\": {}}}",
                             "{\"document\": {\"type\": \"page\", \"children\": [3]}}", "{\"document\": {\"type\": \"page\""}) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check for
        // the next.
        QString error;
        EXPECT_FALSE(Document::fromJsonText(QByteArray(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(DocumentTest, aTextThatIsNoDeltaIsKeptAsAnAttribute)
{
    auto document = Document::fromJsonText(QByteArray(R"({"document":{"type":"page","children":[{"type":"paragraph","data":{"a":1,"delta":"oops","b":2}}]}})"));
    ASSERT_TRUE(document);
    const Node* node = document->nodeAtPath({0});
    EXPECT_FALSE(node->hasText());
    // The dump shows that the odd value also keeps its place between "a" and "b".
    EXPECT_EQ(node->data().dump(), R"({"a":1,"delta":"oops","b":2})");
}

TEST(DocumentTest, queriesFollowDocumentOrder)
{
    const Document document = fixtures::everyBlockDocument();
    EXPECT_EQ(document.nodeAtPath({3, 0})->plainText(), QStringLiteral("nested bullet"));
    EXPECT_EQ(document.nodeAtPath({3, 0})->path(), Path({3, 0}));
    EXPECT_EQ(document.nodeAtPath({99}), nullptr);
    // The paragraph "c2" in the table's fourth cell. Its three ancestors are the cell, the table
    // and the page.
    const Node* cell = document.nodeAtPath({13, 3, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(cell->ancestorOfType(blocks::kTable), nullptr);
    EXPECT_EQ(cell->ancestors().size(), 3u);
    EXPECT_EQ(document.nodeById(cell->id()), cell);

    int visited = 0;
    // The empty path sorts before all others, so the strict comparison holds for the first node
    // and would fail if the root were visited or a node came twice.
    Path previous;
    document.forEachNode([&](const Node& node) {
        EXPECT_LT(previous, node.path());
        previous = node.path();
        ++visited;
    });
    // nodeCount includes the root, which the walk leaves out.
    EXPECT_EQ(visited, document.nodeCount() - 1);

    // From the middle of the first bullet to the middle of the second: the nested bullet is
    // touched, and travels with its parent as a selected block.
    const Selection selection{{{4}, 3}, {{3}, 2}};
    // The selection is backward, its start in {4} and its end in {3}, yet the nodes come back in
    // document order.
    const auto touched = document.nodesInSelection(selection);
    ASSERT_EQ(touched.size(), 3u);
    EXPECT_EQ(touched[1]->path(), Path({3, 0}));
    const auto blocks = document.selectedBlocks(selection);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->path(), Path({3}));
    EXPECT_EQ(blocks[1]->path(), Path({4}));
    EXPECT_EQ(document.nodeAtPath({3})->deepestLastDescendant()->path(), Path({3, 0}));
    EXPECT_EQ(document.nodeAtPath({3, 0})->nextInDocument()->path(), Path({4}));
}

TEST(DocumentTest, pathOperations)
{
    const Path p{2, 3};
    EXPECT_EQ(p.next(), Path({2, 4}));
    EXPECT_EQ(p.previous(), Path({2, 2}));
    // There is no sibling before index 0, so the path stays as it is; the same goes for the empty
    // path.
    EXPECT_EQ(Path({2, 0}).previous(), Path({2, 0}));
    EXPECT_EQ(Path().previous(), Path());
    EXPECT_EQ(p.parent(), Path({2}));
    EXPECT_EQ(p.top(), Path({2}));
    EXPECT_TRUE(Path({2}).isAncestorOf(p));
    EXPECT_FALSE(p.isAncestorOf(p));
    // Paths compare index by index from the left, and a path sorts before the longer ones that
    // begin with it. That puts a parent ahead of its children.
    EXPECT_TRUE(Path({2}) < Path({2, 0}));
    EXPECT_TRUE(Path({1, 9}) < Path({2}));
    EXPECT_EQ(Path::fromJson(Json::parse("[1,2]")), Path({1, 2}));
    EXPECT_FALSE(Path::fromJson(Json::parse("[1,-2]")));
}

TEST(DocumentTest, selectionJsonReadsAMissingOffsetAsZero)
{
    auto selection = Selection::fromJson(Json::parse(R"({"start":{"path":[1,2]},"end":{"path":[3],"offset":4}})"));
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->start, (Position{{1, 2}, 0}));
    EXPECT_EQ(selection->end, (Position{{3}, 4}));
    EXPECT_EQ(Selection::fromJson(selection->toJson()), selection);
    const Selection backward{{{3}, 1}, {{1}, 0}};
    EXPECT_TRUE(backward.isBackward());
    EXPECT_EQ(backward.normalized().start.path, Path({1}));
    // The start has no path and the end is missing altogether; unlike a missing offset, this is
    // not filled in.
    EXPECT_FALSE(Selection::fromJson(Json::parse(R"({"start":{}})")));
}

TEST(DocumentTest, validPositionSettlesIntoTheDocument)
{
    const Document document = fixtures::everyBlockDocument();
    // The first block reads "Title", five units, so 99 is cut back to 5.
    EXPECT_EQ(document.validPosition({{0}, 99}), (Position{{0}, 5}));
    const int last = document.root().childCount() - 1;
    // A path beyond the last block settles on that block. It is the empty paragraph that closes
    // the fixture, so 0 is the only offset it has.
    EXPECT_EQ(document.validPosition({{last + 3}, 2}), (Position{{last}, 0}));
    EXPECT_FALSE(Document().validPosition({{0}, 0}));
}

TEST(DocumentTest, aBlockWithoutTextTakesOffsetsBeforeAndAfterIt)
{
    auto document = Document::fromJson(Json::parse(
        R"({"document":{"type":"page","children":[{"type":"paragraph","data":{"delta":[{"insert":"abc"}]}},{"type":"divider"}]}})"));
    ASSERT_TRUE(document);
    // A divider has two offsets, 0 in front of it and 1 behind it, and others are clamped to the
    // nearer one: -1 gives 0 and 7 gives 1.
    const struct {
        Position given;
        Position settled;
    } cases[] = {
        {{{1}, -1}, {{1}, 0}}, {{{1}, 0}, {{1}, 0}}, {{{1}, 1}, {{1}, 1}}, {{{1}, 7}, {{1}, 1}},
        {{{0}, 9}, {{0}, 3}},  // text blocks still stop at their text's end
        {{{4}, 0}, {{1}, 1}},  // past the end: after the last box
    };
    for (const auto& c : cases)
        EXPECT_EQ(document->validPosition(c.given), c.settled) << ::testing::PrintToString(c.given);
}

TEST(DocumentTest, blankDocumentHoldsOneEmptyParagraph)
{
    const Document document = blankDocument();
    EXPECT_EQ(document.toJson().dump(), R"({"document":{"type":"page","data":{},"children":[{"type":"paragraph","data":{"delta":[]}}]}})");
    // A default document has a page but no blocks, and the empty child list is not written.
    EXPECT_EQ(Document().toJson().dump(), R"({"document":{"type":"page","data":{}}})");
}

TEST(DocumentTest, nodesOutsideALiveDocumentAreWrittenDirectly)
{
    // The clone is attached to no editor, so its nodes can be changed through their own setters.
    Document copy = fixtures::everyBlockDocument().clone();
    Node* image = copy.nodeAtPath({12});
    ASSERT_TRUE(image->setAttribute("url", "signed"));
    EXPECT_EQ(image->attribute("url"), Json("signed"));
    NodePtr node = paragraphNode(QStringLiteral("x"));
    ASSERT_TRUE(node->setDelta(Delta(QStringLiteral("ab"))));
    // The document takes ownership and node is empty from here on, so the checks below look the
    // block up by path. It must be found by its id as well.
    ASSERT_TRUE(copy.root().appendChild(std::move(node)));
    EXPECT_EQ(copy.nodeAtPath({copy.root().childCount() - 1})->plainText(), QStringLiteral("ab"));
    EXPECT_NE(copy.nodeById(copy.nodeAtPath({copy.root().childCount() - 1})->id()), nullptr);
}

} // namespace
} // namespace ltt::editor
