// The fixed toolbar driven as a user drives it: its buttons over an editor, the export menu,
// the AI chips, the overflow row, and the floating toolbar's AI items.

#include "toolbar_test_documents.h"

#include "editor/core/block_types.h"
#include "editor/document_statistics.h"
#include "editor/document_toolbar_items.h"
#include "editor/editor_extensions.h"
#include "editor/editor_toolbar.h"
#include "editor/toolbar_controls.h"
#include "editor/view/color_menu.h"
#include "editor/view/editor_widget.h"
#include "editor/view/link_menu.h"
#include "kit/buttons.h"
#include "kit/popover.h"
#include "kit/theme.h"
#include "support/spin.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt::editor::testing {
namespace {

// Puts the fixed toolbar above a real editor in one window, presses its controls and reads what
// reached the document or the menus. open makes the state first, then the window that owns both
// widgets, and links toolbar and editor; TearDown takes them apart in the opposite order. Controls
// are looked up anew by id or label at each call, because the toolbar may have replaced them since
// the last press. Tests that set global hooks clear or restore them before they end.
class EditorToolbarTest : public ::testing::Test {
protected:
    void open(const std::vector<Json>& blocks, int width = 1200)
    {
        ThemeController::instance().setBrightness(Brightness::light, false);
        state = stateOfBlocks(blocks);
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        toolbar = new EditorToolbar(*state, QStringLiteral("春季文章"), window.get());
        editor = new EditorWidget(state.get(), window.get());
        toolbar->setEditor(editor);
        column->addWidget(toolbar);
        column->addWidget(editor, 1);
        window->resize(width, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Also called by hand between the cases of one test, and then again by gtest at the end, when
    // resetting the empty pointers does nothing. The window goes before the state because its
    // widgets were built on it. Afterwards toolbar and editor point at deleted widgets until the
    // next open.
    void TearDown() override
    {
        closePopovers();
        window.reset();
        state.reset();
    }

    // A missing button records a failure and returns null without ending the test, so check the
    // result before using it if the test should go on.
    ToolbarIconButton* button(const char* id) const
    {
        // Buttons of earlier builds wait hidden for their deletion.
        for (ToolbarIconButton* found : toolbar->findChildren<ToolbarIconButton*>(QString::fromLatin1(id)))
            if (found->isVisible())
                return found;
        ADD_FAILURE() << id;
        return nullptr;
    }

    void press(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    ToolbarAIChip* chip(const QString& label) const
    {
        for (ToolbarAIChip* found : toolbar->findChildren<ToolbarAIChip*>())
            if (found->label() == label && found->isVisible())
                return found;
        ADD_FAILURE() << label.toStdString();
        return nullptr;
    }

    std::unique_ptr<EditorState> state;
    std::unique_ptr<QWidget> window;
    EditorToolbar* toolbar = nullptr;
    EditorWidget* editor = nullptr;
};

TEST_F(EditorToolbarTest, colourButtonsWriteTheNamedColourValues)
{
    struct Case {
        const char* item;
        const char* name;
        const char* attribute;
        const char* value;
    };
    const std::vector<Case> cases = {{"text_color", "Red", "font_color", "0xfff44336"},
                                     {"highlight_color", "Gray", "bg_color", "0x4c9e9e9e"}};
    for (const Case& c : cases) {
        open({storedParagraph("colour me")});
        // 0 to 6 covers "colour". Offset 7, checked below, is the m of "me", one character clear
        // of the selection's end.
        state->updateSelection(Selection::single(Path {0}, 0, 6));
        press(button(c.item));
        auto* menu = qobject_cast<ColorMenu*>(editor->openPopup());
        ASSERT_TRUE(menu) << c.item;
        const auto& colors = namedColors();
        // The menu is driven by position, so the colour's name is first turned into its index in
        // the list.
        const auto it = std::find_if(colors.begin(), colors.end(), [&](const NamedColor& n) { return n.name == c.name; });
        ASSERT_NE(it, colors.end());
        menu->choose(int(it - colors.begin()));
        const Delta* text = state->document().nodeAtPath(Path {0})->delta();
        EXPECT_EQ(text->attributesAt(0)[c.attribute], c.value) << c.item;
        EXPECT_FALSE(text->attributesAt(7).contains(c.attribute)) << c.item;
        // open assigns the new state before it replaces the window, so the old window has to be
        // gone before the next case starts.
        TearDown();
    }
}

TEST_F(EditorToolbarTest, pressedButtonsFollowTheSelectionAndDisabledOnesIgnoreTaps)
{
    open({storedParagraph("bold text"), storedEmptyParagraph()});
    // Nothing has been selected yet, so there is no text to make bold. The undo depth then shows
    // that the press made no change, not even one that could be undone.
    EXPECT_FALSE(button("bold")->isTapEnabled());
    EXPECT_EQ(button("bold")->iconColor(), ToolbarPalette::current().disabled);
    press(button("bold"));
    EXPECT_EQ(state->undoDepth(), 0);

    state->updateSelection(Selection::single(Path {0}, 0, 4));
    press(button("bold"));
    EXPECT_EQ(state->document().nodeAtPath(Path {0})->delta()->attributesAt(0)["bold"], true);
    EXPECT_TRUE(button("bold")->isActive());
    EXPECT_EQ(button("bold")->iconColor(), applicationTheme().primaryColor);

    // The second paragraph is empty, and the table takes its place instead of following it: the
    // document still has two blocks.
    state->updateSelection(Selection::collapsed(Path {1}, 0));
    press(button("table"));
    EXPECT_EQ(state->document().nodeAtPath(Path {1})->type(), blocks::kTable);
    EXPECT_EQ(state->document().topLevelBlocks().size(), 2u);
}

TEST_F(EditorToolbarTest, aFormatChangeAndEveryThemeFrameUpdateTheButtonsInsteadOfBuildingNewOnes)
{
    open({storedParagraph("bold text"), storedParagraph("more")});
    state->updateSelection(Selection::single(Path {0}, 0, 4));
    // These pointers are kept to compare identity. button finds only visible buttons, so getting
    // the same address back means that the toolbar changed the button in place.
    ToolbarIconButton* const bold = button("bold");
    ToolbarIconButton* const table = button("table");
    const QList<ToolbarDivider*> dividers = toolbar->findChildren<ToolbarDivider*>();
    ASSERT_FALSE(bold->isActive());

    press(bold);
    EXPECT_EQ(button("bold"), bold);
    EXPECT_TRUE(bold->isActive());

    // The theme animates: each frame recolours what is there.
    int frames = 0;
    // The connection has no context object and the lambda refers to a local counter. The
    // controller outlives this test, so the connection must be cut before the counter goes out of
    // scope.
    const QMetaObject::Connection counting = QObject::connect(&ThemeController::instance(), &ThemeController::changed, [&] { ++frames; });
    ThemeController::instance().setBrightness(Brightness::dark, true);
    // Two changes at least, so that one frame between the themes has been seen besides the last.
    ASSERT_TRUE(test::spinUntil([&] { return frames >= 2 && appColors() == darkAppColors(); }));
    QObject::disconnect(counting);
    EXPECT_EQ(button("bold"), bold);
    EXPECT_EQ(button("table"), table);
    EXPECT_EQ(toolbar->findChildren<ToolbarDivider*>(), dividers);
    EXPECT_TRUE(bold->isActive());
    ThemeController::instance().setBrightness(Brightness::light, false);
}

TEST_F(EditorToolbarTest, linkButtonOpensTheLinkMenuOnlyInsideOneBlock)
{
    open({storedParagraph("a link"), storedParagraph("next")});
    state->updateSelection(Selection {{Path {0}, 0}, {Path {1}, 2}});
    EXPECT_FALSE(button("link")->isTapEnabled());
    // 2 to 6 is the word "link" within the first block.
    state->updateSelection(Selection::single(Path {0}, 2, 6));
    press(button("link"));
    EXPECT_TRUE(qobject_cast<LinkMenu*>(editor->openPopup()));
}

TEST_F(EditorToolbarTest, imageItemGoesThroughTheInsertionHook)
{
    open({storedParagraph("text")});
    std::vector<EditorWidget*> calls;
    // The hook refers to locals of this test and is therefore cleared right after the press. The
    // list compared at the end also shows that it ran exactly once.
    editorToolbarHooks().insertImage = [&](EditorState& s, EditorWidget* e) {
        EXPECT_EQ(&s, state.get());
        calls.push_back(e);
    };
    state->updateSelection(Selection::collapsed(Path {0}, 2));
    press(button("image"));
    editorToolbarHooks().insertImage = {};
    EXPECT_EQ(calls, (std::vector<EditorWidget*> {editor}));
}

TEST_F(EditorToolbarTest, rewriteChipOnASelectionTakesTheWholeParagraphAsItsTarget)
{
    open({storedParagraph("first"), storedParagraph("the middle part here")});
    // 4 to 10 selects just "middle", yet the target grows to the whole paragraph: the stored text
    // is all of it and the stored selection runs from 0 to 20, its full length.
    state->updateSelection(Selection::single(Path {1}, 4, 10));
    press(chip(QStringLiteral("AI改文")));
    const Node* block = state->document().nodeAtPath(Path {2});
    ASSERT_TRUE(block);
    ASSERT_EQ(block->type(), blocks::kAiAssistant);
    EXPECT_EQ(block->attributes()["selectedText"], "the middle part here");
    EXPECT_EQ(block->attributes()["selectionBackup"]["text"], "the middle part here");
    EXPECT_EQ(Selection::fromJson(block->attributes()["selectionBackup"]["selection"]),
              (Selection {{Path {1}, 0}, {Path {1}, 20}}));

    // The new block goes directly after the paragraph, at index 2, and pushes the assistant block
    // from there to 3.
    press(chip(QStringLiteral("AI生图")));
    EXPECT_EQ(state->document().nodeAtPath(Path {2})->type(), blocks::kAiImageGenerator);
    EXPECT_EQ(state->document().nodeAtPath(Path {3})->type(), blocks::kAiAssistant);
}

TEST_F(EditorToolbarTest, chipFadesItsHoverFillInAndOut)
{
    open({storedParagraph("text")});
    ToolbarAIChip* rewrite = chip(QStringLiteral("AI改文"));
    ASSERT_TRUE(rewrite);
    EXPECT_EQ(rewrite->hoverProgress(), 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(rewrite, &enter);
    // The fill is animated, so the test waits for the exact end value, 1 when faded in and 0 when
    // faded out.
    EXPECT_TRUE(test::spinUntil([&] { return rewrite->hoverProgress() == 1; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rewrite, &leave);
    EXPECT_TRUE(test::spinUntil([&] { return rewrite->hoverProgress() == 0; }));
}

TEST_F(EditorToolbarTest, exportWordReachesTheWordPathOfASnapshot)
{
    open({storedParagraph("export me")});
    QStringList suggested;
    convert::ExportServices services;
    // Takes the place of the save dialog: it notes the suggested name and returns no path, which
    // ends the export as cancelled.
    services.chooseSavePath = [&](QWidget*, const QString& name) {
        suggested.append(name);
        return QString();
    };
    toolbar->exportMenu()->setExportServices(services);
    // Must exist before the press, since a spy records only signals sent after it was made.
    QSignalSpy finished(toolbar->exportMenu(), &ExportMenuButton::exportFinished);
    press(toolbar->exportMenu());
    ASSERT_TRUE(test::spinUntil([&] { return toolbar->exportMenu()->menu()->isOpen(); }));
    HoverMenuRow* word = nullptr;
    // The rows live in the menu's popup, so they are searched for there and not among the
    // toolbar's children.
    for (HoverMenuRow* row : toolbar->exportMenu()->menu()->popupEntry()->findChildren<HoverMenuRow*>())
        if (row->label()->text() == QStringLiteral("导出 Word"))
            word = row;
    ASSERT_TRUE(word);
    press(word);
    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).value<convert::ExportOutcome>(), convert::ExportOutcome::cancelled);
    // The suggestion is the title given to the toolbar in open, with the extension added.
    EXPECT_EQ(suggested, QStringList {QStringLiteral("春季文章.docx")});
}

TEST_F(EditorToolbarTest, narrowWidthsMoveTrailingControlsIntoTheSecondRow)
{
    open({storedParagraph("text")});
    struct Case {
        int width;
        int moved;
    };
    // 1092 is the narrowest width at which everything fits; one pixel less moves the first
    // control. The narrower the toolbar, the more controls move, up to 21 at 300, and the toggle
    // exists only while at least one has moved.
    for (const Case c : {Case {1300, 0}, Case {1092, 0}, Case {1091, 1}, Case {1000, 4}, Case {300, 21}}) {
        toolbar->setFixedWidth(c.width);
        QApplication::processEvents();
        EXPECT_EQ(toolbar->overflowControlCount(), c.moved) << c.width;
        EXPECT_EQ(toolbar->overflowToggle() != nullptr, c.moved > 0) << c.width;
    }
    // Read at the last width, 300. A divider at either end would separate nothing, so the second
    // row must neither begin nor end with one.
    const std::vector<QWidget*> overflow = toolbar->overflowEntries();
    ASSERT_FALSE(overflow.empty());
    EXPECT_FALSE(qobject_cast<ToolbarDivider*>(overflow.front()));
    EXPECT_FALSE(qobject_cast<ToolbarDivider*>(overflow.back()));
    EXPECT_EQ(toolbar->toggleText(), "展开");
    EXPECT_FALSE(toolbar->overflowRow()->isVisible());
    // The second row starts closed; one press opens it and the next closes it again, with the
    // toggle's text following.
    press(toolbar->overflowToggle());
    EXPECT_EQ(toolbar->toggleText(), "收起");
    EXPECT_TRUE(toolbar->overflowRow()->isVisible());
    press(toolbar->overflowToggle());
    EXPECT_EQ(toolbar->toggleText(), "展开");
}

TEST_F(EditorToolbarTest, aTapInTheExpandedToolbarKeepsBothRowsWhereTheyWereScrolled)
{
    open({storedParagraph("first line"), storedParagraph("second line")}, 420);
    // The editor can take the keyboard focus only in an active window, and the last check of this
    // test depends on that focus.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    press(toolbar->overflowToggle());
    ASSERT_TRUE(toolbar->overflowRow()->isVisible());
    editor->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return editor->hasFocus(); }));
    state->updateSelection(Selection::collapsed(Path {0}, 2));
    // Lets the toolbar react to the new selection before the scroll positions are set, so that
    // only the taps can disturb them.
    QApplication::processEvents();
    const QList<QScrollArea*> rows = toolbar->findChildren<QScrollArea*>();
    ASSERT_EQ(rows.size(), 2);
    ASSERT_GT(qobject_cast<QScrollArea*>(toolbar->overflowRow())->horizontalScrollBar()->maximum(), 40) << "the second row scrolls";
    const auto scrolls = [&] {
        std::vector<int> values;
        for (QScrollArea* row : rows)
            values.push_back(row->horizontalScrollBar()->value());
        return values;
    };
    for (QScrollArea* row : rows)
        row->horizontalScrollBar()->setValue(std::min(20, row->horizontalScrollBar()->maximum()));
    const std::vector<int> before = scrolls();

    // Each tap rebuilds the row under the pointer; the next tap must find the same buttons there.
    for (const char* id : {"heading1", "heading1", "bold", "heading2"}) {
        QWidget* target = button(id);
        ASSERT_NE(target, nullptr) << id;
        press(target);
        QApplication::processEvents();
        EXPECT_EQ(scrolls(), before) << id;
    }
    // Fetched after the taps, because a change of type may replace the node. The last tap was
    // heading2, hence level 2.
    const Node& first = *state->document().nodeAtPath(Path {0});
    EXPECT_EQ(first.type(), blocks::kHeading);
    EXPECT_EQ(first.attribute("level"), 2);
    EXPECT_TRUE(editor->hasFocus()) << "the caret stays in the text";
}

TEST_F(EditorToolbarTest, statisticsShowTheOpenDocument)
{
    open({storedParagraph("ab"), storedParagraph("cd")});
    EXPECT_EQ(toolbar->statsBadge()->line()->characterText(), "4字");
}

TEST_F(EditorToolbarTest, floatingToolbarLeadsWithTheAIItemsWhoseTapsGoToTheirActions)
{
    // Installing changes the global extensions, so they are copied first and put back as soon as
    // the items have been collected. The list keeps its items after that.
    const EditorExtensions saved = editorExtensions();
    installEditorToolbar();
    const ToolbarItems items = documentFloatingToolbarItems();
    editorExtensions() = saved;
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0]->id(), "ai_assistant");
    EXPECT_EQ(items[1]->id(), "ai_image_generator");
    EXPECT_EQ(items[0]->group(), 1);

    open({storedParagraph("text")});
    // The replacements below write to a local list, so the old actions must be back before the
    // test returns.
    const AIToolbarActions previous = aiToolbarActions();
    QStringList taps;
    aiToolbarActions().rewrite = [&](EditorWidget&) { taps.append("rewrite"); };
    aiToolbarActions().image = [&](EditorWidget&) { taps.append("image"); };
    for (const ToolbarItemPtr& item : {items[0], items[1]}) {
        // Built without a parent, so the unique_ptr is the widget's only owner and deletes it at
        // the end of each round.
        std::unique_ptr<QWidget> widget(item->build(*editor, FloatingToolbarStyle::light(), nullptr));
        widget->show();
        press(widget.get());
    }
    aiToolbarActions() = previous;
    EXPECT_EQ(taps, (QStringList {"rewrite", "image"}));
}

} // namespace
} // namespace ltt::editor::testing
