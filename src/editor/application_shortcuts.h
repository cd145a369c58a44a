#pragma once

// The article editor's two shortcut lists, its context menu and clipboard rules, and the groups
// the keyboard-shortcut page lists.

#include "editor/view/context_menu.h"
#include "editor/view/shortcuts.h"
#include "editor/view/slash_menu.h"
#include "settings/shortcut_catalogue.h"

namespace ltt::editor {

// The code block's entries, then the slash command opening `items`, then the component's
// formatting while typing without its own slash command.
[[nodiscard]] CharacterShortcutList editorCharacterShortcuts(const SlashMenuItems& items, const SlashMenuStyle& style);

// Copy, paste and cut (shared records), then the component's standard records.
[[nodiscard]] const CommandShortcutList& generalCommandShortcuts();
// "show the find dialog" and "show the find and replace dialog": a new pair at each call, so
// every editor has its own.
[[nodiscard]] CommandShortcutList makeFindCommands();
// The code block's entries, the general ones, then the editor's own find pair.
[[nodiscard]] CommandShortcutList editorCommandShortcuts();

// Copy, paste, cut.
[[nodiscard]] ContextMenuGroups editorContextMenu();

// The code block's entries, and the general ones followed by a find pair of the catalogue's own.
[[nodiscard]] settings::CommandShortcutGroups catalogueShortcutGroups();

// Fills the editor pages' slots for shortcuts, context menu and clipboard.
void installApplicationShortcuts();

} // namespace ltt::editor
