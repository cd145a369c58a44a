/*
 * Holds the one list of shortcut records that the settings code edits, and finds clashes in it.
 * The builder runs once, inside the first instance() call, so setBuilder() has an effect only
 * before that. Group membership goes by record address, so it is known for the records of
 * shortcuts() but not for the copies in defaults().
 */
#include "settings/shortcut_catalogue.h"

#include "editor/view/standard_shortcuts.h"

namespace ltt::settings {

namespace {

ShortcutCatalogue::Builder& installedBuilder()
{
    // A local static, so it exists by its first use, whichever source file calls setBuilder().
    static ShortcutCatalogue::Builder builder = [] {
        return CommandShortcutGroups {{}, editor::standardCommandShortcuts()};
    };
    return builder;
}

} // namespace

ShortcutCatalogue::ShortcutCatalogue(CommandShortcutGroups groups)
{
    m_shortcuts = groups.codeBlock;
    m_shortcuts.insert(m_shortcuts.end(), groups.general.begin(), groups.general.end());
    m_defaults = editor::copyCommandShortcuts(m_shortcuts);
    for (const editor::CommandShortcutPtr& shortcut : groups.codeBlock)
        m_codeBlock.insert(shortcut.get());
}

ShortcutCatalogue& ShortcutCatalogue::instance()
{
    static ShortcutCatalogue catalogue(installedBuilder()());
    return catalogue;
}

void ShortcutCatalogue::setBuilder(Builder builder)
{
    if (builder)
        installedBuilder() = std::move(builder);
}

editor::CommandShortcutPtr findShortcutConflict(const ShortcutCatalogue& catalogue,
                                                const editor::CommandShortcutList& list,
                                                const editor::CommandShortcut& edited, const QString& command)
{
    const bool codeBlock = catalogue.isCodeBlockShortcut(&edited);
    for (const editor::CommandShortcutPtr& shortcut : list) {
        if (shortcut && shortcut->command() == command && catalogue.isCodeBlockShortcut(shortcut.get()) == codeBlock)
            return shortcut;
    }
    return nullptr;
}

} // namespace ltt::settings
