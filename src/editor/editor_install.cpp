#include "editor/editor.h"

#include "editor/editor_shortcuts.h"
#include "shell/route_table.h"

namespace ltt::editor {

void installEditor()
{
    installShortcutCatalogue();
    routePages().publishing = [] { return new ViewEditorPage(); };
}

} // namespace ltt::editor
