// The callout block: its panel colour, its emoji and the picker that changes it, its alignment.

#include "own_text_blocks_fixture.h"

#include "editor/block_controls.h"
#include "editor/callout_block.h"
#include "editor/core/block_types.h"
#include "editor/editor_registrations.h"
#include "kit/popover.h"

namespace ltt::editor::testing {
namespace {

// The bulb is filled in only when the data has no "icon", so a test can pass just the attribute it
// is about. A callout without an icon can't be built here and has to be written out as JSON.
Json callout(const Json& data, const char* text = "note")
{
    Json d = data;
    if (!d.contains("icon"))
        d["icon"] = "💡";
    return {{"type", "callout"}, {"text", text}, {"data", d}};
}

class CalloutBlockTest : public OwnTextBlocksTest {
protected:
    void SetUp() override
    {
        OwnTextBlocksTest::SetUp();
        installArticleEditorRegistrations();
    }
};

TEST_F(CalloutBlockTest, thePanelColourFallsBackToTheCalloutColourForAnythingUnreadableOrTransparent)
{
    const QColor standard = appColors().calloutBackground;
    struct Case {
        const char* name;
        Json bgColor;
        QColor expected;
    };
    // Alpha comes first in the eight-digit form, so 0x80FF0000 is red with alpha 128. An opacity
    // of 0.5 gives 127, because 127.5 is cut and not rounded. Eight zero digits do form a colour,
    // but a fully transparent one, which counts as none.
    const std::vector<Case> cases = {
        {"absent", nullptr, standard},
        {"the theme's default id", "theme_default_color", standard},
        {"an unreadable text", "not a colour", standard},
        {"eight zero digits", "0x00000000", standard},
        {"six hex digits, opaque", "#336699", QColor(0x33, 0x66, 0x99, 255)},
        {"eight hex digits, alpha first", "0x80FF0000", QColor(255, 0, 0, 0x80)},
        {"rgba with half opacity", "rgba(10, 20, 30, 0.5)", QColor(10, 20, 30, 127)},
        {"rgb", "rgb(1,2,3)", QColor(1, 2, 3)},
        {"a tint id", "them_color_tint3", appColors().tint(RovezTint::tint3)},
    };
    for (const Case& c : cases) {
        Json data = Json::object();
        // A null leaves the key out altogether, so the first case tests a missing attribute and
        // not a stored null.
        if (!c.bgColor.is_null())
            data["bgColor"] = c.bgColor;
        const Document document = documentOf(Json::array({callout(data)}));
        EXPECT_EQ(calloutBackgroundColor(*document.nodeAtPath(Path{0})), c.expected) << c.name;
    }
}

TEST_F(CalloutBlockTest, theIconsPickerStoresTheChosenEmojiAndTheButtonShowsIt)
{
    // Written without callout(), which would add the bulb and hide the fallback to the pin.
    const Document bare = documentOf(Json::array({{{"type", "callout"}, {"text", ""}}}));
    EXPECT_EQ(calloutIcon(*bare.nodeAtPath(Path{0})), QStringLiteral("📌"));

    openArticle(Json::array({callout(Json::object(), "ab")}));
    CalloutEmojiButton* button = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (button = editor().findChild<CalloutEmojiButton*>()) != nullptr; }));
    EXPECT_EQ(button->label()->text(), QStringLiteral("💡"));
    QTest::mousePress(button, Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return button->popover()->isOpen(); }));
    EXPECT_EQ(button->popover()->targetGeometry().size(), QSize(312, 262)) << "exactly 300 × 250 inside its margin of 6";
    auto* rocket = button->popover()->popupEntry()->findChild<FlatTextButton*>(QStringLiteral("Rocket"));
    ASSERT_NE(rocket, nullptr) << "the stand-in picker until the emoji picker fills its slot";
    QTest::mouseClick(rocket, Qt::LeftButton);
    // The document and the selection change within the click itself, while the popover and the
    // button's label follow later and have to be waited for. The text "ab" ends at offset 2.
    EXPECT_EQ(node(Path{0})->attribute(attrs::kIcon), Json("🚀"));
    EXPECT_EQ(state->selection(), Selection::collapsed(Path{0}, 2)) << "the caret at the end of the text";
    ASSERT_TRUE(test::spinUntil([&] { return !button->popover()->isOpen(); }));
    ASSERT_TRUE(test::spinUntil([&] { return button->label()->text() == QStringLiteral("🚀"); }));

    // The emoji picker's own part puts its picker in the slot.
    EmojiChoice offered {QStringLiteral("Dog Face"), QStringLiteral("🐶")};
    editorExtensions().emojiPicker = [offered](std::function<void(const EmojiChoice&)> onSelected, std::function<void()>,
                                               QWidget* parent) -> QWidget* {
        auto* pick = new FlatTextButton(offered.emoji, [onSelected, offered] { onSelected(offered); }, {}, parent);
        pick->setObjectName(QStringLiteral("slotPicker"));
        return pick;
    };
    QTest::mousePress(button, Qt::LeftButton);
    FlatTextButton* fromSlot = nullptr;
    // The popup entry may be null at first, so the wait goes on until the named picker is found in
    // it.
    ASSERT_TRUE(test::spinUntil([&] {
        QWidget* entry = button->popover()->popupEntry();
        return entry && (fromSlot = entry->findChild<FlatTextButton*>(QStringLiteral("slotPicker"))) != nullptr;
    }));
    QTest::mouseClick(fromSlot, Qt::LeftButton);
    EXPECT_EQ(node(Path{0})->attribute(attrs::kIcon), Json("🐶"));
}

TEST_F(CalloutBlockTest, alignRightMovesTheIconAndTheTextToThePanelsEnd)
{
    // The three callouts share one text and differ only in "align": absent, right, and a value
    // that isn't known. Differences in position therefore come from the alignment.
    openArticle(Json::array({callout(Json::object(), "short"), callout({{"align", "right"}}, "short"),
                             callout({{"align", "diagonal"}}, "short")}));
    ASSERT_TRUE(test::spinUntil([&] { return editor().findChildren<CalloutEmojiButton*>().size() == 3; }));
    settle();
    const auto iconLeft = [&](int index) { return viewAt(Path{index})->hostedWidgetRect().left(); };
    const auto textLeft = [&](int index) { return viewAt(Path{index})->caretRect(0)->left(); };
    // A large shift is asked for, not an exact one, since the exact place depends on how wide the
    // font draws "short".
    EXPECT_GT(iconLeft(1), iconLeft(0) + 300);
    EXPECT_GT(textLeft(1), iconLeft(1)) << "the icon stays before the text";
    EXPECT_GT(textLeft(1), textLeft(0) + 300);
    EXPECT_EQ(iconLeft(2), iconLeft(0)) << "an unknown value leaves them at the start";
    EXPECT_EQ(textLeft(2), textLeft(0));
    EXPECT_EQ(calloutAlignment(*node(Path{1})), Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(calloutAlignment(*node(Path{2})).has_value());
}

} // namespace
} // namespace ltt::editor::testing
