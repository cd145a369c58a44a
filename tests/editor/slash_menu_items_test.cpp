// The article editor's slash menu: its items in order, what they insert and the emoji panel.

#include "editor_pages_fixture.h"

#include "editor/core/block_types.h"
#include "editor/emoji_picker.h"
#include "editor/slash_menu_items.h"

#include <QLineEdit>

namespace ltt::editor::testing {
namespace {

Json slashBlock(const char* type, const char* text)
{
    return Json {{"type", type}, {"text", text}};
}

// Runs the article page with the slash menu items and the emoji picker installed. Both hooks sit
// in editorExtensions(), outside the fixture, so TearDown has to empty them or they would still be
// set for the next test.
class SlashMenuItemsTest : public EditorPagesTest {
protected:
    void SetUp() override
    {
        EditorPagesTest::SetUp();
        installSlashMenuItems();
        installEmojiPicker();
    }
    void TearDown() override
    {
        // A case that stops early can leave its panel open, so open panels are looked up under all
        // top-level widgets and dismissed before the hooks go.
        for (auto* panel : QApplication::topLevelWidgets())
            for (auto* p : panel->findChildren<SlashEmojiPanel*>())
                p->dismiss();
        editorExtensions().slashMenuItems = {};
        editorExtensions().emojiPicker = {};
    }

    // Types "/" and the filter in the first block and chooses the first item left.
    void runItem(const QString& filter)
    {
        editor().setFocus();
        QTest::keyClicks(editor().viewport(), QStringLiteral("/") + filter);
        // The menu and its filtered list may come only after some event loop turns, and
        // activate(0) needs at least one visible item. A failed ASSERT here leaves only this
        // helper; the calling test goes on to its own checks.
        ASSERT_TRUE(test::spinUntil([&] { return editor().slashMenu() && !editor().slashMenu()->visibleItems().empty(); }));
        editor().slashMenu()->activate(0);
        settle();
    }
};

TEST_F(SlashMenuItemsTest, theFourteenItemsComeInOrderWithoutTheTodoItem)
{
    open(PageKind::article, Json::array({slashBlock("paragraph", "")}));
    QStringList names;
    for (const auto& item : slashMenuItems())
        names << item->name();
    // The list is compared whole, so an added, missing or moved item fails. The first two names
    // are fixed Chinese strings, while the others go through translate() and follow the current
    // language.
    const QStringList expected = {"AI改文",
                                  "AI生图",
                                  translate("editor.text"),
                                  translate("editor.heading1"),
                                  translate("editor.heading2"),
                                  translate("editor.heading3"),
                                  translate("editor.image"),
                                  translate("editor.bulletedList"),
                                  translate("editor.numberedList"),
                                  translate("editor.quote"),
                                  translate("editor.divider"),
                                  translate("editor.table"),
                                  translate("document.selectionMenu.codeBlock"),
                                  translate("document.plugins.emoji")};
    EXPECT_EQ(names, expected);
    const SlashMenuItems items = slashMenuItems();
    // Index 6 is the image item in the expected order above, and 12 further down is the code
    // block; both indexes must change if an item is put in before them.
    EXPECT_EQ(items[6]->keywords(), QStringList({"image", "picture", "img", "photo"}));
    for (const auto& item : items)
        EXPECT_FALSE(item->keywords().contains("checkbox list")) << item->name().toStdString();
    EXPECT_EQ(items[12], slashMenuItems()[12]) << "the code block item is one shared object";
}

TEST_F(SlashMenuItemsTest, aiAndCodeItemsReplaceAnEmptyLineAndGoAfterAFullOne)
{
    open(PageKind::article, Json::array({slashBlock("paragraph", "")}));
    // On the empty paragraph the new block takes the line's place, so the root still has one
    // child. With "text" and the caret at offset 4, the paragraph stays at path 0 and the new
    // block lands at path 1.
    state->updateSelection(Selection::collapsed(Path {0}, 0));
    runItem(QStringLiteral("codeblock"));
    ASSERT_EQ(state->document().root().childCount(), 1);
    EXPECT_EQ(node(Path {0})->type(), blocks::kCode);

    open(PageKind::article, Json::array({slashBlock("paragraph", "text")}));
    state->updateSelection(Selection::collapsed(Path {0}, 4));
    runItem(QStringLiteral("assistant"));
    ASSERT_EQ(state->document().root().childCount(), 2);
    EXPECT_EQ(node(Path {0})->plainText(), QStringLiteral("text"));
    EXPECT_EQ(node(Path {1})->type(), blocks::kAiAssistant);
    EXPECT_EQ(node(Path {1})->stringAttribute("nodeScenario"), QStringLiteral("documentWithoutSelection"));
}

TEST_F(SlashMenuItemsTest, emojiPanelStaysOpenForMoreChoicesAndIgnoresThePickersExit)
{
    open(PageKind::article, Json::array({slashBlock("paragraph", "hi")}));
    page->window()->show();
    state->updateSelection(Selection::collapsed(Path {0}, 2));
    runItem(QStringLiteral("emoji"));
    SlashEmojiPanel* panel = nullptr;
    // The lambda assigns the found panel to the outer variable, so the last search of the wait
    // also supplies the pointer used below.
    ASSERT_TRUE(test::spinUntil([&] { return (panel = page->window()->findChild<SlashEmojiPanel*>()) != nullptr; }));
    // The state keeps its focus for as long as the panel is open; dismiss() at the end of the test
    // must give that up.
    EXPECT_TRUE(state->keepsFocus());
    EXPECT_EQ(panel->panel()->size(), QSize(300, 250));
    auto* popup = qobject_cast<EmojiPickerPopup*>(panel->picker());
    ASSERT_NE(popup, nullptr);
    // The picker's view is not there at once, so its pointer may be taken only after this wait.
    ASSERT_TRUE(test::spinUntil([&] { return popup->picker()->view() != nullptr; }));
    EmojiCategoryView* view = popup->picker()->view();
    view->selectTab(1);
    auto* cells = view->findChild<QWidget*>(QStringLiteral("emojiGrid"));
    // Both clicks hit the same cell near the grid's top left corner. The second emoji in "hi😀😀"
    // shows that the first choice neither closed the panel nor lost the caret.
    QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(node(Path {0})->plainText(), QStringLiteral("hi😀😀"));

    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_NE(page->window()->findChild<SlashEmojiPanel*>(), nullptr) << "the picker's exit does nothing here";
    panel->dismiss();
    EXPECT_FALSE(state->keepsFocus());
}

} // namespace
} // namespace ltt::editor::testing
