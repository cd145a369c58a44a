#pragma once

// The command shortcuts the keyboard-shortcut page edits: one list for the process, built on
// first use from the records the editors themselves hold (so a command replaced here is replaced
// in every editor), and a copy of every record taken before any stored choice was applied, to
// reset to.

#include "editor/view/shortcuts.h"

#include <QSet>

#include <functional>
#include <memory>

namespace ltt::settings {

// Shortcuts of one group may not share a command; the code block's and the general ones may.
struct CommandShortcutGroups {
    editor::CommandShortcutList codeBlock;
    editor::CommandShortcutList general;
};

class ShortcutCatalogue {
public:
    using Builder = std::function<CommandShortcutGroups()>;

    // Built from `groups`: the code block's shortcuts first, then the general ones.
    explicit ShortcutCatalogue(CommandShortcutGroups groups);

    // The page's list (load() sorts it in place; the editors' own lists keep their order).
    editor::CommandShortcutList& shortcuts() { return m_shortcuts; }
    const editor::CommandShortcutList& defaults() const { return m_defaults; }
    bool isCodeBlockShortcut(const editor::CommandShortcut* shortcut) const { return m_codeBlock.contains(shortcut); }

    // The process's catalogue, built by the installed builder at the first call. Until the
    // application's editor installs its own, the builder lists the component's standard shortcuts.
    // An editor that applies the stored choices at its start asks for the catalogue first, so the
    // defaults are the commands as built.
    static ShortcutCatalogue& instance();
    static void setBuilder(Builder builder);

private:
    editor::CommandShortcutList m_shortcuts;
    editor::CommandShortcutList m_defaults;
    QSet<const editor::CommandShortcut*> m_codeBlock;
};

// The shortcut in `list` that already uses `command` in the group of `edited`, first in list
// order, or null.
editor::CommandShortcutPtr findShortcutConflict(const ShortcutCatalogue& catalogue,
                                                const editor::CommandShortcutList& list,
                                                const editor::CommandShortcut& edited, const QString& command);

} // namespace ltt::settings
