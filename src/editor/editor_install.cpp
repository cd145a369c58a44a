#include "editor/editor.h"

#include "editor/editor_shortcuts.h"
#include "editor/editor_toolbar.h"
#include "shell/route_table.h"

namespace ltt::editor {

void installEditor()
{
    installShortcutCatalogue();
    installEditorToolbar();
    routePages().publishing = [] { return new ViewEditorPage(); };
}

} // namespace ltt::editor
