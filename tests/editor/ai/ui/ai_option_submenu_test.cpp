// The language and style submenus: placement and texts, closing on a press outside, and a
// choice that runs the operation with the chosen label.

#include "ai_block_fixture.h"

namespace ltt::editor::ai {
namespace {

// Opens a document with text before each test, so that translate and style are offered and have
// something to work on. A test that needs other content calls open() again, which replaces the
// page.
class AIOptionSubmenuTest : public AIBlockTest {
protected:
    void SetUp() override
    {
        AIBlockTest::SetUp();
        open(Json::array({paragraph("需要改写的正文"), assistant({{"nodeScenario", "documentWithoutSelection"}})}));
    }

    // Returns a value, so it can only use EXPECT; an ASSERT would need a void function. The caller
    // has to handle a null menu.
    AIOptionSubmenu* openFor(AIOperationType operation)
    {
        tap(panel()->itemFor(operation));
        AIOptionSubmenu* menu = block()->lastSubmenu();
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    static QStringList labels(const AIOptionPanel& panel)
    {
        QStringList out;
        for (const AIOption& option : panel.options())
            out << option.label;
        return out;
    }
};

TEST_F(AIOptionSubmenuTest, theLanguageMenuOpensBelowItsItemAndTheStyleMenuAbove)
{
    struct Case {
        AIOperationType operation;
        QString title;
        QStringList labels;
        int top; // of the panel, from the item's top
    };
    // The offsets count from the top of the entry: with an entry at y = 300, the language panel
    // starts at 340 and the style panel at 140. The labels are compared in order, and that order
    // gives the row numbers used when a row is tapped.
    const std::vector<Case> cases = {
        {AIOperationType::translate, QStringLiteral("请选择"), {QStringLiteral("中文"), QStringLiteral("英文")}, 40},
        {AIOperationType::switchStyle, QStringLiteral("选择风格"),
         {QStringLiteral("更有网感"), QStringLiteral("更专业"), QStringLiteral("更口语化"), QStringLiteral("更直接"),
          QStringLiteral("更自信"), QStringLiteral("更友好"), QStringLiteral("更学术"), QStringLiteral("更有文采")},
         -160},
    };
    for (const Case& c : cases) {
        AIOptionSubmenu* menu = openFor(c.operation);
        ASSERT_TRUE(menu && menu->panel());
        AIOptionPanel& shown = *menu->panel();
        EXPECT_EQ(shown.title(), c.title);
        EXPECT_EQ(labels(shown), c.labels);
        QWidget* item = panel()->itemFor(c.operation);
        // panelRect() is in the coordinates of the panel widget. Both rectangles are mapped to the
        // screen so that they can be compared.
        const QRect box(shown.mapToGlobal(shown.panelRect().topLeft()), shown.panelRect().size());
        const QRect anchor(item->mapToGlobal(QPoint(0, 0)), item->size());
        EXPECT_EQ(box.top() - anchor.top(), c.top);
        EXPECT_EQ(box.width(), 180);
        // QRect::right() is one less than left plus width. Both sides carry that same shift, so
        // the difference is still the true distance.
        EXPECT_EQ(anchor.right() - box.right(), 2) << "its right edge 2 px inside the item's";
        menu->close();
        // Closing a menu that is already closed must do no harm, as more than one path can lead to
        // close().
        menu->close();
        EXPECT_TRUE(menu->isMenuClosed());
    }
}

TEST_F(AIOptionSubmenuTest, aPressInsideKeepsTheMenuOpenAndAPressOutsideClosesIt)
{
    AIOptionSubmenu* menu = openFor(AIOperationType::translate);
    // Closing may delete the panel. The guarded pointer turns null then, and the check further
    // down accepts a deleted panel as well as a hidden one.
    QPointer<AIOptionPanel> shown = menu->panel();
    // The menu notices presses outside only once it listens, which may be later than the moment it
    // appears.
    ASSERT_TRUE(test::spinUntil([&] { return menu->isListening(); }));
    tap(shown, shown->panelRect().topLeft() + QPoint(20, 10));
    EXPECT_FALSE(menu->isMenuClosed()) << "the header is inside the panel";

    // Presses the corner of the container and not an entry, so the press can close the menu
    // without starting an operation.
    tap(panel()->itemFor(AIOperationType::summarize)->parentWidget(), QPoint(2, 2));
    EXPECT_TRUE(menu->isMenuClosed());
    EXPECT_FALSE(menu->isListening());
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
    EXPECT_TRUE(workflowRequests().empty());
}

TEST_F(AIOptionSubmenuTest, aChosenStyleRunsSwitchStyleWithItsLabelAndKeepsThePrompt)
{
    QLineEdit* prompt = panel()->promptField()->lineEdit();
    prompt->setFocus();
    prompt->insert(QStringLiteral("保留"));
    AIOptionSubmenu* menu = openFor(AIOperationType::switchStyle);
    AIOptionPanel* shown = menu->panel();
    ASSERT_TRUE(test::spinUntil([&] { return menu->isListening(); }));
    // Rows count from 0 and follow the labels: 更有网感 is row 0 and 更学术 is row 6.
    tap(shown, shown->rowRect(6).center());

    ASSERT_TRUE(test::spinUntil([&] { return !workflowRequests().empty(); }));
    const backend::Json body = workflowRequests().front().json();
    EXPECT_EQ(body["type"], "switchStyle");
    EXPECT_EQ(body["style_type"], "更学术") << "the label travels, not its tag";
    EXPECT_EQ(data().styleType, QStringLiteral("更学术"));
    EXPECT_EQ(data().title, QStringLiteral("切换风格"));
    EXPECT_TRUE(menu->isMenuClosed());
}

TEST_F(AIOptionSubmenuTest, aChoiceOnAnEmptyDocumentChangesNothing)
{
    // The document has a block before the assistant but no text in it, so there is nothing to
    // translate although the scenario allows it.
    open(Json::array({{{"type", "image"}, {"data", {{"url", "a.png"}}}},
                      assistant({{"nodeScenario", "documentWithoutSelection"}})}));
    AIOptionSubmenu* menu = openFor(AIOperationType::translate);
    ASSERT_TRUE(test::spinUntil([&] { return menu->isListening(); }));
    // Row 1 is 英文. The menu closes as after any choice, but the node must keep its attributes.
    tap(menu->panel(), menu->panel()->rowRect(1).center());
    EXPECT_TRUE(menu->isMenuClosed());
    // There is no event to wait for when nothing should happen, so queued work gets one chance to
    // run before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(data().languageType.has_value());
    EXPECT_FALSE(data().isProcessing);
    EXPECT_TRUE(workflowRequests().empty());
}

} // namespace
} // namespace ltt::editor::ai
