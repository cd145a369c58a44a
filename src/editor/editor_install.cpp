/*
 * Wires the editor into the application by running its installers, then adds a clipboard service
 * registration and the factory behind the publishing route.
 */
#include "editor/editor.h"

#include "core/service_registry.h"
#include "editor/application_shortcuts.h"
#include "editor/block_action_menus.h"
#include "editor/clipboard_service.h"
#include "editor/editor_shortcuts.h"
#include "editor/editor_toolbar.h"
#include "editor/emoji_picker.h"
#include "editor/image_block.h"
#include "editor/own_block_install.h"
#include "editor/slash_menu_items.h"
#include "shell/route_table.h"

namespace ltt::editor {

void installEditor()
{
    installApplicationShortcuts();
    installShortcutCatalogue();
    installEditorToolbar();
    installCodeAndCalloutBlocks();
    installBlockActionMenus();
    installEmojiPicker();
    installSlashMenuItems();
    installImageBlock();
    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        // Lazy: the lambda builds the service when it is first asked for, not during installation.
        registry.registerLazySingleton<ClipboardService>([] { return std::make_shared<ClipboardService>(); });
    });
    // Each call makes a new page without a parent, so the caller takes ownership.
    routePages().publishing = [] { return new ViewEditorPage(); };
}

} // namespace ltt::editor
