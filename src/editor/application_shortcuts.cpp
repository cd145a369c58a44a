/*
 * Assembles the editor's typing shortcuts, key commands and context menu, and puts the functions
 * that build them into the editor's extension slots. The code block's shortcuts are themselves
 * read from those slots each time a list is built, so they must be registered before the lists are
 * requested, though not before installApplicationShortcuts runs. Copy, paste, cut and the standard
 * commands are shared records, whereas each list gets find commands of its own.
 */
#include "editor/application_shortcuts.h"

#include "core/translator.h"
#include "editor/editor_extensions.h"
#include "editor/editor_paste.h"
#include "editor/find_panel_host.h"
#include "editor/view/standard_shortcuts.h"

#include <algorithm>

namespace ltt::editor {

namespace {

// The texts are read as Latin-1, so keep them to that character set. The description is wrapped in
// a function that returns the same untranslated text at each call.
CommandShortcutPtr makeCommand(const char* key, const char* command, const char* macCommand, const char* description,
                               CommandShortcut::Handler handler)
{
    return CommandShortcut::make(QString::fromLatin1(key), QString::fromLatin1(command), std::move(handler),
                                 [text = QString::fromLatin1(description)] { return text; },
                                 QString::fromLatin1(macCommand));
}

CommandShortcutList registeredCodeBlockCommands()
{
    const auto& code = editorExtensions().codeBlockCommandShortcuts;
    // An unfilled slot means no code block commands, and the callers' lists then simply start with
    // the general ones.
    return code ? code() : CommandShortcutList {};
}

// Serves both find commands, so ctrl+f and ctrl+h open the same panel. The key counts as handled
// in every case.
CommandResult openFindPanelCommand(EditorWidget& editor)
{
    showFindPanel(editor);
    return CommandResult::handled;
}

} // namespace

CharacterShortcutList editorCharacterShortcuts(const SlashMenuItems& items, const SlashMenuStyle& style)
{
    CharacterShortcutList list;
    if (const auto& code = editorExtensions().codeBlockCharacterShortcuts)
        list = code();
    list.push_back(slashCommand(items, style, true));
    const CharacterShortcut& ownSlash = standardSlashCommand();
    for (const CharacterShortcut& shortcut : standardCharacterShortcuts()) {
        // The standard list brings its own slash command; without this test the result would hold
        // two, the other one not opening the given items.
        if (!(shortcut == ownSlash))
            list.push_back(shortcut);
    }
    return list;
}

const CommandShortcutList& generalCommandShortcuts()
{
    // Built once, on the first call. Copies of this list copy the pointers, so a change to one
    // record shows in every list that holds it. The find pair stays out for that reason.
    static const CommandShortcutList list = [] {
        CommandShortcutList built;
        built.push_back(makeCommand("copy the selected content", "ctrl+c", "cmd+c",
                                    "copy the selected content (with formatting)", copySelectionToClipboard));
        built.push_back(makeCommand("paste the content", "ctrl+v", "cmd+v", "paste the content (with formatting)",
                                    pasteFromClipboard));
        built.push_back(makeCommand("cut the selected content", "ctrl+x", "cmd+x",
                                    "cut the selected content (with formatting)", cutSelectionToClipboard));
        const CommandShortcutList& standard = standardCommandShortcuts();
        built.insert(built.end(), standard.begin(), standard.end());
        return built;
    }();
    return list;
}

CommandShortcutList makeFindCommands()
{
    return {makeCommand("show the find dialog", "ctrl+f", "cmd+f", "Open Find", openFindPanelCommand),
            makeCommand("show the find and replace dialog", "ctrl+h", "cmd+h", "Open Find and Replace", openFindPanelCommand)};
}

CommandShortcutList editorCommandShortcuts()
{
    // Starts from a list of its own, so the appends below leave the shared general list untouched.
    CommandShortcutList list = registeredCodeBlockCommands();
    const CommandShortcutList& general = generalCommandShortcuts();
    list.insert(list.end(), general.begin(), general.end());
    const CommandShortcutList find = makeFindCommands();
    list.insert(list.end(), find.begin(), find.end());
    return list;
}

ContextMenuGroups editorContextMenu()
{
    const auto item = [](const char* key, CommandResult (*handler)(EditorWidget&)) {
        // The key is translated whenever the label is asked for, not when the menu is built. The
        // handler's result is dropped because a menu item has no further handler to pass the event
        // to.
        return ContextMenuItem {[k = QString::fromLatin1(key)] { return translate(k); },
                                [handler](EditorWidget& editor) { (void)handler(editor); }};
    };
    return {{item("document.plugins.contextMenu.copy", copySelectionToClipboard),
             item("document.plugins.contextMenu.paste", pasteFromClipboard),
             item("document.plugins.contextMenu.cut", cutSelectionToClipboard)}};
}

settings::CommandShortcutGroups catalogueShortcutGroups()
{
    settings::CommandShortcutGroups groups;
    groups.codeBlock = registeredCodeBlockCommands();
    groups.general = generalCommandShortcuts();
    const CommandShortcutList find = makeFindCommands();
    // Added to the copy held in groups, not to the static list, which would otherwise grow by two
    // entries per call.
    groups.general.insert(groups.general.end(), find.begin(), find.end());
    return groups;
}

// Stores the functions, not their results, so nothing is built here. Whatever these four slots
// held before is replaced.
void installApplicationShortcuts()
{
    EditorExtensions& slots = editorExtensions();
    slots.characterShortcuts = editorCharacterShortcuts;
    slots.commandShortcuts = editorCommandShortcuts;
    slots.contextMenu = editorContextMenu;
    slots.clipboardHooks = applicationClipboardHooks;
}

} // namespace ltt::editor
