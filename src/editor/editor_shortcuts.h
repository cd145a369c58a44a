#pragma once

// The command shortcuts of the editor pages and the user's stored choices applied to them.

#include "editor/view/shortcuts.h"
#include "settings/data_folder.h"

#include <qcoro/qcorotask.h>

namespace ltt::editor {

// The article page's list: the application's once its part has landed, else the component's
// standard records. The records are shared, so a choice applied to them holds in every editor.
[[nodiscard]] CommandShortcutList articleCommandShortcuts();
// The video page's: the component's standard records.
[[nodiscard]] CommandShortcutList videoCommandShortcuts();

// Lets the keyboard-shortcut page list the code block's and the article page's shortcuts.
void installShortcutCatalogue();

// Asks the catalogue first (its defaults are the commands as built), then reads the stored
// choices and gives each to the first shortcut of `list` with its key and another command.
// A file that cannot be read changes nothing (logged).
[[nodiscard]] QCoro::Task<void> loadStoredShortcuts(CommandShortcutList list, settings::DataFolderSource dataFolder = {});

} // namespace ltt::editor
