/*
 * Checks the tables and text helpers behind the editor's keyboard commands, slash menu, translated
 * names and block colours, without creating a widget. Most cases are tables of inputs with
 * expected results, or walks over the standard lists that apply one rule to each entry. The
 * standard command records and the translator are shared by the whole process, so a test that
 * changes one puts it back before it ends; later tests rely on the defaults.
 */
#include "editor/view/block_color.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/key_names.h"
#include "editor/view/slash_menu.h"
#include "editor/view/standard_shortcuts.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace ltt::editor;

// Modifiers are written as alt, ctrl, shift, meta, whatever order they were combined in. Backtab
// brings its own shift even when no modifier is given, and a key without a name, such as F13,
// leaves just the modifier prefix "ctrl+".
TEST(KeyNames, combinationTextsFollowTheFixedModifierOrder)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char* text;
    };
    const Case cases[] = {
        {Qt::ControlModifier, Qt::Key_C, "ctrl+c"},
        {Qt::ShiftModifier, Qt::Key_Return, "shift+enter"},
        {Qt::NoModifier, Qt::Key_Tab, "tab"},
        {Qt::NoModifier, Qt::Key_Backtab, "shift+tab"},
        {Qt::MetaModifier, Qt::Key_A, "meta+a"},
        {Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier, Qt::Key_Left,
         "alt+ctrl+shift+meta+arrow left"},
        {Qt::ControlModifier, Qt::Key_F13, "ctrl+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(combinationText(c.modifiers, c.key).toStdString(), c.text);
}

TEST(KeyNames, commandTextsParseBackToTheKeysTheyName)
{
    EXPECT_EQ(parseCommandText(QStringLiteral("ctrl+shift+z")),
              (std::vector<QKeyCombination>{QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}));
    // A comma separates alternative combinations for one command, hence two results here. An
    // unknown key name, as in the "ctrl+nosuchkey" case, yields no combination at all rather than
    // a bare modifier.
    EXPECT_EQ(parseCommandText(QStringLiteral("ctrl+y,cmd+shift+z")).size(), 2u);
    EXPECT_EQ(parseCommandText(QStringLiteral("page down")),
              (std::vector<QKeyCombination>{QKeyCombination(Qt::NoModifier, Qt::Key_PageDown)}));
    EXPECT_TRUE(parseCommandText(QStringLiteral("ctrl+nosuchkey")).empty());
    // Round trip over the whole name table: each key is written with ctrl and parsed again. Two
    // keys sharing one name would fail here, because the text could lead back to only one of them.
    for (const auto& entry : keyNameTable()) {
        const QString written = combinationText(Qt::ControlModifier, entry.key);
        ASSERT_EQ(parseCommandText(written).size(), 1u) << written.toStdString();
        EXPECT_EQ(parseCommandText(written).front().key(), entry.key);
    }
    // Qt reports Shift+Tab as Key_Backtab. The event is normalised to Shift plus Key_Tab so that
    // it can match the combination parsed from "shift+tab".
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(eventCombination(backtab), QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab));
}

// A shortcut's key is its lookup phrase, not a keyboard key, so it has to be unique and lower
// case. The command is the key text, and it must parse to at least one combination or the shortcut
// could never fire.
TEST(CommandShortcuts, standardKeysAreUniqueReadablePhrasesWithDescriptions)
{
    QStringList keys;
    for (const auto& entry : standardCommandShortcuts()) {
        EXPECT_FALSE(entry->key().isEmpty());
        EXPECT_EQ(entry->key(), entry->key().toLower()) << entry->key().toStdString();
        EXPECT_FALSE(entry->description().isEmpty()) << entry->key().toStdString();
        EXPECT_FALSE(parseCommandText(entry->command()).empty()) << entry->command().toStdString();
        EXPECT_FALSE(keys.contains(entry->key())) << entry->key().toStdString();
        keys << entry->key();
    }
    for (const char* expected : {"undo", "redo", "select all", "split the block", "indent the block", "toggle bold"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(expected))) << expected;
}

TEST(CommandShortcuts, aReplacedCommandHoldsForEveryListThatSharesTheRecord)
{
    const CommandShortcutPtr undo = standardCommandShortcut(QStringLiteral("undo"));
    ASSERT_TRUE(undo);
    // Copied before the change, so that the later check can tell a deep copy from a list that
    // merely shares the records.
    const CommandShortcutList defaults = copyCommandShortcuts(standardCommandShortcuts());
    undo->setCommand(QStringLiteral("alt+u"));
    EXPECT_TRUE(standardCommandShortcut(QStringLiteral("undo"))->matches(QKeyCombination(Qt::AltModifier, Qt::Key_U)));
    EXPECT_FALSE(undo->matches(QKeyCombination(Qt::ControlModifier, Qt::Key_Z)));
    EXPECT_EQ(defaults.front()->command(), QStringLiteral("ctrl+z")) << "copies keep their own command";
    // Puts the shared record back for the tests that follow. The checks after the change are
    // EXPECTs, so this line is reached even when one of them fails.
    undo->setCommand(QStringLiteral("ctrl+z"));
}

TEST(CharacterShortcuts, theStandardSlashCommandCanBeFoundAndRemoved)
{
    CharacterShortcutList list = standardCharacterShortcuts();
    const auto it = std::find(list.begin(), list.end(), standardSlashCommand());
    ASSERT_NE(it, list.end());
    list.erase(it);
    // A count of zero after one erase also shows that the command was listed only once.
    EXPECT_EQ(std::count(list.begin(), list.end(), standardSlashCommand()), 0);
    const CharacterShortcut lookalike(QStringLiteral("show the slash menu"), QStringLiteral("/"), [](EditorWidget&) { return true; });
    EXPECT_FALSE(lookalike == standardSlashCommand()) << "a different handler is a different entry";
}

// The expected names are the English ones, so this needs no translator to be installed. The
// filters show that case is ignored and that keywords count besides names: "h1" finds "Heading 1".
// They also show that one filter may find several items, which stay in menu order, and that "zzz"
// finds none.
TEST(SlashMenuItems, standardItemsComeInOrderWithTheirKeywords)
{
    QStringList names;
    for (const auto& item : standardSlashMenuItems())
        names << item->name();
    EXPECT_EQ(names, (QStringList{"Text", "Heading 1", "Heading 2", "Heading 3", "Image", "Bulleted list",
                                  "Numbered list", "Checkbox", "Quote", "Divider", "Table"}));
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"h1", {"Heading 1"}},
        {"H2", {"Heading 2"}},
        {"unordered", {"Bulleted list"}},
        {"ordered list", {"Bulleted list", "Numbered list"}},
        {"numbered", {"Numbered list"}},
        {"refer", {"Quote"}},
        {"horizontal", {"Divider"}},
        {"list", {"Bulleted list", "Numbered list", "Checkbox"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        QStringList matched;
        for (const auto& item : standardSlashMenuItems()) {
            if (item->matches(QString::fromLatin1(c.filter)))
                matched << item->name();
        }
        EXPECT_EQ(matched, c.expected) << c.filter;
    }
}

TEST(EditorTexts, namesTranslateThroughTheHostAndFallBackToBuiltInEnglish)
{
    setEditorTranslator(nullptr);
    EXPECT_EQ(editorText(QStringLiteral("image")), QStringLiteral("Image"));
    EXPECT_EQ(editorText(QStringLiteral("imageLoadFailed")), QStringLiteral("Could not load the image"));
    EXPECT_EQ(editorText(QStringLiteral("lightLightTint1")), QStringLiteral("Purple"));
    EXPECT_EQ(editorText(QStringLiteral("lightLightTint9")), QStringLiteral("Blue"));
    // The host is asked with the "editor." prefix added, so "image" arrives as "editor.image".
    // Returning nullopt declines a name, and the built-in English is used, as for "checkbox"
    // below.
    setEditorTranslator([](const QString& key) -> std::optional<QString> {
        if (key == QLatin1String("editor.image"))
            return QStringLiteral("图片");
        return std::nullopt;
    });
    EXPECT_EQ(editorText(QStringLiteral("image")), QStringLiteral("图片"));
    // Index 4 is the image item, and its name must reflect a translator installed after earlier
    // calls had already returned English.
    EXPECT_EQ(standardSlashMenuItems()[4]->name(), QStringLiteral("图片")) << "names are asked each time";
    EXPECT_EQ(editorText(QStringLiteral("checkbox")), QStringLiteral("Checkbox"));
    setEditorTranslator(nullptr);
    for (const QString& name : builtInEditorTextNames())
        EXPECT_FALSE(builtInEditorText(name).isEmpty()) << name.toStdString();
}

// Six hex digits mean an opaque colour, so "#2196F3" reads as 0xff2196f3, while eight digits carry
// the alpha first. An alpha of 0.5 becomes 0x7f, as 127.5 is rounded down. Out-of-range channels
// such as 300 are rejected, not clamped, and so are wrong digit counts and theme colour names.
TEST(BlockColors, colourTextsReadInTheirFourForms)
{
    struct Case {
        const char* text;
        std::optional<QRgb> argb;
    };
    const Case cases[] = {
        {"0xff2196f3", 0xff2196f3}, {"#2196F3", 0xff2196f3},     {"0x4c9c27b0", 0x4c9c27b0},
        {"rgb(1, 2, 3)", 0xff010203}, {"rgba(255,0,0,0.5)", 0x7fff0000}, {"rgb(300, 0, 0)", std::nullopt},
        {"them_color_tint1", std::nullopt}, {"", std::nullopt},       {"0x12345", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto color = parseColorText(QString::fromLatin1(c.text));
        EXPECT_EQ(color.has_value(), c.argb.has_value()) << c.text;
        if (color && c.argb)
            EXPECT_EQ(color->rgba(), *c.argb) << c.text;
    }
    // QColor takes alpha last, but the text form puts it first, so 0x4C moves to the front.
    EXPECT_EQ(colorToArgbText(QColor(0x21, 0x96, 0xF3, 0x4C)), QStringLiteral("0x4c2196f3"));
}
