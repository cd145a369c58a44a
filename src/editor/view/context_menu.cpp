/*
 * Builds the standard right-click menu as two groups, clipboard entries and select all; each entry
 * pairs a function that looks up its title with one that acts on the editor it is handed, so
 * nothing here keeps state.
 */
#include "editor/view/context_menu.h"

#include "editor/view/block_editing.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_widget.h"

namespace ltt::editor {

ContextMenuGroups standardContextMenu()
{
    ContextMenuGroup clipboard = {
        {[] { return editorText(QStringLiteral("cut")); }, [](EditorWidget& e) { e.cut(); }},
        {[] { return editorText(QStringLiteral("copy")); }, [](EditorWidget& e) { e.copy(); }},
        {[] { return editorText(QStringLiteral("paste")); }, [](EditorWidget& e) { e.paste(); }},
    };
    ContextMenuGroup selection = {
        {[] { return editorText(QStringLiteral("selectAll")); }, [](EditorWidget& e) { editing::selectAll(e.state()); }},
    };
    return {clipboard, selection};
}

} // namespace ltt::editor
