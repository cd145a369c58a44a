#pragma once

#include "editor/view/shortcuts.h"

namespace ltt::editor {

// The component's command shortcuts: undo and redo, selection, caret movement, Enter,
// Backspace and Delete, indenting, inline formats, the link menu, the clipboard and Escape.
// The keys are stable (a stored shortcut file refers to them) and the records are shared: every
// call answers the same objects, so a command changed in one list is changed for all.
[[nodiscard]] const CommandShortcutList& standardCommandShortcuts();
// The record of a key in the standard list, or null.
[[nodiscard]] CommandShortcutPtr standardCommandShortcut(const QString& key);

// Formatting while typing: "- ", "* ", "1. ", "[] ", "# " … "###### ", "> " at the start of a
// paragraph, "---", **bold**, *italic*, __bold__, _italic_, ~~strike~~, `code`, then the
// component's own slash command (last, so an application can find and remove it).
[[nodiscard]] const CharacterShortcutList& standardCharacterShortcuts();

} // namespace ltt::editor
