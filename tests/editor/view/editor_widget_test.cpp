/*
 * Drives a shown editor with synthetic key, mouse and input-method events and checks what reaches
 * the document, the selection, the menus, the floating toolbar and the screen. Each test opens
 * blocks first, since that sets up the state and the editor, then places a caret or a range, sends
 * input and reads the result back through the state. Paths count from zero at each level, so {0,
 * 1} is the second child of the first root block, and offsets lie between characters. Menus,
 * toolbar and geometry are looked at after settle(), so that pending events have run.
 */
#include "editor_fixture.h"

#include "editor/core/block_types.h"
#include "editor/view/document_layout.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/link_menu.h"
#include "editor/view/slash_menu.h"
#include "editor/view/standard_blocks.h"
#include "editor/view/standard_shortcuts.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>

using namespace ltt;
using namespace ltt::editor;
using namespace ltt::editor::testing;

class EditorWidgetTest : public EditorFixture {};

TEST_F(EditorWidgetTest, typingInsertsTextAtTheCaret)
{
    openBlocks(paragraphs({""}));
    caretAt({0}, 0);
    type(QStringLiteral("Hello, world"));
    EXPECT_EQ(text({0}), QStringLiteral("Hello, world"));
    // The offset counts the characters before the caret: "Hello, world" has 12, so typing leaves
    // the caret after the last one.
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 12));
}

TEST_F(EditorWidgetTest, enterSplitsTheBlockAtTheCaret)
{
    openBlocks(paragraphs({"HelloWorld"}));
    // Offset 5 lies between "Hello" and "World", so neither half of the split is empty.
    caretAt({0}, 5);
    key(Qt::Key_Return);
    EXPECT_EQ(text({0}), QStringLiteral("Hello"));
    EXPECT_EQ(text({1}), QStringLiteral("World"));
    // The caret goes along to the start of the new block, so the next typed character would land
    // before "World".
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 0));
}

TEST_F(EditorWidgetTest, backspaceAtTheStartOfABlockMergesItIntoThePreviousOne)
{
    openBlocks(paragraphs({"Hello", "World"}));
    caretAt({1}, 0);
    key(Qt::Key_Backspace);
    EXPECT_EQ(state->document().root().childCount(), 1);
    EXPECT_EQ(text({0}), QStringLiteral("HelloWorld"));
    // The caret stays at the seam, which is the old length of "Hello" (5), and not at the end of
    // the merged text (10).
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 5));
}

TEST_F(EditorWidgetTest, tabIndentsAListItemUnderThePreviousOneAndShiftTabLiftsItBack)
{
    // Both blocks are list items, and the second has a previous sibling to go under. Tab takes it
    // from {1} to {0, 0}, so the root count drops from 2 to 1, and Shift+Tab reverses both.
    Json blocks = Json::array();
    blocks.push_back(blockJson(QStringLiteral("bulleted_list"), QStringLiteral("first")));
    blocks.push_back(blockJson(QStringLiteral("bulleted_list"), QStringLiteral("second")));
    openBlocks(blocks);
    caretAt({1}, 3);
    key(Qt::Key_Tab);
    ASSERT_EQ(state->document().root().childCount(), 1);
    EXPECT_EQ(text({0, 0}), QStringLiteral("second"));
    // The path changes with the move but the offset does not: the caret is still after "sec".
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0, 0}, 3));
    // Qt moves the focus between widgets on Tab unless the widget takes the key for itself, so
    // keeping the focus shows that the editor consumed it.
    EXPECT_TRUE(editor->hasFocus()) << "Tab must stay in the editor";

    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(state->document().root().childCount(), 2);
    EXPECT_EQ(text({1}), QStringLiteral("second"));
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 3));
}

TEST_F(EditorWidgetTest, indentOutdentSplitAndMergeMoveBlocksWithoutChangingTheirIds)
{
    Json blocks = Json::array();
    for (const char* t : {"first", "second", "third"})
        blocks.push_back(blockJson(QStringLiteral("bulleted_list"), QString::fromUtf8(t)));
    openBlocks(blocks);
    // The ids are read before the first move and compared after every step. Moving a block by
    // removing it and inserting a newly made copy would give the same text but fail here.
    const NodeId second = node({1})->id();
    const NodeId third = node({2})->id();
    caretAt({1}, 3);
    key(Qt::Key_Tab);
    ASSERT_NE(node({0, 0}), nullptr);
    EXPECT_EQ(node({0, 0})->id(), second);
    // The first Tab left two root blocks, so "third" has moved up from {2} to {1}. Its own Tab
    // then appends it after "second", at {0, 1}.
    caretAt({1}, 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(node({0, 1})->id(), third);

    caretAt({0, 0}, 6);
    key(Qt::Key_Tab, Qt::ShiftModifier);  // "second" goes up and takes "third" along as its child
    EXPECT_EQ(node({1})->id(), second);
    EXPECT_EQ(node({1, 0})->id(), third);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 6));

    // A single undo has to take back the whole outdent: "second" returns under "first", and
    // "third", which had become its child, becomes its sibling again.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(node({0, 0})->id(), second);
    EXPECT_EQ(node({0, 1})->id(), third);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(node({1})->id(), second);

    // Offset 3 cuts "second" into "sec", which stays at {1}, and "ond", which becomes {2} and
    // takes the child "third" with it.
    caretAt({1}, 3);
    key(Qt::Key_Return);  // the children go with the second half
    EXPECT_EQ(text({2}), QStringLiteral("ond"));
    EXPECT_EQ(node({2, 0})->id(), third);
    // At offset 0 of a list item the first Backspace changes only the type, so the block is still
    // at {2} with its child at {2, 0}. The second one appends "ond" to "sec".
    caretAt({2}, 0);
    key(Qt::Key_Backspace);  // the item turns into a paragraph first
    EXPECT_EQ(node({2, 0})->id(), third);
    key(Qt::Key_Backspace);  // then merges; its children stay where it stood
    EXPECT_EQ(text({1}), QStringLiteral("second"));
    // With its parent merged away, "third" rises to the root at {2}, the place the parent had. It
    // does not become a child of "second".
    ASSERT_NE(node({2}), nullptr);
    EXPECT_EQ(node({2})->id(), third);
}

TEST_F(EditorWidgetTest, shiftArrowsExtendTheSelectionAcrossBlocks)
{
    openBlocks(paragraphs({"abc", "def"}));
    // From offset 1 two steps reach 3, the end of "abc". The third step only crosses into the next
    // block, to {1}:0, and the fourth passes "d" to {1}:1. The anchor stays at {0}:1 throughout.
    caretAt({0}, 1);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(*state->selection(), (Selection{{Path{0}, 1}, {Path{0}, 3}}));
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(*state->selection(), (Selection{{Path{0}, 1}, {Path{1}, 1}}));
    // Without Shift the arrow gives up the range and does not move on from the focus end: the
    // caret lands at {0}:1 rather than one step left of {1}:1.
    key(Qt::Key_Left);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 1)) << "left collapses to the start";
}

TEST_F(EditorWidgetTest, doubleClickSelectsTheWordAndTripleClickTheBlock)
{
    openBlocks(paragraphs({"Hello brave world"}));
    // "brave" covers offsets 6 to 11, so a point at 8 is well inside the word and not on one of
    // its edges.
    const QPoint inBrave = pointAt({0}, 8);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, inBrave);
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, {}, inBrave);
    EXPECT_EQ(*state->selection(), Selection::single(Path{0}, 6, 11));
    // This plain click counts as the third because it follows the double click at once and on the
    // same point. It widens the range from the word to all 17 characters of the block.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, inBrave);
    EXPECT_EQ(*state->selection(), Selection::single(Path{0}, 0, 17));
}

TEST_F(EditorWidgetTest, mouseDragSelectsFromPressToRelease)
{
    openBlocks(paragraphs({"first line", "second line"}));
    const QPoint from = pointAt({0}, 2);
    const QPoint to = pointAt({1}, 4);
    QTest::mousePress(editor->viewport(), Qt::LeftButton, {}, from);
    // The move names no button as its cause but reports the left one as held, which is what makes
    // it a drag. With no button held it would be a plain hover and extend nothing.
    QMouseEvent move(QEvent::MouseMove, to, editor->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(editor->viewport(), &move);
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, to);
    // The press gives the start and the last pointer position the end, even when they lie in
    // different blocks.
    EXPECT_EQ(*state->selection(), (Selection{{Path{0}, 2}, {Path{1}, 4}}));
}

TEST_F(EditorWidgetTest, undoAndRedoRestoreTextAndCaret)
{
    openBlocks(paragraphs({"abc"}));
    caretAt({0}, 3);
    // "d", the split and "e" form three separate undo steps. Two typed letters with a split
    // between them are not joined into one step, so three undos lead back to "abc".
    type(QStringLiteral("d"));
    key(Qt::Key_Return);
    type(QStringLiteral("e"));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state->document().root().childCount(), 1);
    EXPECT_EQ(text({0}), QStringLiteral("abc"));
    // Undo restores the caret as well as the text: it is back at 3, where it stood before "d" was
    // typed.
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 3));
    // Both redo key combinations are tried, one step each: the first brings back "d" and the
    // second the split. "e" is left undone, so the second block is empty.
    key(Qt::Key_Y, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text({0}), QStringLiteral("abcd"));
    EXPECT_EQ(text({1}), QString());
}

TEST_F(EditorWidgetTest, chineseCompositionCommitsOnceAndThePreeditNeverEntersTheDocument)
{
    openBlocks(paragraphs({"你好"}));
    caretAt({0}, 2);
    // Counts only the transactions that changed the document, so selection updates during the
    // composition do not disturb the total.
    int changes = 0;
    QObject::connect(state.get(), &EditorState::transactionApplied, [&](const TransactionEvent& e) {
        if (e.documentChanged)
            ++changes;
    });
    for (const char* step : {"z", "zh", "zho", "zhon", "zhong"}) {
        // Each event carries the whole composition so far and replaces the previous one. The
        // cursor attribute puts the caret after the last letter, and its non-zero length keeps the
        // caret visible.
        QInputMethodEvent compose(QString::fromLatin1(step), {{QInputMethodEvent::Cursor, int(strlen(step)), 1, {}}});
        QApplication::sendEvent(editor.get(), &compose);
        EXPECT_EQ(text({0}), QStringLiteral("你好")) << "pre-edit " << step << " must not reach the document";
        const QRect cursor = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_TRUE(editor->rect().contains(cursor.center())) << "the candidate window goes to the caret";
    }
    EXPECT_EQ(changes, 0);
    // A commit event has no pre-edit text, so it ends the composition and inserts the final text
    // in one go. That is why exactly one document change is counted, although five events came
    // before it.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(editor.get(), &commit);
    EXPECT_EQ(text({0}), QStringLiteral("你好中"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 3));
    // An input method reads these two values back to learn its context, so they have to match the
    // document after the commit: the block's text and the caret's offset 3.
    EXPECT_EQ(editor->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("你好中"));
    EXPECT_EQ(editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
}

TEST_F(EditorWidgetTest, compositionDrawsInlineAndMovesTheCaretInsideIt)
{
    openBlocks(paragraphs({"ab"}));
    caretAt({0}, 1);
    // Taken with no composition, as the place the caret must return to after the cancel.
    const QRect before = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QInputMethodEvent compose(QStringLiteral("zhong"), {{QInputMethodEvent::Cursor, 5, 1, {}}});
    QApplication::sendEvent(editor.get(), &compose);
    const QRect during = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Five letters are drawn between "a" and the caret. A margin of 20 pixels is less than their
    // width but more than a single step, so the check does not hang on exact font metrics.
    EXPECT_GT(during.left(), before.left() + 20) << "the caret follows the drawn composition";
    // With neither pre-edit nor commit text the event cancels the composition: the drawn letters
    // go and the document keeps "ab".
    QInputMethodEvent cancel;
    QApplication::sendEvent(editor.get(), &cancel);
    EXPECT_EQ(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), before.left());
    EXPECT_EQ(text({0}), QStringLiteral("ab"));
}

TEST_F(EditorWidgetTest, slashMenuFiltersByTheTypedTextAndItsItemReplacesTheCommand)
{
    openBlocks(paragraphs({""}));
    caretAt({0}, 0);
    type(QStringLiteral("/"));
    ASSERT_NE(editor->slashMenu(), nullptr);
    // Nothing has been typed after the slash yet, so the filter is empty and lets every standard
    // item through.
    EXPECT_EQ(editor->slashMenu()->visibleItems().size(), standardSlashMenuItems().size());
    // "h1" does not occur as such in the name "Heading 1", so the filter has to match on more than
    // the displayed name. One item is left.
    type(QStringLiteral("h1"));
    ASSERT_NE(editor->slashMenu(), nullptr);
    ASSERT_EQ(editor->slashMenu()->visibleItems().size(), 1u);
    EXPECT_EQ(editor->slashMenu()->visibleItems().front()->name(), QStringLiteral("Heading 1"));
    // While the menu is open, Return picks the current item instead of splitting the block. The
    // block then turns into a heading in place, and the typed "/h1" is taken out of its text.
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(editor->slashMenu(), nullptr);
    EXPECT_EQ(blockType({0}), blocks::kHeading);
    EXPECT_EQ(node({0})->attribute(attrs::kLevel), 1);
    EXPECT_EQ(text({0}), QString()) << "the \"/h1\" is gone";
}

TEST_F(EditorWidgetTest, slashMenuClosesWhenTheSlashIsDeletedOrNothingMatches)
{
    openBlocks(paragraphs({"x"}));
    caretAt({0}, 1);
    // The menu also opens when the slash comes after other text, not just in an empty block.
    type(QStringLiteral("/"));
    ASSERT_NE(editor->slashMenu(), nullptr);
    // This deletes the slash the menu belongs to, so the menu has nothing left to filter by and
    // goes.
    key(Qt::Key_Backspace);
    settle();
    EXPECT_EQ(editor->slashMenu(), nullptr);
    // No item matches "qqqq", so the menu closes by itself. The typed characters are ordinary text
    // by then and stay in the block after the "x".
    type(QStringLiteral("/qqqq"));
    settle();
    EXPECT_EQ(editor->slashMenu(), nullptr);
    EXPECT_EQ(text({0}), QStringLiteral("x/qqqq"));
}

TEST_F(EditorWidgetTest, floatingToolbarShowsOverSelectedTextButNotOverADivider)
{
    Json blocks = paragraphs({"some text"});
    blocks.push_back(blockJson(QStringLiteral("divider"), QString()));
    // Without the key the divider is a block that has no text at all, which differs from a block
    // with an empty text.
    blocks[1].erase("text");
    openBlocks(blocks);
    select({0}, 0, 4);
    settle();
    ASSERT_NE(editor->floatingToolbar(), nullptr);
    EXPECT_TRUE(editor->floatingToolbar()->isVisible());
    EXPECT_TRUE(editor->floatingToolbar()->shownItemIds().contains(QStringLiteral("editor.bold")));
    const QRect bar = editor->floatingToolbar()->geometry();
    // The caret rectangle comes in document coordinates and the bar's geometry in those of the
    // viewport, so one has to be converted before they can be compared.
    const QRectF line = editor->documentToViewport(*editor->documentLayout().caretRect(Position{Path{0}, 0}));
    EXPECT_FALSE(QRectF(bar).intersects(line)) << "the bar leaves the selected line readable";

    // Offsets 0 and 1 are the places before and after the divider, so this range selects the whole
    // box but no character. The bar stays alive and is only hidden.
    state->updateSelection(Selection{{Path{1}, 0}, {Path{1}, 1}});
    settle();
    EXPECT_FALSE(editor->floatingToolbar()->isVisible());
}

TEST_F(EditorWidgetTest, floatingToolbarLeavesTheSelectedLineAndTheLineAboveReadable)
{
    Json blocks = Json::array();
    for (int i = 0; i < 12; ++i)
        blocks.push_back(paragraphs({"a line of text"})[0]);
    openBlocks(blocks);
    // A caret rectangle is just a thin strip at the start of a line. Widening it by 200 pixels
    // makes it stand for the text next to it, so a bar lying over the words is caught too.
    const auto lineRect = [&](int block) {
        return editor->documentToViewport(*editor->documentLayout().caretRect(Position {Path {block}, 0}))
            .adjusted(0, 0, 200, 0);
    };
    struct Case {
        int block;
        bool above;  // the bar goes above the line above; else below the selection
    };
    for (const Case c : {Case {6, true}, Case {1, false}, Case {0, false}}) {
        select({c.block}, 2, 6);
        settle();
        ASSERT_TRUE(editor->floatingToolbar()->isVisible()) << c.block;
        const QRectF bar = editor->floatingToolbar()->geometry();
        const QRectF selected = lineRect(c.block);
        EXPECT_FALSE(bar.intersects(selected)) << "the selected line of block " << c.block;
        // Block 0 has no line above it, and asking for the caret of block -1 would have no result
        // to read.
        if (c.block > 0)
            EXPECT_FALSE(bar.intersects(lineRect(c.block - 1))) << "the line above block " << c.block;
        // One comparison covers both placements: the bar ends above the selected line exactly when
        // the case says so.
        EXPECT_EQ(bar.bottom() < selected.top(), c.above) << c.block;
        EXPECT_GE(bar.top(), 0) << c.block;
    }
}

TEST_F(EditorWidgetTest, floatingToolbarOverASelectionTallerThanTheScreenStaysClearOfTheCaretsLine)
{
    Json blocks = Json::array();
    // Forty lines do not fit into a window 300 pixels high, so a range over 26 of them cannot be
    // on screen as a whole.
    for (int i = 0; i < 40; ++i)
        blocks.push_back(paragraphs({"一行被选中的中文文字"})[0]);
    openBlocks(blocks, QSize(600, 300));
    const auto lineRect = [&](int block) {
        return editor->documentToViewport(*editor->documentLayout().caretRect(Position {Path {block}, 0}))
            .adjusted(0, 0, 400, 0);
    };
    struct Case {
        const char* name;
        // The second position is the caret's end. The "up" case therefore starts in block 39 and
        // ends in block 14, as after a drag from the bottom upwards.
        Selection selection;
        int caretBlock;
        bool caretAtTheBottom;  // where a drag that scrolled the screen leaves the caret's line
    };
    for (const Case& c : {Case {"down", Selection {{Path {0}, 2}, {Path {25}, 4}}, 25, true},
                          Case {"up", Selection {{Path {39}, 4}, {Path {14}, 2}}, 14, false}}) {
        state->updateSelection(c.selection);
        settle();
        const QRectF caret = lineRect(c.caretBlock);
        // Works out how far to scroll so that the caret's line ends 2 pixels above the lower edge,
        // or begins 2 pixels below the upper one. With a viewport 300 high and a caret bottom at
        // 500 the shift is 500 - 298 = 202, which brings the bottom to 298.
        const qreal shift = c.caretAtTheBottom ? caret.bottom() - (editor->viewport()->height() - 2) : caret.top() - 2;
        editor->setScrollOffset(editor->scrollOffset() + shift);
        settle();
        // Measured again because scrolling has changed where document positions fall in the
        // viewport; the rectangle taken before the scroll no longer applies.
        const QRectF shown = lineRect(c.caretBlock);
        ASSERT_TRUE(shown.top() >= 0 && shown.bottom() <= editor->viewport()->height()) << c.name << ": the caret is on screen";
        ASSERT_TRUE(editor->floatingToolbar()->isVisible()) << c.name;
        const QRectF bar = editor->floatingToolbar()->geometry();
        // The caret's line touches one edge of the view and selected text fills the rest, so the
        // bar may cover selected lines, but neither the caret's line nor the space outside the
        // viewport.
        EXPECT_TRUE(QRectF(editor->viewport()->rect()).contains(bar)) << c.name << ": the bar is on screen";
        EXPECT_FALSE(bar.intersects(lineRect(c.caretBlock))) << c.name << ": the caret's line stays readable";
    }
}

TEST_F(EditorWidgetTest, floatingToolbarGoesAfterTheLinkIsWrittenUntilTheSelectionChanges)
{
    openBlocks(paragraphs({"visit the site", "and more"}));
    // Offsets 10 to 14 are the word "site", the text that will carry the link.
    select({0}, 10, 14);
    settle();
    ASSERT_TRUE(editor->floatingToolbar()->isVisible());
    editor->showLinkMenu();
    // The cast gives null when no popup is open or when it is one of another kind, so the
    // assertion below covers both.
    auto* menu = qobject_cast<LinkMenu*>(editor->openPopup());
    ASSERT_NE(menu, nullptr);
    menu->field()->setText(QStringLiteral("https://example.com"));
    QPushButton* done = nullptr;
    // The button's label depends on the language in use, so either of the two texts will do.
    for (QPushButton* button : menu->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("完成") || button->text() == QStringLiteral("Done"))
            done = button;
    ASSERT_NE(done, nullptr);
    // A real click on the button, instead of a direct call to the menu, takes the same way through
    // press and focus as a user's. The focus has to be back in the editor afterwards.
    QTest::mouseClick(done, Qt::LeftButton);
    settle();
    EXPECT_EQ(node({0})->delta()->attributesAt(11)["href"], "https://example.com");
    EXPECT_TRUE(editor->hasFocus());
    // The range is still selected here, so the hiding does not come from a lost selection. It
    // lasts until the selection next changes.
    EXPECT_FALSE(editor->floatingToolbar()->isVisible()) << "the bar stays over the text after 完成";

    select({1}, 0, 3);
    settle();
    EXPECT_TRUE(editor->floatingToolbar()->isVisible()) << "a new selection brings it back";
}

TEST_F(EditorWidgetTest, floatingToolbarGoesWhenAPressLandsOutsideTheEditor)
{
    openBlocks(paragraphs({"some text"}));
    QWidget otherPane;
    // Keeps the second window from taking the activation when it appears. The editor is still
    // activated and focused explicitly below, because the bar is tested with the focus in the
    // editor.
    otherPane.setAttribute(Qt::WA_ShowWithoutActivating);
    otherPane.resize(200, 100);
    otherPane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherPane));
    QApplication::setActiveWindow(editor.get());
    editor->setFocus();
    settle();
    ASSERT_TRUE(editor->hasFocus());
    select({0}, 0, 4);
    settle();
    ASSERT_TRUE(editor->floatingToolbar()->isVisible());

    // A press on something that takes no focus: the editor keeps it, the selection stays.
    QTest::mouseClick(&otherPane, Qt::LeftButton, {}, QPoint(50, 50));
    settle();
    EXPECT_FALSE(editor->floatingToolbar()->isVisible());
    // Only the bar reacts to the press outside; the selected range is left exactly as it was.
    EXPECT_EQ(*state->selection(), Selection::single(Path {0}, 0, 4));

    // A press on the bar itself keeps it.
    select({0}, 1, 4);
    // The range now starts at 1 instead of 0. That makes it a changed selection, which brings back
    // the bar that the press outside had hidden.
    settle();
    ASSERT_TRUE(editor->floatingToolbar()->isVisible());
    // These events go to the bar itself, not to the editor's viewport, and the point close to its
    // corner is meant to hit the bar rather than one of its buttons.
    QTest::mousePress(editor->floatingToolbar(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(editor->floatingToolbar(), Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    EXPECT_TRUE(editor->floatingToolbar()->isVisible());
}

TEST_F(EditorWidgetTest, floatingToolbarOverTextAndADividerOffersOnlyTheInlineFormats)
{
    Json blocks = paragraphs({"some text"});
    blocks.push_back(Json{{"type", "divider"}});
    openBlocks(blocks);
    // The range starts inside the text and ends behind the divider, so it covers blocks of two
    // kinds. Items that change the block itself drop out, and the formats for the text remain.
    state->updateSelection(Selection{{Path{0}, 2}, {Path{1}, 1}});
    settle();
    ASSERT_TRUE(editor->floatingToolbar()->isVisible());
    // Comparing the whole list checks the order of the buttons as well as which ones are there.
    EXPECT_EQ(editor->floatingToolbar()->shownItemIds(),
              (QStringList{"editor.underline", "editor.bold", "editor.italic", "editor.strikethrough", "editor.code"}));
}

TEST_F(EditorWidgetTest, aDividerHasACaretStopBeforeAndAfterItAndSelectsAsAWhole)
{
    Json blocks = paragraphs({"ab", "cd"});
    // Goes between the two paragraphs, so the divider has path {1} and "cd" moves to {2}.
    blocks.insert(blocks.begin() + 1, Json{{"type", "divider"}});
    openBlocks(blocks);
    caretAt({0}, 2);
    // The divider behaves like a text of length 1. From the end of "ab" three presses stop before
    // it, after it and at the start of "cd"; none of them skips the box.
    for (const Position& expected : {Position{{1}, 0}, Position{{1}, 1}, Position{{2}, 0}}) {
        key(Qt::Key_Right);
        EXPECT_EQ(*state->selection(), Selection::collapsed(expected));
    }
    key(Qt::Key_Left);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 1));

    BlockView* divider = editor->documentLayout().viewFor(*node({1}));
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->startPosition(), (Position{{1}, 0}));
    EXPECT_EQ(divider->endPosition(), (Position{{1}, 1}));
    // The view answers in its own coordinates, the same ones contentRect() uses, so the edges can
    // be compared without conversion. Offset 0 draws the caret at the left edge and offset 1 at
    // the right one.
    const auto before = divider->caretRect(0);
    const auto after = divider->caretRect(1);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->left(), divider->contentRect().left());
    EXPECT_EQ(after->left(), divider->contentRect().right());
    // A range without extent highlights nothing, while the range from 0 to 1 gives a single
    // rectangle over the whole content.
    EXPECT_TRUE(divider->selectionRects(0, 0).empty());
    EXPECT_EQ(divider->selectionRects(0, 1), std::vector<QRectF>{divider->contentRect()});

    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(*state->selection(), (Selection{{Path{1}, 1}, {Path{1}, 0}})) << "the whole box, from after it to before it";
    const QRectF box = divider->localToEditor(divider->contentRect());
    const QPointF rightHalf(box.right() - 4, box.center().y());
    // The point takes two conversions: from the view to the document above, then from the document
    // to the viewport here. It is wrapped in a 1 by 1 rectangle because the second one works on
    // rectangles.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->documentToViewport(QRectF(rightHalf, QSizeF(1, 1))).topLeft().toPoint());
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 1)) << "a click on the right half lands after the box";
}

TEST_F(EditorWidgetTest, toolbarStaysHiddenWhenTheSelectionAsksForIt)
{
    openBlocks(paragraphs({"find me"}));
    // The flag travels with this one selection update. The selected text, "find", would otherwise
    // bring up the bar, so it is the flag that keeps it hidden.
    Json extra = Json::object();
    extra[kSelectionExtraInfoDisableToolbar] = true;
    state->updateSelection(Selection::single(Path{0}, 0, 4), SelectionReason::searchHighlight, extra);
    settle();
    EXPECT_FALSE(editor->floatingToolbar()->isVisible());
}

TEST_F(EditorWidgetTest, copyThenPasteOfTwoParagraphsReproducesThem)
{
    // The empty third paragraph is where the copy will be pasted.
    openBlocks(paragraphs({"One", "Two", ""}));
    state->updateSelection(Selection{{Path{0}, 0}, {Path{1}, 3}});
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The plain-text form on the clipboard puts one line break between blocks and none after the
    // last.
    EXPECT_EQ(data->text(), QStringLiteral("One\nTwo"));
    EXPECT_TRUE(data->hasHtml());
    caretAt({2}, 0);
    key(Qt::Key_V, Qt::ControlModifier);
    // Two pasted blocks raise the count from 3 to 4 and not to 5, because the first one takes the
    // place of the empty paragraph.
    ASSERT_EQ(state->document().root().childCount(), 4);
    EXPECT_EQ(text({2}), QStringLiteral("One"));
    EXPECT_EQ(text({3}), QStringLiteral("Two"));
    EXPECT_EQ(blockType({3}), blocks::kParagraph);
}

TEST_F(EditorWidgetTest, pastedBlocksKeepTheirTypesThroughTheInAppFormat)
{
    Json blocks = Json::array();
    Json checked = Json::object();
    checked["checked"] = true;
    blocks.push_back(blockJson(QStringLiteral("todo_list"), QStringLiteral("done"), checked));
    blocks.push_back(blockJson(QStringLiteral("heading"), QStringLiteral("Title"), Json{{"level", 2}}));
    blocks.push_back(blockJson(QStringLiteral("paragraph"), QString()));
    openBlocks(blocks);
    // Runs from the start of the to-do to the end of "Title" (offset 5), so both blocks are
    // covered completely.
    state->updateSelection(Selection{{Path{0}, 0}, {Path{1}, 5}});
    key(Qt::Key_X, Qt::ControlModifier);
    // The cut joins what is left of the two covered blocks into one, so 3 blocks become 2 and the
    // empty paragraph is now at {1}.
    EXPECT_EQ(state->document().root().childCount(), 2);
    caretAt({1}, 0);
    key(Qt::Key_V, Qt::ControlModifier);
    // The two blocks come back with their types and the checked state, which plain text could not
    // carry. The to-do replaces the empty paragraph at {1} and the heading follows at {2}.
    EXPECT_EQ(blockType({1}), blocks::kTodoList);
    EXPECT_EQ(node({1})->attribute("checked"), true);
    EXPECT_EQ(blockType({2}), blocks::kHeading);
}

TEST_F(EditorWidgetTest, commandShortcutThatAnswersIgnoredPassesTheKeyOn)
{
    openBlocks(paragraphs({"bold me"}));
    int asked = 0;
    CommandShortcutList list;
    list.push_back(CommandShortcut::make(
        QStringLiteral("app bold"), QStringLiteral("ctrl+b"),
        [&](EditorWidget&) {
            ++asked;
            return CommandResult::ignored;
        },
        [] { return QStringLiteral("app"); }));
    // Entries are tried in list order, so the application's entry has to stand before the standard
    // one for the same keys to be asked first.
    for (const auto& entry : standardCommandShortcuts())
        list.push_back(entry);
    editor->setCommandShortcuts(list);
    select({0}, 0, 4);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(node({0})->delta()->attributesAt(0).value("bold", false), true) << "the standard entry ran next";

    // With no later entry the key leaves the editor for its parent.
    editor->setCommandShortcuts({list.front()});
    // The event is built and sent by hand so that its accepted flag can be read afterwards. A key
    // event starts out accepted, so false means that the editor gave it back, and Qt then offers
    // such a key to the parent widget.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
    QApplication::sendEvent(editor.get(), &press);
    // The count runs on from the first half of the test: one call there and one here.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(press.isAccepted());
}

TEST_F(EditorWidgetTest, skipRemainingHandlersStopsTheListWithoutHandling)
{
    openBlocks(paragraphs({"text"}));
    CommandShortcutList list;
    // Unlike ignored, this answer ends the search, so the standard bold entry for the same keys
    // behind it is not reached and the text stays without attributes.
    list.push_back(CommandShortcut::make(QStringLiteral("stop"), QStringLiteral("ctrl+b"),
                                         [](EditorWidget&) { return CommandResult::skipRemainingHandlers; }, {}));
    for (const auto& entry : standardCommandShortcuts())
        list.push_back(entry);
    editor->setCommandShortcuts(list);
    select({0}, 0, 4);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(node({0})->delta()->attributesAt(0).is_null());
}

TEST_F(EditorWidgetTest, enterIsOfferedToTheCharacterShortcutsAsANewlineFirst)
{
    openBlocks(paragraphs({"code"}));
    CharacterShortcutList list = standardCharacterShortcuts();
    // The entry goes to the front so that it sees the newline before the standard ones. Returning
    // true says that it dealt with Enter, which keeps the block from being split.
    list.insert(list.begin(), CharacterShortcut(QStringLiteral("press enter in code block"), QStringLiteral("\n"),
                                                [](EditorWidget& e) {
                                                    e.insertText(QStringLiteral("\n"));
                                                    return true;
                                                }));
    editor->setCharacterShortcuts(list);
    caretAt({0}, 4);
    key(Qt::Key_Return);
    EXPECT_EQ(state->document().root().childCount(), 1);
    EXPECT_EQ(text({0}), QStringLiteral("code\n"));
}

TEST_F(EditorWidgetTest, markdownShortcutsFormatWhileTyping)
{
    openBlocks(paragraphs({""}));
    caretAt({0}, 0);
    // The marker takes effect as soon as the space follows the dash: the block becomes a list
    // item, the "- " is removed, and the rest is typed into the new item.
    type(QStringLiteral("- item"));
    EXPECT_EQ(blockType({0}), blocks::kBulletedList);
    EXPECT_EQ(text({0}), QStringLiteral("item"));
    key(Qt::Key_Return);
    // The second pair of asterisks completes the pattern, and all four of them disappear. "loud"
    // then covers offsets 4 to 8, so 4 is its first letter and 9 is the "n" of "now".
    type(QStringLiteral("say **loud** now"));
    EXPECT_EQ(text({1}), QStringLiteral("say loud now"));
    const Delta& delta = *node({1})->delta();
    EXPECT_EQ(delta.attributesAt(4).value("bold", false), true);
    EXPECT_TRUE(delta.attributesAt(9).is_null()) << "typing after the bold text is plain";
}

TEST_F(EditorWidgetTest, checkboxClickTogglesTheToDo)
{
    Json blocks = Json::array();
    blocks.push_back(blockJson(QStringLiteral("todo_list"), QStringLiteral("task"), Json{{"checked", false}}));
    openBlocks(blocks);
    auto* view = dynamic_cast<TodoListView*>(editor->documentLayout().viewFor(*node({0})));
    ASSERT_NE(view, nullptr);
    // The checkbox rectangle belongs to the view's own coordinates, so its centre is carried over
    // to the document here and to the viewport for the click.
    const QPointF box = view->localToEditor(view->checkboxRect().center());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->documentToViewport(QRectF(box, QSizeF(1, 1))).topLeft().toPoint());
    EXPECT_EQ(node({0})->attribute("checked"), true);
}

TEST_F(EditorWidgetTest, arrowDownKeepsTheColumnAcrossBlocks)
{
    // Both lines hold the same text, so offset 6 has the same horizontal place in each and the
    // expected column does not depend on the font.
    openBlocks(paragraphs({"abcdefghij", "abcdefghij"}));
    caretAt({0}, 6);
    key(Qt::Key_Down);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 6));
    key(Qt::Key_Up);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 6));
}

TEST_F(EditorWidgetTest, insertOneBlockItemsReplaceAnEmptyLineOrGoAfterTheCaretBlock)
{
    // The last function decides whether the caret's block is replaced or the new one goes after
    // it. For an empty line to count as empty, the typed "/co" has to be out of the text before
    // that function is asked.
    const SlashMenuItemPtr code = std::make_shared<const SlashMenuItem>(
        [] { return QStringLiteral("Code"); }, QStringList{QStringLiteral("code")}, nullptr,
        insertOneBlockAction([](EditorWidget&) { return codeNode(QString()); },
                             [](EditorWidget&, const Node& block) { return block.textLength() == 0; }));
    CharacterShortcutList list = {slashCommand({code}, SlashMenuStyle::light(), true)};
    struct Case {
        const char* before;
        int caret;
        QStringList types;
    };
    // Without text the line itself turns into the code block. With "text" in it the paragraph
    // stays and the code block follows, giving two types.
    const Case cases[] = {
        {"", 0, {"code"}},
        {"text", 4, {"paragraph", "code"}},
    };
    for (const auto& c : cases) {
        openBlocks(paragraphs({c.before}));
        // Set after openBlocks() in each round, since that call sets up the editor the list
        // belongs to.
        editor->setCharacterShortcuts(list);
        caretAt({0}, c.caret);
        type(QStringLiteral("/co"));
        key(Qt::Key_Return);
        QStringList types;
        for (const auto& n : state->document().root().children())
            types << n->type();
        EXPECT_EQ(types, c.types) << c.before;
        EXPECT_EQ(text({0}), QString::fromUtf8(c.before).isEmpty() ? QString() : QString::fromUtf8(c.before))
            << "the command text is removed";
        // Path {0} means the new code block in the first case and the old paragraph in the second:
        // the caret is not moved into a block inserted after it.
        EXPECT_EQ(state->selection()->end.path, (Path{0})) << "the selection stays where it was";
    }
}

namespace {

// The areas a widget was asked to paint.
class PaintedArea : public QObject {
public:
    // Watches the widget without owning it. Qt drops the filter when this object is destroyed.
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    // Grows with each paint event until the test empties it.
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, so watching does not keep anything from being
        // painted.
        return false;
    }
};

} // namespace

TEST_F(EditorWidgetTest, splitAndJoinMoveTheBlocksBelowOnScreenInsteadOfPaintingThemAgain)
{
    // A caret that does not blink, so the screen and a fresh paint agree on it.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flash = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
    // The hint applies to the whole application, so it is put back however the test ends,
    // including after a failed assertion.
    const auto restore = qScopeGuard([&] { hints->setCursorFlashTime(flash); });
    Json blocks = Json::array();
    // Every fifth block, beginning with block 2, is a numbered item. Some of them lie below the
    // edit, so the blocks that move include ones with markers.
    for (int i = 0; i < 40; ++i)
        blocks.push_back(blockJson(i % 5 == 2 ? QStringLiteral("numbered_list") : QStringLiteral("paragraph"),
                                   QStringLiteral("line %1 with a few words").arg(i)));
    openBlocks(blocks);
    caretAt({3}, 4);
    settle();
    QWidget* viewport = editor->viewport();
    PaintedArea painted(viewport);
    // Return splits block 3 and Backspace at the start of the new block joins it again, so the
    // blocks below move down once and up once, and the count ends at 40.
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Backspace}) {
        // Emptied for each key because the grab() at the end of a round also paints the viewport,
        // and that paint would otherwise count against the next key.
        painted.region = QRegion();
        key(k);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        settle();
        // The changed blocks, the band the move uncovered and the list numbers that follow.
        int paintedRows = 0;
        // Adds up the heights of all rectangles, so two of them side by side count twice. The sum
        // can only overstate the painted rows, which makes the limit of half the viewport
        // stricter.
        for (const QRect& rect : painted.region)
            paintedRows += rect.height();
        EXPECT_LT(paintedRows, viewport->height() / 2) << k;
        const QPoint origin = viewport->mapTo(editor->window(), QPoint(0, 0));
        const QImage onScreen = QGuiApplication::primaryScreen()
                                    ->grabWindow(editor->window()->winId(), origin.x(), origin.y(), viewport->width(), viewport->height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        // This paints the viewport from scratch, while the other image holds what is really on
        // screen after pixels were moved. Both get the same format so that only the pixels can
        // differ.
        const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(onScreen == fresh) << k;
    }
    EXPECT_EQ(state->document().root().childCount(), 40);
}

TEST_F(EditorWidgetTest, theScrollBarShowsTheLengthOfTheDocumentAfterEachSplitAndJoin)
{
    Json blocks = Json::array();
    for (int i = 0; i < 30; ++i)
        blocks.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("line %1 of the article").arg(i)));
    // Thirty lines are higher than the 300 pixels of the window, so there is something to scroll
    // and the bar is visible.
    openBlocks(blocks, QSize(600, 300));
    QScrollBar* bar = editor->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Compares the drawn bar and not its range, so a range that was updated without a repaint is
    // noticed too.
    const auto picture = [&] {
        settle();
        return bar->grab().toImage();
    };
    const QImage before = picture();
    caretAt({0}, 4);
    key(Qt::Key_Return);
    const QImage split = picture();
    EXPECT_NE(split, before) << "the handle did not shorten";
    key(Qt::Key_Backspace);
    EXPECT_EQ(picture(), before);
    // The same split again has to give the same picture as the first time, so nothing may be left
    // over from the join in between.
    key(Qt::Key_Return);
    EXPECT_EQ(picture(), split);
    // A second split makes 32 blocks. The handle has to change once more, which shows that the bar
    // follows each edit and not just the first.
    key(Qt::Key_Return);
    const QImage twice = picture();
    EXPECT_NE(twice, split);
    EXPECT_NE(twice, before);
}
