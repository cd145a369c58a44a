/*
 * Keeps the texts and lists that all editors of the process share. A text is looked up in the
 * installed translator first, then in the built-in English table, and a name found in neither is
 * shown as it is. Each setting lives in a static inside its accessor function, built on the first
 * call. The two list accessors hand out the stored list itself, so a change made through them
 * reaches every later reader.
 */
#include "editor/view/editor_hooks.h"

#include <QHash>

#include <utility>

namespace ltt::editor {

namespace {

EditorTranslator& translator()
{
    // Being local to the function, it is constructed on first use, even when a static initialiser
    // elsewhere makes that call. It starts as an empty function, which editorText tests for before
    // calling it.
    static EditorTranslator t;
    return t;
}

// The component's own texts, used until the host installs its translations and for any key its
// files do not carry.
const std::vector<std::pair<const char*, const char*>>& builtInTexts()
{
    // A vector keeps the order written here, which builtInEditorTextNames passes on. Texts may
    // repeat ("quote" and "quotePlaceholder" both give "Quote"), but names must be unique: the
    // hash built from these pairs would keep only the later text, while the list of names would
    // show the name twice.
    static const std::vector<std::pair<const char*, const char*>> texts = {
        // slash menu
        {"text", "Text"},
        {"heading1", "Heading 1"},
        {"heading2", "Heading 2"},
        {"heading3", "Heading 3"},
        {"image", "Image"},
        {"bulletedList", "Bulleted list"},
        {"numberedList", "Numbered list"},
        {"checkbox", "Checkbox"},
        {"quote", "Quote"},
        {"divider", "Divider"},
        {"table", "Table"},
        {"slashPlaceHolder", "Type '/' for commands"},
        {"slashMenuNoResults", "No results"},
        // placeholders of the standard blocks
        {"listItemPlaceholder", "List"},
        {"toDoPlaceholder", "To-do"},
        {"quotePlaceholder", "Quote"},
        {"headingPlaceholder", "Heading"},
        // blocks
        {"imageLoadFailed", "Could not load the image"},
        {"unsupportedBlock", "This block cannot be shown here"},
        // floating toolbar
        {"bold", "Bold"},
        {"italic", "Italic"},
        {"underline", "Underline"},
        {"strikethrough", "Strikethrough"},
        {"embedCode", "Inline code"},
        {"link", "Link"},
        {"textDirectionAuto", "Auto direction"},
        {"textDirectionLTR", "Left to right"},
        {"textDirectionRTL", "Right to left"},
        // colour menu
        {"textColor", "Text color"},
        {"highlightColor", "Highlight color"},
        {"resetToDefaultColor", "Reset to default color"},
        {"clearHighlightColor", "Clear highlight color"},
        {"fontColorGray", "Gray"},
        {"fontColorBrown", "Brown"},
        {"fontColorYellow", "Yellow"},
        {"fontColorGreen", "Green"},
        {"fontColorBlue", "Blue"},
        {"fontColorPurple", "Purple"},
        {"fontColorPink", "Pink"},
        {"fontColorRed", "Red"},
        {"backgroundColorGray", "Gray background"},
        {"backgroundColorBrown", "Brown background"},
        {"backgroundColorYellow", "Yellow background"},
        {"backgroundColorGreen", "Green background"},
        {"backgroundColorBlue", "Blue background"},
        {"backgroundColorPurple", "Purple background"},
        {"backgroundColorPink", "Pink background"},
        {"backgroundColorRed", "Red background"},
        // the nine document tints
        {"lightLightTint1", "Purple"},
        {"lightLightTint2", "Pink"},
        {"lightLightTint3", "Light Pink"},
        {"lightLightTint4", "Orange"},
        {"lightLightTint5", "Yellow"},
        {"lightLightTint6", "Lime"},
        {"lightLightTint7", "Green"},
        {"lightLightTint8", "Aqua"},
        {"lightLightTint9", "Blue"},
        // link menu
        {"linkAddress", "Link address"},
        {"linkAddressHint", "Paste or type a link"},
        {"linkDone", "Done"},
        {"removeLink", "Remove link"},
        {"openLink", "Open link"},
        // context menu
        {"copy", "Copy"},
        {"cut", "Cut"},
        {"paste", "Paste"},
        {"selectAll", "Select all"},
        // table handles
        {"addRowBefore", "Insert row above"},
        {"addRowAfter", "Insert row below"},
        {"addColumnBefore", "Insert column left"},
        {"addColumnAfter", "Insert column right"},
        {"deleteRow", "Delete row"},
        {"deleteColumn", "Delete column"},
        {"duplicateRow", "Duplicate row"},
        {"duplicateColumn", "Duplicate column"},
        {"clearContents", "Clear contents"},
    };
    return texts;
}

// The same pairs indexed by name. A new text goes into builtInTexts alone and gets here by itself,
// since the hash is filled from it once, on first use.
const QHash<QString, QString>& builtInTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        // Names are read as Latin-1 and must stay within it; texts are read as UTF-8 and may hold
        // any character.
        for (const auto& [name, text] : builtInTexts())
            t.insert(QString::fromLatin1(name), QString::fromUtf8(text));
        return t;
    }();
    return table;
}

} // namespace

// Replaces the translator set before; an empty function brings back the built-in texts. Strings
// already fetched stay as they are until their owner asks again.
void setEditorTranslator(EditorTranslator t)
{
    translator() = std::move(t);
}

QString builtInEditorText(const QString& name)
{
    // An unknown name yields a null string, which editorText takes as the sign to fall back to the
    // name.
    return builtInTable().value(name);
}

QStringList builtInEditorTextNames()
{
    // Walks the vector and not the hash, whose order is unspecified.
    QStringList names;
    for (const auto& entry : builtInTexts())
        names << QString::fromLatin1(entry.first);
    return names;
}

QString editorText(const QString& name)
{
    if (const auto& t = translator()) {
        // For "image" the translator is asked for "editor.image"; no answer, or an empty one,
        // leads on to the built-in "Image". The prefix is for the translator only: the built-in
        // table and the last fallback use the bare name.
        if (auto text = t(QStringLiteral("editor.") + name); text && !text->isEmpty())
            return *text;
    }
    const QString builtIn = builtInEditorText(name);
    return builtIn.isEmpty() ? name : builtIn;
}

// The reference stays valid for the whole run, and changes through it need no call to take effect.
QStringList& textBlockTypes()
{
    static QStringList types = {QStringLiteral("paragraph"), QStringLiteral("numbered_list"),
                                QStringLiteral("bulleted_list"), QStringLiteral("quote"),
                                QStringLiteral("todo_list"), QStringLiteral("heading")};
    return types;
}

void addTextBlockType(const QString& type)
{
    // Adding a type twice leaves one entry. The comparison is case-sensitive, so "Quote" would be
    // added beside "quote".
    if (!textBlockTypes().contains(type))
        textBlockTypes().append(type);
}

bool isInTextBlockTypes(const QString& type)
{
    return textBlockTypes().contains(type);
}

// Handed out for changing in place, like textBlockTypes, but with no helper for adding: a caller
// that appends must check for duplicates itself.
QStringList& carriedOverInlineAttributes()
{
    static QStringList attributes = {QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"),
                                     QStringLiteral("strikethrough"), QStringLiteral("font_color"),
                                     QStringLiteral("bg_color"), QStringLiteral("code")};
    return attributes;
}

} // namespace ltt::editor
