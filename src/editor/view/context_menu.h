#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace ltt::editor {

class EditorWidget;

// One entry of the editor's right-click menu; the title is asked for each time the menu opens.
struct ContextMenuItem {
    std::function<QString()> title;
    std::function<void(EditorWidget& editor)> handler;
};
// The menu shows its groups in order, a separator between two groups.
using ContextMenuGroup = std::vector<ContextMenuItem>;
using ContextMenuGroups = std::vector<ContextMenuGroup>;

// Cut, copy, paste, then select all.
[[nodiscard]] ContextMenuGroups standardContextMenu();

} // namespace ltt::editor
