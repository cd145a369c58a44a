// The block hover actions: the add button, the option menu with delete, duplicate and the colour
// and alignment sub-menus, and a table line's menu with its background colours.

#include "editor_pages_fixture.h"

#include "editor/block_action_menus.h"
#include "editor/core/block_types.h"
#include "editor/core/table_editing.h"
#include "editor/view/block_color.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/popover.h"

namespace ltt::editor::testing {
namespace {

// Runs the block hover bar and its menus against an open editor page, partly by moving and
// clicking the mouse and partly by calling the action functions directly. The fixture installs the
// menus as editor extensions before each test and removes them afterwards. Pointer tests go from
// hovering a block to its bar, then to a button and the menu it opens, waiting on the event loop
// where the editor reacts later. The colour and alignment checks read the attributes that a choice
// leaves in the document.
Json menuBlock(const char* type, const char* text, Json data = Json::object())
{
    return Json {{"type", type}, {"text", text}, {"data", std::move(data)}};
}

Json para(const char* text, Json children = Json::array())
{
    return Json {{"type", "paragraph"}, {"text", text}, {"children", std::move(children)}};
}

class BlockOptionMenusTest : public EditorPagesTest {
protected:
    // The base set-up runs first, and the menus are installed before a test opens its page.
    void SetUp() override
    {
        EditorPagesTest::SetUp();
        installBlockActionMenus();
    }
    // Popovers are closed before the hooks that supply their content are emptied. The hooks live
    // outside the fixture, so they would otherwise stay installed for the next test.
    void TearDown() override
    {
        closePopovers();
        editorExtensions().blockActionList = {};
        editorExtensions().tableMenu = {};
    }

    // Moves the pointer to the middle of the block and waits for the bar to appear in the
    // viewport. The answer is null if the bar does not come in time, so callers check it before
    // use.
    BlockActionBar* hoverBar(const Path& path)
    {
        BlockView* view = viewAt(path);
        const QPointF own = view->rect().center();
        // The conversion takes a rectangle, so the centre point is wrapped in one of size 1 by 1
        // and its corner is used afterwards.
        const QPointF inside = editor().documentToViewport(QRectF(own, QSizeF(1, 1))).topLeft();
        // The pointer may still stand there from an earlier test: a move needs another place first.
        QTest::mouseMove(editor().viewport(), QPoint(1, 1));
        QTest::mouseMove(editor().viewport(), inside.toPoint());
        test::spinUntil([&] { return editor().viewport()->findChild<BlockActionBar*>() != nullptr; });
        return editor().viewport()->findChild<BlockActionBar*>();
    }

    // Clicks the middle of the widget, which stays inside it whatever its size.
    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
};

TEST_F(BlockOptionMenusTest, theHoverBarStandsInTheMarginLeftOfTheText)
{
    // The page is opened anew for each path so that no bar from the block before is left to be
    // found. The heading is among them because its text may be laid out differently from a
    // paragraph's.
    for (const Path& path : {Path {0}, Path {1}, Path {2}}) {
        open(PageKind::article, Json::array({para("第一段文字"), menuBlock("heading", "标题", {{"level", 1}}), para("第三段")}));
        BlockActionBar* bar = hoverBar(path);
        ASSERT_NE(bar, nullptr);
        BlockView* view = viewAt(path);
        // The text area goes from block to editor to viewport coordinates, and the bar is mapped
        // into the viewport as well, so their edges can be compared.
        const QRectF text = editor().documentToViewport(view->localToEditor(view->contentRect()));
        const QRect shown(bar->mapTo(editor().viewport(), QPoint()), bar->size());
        EXPECT_GE(shown.left(), 0);
        // QRect::right() is the last column the bar covers, so staying below the text's left edge
        // leaves the first letter free.
        EXPECT_LT(shown.right(), text.left()) << "the handle covers the first letters of block " << path.last();
    }
}

TEST_F(BlockOptionMenusTest, addButtonReusesAnEmptyParagraphAndAltInsertsAbove)
{
    open(PageKind::article, Json::array({menuBlock("heading", "Title", {{"level", 2}}), menuBlock("paragraph", "")}));
    // The returned path is where writing goes on. For an empty paragraph that is its own path, and
    // the count stays at two.
    EXPECT_EQ(addBlockFromButton(*state, *node(Path {1}), false), Path {1}) << "an empty paragraph is reused";
    EXPECT_EQ(state->document().root().childCount(), 2);

    // true stands for the held Alt key: the new paragraph takes index 0, the heading moves to 1,
    // and the caret goes into the new paragraph.
    EXPECT_EQ(addBlockFromButton(*state, *node(Path {0}), true), Path {0});
    EXPECT_EQ(node(Path {0})->type(), blocks::kParagraph);
    EXPECT_EQ(node(Path {1})->type(), blocks::kHeading) << "Alt puts the new paragraph above the heading";
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path {0}, 0));

    addBlockFromButton(*state, *node(Path {1}), false);
    EXPECT_EQ(node(Path {2})->type(), blocks::kParagraph);
    EXPECT_EQ(node(Path {2})->textLength(), 0);
}

TEST_F(BlockOptionMenusTest, addButtonOpensTheSlashMenuAtTheNewParagraph)
{
    open(PageKind::article, Json::array({menuBlock("paragraph", "one")}));
    BlockActionBar* bar = hoverBar(Path {0});
    ASSERT_NE(bar, nullptr);
    tap(bar->addButton());
    // "one" is not empty, so the button adds a paragraph below it instead of reusing the block.
    ASSERT_EQ(state->document().root().childCount(), 2);
    // The menu opens after the click has been handled, so the test waits for it.
    EXPECT_TRUE(test::spinUntil([&] { return editor().slashMenu() != nullptr; }));
    EXPECT_EQ(state->selection()->start.path, Path {1});
}

TEST_F(BlockOptionMenusTest, duplicateCopiesChildrenAndDeleteTakesThem)
{
    open(PageKind::article,
         Json::array({Json {{"type", "bulleted_list"}, {"text", "item"}, {"children", Json::array({para("nested")})}}}));
    // The copy lands directly after the original, at [1], and brings the child along as [1, 0]. It
    // must get an id of its own, since blocks are also looked up by id.
    ASSERT_TRUE(duplicateBlock(*state, *node(Path {0})));
    ASSERT_NE(node(Path {1, 0}), nullptr);
    EXPECT_EQ(node(Path {1})->plainText(), QStringLiteral("item"));
    EXPECT_EQ(node(Path {1, 0})->plainText(), QStringLiteral("nested"));
    EXPECT_NE(node(Path {1})->id(), node(Path {0})->id());
    // Removing the original takes its nested paragraph with it; the one block left is the copy.
    ASSERT_TRUE(deleteBlock(*state, *node(Path {0})));
    EXPECT_EQ(state->document().root().childCount(), 1);
}

TEST_F(BlockOptionMenusTest, optionMenuSelectsTheWholeBlockKeepsFocusAndClearsAFrameAfterClosing)
{
    // The selection rule needs no page, so it is checked on a separate state first. The end is
    // offset 4 in [0, 1], the length of "last", and not the end of "item".
    EditorState list(documentOf(Json::array({Json {{"type", "bulleted_list"}, {"text", "item"},
                                                   {"children", Json::array({para("first"), para("last")})}}})));
    selectWholeBlock(list, *list.document().nodeAtPath(Path {0}));
    EXPECT_EQ(*list.selection(), (Selection {Position {Path {0}, 0}, Position {Path {0, 1}, 4}}))
        << "from the block's start to the end of its deepest last descendant";

    open(PageKind::article, Json::array({menuBlock("quote", "solo")}));
    BlockActionBar* bar = hoverBar(Path {0});
    ASSERT_NE(bar, nullptr);
    tap(bar->optionButton());
    // An open option menu marks the block as a whole, from 0 to the 4 characters of "solo", and
    // asks the editor to keep its focus while the popover is up.
    ASSERT_TRUE(test::spinUntil([&] { return bar->menu()->isOpen(); }));
    EXPECT_EQ(state->selectionType(), SelectionType::wholeBlock);
    EXPECT_EQ(*state->selection(), (Selection {Position {Path {0}, 0}, Position {Path {0}, 4}}));
    EXPECT_TRUE(state->keepsFocus());

    QList<IconLabelMenuItem*> rows = bar->menu()->popupEntry()->findChildren<IconLabelMenuItem*>();
    ASSERT_EQ(rows.size(), 3) << "delete, duplicate, colour";
    closePopoverOfController(bar->menuController());
    // The selection is cleared only some time after the popover closes, so it is awaited; the type
    // and the focus flag are back to normal by then.
    EXPECT_TRUE(test::spinUntil([&] { return !state->selection().has_value(); }));
    EXPECT_EQ(state->selectionType(), SelectionType::normal);
    EXPECT_FALSE(state->keepsFocus());
}

TEST_F(BlockOptionMenusTest, colourSubMenuWritesTintIdsAndAlignmentOnlyChangesWhatDiffers)
{
    // The stored value is the id of a tint, not a colour text. The menu marks a row only for a
    // matching colour, so not even tint 3 gets a check mark below.
    open(PageKind::article, Json::array({menuBlock("paragraph", "text", {{"bgColor", "them_color_tint3"}})}));
    selectWholeBlock(*state, *node(Path {0}));
    // The editor is the parent of both controllers and deletes them, while the menu has no parent
    // and belongs to the test.
    auto* outer = new PopoverController(&editor());
    auto* inner = new PopoverController(&editor());
    std::unique_ptr<QWidget> menu(blockColorMenu(editor(), outer, inner));
    auto* picker = qobject_cast<ColorOptionPicker*>(menu.get());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->count(), 10);
    for (int i = 0; i < picker->count(); ++i)
        EXPECT_FALSE(picker->showsCheckMark(i)) << "an id is no colour";
    // The row number is the tint number: row 5 writes "them_color_tint5". Row 0 stores the default
    // colour's name and does not remove the attribute.
    tap(picker->row(5));
    EXPECT_EQ(node(Path {0})->stringAttribute("bgColor"), QStringLiteral("them_color_tint5"));
    tap(picker->row(0));
    EXPECT_EQ(node(Path {0})->stringAttribute("bgColor"), QStringLiteral("theme_default_color"));

    // A refused change must leave no undo step, so the depth is compared around it. A block
    // without "align" already counts as centred, and only the move to the right writes something.
    const int depth = state->undoDepth();
    EXPECT_FALSE(applyBlockAlign(*state, OptionAlignType::center)) << "no align counts as centred";
    EXPECT_EQ(state->undoDepth(), depth);
    EXPECT_TRUE(applyBlockAlign(*state, OptionAlignType::right));
    EXPECT_EQ(node(Path {0})->stringAttribute("align"), QStringLiteral("right"));
    EXPECT_EQ(selectedNodeAlign(*state), OptionAlignType::right);
    state->updateSelection(std::nullopt);
    // Without a selection the function still returns a widget, but one of zero size, so callers
    // need not handle null.
    std::unique_ptr<QWidget> empty(alignOptionMenu(editor(), outer, inner));
    EXPECT_EQ(empty->size(), QSize(0, 0)) << "no selection, no menu";
}

TEST_F(BlockOptionMenusTest, tableRowColourClearsAStoredEqualColourAndStoresTheIdAgainOtherwise)
{
    // The same tint in the other form a cell can hold, the colour's ARGB text instead of its id.
    const QString tint3 = colorToArgbText(appColors().tint(RovezTint::tint3));
    open(PageKind::article, Json::array({menuBlock("paragraph", "")}));
    Transaction make = state->transaction();
    make.insertNode(Path {1}, makeTable(2, 2));
    state->apply(std::move(make));
    // The id is kept because the table is looked up afresh after each change.
    const NodeId table = node(Path {1})->id();
    // A row's colour is stored on each of its cells, so both columns are read; a cell without one
    // gives an empty text.
    auto rowValues = [&](int row) {
        QStringList values;
        const Node* t = state->document().nodeById(table);
        for (int column = 0; column < 2; ++column)
            values << tableCell(*t, row, column)->stringAttribute(tableattrs::kRowBackgroundColor);
        return values;
    };
    // Builds a new menu for each pick, so that it is made from the colour stored at that moment.
    // Row 3 stands for tint 3.
    auto pickTint3 = [&](int row) {
        auto* outer = new PopoverController(&editor());
        std::unique_ptr<QWidget> menu(tableColorMenu(editor(), table, TableDirection::row, row, outer, outer));
        tap(qobject_cast<ColorOptionPicker*>(menu.get())->row(3));
    };
    // Puts the colour text straight into row 0, because the menu itself writes ids.
    Transaction stored = state->transaction();
    setTableLineBackground(stored, *node(Path {1}), TableDirection::row, 0, tint3);
    state->apply(std::move(stored));
    pickTint3(0);
    EXPECT_EQ(rowValues(0), QStringList({QString(), QString()})) << "the stored colour equals tint 3: cleared";

    // Row 1 has no colour yet, so the pick stores the id in both cells. The second pick stores it
    // again instead of clearing it, because the id is not recognised as equal to the tint's
    // colour.
    pickTint3(1);
    EXPECT_EQ(rowValues(1), QStringList({"them_color_tint3", "them_color_tint3"}));
    pickTint3(1);
    EXPECT_EQ(rowValues(1), QStringList({"them_color_tint3", "them_color_tint3"})) << "an id is no colour";

    // Adding after row 1 turns the two rows into three.
    ASSERT_TRUE(runTableAction(*state, *node(Path {1}), TableDirection::row, 1, TableOptionAction::addAfter));
    EXPECT_EQ(tableRowCount(*node(Path {1})), 3);
}

} // namespace
} // namespace ltt::editor::testing
