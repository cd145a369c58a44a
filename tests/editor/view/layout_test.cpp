/*
 * Drives the document layout through a real editor widget and checks which block views exist,
 * where they sit and how often they are laid out. Most cases open a JSON-built document through
 * the fixture, scroll or send keys, let pending events run, and then read positions back from the
 * layout. The order matters because views and measured heights change while events are processed,
 * so a reading taken too early would describe the previous state. One case builds its own state
 * and widget instead, since it depends on which listener was connected first.
 */
#include "editor_fixture.h"

#include "editor/core/block_types.h"
#include "editor/core/table_editing.h"
#include "editor/view/document_layout.h"
#include "editor/view/standard_blocks.h"

using namespace ltt;
using namespace ltt::editor;
using namespace ltt::editor::testing;

namespace {

// The index goes into the text, so no two paragraphs read the same, while the wording stays short
// enough for thousands of blocks to be cheap to build.
Document longDocument(int blocks)
{
    Json list = Json::array();
    for (int i = 0; i < blocks; ++i)
        list.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("Paragraph %1 with some words in it").arg(i)));
    return documentOf(list);
}

// A paragraph builder that counts how often its views lay themselves out.
struct CountingParagraph : ParagraphView {
    using ParagraphView::ParagraphView;
    // Shared by all instances, because the builder creates the views and the test never holds one.
    // The count therefore includes every view's layouts since the last reset, and a test has to
    // zero it after its own setup has settled.
    static inline int layouts = 0;

protected:
    // Counts first and then hands over to the base class, so the blocks keep their normal geometry
    // and only the number of calls is observed.
    void layout(qreal width) override
    {
        ++layouts;
        ParagraphView::layout(width);
    }
};

} // namespace

class LayoutTest : public EditorFixture {};

// Views must stay in proportion to the viewport, not to the 10000 blocks. The second limit is
// twice the first, which leaves room for views from both the start and the place jumped to. The
// last check ties the jump to the layout: the scroll offset has to equal the top of block 5000 to
// within one pixel.
TEST_F(LayoutTest, aLongDocumentBuildsViewsOnlyForWhatIsOnScreen)
{
    open(longDocument(10000));
    EXPECT_EQ(editor->documentLayout().blockCount(), 10000);
    EXPECT_LT(editor->documentLayout().viewCount(), 120);
    editor->scrollToBlock(5000);
    QApplication::processEvents();
    EXPECT_LT(editor->documentLayout().viewCount(), 240);
    const qreal top = editor->documentLayout().blockTop(5000);
    EXPECT_NEAR(editor->scrollOffset(), top, 1.0);
}

TEST_F(LayoutTest, aSplitAndItsJoinKeepTheOtherBlocksViewsAndPlaces)
{
    open(longDocument(1000));
    editor->scrollToBlock(500);
    settle();
    const DocumentLayout& layout = editor->documentLayout();
    // Pairs each block's top with its current view, found by node id rather than by index. The
    // pointers serve only as identities to compare later and are never dereferenced, so it does no
    // harm if one of those views has gone by then.
    const auto snapshot = [&] {
        std::vector<std::pair<qreal, const BlockView*>> blocks;
        for (int i = 0; i < layout.blockCount(); ++i)
            blocks.emplace_back(layout.blockTop(i), layout.existingView(node({i})->id()));
        return blocks;
    };
    const auto before = snapshot();
    // Splitting block 501 after "Pa" leaves the halves at 501 and 502, so the old 502 moves to
    // 503. That is why index 503 is compared with the earlier entry 502, while block 500 keeps its
    // index.
    caretAt({501}, 2);
    key(Qt::Key_Return);
    settle();
    ASSERT_EQ(layout.blockCount(), 1001);
    EXPECT_EQ(layout.existingView(node({500})->id()), before[500].second);
    EXPECT_EQ(layout.existingView(node({503})->id()), before[502].second);
    EXPECT_GT(layout.blockTop(503), before[502].first);
    key(Qt::Key_Backspace);
    settle();
    const auto after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    // After the join every top must be back where it was, including that of block 501. Only its
    // view is exempt, because that block was itself split and merged; every other block must still
    // have the very same view object.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].first, before[i].first, 1e-6) << i;
        if (i != 501)
            EXPECT_EQ(after[i].second, before[i].second) << i;
    }
}

TEST_F(LayoutTest, typingLaysOutOnlyTheTouchedBlock)
{
    open(longDocument(200));
    // The changes are made to a local registry, and the counting builder takes over the standard
    // paragraph configuration, so the swapped views differ from the usual ones only in counting.
    BlockBuilderRegistry registry = BlockBuilderRegistry::standard();
    auto counting = std::make_shared<ViewBlockBuilder<CountingParagraph>>();
    counting->configuration = registry.get(blocks::kParagraph)->configuration;
    registry.set(blocks::kParagraph, counting);
    editor->setBlockBuilders(registry);
    settle();
    caretAt({3}, 0);
    settle();
    // Reset only after the new builders and the caret move have settled; otherwise the layouts
    // they cause would be added to the three expected from typing.
    CountingParagraph::layouts = 0;
    type(QStringLiteral("abc"));
    settle();
    EXPECT_EQ(text({3}).left(3), QStringLiteral("abc"));
    EXPECT_EQ(CountingParagraph::layouts, 3) << "one layout per keystroke, of the typed block only";
}

// Compares block 2000's place in the viewport, not in the document: its document top may change as
// estimates above it give way to measured heights, provided the scroll offset changes with it.
// Each scroll step starts from the offset read at that moment, so a correction made in between is
// kept rather than overwritten.
TEST_F(LayoutTest, anEstimatedHeightIsReplacedByTheRealOneWithoutMovingTheBlockOnScreen)
{
    open(longDocument(3000));
    editor->scrollToBlock(2000);
    QApplication::processEvents();
    const qreal before = editor->documentToViewport(QRectF(0, editor->documentLayout().blockTop(2000), 1, 1)).top();
    // Scrolling up lays out blocks above whose heights were only estimates.
    editor->setScrollOffset(editor->scrollOffset() - 1500);
    QApplication::processEvents();
    editor->setScrollOffset(editor->scrollOffset() + 1500);
    QApplication::processEvents();
    const qreal after = editor->documentToViewport(QRectF(0, editor->documentLayout().blockTop(2000), 1, 1)).top();
    EXPECT_NEAR(before, after, 2.0);
}

// A type without a builder of its own must still get a visible view, whether it carries text or
// only data. The last check makes sure that showing the fallback leaves the stored type untouched,
// so saving does not lose the block.
TEST_F(LayoutTest, unknownBlockTypesAreDrawnByTheFallbackView)
{
    Json blocks = Json::array();
    blocks.push_back(Json{{"type", "toggle_list"}, {"text", "hidden things"}});
    blocks.push_back(Json{{"type", "ai_assistant"}, {"data", Json{{"title", "AI"}}}});
    openBlocks(blocks);
    for (int i = 0; i < 2; ++i) {
        BlockView* view = editor->documentLayout().viewFor(*node({i}));
        ASSERT_NE(view, nullptr);
        EXPECT_NE(dynamic_cast<FallbackView*>(view), nullptr) << i;
        EXPECT_GT(view->size().height(), 20);
    }
    EXPECT_EQ(state->document().toJson()["document"]["children"][0]["type"], "toggle_list");
}

TEST_F(LayoutTest, childrenAreIndentedOnTheStartSideAndRightToLeftFlipsIt)
{
    Json child = blockJson(QStringLiteral("paragraph"), QStringLiteral("child"));
    Json parent = blockJson(QStringLiteral("bulleted_list"), QStringLiteral("parent"));
    parent["children"] = Json::array({child});
    // Copied after the child was attached, so both lists hold the same child and differ only in
    // the parent's direction. The child has no direction of its own.
    Json rtlParent = parent;
    rtlParent["data"]["textDirection"] = "rtl";
    openBlocks(Json::array({parent, rtlParent}));
    BlockView* ltr = editor->documentLayout().viewFor(*node({0, 0}));
    BlockView* rtl = editor->documentLayout().viewFor(*node({1, 0}));
    BlockView* ltrParent = editor->documentLayout().viewFor(*node({0}));
    ASSERT_TRUE(ltr && rtl && ltrParent);
    // The indent is 26 wide. Left to right it moves the child's left edge and narrows the child by
    // the same amount; right to left the left edge stays level with the parent's, as the indent is
    // taken from the other side.
    EXPECT_NEAR(ltr->documentPos().x() - ltrParent->documentPos().x(), 26, 0.01);
    EXPECT_NEAR(rtl->documentPos().x() - ltrParent->documentPos().x(), 0, 0.01);
    EXPECT_NEAR(ltr->size().width(), ltrParent->size().width() - 26, 0.01);
}

TEST_F(LayoutTest, tableCellsFollowTheirPositionsAndWidths)
{
    auto makeCell = [](int row, int column, double width, const char* text) {
        Json cell = {{"type", "table/cell"},
                     {"data", {{"rowPosition", row}, {"colPosition", column}, {"width", width}}},
                     {"children", Json::array({blockJson(QStringLiteral("paragraph"), QString::fromUtf8(text))})}};
        return cell;
    };
    // Stored column by column: places come from the attributes, not from the order.
    Json table = {{"type", "table"},
                  {"data", {{"rowsLen", 2}, {"colsLen", 2}}},
                  {"children", Json::array({makeCell(0, 0, 120, "a"), makeCell(1, 0, 120, "c"), makeCell(0, 1, 200, "b"),
                                            makeCell(1, 1, 200, "d")})}};
    openBlocks(Json::array({table}));
    // Paths follow storage order: child 0 is "a", 1 is "c", 2 is "b" and 3 is "d". So {0, 2} is
    // the cell to the right of {0, 0}, exactly one column width of 120 away, and {0, 1} is the one
    // below it.
    auto pos = [&](const Path& p) { return editor->documentLayout().viewFor(*node(p))->documentPos(); };
    EXPECT_LT(pos({0, 0}).x(), pos({0, 2}).x());
    EXPECT_NEAR(pos({0, 2}).x() - pos({0, 0}).x(), 120, 0.5);
    EXPECT_LT(pos({0, 0}).y(), pos({0, 1}).y());
    EXPECT_NEAR(pos({0, 0}).y(), pos({0, 2}).y(), 0.5);
    // Down from "a" goes to "c", the cell drawn under it.
    caretAt({0, 0, 0}, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(state->selection()->end.path, (Path{0, 1, 0}));
}

TEST_F(LayoutTest, aRightToLeftBlockStartsAtTheRightEdge)
{
    Json rtl = blockJson(QStringLiteral("paragraph"), QStringLiteral("مرحبا"), Json{{"textDirection", "rtl"}});
    Json ltr = blockJson(QStringLiteral("paragraph"), QStringLiteral("hello"));
    openBlocks(Json::array({rtl, ltr}));
    BlockView* view = editor->documentLayout().viewFor(*node({0}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->textDirection(), Qt::RightToLeft);
    // The view's caret rectangle is in its own coordinates and has to be mapped to the editor
    // before it can be compared with the editor's width.
    const QRectF start = view->localToEditor(*view->caretRect(0));
    const QRectF ltrStart = editor->documentLayout().caretRect(Position{Path{1}, 0}).value();
    EXPECT_GT(start.left(), editor->width() / 2) << "offset 0 of a right-to-left text is at its right end";
    EXPECT_LT(ltrStart.left(), 40);
}

// Qt calls directly connected slots in the order of connection, so this listener queries the
// layout before the widget has handled the transaction. Deleting "one" moves "three" from index 2
// to index 1, and asking for a caret there must already work against the new document.
TEST(LayoutSync, aListenerThatAsksBeforeTheEditorHeardOfAChangeFindsNoStaleBlocks)
{
    EditorState state(documentOf(Json::array({blockJson(QStringLiteral("paragraph"), QStringLiteral("one")),
                                              blockJson(QStringLiteral("paragraph"), QStringLiteral("two")),
                                              blockJson(QStringLiteral("paragraph"), QStringLiteral("three"))})));
    EditorWidget* editor = nullptr;
    std::optional<QRectF> seen;
    // Connected before the widget exists, so it runs before the widget's own listener.
    QObject::connect(&state, &EditorState::transactionApplied, [&](const TransactionEvent&) {
        if (const Node* last = state.document().nodeAtPath(Path{1}))
            seen = editor->documentLayout().caretRect(Position{last->path(), 2});
    });
    EditorWidget widget(&state);
    // Has to be set before the transaction is applied, because the listener dereferences this
    // pointer as soon as it runs.
    editor = &widget;
    widget.resize(600, 400);
    widget.show();
    QApplication::processEvents();
    Transaction t = state.transaction();
    t.deleteNode(*state.document().nodeAtPath(Path{0}));
    ASSERT_TRUE(state.apply(std::move(t)).isApplied());
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(widget.documentLayout().viewFor(*state.document().nodeAtPath(Path{1}))->node().plainText(),
              QStringLiteral("three"));
}

TEST_F(LayoutTest, tabWalksTheCellsOfATableRowByRow)
{
    Document document;
    document.root().appendChild(makeTable(2, 2));
    open(std::move(document));
    const Node& table = *node({0});
    // Looks the cell up by row and column and returns the path of its first child, since the caret
    // sits in the paragraph inside the cell, not in the cell itself.
    const auto cellPath = [&](int r, int c) { return tableCell(table, r, c)->firstChild()->path(); };
    caretAt(cellPath(0, 0), 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(state->selection()->end.path, cellPath(0, 1));
    key(Qt::Key_Tab);
    EXPECT_EQ(state->selection()->end.path, cellPath(1, 0));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(state->selection()->end.path, cellPath(0, 1));
    // Tab normally moves focus to the next widget, so this confirms that the editor consumed the
    // key.
    EXPECT_TRUE(editor->hasFocus());
}
