/*
 * Chooses each page's shortcut list and overlays the user's stored choices on it.
 */
#include "editor/editor_shortcuts.h"

#include "core/logging.h"
#include "editor/application_shortcuts.h"
#include "editor/editor_extensions.h"
#include "editor/view/standard_shortcuts.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_service.h"

#include <memory>

namespace ltt::editor {

CommandShortcutList articleCommandShortcuts()
{
    // An installed extension replaces the standard list entirely; the two are not merged.
    if (const auto& own = editorExtensions().commandShortcuts)
        return own();
    return standardCommandShortcuts();
}

CommandShortcutList videoCommandShortcuts()
{
    return standardCommandShortcuts();
}

void installShortcutCatalogue()
{
    settings::ShortcutCatalogue::setBuilder(catalogueShortcutGroups);
}

// The list is a copy, but its records are shared, so what is applied after the wait reaches the
// editors already holding them.
QCoro::Task<void> loadStoredShortcuts(CommandShortcutList list, settings::DataFolderSource dataFolder)
{
    (void)settings::ShortcutCatalogue::instance();
    // An empty source falls back to the application's data folder.
    auto service = std::make_unique<settings::ShortcutsService>(dataFolder ? dataFolder : settings::appDataFolder);
    auto stored = co_await service->getShortcuts();
    if (!stored.ok()) {
        logWarn(QStringLiteral("[DocumentEditor] stored shortcuts not applied: %1").arg(stored.error().message));
        co_return;
    }
    settings::applyStoredShortcuts(list, stored.value());
}

} // namespace ltt::editor
