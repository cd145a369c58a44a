/*
 * Tests the places where an application plugs into the editor: block builders, hosted widgets,
 * text decorators, colour hooks, menus, toolbar items, table handles and a scroll area of its own.
 * Tests with a custom block take the standard registry, change or add a builder, hand the registry
 * to the editor and call settle() before they look for the new view or widget. The rest use the
 * fixture directly to check menus, read-only mode, scrolling and icons.
 */
#include "editor_fixture.h"
#include "support/spin.h"

#include "editor/core/block_types.h"
#include "editor/core/table_editing.h"
#include "editor/view/block_color.h"
#include "editor/view/color_menu.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_icons.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/link_menu.h"
#include "editor/view/standard_blocks.h"
#include "editor/view/table_block.h"
#include "editor/view/table_handle.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace ltt;
using namespace ltt::editor;
using namespace ltt::editor::testing;

namespace {

// Sends a move with no button held, so the editor takes it as hovering and not as a drag. The
// event goes straight to the viewport and does not depend on where the real pointer is.
void hover(EditorWidget& editor, const QPoint& point)
{
    QMouseEvent move(QEvent::MouseMove, point, editor.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(editor.viewport(), &move);
}

// An application block: a label hosted over the block's area, selected as a whole.
class LabelBlock : public BoxBlockView {
public:
    using BoxBlockView::BoxBlockView;
    // The label is created as a child of the given parent, which then owns it. The test finds it
    // below the viewport.
    QWidget* createHostedWidget(QWidget* parent) override { return new QLabel(QStringLiteral("hosted"), parent); }

protected:
    // The height is the same for every width, so the layout has a known box to place the label
    // over.
    qreal boxHeight(qreal) const override { return 60; }
    // Nothing is drawn here because the hosted label covers the box and paints itself.
    void paintBox(QPainter&, const QRectF&, const PaintContext&) override {}
};

// An application text block whose colours arrive later, the way a code block's highlighting does.
class HighlightedBlock : public TextBlockView {
public:
    using TextBlockView::TextBlockView;
    // The flag is set before the options are invalidated, so whenever the view asks for them again
    // it already gets the decorator.
    void spansArrived()
    {
        m_ready = true;
        invalidateTextOptions();
    }

protected:
    // Builds on the options of the base class and adds the decorator only once the colours are
    // there, so until then the block looks like any other text block.
    TextAreaOptions textOptions() const override
    {
        TextAreaOptions o = TextBlockView::textOptions();
        if (m_ready) {
            o.decorator = [](const Delta& text, QList<QTextLayout::FormatRange>& formats) {
                QTextCharFormat red;
                red.setForeground(QColor(255, 0, 0));
                // A range is start, length and format. The length is capped by the text: "int
                // main" gets its first 4 characters coloured, a text of 2 characters only those 2.
                // Only the drawing changes, not the text.
                formats.append({0, std::min(4, text.length()), red});
            };
        }
        return o;
    }

private:
    bool m_ready = false;
};

// The limits leave some room around pure red but leave out the pale edges of smoothed letters, so
// the count says whether red text was drawn and not how much exactly.
int redPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += (c.red() > 200 && c.green() < 80 && c.blue() < 80) ? 1 : 0;
        }
    return n;
}

} // namespace

class HooksTest : public EditorFixture {};

TEST_F(HooksTest, hoveringABlockShowsItsActionsButNotInsideATableCell)
{
    Json blocks = paragraphs({"hover me"});
    // A table with a single cell that holds a paragraph. The path {1, 0, 0} used below reads as
    // table, cell, paragraph.
    blocks.push_back(Json::parse(R"({"type":"table","data":{"rowsLen":1,"colsLen":1},"children":[
        {"type":"table/cell","data":{"rowPosition":0,"colPosition":0},"children":[
          {"type":"paragraph","data":{"delta":[{"insert":"in a cell"}]}}]}]})"));
    openBlocks(blocks);
    BlockBuilderRegistry registry = BlockBuilderRegistry::standard();
    // Changes are made to a copy, so the builder that came with the standard registry stays as it
    // was. The copy takes effect only after it is put into the registry and the registry is given
    // to the editor.
    BlockBuilderPtr paragraph = registry.get(blocks::kParagraph)->copy();
    int built = 0;
    // Hides the fixture's member of the same name. It stays null until the builder has run, so it
    // may be used only after the actions have been found.
    BlockActionState* state = nullptr;
    paragraph->actionBuilder = [&](const BlockActionContext& context, BlockActionState& s, QWidget* parent) {
        ++built;
        state = &s;
        auto* w = new QLabel(context.node->plainText(), parent);
        w->setObjectName(QStringLiteral("actions"));
        w->setFixedSize(16, 16);
        return w;
    };
    registry.set(blocks::kParagraph, paragraph);
    editor->setBlockBuilders(registry);
    settle();

    hover(*editor, pointAt({0}, 2));
    auto* actions = editor->viewport()->findChild<QLabel*>(QStringLiteral("actions"));
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->text(), QStringLiteral("hover me"));
    EXPECT_LT(actions->geometry().right(), pointAt({0}, 0).x()) << "on the start side of the block";

    // Held open by a menu: moving to the table keeps it.
    state->setKeepShown(true);
    // The pointer now rests on the paragraph in the cell, which would normally take the actions
    // away. The flag set before keeps them.
    hover(*editor, pointAt({1, 0, 0}, 2));
    settle();
    EXPECT_NE(editor->viewport()->findChild<QLabel*>(QStringLiteral("actions")), nullptr);
    state->setKeepShown(false);
    // The same move is sent again after the flag is cleared, so the editor has a pointer event on
    // which to drop the actions.
    hover(*editor, pointAt({1, 0, 0}, 2));
    settle();
    EXPECT_EQ(editor->viewport()->findChild<QLabel*>(QStringLiteral("actions")), nullptr) << "no actions in a cell";
    // The paragraph in the cell goes by the same builder, yet the count stays at 1: the editor did
    // not even ask for actions there.
    EXPECT_EQ(built, 1);
}

TEST_F(HooksTest, anApplicationBlockHostsItsWidgetAndIsSelectedAsAWhole)
{
    Json blocks = paragraphs({"before"});
    blocks.push_back(Json{{"type", "label_block"}});
    openBlocks(blocks);
    BlockBuilderRegistry registry = BlockBuilderRegistry::standard();
    auto builder = std::make_shared<ViewBlockBuilder<LabelBlock>>();
    // Accepts only nodes without text, which fits a block that is selected as one box.
    builder->nodeTest = [](const Node& node) { return !node.hasText(); };
    registry.set(QStringLiteral("label_block"), builder);
    editor->setBlockBuilders(registry);
    settle();
    BlockView* view = editor->documentLayout().viewFor(*node({1}));
    ASSERT_NE(dynamic_cast<LabelBlock*>(view), nullptr);
    auto* label = editor->viewport()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    // Widget positions are whole pixels while the layout works with fractions, so a difference of
    // one pixel is allowed.
    EXPECT_NEAR(label->geometry().top(), editor->documentToViewport(view->localToEditor(view->contentRect())).top(), 1);
    // The end offset is 1, as if the box were a single character: 0 is the place before it and 1
    // the place after it.
    EXPECT_EQ(view->endPosition().offset, 1);
    caretAt({0}, 6);
    key(Qt::Key_Right);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{1}, 0)) << "the caret stops on the block as a whole";
    key(Qt::Key_Left);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 6));
    // Extending onto the block and back again must end where it began, with an empty range at
    // offset 6, so the step over the block boundary is undone exactly.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path{0}, 6));
}

TEST_F(HooksTest, theBackgroundColourHookIsAskedBeforeTheTextIsReadAsAColour)
{
    Json blocks = Json::array();
    blocks.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("tinted"), Json{{"bgColor", "them_color_tint3"}}));
    blocks.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("literal"), Json{{"bgColor", "#00ff00"}}));
    // The hook answers only for the name it knows. For anything else it returns no value, and the
    // text is then read as a colour, which works for the second block.
    setBlockColorHook([](const Node&, const QString& id) -> std::optional<QColor> {
        if (id == QLatin1String("them_color_tint3"))
            return QColor(255, 0, 0);
        return std::nullopt;
    });
    openBlocks(blocks);
    const QImage image = editor->viewport()->grab().toImage();
    auto colourLeftOf = [&](const Path& p) {
        // One pixel left of the first letter shows the block's background and not a part of the
        // glyph.
        const QPoint at = pointAt(p, 0) + QPoint(-1, 0);
        return image.pixelColor(at);
    };
    EXPECT_EQ(colourLeftOf({0}), QColor(255, 0, 0));
    EXPECT_EQ(colourLeftOf({1}), QColor(0, 255, 0));
    // The hook is set through a free function and not on the editor, so it would stay in force for
    // later tests if it were not taken away here.
    setBlockColorHook(nullptr);
}

TEST_F(HooksTest, aTapOnTheFooterRunsItsHandler)
{
    openBlocks(paragraphs({"only"}));
    int taps = 0;
    editor->setFooter(200, [&](EditorWidget&) { ++taps; });
    settle();
    // The footer begins below the content and is 200 high, so a point 50 further down lies well
    // inside it.
    const int y = int(editor->documentToViewport(QRectF(0, editor->documentLayout().contentBottom() + 50, 1, 1)).top());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(200, y));
    EXPECT_EQ(taps, 1);
}

TEST_F(HooksTest, colourMenuWritesTheNamedColourAndResetRemovesIt)
{
    openBlocks(paragraphs({"colour me"}));
    select({0}, 0, 6);
    settle();
    editor->showColorMenu(ColorMenuMode::background);
    auto* menu = qobject_cast<ColorMenu*>(editor->openPopup());
    ASSERT_NE(menu, nullptr);
    // Choosing an entry writes the value over the selected range and closes the menu, so the menu
    // has to be opened again for the next choice.
    menu->choose(4);  // blue
    EXPECT_EQ(node({0})->delta()->attributesAt(0)["bg_color"], "0x4c2196f3");
    EXPECT_EQ(editor->openPopup(), nullptr);
    editor->showColorMenu(ColorMenuMode::text);
    menu = qobject_cast<ColorMenu*>(editor->openPopup());
    ASSERT_NE(menu, nullptr);
    menu->choose(7);  // red
    EXPECT_EQ(node({0})->delta()->attributesAt(0)["font_color"], "0xfff44336");
    editor->showColorMenu(ColorMenuMode::text);
    menu = qobject_cast<ColorMenu*>(editor->openPopup());
    // The reopened menu reads its current value from the selected text, so it shows the colour
    // that was just written.
    EXPECT_EQ(menu->currentValue(), QStringLiteral("0xfff44336"));
    // The index -1 stands for the reset. It removes only the attribute of the menu's own mode: the
    // background set earlier stays.
    menu->choose(-1);
    EXPECT_FALSE(node({0})->delta()->attributesAt(0).contains("font_color"));
    EXPECT_TRUE(node({0})->delta()->attributesAt(0).contains("bg_color"));
}

TEST_F(HooksTest, linkMenuSetsAndRemovesTheLinkWhileTheEditorKeepsItsSelection)
{
    openBlocks(paragraphs({"visit the site"}));
    select({0}, 10, 14);
    settle();
    key(Qt::Key_K, Qt::ControlModifier);
    auto* menu = qobject_cast<LinkMenu*>(editor->openPopup());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isLinked());
    // The link field is open now, but the editor still counts as focused. Otherwise the selection
    // the link is meant for could be given up.
    EXPECT_TRUE(state->keepsFocus());
    EXPECT_TRUE(editor->isEditorFocused());
    menu->field()->setText(QStringLiteral("https://example.com"));
    menu->apply();
    settle();
    EXPECT_EQ(node({0})->delta()->attributesAt(11)["href"], "https://example.com");
    // Offset 2 is in "visit", outside the selected "site" (10 to 14), so the link must not reach
    // it.
    EXPECT_TRUE(node({0})->delta()->attributesAt(2).is_null());
    // The hold on the focus is released with the menu; left in place, it would make the editor
    // count as focused with no menu open.
    EXPECT_FALSE(state->keepsFocus());
    key(Qt::Key_K, Qt::ControlModifier);
    menu = qobject_cast<LinkMenu*>(editor->openPopup());
    ASSERT_NE(menu, nullptr);
    // The same range is still selected, so the menu finds the existing link and offers its address
    // for editing.
    EXPECT_TRUE(menu->isLinked());
    EXPECT_EQ(menu->field()->text(), QStringLiteral("https://example.com"));
    menu->removeLink();
    EXPECT_TRUE(node({0})->delta()->attributesAt(11).is_null());
}

TEST_F(HooksTest, aReadOnlyEditorSelectsButDoesNotEdit)
{
    openBlocks(paragraphs({"fixed"}));
    state->setEditable(false);
    // Placing a caret still works, so the three inputs that follow do have a target and are
    // refused only because the editor is read-only.
    caretAt({0}, 5);
    type(QStringLiteral("x"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    EXPECT_EQ(text({0}), QStringLiteral("fixed"));
    EXPECT_EQ(state->document().root().childCount(), 1);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(*state->selection(), (Selection{{Path{0}, 5}, {Path{0}, 4}}));
}

TEST_F(HooksTest, tableHandlesComeFromTheMenuBuilderForTheRowAndColumnUnderThePointer)
{
    Document document;
    // Three columns and two rows, so the cell at row 1 and column 2 looked up below is the last
    // one.
    document.root().appendChild(makeTable(3, 2));
    open(std::move(document));
    BlockBuilderRegistry registry = BlockBuilderRegistry::standard();
    auto table = std::static_pointer_cast<TableBlockBuilder>(registry.get(blocks::kTable)->copy());
    // Records each handle asked for, with its direction and index, in the order of the calls.
    std::vector<std::pair<TableDirection, int>> made;
    table->menuBuilder = [&](const TableHandleContext& context, QWidget* parent) {
        made.emplace_back(context.direction, context.index);
        auto* w = new QWidget(parent);
        w->resize(12, 12);
        return w;
    };
    registry.set(blocks::kTable, table);
    editor->setBlockBuilders(registry);
    settle();
    const Node* cell = tableCell(*node({0}), 1, 2);
    ASSERT_NE(cell, nullptr);
    // The cell itself holds no text, so the point comes from its first child. Four pixels to the
    // right put it clearly inside the cell.
    hover(*editor, pointAt(cell->path().child(0), 0) + QPoint(4, 0));
    // One cell needs exactly two handles, first the one for its row and then the one for its
    // column. No handles are made for the other rows and columns.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0], std::make_pair(TableDirection::row, 1));
    EXPECT_EQ(made[1], std::make_pair(TableDirection::column, 2));
}

TEST_F(HooksTest, aFrameCallbackRunsAfterThePaint)
{
    openBlocks(paragraphs({"x"}));
    bool ran = false;
    QSignalSpy painted(editor.get(), &EditorWidget::framePainted);
    editor->afterNextFrame([&] { ran = true; });
    // The callback may not run from within afterNextFrame() itself. The wait below keeps the event
    // loop going until a frame has been painted.
    EXPECT_FALSE(ran);
    QTRY_VERIFY(ran);
    EXPECT_GE(painted.count(), 1);
}

TEST_F(HooksTest, typingFarDownKeepsTheCaretOnScreen)
{
    Json blocks = Json::array();
    for (int i = 0; i < 80; ++i)
        blocks.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("line %1").arg(i)));
    openBlocks(blocks, QSize(600, 300));
    caretAt({0}, 0);
    // Thirty steps lead to block 30, which is far below what 300 pixels can show, so the view has
    // to scroll along with the caret.
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Down);
    const auto caret = editor->caretRect();
    ASSERT_TRUE(caret.has_value());
    EXPECT_TRUE(QRectF(editor->viewport()->rect()).contains(caret->center()))
        << caret->top() << " " << caret->bottom() << " viewport " << editor->viewport()->height() << " offset "
        << editor->scrollOffset() << " max " << editor->verticalScrollBar()->maximum();
    key(Qt::Key_PageDown);
    // From block 30 a page must go more than 5 blocks further, which tells it apart from a step by
    // single lines.
    EXPECT_GT(state->selection()->end.path[0], 35);
}

TEST_F(HooksTest, aScrollControllerOverTheHostsAreaJumpsToABlock)
{
    Json blocks = Json::array();
    for (int i = 0; i < 60; ++i)
        blocks.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("line %1").arg(i)));
    // The editor works on the state it was given, so it has to go before the state is replaced.
    editor.reset();
    state = std::make_unique<EditorState>(documentOf(blocks));
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("a form above the editor")));
    auto* inner = new EditorWidget(state.get());
    // Declared after the area, so it is destroyed first. The area owns the page and with it the
    // inner editor, while the state belongs to the fixture and outlives them all.
    EditorScrollController controller(*state, &area);
    inner->setScrollController(&controller);
    column->addWidget(inner);
    area.setWidget(page);
    area.resize(600, 400);
    area.show();
    QApplication::processEvents();
    EXPECT_GT(inner->height(), 1000) << "the editor takes its document's height";
    controller.jumpToBlock(40);
    QApplication::processEvents();
    // The inner editor is as tall as its document and does not scroll itself, so a block's top in
    // the document is also its place in the viewport. Mapping it to the host's area shows where
    // the block ended up on screen.
    const QPoint top = inner->viewport()->mapTo(area.viewport(), QPoint(0, int(inner->documentLayout().blockTop(40))));
    EXPECT_NEAR(top.y(), 0, 2);
    EXPECT_TRUE(inner->visibleDocumentRect().contains(QPointF(10, inner->documentLayout().blockTop(40) + 5)));
    controller.dispose();
    // After dispose() the editor no longer points to the controller, which is a local object and
    // about to go.
    EXPECT_EQ(inner->scrollController(), nullptr);
}

TEST_F(HooksTest, aSpanDecoratorRecoloursTheTextWhileItStaysEditable)
{
    openBlocks(Json::array({Json{{"type", "code"}, {"text", "int main"}}}));
    BlockBuilderRegistry registry = BlockBuilderRegistry::standard();
    // Replaces the view for code blocks after the document was opened, so the existing block gets
    // a new view of this type.
    registry.set(QStringLiteral("code"), std::make_shared<ViewBlockBuilder<HighlightedBlock>>());
    editor->setBlockBuilders(registry);
    settle();
    auto* view = dynamic_cast<HighlightedBlock*>(editor->documentLayout().viewFor(*node({0})));
    ASSERT_NE(view, nullptr);
    // The decorator is not there yet, so no red may be found. Without this check, red from another
    // source could make the later count pass.
    EXPECT_EQ(redPixels(editor->viewport()->grab().toImage()), 0);
    view->spansArrived();
    settle();
    EXPECT_GT(redPixels(editor->viewport()->grab().toImage()), 20);
    caretAt({0}, 3);
    type(QStringLiteral("!"));
    // The inserted character lands at offset 3 as in undecorated text: the colours have no
    // influence on offsets or content.
    EXPECT_EQ(text({0}), QStringLiteral("int! main"));
}

TEST_F(HooksTest, aGroupWhoseItemsAllHideLeavesNoSeparatorBehind)
{
    openBlocks(paragraphs({"select this"}));
    // Makes an item whose visibility is fixed when it is created. The value is captured as a copy
    // because the function is called later, when the bar is filled.
    const auto item = [](const char* id, int group, bool shown) {
        return std::make_shared<ToolbarItem>(
            QString::fromLatin1(id), group, [shown](EditorWidget&) { return shown; },
            [](EditorWidget& e, const FloatingToolbarStyle& style, QWidget* parent) {
                return makeToolbarButton(e, style, parent, QStringLiteral("toolbar/bold"), QString(), nullptr, nullptr);
            });
    };
    editor->setFloatingToolbarItems({item("a", 1, true), item("b", 2, false), item("c", 2, false), item("d", 3, true),
                                     item("e", 3, true)});
    select({0}, 0, 6);
    settle();
    ASSERT_TRUE(editor->floatingToolbar()->isVisible());
    EXPECT_EQ(editor->floatingToolbar()->shownItemIds(), (QStringList{"a", "d", "e"}));
    // Both items of group 2 are hidden, so "a" and the pair "d", "e" become neighbours with one
    // separator between them. One for each group boundary would give two.
    EXPECT_EQ(editor->floatingToolbar()->property("separators").toList().size(), 1);
}

TEST_F(HooksTest, dragSelectingPastTheBottomScrollsAndExtendsTheSelection)
{
    Json blocks = Json::array();
    for (int i = 0; i < 60; ++i)
        blocks.push_back(blockJson(QStringLiteral("paragraph"), QStringLiteral("line %1").arg(i)));
    openBlocks(blocks, QSize(600, 300));
    QTest::mousePress(editor->viewport(), Qt::LeftButton, {}, pointAt({1}, 2));
    // Forty pixels below the viewport, with the button held.
    const QPoint below(200, editor->viewport()->height() + 40);
    QMouseEvent move(QEvent::MouseMove, below, editor->viewport()->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(editor->viewport(), &move);
    // Only one move is sent, so the scrolling has to continue by itself. The wait lets events run
    // until the view has moved over 100 pixels and the selection has passed block 8.
    ASSERT_TRUE(test::spinUntil([&] { return editor->scrollOffset() > 100 && state->selection()->end.path[0] > 8; }));
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, below);
    EXPECT_GT(editor->scrollOffset(), 100);
    // The start stays where the button went down, however far the view has scrolled since.
    EXPECT_EQ(state->selection()->start, (Position{Path{1}, 2}));
    EXPECT_GT(state->selection()->end.path[0], 8);
}

TEST(EditorIcons, everyNamedIconTheApplicationUsesExists)
{
    for (const char* name : {"toolbar/h1", "toolbar/h2", "toolbar/h3", "toolbar/bulleted_list", "toolbar/numbered_list",
                             "toolbar/quote", "toolbar/text_color", "toolbar/highlight_color", "toolbar/link",
                             "selection_menu/image", "editor/turn_into", "editor/move_up", "editor/move_down",
                             "editor/color", "editor/divider"}) {
        EXPECT_TRUE(hasEditorIcon(QString::fromLatin1(name))) << name;
        const QImage image = editorIconPixmap(QString::fromLatin1(name), QSize(20, 20), Qt::red).toImage();
        int painted = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                painted += image.pixelColor(x, y).alpha() > 100 ? 1 : 0;
        // A name can exist and still give an empty picture, so a few clearly visible pixels are
        // asked for as well.
        EXPECT_GT(painted, 8) << name;
    }
    EXPECT_FALSE(hasEditorIcon(QStringLiteral("toolbar/none")));
    // The list above holds 15 names, so there have to be at least as many icons.
    EXPECT_GE(editorIconNames().size(), 15);
}

TEST_F(HooksTest, theStandardTableHandleAddsAndDeletesRowsAndColumns)
{
    Document document;
    document.root().appendChild(makeTable(2, 2));
    document.root().appendChild(paragraphNode(QStringLiteral("after")));
    open(std::move(document));
    // Collects only the visible handles, one for each direction, so those that have been hidden do
    // not count.
    const auto handles = [&] {
        std::map<TableDirection, TableHandleButton*> found;
        for (auto* h : editor->viewport()->findChildren<TableHandleButton*>())
            if (h->isVisible())
                found[h->handleContext().direction] = h;
        return found;
    };
    hover(*editor, pointAt(tableCell(*node({0}), 1, 1)->firstChild()->path(), 0) + QPoint(3, 0));
    auto found = handles();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[TableDirection::row]->handleContext().index, 1);
    // The operation works on the line the handle stands for: a row is added after row 1, making 3.
    // The column handle found before that change is then used to double column 1.
    ASSERT_TRUE(found[TableDirection::row]->runOperation(QStringLiteral("addAfter")));
    EXPECT_EQ(tableRowCount(*node({0})), 3);
    ASSERT_TRUE(found[TableDirection::column]->runOperation(QStringLiteral("duplicate")));
    EXPECT_EQ(tableColumnCount(*node({0})), 3);
    // Deleting rows until none is left deletes the table; the handles go quietly.
    for (int i = 0; i < 3; ++i) {
        // Each round needs a transaction of its own, since the previous one was moved into
        // apply(). Row 0 is deleted three times because the rows below move up, and the third time
        // takes the table with it.
        Transaction t = state->transaction();
        ASSERT_TRUE(deleteTableLine(t, *node({0}), TableDirection::row, 0));
        state->apply(std::move(t));
        settle();
    }
    // With the table gone, the paragraph "after" has moved up to {0}.
    EXPECT_EQ(blockType({0}), blocks::kParagraph);
    settle();
    EXPECT_TRUE(handles().empty());
}
