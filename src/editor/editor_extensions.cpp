/*
 * Holds the one process-wide set of extension slots and files block builders into it.
 */
#include "editor/editor_extensions.h"

namespace ltt::editor {

EditorExtensions& editorExtensions()
{
    static EditorExtensions extensions;
    return extensions;
}

void registerOwnBlockBuilder(const QString& type, BlockBuilderPtr builder, std::vector<EditorPageKind> pages)
{
    for (EditorPageKind page : pages) {
        auto& map = page == EditorPageKind::article ? editorExtensions().articleBlocks : editorExtensions().videoBlocks;
        // Inserting replaces, so registering a type again for a page keeps the latest builder.
        map.insert(type, builder);
    }
}

} // namespace ltt::editor
