/*
 * Hands the application's code block, callout, find panel and file picker to the process-wide
 * slots and registries of the editor pages. The two block builders are made at once, while the
 * panel and the picker are left as factories, so neither exists until its factory is called.
 */
#include "editor/own_block_install.h"

#include "core/service_registry.h"
#include "editor/block_controls.h"
#include "editor/callout_block.h"
#include "editor/code_block.h"
#include "editor/code_block_view.h"
#include "editor/core/block_types.h"
#include "editor/editor_extensions.h"
#include "editor/find_and_replace_panel.h"

namespace ltt::editor {

void installCodeAndCalloutBlocks()
{
    EditorExtensions& slots = editorExtensions();
    registerOwnBlockBuilder(blocks::kCode, codeBlockBuilder());
    registerOwnBlockBuilder(blocks::kCallout, calloutBlockBuilder());
    slots.codeBlockCharacterShortcuts = codeBlockCharacterEvents;
    // One list of records for the process, so that a stored shortcut changes every editor's.
    slots.codeBlockCommandShortcuts = [] {
        static const CommandShortcutList list = codeBlockCommands();
        return list;
    };
    slots.findPanel = [](EditorWidget& editor, std::function<void()> close, QWidget* parent) -> QWidget* {
        return new FindAndReplacePanel(editor, std::move(close), parent);
    };
    // The lambda makes the picker on demand, so installing the blocks builds none.
    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        registry.registerLazySingleton<FilePickerService>([] { return std::make_shared<FilePickerService>(); });
    });
}

} // namespace ltt::editor
